#include "controls/sBitBtn.h"

namespace tv {

TsBitBtn::TsBitBtn(TComponent* owner) : TsSkinControl<TBitBtn>(owner, COC_TsBitBtn, "TsBitBtn") {}

int TsBitBtn::SkinState() const {
  if (Pressed()) return 2;
  return (Hot() || Focused()) && IsEnabledInTree() ? 1 : 0;
}

}  // namespace tv
