#pragma once
// The skinned tool bar ("TOOLBAR"). Its tool buttons are painted from section "TOOLBUTTON", whose
// normal look is invisible: a button shows its frame only while it is hot, pressed or down.
#include "controls/sSkinControl.h"
#include "framework/controls/TToolBar.h"

namespace tv {

class TsToolBar : public TsSkinControl<TToolBar> {
 public:
  explicit TsToolBar(TComponent* owner);
  // The section of the bar's tool buttons.
  static constexpr const char* kButtonSection = "TOOLBUTTON";
  // 0 normal, 1 hot, 2 pressed or down.
  static int ButtonState(const TToolButton& button);
};

}  // namespace tv
