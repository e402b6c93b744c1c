/*
 * Implements the check box as a press control whose completed press toggles its state. The state
 * runs through SetState, which repaints and raises OnClick on every real change, whether the
 * change comes from the user or from the program; this is why the generic mouse click event is
 * switched off. Paint lets the current look draw the face and the box where it can, and otherwise
 * falls back to a filled background and a classic sunken box. It then draws the caption beside the
 * box and, when the control is focused, a focus rectangle fitted to the caption text.
 */
#include "framework/controls/TCheckBox.h"

#include "framework/graphics/TCanvas.h"

namespace tv {

namespace {
constexpr int kBoxSize = 13;
}

TCheckBox::TCheckBox(TComponent* owner) : TPressBase<TWinControl>(owner) {
  // A new check box is 97 x 17 pixels and takes part in tab navigation.
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  // Clicks come from Toggle (state changes), not from the generic mouse protocol.
  SetControlStyle(ControlStyle() & ~csClickEvents);
}

void TCheckBox::SetState(TCheckBoxState s) {
  if (s == state_) return;
  state_ = s;
  Invalidate();
  // Click comes after the repaint and runs only for a real change; setting the same state raises
  // nothing.
  Click();
}

void TCheckBox::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  Invalidate();
}

void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      // The grayed state is reachable by toggling only while AllowGrayed is set; a state set by
      // the program is left as it is.
      SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbUnchecked);
      break;
  }
}

TRect TCheckBox::BoxRect() const {
  // The box is centred vertically; for the default height of 17 its top is (17-13)/2 = 2.
  // taLeftJustify places it flush right, any other alignment flush left.
  const int top = (Height() - kBoxSize) / 2;
  const int left = alignment_ == taLeftJustify ? Width() - kBoxSize : 0;
  return Bounds(left, top, kBoxSize, kBoxSize);
}

void TCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Unlike the button, a disabled check box does not take focus on a press.
  if (button == mbLeft && IsEnabledInTree() && CanFocus() && !Focused()) {
    ComponentGuard guard(this);
    SetFocus();
    if (!guard) return;
  }
  TPressBase<TWinControl>::MouseDown(button, shift, x, y);
}

void TCheckBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  ComponentGuard guard(this);
  TWinControl::KeyDown(key, shift);
  if (!guard) return;
  if (PressKeyDown(key, shift)) key = 0;
}

void TCheckBox::KeyUp(std::uint16_t& key, TShiftState shift) {
  ComponentGuard guard(this);
  TWinControl::KeyUp(key, shift);
  if (!guard) return;
  // Any key release is offered to PressKeyUp, which decides whether it ends a keyboard press.
  if (PressKeyUp(key)) key = 0;
}

void TCheckBox::DoExit() {
  CancelKeyPress();
  Invalidate();
  TWinControl::DoExit();
}

void TCheckBox::WndProc(TMessage& m) {
  if (m.Msg == CM_ENABLEDCHANGED && !Enabled()) CancelPress();
  TPressBase<TWinControl>::WndProc(m);
}

void TCheckBox::Paint(TCanvas& canvas) {
  const TRect r = ClientRect();
  const bool enabled = IsEnabledInTree();
  // Same state rules as the button: pressed wins, and hot needs hover or focus on an enabled
  // control.
  const int look = pressed_ ? lsPressed : ((hot_ || Focused()) && enabled ? lsHot : lsNormal);
  if (!Look().PaintFace(canvas, *this, look)) {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
  }
  const TCheckMark mark = state_ == cbChecked ? cmChecked : (state_ == cbGrayed ? cmGrayed : cmUnchecked);
  if (!Look().PaintCheckBox(canvas, *this, BoxRect(), mark, look)) {
    TRect box = BoxRect();
    Look().SunkenFrame(canvas, box);
    // A pressed or disabled box is filled with the face colour instead of the window colour.
    canvas.Brush().SetColor(pressed_ || !enabled ? clBtnFace : clWindow);
    canvas.FillRect(box);
    // A grayed or disabled mark is drawn in the shadow colour.
    if (state_ != cbUnchecked) Look().DrawCheck(canvas, box, state_ == cbGrayed || !enabled ? clBtnShadow : clWindowText);
  }
  canvas.Font().Assign(Font());
  const TRect b = BoxRect();
  TRect text = r;
  // The caption keeps a 4 pixel gap from the box, on whichever side the box is.
  if (alignment_ == taLeftJustify)
    text.Right = b.Left - 4;
  else
    text.Left = b.Right + 4;
  if (!Caption().empty()) {
    Look().ControlCaption(canvas, *this, Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, look, Font().Color());
    if (Focused()) {
      TRect calc = text;
      // DT_CALCRECT only measures the text, so the focus rectangle hugs the caption rather than
      // the whole text area.
      canvas.DrawText(Caption(), calc, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
      const int h = calc.Height();
      // Example: with a text area of height 17 and a line height of 13, the rectangle runs from
      // top 2-1 = 1 to bottom 2+13+1 = 16, one pixel around the text.
      TRect focus{text.Left - 1, text.Top + (text.Height() - h) / 2 - 1, text.Left + calc.Width() + 1,
                  text.Top + (text.Height() - h) / 2 + h + 1};
      Look().DrawFocus(canvas, focus);
    }
  }
}

}  // namespace tv
