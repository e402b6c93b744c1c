#include "controls/sComboBox.h"

#include <algorithm>

#include "framework/graphics/TCanvas.h"

namespace tv {

TsComboBox::TsComboBox(TComponent* owner) : TsSkinControl<TComboBox>(owner, COC_TsComboBox, "TsComboBox") {}

int TsComboBox::SkinState() const {
  if (!IsEnabledInTree()) return 0;
  if (DroppedDown()) return 2;
  return Hot() || Focused() ? 1 : 0;
}

int TsComboBox::ButtonMaskIndex() const {
  const TsSkinManager* m = SkinData().Manager();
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
  back = selected ? m->GetHighLightColor() : Color();
  text = selected ? m->GetHighLightFontColor() : Font().Color();
}

void TsComboBox::Paint(TCanvas& canvas) {
  const int state = SkinState();
  if (!SkinPainted() || !Look().PaintFace(canvas, *this, state) || !SkinData().CacheBmp()) {
    TComboBox::Paint(canvas);
    return;
  }
  // The button and its arrow over the frame the face holds.
  const TRect button = ButtonRect();
  TBitmap face(*SkinData().CacheBmp());
  if (!button_) button_ = std::make_unique<TsSkinPart>(this, "COMBOBTN");
  button_->Bind();
  button_->Paint(face, button, state, ArrowGlyphIndex());
  canvas.CopyRect(button, face.Canvas(), button);
  canvas.Font().Assign(Font());
  // The text may run up to the arrow itself.
  const int glyph = ArrowGlyphIndex();
  const int glyphWidth = glyph >= 0 ? MaskFrameWidth(SkinData().Manager()->ma()[static_cast<std::size_t>(glyph)]) : 0;
  const TRect text{3, 2, button.Left + std::max(0, (button.Width() - glyphWidth) / 2), Height() - 2};
  Look().ControlCaption(canvas, *this, Caption(), text,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, state, Font().Color());
}

}  // namespace tv
