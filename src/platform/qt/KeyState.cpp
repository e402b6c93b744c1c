/*
 * Answers whether a key or mouse button is down. Mouse buttons come from the X pointer mask. Keys
 * are mapped to keysyms, then to keycodes, and checked in the server's keymap. With no X
 * connection, only mouse buttons and the three modifiers come from Qt, and every other key counts
 * as up.
 */
#include "platform/qt/KeyState.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

#include "platform/qt/KeyMap.h"
#include "platform/qt/X11HotKeys.h"

namespace tv::platform::qt {

namespace {

bool IsKeyDownWithoutX(UINT vk) {
  const Qt::MouseButtons b = QGuiApplication::mouseButtons();
  const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  switch (vk) {
    case VK_LBUTTON: return b & Qt::LeftButton;
    case VK_RBUTTON: return b & Qt::RightButton;
    case VK_MBUTTON: return b & Qt::MiddleButton;
    case VK_SHIFT: return m & Qt::ShiftModifier;
    case VK_CONTROL: return m & Qt::ControlModifier;
    case VK_MENU: return m & Qt::AltModifier;
    default: return false;
  }
}

}  // namespace

bool IsKeyDown(xcb_connection_t* c, std::uint32_t root, UINT vk) {
  if (!c) return IsKeyDownWithoutX(vk);
  if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
    // This is one round trip to the server; a failed reply counts as not pressed.
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    if (!r) return false;
    const std::uint16_t mask = r->mask;
    std::free(r);
    // This is reached only for the three mouse buttons, so anything other than left or middle
    // means right.
    const std::uint16_t bit = vk == VK_LBUTTON   ? XCB_BUTTON_MASK_1
                              : vk == VK_MBUTTON ? XCB_BUTTON_MASK_2
                                                 : XCB_BUTTON_MASK_3;
    return mask & bit;
  }
  // Each generic modifier lists every keysym of its two one-sided cases, so it is down when either
  // side is down.
  std::vector<std::uint32_t> keysyms;
  switch (vk) {
    case VK_SHIFT: keysyms = {0xffe1, 0xffe2}; break;
    case VK_CONTROL: keysyms = {0xffe3, 0xffe4}; break;
    case VK_MENU: keysyms = {0xffe9, 0xffea, 0xfe03}; break;
    case 0xA0: keysyms = {0xffe1}; break;  // VK_LSHIFT
    case 0xA1: keysyms = {0xffe2}; break;
    case 0xA2: keysyms = {0xffe3}; break;  // VK_LCONTROL
    case 0xA3: keysyms = {0xffe4}; break;
    case 0xA4: keysyms = {0xffe9}; break;  // VK_LMENU
    case 0xA5: keysyms = {0xffea, 0xfe03}; break;
    default:
      // A virtual key with no keysym leaves the list empty and counts as up.
      if (std::uint32_t k = KeysymFromVirtualKey(vk)) keysyms = {k};
  }
  if (keysyms.empty()) return false;
  xcb_query_keymap_reply_t* km = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  if (!km) return false;
  bool down = false;
  for (std::uint32_t sym : keysyms)
    for (std::uint8_t code : KeycodesForKeysym(c, sym))
      if (km->keys[code / 8] & (1u << (code % 8))) down = true;
  std::free(km);
  return down;
}

}  // namespace tv::platform::qt
