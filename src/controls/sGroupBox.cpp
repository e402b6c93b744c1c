/*
 * Builds the skinned group box on its framework group box, with skin data of the TsGroupBox kind.
 */
#include "controls/sGroupBox.h"

namespace tv {

TsGroupBox::TsGroupBox(TComponent* owner) : TsSkinControl<TGroupBox>(owner, COC_TsGroupBox, "TsGroupBox") {}

}  // namespace tv
