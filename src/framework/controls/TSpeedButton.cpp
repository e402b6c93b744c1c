/*
 * Builds a windowless glyph button on TPressControl. The press machinery sets pressed_ and hot_,
 * and at a completed press calls Released, which toggles Down for grouped buttons before Click
 * runs. A group is the set of siblings under the same parent with the same non-zero GroupIndex.
 * UpdateExclusive runs when a button goes down or its group or AllowAllUp changes: it forces the
 * other members up and copies AllowAllUp to them. Paint merges the transient press and the latched
 * Down into one sunk look.
 */
#include "framework/controls/TSpeedButton.h"

#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

TSpeedButton::TSpeedButton(TComponent* owner) : TPressControl(owner) {
  // With csClickEvents cleared, TPressBase keeps the click pending even on a double-click, so each
  // click of a double-click toggles Down.
  SetBounds(0, 0, 23, 22);
  // Click is raised from MouseUp, after Down has changed.
  SetControlStyle(ControlStyle() & ~csClickEvents);
}

void TSpeedButton::SetGlyph(const TBitmap& glyph) {
  glyph_.Assign(glyph);
  // Overrides any transparent colour the assigned bitmap carried.
  glyph_.SetTransparentColor(clDefault);
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
  if (v == groupIndex_) return;
  groupIndex_ = v;
  // Leaving every group forces the button up, since an ungrouped button can never be down.
  if (groupIndex_ == 0) SetDown(false);
  // On joining a group, the other members go up if this one is down, and they take its AllowAllUp
  // either way.
  UpdateExclusive();
}

void TSpeedButton::ForceUp() {
  if (!down_) return;
  down_ = false;
  Invalidate();
}

void TSpeedButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // Here v is false, so going up is refused while AllowAllUp is off; such a button goes up only
  // through ForceUp.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  Invalidate();
  // Only going down affects the rest of the group.
  if (v) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  if (v == allowAllUp_) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

// The other buttons of the group go up and share AllowAllUp.
void TSpeedButton::UpdateExclusive() {
  // Only direct siblings under the same parent are scanned.
  if (groupIndex_ == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (!other || other == this || other->groupIndex_ != groupIndex_) continue;
    // ForceUp bypasses the AllowAllUp check that SetDown would apply to a down sibling.
    if (down_) other->ForceUp();
    other->allowAllUp_ = allowAllUp_;
  }
}

void TSpeedButton::SetFlat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout l) {
  if (l == layout_) return;
  layout_ = l;
  Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
  if (v == spacing_) return;
  spacing_ = v;
  Invalidate();
}

void TSpeedButton::SetMargin(int v) {
  if (v == margin_) return;
  margin_ = v;
  Invalidate();
}

void TSpeedButton::Released() {
  // A down button with AllowAllUp off stays down, because SetDown refuses to raise it.
  if (groupIndex_ != 0) SetDown(!down_);
}

void TSpeedButton::Paint(TCanvas& canvas) {
  const TRect r = ClientRect();
  // The button is sunk while being pressed or while latched down.
  const bool sunk = pressed_ || down_;
  const int state = sunk ? lsPressed : (hot_ && IsEnabledInTree() ? lsHot : lsNormal);
  const bool skinned = Look().PaintFace(canvas, *this, state);
  if (!skinned) {
    // A latched button not being pressed gets a lighter fill so it reads as down.
    canvas.Brush().SetColor(down_ && !pressed_ ? cl3DLight : Color());
    canvas.FillRect(r);
  }
  TRect face = r;
  if (skinned) {
    face = face.Inflated(-1, -1);
  } else if (!flat_) {
    Look().ButtonFrame(canvas, face, sunk);
  } else if (sunk) {
    Look().Frame3D(canvas, face, clBtnShadow, clBtnHighlight);
  } else if (hot_ && IsEnabledInTree()) {
    Look().Frame3D(canvas, face, clBtnHighlight, clBtnShadow);
  } else {
    // A flat button with no frame drawn is inset by one pixel.
    face = face.Inflated(-1, -1);
  }
  // The content shifts one pixel down and right while sunk.
  if (sunk) face.Offset(1, 1);
  canvas.Font().Assign(Font());
  DrawGlyphAndCaption(canvas, face, &glyph_, Caption(), layout_, margin_, spacing_, *this, state);
}

}  // namespace tv
