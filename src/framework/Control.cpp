/*
 * Implements the base control: geometry with anchor distances, visibility, enabling, caption, font
 * and colour inheritance, and repaint requests that climb to the top control's host. Every message
 * goes through Perform to the replaceable windowProc_, which defaults to WndProc. WndProc lets
 * look data take a message first, then turns mouse messages into click, double-click, down, up and
 * move events, and wheel messages into notch steps that go to the parent when unhandled. A
 * process-wide keyboard shift state, set from input events, supplies Alt, which mouse WPARAMs
 * cannot carry. Handlers may destroy the control, so ComponentGuard checks follow the calls that
 * run them.
 */
#include "framework/Control.h"

#include <algorithm>
#include <cstdlib>

#include "framework/ControlHost.h"
#include "framework/Exceptions.h"
#include "framework/MouseCapture.h"
#include "framework/WinControl.h"
#include "framework/graphics/TCanvas.h"

namespace tv {
namespace {

// MK_ flags give the buttons, Shift and Ctrl. Alt comes from the last stored keyboard shift state.
TShiftState ShiftFromMouseWParam(WPARAM w) {
  TShiftState s = 0;
  if (w & MK_SHIFT) s |= ssShift;
  if (w & MK_CONTROL) s |= ssCtrl;
  if (w & MK_LBUTTON) s |= ssLeft;
  if (w & MK_RBUTTON) s |= ssRight;
  if (w & MK_MBUTTON) s |= ssMiddle;
  s |= KeyboardStateToShiftState() & ssAlt;
  return s;
}

// The delta of one wheel notch, as in WHEEL_DELTA.
constexpr int kWheelDelta = 120;

TShiftState gKeyboardShift = 0;

}  // namespace

TShiftState KeyboardStateToShiftState() { return gKeyboardShift; }
// Only Shift, Alt and Ctrl are stored; any button bits passed in are dropped.
void SetKeyboardShiftState(TShiftState shift) { gKeyboardShift = shift & (ssShift | ssAlt | ssCtrl); }

// ---- TControl ------------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
  // Any font change, including SetFont's Assign, goes through FontChanged and so clears
  // ParentFont.
  font_->OnChange = [this](TFont*) { FontChanged(); };
  windowProc_ = [this](TMessage& m) { WndProc(m); };
}

TControl::~TControl() {
  // The destructor and BeforeDestruction both drop capture and leave the parent, so a control
  // deleted directly is not left in its parent's list.
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (parent_) parent_->RemoveControl(this);
}

void TControl::BeforeDestruction() {
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (parent_) parent_->RemoveControl(this);
  TComponent::BeforeDestruction();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot be its own parent");
  if (parent_) parent_->RemoveControl(this);
  // parent_ is not assigned here; it changes through the parents' RemoveControl and InsertControl.
  if (parent) parent->InsertControl(this);
}

TControlHost* TControl::Host() const {
  // Walks to the topmost parent and asks it for a host. The result is nullptr when AsHost gives
  // none.
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return const_cast<TControl*>(c)->AsHost();
}

bool TControl::SetGeometry(int left, int top, int width, int height) {
  // Negative sizes clamp to zero. The result is true only when the width or height changed, so a
  // pure move skips Resized.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == left_ && top == top_ && width == width_ && height == height_) return false;
  const bool resized = width != width_ || height != height_;
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  return resized;
}

void TControl::Resized() {
  ComponentGuard guard(this);
  // Windowed controls realign their children first. OnResize is held back while loading.
  if (IsWindowed()) static_cast<TWinControl*>(this)->Realign();
  if (guard && !HasState(csLoading)) Resize();
}

void TControl::SetBoundsRaw(int left, int top, int width, int height) {
  if (SetGeometry(left, top, width, height)) Resized();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  ComponentGuard guard(this);
  SetBoundsRaw(left, top, width, height);
  if (!guard) return;
  // Records anchor distances from the new bounds. An aligned control then makes the parent
  // realign, which may change these bounds again.
  if (!HasState(csLoading)) UpdateAnchorRules();
  if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::UpdateAnchorRules() {
  // Skipped while the parent or the control is loading, and anchorsKnown_ keeps its value.
  // Example: parent client width 300, left 20 and width 100 give anchorRight 180.
  if (!parent_ || parent_->HasState(csLoading) || HasState(csLoading)) return;
  const TRect pc = parent_->ClientRect();
  anchorRight_ = pc.Width() - (left_ + width_);
  anchorBottom_ = pc.Height() - (top_ + height_);
  anchorsKnown_ = true;
}

// Adds the frame, that is outer minus client width: with width 100 and client width 96,
// SetClientWidth(200) gives width 204.
void TControl::SetClientWidth(int v) { SetWidth(v + (width_ - ClientRect().Width())); }
void TControl::SetClientHeight(int v) { SetHeight(v + (height_ - ClientRect().Height())); }

TPoint TControl::ClientOrigin() const {
  // Without a parent, the control's own position is its origin. Otherwise the offsets add up along
  // the parent chain.
  if (!parent_) return {left_, top_};
  TPoint p = parent_->ClientOrigin();
  return {p.X + left_, p.Y + top_};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors a) {
  if (a == anchors_) return;
  anchors_ = a;
  UpdateAnchorRules();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  ComponentGuard guard(this);
  VisibleChanging();
  if (!guard) return;
  Invalidate();
  visible_ = v;
  // visible_ already holds the new value when CM_VISIBLECHANGED runs.
  Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
  if (!guard) return;
  Invalidate();
  if (parent_ && align_ != alNone) parent_->Realign();
  // Only hiding continues. A hidden control gives up the mouse capture, and focus is cleared when
  // it, or a control inside it, has the focus.
  if (!guard || v) return;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (TControlHost* host = Host(); host && host != AsHost()) {
    TWinControl* ac = host->HostActiveControl();
    if (ac && (ac == this || (IsWindowed() && static_cast<TWinControl*>(this)->ContainsControl(ac))))
      host->HostSetFocusedControl(nullptr);
  }
}

bool TControl::Showing() const {
  if (!visible_) return false;
  // Without a parent this is false, whatever visible_ says.
  return parent_ ? parent_->Showing() : false;
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED, 0, 0);
  Invalidate();
}

bool TControl::IsEnabledInTree() const {
  // False as soon as this control or any ancestor is disabled.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void TControl::SetCaption(const std::string& text) {
  if (text == caption_) return;
  caption_ = text;
  Perform(CM_TEXTCHANGED, 0, 0);
  Invalidate();
}

TFont& TControl::Font() { return *font_; }
const TFont& TControl::Font() const { return *font_; }

void TControl::SetFont(const TFont& font) { font_->Assign(font); }

void TControl::FontChanged() {
  parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
  Invalidate();
}

void TControl::SetParentFont(bool v) {
  if (v == parentFont_) return;
  parentFont_ = v;
  // Turning ParentFont on copies the parent's font at once through CM_PARENTFONTCHANGED. Turning
  // it off keeps the current font.
  if (v && parent_) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
  Invalidate();
}

void TControl::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  if (v && parent_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor c) {
  if (c == cursor_) return;
  cursor_ = c;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::Invalidate() {
  // Marks the host as a whole. The control that is itself the host does not invalidate through
  // this path.
  if (TControlHost* host = Host(); host && host != AsHost()) host->HostInvalidate();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Update() {
  if (TControlHost* host = Host()) host->HostUpdate();
}

void TControl::Paint(TCanvas&) {}

void TControl::SetWindowProc(TWndMethod proc) {
  // An empty procedure restores the default, so windowProc_ is never left empty for Perform.
  if (!proc) {
    RestoreWindowProc();
    return;
  }
  windowProc_ = std::move(proc);
}

void TControl::RestoreWindowProc() {
  windowProc_ = [this](TMessage& m) { WndProc(m); };
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  TWndMethod proc = windowProc_;  // the procedure may replace itself or destroy the control
  proc(m);
  return m.Result;
}

void TControl::HandleMouseMessage(TMessage& m) {
  const int x = GET_X_LPARAM(m.LParam);
  const int y = GET_Y_LPARAM(m.LParam);
  TShiftState shift = ShiftFromMouseWParam(m.WParam);
  ComponentGuard guard(this);
  auto buttonOf = [](UINT msg) {
    switch (msg) {
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
        return mbRight;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_MBUTTONDBLCLK:
        return mbMiddle;
      default:
        return mbLeft;
    }
  };
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const TMouseButton b = buttonOf(m.Msg);
      // Capture is taken on press for csCaptureMouse controls unless CaptureHeld() reports true.
      if ((controlStyle_ & csCaptureMouse) && !CaptureHeld()) SetMouseCapture(true);
      // csClicked marks a left press that can become a click on release.
      if (b == mbLeft && (controlStyle_ & csClickEvents)) controlState_ |= csClicked;
      if (b == mbLeft) controlState_ |= csLButtonDown;
      MouseDown(b, shift, x, y);
      break;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      const TMouseButton b = buttonOf(m.Msg);
      if ((controlStyle_ & csCaptureMouse) && !CaptureHeld()) SetMouseCapture(true);
      if (b == mbLeft) controlState_ |= csLButtonDown;
      // On a double click, OnDblClick runs before MouseDown, which gets ssDouble added. A double
      // click does not set csClicked, so its release raises no Click.
      if (b == mbLeft && (controlStyle_ & csClickEvents)) {
        DblClick();
        if (!guard) return;
      }
      MouseDown(b, static_cast<TShiftState>(shift | ssDouble), x, y);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const TMouseButton b = buttonOf(m.Msg);
      // The capture ends with the last button released.
      if ((m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && MouseCapture() && !CaptureHeld())
        SetMouseCapture(false);
      if (b == mbLeft) {
        controlState_ &= ~csLButtonDown;
        if (controlState_ & csClicked) {
          controlState_ &= ~csClicked;
          // The click comes before the release event.
          if (ClientRect().Contains({x, y})) {
            Click();
            if (!guard) return;
          }
        }
      }
      MouseUp(b, shift, x, y);
      break;
    }
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      break;
    default:
      break;
  }
}

void TControl::WndProc(TMessage& m) {
  // Look data may consume any message before the control's own handling.
  if (TLookData* data = LookData(); data && data->LookMessage(m)) return;
  if (IsMouseMessage(m.Msg)) {
    // A csNoStdEvents control still swallows mouse messages; it just raises no events for them.
    if (!(controlStyle_ & csNoStdEvents)) HandleMouseMessage(m);
    return;
  }
  switch (m.Msg) {
    case WM_MOUSEWHEEL: {
      // The low word of WPARAM holds the MK_ flags and the high word the signed delta; LParam
      // holds screen coordinates.
      const TShiftState shift = ShiftFromMouseWParam(LOWORD(m.WParam));
      const TPoint screenPos{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      ComponentGuard guard(this);
      if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(m.WParam), screenPos)) {
        m.Result = 1;
      } else if (guard && parent_) {
        // An unhandled wheel message goes to the parent, so it passes upward until a control
        // handles it or the top is reached.
        m.Result = parent_->Perform(m.Msg, m.WParam, m.LParam);
      }
      break;
    }
    case CM_MOUSEENTER:
      MouseEnter();
      break;
    case CM_MOUSELEAVE:
      MouseLeave();
      break;
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_) {
        font_->Assign(parent_->Font());
        // The Assign fires FontChanged, which clears parentFont_. It is set back so the control
        // keeps following its parent.
        parentFont_ = true;
      }
      break;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_) {
        if (color_ != parent_->Color()) {
          // color_ is written directly, because SetColor would clear parentColor_.
          color_ = parent_->Color();
          Perform(CM_COLORCHANGED, 0, 0);
          Invalidate();
        }
        parentColor_ = true;
      }
      break;
    default:
      break;
  }
}

void TControl::BringToFront() {
  if (parent_) parent_->Restack(this, true);
}

void TControl::SendToBack() {
  if (parent_) parent_->Restack(this, false);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool v) {
  if (v == MouseCapture()) return;
  SetCaptureControl(v ? this : nullptr);
}

void TControl::Click() { RaiseEvent(OnClick, this); }
void TControl::DblClick() { RaiseEvent(OnDblClick, this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  RaiseEvent(OnMouseDown, this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { RaiseEvent(OnMouseMove, this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  RaiseEvent(OnMouseUp, this, button, shift, x, y);
}
void TControl::MouseEnter() { RaiseEvent(OnMouseEnter, this); }
void TControl::MouseLeave() { RaiseEvent(OnMouseLeave, this); }
void TControl::Resize() { RaiseEvent(OnResize, this); }

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  bool handled = false;
  ComponentGuard guard(this);
  if (OnMouseWheel) {
    // OnMouseWheel may set handled to skip the Up and Down steps.
    RaiseEvent(OnMouseWheel, this, shift, wheelDelta, mousePos, handled);
    if (!guard || handled) return handled;
  }
  // One Up or Down per whole notch.
  int steps = wheelDelta / kWheelDelta;
  // A partial notch still counts as one step: delta 60 gives 1, -240 gives -2, and 0 gives none.
  if (steps == 0 && wheelDelta != 0) steps = wheelDelta > 0 ? 1 : -1;
  for (int i = 0; i < std::abs(steps); ++i) {
    // Each step runs even if an earlier one was handled, and the result is that of the last step.
    handled = steps < 0 ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
    if (!guard) return handled;
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  RaiseEvent(OnMouseWheelDown, this, shift, mousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  RaiseEvent(OnMouseWheelUp, this, shift, mousePos, handled);
  return handled;
}

}  // namespace tv
