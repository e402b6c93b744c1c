#pragma once
// The skinned group box ("GROUPBOX"): the frame from the section, the caption in a band at the top.
#include "controls/sSkinControl.h"
#include "framework/controls/TGroupBox.h"

namespace tv {

class TsGroupBox : public TsSkinControl<TGroupBox> {
 public:
  explicit TsGroupBox(TComponent* owner);
};

}  // namespace tv
