/*
 * Implements TBitmap on top of a TBitmapImage that is handled as a QImage: pf24bit maps to
 * Format_BGR888 and pf32bit to Format_ARGB32, and every pixel accessor reads and writes B,G,R(,A)
 * bytes to match. Any change of size or depth goes through Reallocate or a format conversion.
 * Those paths, the writable ScanLine, SetPixelColor and Assign all drop viewCache_. View then
 * rebuilds that 32-bit copy on demand for 24-bit bitmaps. The canvas is created lazily with a
 * pointer to this bitmap, and only move construction carries it, retargeted, to another object.
 */
#include "framework/graphics/TBitmap.h"

#include <QImage>
#include <algorithm>
#include <cstring>

#include "framework/Exceptions.h"
#include "framework/graphics/BitmapImage.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

namespace {

QImage::Format QtFormat(TPixelFormat pf) {
  // These byte orders match the B,G,R(,A) offsets PixelColor and SetPixelColor use.
  return pf == pf32bit ? QImage::Format_ARGB32 : QImage::Format_BGR888;
}

QImage MakeWhite(int width, int height, TPixelFormat pf) {
  // A zero or negative side gives a null image, which Empty reports as empty.
  if (width <= 0 || height <= 0) return QImage();
  QImage img(width, height, QtFormat(pf));
  if (img.isNull()) throw EOutOfResources("Out of system resources");
  // 0xFF in every byte makes the pixels white and, for 32-bit, fully opaque; row padding is filled
  // too.
  std::memset(img.bits(), 0xFF, static_cast<std::size_t>(img.sizeInBytes()));
  return img;
}

}  // namespace

const char* BmpErrorText(BmpError e) {
  switch (e) {
    case BmpError::Truncated: return "Bitmap data is truncated";
    case BmpError::NotBitmap: return "Not a bitmap";
    case BmpError::UnsupportedHeader: return "Unsupported bitmap header";
    case BmpError::UnsupportedFormat: return "Unsupported bitmap format";
    case BmpError::BadDimensions: return "Invalid bitmap size";
    case BmpError::BadPalette: return "Invalid bitmap palette";
    case BmpError::WriteFailed: return "Bitmap could not be written";
  }
  // Reached only for a value outside the enumerators.
  return "Bitmap image is not valid";
}

TBitmap::TBitmap() : image_(std::make_unique<TBitmapImage>()) {}

TBitmap::TBitmap(int width, int height, TPixelFormat pf) : image_(std::make_unique<TBitmapImage>()), pf_(pf) {
  // Throws EOutOfResources for a side over kMaxSide; the image starts null, so nothing old is
  // copied.
  Reallocate(width, height, pf);
}

TBitmap::TBitmap(const platform::PixelBuffer& pixels) : image_(std::make_unique<TBitmapImage>()), pf_(pf32bit) {
  Reallocate(pixels.width, pixels.height, pf32bit);
  // A buffer holding fewer than width*height pixels leaves the bitmap white at the requested size.
  if (Empty() || pixels.pixels.size() < static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height())) return;
  // The buffer rows are packed, with width pixels each, while QImage rows may be padded, so each
  // row is copied on its own.
  for (int y = 0; y < Height(); ++y)
    std::memcpy(image_->scanLine(y), pixels.pixels.data() + static_cast<std::size_t>(y) * Width(),
                static_cast<std::size_t>(Width()) * 4);
}

TBitmap::TBitmap(platform::PixelBuffer&& pixels) : image_(std::make_unique<TBitmapImage>()), pf_(pf32bit) {
  const std::size_t count = static_cast<std::size_t>(std::max(pixels.width, 0)) *
                            static_cast<std::size_t>(std::max(pixels.height, 0));
  // An empty, short or oversized buffer takes the copying path instead, which throws for an
  // oversized side or leaves the bitmap white or empty; the buffer is not moved from in that case.
  if (count == 0 || pixels.pixels.size() < count || pixels.width > kMaxSide || pixels.height > kMaxSide) {
    *this = TBitmap(static_cast<const platform::PixelBuffer&>(pixels));
    return;
  }
  // The QImage keeps the vector alive and frees it with the last copy of the image.
  auto* owned = new std::vector<std::uint32_t>(std::move(pixels.pixels));
  *image_ = QImage(
      reinterpret_cast<uchar*>(owned->data()), pixels.width, pixels.height,
      static_cast<qsizetype>(pixels.width) * 4, QImage::Format_ARGB32,
      [](void* v) { delete static_cast<std::vector<std::uint32_t>*>(v); }, owned);
  // The buffer is left 0 x 0 to match its moved-from vector.
  pixels.width = pixels.height = 0;
}

// The canvas and view cache are not copied; a new canvas is made the first time Canvas() is
// called.
TBitmap::TBitmap(const TBitmap& other)
    : image_(std::make_unique<TBitmapImage>(*other.image_)),
      pf_(other.pf_),
      alphaFormat_(other.alphaFormat_),
      transparent_(other.transparent_),
      transparentColor_(other.transparentColor_) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  // Goes through Assign, so this bitmap keeps its own canvas.
  if (this != &other) Assign(other);
  return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : image_(std::move(other.image_)),
      pf_(other.pf_),
      alphaFormat_(other.alphaFormat_),
      transparent_(other.transparent_),
      transparentColor_(other.transparentColor_),
      canvas_(std::move(other.canvas_)) {
  // The moved canvas still points at the source, so it is retargeted to draw into this object.
  if (canvas_) canvas_->SetTarget(this);
  // The source is left as a valid empty 24-bit bitmap with no canvas; its transparency and alpha
  // settings are unchanged.
  other.image_ = std::make_unique<TBitmapImage>();
  other.pf_ = pf24bit;
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other) return *this;
  // Unlike move construction, this keeps its own canvas, which already targets this; the source
  // keeps its canvas on its new empty image.
  image_ = std::move(other.image_);
  other.image_ = std::make_unique<TBitmapImage>();
  pf_ = other.pf_;
  alphaFormat_ = other.alphaFormat_;
  transparent_ = other.transparent_;
  transparentColor_ = other.transparentColor_;
  other.pf_ = pf24bit;
  // The cache was built from the replaced image and must not be served by View.
  viewCache_.reset();
  // Our own canvas (and its pen, brush and font) stays with us.
  return *this;
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }
bool TBitmap::Empty() const { return image_->isNull() || Width() == 0 || Height() == 0; }

void TBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Same size returns early, keeping pixels and view cache. A zero side makes the image null, and
  // every pixel is discarded.
  if (width == Width() && height == Height()) return;
  Reallocate(width, height, pf_);
}

// Builds a white image of the new size and depth, converts the old image to that depth, and copies
// the overlapping top-left block. For example, 10x10 24-bit to 5x20 copies 10 rows of 15 bytes and
// leaves rows 10 to 19 white. Pointers from an earlier ScanLine refer to the old image afterwards.
void TBitmap::Reallocate(int width, int height, TPixelFormat pf) {
  // Checked before allocating, so an oversized request leaves the bitmap as it was.
  if (width > kMaxSide || height > kMaxSide) throw EOutOfResources("Out of system resources");
  QImage next = MakeWhite(width, height, pf);
  if (!next.isNull() && !image_->isNull()) {
    QImage old = image_->format() == next.format() ? *image_ : image_->convertToFormat(next.format());
    const int rows = std::min(old.height(), next.height());
    const std::size_t bytes =
        static_cast<std::size_t>(std::min(old.width(), next.width())) * (pf == pf32bit ? 4 : 3);
    for (int y = 0; y < rows; ++y) std::memcpy(next.scanLine(y), old.constScanLine(y), bytes);
  }
  *image_ = std::move(next);
  pf_ = pf;
  viewCache_.reset();
}

void TBitmap::SetPixelFormat(TPixelFormat pf) {
  if (pf == pf_) return;
  // A null image has nothing to convert; only the format is recorded for later allocations.
  if (!image_->isNull()) {
    QImage converted = image_->convertToFormat(QtFormat(pf));
    if (converted.isNull()) throw EOutOfResources("Out of system resources");
    *image_ = std::move(converted);
  }
  pf_ = pf;
  viewCache_.reset();
}

std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= Height()) return nullptr;
  // The caller may write through the pointer, so the 32-bit view copy is dropped. Non-const
  // QImage::scanLine also detaches a shared image, so an image shared by Assign is not written
  // through.
  viewCache_.reset();
  return image_->scanLine(row);
}

// Read-only access leaves the view cache in place.
const std::uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= Height()) return nullptr;
  return image_->constScanLine(row);
}

// This includes the row padding QImage adds, so it can exceed Width() times the pixel size; it is
// 0 for a null image.
int TBitmap::BytesPerLine() const { return image_->isNull() ? 0 : static_cast<int>(image_->bytesPerLine()); }

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return *canvas_;
}

void TBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  *image_ = *source.image_;
  pf_ = source.pf_;
  alphaFormat_ = source.alphaFormat_;
  transparent_ = source.transparent_;
  transparentColor_ = source.transparentColor_;
  viewCache_.reset();
}

bool TBitmap::SamePixels(const TBitmap& other) const {
  if (Width() != other.Width() || Height() != other.Height()) return false;
  // Alpha is compared only when both are 32-bit; a 24-bit and a 32-bit bitmap compare by B, G and
  // R alone.
  const bool alpha = pf_ == pf32bit && other.pf_ == pf32bit;
  const int bppA = pf_ == pf32bit ? 4 : 3;
  const int bppB = other.pf_ == pf32bit ? 4 : 3;
  for (int y = 0; y < Height(); ++y) {
    // In this const method these calls resolve to the const ScanLine, so the view cache survives.
    const std::uint8_t* a = ScanLine(y);
    const std::uint8_t* b = other.ScanLine(y);
    for (int x = 0; x < Width(); ++x, a += bppA, b += bppB) {
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return false;
      if (alpha && a[3] != b[3]) return false;
    }
  }
  return true;
}

TColor TBitmap::TransparentColor() const {
  if (transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clWhite;
  // The default transparent colour is the bottom-left pixel (x 0, row Height-1); an empty bitmap
  // reports clWhite.
  return PixelColor(0, Height() - 1);
}

TColor TBitmap::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return clInvalid;
  const std::uint8_t* p = image_->constScanLine(y) + static_cast<std::size_t>(x) * (pf_ == pf32bit ? 4 : 3);
  // The bytes are stored B,G,R, so they are reversed into RGB(r, g, b).
  return RGB(p[2], p[1], p[0]);
}

void TBitmap::SetPixelColor(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  color = ColorToRGB(color);
  // The writable ScanLine is used, so the view cache is dropped.
  std::uint8_t* p = ScanLine(y) + static_cast<std::size_t>(x) * (pf_ == pf32bit ? 4 : 3);
  p[0] = GetBValue(color);
  p[1] = GetGValue(color);
  p[2] = GetRValue(color);
  // A written 32-bit pixel is always made opaque.
  if (pf_ == pf32bit) p[3] = 0xFF;
}

bool TBitmap::SaveToPng(const std::string& path) const {
  // A null image returns false without trying to write a file.
  return !image_->isNull() && image_->save(QString::fromStdString(path), "PNG");
}

platform::PixelView TBitmap::View() const {
  if (Empty()) return {};
  const QImage* src = image_.get();
  // A 32-bit bitmap exposes its own memory; a 24-bit one is converted once and reused until a
  // change resets the cache.
  if (pf_ != pf32bit) {
    if (!viewCache_) viewCache_ = std::make_unique<TBitmapImage>(image_->convertToFormat(QImage::Format_ARGB32));
    src = viewCache_.get();
  }
  return {src->constBits(), src->width(), src->height(), static_cast<int>(src->bytesPerLine())};
}

void TBitmap::ReleaseView() const { viewCache_.reset(); }

platform::PixelBuffer TBitmap::ToPixelBuffer() const {
  platform::PixelBuffer out;
  if (Empty()) return out;
  // A 24-bit image is converted to ARGB32 first, so the buffer always holds 4-byte pixels.
  QImage img = pf_ == pf32bit ? *image_ : image_->convertToFormat(QImage::Format_ARGB32);
  out.width = img.width();
  out.height = img.height();
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  // Rows are copied without QImage's padding, so the buffer is packed at width pixels per row.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width, img.constScanLine(y),
                static_cast<std::size_t>(out.width) * 4);
  return out;
}

}  // namespace tv
