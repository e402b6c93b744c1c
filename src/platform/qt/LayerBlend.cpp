/*
 * Blends a layered window's picture over the screen captured beneath it, per pixel at alpha/255,
 * and lets colour-keyed pixels show the screen unchanged. BlendLayer allocates a buffer the size
 * of `under` and fills it through BlendLayerInto. ClickTracker keeps only the last press to
 * recognise double clicks.
 */
#include "platform/qt/LayerBlend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tv::platform::qt {

PixelBuffer BlendLayer(const PixelBuffer& under, const PixelView& layer, std::uint8_t alpha,
                       std::optional<TColor> colorKey) {
  PixelBuffer out;
  out.width = under.width;
  out.height = under.height;
  // The output size matches `under`, and its row stride is its width, with a negative width
  // treated as zero.
  out.pixels.resize(under.pixels.size());
  BlendLayerInto(under, layer, alpha, colorKey, out.pixels.data(),
                 static_cast<std::size_t>(std::max(0, out.width)));
  return out;
}

void BlendLayerInto(const PixelBuffer& under, const PixelView& layer, std::uint8_t alpha,
                    std::optional<TColor> colorKey, std::uint32_t* out, std::size_t outStride) {
  const int w = std::min(under.width, layer.width);
  const int h = std::min(under.height, layer.height);
  // TColor is 0x00BBGGRR; our pixels are 0xAARRGGBB.
  std::optional<std::uint32_t> key;
  if (colorKey) {
    const auto c = static_cast<std::uint32_t>(*colorKey);
    // This swaps red and blue to match the pixel layout, for example 0x00332211 becomes
    // 0x00112233.
    key = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  // Per channel: (layer * alpha + screen * (255 - alpha)) / 255, rounded. Red and blue are
  // worked together in two 16-bit lanes; x / 255 rounded is (x + 128 + ((x + 128) >> 8)) >> 8.
  // The loop has no branch, so the compiler vectorises it.
  const std::uint32_t a = alpha, na = 255u - alpha;
  const std::uint32_t keyRgb = key.value_or(0);
  const std::uint32_t keyed = key.has_value() ? 0xFFFFFFFFu : 0u;
  for (int y = 0; y < under.height; ++y) {
    const std::uint32_t* src = under.pixels.data() + static_cast<std::size_t>(y) * under.width;
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * outStride;
    // Without layer bits, or below the layer's last row, the screen row is copied through
    // unchanged.
    if (!layer.bits || y >= h) {
      std::memcpy(dst, src, static_cast<std::size_t>(under.width) * 4);
      continue;
    }
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(layer.bits + static_cast<std::ptrdiff_t>(y) * layer.stride);
    for (int x = 0; x < w; ++x) {
      // The layer's top byte is ignored, so the colour-key comparison and the blend use only RGB.
      const std::uint32_t l = row[x] & 0xFFFFFF;
      const std::uint32_t u = src[x];
      // The lanes cannot overflow into each other: 255*a + 255*(255-a) + 128 is at most 65153,
      // which is below 65536.
      std::uint32_t rb = (l & 0xFF00FF) * a + (u & 0xFF00FF) * na + 0x800080;
      rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
      std::uint32_t g = ((l >> 8) & 0xFF) * a + ((u >> 8) & 0xFF) * na + 0x80;
      g = ((g + (g >> 8)) >> 8) & 0xFF;
      const std::uint32_t blended = 0xFF000000u | rb | g << 8;
      // keep is all ones only when a key is set and the pixel matches it; the screen pixel is then
      // written as it is.
      const std::uint32_t keep = keyed & (0u - static_cast<std::uint32_t>(l == keyRgb));
      dst[x] = (u & keep) | (blended & ~keep);
    }
    // Columns past the layer's width show the screen.
    if (w < under.width) std::memcpy(dst + w, src + w, static_cast<std::size_t>(under.width - w) * 4);
  }
}

bool ClickTracker::Press(MouseButton button, Point pos, std::uint64_t timeMs, std::uint32_t intervalMs,
                         int distance) {
  // The elapsed time is unsigned, so an earlier timeMs wraps to a huge value and is never a double
  // click.
  const bool isDouble = armed_ && button == button_ && timeMs - time_ <= intervalMs &&
                        std::abs(pos.x - pos_.x) <= distance && std::abs(pos.y - pos_.y) <= distance;
  // After a double click the tracker disarms, so a third quick press only arms it again.
  armed_ = !isDouble;
  button_ = button;
  pos_ = pos;
  time_ = timeMs;
  return isDouble;
}

}  // namespace tv::platform::qt
