#include "controls/sComboBox.h"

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

}  // namespace tv
