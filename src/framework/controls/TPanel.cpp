/*
 * Paints a bevelled panel and keeps its children inside the bevels. Each bevel and border setter
 * stores its value, then realigns and repaints. The reason is that InnerRect, the client rect
 * shrunk by the outer bevel, the border and the inner bevel, is both the rect AlignControls hands
 * to the base layout and the rect the caption is drawn in. Paint lets the Look skin the face first
 * and draws the fill and bevels itself only when the skin does not.
 */
#include "framework/controls/TPanel.h"

#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

namespace {

// r is updated through the reference, so the caller continues inward from where this bevel ends.
// bvSpace falls to the default case: it draws nothing and insets r by one pixel per unit of width.
void Bevel(TCanvas& canvas, TRect& r, TBevelCut cut, int width) {
  if (cut == bvNone) return;
  for (int i = 0; i < width; ++i) {
    switch (cut) {
      case bvRaised:
        Look().Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
        break;
      case bvLowered:
        Look().Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
        break;
      default:
        r = r.Inflated(-1, -1);
        break;
    }
  }
}

// bvSpace counts like a drawn bevel here. For example, a raised outer bevel of width 2 with border
// 3 and no inner bevel gives an inset of 5.
int BevelSize(TBevelCut cut, int width) { return cut == bvNone ? 0 : width; }

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut v) {
  if (v == bevelOuter_) return;
  bevelOuter_ = v;
  Realign();
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut v) {
  if (v == bevelInner_) return;
  bevelInner_ = v;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int v) {
  // The clamp happens before the equality check, so SetBevelWidth(0) on a width-1 panel does
  // nothing.
  if (v < 1) v = 1;
  if (v == bevelWidth_) return;
  bevelWidth_ = v;
  Realign();
  Invalidate();
}

void TPanel::SetBorderWidth(int v) {
  if (v < 0) v = 0;
  if (v == borderWidth_) return;
  borderWidth_ = v;
  Realign();
  Invalidate();
}

// Alignment only affects the caption, so no Realign is needed.
void TPanel::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  Invalidate();
}

TRect TPanel::InnerRect() const {
  const int inset = BevelSize(bevelOuter_, bevelWidth_) + borderWidth_ + BevelSize(bevelInner_, bevelWidth_);
  return ClientRect().Inflated(-inset, -inset);
}

void TPanel::AlignControls(TRect& rect) {
  // The incoming rect is discarded; children are laid out inside the bevels and the border only.
  rect = InnerRect();
  TWinControl::AlignControls(rect);
}

void TPanel::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  // A skinned face skips the bevels, but the caption still goes in InnerRect, so the text sits
  // where it would on an unskinned panel.
  if (Look().PaintFace(canvas, *this, lsNormal)) {
    r = InnerRect();
  } else {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
    Bevel(canvas, r, bevelOuter_, bevelWidth_);
    r = r.Inflated(-borderWidth_, -borderWidth_);
    Bevel(canvas, r, bevelInner_, bevelWidth_);
  }
  if (Caption().empty()) return;
  canvas.Font().Assign(Font());
  // Left justification adds no flag because left is DrawText's default.
  UINT format = DT_SINGLELINE | DT_VCENTER;
  if (alignment_ == taCenter) format |= DT_CENTER;
  if (alignment_ == taRightJustify) format |= DT_RIGHT;
  Look().ControlCaption(canvas, *this, Caption(), r, format, lsNormal, Font().Color());
}

}  // namespace tv
