#pragma once
// The skinned push button ("BUTTON"): normal, hot and pressed looks; the focused button shows its
// hot look.
#include "controls/sSkinControl.h"
#include "framework/controls/TButton.h"

namespace tv {

class TsButton : public TsSkinControl<TButton> {
 public:
  explicit TsButton(TComponent* owner);
  // 0 normal, 1 hot (pointer over it or focused), 2 pressed.
  int SkinState() const;
};

}  // namespace tv
