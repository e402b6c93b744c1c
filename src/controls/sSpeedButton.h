#pragma once
// The skinned speed button ("SPEEDBUTTON"): like the skinned button, without focus; a button held
// down shows its pressed look.
#include "controls/sSkinControl.h"
#include "framework/controls/TSpeedButton.h"

namespace tv {

class TsSpeedButton : public TsSkinControl<TSpeedButton> {
 public:
  explicit TsSpeedButton(TComponent* owner);
  // 0 normal, 1 hot, 2 pressed or down.
  int SkinState() const;
};

}  // namespace tv
