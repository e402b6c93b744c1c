/*
 * Builds the skinned edit field on its framework edit, with skin data of the TsEdit kind.
 */
#include "controls/sEdit.h"

namespace tv {

TsEdit::TsEdit(TComponent* owner) : TsSkinControl<TEdit>(owner, COC_TsEdit, "TsEdit") {}

}  // namespace tv
