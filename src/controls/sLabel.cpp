#include "controls/sLabel.h"

namespace tv {

TsLabel::TsLabel(TComponent* owner) : TsSkinControl<TLabel>(owner, COC_TsLabel, "TsLabel") {}

}  // namespace tv
