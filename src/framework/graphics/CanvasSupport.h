/*
 * Shared helpers for the canvas files. SurfaceOf exposes a bitmap's pixel memory with a clip as a
 * Surface, Apply writes spans into that surface under a pen mode through PutPixel, and
 * ScopedPainter sets up a QPainter for drawing done through Qt. Both the Surface and the painter
 * take the image through ImageOf on a non-const bitmap, which marks the bitmap's cached platform
 * view stale.
 */
#pragma once
// Internal to the canvas files: the pixel surface of a bitmap, a QPainter set up as the canvas
// paints, and small conversions. Not for use outside src/framework/graphics.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/BitmapImage.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"

namespace tv::canvas_detail {

// One horizontal run of pixels, x1 exclusive, in device coordinates.
struct Span {
  int y;
  int x0;
  int x1;
};

struct Surface {
  std::uint8_t* bits = nullptr;
  qsizetype stride = 0;
  int bpp = 3;
  TRect clip;
  // Byte address of pixel (x, y): stride bytes per row and bpp bytes per pixel, stored b, g, r
  // and, at 4 bytes, alpha.
  std::uint8_t* At(int x, int y) const { return bits + stride * y + static_cast<qsizetype>(x) * bpp; }
};

inline void PutPixel(std::uint8_t* p, int bpp, TPenMode mode, TColor rgb) {
  const std::uint8_t b = GetBValue(rgb), g = GetGValue(rgb), r = GetRValue(rgb);
  switch (mode) {
    case TPenMode::pmCopy: p[0] = b; p[1] = g; p[2] = r; break;
    case TPenMode::pmNotCopy: p[0] = static_cast<std::uint8_t>(~b); p[1] = static_cast<std::uint8_t>(~g); p[2] = static_cast<std::uint8_t>(~r); break;
    case TPenMode::pmNot: p[0] = static_cast<std::uint8_t>(~p[0]); p[1] = static_cast<std::uint8_t>(~p[1]); p[2] = static_cast<std::uint8_t>(~p[2]); break;
    case TPenMode::pmXor: p[0] ^= b; p[1] ^= g; p[2] ^= r; break;
    case TPenMode::pmBlack: p[0] = p[1] = p[2] = 0; break;
    case TPenMode::pmWhite: p[0] = p[1] = p[2] = 0xFF; break;
    case TPenMode::pmNop: return;
  }
  // pmNot and pmXor keep the existing alpha; every other mode that writes leaves a 32-bit pixel
  // opaque.
  if (bpp == 4 && mode != TPenMode::pmNot && mode != TPenMode::pmXor) p[3] = 0xFF;
}

inline void Apply(const Surface& s, const std::vector<Span>& spans, TPenMode mode, TColor color) {
  if (!s.bits || mode == TPenMode::pmNop) return;
  const TColor rgb = ColorToRGB(color);
  for (const Span& sp : spans) {
    // Clipping happens here, rows first and then columns, so callers may pass spans that reach
    // outside the surface.
    if (sp.y < s.clip.Top || sp.y >= s.clip.Bottom) continue;
    const int x0 = std::max(sp.x0, s.clip.Left), x1 = std::min(sp.x1, s.clip.Right);
    for (int x = x0; x < x1; ++x) PutPixel(s.At(x, sp.y), s.bpp, mode, rgb);
  }
}

inline std::vector<Span> RectSpans(const TRect& r) {
  std::vector<Span> spans;
  for (int y = r.Top; y < r.Bottom; ++y) spans.push_back({y, r.Left, r.Right});
  return spans;
}


inline TRect Normalized(int l, int t, int r, int b) {
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

inline QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

inline QColor ToQColor(TColor c) {
  c = ColorToRGB(c);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Rounds half away from zero with the product in 64 bits: MulDiv(3, 5, 2) is 8 and MulDiv(-3, 5,
// 2) is -8.
inline int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}



inline Surface SurfaceOf(TBitmap* bmp, const TRect& clip) {
  Surface s;
  // A null or empty bitmap gives a Surface with null bits, which Apply and Blit treat as nothing
  // to draw.
  if (!bmp || bmp->Empty()) return s;
  QImage& img = ImageOf(*bmp);
  s.bits = img.bits();
  s.stride = img.bytesPerLine();
  s.bpp = bmp->PixelFormat() == pf32bit ? 4 : 3;
  s.clip = clip;
  return s;
}

// A QPainter on the target with the canvas's clip and origin.
class ScopedPainter {
 public:
  ScopedPainter(TBitmap* bmp, const TRect& clip, TPoint origin) : painter_(&ImageOf(*bmp)) {
    // The clip is set before the translation, so it stays in device coordinates while later
    // drawing uses canvas coordinates.
    painter_.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
    painter_.translate(origin.X, origin.Y);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::Antialiasing, false);
  }
  QPainter& operator*() { return painter_; }
  QPainter* operator->() { return &painter_; }

 private:
  QPainter painter_;
};


// The Qt font that paints text in the font.
QFont QFontOf(const TFont& font);

}  // namespace tv::canvas_detail
