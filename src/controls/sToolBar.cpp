#include "controls/sToolBar.h"

namespace tv {

TsToolBar::TsToolBar(TComponent* owner) : TsSkinControl<TToolBar>(owner, COC_TsToolBar, "TsToolBar") {}

int TsToolBar::ButtonState(const TToolButton& button) {
  if (button.IsSpacer() || !button.IsEnabledInTree()) return 0;
  if (button.Pressed() || button.Down()) return 2;
  return button.Hot() ? 1 : 0;
}

}  // namespace tv
