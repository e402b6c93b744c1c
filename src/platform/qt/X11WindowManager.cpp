/*
 * Tells whether an EWMH window manager is running and whether it supports _NET_WM_MOVERESIZE, and
 * hands an interactive window move over to it. WindowManagerMoves calls WindowManagerRunning
 * first, then scans the root's _NET_SUPPORTED list for the move atom. RequestWindowMove gives up
 * the pointer grab and sends the move request as a client message to the root window. Each
 * property read waits for the server's reply, and the reply is freed before the function returns.
 */
#include "platform/qt/X11WindowManager.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/qt/X11HotKeys.h"

namespace tv::platform::qt {
namespace {

constexpr std::uint32_t kMoveResizeMove = 8;  // _NET_WM_MOVERESIZE_MOVE
constexpr std::uint32_t kSourceApplication = 1;

// The single window id held by a WINDOW property, or 0.
std::uint32_t WindowProperty(xcb_connection_t* c, std::uint32_t window, std::uint32_t atom) {
  // Asks for at most one 32-bit item (long length 1) of type WINDOW; delete is 0, so the property
  // stays on the window.
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  if (!r) return 0;
  std::uint32_t id = 0;
  // A missing property or one of another type fails this test, so the function returns 0.
  if (r->format == 32 && xcb_get_property_value_length(r) >= 4)
    std::memcpy(&id, xcb_get_property_value(r), sizeof id);
  std::free(r);
  return id;
}

}  // namespace

bool WindowManagerRunning(xcb_connection_t* c, std::uint32_t root) {
  if (!c || !root) return false;
  const std::uint32_t check = InternAtom(c, "_NET_SUPPORTING_WM_CHECK");
  if (check == XCB_NONE) return false;
  const std::uint32_t child = WindowProperty(c, root, check);
  // A stale property left by a window manager that has gone names a window that is gone too.
  return child != 0 && WindowProperty(c, child, check) == child;
}

bool WindowManagerMoves(xcb_connection_t* c, std::uint32_t root) {
  if (!WindowManagerRunning(c, root)) return false;
  const std::uint32_t supported = InternAtom(c, "_NET_SUPPORTED");
  const std::uint32_t moveResize = InternAtom(c, "_NET_WM_MOVERESIZE");
  if (supported == XCB_NONE || moveResize == XCB_NONE) return false;
  // Long length is counted in 32-bit units, so up to 4096 atoms are read.
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  if (!r) return false;
  bool found = false;
  if (r->format == 32) {
    // The value length is in bytes, so dividing by 4 gives the number of atoms.
    const int n = xcb_get_property_value_length(r) / 4;
    const auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    for (int i = 0; i < n && !found; ++i) found = atoms[i] == moveResize;
  }
  std::free(r);
  return found;
}

void RequestWindowMove(xcb_connection_t* c, std::uint32_t root, std::uint32_t window, int x, int y) {
  // The window manager cannot grab the pointer while the press's implicit grab is ours.
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  xcb_client_message_event_t ev;
  // Zeroing fills the sequence and unused fields, so the 32-byte event goes out exactly as it is
  // built here.
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = InternAtom(c, "_NET_WM_MOVERESIZE");
  // Root coordinates go into the 32-bit slots as their unsigned bit patterns, so a negative
  // position wraps.
  ev.data.data32[0] = static_cast<std::uint32_t>(x);
  ev.data.data32[1] = static_cast<std::uint32_t>(y);
  ev.data.data32[2] = kMoveResizeMove;
  ev.data.data32[3] = 1;  // the left button
  ev.data.data32[4] = kSourceApplication;
  // The message goes to the root with the substructure masks, where the window manager listens for
  // EWMH requests; propagate is 0.
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  // Flushing sends the ungrab and the request at once rather than leaving them in the output
  // buffer.
  xcb_flush(c);
}

}  // namespace tv::platform::qt
