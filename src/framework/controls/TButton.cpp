/*
 * Implements the push button on top of the shared press machinery. Clicks come from the mouse,
 * from Space and from dialog keys: Enter goes to the active default button and Escape to the
 * cancel button. Click first sets the button's modal result on the parent form and then raises
 * OnClick. Painting uses a single sequence: PaintFrame (an optional dark default frame, then the
 * look's face), then the caption, then PaintFocus. The same insets are used in FaceRect,
 * PaintFrame and PaintFocus, so they must change together. The guard is checked after calls that
 * can run other code, and a method stops when the guard turns false.
 */
#include "framework/controls/TButton.h"

#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

TButton::TButton(TComponent* owner) : TPressBase<TWinControl>(owner) {
  // A new button is 75 x 25 pixels and takes part in tab navigation.
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  Invalidate();
}

bool TButton::IsActiveDefault() const {
  TForm* form = ParentForm();
  // A button that is not on a form simply reports its own Default flag.
  if (!form) return default_;
  TWinControl* focused = form->ActiveControl();
  // A focused button takes Enter for itself, so no other button shows the default frame meanwhile;
  // focus on a non-button leaves Enter to the Default button.
  if (focused && dynamic_cast<TButton*>(focused)) return focused == this;
  return default_;
}

void TButton::Click() {
  ComponentGuard guard(this);
  if (modalResult_ != mrNone) {
    // The modal result is set before OnClick runs, so the handler can still see or change the
    // form's result.
    if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
  }
  if (guard) TWinControl::Click();
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && CanFocus() && !Focused()) {
    ComponentGuard guard(this);
    SetFocus();
    if (!guard) return;
  }
  TPressBase<TWinControl>::MouseDown(button, shift, x, y);
}

void TButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGKEY: {
      const auto key = static_cast<UINT>(m.WParam);
      // Only Shift, Alt and Ctrl are kept, so any of those held down stops the dialog key.
      const TShiftState mods = KeyboardStateToShiftState() & (ssShift | ssAlt | ssCtrl);
      if (mods == 0 && Visible() && IsEnabledInTree() &&
          ((key == VK_RETURN && IsActiveDefault()) || (key == VK_ESCAPE && cancel_))) {
        // Result 1 reports the key as handled, and returning skips the base handler.
        m.Result = 1;
        Click();
        return;
      }
      break;
    }
    case CM_ENABLEDCHANGED:
      // Disabling the button in mid-press drops the press, so no click follows a later release.
      if (!Enabled()) CancelPress();
      break;
    default:
      break;
  }
  TPressBase<TWinControl>::WndProc(m);
}

void TButton::KeyDown(std::uint16_t& key, TShiftState shift) {
  ComponentGuard guard(this);
  TWinControl::KeyDown(key, shift);
  if (!guard || !IsEnabledInTree()) return;
  // PressKeyDown consumes the keys that start a press; plain Enter, which no dialog key claimed,
  // then clicks the button directly.
  if (PressKeyDown(key, shift)) {
    key = 0;
  } else if (key == VK_RETURN && (shift & (ssAlt | ssCtrl | ssShift)) == 0) {
    // Enter clicks the focused button when the form did not take it as a dialog key.
    key = 0;
    Click();
  }
}

void TButton::KeyUp(std::uint16_t& key, TShiftState shift) {
  ComponentGuard guard(this);
  TWinControl::KeyUp(key, shift);
  if (!guard) return;
  // Only Space ends a keyboard press here; other key releases go to the base class only.
  if (key == VK_SPACE && PressKeyUp(key)) key = 0;
}

void TButton::DoExit() {
  // Leaving the focus while Space is held cancels that press instead of completing it later.
  CancelKeyPress();
  Invalidate();
  TWinControl::DoExit();
}

TRect TButton::FaceRect() const {
  TRect r = ClientRect();
  // Example for a 75 x 25 default button: the client (0,0,75,25) shrinks to (1,1,74,24) for the
  // default frame and then to (3,3,72,22) inside the raised frame.
  if (IsActiveDefault()) r = r.Inflated(-1, -1);
  return r.Inflated(-2, -2);
}

int TButton::LookState() const {
  // The pressed state wins even over a disabled control; hot requires the control to be enabled.
  if (pressed_) return lsPressed;
  return (hot_ || Focused()) && IsEnabledInTree() ? lsHot : lsNormal;
}

TRect TButton::PaintFrame(TCanvas& canvas) {
  TRect r = ClientRect();
  if (IsActiveDefault()) {
    canvas.Brush().SetColor(cl3DDkShadow);
    canvas.FrameRect(r);
    r = r.Inflated(-1, -1);
  }
  // A look that paints the whole face returns true, and the classic button face is then skipped;
  // the default frame above is painted in both cases.
  if (!Look().PaintFace(canvas, *this, LookState())) Look().ButtonFace(canvas, r, pressed_, Color());
  TRect face = r.Inflated(-2, -2);
  if (pressed_) face.Offset(1, 1);
  return face;
}

void TButton::PaintFocus(TCanvas& canvas) {
  if (!Focused() || Look().ShowsFocus(*this)) return;
  // The focus rectangle sits 4 pixels inside the client area, plus one more pixel when the default
  // frame is shown.
  TRect f = ClientRect().Inflated(-4, -4);
  if (IsActiveDefault()) f = f.Inflated(-1, -1);
  Look().DrawFocus(canvas, f);
}

void TButton::Paint(TCanvas& canvas) {
  canvas.Font().Assign(Font());
  const TRect face = PaintFrame(canvas);
  Look().ControlCaption(canvas, *this, Caption(), face, DT_CENTER | DT_VCENTER | DT_SINGLELINE, LookState(),
                        Font().Color());
  PaintFocus(canvas);
}

}  // namespace tv
