/*
 * Draws the classic three-dimensional look from one-pixel lines filled with the brush, and
 * measures text on a private 1×1 bitmap canvas. Look() returns the installed look, or a built-in
 * classic one when none is set. Frame calls take the rectangle by reference and shrink it by one
 * pixel per ring, so successive calls draw rings inward and leave the interior for the face.
 */
#include "framework/controls/Look.h"

#include <algorithm>

#include "framework/Control.h"
#include "framework/graphics/TBitmap.h"

namespace tv {

namespace {

void HLine(TCanvas& c, int left, int right, int y, TColor color) {
  // Ranges are half-open, so a line from left to right excludes right and is empty when right <=
  // left; the line covers rows y to y+1.
  if (right <= left) return;
  c.Brush().SetColor(color);
  c.FillRect({left, y, right, y + 1});
}

void VLine(TCanvas& c, int x, int top, int bottom, TColor color) {
  if (bottom <= top) return;
  c.Brush().SetColor(color);
  c.FillRect({x, top, x + 1, bottom});
}

// A canvas for measuring text outside painting.
TCanvas& MeasureCanvas() {
  // Created on first use and shared by every measuring call, each of which assigns its font first.
  static TBitmap bitmap(1, 1);
  return bitmap.Canvas();
}

TLook* gLook = nullptr;

}  // namespace

TLook& Look() {
  static TClassicLook classicLook;
  // A null look falls back to the classic one; SetLook only stores the pointer.
  return gLook ? *gLook : classicLook;
}

void SetLook(TLook* look) { gLook = look; }

void TLook::ControlCaption(TCanvas& canvas, TControl& control, const std::string& text, TRect r, UINT format,
                           int /*state*/, TColor color) {
  // The state argument is ignored; the caption is drawn normally or greyed depending on whether
  // the control is enabled in its tree.
  DrawCaption(canvas, text, r, format, control.IsEnabledInTree(), color);
}

void TClassicLook::Frame3D(TCanvas& canvas, TRect& r, TColor topLeft, TColor bottomRight) {
  if (r.IsEmpty()) return;
  // The top and left edges stop one pixel short, so the top-right and bottom-left corners take the
  // bottom-right colour.
  HLine(canvas, r.Left, r.Right - 1, r.Top, topLeft);
  VLine(canvas, r.Left, r.Top, r.Bottom - 1, topLeft);
  HLine(canvas, r.Left, r.Right, r.Bottom - 1, bottomRight);
  VLine(canvas, r.Right - 1, r.Top, r.Bottom, bottomRight);
  r = r.Inflated(-1, -1);
}

void TClassicLook::ButtonFrame(TCanvas& canvas, TRect& r, bool pressed) {
  if (pressed) {
    // Each Frame3D ring shrinks r by one pixel on every side, so two rings turn a 20×10 button
    // into a 16×6 face.
    Frame3D(canvas, r, cl3DDkShadow, cl3DDkShadow);
    Frame3D(canvas, r, clBtnShadow, clBtnShadow);
    return;
  }
  Frame3D(canvas, r, clBtnHighlight, cl3DDkShadow);
  Frame3D(canvas, r, cl3DLight, clBtnShadow);
}

void TClassicLook::ButtonFace(TCanvas& canvas, const TRect& rect, bool pressed, TColor face) {
  TRect r = rect;
  ButtonFrame(canvas, r, pressed);
  canvas.Brush().SetColor(face);
  canvas.FillRect(r);
}

void TClassicLook::SunkenFrame(TCanvas& canvas, TRect& r) {
  Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
  Frame3D(canvas, r, cl3DDkShadow, cl3DLight);
}

void TClassicLook::EtchedHLine(TCanvas& canvas, int left, int right, int y) {
  HLine(canvas, left, right, y, clBtnShadow);
  HLine(canvas, left, right, y + 1, clBtnHighlight);
}

void TClassicLook::EtchedVLine(TCanvas& canvas, int x, int top, int bottom) {
  VLine(canvas, x, top, bottom, clBtnShadow);
  VLine(canvas, x + 1, top, bottom, clBtnHighlight);
}

void TClassicLook::EtchedFrame(TCanvas& canvas, const TRect& rect) {
  // At least 2×2 is needed, since the highlight ring sits one pixel lower right than the shadow
  // ring.
  if (rect.Width() < 2 || rect.Height() < 2) return;
  TRect outer = rect;
  outer.Right -= 1;
  outer.Bottom -= 1;
  TRect inner = rect.Offsetted(1, 1);
  inner.Right -= 1;
  inner.Bottom -= 1;
  // Shadow rectangle, then the highlight one a pixel lower right.
  auto frame = [&](const TRect& r, TColor color) {
    canvas.Brush().SetColor(color);
    canvas.FrameRect(r);
  };
  // FrameRect draws the shadow ring with the brush colour. The highlight then covers the inner top
  // and left, and the full bottom and right edges of rect.
  frame(outer, clBtnShadow);
  HLine(canvas, inner.Left, inner.Right - 1, inner.Top, clBtnHighlight);
  VLine(canvas, inner.Left, inner.Top, inner.Bottom - 1, clBtnHighlight);
  HLine(canvas, rect.Left, rect.Right, rect.Bottom - 1, clBtnHighlight);
  VLine(canvas, rect.Right - 1, rect.Top, rect.Bottom, clBtnHighlight);
}

void TClassicLook::DrawArrow(TCanvas& canvas, const TRect& r, TArrow dir, TColor color) {
  // A triangle of 4 rows (7, 5, 3, 1 pixels), scaled down for small boxes.
  const int size = std::clamp(std::min(r.Width(), r.Height()) / 3, 2, 4);
  const int cx = r.Left + r.Width() / 2;
  const int cy = r.Top + r.Height() / 2;
  canvas.Brush().SetColor(color);
  for (int i = 0; i < size; ++i) {
    const int half = size - 1 - i;
    switch (dir) {
      case TArrow::Down:
        // Rows are centred on cy: for size 4, the down arrow's widest row is at cy-2 and its tip
        // at cy+1.
        canvas.FillRect({cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1});
        break;
      case TArrow::Up:
        canvas.FillRect({cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1});
        break;
      case TArrow::Right:
        canvas.FillRect({cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1});
        break;
      case TArrow::Left:
        canvas.FillRect({cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1});
        break;
    }
  }
}

void TClassicLook::DrawCheck(TCanvas& canvas, const TRect& r, TColor color) {
  // The classic 7 x 7 tick, three pixels thick.
  const int x0 = r.Left + (r.Width() - 7) / 2;
  const int y0 = r.Top + (r.Height() - 7) / 2;
  // The top offset of each column, which is three pixels tall; column 0 fills rows 2 to 4 and
  // column 6 rows 0 to 2.
  static constexpr int kRise[7] = {2, 3, 4, 3, 2, 1, 0};
  canvas.Brush().SetColor(color);
  for (int i = 0; i < 7; ++i) canvas.FillRect({x0 + i, y0 + kRise[i], x0 + i + 1, y0 + kRise[i] + 3});
}

void TClassicLook::DrawCaption(TCanvas& canvas, const std::string& text, TRect r, UINT format, bool enabled, TColor color) {
  if (text.empty()) return;
  // A clear brush keeps DrawText from painting a background; the caller's brush style is restored
  // afterwards.
  const TBrushStyle saved = canvas.Brush().Style();
  canvas.Brush().SetStyle(bsClear);
  if (enabled) {
    canvas.Font().SetColor(color);
    canvas.DrawText(text, r, format);
  } else {
    // Disabled text is drawn as a highlight copy one pixel down and right, then a shadow copy on
    // top, which gives an embossed look.
    TRect shifted = r.Offsetted(1, 1);
    canvas.Font().SetColor(clBtnHighlight);
    canvas.DrawText(text, shifted, format);
    canvas.Font().SetColor(clBtnShadow);
    canvas.DrawText(text, r, format);
  }
  canvas.Brush().SetStyle(saved);
}

void TClassicLook::DrawFocus(TCanvas& canvas, const TRect& r) { canvas.DrawFocusRect(r); }

namespace text {

TSize MeasureText(const TFont& font, const std::string& text, UINT format, int maxWidth) {
  TCanvas& c = MeasureCanvas();
  c.Font().Assign(font);
  // Width 0 when there is no maxWidth. With a maxWidth, DT_WORDBREAK wraps the text to that width
  // and DT_CALCRECT grows the height to fit.
  TRect r{0, 0, maxWidth > 0 ? maxWidth : 0, 0};
  if (maxWidth > 0) format |= DT_WORDBREAK;
  // Empty text measures as zero width and one line's height.
  if (text.empty()) return {0, FontLineHeight(font)};
  c.DrawText(text, r, format | DT_CALCRECT);
  return {r.Width(), r.Height()};
}

int FontLineHeight(const TFont& font) {
  TCanvas& c = MeasureCanvas();
  c.Font().Assign(font);
  // A sample with both a tall letter and a descender gives the full line height.
  return c.TextHeight("Wg");
}

int TextWidthOf(const TFont& font, const std::string& text) {
  TCanvas& c = MeasureCanvas();
  c.Font().Assign(font);
  return c.TextWidth(text);
}

}  // namespace text

}  // namespace tv
