/*
 * Pixel routines behind the skin's painting: each routine that writes pixels first converts its
 * target to 32-bit and writes opaque pixels through WritePx. Masks are cut into Piece records
 * (source rect, target rect, tile or stretch, alpha handling) that CopyPiece maps pixel by pixel,
 * reading 24- or 32-bit sources through ReadPx. PaintMaskFrame chooses the frame with
 * MaskFrameIndex, sizes the slices with EffectiveMargins and FitMargins and sends nine pieces;
 * glyphs, textures and whole images are single pieces. Colour fills, gradients and blends write
 * straight into the clipped rect.
 */
#include "skin/sMaskPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tv {

namespace {

// The default is opaque black, which ReadPx returns for reads it cannot serve.
struct Px {
  std::uint8_t B = 0, G = 0, R = 0, A = 255;
};

Px ReadPx(const TBitmap& bmp, int x, int y) {
  const std::uint8_t* row = bmp.ScanLine(y);
  // A null row or a column outside the bitmap reads as opaque black.
  if (!row || x < 0 || x >= bmp.Width()) return {};
  if (bmp.PixelFormat() == pf32bit) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Any format other than 32-bit is read as 3-byte BGR with opaque alpha.
  const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
  return {p[0], p[1], p[2], 255};
}

// Targets are 32-bit (callers make them so); writes are opaque.
void WritePx(TBitmap& bmp, int x, int y, Px p) {
  // No bounds check here; every caller clips or loops within the clipped rect first.
  std::uint8_t* q = bmp.ScanLine(y) + static_cast<std::size_t>(x) * 4;
  q[0] = p.B;
  q[1] = p.G;
  q[2] = p.R;
  q[3] = 255;
}

// TColor keeps red in the low byte and blue in bits 16 to 23, so 0x00FF0000 becomes pure blue.
Px ColorPx(TColor c) {
  return {static_cast<std::uint8_t>((c >> 16) & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
          static_cast<std::uint8_t>(c & 0xFF), 255};
}

// Alpha is not compared, so magenta counts as a key colour at any alpha.
bool IsMagenta(Px p) { return p.R == 0xFF && p.G == 0 && p.B == 0xFF; }

TRect ClipTo(const TBitmap& bmp, const TRect& r) { return IntersectRect(r, {0, 0, bmp.Width(), bmp.Height()}); }

void Ensure32(TBitmap& bmp) {
  if (bmp.PixelFormat() != pf32bit) bmp.SetPixelFormat(pf32bit);
}

// How a piece of a mask reaches the target.
enum class PieceMode { Opaque, Keyed, MaskRow };

struct Piece {
  const TBitmap* Src;
  TRect From;       // in Src
  TRect To;         // in the target
  bool Stretch;
  PieceMode Mode;
  int MaskDy;       // MaskRow: distance down to the mask row
  const TBitmap* Base;  // what shows through (nullptr: the target as it is)
};

void CopyPiece(TBitmap& bmp, const Piece& p) {
  // Empty source or target rects draw nothing, which also keeps the divisions and modulos below
  // away from zero.
  const int sw = p.From.Width(), sh = p.From.Height();
  const int dw = p.To.Width(), dh = p.To.Height();
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const TRect clip = ClipTo(bmp, p.To);
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const int oy = y - p.To.Top;
    // Offsets are measured from the unclipped target, so clipping does not shift the pattern.
    // Example: source 10 rows, target 25 rows, row 24: stretching reads 24 * 10 / 25 = 9, tiling
    // reads 24 % 10 = 4.
    const int sy = p.From.Top + (p.Stretch ? oy * sh / dh : oy % sh);
    for (int x = clip.Left; x < clip.Right; ++x) {
      const int ox = x - p.To.Left;
      const int sx = p.From.Left + (p.Stretch ? ox * sw / dw : ox % sw);
      const Px s = ReadPx(*p.Src, sx, sy);
      if (p.Mode == PieceMode::Opaque) {
        WritePx(bmp, x, y, s);
        continue;
      }
      // The base is read at target coordinates, so a separate base bitmap has to match the
      // target's size.
      const Px base = p.Base ? ReadPx(*p.Base, x, y) : ReadPx(bmp, x, y);
      if (p.Mode == PieceMode::Keyed) {
        // Alpha 0 (magenta in a converted bitmap) shows the base; partial alpha is premultiplied.
        if (s.A == 255 && !IsMagenta(s)) {
          WritePx(bmp, x, y, s);
        } else if (s.A == 0 || IsMagenta(s)) {
          WritePx(bmp, x, y, base);
        } else {
          // The source is taken as premultiplied: source + base * (255 - A) / 255, capped at 255.
          // Example A 128, source 100, base 200: 100 + 99 = 199.
          auto ch = [&](int sc, int bc) { return static_cast<std::uint8_t>(std::min(255, sc + bc * (255 - s.A) / 255)); };
          WritePx(bmp, x, y, {ch(s.B, base.B), ch(s.G, base.G), ch(s.R, base.R), 255});
        }
        continue;
      }
      // Mask row: black keeps the picture, white shows the base, greys blend (per channel).
      const Px m = ReadPx(*p.Src, sx, sy + p.MaskDy);
      auto ch = [](int sc, int bc, int mc) { return static_cast<std::uint8_t>((sc * (255 - mc) + bc * mc) / 255); };
      WritePx(bmp, x, y, {ch(s.B, base.B, m.B), ch(s.G, base.G, m.G), ch(s.R, base.R, m.R), 255});
    }
  }
}

const TBitmap* SourceOf(const TsMaskData& mask, const TBitmap* master) {
  return mask.Image ? mask.Image.get() : master;
}

int Channel(TColor c, int shift) { return static_cast<int>((static_cast<std::uint32_t>(c) >> shift) & 0xFF); }

// Step i of n runs from a at 0 to b exactly at n - 1. Example from 0 to 255 over 5 steps: step 2
// gives 2 * 255 / 4 = 127.
TColor Lerp(TColor a, TColor b, int i, int n) {
  if (n <= 1) return a;
  auto mix = [&](int shift) { return Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * i / (n - 1); };
  return RGB(mix(0), mix(8), mix(16));
}

}  // namespace

TsMargins EffectiveMargins(const TsMaskData& mask) {
  auto pick = [&](int own, int whole) {
    if (own > 0) return own;
    if (mask.UniformMargin > 0) return static_cast<int>(mask.UniformMargin);
    return whole;
  };
  const int w = MaskFrameWidth(mask), h = MaskFrameHeight(mask);
  return {pick(mask.Margins[0], w), pick(mask.Margins[1], h), pick(mask.Margins[2], w), pick(mask.Margins[3], h)};
}

TsMargins FitMargins(TsMargins m, int w, int h) {
  // Example: margins 10 and 10 in 15 pixels: excess 5, the first becomes 10 - 2 = 8, the second 10
  // - 2 - 1 = 7.
  auto fit = [](int& a, int& b, int size) {
    if (size >= a + b) return;
    const int d = a + b - size;
    a = std::max(0, a - d / 2);
    b = std::max(0, b - d / 2 - d % 2);
  };
  fit(m.Left, m.Right, w);
  fit(m.Top, m.Bottom, h);
  return m;
}

int MaskFrameIndex(const TsMaskData& mask, int state) {
  // A negative state gives frame 0 and a zero or negative FrameCount is treated as one frame.
  const int count = std::max<int>(1, mask.FrameCount);
  return std::clamp(state, 0, count - 1);
}

void PaintMaskFrame(TBitmap& bmp, const TRect& rect, const TsMaskData& mask, const TBitmap* master, int state,
                    const TBitmap* parentBg) {
  const int w = rect.Width(), h = rect.Height();
  if (w < 2 || h < 2) return;
  if (state == 0 && (mask.FillMode & fmHiddenNormal)) return;
  const TBitmap* src = SourceOf(mask, master);
  const int fw = MaskFrameWidth(mask), fh = MaskFrameHeight(mask);
  if (!src || fw <= 0 || fh <= 0) return;
  Ensure32(bmp);
  const TsMargins m = FitMargins(EffectiveMargins(mask), w, h);
  // Frames sit side by side: frame width 30 and state 2 start at Rect.Left + 60.
  const int sx = mask.Rect.Left + fw * MaskFrameIndex(mask, state);
  const int sy = mask.Rect.Top;
  // Only row mode 1 uses a mask row; other row modes read the first row only, edges opaque and
  // corners keyed.
  const bool rows = mask.RowMode == 1;
  const bool stretch = (mask.FillMode & fmStretch) != 0;
  const PieceMode edgeMode = rows ? PieceMode::MaskRow : PieceMode::Opaque;
  const PieceMode cornerMode = rows ? PieceMode::MaskRow : PieceMode::Keyed;
  // The parent background is used only for masks flagged with magenta corners; other corners key
  // over the target as it stands.
  const TBitmap* cornerBase = mask.CornerFlag > 0 ? parentBg : nullptr;
  const int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  // The source frame's own margins (the unfitted ones) bound the edge and centre slices.
  const TsMargins sm = EffectiveMargins(mask);
  // Corners are never stretched, and every piece gets the frame height as its mask row distance.
  auto piece = [&](TRect from, TRect to, bool corner) {
    CopyPiece(bmp, {src, from, to, corner ? false : stretch, corner ? cornerMode : edgeMode, fh,
                    corner ? cornerBase : nullptr});
  };
  // Corners, unscaled, taken from the outer corners of the frame.
  piece({sx, sy, sx + m.Left, sy + m.Top}, {l, t, l + m.Left, t + m.Top}, true);
  // Corner sources use the fitted margins, so a shrunk corner keeps the frame's outermost pixels.
  piece({sx + fw - m.Right, sy, sx + fw, sy + m.Top}, {r - m.Right, t, r, t + m.Top}, true);
  piece({sx, sy + fh - m.Bottom, sx + m.Left, sy + fh}, {l, b - m.Bottom, l + m.Left, b}, true);
  piece({sx + fw - m.Right, sy + fh - m.Bottom, sx + fw, sy + fh}, {r - m.Right, b - m.Bottom, r, b}, true);
  // Edges between the corners.
  const TRect innerSrc{sx + sm.Left, sy + sm.Top, sx + fw - sm.Right, sy + fh - sm.Bottom};
  piece({innerSrc.Left, sy, innerSrc.Right, sy + m.Top}, {l + m.Left, t, r - m.Right, t + m.Top}, false);
  piece({innerSrc.Left, sy + fh - m.Bottom, innerSrc.Right, sy + fh}, {l + m.Left, b - m.Bottom, r - m.Right, b}, false);
  piece({sx, innerSrc.Top, sx + m.Left, innerSrc.Bottom}, {l, t + m.Top, l + m.Left, b - m.Bottom}, false);
  piece({sx + fw - m.Right, innerSrc.Top, sx + fw, innerSrc.Bottom}, {r - m.Right, t + m.Top, r, b - m.Bottom}, false);
  // Without fmCentre the centre of rect is left as it was.
  if (mask.FillMode & fmCentre) piece(innerSrc, {l + m.Left, t + m.Top, r - m.Right, b - m.Bottom}, false);
}

void DrawMaskGlyph(TBitmap& bmp, int x, int y, const TsMaskData& mask, const TBitmap* master, int state) {
  const TBitmap* src = SourceOf(mask, master);
  const int fw = MaskFrameWidth(mask), fh = MaskFrameHeight(mask);
  if (!src || fw <= 0 || fh <= 0) return;
  Ensure32(bmp);
  const int sx = mask.Rect.Left + fw * MaskFrameIndex(mask, state);
  // The target rect is the frame's own size at (x, y), unclipped; CopyPiece clips it, and the
  // hidden-in-normal fill mode is not checked here.
  CopyPiece(bmp, {src, {sx, mask.Rect.Top, sx + fw, mask.Rect.Top + fh}, {x, y, x + fw, y + fh}, false,
                  mask.RowMode == 1 ? PieceMode::MaskRow : PieceMode::Keyed, fh, nullptr});
}

void FillImage(TBitmap& bmp, const TRect& rect, const TBitmap& image, bool stretch) {
  Ensure32(bmp);
  CopyPiece(bmp, {&image, {0, 0, image.Width(), image.Height()}, rect, stretch, PieceMode::Opaque, 0, nullptr});
}

void FillTexture(TBitmap& bmp, const TRect& rect, const TsMaskData& mask, const TBitmap* master) {
  const TBitmap* src = SourceOf(mask, master);
  if (!src) return;
  Ensure32(bmp);
  TRect from = mask.Rect;
  // An empty Rect textures with the whole source picture; otherwise one frame's width (at least 1)
  // and, when the frame height is positive, its height.
  if (from.IsEmpty()) {
    from = {0, 0, src->Width(), src->Height()};
  } else {
    from.Right = from.Left + std::max(1, MaskFrameWidth(mask));
    if (MaskFrameHeight(mask) > 0) from.Bottom = from.Top + MaskFrameHeight(mask);
  }
  CopyPiece(bmp, {src, from, rect, (mask.FillMode & fmStretch) != 0, PieceMode::Opaque, 0, nullptr});
}

void FillColor(TBitmap& bmp, const TRect& rect, TColor color) {
  Ensure32(bmp);
  const Px p = ColorPx(color);
  const TRect c = ClipTo(bmp, rect);
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x) WritePx(bmp, x, y, p);
}

void FillGradient(TBitmap& bmp, const TRect& rect, const std::vector<TsGradientGroup>& groups) {
  if (groups.empty() || rect.IsEmpty()) return;
  Ensure32(bmp);
  const int w = rect.Width(), h = rect.Height();
  // Only the first group's Mode chooses the layout; later groups' modes are not read.
  const int mode = groups.front().Mode;
  if (mode == 0 || mode == 1) {
    const bool vertical = mode == 0;
    const int size = vertical ? h : w;
    int pos = 0;
    for (std::size_t k = 0; k < groups.size() && pos < size; ++k) {
      const bool last = k + 1 == groups.size();
      // Each group but the last takes Percent of the whole, the last the remainder: 100 rows with
      // 30 percent and a second group give 30 and 70 rows; once the sum reaches the size the
      // remaining groups are skipped.
      const int part = last ? size - pos : std::min(size - pos, size * groups[k].Percent / 100);
      const auto c1 = static_cast<TColor>(groups[k].Color1), c2 = static_cast<TColor>(groups[k].Color2);
      for (int i = 0; i < part; ++i) {
        const TColor c = Lerp(c1, c2, i, part);
        const TRect line = vertical ? TRect{rect.Left, rect.Top + pos + i, rect.Right, rect.Top + pos + i + 1}
                                    : TRect{rect.Left + pos + i, rect.Top, rect.Left + pos + i + 1, rect.Bottom};
        FillColor(bmp, line, c);
      }
      pos += part;
    }
    return;
  }
  // Four triangles meeting in the centre; corners from groups 1, 3, 4, 5, the centre from group 2.
  auto first = [&](std::size_t i) { return static_cast<TColor>(groups[std::min(i, groups.size() - 1)].Color1); };
  const TColor tl = first(0), centre = first(1), tr = first(2), br = first(3), bl = first(4);
  const double cx = w / 2.0, cy = h / 2.0;
  const TRect c = ClipTo(bmp, rect);
  for (int y = c.Top; y < c.Bottom; ++y) {
    for (int x = c.Left; x < c.Right; ++x) {
      const double px = x - rect.Left + 0.5, py = y - rect.Top + 0.5;
      // Coordinates are scaled to the half width and half height so the larger of the two picks
      // the side; ties go to top or bottom.
      const double nx = (px - cx) / std::max(cx, 0.5), ny = (py - cy) / std::max(cy, 0.5);
      // The triangle: corners a and b of the side the point faces, and the centre.
      double ax, ay, bx, by;
      TColor ca, cb;
      if (std::abs(ny) >= std::abs(nx)) {
        if (ny < 0) { ax = 0; ay = 0; bx = w; by = 0; ca = tl; cb = tr; }
        else { ax = w; ay = h; bx = 0; by = h; ca = br; cb = bl; }
      } else {
        if (nx > 0) { ax = w; ay = 0; bx = w; by = h; ca = tr; cb = br; }
        else { ax = 0; ay = h; bx = 0; by = 0; ca = bl; cb = tl; }
      }
      // Barycentric weights of the point in the triangle of a, b and the centre; a degenerate
      // triangle leaves both at 0 and gives all weight to the centre.
      const double denom = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
      double wa = 0, wb = 0;
      if (std::abs(denom) > 1e-9) {
        wa = ((by - cy) * (px - cx) + (cx - bx) * (py - cy)) / denom;
        wb = ((cy - ay) * (px - cx) + (ax - cx) * (py - cy)) / denom;
      }
      // Clamping keeps each weight in 0 to 1 and the three summing to 1.
      wa = std::clamp(wa, 0.0, 1.0);
      wb = std::clamp(wb, 0.0, 1.0 - wa);
      const double wc = 1.0 - wa - wb;
      auto mix = [&](int shift) {
        return static_cast<int>(std::lround(Channel(ca, shift) * wa + Channel(cb, shift) * wb + Channel(centre, shift) * wc));
      };
      WritePx(bmp, x, y, ColorPx(RGB(mix(0), mix(8), mix(16))));
    }
  }
}

void BlendOver(TBitmap& bmp, const TRect& rect, const TBitmap& over, int a) {
  Ensure32(bmp);
  // 256 gives the over bitmap alone and 0 leaves bmp unchanged.
  a = std::clamp(a, 0, 256);
  const TRect c = ClipTo(bmp, rect);
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x) {
      const Px o = ReadPx(over, x, y), p = ReadPx(bmp, x, y);
      auto ch = [&](int oc, int pc) { return static_cast<std::uint8_t>((oc * a + pc * (256 - a)) / 256); };
      WritePx(bmp, x, y, {ch(o.B, p.B), ch(o.G, p.G), ch(o.R, p.R), 255});
    }
}

void BlendColor(TBitmap& bmp, const TRect& rect, TColor color, int percent) {
  Ensure32(bmp);
  const Px o = ColorPx(color);
  const TRect c = ClipTo(bmp, rect);
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x) {
      const Px p = ReadPx(bmp, x, y);
      auto ch = [&](int oc, int pc) {
        // Percent is not clamped; rounded, so 25 percent of 200 over 100 gives (5000 + 7500) / 100
        // = 125.
        return static_cast<std::uint8_t>(std::lround((oc * percent + pc * (100 - percent)) / 100.0));
      };
      WritePx(bmp, x, y, {ch(o.B, p.B), ch(o.G, p.G), ch(o.R, p.R), 255});
    }
}

void CopyArea(TBitmap& bmp, const TRect& rect, const TBitmap& source) {
  Ensure32(bmp);
  const TRect c = ClipTo(bmp, rect);
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x) WritePx(bmp, x, y, ReadPx(source, x, y));
}

}  // namespace tv
