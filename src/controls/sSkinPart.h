#pragma once
// A piece of a skinned control painted from a section of its own (a scroll bar's buttons, tracks
// and thumb, a combo box's drop-down button): background, border frame and glyph, over whatever
// the bitmap already holds at that place.
#include <initializer_list>
#include <string>

#include "framework/controls/Look.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"
#include "skin/sCommonData.h"

namespace tv {

class TsSkinPart {
 public:
  TsSkinPart(TControl* owner, const std::string& section);

  const std::string& Section() const { return section_; }
  // Binds to the section of the current skin; false when the skin has none of that name.
  bool Bind();
  TsCommonData& SkinData() { return data_; }

  // Paints the part into rect of bmp in state (0 normal, 1 hot, 2 pressed), then the glyph mask
  // glyphIndex (-1: none) centred on it. The part's transparent share shows what bmp held there.
  void Paint(TBitmap& bmp, const TRect& rect, int state, int glyphIndex);

 private:
  std::string section_;
  TsCommonData data_;
};

// One piece of a skinned scroll bar: where it is, its part (nullptr: none) and state, and the arrow
// it shows when the skin has no section for it.
struct TsBarPiece {
  TRect Rect;
  TsSkinPart* Part = nullptr;
  int State = 0;
  bool HasArrow = false;
  TArrow Arrow = TArrow::Up;
};
// Paints a scroll bar: the back colour, then each piece in order, its glyph from its section's
// "GLYPHMASK".
void PaintSkinnedBar(TCanvas& canvas, const TRect& bar, TColor back, TColor arrowColor,
                     std::initializer_list<TsBarPiece> pieces);

// Draws the glyph mask centred on rect of bmp, in the frame of the state.
void DrawCentredGlyph(TBitmap& bmp, const TRect& rect, const TsSkinManager& manager, int glyphIndex, int state);

}  // namespace tv
