/*
 * Paints single sections of a skin into part of a bitmap, for the pieces of skinned scroll bars. A
 * TsSkinPart binds its own skin data to a named section before each use, then paints background,
 * border frame and glyph in a clamped state. PaintSkinnedBar composes a whole bar offscreen from
 * such pieces, with a plain arrow for a button whose section the skin lacks. DrawCentredGlyph
 * places a glyph mask in the middle of a rectangle.
 */
#include "controls/sSkinPart.h"

#include <algorithm>

#include "skin/sMaskPaint.h"
#include "skin/sSkinPaint.h"

namespace tv {

// The class name gives the section: a custom kind has no default section of its own.
TsSkinPart::TsSkinPart(TControl* owner, const std::string& section)
    : section_(section), data_(owner, COC_TsCustom, section) {}

bool TsSkinPart::Bind() {
  // Indexes are looked up again on each bind, so a skin change between paints is picked up.
  data_.UpdateIndexes();
  return data_.Skinned();
}

void TsSkinPart::Paint(TBitmap& bmp, const TRect& rect, int state, int glyphIndex) {
  TsSkinManager* m = data_.Manager();
  if (!m || rect.IsEmpty()) return;
  if (const TsGeneralData* section = data_.Section()) {
    // The state is clamped to the section's states: with two states, a pressed request (2) paints
    // the hot look (1); with none, it paints state 0.
    state = std::clamp(state, 0, std::max(0, section->States - 1));
    // A copy of the bitmap as it was is handed on as the cached background, so transparent parts
    // of the section show what lay there.
    const TBitmap behind(bmp);
    TacBGInfo bg;
    bg.BgType = btCache;
    bg.Bmp = &behind;
    PaintSkinBackground(data_, bmp, rect, state, behind, bg);
    const int border = data_.BorderMaskIndex();
    if (border >= 0 && border < static_cast<int>(m->ma().size()))
      PaintMaskFrame(bmp, rect, m->ma()[static_cast<std::size_t>(border)], m->MasterBitmap(), state, &behind);
  }
  // Called with or without a section, provided there is a manager.
  DrawCentredGlyph(bmp, rect, *m, glyphIndex, state);
}

void PaintSkinnedBar(TCanvas& canvas, const TRect& bar, TColor back, TColor arrowColor,
                     std::initializer_list<TsBarPiece> pieces) {
  if (bar.IsEmpty()) return;
  // The bar is built offscreen in its own coordinates and copied to the canvas in one go, hence
  // each piece is shifted by the bar's origin.
  TBitmap bmp(bar.Width(), bar.Height(), pf32bit);
  bmp.Canvas().Brush().SetColor(back);
  bmp.Canvas().FillRect({0, 0, bar.Width(), bar.Height()});
  for (const TsBarPiece& piece : pieces) {
    const TRect r = piece.Rect.Offsetted(-bar.Left, -bar.Top);
    if (r.IsEmpty() || !piece.Part) continue;
    TsSkinPart& part = *piece.Part;
    if (part.Bind()) {
      TsSkinManager& m = *part.SkinData().Manager();
      part.Paint(bmp, r, piece.State, m.MaskIndexOf(part.SkinData().SectionIndex(), part.Section(), "GLYPHMASK"));
    } else if (piece.HasArrow) {
      Look().DrawArrow(bmp.Canvas(), r, piece.Arrow, arrowColor);
    }
  }
  canvas.CopyRect(bar, bmp.Canvas(), {0, 0, bar.Width(), bar.Height()});
}

void DrawCentredGlyph(TBitmap& bmp, const TRect& rect, const TsSkinManager& manager, int glyphIndex, int state) {
  if (glyphIndex < 0 || glyphIndex >= static_cast<int>(manager.ma().size())) return;
  const TsMaskData& glyph = manager.ma()[static_cast<std::size_t>(glyphIndex)];
  // Centring example: a 16-pixel-wide rect and an 8-pixel-wide frame put the glyph 4 pixels in; a
  // glyph larger than the rect starts before it.
  const int w = MaskFrameWidth(glyph), h = MaskFrameHeight(glyph);
  DrawMaskGlyph(bmp, rect.Left + (rect.Width() - w) / 2, rect.Top + (rect.Height() - h) / 2, glyph,
                manager.MasterBitmap(), state);
}

}  // namespace tv
