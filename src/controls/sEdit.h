#pragma once
// The skinned edit field ("EDIT"): the section's frame and colours, hot while focused.
#include "controls/sSkinControl.h"
#include "framework/controls/TEdit.h"

namespace tv {

class TsEdit : public TsSkinControl<TEdit> {
 public:
  explicit TsEdit(TComponent* owner);
};

}  // namespace tv
