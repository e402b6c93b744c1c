/*
 * A two-state switch made of a panel track holding a thumb panel half its length, which rests at
 * the start of its travel (left or top) when on and at the other end when off, with optional
 * captions, images and a separate font for the on state. State changes go through SetSliderOn or
 * AnimateToggle. Both ask OnChanging first, can be vetoed there, and raise OnSliderChange
 * afterwards. A click on the track or on an undragged thumb animates the toggle, and dragging the
 * thumb sets the state from where it rests. PlaceThumb recomputes the thumb's bounds from
 * sliderOn_ after every size, orientation, image or state change, and ApplyAutoSize sizes the
 * track from the captions and images when auto size is on.
 */
#include "controls/acSlider.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/Look.h"
#include "framework/graphics/TImageList.h"
#include "platform/Platform.h"

namespace tv {

namespace {
// A FontOn of this height has not been set yet and follows Font.
constexpr int kUnsetFontHeight = 100;
// Each step moves by a twentieth of the thumb size, rounded from the integer position. A 28-pixel
// thumb gives a step of 1.4, which rounds to 1, so it moves 19 pixels before PlaceThumb snaps it
// to its end.
constexpr int kAnimationSteps = 19;
constexpr std::uint32_t kAnimationSleepMs = 4;
}  // namespace

// Starts at 57 x 21, and FontOn starts at the unset height so that CompleteFontOn later copies
// Font into it.
TsSlider::TsSlider(TComponent* owner) : TsPanel(owner) {
  boundLabel_ = std::make_unique<TsBoundLabel>(this);
  SkinData().SetSkinSection("PANEL_LOW");
  SetTabStop(false);
  SetBevelOuter(bvLowered);
  // Thumb does not exist yet here, so the PlaceThumb reached through SetBounds returns early.
  SetBounds(Left(), Top(), 57, 21);
  fontOn_ = std::make_unique<TFont>();
  fontOn_->SetHeight(kUnsetFontHeight);
  fontOn_->OnChange = [this](TFont*) { FontOnChanged(); };

  Thumb = Create<TsPanel>(this);
  Thumb->SetParent(this);
  Thumb->SetTop(1);
  Thumb->SetTabStop(false);
  Thumb->SkinData().SetSkinSection("PANEL");
  Thumb->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
    ThumbMouseDown(b, x, y);
  };
  Thumb->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { ThumbMouseMove(x, y); };
  Thumb->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ThumbMouseUp(); };
  Thumb->OnPaint = [this](TObject*, TCanvas& canvas) { PaintThumb(canvas); };
  PlaceThumb();
}

// The thumb goes with its parent, the bound label's label with its owner.
TsSlider::~TsSlider() = default;

void TsSlider::AfterConstruction() {
  TsPanel::AfterConstruction();
  PlaceThumb();
  CompleteFontOn();
  // Copies the slider's OnClick handler as it stands now; a handler assigned later does not reach
  // the thumb.
  Thumb->OnClick = OnClick;
}

void TsSlider::Loaded() {
  TsPanel::Loaded();
  PlaceThumb();
  CompleteFontOn();
  Thumb->OnClick = OnClick;
  // Stored state may already be on, so the thumb's font is chosen here as well.
  UpdateThumbFont();
}

void TsSlider::CompleteFontOn() {
  // A FontOn set on purpose to height 100 is also treated as unset and replaced by Font.
  if (fontOn_->Height() == kUnsetFontHeight) fontOn_->Assign(Font());
}

void TsSlider::FontOnChanged() {
  SkinData().SetBGChanged(true);
  Invalidate();
  ApplyAutoSize();
}

// ---- properties ----------------------------------------------------------------------------------

void TsSlider::SetSliderOn(bool value) {
  // Setting the current value does nothing, so it raises no events.
  if (value == sliderOn_) return;
  ComponentGuard guard(this);
  // An OnChanging handler can veto by clearing its flag; if the handlers destroyed the slider, the
  // guard is false and nothing further is touched.
  if (!DoChanging() || !guard) return;
  sliderOn_ = value;
  PlaceThumb();
  UpdateThumbFont();
  Invalidate();
  RaiseEvent(OnSliderChange, this);
}

void TsSlider::SetSliderCaptionOn(const std::string& value) {
  if (value == captionOn_) return;
  captionOn_ = value;
  ApplyAutoSize();
}

void TsSlider::SetSliderCaptionOff(const std::string& value) {
  if (value == captionOff_) return;
  captionOff_ = value;
  ApplyAutoSize();
}

void TsSlider::SetShowCaption(bool value) {
  if (value == showCaption_) return;
  showCaption_ = value;
  ApplyAutoSize();
}

void TsSlider::SetOrientation(TControlOrientation value) {
  if (value == orientation_) return;
  orientation_ = value;
  PlaceThumb();
}

void TsSlider::SetImages(TImageList* value) {
  if (value == images_) return;
  images_ = value;
  PlaceThumb();
  if (Visible() || HasState(csDesigning)) {
    ApplyAutoSize();
    SkinData().SetBGChanged(true);
    Invalidate();
  }
}

void TsSlider::SetImageIndexOn(int value) {
  if (value == imageIndexOn_) return;
  imageIndexOn_ = value;
  PlaceThumb();
}

void TsSlider::SetImageIndexOff(int value) {
  if (value == imageIndexOff_) return;
  imageIndexOff_ = value;
  PlaceThumb();
}

TCursor TsSlider::SliderCursor() const { return Thumb->Cursor(); }
void TsSlider::SetSliderCursor(TCursor value) { Thumb->SetCursor(value); }

void TsSlider::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  ApplyAutoSize();
}

// ---- state changes -------------------------------------------------------------------------------

bool TsSlider::DoChanging() {
  // Starts true, so with no handler the change goes ahead.
  bool canChange = true;
  RaiseEvent(OnChanging, this, canChange);
  return canChange;
}

void TsSlider::PlaceThumb() {
  // Also reached from SetBounds before the thumb is created.
  if (!Thumb) return;
  const int w = Width(), h = Height();
  if (Horizontal()) {
    // For a 57 x 21 track the thumb is 28 x 19, at left 1 when on and at 57 - 28 - 1 = 28 when
    // off.
    const int tw = w / 2;
    Thumb->SetBounds(sliderOn_ ? 1 : w - tw - 1, 1, tw, h - 2);
  } else {
    const int th = h / 2;
    Thumb->SetBounds(1, sliderOn_ ? 1 : h - th - 1, w - 2, th);
  }
  Thumb->SkinData().SetBGChanged(true);
  Thumb->Invalidate();
}

void TsSlider::UpdateThumbFont() {
  if (!Thumb) return;
  // On uses FontOn and marks the font custom; off follows Font and the track's own custom-font
  // flag.
  if (sliderOn_) {
    Thumb->SetFont(*fontOn_);
    Thumb->SkinData().SetCustomFont(true);
  } else {
    Thumb->SetFont(Font());
    Thumb->SkinData().SetCustomFont(SkinData().CustomFont());
  }
}

void TsSlider::AnimateToggle() {
  ComponentGuard guard(this);
  if (!DoChanging() || !guard) return;
  const double size = Horizontal() ? Thumb->Width() : Thumb->Height();
  const double step = sliderOn_ ? size / 20.0 : -size / 20.0;
  for (int i = 0; i < kAnimationSteps; ++i) {
    // Rounds half to even (the default rounding mode).
    const int next = static_cast<int>(std::nearbyint((Horizontal() ? Thumb->Left() : Thumb->Top()) + step));
    if (Horizontal())
      Thumb->SetLeft(next);
    else
      Thumb->SetTop(next);
    if (!SkinPainted()) Thumb->Repaint();
    Repaint();
    if (platform::HasPlatform()) platform::GetPlatform().Sleep(kAnimationSleepMs);
  }
  // The state flips only after the animation, without a second OnChanging.
  sliderOn_ = !sliderOn_;
  PlaceThumb();
  UpdateThumbFont();
  Thumb->Repaint();
  RaiseEvent(OnSliderChange, this);
}

void TsSlider::Click() {
  ComponentGuard guard(this);
  TsPanel::Click();
  // The base Click runs OnClick, which may destroy the slider; the guard stops the toggle then.
  if (!guard) return;
  AnimateToggle();
}

// ---- the thumb's gestures ------------------------------------------------------------------------

void TsSlider::ThumbMouseDown(TMouseButton button, int x, int y) {
  // Only the left button starts a press; the press point is kept in thumb coordinates.
  if (button != mbLeft) return;
  thumbPressed_ = true;
  PressX = x;
  PressY = y;
}

void TsSlider::ThumbMouseMove(int x, int y) {
  if (!thumbPressed_) return;
  ComponentGuard guard(this);
  Thumb->SkinData().BeginUpdate();
  thumbMoved_ = true;
  // The same rule on either axis: position, size and mouse offset along the thumb's travel.
  const bool horizontal = Horizontal();
  const int pos = horizontal ? Thumb->Left() : Thumb->Top();
  const int size = horizontal ? Thumb->Width() : Thumb->Height();
  const int track = horizontal ? Width() : Height();
  // The thumb follows the mouse by the distance moved since the press, so the pressed point stays
  // under the cursor.
  const int n = pos + (horizontal ? x - PressX : y - PressY);
  auto moveTo = [&](int v) {
    if (horizontal)
      Thumb->SetLeft(v);
    else
      Thumb->SetTop(v);
  };
  if (n > 0 && n + size < track) {
    moveTo(n);
    // On while the gap after the thumb is larger than the gap before it. For track 57 and size 28,
    // n = 10 leaves 19 > 10, so on; n = 20 leaves 9, so off. SetSliderOn also runs PlaceThumb,
    // which snaps the thumb to its end.
    const bool showsOn = track - (n + size) > n;
    if (showsOn != sliderOn_) SetSliderOn(showsOn);
  } else if (n < 0) {
    moveTo(1);
  } else if (n + size > track) {
    moveTo(track - size - 1);
  }
  // If the slider was destroyed during the move, EndUpdate is skipped.
  if (!guard) return;
  Thumb->SkinData().EndUpdate();
}

void TsSlider::ThumbMouseUp() {
  if (!thumbPressed_) {
    thumbMoved_ = false;
    return;
  }
  thumbPressed_ = false;
  ComponentGuard guard(this);
  if (thumbMoved_) {
    thumbMoved_ = false;
    // After a drag, on if the thumb's leading edge is less than half its own size from the start;
    // a 28-pixel thumb at left 13 is on.
    const bool on = Horizontal() ? Thumb->Left() < Thumb->Width() / 2 : Thumb->Top() < Thumb->Height() / 2;
    SetSliderOn(on);
  } else {
    // A press and release without movement animates the toggle.
    AnimateToggle();
  }
  if (!guard) return;
  thumbMoved_ = false;
  PlaceThumb();
}

// ---- painting and size ---------------------------------------------------------------------------

void TsSlider::PaintThumb(TCanvas& canvas) {
  std::string caption;
  if (showCaption_) {
    if (sliderOn_) {
      caption = captionOn_;
      // The on font is applied only when there is an on caption to draw.
      if (!caption.empty()) canvas.Font().Assign(*fontOn_);
    } else {
      caption = captionOff_;
      canvas.Font().Assign(Font());
    }
  }
  const int tw = Thumb->Width(), th = Thumb->Height();
  const bool skinned = SkinPainted();
  // The plain look goes under the picture and the caption.
  if (!caption.empty() && !skinned) {
    TRect r{0, 0, tw, th};
    for (int i = 0; i < Thumb->BevelWidth(); ++i) Look().Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
    canvas.Brush().SetColor(Thumb->Color());
    canvas.FillRect(r);
  }
  int x = 2, y = 2;
  if (images_) {
    const int index = sliderOn_ ? imageIndexOn_ : imageIndexOff_;
    const int iw = images_->Width(), ih = images_->Height();
    if (Horizontal()) {
      // Without a caption the image is centred across the thumb; with one, the caption starts 2
      // pixels after the image. When vertical, the image is centred at the top and the caption
      // starts at ih + 4.
      if (caption.empty()) x = (tw - iw) / 2;
      images_->Draw(canvas, x, (th - ih) / 2, index);
      x += iw + 2;
    } else {
      images_->Draw(canvas, (tw - iw) / 2, 2, index);
      y = ih + 4;
    }
  }
  if (caption.empty()) return;
  // Skinned with the skin's own font, the caption takes the thumb section's text colours;
  // otherwise it keeps the colour of the canvas font.
  const TRect text{x, y, tw - 2, th - 2};
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (skinned && !SkinData().CustomFont())
    Look().ControlCaption(canvas, *Thumb, caption, text, format, lsNormal, canvas.Font().Color());
  else
    Look().DrawCaption(canvas, caption, text, format, IsEnabledInTree(), canvas.Font().Color());
}

// With captions 30 pixels wide at most and no images, the width is 2 * (30 + 8) = 76 and the
// height is max(text height, 8) + 8; without captions the track is 16 x 16.
void TsSlider::ApplyAutoSize() {
  if (!autoSize_ || !Thumb) return;
  int widthExtra = 0, heightExtra = 0, baseHeight = 8;
  if (images_) {
    if (Horizontal())
      widthExtra = images_->Width() + 2;
    else
      heightExtra = images_->Height() + 2;
    baseHeight = images_->Height();
  }
  int w = 0, h = 0;
  if (showCaption_) {
    const int textWidth =
        std::max(text::TextWidthOf(Font(), captionOn_), text::TextWidthOf(Font(), captionOff_));
    // An empty on caption is measured as " " so that the height still follows the font.
    const int textHeight = text::MeasureText(Font(), captionOn_.empty() ? " " : captionOn_, DT_SINGLELINE).cy;
    w = 2 * (widthExtra + textWidth + 8);
    h = std::max(textHeight + heightExtra, baseHeight) + 8;
  } else {
    w = 2 * (widthExtra + 8);
    h = baseHeight + 8;
  }
  SetBounds(Left(), Top(), w, h);
  PlaceThumb();
}

void TsSlider::SetBounds(int left, int top, int width, int height) {
  // Compared before the base call changes the bounds: the thumb is placed again only on a resize,
  // and the bound label is synced on a move or a resize.
  const bool sized = width != Width() || height != Height();
  const bool moved = left != Left() || top != Top();
  TsPanel::SetBounds(left, top, width, height);
  if (sized) PlaceThumb();
  if ((sized || moved) && boundLabel_) boundLabel_->Sync();
}

void TsSlider::WndProc(TMessage& message) {
  // The track never erases its background: the face is painted whole every time.
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  TsPanel::WndProc(message);
  // Changes of visibility, enabling or showing are passed on to the bound label after the panel
  // has handled them.
  switch (message.Msg) {
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_SHOWINGCHANGED:
      if (boundLabel_) boundLabel_->Sync();
      break;
    default:
      break;
  }
}

}  // namespace tv
