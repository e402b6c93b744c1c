// TForm: its own frame. Painting the borders and the title bar, and what the mouse does there:
// buttons that act on release over them, moving the window by the title bar.
#include <utility>

#include "framework/Form.h"
#include "framework/MessageWindow.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"
#include "platform/Platform.h"

namespace tv {

namespace {

// The buttons a border style allows of the ones the form asks for.
TBorderIcons EffectiveIcons(TFormBorderStyle style, TBorderIcons icons) {
  switch (style) {
    case bsNone:
      return 0;
    case bsDialog:
    case bsToolWindow:
    case bsSizeToolWin:
      return icons & biSystemMenu;
    default:
      return icons;
  }
}

}  // namespace

TFrameLayout TForm::FrameLayout() const {
  return LayoutFrame(frameMetrics_, {Width(), Height()}, EffectiveIcons(borderStyle_, borderIcons_),
                     windowState_ == wsMaximized);
}

TBitmap& TForm::FrameBuffer() { return *frameBuffer_; }

void TForm::ApplyFrame() {
  frameInvalid_ = true;
  if (!platform::HasPlatform() || !handle_) return;
  platform::Insets insets;
  if (HasFrame()) insets = {frameMetrics_.Border, frameMetrics_.Top, frameMetrics_.Border, frameMetrics_.Border};
  platform::GetPlatform().SetWindowFrame(handle_, insets);
}

void TForm::FrameChanged() {
  const TRect client = ClientRect();
  EndFrameTracking();
  frameHot_ = -1;
  frameMetrics_ = FrameLook().Metrics();
  ApplyFrame();
  // The client area keeps its size, so the form is not resized in its own terms (no OnResize, as
  // no WM_SIZE comes for a new frame); it stays where the form says it is.
  SetGeometry(Left(), Top(), client.Width() + FrameExtraWidth(), client.Height() + FrameExtraHeight());
  ResizeBuffer();
  ApplyGeometry();
  ApplyClientColors();
}

void TForm::ApplyClientColors() {
  const std::optional<TClientColors> colors = HasFrame() ? FrameLook().ClientColors() : std::nullopt;
  if (colors) {
    if (!ownColors_) ownColors_ = TClientColors{Color(), Font().Color()};
    SetColor(colors->Background);
    Font().SetColor(colors->Text);
  } else if (ownColors_) {
    const TClientColors own = *std::exchange(ownColors_, std::nullopt);
    SetColor(own.Background);
    Font().SetColor(own.Text);
  }
}

void TForm::PaintFrame() {
  frameInvalid_ = false;
  // Kept alive for this pass, should the look's painting end up freeing the form.
  const std::shared_ptr<TBitmap> fb = frameBuffer_;
  if (fb->Width() != Width() || fb->Height() != Height()) fb->SetSize(Width(), Height());
  if (fb->Width() <= 0 || fb->Height() <= 0) return;
  const TFrameLayout layout = FrameLayout();
  TFrameState state;
  state.Layout = &layout;
  state.Caption = Caption();
  state.Font = Font();
  state.Active = active_;
  state.Maximized = windowState_ == wsMaximized;
  state.HotButton = frameHot_;
  state.PressedButton = framePressed_;
  {
    TCanvas& c = fb->Canvas();
    TCanvasSaver saved(c);
    c.ResetClip();
    c.SetOrigin({0, 0});
    FrameLook().Paint(*fb, state);
  }
  platform::GetPlatform().PresentWindowFrame(handle_, fb->View());
}

void TForm::EndFrameTracking() {
  const bool tracking = frameTrackButton_ >= 0 || frameDragging_;
  frameTrackButton_ = -1;
  framePressed_ = -1;
  frameDragging_ = false;
  if (!tracking) return;
  frameInvalid_ = true;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
}

void TForm::FrameButtonAction(TTitleButton kind) {
  WPARAM command = SC_CLOSE;
  switch (kind) {
    case TTitleButton::Close: command = SC_CLOSE; break;
    case TTitleButton::Maximize: command = SC_MAXIMIZE; break;
    case TTitleButton::Restore: command = SC_RESTORE; break;
    case TTitleButton::Minimize: command = SC_MINIMIZE; break;
  }
  SendMessage(handle_, WM_SYSCOMMAND, command, 0);
}

bool TForm::FrameMouse(TMessage& m) {
  if (!HasFrame()) return false;
  const bool tracking = frameTrackButton_ >= 0 || frameDragging_;
  // A control holding the mouse gets it wherever the pointer goes.
  if (!tracking && GetCaptureControl()) return false;
  const TPoint client{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  const TFrameLayout layout = FrameLayout();
  int button = -1;
  const TFrameHit hit = layout.HitTest({client.X + FrameLeft(), client.Y + FrameTop()}, &button);
  if (!tracking && hit == TFrameHit::Client) {
    if (frameHot_ >= 0) {
      frameHot_ = -1;
      frameInvalid_ = true;
    }
    return false;
  }
  ComponentGuard guard(this);
  SetHover(nullptr);  // the pointer left the controls for the frame
  if (!guard) return true;
  auto& p = platform::GetPlatform();
  if (shownCursor_ != platform::Cursor::Default) {
    shownCursor_ = platform::Cursor::Default;
    p.SetWindowCursor(handle_, shownCursor_);
  }
  switch (m.Msg) {
    case WM_MOUSEMOVE:
      if (frameDragging_) {
        const platform::Point cursor = p.CursorPos();
        const int left = cursor.x - frameDragOffset_.X;
        const int top = cursor.y - frameDragOffset_.Y;
        if (left == Left() && top == Top())
          ApplyGeometry();
        else
          SetBounds(left, top, Width(), Height());
      } else if (frameTrackButton_ >= 0) {
        // A pressed button shows pressed only while the pointer is over it.
        const int shown = button == frameTrackButton_ ? button : -1;
        if (shown != framePressed_) {
          framePressed_ = shown;
          frameInvalid_ = true;
        }
      } else if (button != frameHot_) {
        frameHot_ = button;
        frameInvalid_ = true;
      }
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (tracking) return true;
      if (hit == TFrameHit::Button) {
        frameTrackButton_ = framePressed_ = button;
        frameInvalid_ = true;
        SetCaptureControl(this);
      } else if (hit == TFrameHit::Caption && m.Msg == WM_LBUTTONDBLCLK &&
                 (EffectiveIcons(borderStyle_, borderIcons_) & biMaximize)) {
        SendMessage(handle_, WM_SYSCOMMAND, windowState_ == wsMaximized ? SC_RESTORE : SC_MAXIMIZE, 0);
      } else if (hit == TFrameHit::Caption && windowState_ != wsMaximized) {
        const TPoint screen = ClientToScreen(client);
        if (!p.BeginWindowMove(handle_, {screen.X, screen.Y})) {
          // No window manager moves windows: the form follows the pointer itself.
          const TPoint origin = ClientOrigin();
          frameDragging_ = true;
          frameDragOffset_ = {screen.X - (origin.X - FrameLeft()), screen.Y - (origin.Y - FrameTop())};
          SetCaptureControl(this);
        }
      }
      return true;
    case WM_LBUTTONUP: {
      const int tracked = frameTrackButton_;
      const bool over = tracked >= 0 && button == tracked;
      EndFrameTracking();
      if (over) FrameButtonAction(layout.Buttons[static_cast<std::size_t>(tracked)].Kind);
      return true;
    }
    default:
      return true;  // other buttons do nothing on the frame
  }
}

}  // namespace tv
