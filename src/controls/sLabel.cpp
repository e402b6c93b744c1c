#include "controls/sLabel.h"

namespace tv {

// Transparent: whatever face it stands on, skinned or not, shows around the text.
TsLabel::TsLabel(TComponent* owner) : TsSkinControl<TLabel>(owner, COC_TsLabel, "TsLabel") { SetTransparent(true); }

void TsLabel::FollowParentSection() {
  TacSectionInfo info;
  if (Parent()) Parent()->Perform(SM_ALPHACMD, MakeAlphaCmd(AC_GETSKININDEX), reinterpret_cast<LPARAM>(&info));
  const std::string section = info.SectionIndex >= 0 && info.Manager == SkinData().Manager() ? info.SectionName : "";
  const bool bound = section.empty() ? !SkinData().Skinned()
                                     : section == SkinData().SkinSection() && SkinData().SectionIndex() == info.SectionIndex;
  if (bound) return;
  // Rebinding only: the label paints right after.
  SkinData().BeginUpdate();
  SkinData().SetSkinSection(section);
  SkinData().EndUpdate();
}

void TsLabel::Paint(TCanvas& canvas) {
  FollowParentSection();
  TLabel::Paint(canvas);
}

}  // namespace tv
