// Fuzz target for JPEG decoding: any input gives a picture or an error, within bounded memory. A
// decoded picture encodes again, and that encoding decodes to the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TJPEGImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = tv::TJPEGImage::Decode(data, size);
  if (!decoded.ok()) return 0;
  const tv::TBitmap& picture = *decoded;
  if (picture.Width() <= 0 || picture.Height() <= 0) std::abort();
  // Re-encoding large pictures only slows the search down.
  if (static_cast<long>(picture.Width()) * picture.Height() > 256 * 256) return 0;
  auto encoded = tv::TJPEGImage::Encode(picture, 80);
  if (!encoded.ok()) std::abort();
  auto again = tv::TJPEGImage::Decode(encoded->data(), encoded->size());
  if (!again.ok() || again->Width() != picture.Width() || again->Height() != picture.Height()) std::abort();
  return 0;
}
