/*
 * Paints a scroll box whose two scroll bars are drawn part by part from skin sections, and tracks
 * which part is hot or pressed. PartRect splits a bar into buttons, tracks and thumb from the bar
 * and thumb rectangles. PartAt hit-tests these parts, and the mouse handlers and WndProc keep hot_
 * and pressed_ current through SetHot and SetPressedPart, each of which repaints on a change.
 * Paint then asks PartState for each part's look and hands the pieces to PaintSkinnedBar, creating
 * each part's section object on first use.
 */
#include "controls/sScrollBox.h"

#include <algorithm>

#include "framework/graphics/TCanvas.h"

namespace tv {

namespace {
// Each arrow button is as long as the bar is thick.
constexpr int kBar = TScrollBox::kScrollBarSize;
// Hit-testing order; the parts of one bar do not overlap unless the bar is shorter than its two
// buttons.
constexpr TsScrollPart kParts[] = {spFirstButton, spTrackBefore, spThumb, spTrackAfter, spSecondButton};
}  // namespace

TsScrollBox::TsScrollBox(TComponent* owner) : TsSkinControl<TScrollBox>(owner, COC_TsScrollBox, "TsScrollBox") {}

const char* TsScrollBox::PartSection(TScrollBarKind kind, TsScrollPart part) {
  const bool v = kind == sbVertical;
  switch (part) {
    case spFirstButton:
      return v ? "SCROLLBTNTOP" : "SCROLLBTNLEFT";
    case spSecondButton:
      return v ? "SCROLLBTNBOTTOM" : "SCROLLBTNRIGHT";
    case spTrackBefore:
      return v ? "SCROLLBAR1V" : "SCROLLBAR1H";
    case spTrackAfter:
      return v ? "SCROLLBAR2V" : "SCROLLBAR2H";
    case spThumb:
      return v ? "SCROLLSLIDERV" : "SCROLLSLIDERH";
    case spNone:
      break;
  }
  return "";
}

TRect TsScrollBox::PartRect(TScrollBarKind kind, TsScrollPart part) const {
  const TRect bar = BarRect(kind);
  if (bar.IsEmpty()) return {};
  const bool v = kind == sbVertical;
  const TRect thumb = ThumbRect(kind);
  // Without a thumb (a bar too short for one) the track runs between the buttons in one piece.
  const int trackStart = (v ? bar.Top : bar.Left) + kBar;
  // Example with a bar size of 16, a vertical bar from 0 to 100 and a thumb from 40 to 60: button
  // 0 to 16, track 16 to 40, thumb, track 60 to 84, button 84 to 100.
  const int trackEnd = (v ? bar.Bottom : bar.Right) - kBar;
  const int thumbStart = thumb.IsEmpty() ? trackEnd : (v ? thumb.Top : thumb.Left);
  const int thumbEnd = thumb.IsEmpty() ? trackEnd : (v ? thumb.Bottom : thumb.Right);
  auto span = [&](int from, int to) -> TRect {
    if (to <= from) return {};
    return v ? TRect{bar.Left, from, bar.Right, to} : TRect{from, bar.Top, to, bar.Bottom};
  };
  switch (part) {
    case spFirstButton:
      // On a bar shorter than two buttons, the buttons are clipped to the bar and share its
      // middle, and both tracks come out empty.
      return span(v ? bar.Top : bar.Left, std::min(trackStart, v ? bar.Bottom : bar.Right));
    case spSecondButton:
      return span(std::max(trackEnd, v ? bar.Top : bar.Left), v ? bar.Bottom : bar.Right);
    case spTrackBefore:
      return span(trackStart, thumbStart);
    case spThumb:
      return thumb;
    case spTrackAfter:
      return span(thumbEnd, trackEnd);
    case spNone:
      break;
  }
  return {};
}

TsScrollHit TsScrollBox::PartAt(TPoint p) const {
  for (TScrollBarKind kind : {sbVertical, sbHorizontal}) {
    if (!BarRect(kind).Contains(p)) continue;
    for (TsScrollPart part : kParts)
      if (PartRect(kind, part).Contains(p)) return {kind, part};
  }
  return {};
}

int TsScrollBox::PartState(TScrollBarKind kind, TsScrollPart part) const {
  const TsScrollHit hit{kind, part};
  // Pressed wins over hot, a part is shown hot only while nothing is pressed, and a disabled box
  // shows every part as normal.
  if (part == spNone || !IsEnabledInTree()) return 0;
  if (pressed_ == hit) return 2;
  if (hot_ == hit && pressed_.Part == spNone) return 1;
  return 0;
}

void TsScrollBox::SetHot(TsScrollHit hit) {
  if (hit == hot_) return;
  hot_ = hit;
  Invalidate();
}

void TsScrollBox::SetPressedPart(TsScrollHit hit) {
  if (hit == pressed_) return;
  pressed_ = hit;
  Invalidate();
}

void TsScrollBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The press is recorded before the framework handles the click, so the repaint already shows the
  // pressed part.
  if (button == mbLeft && IsEnabledInTree()) SetPressedPart(PartAt({x, y}));
  TsSkinControl<TScrollBox>::MouseDown(button, shift, x, y);
}

void TsScrollBox::MouseMove(TShiftState shift, int x, int y) {
  TsSkinControl<TScrollBox>::MouseMove(shift, x, y);
  SetHot(PartAt({x, y}));
}

void TsScrollBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Any left-button release clears the press, wherever the pointer is.
  if (button == mbLeft) SetPressedPart({});
  TsSkinControl<TScrollBox>::MouseUp(button, shift, x, y);
}

void TsScrollBox::WndProc(TMessage& m) {
  // Leaving the box clears the hot part, and a change of enabled state drops a press that would
  // otherwise stay drawn.
  if (m.Msg == CM_MOUSELEAVE) SetHot({});
  if (m.Msg == CM_ENABLEDCHANGED) SetPressedPart({});
  TsSkinControl<TScrollBox>::WndProc(m);
}

void TsScrollBox::Paint(TCanvas& canvas) {
  TScrollBox::Paint(canvas);
  if (!SkinPainted()) return;
  PaintSkinnedScrollBar(canvas, sbHorizontal);
  PaintSkinnedScrollBar(canvas, sbVertical);
  // Where both bars show, the square between their ends would stay unpainted, so it gets the
  // section's background.
  if (HorzScrollBar().IsScrollBarVisible() && VertScrollBar().IsScrollBarVisible()) {
    const TRect a = ClientArea();
    canvas.Brush().SetColor(SkinData().BackgroundColor(false));
    canvas.FillRect({a.Right, a.Bottom, a.Right + kBar, a.Bottom + kBar});
  }
}

void TsScrollBox::PaintClient(TCanvas& canvas, const TRect& rect) {
  if (!SkinPainted()) {
    TScrollBox::PaintClient(canvas, rect);
    return;
  }
  // The client area takes the section's background instead of the framework's fill.
  canvas.Brush().SetColor(SkinData().BackgroundColor(false));
  canvas.FillRect(rect);
}

TsSkinPart& TsScrollBox::Part(TScrollBarKind kind, TsScrollPart part) {
  // Vertical parts take slots 0 to 4 and horizontal ones 5 to 9, in enum order: the horizontal
  // thumb is 5 + (3 - 1) = 7.
  const std::size_t index = (kind == sbVertical ? 0 : 5) + static_cast<std::size_t>(part - spFirstButton);
  if (!parts_[index]) parts_[index] = std::make_unique<TsSkinPart>(this, PartSection(kind, part));
  return *parts_[index];
}

void TsScrollBox::PaintSkinnedScrollBar(TCanvas& canvas, TScrollBarKind kind) {
  const bool v = kind == sbVertical;
  auto piece = [&](TsScrollPart part) {
    TsBarPiece p{PartRect(kind, part), &Part(kind, part), PartState(kind, part)};
    p.HasArrow = part == spFirstButton || part == spSecondButton;
    // Only the buttons draw this arrow; the tracks and the thumb ignore it because HasArrow is
    // false for them.
    p.Arrow = part == spFirstButton ? (v ? TArrow::Up : TArrow::Left) : (v ? TArrow::Down : TArrow::Right);
    return p;
  };
  // The tracks first: the thumb may let them show through.
  PaintSkinnedBar(canvas, BarRect(kind), SkinData().BackgroundColor(false), Font().Color(),
                  {piece(spTrackBefore), piece(spTrackAfter), piece(spThumb), piece(spFirstButton),
                   piece(spSecondButton)});
}

}  // namespace tv
