/*
 * Builds the skinned glyph button; its skin state is the shared look state.
 */
#include "controls/sBitBtn.h"

namespace tv {

TsBitBtn::TsBitBtn(TComponent* owner) : TsSkinControl<TBitBtn>(owner, COC_TsBitBtn, "TsBitBtn") {}

int TsBitBtn::SkinState() const { return LookState(); }

}  // namespace tv
