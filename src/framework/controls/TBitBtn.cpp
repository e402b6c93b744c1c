/*
 * Paints a button's glyph and caption inside a face rectangle, used by TBitBtn and shared with the
 * speed button. DrawGlyphAndCaption measures both parts, places them side by side or stacked
 * according to the layout, margin and spacing, and then draws them. A disabled glyph is drawn as
 * an embossed pair of flat silhouettes, and the caption always goes through the current look.
 * TBitBtn itself only stores the glyph and layout settings, repaints when they change, and paints
 * inside the frame that TButton draws.
 */
#include "framework/controls/TBitBtn.h"

#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

namespace {

// The glyph in one flat colour where it is not transparent (for disabled buttons).
TBitmap Silhouette(const TBitmap& glyph, TColor color) {
  // The result has the glyph's size; each pixel is either the fill colour or a background colour
  // that is then made transparent.
  TBitmap out(glyph.Width(), glyph.Height());
  const TColor key = ColorToRGB(glyph.TransparentColor());
  const TColor fill = ColorToRGB(color);
  // The background must differ from the fill, or the whole silhouette would turn transparent; a
  // white fill therefore gets black.
  const TColor back = fill == clWhite ? clBlack : clWhite;
  for (int y = 0; y < glyph.Height(); ++y)
    for (int x = 0; x < glyph.Width(); ++x) out.SetPixelColor(x, y, glyph.PixelColor(x, y) == key ? back : fill);
  out.SetTransparentColor(back);
  out.SetTransparent(true);
  return out;
}

}  // namespace

// Worked example for a left glyph: face width 71, glyph 16 wide, caption 30 wide, spacing 4 gives
// total 50 and, with margin -1, start (71-50)/2 = 10. The glyph lands at Left+10 and the text at
// Left+30. When total exceeds the available size, start turns negative and the content begins
// before the face edge.
void DrawGlyphAndCaption(TCanvas& canvas, const TRect& face, TBitmap* glyph, const std::string& caption,
                         TButtonLayout layout, int margin, int spacing, TControl& control, int state) {
  const bool enabled = control.IsEnabledInTree();
  const bool hasGlyph = glyph && !glyph->Empty();
  const TSize text = caption.empty() ? TSize{0, 0} : TSize{canvas.TextWidth(caption), canvas.TextHeight(caption)};
  const int gw = hasGlyph ? glyph->Width() : 0;
  const int gh = hasGlyph ? glyph->Height() : 0;
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  // Spacing counts only when both parts are present, so a lone glyph or a lone caption is centred
  // by itself.
  const int gap = (hasGlyph && !caption.empty()) ? spacing : 0;
  const int total = horizontal ? gw + gap + text.cx : gh + gap + text.cy;
  const int avail = horizontal ? face.Width() : face.Height();
  int start = margin >= 0 ? margin : (avail - total) / 2;
  TPoint gp, tp;
  if (horizontal) {
    const bool glyphFirst = layout == blGlyphLeft;
    const int first = face.Left + start;
    const int gx = glyphFirst ? first : first + text.cx + gap;
    const int tx = glyphFirst ? first + gw + gap : first;
    // For a right glyph with a fixed margin, start is not used: both positions come from the right
    // edge instead.
    if (margin >= 0 && !glyphFirst) {
      // The margin is measured from the right edge for a right glyph.
      gp.X = face.Right - margin - gw;
      tp.X = gp.X - gap - text.cx;
    } else {
      gp.X = gx;
      tp.X = tx;
    }
    gp.Y = face.Top + (face.Height() - gh) / 2;
    tp.Y = face.Top + (face.Height() - text.cy) / 2;
  } else {
    const bool glyphFirst = layout == blGlyphTop;
    const int first = face.Top + start;
    // In vertical layouts the margin is always counted from the top, whichever part comes first;
    // the cross axis is centred.
    gp.Y = glyphFirst ? first : first + text.cy + gap;
    tp.Y = glyphFirst ? first + gh + gap : first;
    gp.X = face.Left + (face.Width() - gw) / 2;
    tp.X = face.Left + (face.Width() - text.cx) / 2;
  }
  if (hasGlyph) {
    // This marks the caller's bitmap itself as transparent, so the setting persists after
    // painting.
    glyph->SetTransparent(true);
    if (enabled) {
      canvas.Draw(gp.X, gp.Y, *glyph);
    } else {
      // The highlight copy is drawn first, one pixel down and to the right, and the shadow copy is
      // drawn over it, which gives the embossed disabled look.
      canvas.Draw(gp.X + 1, gp.Y + 1, Silhouette(*glyph, clBtnHighlight));
      canvas.Draw(gp.X, gp.Y, Silhouette(*glyph, clBtnShadow));
    }
  }
  if (!caption.empty()) {
    // The rectangle is exactly the measured text size, and DT_NOCLIP keeps the look from cutting
    // off glyph overhangs.
    TRect tr{tp.X, tp.Y, tp.X + text.cx, tp.Y + text.cy};
    Look().ControlCaption(canvas, control, caption, tr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP, state,
                          control.Font().Color());
  }
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetGlyph(const TBitmap& glyph) {
  glyph_.Assign(glyph);
  glyph_.SetTransparentColor(clDefault);
  // Glyph settings affect only painting, so each setter repaints; the other setters skip both the
  // assignment and the repaint when the value is unchanged.
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout l) {
  if (l == layout_) return;
  layout_ = l;
  Invalidate();
}

void TBitBtn::SetSpacing(int v) {
  if (v == spacing_) return;
  spacing_ = v;
  Invalidate();
}

void TBitBtn::SetMargin(int v) {
  if (v == margin_) return;
  margin_ = v;
  Invalidate();
}

void TBitBtn::Paint(TCanvas& canvas) {
  // The control font must be on the canvas before DrawGlyphAndCaption measures the caption with
  // it.
  canvas.Font().Assign(Font());
  // PaintFrame returns a face already shifted one pixel when pressed, so both glyph and caption
  // move with the press.
  const TRect face = PaintFrame(canvas);
  DrawGlyphAndCaption(canvas, face, &glyph_, Caption(), layout_, margin_, spacing_, *this, LookState());
  PaintFocus(canvas);
}

}  // namespace tv
