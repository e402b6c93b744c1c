/*
 * Maps the box's press, hover and check state to the skin manager's box glyph and to a frame
 * within it.
 */
#include "controls/sCheckBox.h"

#include <algorithm>

namespace tv {

TsCheckBox::TsCheckBox(TComponent* owner) : TsSkinControl<TCheckBox>(owner, COC_TsCheckBox, "TsCheckBox") {}

int TsCheckBox::SkinState() const {
  // Pressed wins; hot or focused counts only when enabled through the parent chain.
  if (Pressed()) return 2;
  return (Hot() || Focused()) && IsEnabledInTree() ? 1 : 0;
}

int TsCheckBox::BoxGlyphIndex() const {
  const TsSkinManager* m = SkinData().Manager();
  if (!m || !SkinPainted()) return -1;
  const TsConstData& c = m->ConstData();
  switch (State()) {
    case cbChecked:
      return c.CheckBoxChecked;
    case cbGrayed:
      return c.CheckBoxGrayed;
    case cbUnchecked:
      break;
  }
  return c.CheckBoxUnChecked;
}

int TsCheckBox::BoxGlyphFrame() const {
  const int index = BoxGlyphIndex();
  const TsSkinManager* m = SkinData().Manager();
  // Index -1 stops here before m is read, so a missing manager gives frame 0.
  if (index < 0 || index >= static_cast<int>(m->ma().size())) return 0;
  const int frames = m->ma()[static_cast<std::size_t>(index)].FrameCount;
  // Clamped to the glyph's frames: with 2 frames, pressed (2) shows frame 1.
  return std::clamp(SkinState(), 0, std::max(0, frames - 1));
}

}  // namespace tv
