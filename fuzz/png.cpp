// Fuzz target for the skin's PNG decoding: any input gives a 32-bit picture or the skin's image
// error, within bounded memory; premultiplying never makes a colour channel exceed its alpha.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/graphics/TBitmap.h"
#include "skin/acSkinPack.h"
#include "skin/sMaskData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool premultiply : {false, true}) {
    try {
      tv::TBitmap p = tv::DecodeSkinPng(data, size, premultiply);
      if (p.Width() <= 0 || p.Height() <= 0 || p.PixelFormat() != tv::pf32bit) std::abort();
      if (!premultiply) continue;
      for (int y = 0; y < p.Height(); ++y) {
        const std::uint8_t* px = p.ScanLine(y);
        for (int x = 0; x < p.Width(); ++x, px += 4)
          if (px[0] > px[3] || px[1] > px[3] || px[2] > px[3]) std::abort();
      }
    } catch (const tv::ESkinLoadError& e) {
      if (e.Code() != tv::SkinError::BadImage) std::abort();
    }
  }
  return 0;
}
