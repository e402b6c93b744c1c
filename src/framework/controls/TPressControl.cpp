/*
 * Implements press tracking for the two base classes instantiated at the end of the file.
 * mouseDown_ and spaceDown_ record which input holds the press, and clickPending_ records whether
 * a mouse release should click. pressed_ and hot_ are what painting reads. Mouse handlers run
 * automatically. The key functions are meant to be called from a focusable subclass's key
 * handling, and the cancel functions on focus loss or disabling. A completed press, whether by
 * mouse or Space, goes through PressCompleted: Released first, then Click.
 */
#include "framework/controls/TPressControl.h"

#include "platform/WinDefs.h"

namespace tv {

template <class Base>
void TPressBase<Base>::SetPressed(bool v) {
  if (v == pressed_) return;
  pressed_ = v;
  this->Invalidate();
}

template <class Base>
void TPressBase<Base>::PressCompleted() {
  // Click runs only while the guard still tests true after Released, so a control destroyed by
  // Released is not clicked.
  ComponentGuard guard(this);
  Released();
  if (guard) this->Click();
}

template <class Base>
void TPressBase<Base>::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // The click is ours to raise; a double-click on a control that takes double-clicks raised its
    // own event already and does not click again.
    const bool clicks = !(shift & ssDouble) || !(this->ControlStyle() & csClickEvents);
    // Clearing csClicked keeps the generic protocol from raising its own click; this class raises
    // it at the release instead.
    this->SetControlState(this->ControlState() & ~csClicked);
    if (CanPress()) {
      mouseDown_ = true;
      clickPending_ = clicks;
      SetPressed(true);
    }
  }
  Base::MouseDown(button, shift, x, y);
}

template <class Base>
void TPressBase<Base>::MouseMove(TShiftState shift, int x, int y) {
  // While the button is held, pressed follows the pointer: dragging out pops the control up, and
  // moving back in presses it again.
  if (mouseDown_) SetPressed(this->ClientRect().Contains({x, y}));
  Base::MouseMove(shift, x, y);
}

template <class Base>
void TPressBase<Base>::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && mouseDown_) {
    mouseDown_ = false;
    // The flag is read and cleared before any handler runs, so a nested release cannot click
    // twice.
    const bool click = clickPending_;
    clickPending_ = false;
    // Looks released before the click runs (a click may open a modal box).
    if (!spaceDown_) SetPressed(false);
    // A release outside the client rect just ends the press without a click.
    if (click && this->ClientRect().Contains({x, y})) {
      ComponentGuard guard(this);
      PressCompleted();
      // If the click destroyed the control, Base::MouseUp must not run on it.
      if (!guard) return;
    }
  }
  Base::MouseUp(button, shift, x, y);
}

template <class Base>
void TPressBase<Base>::MouseEnter() {
  hot_ = true;
  this->Invalidate();
  Base::MouseEnter();
}

template <class Base>
void TPressBase<Base>::MouseLeave() {
  hot_ = false;
  this->Invalidate();
  Base::MouseLeave();
}

template <class Base>
bool TPressBase<Base>::PressKeyDown(std::uint16_t key, TShiftState shift) {
  // Space with Alt or Ctrl, any other key, or a disabled control returns false, leaving the key to
  // other handlers.
  if (key != VK_SPACE || (shift & (ssAlt | ssCtrl)) != 0 || !this->IsEnabledInTree()) return false;
  spaceDown_ = true;
  SetPressed(true);
  return true;
}

template <class Base>
bool TPressBase<Base>::PressKeyUp(std::uint16_t key) {
  if (key != VK_SPACE || !spaceDown_) return false;
  spaceDown_ = false;
  // If the mouse is still held, the control stays pressed.
  SetPressed(mouseDown_);
  // A control disabled while Space was held ends the press without clicking.
  if (this->IsEnabledInTree()) PressCompleted();
  return true;
}

template <class Base>
void TPressBase<Base>::CancelKeyPress() {
  spaceDown_ = false;
  if (!mouseDown_) SetPressed(false);
}

template <class Base>
void TPressBase<Base>::CancelPress() {
  // Clears every flag, so a later mouse or Space release completes nothing.
  mouseDown_ = spaceDown_ = clickPending_ = false;
  SetPressed(false);
}

template class TPressBase<TControl>;
template class TPressBase<TWinControl>;

}  // namespace tv
