#pragma once
// Press tracking for controls pressed as buttons are: pressed while the left button is down over
// it (or Space is held on a focused one), hot while the pointer is over it, and completed when the
// button (or Space) is released over it. The base keeps its own click flag: the generic mouse
// protocol's click is cleared at the press, and the click is raised here, once, at the release.
#include <cstdint>

#include "framework/Control.h"
#include "framework/WinControl.h"

namespace tv {

template <class Base>
class TPressBase : public Base {
 public:
  explicit TPressBase(TComponent* owner) : Base(owner) {}

  // State for painters.
  bool Hot() const { return hot_; }
  bool Pressed() const { return pressed_; }

 protected:
  // Whether a left press starts pressing the control.
  virtual bool CanPress() const { return this->IsEnabledInTree(); }
  // Runs at a release over the control, just before the click.
  virtual void Released() {}
  // What a completed press does: Released, then Click.
  virtual void PressCompleted();

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;

  // For focusable controls: Space presses, its release completes the press. Both return true when
  // they took the key.
  bool PressKeyDown(std::uint16_t key, TShiftState shift);
  bool PressKeyUp(std::uint16_t key);
  // Ends a press without completing it: the keyboard's (focus lost), or every kind (disabled).
  void CancelKeyPress();
  void CancelPress();
  void SetPressed(bool v);

  bool hot_ = false;
  bool pressed_ = false;

 private:
  bool mouseDown_ = false;
  bool spaceDown_ = false;
  bool clickPending_ = false;
};

extern template class TPressBase<TControl>;
extern template class TPressBase<TWinControl>;

// A windowless pressable control (speed and tool buttons).
class TPressControl : public TPressBase<TControl> {
 public:
  explicit TPressControl(TComponent* owner) : TPressBase<TControl>(owner) {}
};

}  // namespace tv
