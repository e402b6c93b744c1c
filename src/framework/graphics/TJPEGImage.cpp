/*
 * Encodes bitmaps to JPEG bytes and decodes JPEG bytes into 24-bit bitmaps through libjpeg,
 * working only in memory. When libjpeg hits a fatal error it longjmps back into CompressRows or
 * DecompressRgb, which destroy their libjpeg object and return a failure code. Encode and Decode
 * turn those codes into JpegError values, and the load and save methods turn them into exceptions.
 * TJPEGImage holds a bitmap and, after loading, the bytes it came from. Compressed returns those
 * bytes while they are kept, and Assign drops them so that the next save re-encodes.
 */
#include "framework/graphics/TJPEGImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

#include "framework/Exceptions.h"

namespace tv {

namespace {

// These limits are checked on the header sizes before any pixel memory exists. A picture may have
// at most 1 << 26 pixels, and above 1 << 20 pixels the file must hold at least one byte per 2048
// pixels.
constexpr std::uint64_t kMaxJpegPixels = std::uint64_t{1} << 26;
constexpr std::uint64_t kSmallJpegPixels = std::uint64_t{1} << 20;
constexpr std::uint64_t kPixelsPerByte = 2048;

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the call.
struct ErrorManager {
  // This must stay the first member, because OnJpegError casts the jpeg_error_mgr pointer that
  // libjpeg holds back to the whole ErrorManager to reach jump.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Jumps straight to the setjmp of the function that owns cinfo and skips any destructors in
// between; the value 1 makes that setjmp return nonzero.
extern "C" void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

extern "C" void OnJpegMessage(j_common_ptr) {}

// Destination into a growing vector.
struct VectorDestination {
  jpeg_destination_mgr pub;
  std::vector<std::uint8_t>* out;
  std::uint8_t buffer[65536];
};

extern "C" void DestInit(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
}

extern "C" boolean DestEmpty(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // libjpeg calls this only when the buffer is full, so the whole 64 KiB is appended and the
  // buffer is offered again; TRUE lets compression go on without suspending.
  d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
  return TRUE;
}

extern "C" void DestTerm(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->pub.free_in_buffer));
}

// Source over a memory buffer; past its end the decoder sees an end-of-image marker.
struct MemorySource {
  jpeg_source_mgr pub;
};

const JOCTET kEoi[2] = {0xFF, JPEG_EOI};

extern "C" void SrcInit(j_decompress_ptr) {}
extern "C" boolean SrcFill(j_decompress_ptr cinfo) {
  // Once the memory is used up, every refill hands out the two-byte end-of-image marker, so a
  // truncated file ends the decode instead of waiting for more bytes.
  cinfo->src->next_input_byte = kEoi;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}
extern "C" void SrcSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto n = static_cast<std::size_t>(count);
  // A skip past what is left goes through refills of two marker bytes each. A skip of 10 with 3
  // bytes left uses those 3, then three markers of 2 bytes, and ends 1 byte into a fourth marker.
  while (n > cinfo->src->bytes_in_buffer) {
    n -= cinfo->src->bytes_in_buffer;
    SrcFill(cinfo);
  }
  cinfo->src->next_input_byte += n;
  cinfo->src->bytes_in_buffer -= n;
}
extern "C" void SrcTerm(j_decompress_ptr) {}

// Compresses rows of pixels in `space` (three or four bytes each); the colour conversion to
// YCbCr is the same for every byte order, so the bytes out do not depend on it. Only plain data
// lives in this frame, as longjmp may leave it.
bool CompressRows(const std::uint8_t* rows, std::size_t stride, int width, int height, int components,
                  J_COLOR_SPACE space, int quality, std::vector<std::uint8_t>* out) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  VectorDestination dest;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.output_message = OnJpegMessage;
  // The jump target is set before jpeg_create_compress, which can fail itself. After a jump only
  // jpeg_destroy_compress runs.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.pub.init_destination = DestInit;
  dest.pub.empty_output_buffer = DestEmpty;
  dest.pub.term_destination = DestTerm;
  dest.out = out;
  cinfo.dest = &dest.pub;
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // jpeg_set_defaults reads in_color_space, so the input format has to be set before it, and
  // quality is applied after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.dct_method = JDCT_FLOAT;
  cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Each row starts stride bytes after the one before it, which allows padded bitmap rows.
    // libjpeg takes a non-const row pointer but only reads through it.
    JSAMPROW row = const_cast<JSAMPROW>(rows + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

enum class DecodeStatus { Ok, Invalid, TooLarge, Memory };

struct DecodeTarget {
  // Called once the size is known; returns the first row and the row stride, or null to refuse.
  std::uint8_t* (*allocate)(void* ctx, int width, int height, std::size_t* stride);
  void* ctx;
};

DecodeStatus DecompressRgb(const std::uint8_t* data, std::size_t size, DecodeTarget target) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  MemorySource src;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.output_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return DecodeStatus::Invalid;
  }
  jpeg_create_decompress(&cinfo);
  src.pub.init_source = SrcInit;
  src.pub.fill_input_buffer = SrcFill;
  src.pub.skip_input_data = SrcSkip;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = SrcTerm;
  src.pub.next_input_byte = data;
  src.pub.bytes_in_buffer = size;
  cinfo.src = &src.pub;
  jpeg_read_header(&cinfo, TRUE);
  // Even a flat picture costs a few bits per 8 x 8 block: a file far smaller than its declared
  // size would only fill memory with grey.
  const std::uint64_t pixels = static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height;
  // For example, 2000 x 2000 = 4,000,000 pixels passes only if the file has at least 1953 bytes,
  // since 4,000,000 / 2048 is 1953 in integer division.
  if (pixels > kMaxJpegPixels || (pixels > kSmallJpegPixels && pixels / kPixelsPerByte > size) ||
      cinfo.image_width > static_cast<JDIMENSION>(TBitmap::kMaxSide) ||
      cinfo.image_height > static_cast<JDIMENSION>(TBitmap::kMaxSide)) {
    jpeg_destroy_decompress(&cinfo);
    return DecodeStatus::TooLarge;
  }
  // Asks for three bytes per pixel in R,G,B order, whatever colour space the file uses.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::size_t stride = 0;
  // The output size is known only after jpeg_start_decompress. The callback must supply
  // output_height rows of 3 * output_width bytes, each stride apart.
  std::uint8_t* rows = target.allocate(target.ctx, static_cast<int>(cinfo.output_width),
                                       static_cast<int>(cinfo.output_height), &stride);
  if (!rows) {
    jpeg_destroy_decompress(&cinfo);
    return DecodeStatus::Memory;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rows + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return DecodeStatus::Ok;
}

}  // namespace

const char* JpegErrorText(JpegError e) {
  switch (e) {
    case JpegError::Empty: return "JPEG image is empty";
    case JpegError::InvalidData: return "JPEG error";
    case JpegError::TooLarge: return "JPEG image is too large";
    case JpegError::WriteFailed: return "Stream write error";
  }
  return "JPEG error";
}

// Dropping the stored bytes makes Compressed encode the new picture instead of returning the old
// file.
void TJPEGImage::Assign(const TBitmap& source) {
  bitmap_.Assign(source);
  bitmap_.SetPixelFormat(pf24bit);
  data_.clear();
}

void TJPEGImage::SetCompressionQuality(int q) { quality_ = q < 1 ? 1 : (q > 100 ? 100 : q); }

int TJPEGImage::Width() const { return bitmap_.Width(); }
int TJPEGImage::Height() const { return bitmap_.Height(); }

Result<std::vector<std::uint8_t>, JpegError> TJPEGImage::Encode(const TBitmap& picture, int quality) {
  if (picture.Empty()) return Err{JpegError::Empty};
  // The rows go to libjpeg as they lie in the bitmap (B,G,R or B,G,R,A), without a copy.
  const bool wide = picture.PixelFormat() == pf32bit;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()) / 2);
  if (!CompressRows(picture.ScanLine(0), static_cast<std::size_t>(picture.BytesPerLine()), picture.Width(),
                    picture.Height(), wide ? 4 : 3, wide ? JCS_EXT_BGRX : JCS_EXT_BGR,
                    quality < 1 ? 1 : (quality > 100 ? 100 : quality), &out))
    return Err{JpegError::InvalidData};
  return out;
}

Result<TBitmap, JpegError> TJPEGImage::Decode(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0) return Err{JpegError::InvalidData};
  struct Ctx {
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
  } ctx;
  // Allocates a zero-filled, tightly packed RGB buffer with no row padding. A failed allocation
  // returns null, so bad_alloc never has to cross libjpeg's C frames.
  DecodeTarget target{[](void* c, int w, int h, std::size_t* stride) -> std::uint8_t* {
                        auto* ctx = static_cast<Ctx*>(c);
                        try {
                          ctx->rgb.assign(static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(h), 0);
                        } catch (const std::bad_alloc&) {
                          return nullptr;
                        }
                        ctx->width = w;
                        ctx->height = h;
                        *stride = static_cast<std::size_t>(w) * 3;
                        return ctx->rgb.data();
                      },
                      &ctx};
  switch (DecompressRgb(data, size, target)) {
    case DecodeStatus::Ok: break;
    case DecodeStatus::TooLarge: return Err{JpegError::TooLarge};
    // A refused allocation reaches callers as TooLarge too.
    case DecodeStatus::Memory: return Err{JpegError::TooLarge};
    case DecodeStatus::Invalid: return Err{JpegError::InvalidData};
  }
  TBitmap bmp(ctx.width, ctx.height, pf24bit);
  // Swaps the first and third byte of each pixel to turn packed R,G,B into the bitmap's B,G,R.
  for (int y = 0; y < ctx.height; ++y) {
    const std::uint8_t* s = ctx.rgb.data() + static_cast<std::size_t>(y) * ctx.width * 3;
    std::uint8_t* d = bmp.ScanLine(y);
    for (int x = 0; x < ctx.width; ++x, s += 3, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  return bmp;
}

Result<std::vector<std::uint8_t>, JpegError> TJPEGImage::Compressed() const {
  // Bytes kept from LoadFromStream are returned as they are, so an unchanged image is saved
  // without re-encoding and quality_ does not apply to it.
  if (!data_.empty()) return data_;
  return Encode(bitmap_, quality_);
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  auto bytes = Compressed();
  if (!bytes) throw EInvalidGraphic(JpegErrorText(bytes.error()));
  stream.WriteBuffer(bytes->data(), static_cast<std::int64_t>(bytes->size()));
}

void TJPEGImage::SaveToFile(const std::string& path) const {
  auto bytes = Compressed();  // compress first, so a failure leaves no file behind
  if (!bytes) throw EInvalidGraphic(JpegErrorText(bytes.error()));
  TFileStream file(path, fmCreate);
  const auto size = static_cast<std::int64_t>(bytes->size());
  if (file.Write(bytes->data(), size) != size) throw EWriteError("Cannot write to file \"" + path + "\"");
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  // Reads in 64 KiB chunks until Read returns zero or less, so the whole rest of the stream is
  // taken as the image.
  for (;;) {
    const std::int64_t n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  auto decoded = Decode(bytes.data(), bytes.size());
  if (!decoded) throw EInvalidGraphic(JpegErrorText(decoded.error()));
  // bitmap_ and data_ change only after a successful decode. On failure the exception leaves both
  // untouched.
  bitmap_ = std::move(*decoded);
  data_ = std::move(bytes);
}

void TJPEGImage::LoadFromFile(const std::string& path) {
  TFileStream file(path, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

}  // namespace tv
