#pragma once
// The skinned check box ("CHECKBOX"): transparent over what it stands on; the box is the skin's
// glyph for its state ("BOXCHECKED", "BOXUNCHECKED", "BOXGRAYED"), in the frame of its look
// (normal, hot, pressed), drawn with its alpha.
#include "controls/sSkinControl.h"
#include "framework/controls/TCheckBox.h"

namespace tv {

class TsCheckBox : public TsSkinControl<TCheckBox> {
 public:
  explicit TsCheckBox(TComponent* owner);
  // 0 normal, 1 hot (pointer over it or focused), 2 pressed.
  int SkinState() const;
  // The mask of the box glyph for the check state, -1 when the skin has none.
  int BoxGlyphIndex() const;
  // The frame of that glyph for the look's state.
  int BoxGlyphFrame() const;
};

}  // namespace tv
