#pragma once
// The skinned label: transparent, no face of its own; its text takes the colours of the section of
// the skinned control it stands on, unless its font is its own (SkinData().CustomFont()).
#include "controls/sSkinControl.h"
#include "framework/controls/TLabel.h"

namespace tv {

class TsLabel : public TsSkinControl<TLabel> {
 public:
  explicit TsLabel(TComponent* owner);

  void Paint(TCanvas& canvas) override;

  // Takes the section of the parent (none when the parent is not skinned).
  void FollowParentSection();
};

}  // namespace tv
