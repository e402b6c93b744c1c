#include "controls/sButton.h"

namespace tv {

TsButton::TsButton(TComponent* owner) : TsSkinControl<TButton>(owner, COC_TsButton, "TsButton") {}

int TsButton::SkinState() const {
  if (Pressed()) return 2;
  return (Hot() || Focused()) && IsEnabledInTree() ? 1 : 0;
}

}  // namespace tv
