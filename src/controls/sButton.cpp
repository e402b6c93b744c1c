/*
 * Builds the skinned push button and reports its look state as skin state.
 */
#include "controls/sButton.h"

namespace tv {

TsButton::TsButton(TComponent* owner) : TsSkinControl<TButton>(owner, COC_TsButton, "TsButton") {}

int TsButton::SkinState() const { return LookState(); }

}  // namespace tv
