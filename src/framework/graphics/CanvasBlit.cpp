// TCanvas: copying and stretching bitmaps onto the canvas.
#include "framework/graphics/TCanvas.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/CanvasSupport.h"

namespace tv {

using namespace canvas_detail;

// ---- bitmaps ------------------------------------------------------------------------------------

namespace {

// Copies src pixels (from srcRect, device coordinates of src) into dest (device coordinates of the
// surface), stretching by nearest pixel, clipped to the surface's clip.
void Blit(const Surface& s, const TRect& dest, const TBitmap& src, const TRect& srcRect, bool useTransparency) {
  // Nothing is drawn on a surface without pixels or from an empty rectangle or bitmap. Only the
  // part of dest inside the surface clip is touched.
  if (!s.bits || dest.IsEmpty() || srcRect.IsEmpty() || src.Empty()) return;
  const TRect area = IntersectRect(dest, s.clip);
  if (area.IsEmpty()) return;
  const int sbpp = src.PixelFormat() == pf32bit ? 4 : 3;
  // Transparency needs both the caller's flag and the source's own Transparent setting. A pixel
  // whose r, g, b (read from bytes 2, 1, 0) equals the key colour is skipped.
  const bool transparent = useTransparency && src.Transparent();
  const TColor key = transparent ? ColorToRGB(src.TransparentColor()) : 0;
  // Alpha blending applies only to 32-bit sources; a 24-bit source is always copied opaque.
  const TAlphaFormat af = sbpp == 4 ? src.AlphaFormat() : afIgnored;
  const bool sameSize = dest.Width() == srcRect.Width() && dest.Height() == srcRect.Height();
  // The fast path needs no stretching, no key colour, no blending and equal pixel sizes, so each
  // row piece is one memcpy. Columns outside the source bitmap are cut off by cx0 and cx1.
  if (sameSize && !transparent && af == afIgnored && sbpp == s.bpp) {
    // Plain copy, row by row.
    const int sx0 = srcRect.Left + (area.Left - dest.Left);
    const int sx1 = sx0 + area.Width();
    const int cx0 = std::max(sx0, 0), cx1 = std::min(sx1, src.Width());
    if (cx1 <= cx0) return;
    for (int y = area.Top; y < area.Bottom; ++y) {
      const std::uint8_t* srow = src.ScanLine(srcRect.Top + (y - dest.Top));
      // A row for which ScanLine gives no pointer is left as it was.
      if (!srow) continue;
      std::memcpy(s.At(area.Left + (cx0 - sx0), y), srow + static_cast<std::size_t>(cx0) * sbpp,
                  static_cast<std::size_t>(cx1 - cx0) * sbpp);
    }
    return;
  }
  for (int y = area.Top; y < area.Bottom; ++y) {
    // Rows map by integer scaling: a 10-row source drawn on 20 rows maps row offset 5 to 5 * 10 /
    // 20 = 2. The products are taken in 64 bits.
    const int sy = srcRect.Top + (sameSize ? y - dest.Top
                                           : static_cast<int>(static_cast<long long>(y - dest.Top) * srcRect.Height() / dest.Height()));
    const std::uint8_t* srow = src.ScanLine(sy);
    if (!srow) continue;
    std::uint8_t* d = s.At(area.Left, y);
    for (int x = area.Left; x < area.Right; ++x, d += s.bpp) {
      const int sx = srcRect.Left + (sameSize ? x - dest.Left
                                              : static_cast<int>(static_cast<long long>(x - dest.Left) * srcRect.Width() / dest.Width()));
      if (sx < 0 || sx >= src.Width()) continue;
      const std::uint8_t* p = srow + static_cast<std::size_t>(sx) * sbpp;
      if (transparent && RGB(p[2], p[1], p[0]) == key) continue;
      if (af == afIgnored) {
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
        // Without blending, a 32-bit target takes the source's alpha, or 255 from a 24-bit source.
        if (s.bpp == 4) d[3] = sbpp == 4 ? p[3] : 0xFF;
        continue;
      }
      // Source-over with rounding: alpha 128, a straight source value 200 and a destination 100
      // give (200*128+127)/255 = 100, plus (100*127+127)/255 = 50, so 150. Premultiplied sources
      // skip the first multiply.
      const int a = p[3];
      const int inv = 255 - a;
      for (int c = 0; c < 3; ++c) {
        const int sc = af == afPremultiplied ? p[c] : (p[c] * a + 127) / 255;
        d[c] = static_cast<std::uint8_t>(std::min(255, sc + (d[c] * inv + 127) / 255));
      }
      if (s.bpp == 4) d[3] = static_cast<std::uint8_t>(std::min(255, a + (d[3] * inv + 127) / 255));
    }
  }
}

}  // namespace

void TCanvas::Draw(int x, int y, const TBitmap& source) {
  if (source.Empty()) return;
  const TRect dest = Bounds(x + origin_.X, y + origin_.Y, source.Width(), source.Height());
  // A bitmap drawn onto itself goes through a copy, because Blit reads the source while it writes
  // the same pixels.
  if (&source == target_) {
    const TBitmap copy(source);
    Blit(SurfaceOf(target_, DeviceClip()), dest, copy, {0, 0, copy.Width(), copy.Height()}, true);
    return;
  }
  Blit(SurfaceOf(target_, DeviceClip()), dest, source, {0, 0, source.Width(), source.Height()}, true);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& source) {
  if (source.Empty()) return;
  // The corners may come in any order; Normalized sorts them before the origin shift puts them in
  // device coordinates.
  const TRect dest = Normalized(rect.Left, rect.Top, rect.Right, rect.Bottom).Offsetted(origin_.X, origin_.Y);
  const TBitmap* src = &source;
  TBitmap copy;
  if (&source == target_) {
    copy = source;
    src = &copy;
  }
  Blit(SurfaceOf(target_, DeviceClip()), dest, *src, {0, 0, src->Width(), src->Height()}, true);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect) {
  if (!source.target_ || source.target_->Empty()) return;
  const TRect d = Normalized(dest.Left, dest.Top, dest.Right, dest.Bottom).Offsetted(origin_.X, origin_.Y);
  TRect s = Normalized(srcRect.Left, srcRect.Top, srcRect.Right, srcRect.Bottom)
                .Offsetted(source.origin_.X, source.origin_.Y);
  // Take the source area into a bitmap of its own first (the two canvases may share pixels).
  const TRect avail = IntersectRect(s, {0, 0, source.target_->Width(), source.target_->Height()});
  if (avail.IsEmpty() || d.IsEmpty()) return;
  // The part has the full source rectangle's size, and pixels that fall outside the source bitmap
  // stay black from the fill.
  TBitmap part(s.Width(), s.Height(), source.target_->PixelFormat());
  ImageOf(part).fill(Qt::black);
  for (int y = avail.Top; y < avail.Bottom; ++y) {
    const int bpp = part.PixelFormat() == pf32bit ? 4 : 3;
    std::memcpy(part.ScanLine(y - s.Top) + static_cast<std::size_t>(avail.Left - s.Left) * bpp,
                source.target_->ScanLine(y) + static_cast<std::size_t>(avail.Left) * bpp,
                static_cast<std::size_t>(avail.Width()) * bpp);
  }
  // Copied rectangles ignore the source's transparent colour.
  Blit(SurfaceOf(target_, DeviceClip()), d, part, {0, 0, part.Width(), part.Height()}, false);
}

}  // namespace tv
