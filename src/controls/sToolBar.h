#pragma once
// The skinned tool bar ("TOOLBAR"). The tool buttons put on it are painted from section
// "TOOLBUTTON", whose normal look is invisible: a button shows its frame only while it is hot,
// pressed or down.
#include "controls/sSkinControl.h"
#include "framework/controls/TToolBar.h"

namespace tv {

class TsToolBar : public TsSkinControl<TToolBar> {
 public:
  explicit TsToolBar(TComponent* owner);
  // The skin data a tool button of this bar paints with (nullptr for one that is not on it).
  TsCommonData* ButtonSkinData(TToolButton& button) const;

  void WndProc(TMessage& message) override;
};

}  // namespace tv
