/*
 * Waits for the screen to settle after our windows disappear, using DAMAGE on a connection of its
 * own. The constructor connects to the default display, checks that DAMAGE exists, finds the
 * default screen's root and works out the notify event code. Begin makes a damage object on the
 * root. WaitQuiet first makes a round trip, then loops: it drains events, empties the damage and
 * polls the socket for at most the quiet time. It stops when a wait passes with no notify or when
 * the limit is reached, and then destroys the damage object.
 */
#include "platform/qt/UncoverWatch.h"

#include <poll.h>
#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>

namespace tv::platform::qt {

UncoverWatch::UncoverWatch() {
  int screen = 0;
  // A null display name means $DISPLAY, and screen receives the default screen number.
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (!c || xcb_connection_has_error(c) != 0) {
    if (c) xcb_disconnect(c);
    return;
  }
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
  // The version query goes out before any other DAMAGE request on the connection.
  xcb_damage_query_version_reply_t* v =
      ext && ext->present ? xcb_damage_query_version_reply(
                                c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
                                nullptr)
                          : nullptr;
  if (!v) {
    xcb_disconnect(c);
    return;
  }
  std::free(v);
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps to the screen number xcb_connect reported.
  for (int i = 0; it.rem && i < screen; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return;
  }
  c_ = c;
  root_ = it.data->root;
  // Notify events arrive as the extension's first event code plus the notify offset.
  notifyEvent_ = static_cast<std::uint8_t>(ext->first_event + XCB_DAMAGE_NOTIFY);
}

UncoverWatch::~UncoverWatch() {
  if (c_) xcb_disconnect(c_);
}

void UncoverWatch::Begin() {
  if (!c_) return;
  // Calling Begin again replaces the earlier damage object.
  if (damage_) xcb_damage_destroy(c_, damage_);
  damage_ = xcb_generate_id(c_);
  // At the non-empty level, a notify comes when the damage goes from empty to non-empty, which is
  // why WaitQuiet subtracts it after each round.
  xcb_damage_create(c_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
  xcb_flush(c_);
}

bool UncoverWatch::DrainChanges() {
  bool changed = false;
  while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
    // Masking with 0x7F drops the sent-event bit, so sent copies match too.
    if ((e->response_type & 0x7F) == notifyEvent_) changed = true;
    std::free(e);
  }
  return changed;
}

void UncoverWatch::WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  if (!c_ || !damage_) return;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  // A round trip first: the server has handled the unmap (and reported what it repainted itself).
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  for (;;) {
    DrainChanges();
    // Empty the damage so the next change reports again.
    xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
    xcb_flush(c_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    const auto wait = std::min(quiet, left);
    // On a timeout or a poll error, events still waiting decide: none means quiet. With quiet 100
    // ms and limit 1 s, one silent 100 ms wait ends it.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) {
      if (!DrainChanges()) break;  // quiet
      continue;
    }
    // Activity that brought no notify only ends the loop once the deadline has passed.
    if (!DrainChanges() && Clock::now() >= deadline) break;
  }
  xcb_damage_destroy(c_, damage_);
  damage_ = 0;
  xcb_flush(c_);
  DrainChanges();
}

}  // namespace tv::platform::qt
