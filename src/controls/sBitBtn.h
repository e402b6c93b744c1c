#pragma once
// The skinned button with a glyph ("BUTTON").
#include "controls/sSkinControl.h"
#include "framework/controls/TBitBtn.h"

namespace tv {

class TsBitBtn : public TsSkinControl<TBitBtn> {
 public:
  explicit TsBitBtn(TComponent* owner);
  // 0 normal, 1 hot (pointer over it or focused), 2 pressed.
  int SkinState() const;
};

}  // namespace tv
