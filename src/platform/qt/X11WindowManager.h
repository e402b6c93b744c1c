#pragma once
// What the window manager of an X display offers, asked through the EWMH root properties, and the
// interactive move it can run for a window that draws its own title bar.
#include <cstdint>

struct xcb_connection_t;

namespace tv::platform::qt {

// Whether an EWMH window manager runs and takes _NET_WM_MOVERESIZE: _NET_SUPPORTING_WM_CHECK on
// the root names a window that names itself the same way, and _NET_SUPPORTED lists the atom.
bool WindowManagerMoves(xcb_connection_t* c, std::uint32_t root);

// Whether any EWMH window manager runs (the check window alone).
bool WindowManagerRunning(xcb_connection_t* c, std::uint32_t root);

// Releases the pointer grab the press gave the program, then asks the window manager to move
// `window` with the pointer from the root position (x, y), left button held.
void RequestWindowMove(xcb_connection_t* c, std::uint32_t root, std::uint32_t window, int x, int y);

}  // namespace tv::platform::qt
