/*
 * Paints the drop-down list through the skin when SkinPainted holds; otherwise each override falls
 * back to TComboBox. SkinState turns enabled, open, hot and focused into 0, 1 or 2, and the face,
 * the button and the caption are all drawn in that state. The list's item colours and its scroll
 * bar take the skin manager's colours and the scroll box's sections; the skin parts are created on
 * first use.
 */
#include "controls/sComboBox.h"

#include <algorithm>

#include "controls/sScrollBox.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

TsComboBox::TsComboBox(TComponent* owner) : TsSkinControl<TComboBox>(owner, COC_TsComboBox, "TsComboBox") {}

int TsComboBox::SkinState() const {
  // A disabled control is state 0 even when open or hot.
  if (!IsEnabledInTree()) return 0;
  if (DroppedDown()) return 2;
  return Hot() || Focused() ? 1 : 0;
}

int TsComboBox::ButtonMaskIndex() const {
  const TsSkinManager* m = SkinData().Manager();
  // Both mask indexes are -1 when there is no manager or skin painting is off.
  return m && SkinPainted() ? m->ConstData().ComboBtn.BorderMask : -1;
}

int TsComboBox::ArrowGlyphIndex() const {
  const TsSkinManager* m = SkinData().Manager();
  return m && SkinPainted() ? m->ConstData().ComboBoxGlyph : -1;
}

TColor TsComboBox::ListColor() const {
  if (!SkinPainted()) return TComboBox::ListColor();
  return Color();
}

void TsComboBox::ListItemColors(bool selected, TColor& back, TColor& text) const {
  const TsSkinManager* m = SkinData().Manager();
  if (!m || !SkinPainted()) {
    TComboBox::ListItemColors(selected, back, text);
    return;
  }
  // The selected row takes the skin's highlight pair; other rows take the control's own Color and
  // font colour.
  back = selected ? m->GetHighLightColor() : Color();
  text = selected ? m->GetHighLightFontColor() : Font().Color();
}

void TsComboBox::PaintListScrollBar(TCanvas& canvas, const TRect& bar, const TRect& up, const TRect& thumb,
                                    const TRect& down) {
  if (!SkinPainted()) {
    TComboBox::PaintListScrollBar(canvas, bar, up, thumb, down);
    return;
  }
  constexpr TsScrollPart kParts[] = {spFirstButton, spTrackBefore, spThumb, spTrackAfter, spSecondButton};
  // Each part is created on first paint, bound to the vertical scroll section of the kParts entry
  // at the same index, so kParts must keep listBar_'s order.
  for (std::size_t i = 0; i < listBar_.size(); ++i)
    if (!listBar_[i]) listBar_[i] = std::make_unique<TsSkinPart>(this, TsScrollBox::PartSection(sbVertical, kParts[i]));
  // The track pieces are derived from the buttons and the thumb; for example, an up button ending
  // at 17 and a thumb starting at 40 give a track above the thumb from 17 to 40.
  const TRect before{bar.Left, up.Bottom, bar.Right, thumb.Top};
  const TRect after{bar.Left, thumb.Bottom, bar.Right, down.Top};
  PaintSkinnedBar(canvas, bar, ListColor(), Font().Color(),
                  {{before, listBar_[1].get()}, {after, listBar_[3].get()}, {thumb, listBar_[2].get()},
                   {up, listBar_[0].get(), 0, true, TArrow::Up}, {down, listBar_[4].get(), 0, true, TArrow::Down}});
}

void TsComboBox::Paint(TCanvas& canvas) {
  const int state = SkinState();
  // Falls back to base painting when skin painting is off, the face cannot be painted, or there is
  // no cached bitmap.
  if (!SkinPainted() || !Look().PaintFace(canvas, *this, state) || !SkinData().CacheBmp()) {
    TComboBox::Paint(canvas);
    return;
  }
  // The button and its arrow over the frame the face holds.
  const TRect button = ButtonRect();
  // The button is painted on a copy, so the cached face keeps its plain frame; only the button's
  // rectangle reaches the canvas.
  TBitmap face(*SkinData().CacheBmp());
  if (!button_) button_ = std::make_unique<TsSkinPart>(this, "COMBOBTN");
  button_->Bind();
  button_->Paint(face, button, state, ArrowGlyphIndex());
  canvas.CopyRect(button, face.Canvas(), button);
  canvas.Font().Assign(Font());
  // The text may run up to the arrow itself.
  const int glyph = ArrowGlyphIndex();
  const int glyphWidth = glyph >= 0 ? MaskFrameWidth(SkinData().Manager()->ma()[static_cast<std::size_t>(glyph)]) : 0;
  // The right edge stops at the arrow's left side; a 20-wide button at 100 with an 8-wide glyph
  // gives 100 + 6 = 106, and a glyph wider than the button clamps this to button.Left.
  const TRect text{3, 2, button.Left + std::max(0, (button.Width() - glyphWidth) / 2), Height() - 2};
  Look().ControlCaption(canvas, *this, Caption(), text,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, state, Font().Color());
}

}  // namespace tv
