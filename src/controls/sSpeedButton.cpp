/*
 * Builds the skinned speed button; a pressed or down button takes state 2, while the hot state
 * needs the pointer over it and the control enabled.
 */
#include "controls/sSpeedButton.h"

namespace tv {

TsSpeedButton::TsSpeedButton(TComponent* owner)
    : TsSkinControl<TSpeedButton>(owner, COC_TsSpeedButton, "TsSpeedButton") {}

int TsSpeedButton::SkinState() const {
  if (Pressed() || Down()) return 2;
  return Hot() && IsEnabledInTree() ? 1 : 0;
}

}  // namespace tv
