#pragma once
// Internal to src/framework/graphics: a bitmap's pixels are a QImage (Format_BGR888 or
// Format_ARGB32), shared with the painting code, not copied.
#include <QImage>
#include <utility>

#include "framework/graphics/TBitmap.h"

namespace tv {

struct TBitmapImage : QImage {
  TBitmapImage() = default;
  TBitmapImage(const QImage& image) : QImage(image) {}  // NOLINT: implicit on purpose
  TBitmapImage(QImage&& image) : QImage(std::move(image)) {}  // NOLINT
  using QImage::operator=;
};

struct TBitmapAccess {
  // Writable pixels: the platform view cached from them is stale from now on.
  static QImage& Image(TBitmap& b) {
    b.viewCache_.reset();
    return *b.image_;
  }
  static const QImage& Image(const TBitmap& b) { return *b.image_; }
};

inline QImage& ImageOf(TBitmap& b) { return TBitmapAccess::Image(b); }
inline const QImage& ImageOf(const TBitmap& b) { return TBitmapAccess::Image(b); }

}  // namespace tv
