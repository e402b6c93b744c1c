#pragma once
// The skinned drop-down list ("COMBOBOX"): an edit-like frame, the drop-down button from section
// "COMBOBTN" with the section's arrow glyph ("GLYPHMASK"), and the selected row of the list in
// the skin's selection colours.
#include <array>
#include <memory>

#include "controls/sSkinControl.h"
#include "controls/sSkinPart.h"
#include "framework/controls/TComboBox.h"

namespace tv {

class TsComboBox : public TsSkinControl<TComboBox> {
 public:
  explicit TsComboBox(TComponent* owner);
  // 0 normal, 1 hot (pointer over it, focused or open), 2 the button held or the list open.
  int SkinState() const;
  // The drop-down button's frame and the arrow glyph (mask indexes, -1 when the skin has none).
  int ButtonMaskIndex() const;
  int ArrowGlyphIndex() const;

  TColor ListColor() const override;
  void ListItemColors(bool selected, TColor& back, TColor& text) const override;

  void PaintListScrollBar(TCanvas& canvas, const TRect& bar, const TRect& up, const TRect& thumb,
                          const TRect& down) override;
  void Paint(TCanvas& canvas) override;

 private:
  std::unique_ptr<TsSkinPart> button_;
  // The list's scroll bar: up button, track above the thumb, thumb, track below, down button.
  std::array<std::unique_ptr<TsSkinPart>, 5> listBar_;
};

}  // namespace tv
