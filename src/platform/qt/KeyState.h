#pragma once
// Whether a key or mouse button is held down right now, asked of the X server (pointer mask and
// keymap); without an X connection, Qt's view of the buttons and modifiers.
#include <cstdint>

#include "platform/WinDefs.h"

struct xcb_connection_t;

namespace tv::platform::qt {

// `vk` is a virtual-key code (VK_LBUTTON... for mouse buttons). `root` is the screen's root window.
bool IsKeyDown(xcb_connection_t* connection, std::uint32_t root, UINT vk);

}  // namespace tv::platform::qt
