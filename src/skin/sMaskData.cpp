/*
 * Parses skin mask references from their text notations into TsMaskData, derives frame sizes and
 * margins from them, detects magenta corners and loads skin pictures. ParseMaskReference picks the
 * notation by the first character ('@' glyph, '^' border, '~' texture, '!' member image), else
 * tries a '#' word form or a bare .BMP name. Fixed-column notations read digits through Field,
 * which throws ESkinLoadError on short or non-numeric text. ComputeMargins on the result marks
 * references whose margins ComputeMaskMargins can fill from the frame size. The frame width and
 * height helpers feed the margin getters and ComputeCornerFlag, and MakeMasterBitmap and
 * DecodeSkinPng turn loaded pictures into 32-bit bitmaps.
 */
#include "skin/sMaskData.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "skin/acSkinPack.h"
#include "skin/sSkinOptions.h"

namespace tv {

namespace {

// Marked noreturn so Field can call it on a failing path without returning a value.
[[noreturn]] void ThrowNotInteger(std::string_view text) {
  throw ESkinLoadError(SkinError::BadValue, "'" + std::string(text) + "' is not a valid integer value");
}

// A 1-based digit field of a positional notation.
int Field(std::string_view value, std::size_t first, std::size_t last) {
  // A value shorter than the field's last column reports its remaining tail (or nothing) as the
  // bad text. Example: a 8-character value asked for columns 7 to 10 reports its last two
  // characters.
  if (value.size() < last) ThrowNotInteger(value.size() >= first ? value.substr(first - 1) : std::string_view());
  const std::string_view text = value.substr(first - 1, last - first + 1);
  auto n = TryStrToInt(text);
  if (!n) ThrowNotInteger(text);
  return *n;
}

// Clamps rather than wraps, so 40000 becomes 32767 and -40000 becomes -32768.
std::int16_t Short(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Empty fields are kept: "a,,b" split on "," gives "a", "", "b", a trailing separator adds a
// trailing empty field, and an empty input gives one empty field, so the result is never empty.
std::vector<std::string_view> Split(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos <= s.size()) {
    const std::size_t sep = s.find_first_of(separators, pos);
    const std::size_t end = sep == std::string_view::npos ? s.size() : sep;
    out.push_back(s.substr(pos, end - pos));
    if (sep == std::string_view::npos) break;
    pos = sep + 1;
  }
  return out;
}

// Comma and blank both separate and empty parts are skipped, so "1, 2" gives two numbers; a
// non-numeric part becomes 0 instead of failing.
std::vector<int> Numbers(std::string_view word) {
  std::vector<int> out;
  for (auto part : Split(word, ", "))
    if (!part.empty()) out.push_back(TryStrToInt(part).value_or(0));
  return out;
}

// Takes the text from the last dot, dot included: "A.B.PNG" gives ".PNG"; a name without a dot
// gives an empty string.
std::string Extension(std::string_view upperName) {
  const std::size_t dot = upperName.rfind('.');
  if (dot == std::string_view::npos) return {};
  return std::string(upperName.substr(dot));
}

}  // namespace

// Matches the extension anywhere in the name, not only at its end, and expects upper-case text.
bool IsJpegName(std::string_view upperValue) {
  return upperValue.find(".JPG") != std::string_view::npos || upperValue.find(".JPEG") != std::string_view::npos;
}

std::optional<TsMaskReference> ParseMaskReference(std::string_view value, const std::string& section,
                                                  const std::string& key) {
  if (value.empty()) return std::nullopt;
  TsMaskReference ref;
  TsMaskData& m = ref.Mask;
  // The prefixed notations keep section and key as given; the '#' and .BMP forms below store them
  // upper-cased.
  m.SectionName = section;
  m.KeyName = key;
  ref.Notation = value.front();
  switch (value.front()) {
    case '@':
      m.Kind = mkGlyph;
      // Columns 2-5, 7-10, 12-15 and 17-20 hold four 4-digit rect values with one separator
      // between each, then one-digit frame count at 22 and row mode at 24.
      m.Rect = {Field(value, 2, 5), Field(value, 7, 10), Field(value, 12, 15), Field(value, 17, 20)};
      m.FrameCount = Short(Field(value, 22, 22));
      m.RowMode = Short(Field(value, 24, 24));
      return ref;
    case '^':
      m.Kind = mkBorder;
      m.Rect = {Field(value, 2, 5), Field(value, 7, 10), Field(value, 12, 15), Field(value, 17, 20)};
      // The '^' form adds four 4-digit margins at columns 22 to 40, then one-digit frame count,
      // row mode, fill mode and uniform margin at 42, 44, 46 and 48.
      m.Margins[0] = Short(Field(value, 22, 25));
      m.Margins[1] = Short(Field(value, 27, 30));
      m.Margins[2] = Short(Field(value, 32, 35));
      m.Margins[3] = Short(Field(value, 37, 40));
      m.FrameCount = Short(Field(value, 42, 42));
      m.RowMode = Short(Field(value, 44, 44));
      m.FillMode = Short(Field(value, 46, 46));
      m.UniformMargin = Short(Field(value, 48, 48));
      // Margins all written as zero ask for them to be derived from the frame size.
      ref.ComputeMargins = m.Margins[0] == 0 && m.Margins[1] == 0 && m.Margins[2] == 0 && m.Margins[3] == 0;
      return ref;
    case '~':
      m.Kind = mkTexture;
      m.Rect = {Field(value, 2, 5), Field(value, 7, 10), Field(value, 12, 15), Field(value, 17, 20)};
      // Two-digit fill mode; the row mode digit is optional, so a value shorter than 25 characters
      // leaves 0 instead of throwing.
      m.FillMode = Short(Field(value, 22, 23));
      m.RowMode = value.size() < 25 ? 0 : Short(Field(value, 25, 25));
      m.FrameCount = 1;
      return ref;
    case '!': {
      // The '!' form is name!frames!rows!kind!left!top!right!bottom!fill; fields[0] always exists
      // because Split never returns an empty list, and missing or non-numeric fields read as 0.
      auto fields = Split(value.substr(1), "!");
      const std::string name(fields[0]);
      const std::string ext = Extension(UpperCaseAscii(name));
      // Only BMP and PNG member names are accepted; any other extension gives no reference.
      if (ext != ".BMP" && ext != ".PNG") return std::nullopt;
      auto num = [&](std::size_t i) { return i < fields.size() ? TryStrToInt(fields[i]).value_or(0) : 0; };
      ref.From = TsMaskReference::Source::Member;
      ref.ImageName = name;
      ref.WholeImage = true;
      m.FrameCount = Short(num(1));
      m.RowMode = Short(num(2));
      m.Kind = static_cast<std::uint8_t>(std::clamp(num(3), 0, 4));
      for (int i = 0; i < 4; ++i) m.Margins[i] = Short(num(4 + static_cast<std::size_t>(i)));
      // Margins are derived only when no margin field exists at all; even one given margin field
      // counts as given.
      ref.ComputeMargins = fields.size() < 5;
      // Fill mode defaults to 1 unless a ninth field is present.
      m.FillMode = fields.size() > 8 ? Short(num(8)) : 1;
      return ref;
    }
    default:
      break;
  }
  m.SectionName = UpperCaseAscii(section);
  m.KeyName = UpperCaseAscii(key);
  // A lone "#" skips this form and, holding no .BMP, ends with no reference.
  if (value.find('#') != std::string_view::npos && value != "#") {
    // Words are separated by blanks; a parenthesised group is one word.
    std::vector<std::string_view> words;
    // Blanks separate words, a parenthesised group is one word, stray ')' are skipped and an
    // unclosed '(' takes the rest: "# (0,0,30,30) (3,1)" gives "#", "0,0,30,30" and "3,1".
    std::size_t i = 0;
    while (i < value.size()) {
      if (value[i] == ' ' || value[i] == ')') {
        ++i;
      } else if (value[i] == '(') {
        const std::size_t close = value.find(')', i + 1);
        const std::size_t end = close == std::string_view::npos ? value.size() : close;
        words.push_back(value.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        const std::size_t end = value.find_first_of(" ()", i);
        words.push_back(value.substr(i, (end == std::string_view::npos ? value.size() : end) - i));
        i = end == std::string_view::npos ? value.size() : end;
      }
    }
    // The first word is not examined; the second must hold four rect numbers and the third at
    // least frame count and row mode.
    if (words.size() < 3) return std::nullopt;
    auto rect = Numbers(words[1]);
    auto params = Numbers(words[2]);
    if (rect.size() < 4 || params.size() < 2) return std::nullopt;
    ref.Notation = '#';
    m.Kind = mkBorder;
    m.Rect = {rect[0], rect[1], rect[2], rect[3]};
    // Frame count is at least 1 and row mode and uniform margin never below 0; fill mode defaults
    // to 1.
    m.FrameCount = Short(std::max(1, params[0]));
    m.RowMode = Short(std::max(0, params[1]));
    m.UniformMargin = Short(params.size() > 2 ? std::max(0, params[2]) : 0);
    m.FillMode = Short(params.size() > 3 ? params[3] : 1);
    ref.ComputeMargins = true;
    return ref;
  }
  // A bare name containing .BMP anywhere becomes a whole member image with three frames and row
  // mode 1, so each frame is the upper half of the picture.
  if (UpperCaseAscii(std::string(value)).find(".BMP") != std::string::npos) {
    ref.Notation = 'B';
    ref.From = TsMaskReference::Source::Member;
    ref.ImageName = std::string(value);
    ref.WholeImage = true;
    m.Kind = mkBorder;
    m.FrameCount = 3;
    m.RowMode = 1;
    ref.ComputeMargins = true;
    return ref;
  }
  return std::nullopt;
}

void ComputeMaskMargins(TsMaskData& m) {
  // A uniform margin overrides all four sides.
  if (m.UniformMargin != 0) {
    for (auto& margin : m.Margins) margin = m.UniformMargin;
    return;
  }
  // Otherwise a third of one frame: a Rect 90 wide and 60 high with 3 frames and row mode 1 (two
  // rows) gives left and right 90 / 9 = 10, top and bottom 60 / 6 = 10.
  const int frames = std::max<int>(1, m.FrameCount);
  const int rows = std::max<int>(1, m.RowMode + 1);
  m.Margins[0] = m.Margins[2] = Short(m.Rect.Width() / (frames * 3));
  m.Margins[1] = m.Margins[3] = Short(m.Rect.Height() / (rows * 3));
}

int MaskFrameWidth(const TsMaskData& m) {
  // Example: 90 wide with 3 frames gives 30; a zero or negative frame count gives 0.
  if (m.FrameCount >= 2) return m.Rect.Width() / m.FrameCount;
  if (m.FrameCount == 1) return m.Rect.Width();
  return 0;
}

int MaskFrameHeight(const TsMaskData& m) {
  // Row mode 0 uses the whole height, 1 half of it, n above 1 a share of n + 1 rows; a negative
  // mode gives 0.
  if (m.RowMode == 0) return m.Rect.Height();
  if (m.RowMode == 1) return m.Rect.Height() / 2;
  if (m.RowMode > 1) return m.Rect.Height() / (m.RowMode + 1);
  return 0;
}

namespace {
int Effective(int own, int uniform, int whole) {
  // The first positive of own margin and uniform margin, else the whole frame size, so that side
  // spans the entire frame.
  if (own > 0) return own;
  if (uniform > 0) return uniform;
  return whole;
}
}  // namespace

int MaskLeftMargin(TsMaskData& m) {
  // Unlike the other getters this one writes back a frame count of 1 for 0, so a zero-frame mask
  // yields its full width instead of 0.
  if (m.FrameCount == 0) m.FrameCount = 1;
  return Effective(m.Margins[0], m.UniformMargin, MaskFrameWidth(m));
}
int MaskTopMargin(const TsMaskData& m) { return Effective(m.Margins[1], m.UniformMargin, MaskFrameHeight(m)); }
int MaskRightMargin(const TsMaskData& m) { return Effective(m.Margins[2], m.UniformMargin, MaskFrameWidth(m)); }
int MaskBottomMargin(const TsMaskData& m) {
  return Effective(m.Margins[3], m.UniformMargin, MaskFrameHeight(m));
}

std::int16_t ComputeCornerFlag(const TsMaskData& m, const TBitmap* master) {
  // This section and key pair always gets flag 2, before any pixel is looked at.
  if (m.SectionName == "BUTTON_HUGE" && m.KeyName == "BORDERSMASK") return 2;
  if (m.Rect.Height() == 0) return 0;
  const TBitmap* image = m.Image ? m.Image.get() : master;
  // Only 32-bit pictures are scanned; anything else reports no magenta corners.
  if (!image || image->Empty() || image->PixelFormat() != pf32bit) return 0;
  const int l = m.Rect.Left;
  const int t = m.Rect.Top;
  const int w = MaskFrameWidth(m);
  const int h = MaskFrameHeight(m);
  // Areas are clipped to the image, so a corner on the image's last row or column is seen too.
  const int maxX = image->Width();
  const int maxY = image->Height();
  auto scan = [&](int x0, int x1, int y0, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, maxX);
    y1 = std::min(y1, maxY);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = image->ScanLine(y);
      for (int x = x0; x < x1; ++x) {
        std::uint32_t px;
        std::memcpy(&px, row + 4 * x, 4);
        // On a little-endian host this is magenta with alpha 0, the form MakeMasterBitmap leaves
        // magenta pixels in.
        if (px == 0x00FF00FFu) return true;
      }
    }
    return false;
  };
  const int ml = m.Margins[0], mt = m.Margins[1], mr = m.Margins[2], mb = m.Margins[3];
  // The corners use the raw Margins, not the effective ones, so a side whose margin is 0 scans an
  // empty area.
  if (scan(l, l + ml, t, t + mt) || scan(l + w - mr, l + w, t, t + mt) || scan(l, l + ml, t + h - mb, t + h) ||
      scan(l + w - mr, l + w, t + h - mb, t + h))
    return 1;
  return 0;
}

void MakeMasterBitmap(TBitmap& bitmap) {
  // Only a non-32-bit bitmap is converted and given alpha (0 for exact magenta, 255 otherwise); a
  // 32-bit one keeps its alpha.
  if (bitmap.PixelFormat() != pf32bit) {
    bitmap.SetPixelFormat(pf32bit);
    for (int y = 0; y < bitmap.Height(); ++y) {
      std::uint8_t* p = bitmap.ScanLine(y);
      for (int x = 0; x < bitmap.Width(); ++x, p += 4)
        p[3] = (p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF) ? 0 : 0xFF;
    }
  }
  bitmap.SetTransparent(true);
  bitmap.SetTransparentColor(clFuchsia);
}

TBitmap DecodeSkinPng(const std::uint8_t* data, std::size_t size, bool premultiply) {
  png_image image;
  // The simplified libpng interface needs the structure zeroed and its version set before reading.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size))
    throw ESkinLoadError(SkinError::BadImage, std::string("Invalid PNG image: ") + image.message);
  // Set after the header is read so the decode delivers BGRA bytes, the order the bitmap's rows
  // use.
  image.format = PNG_FORMAT_BGRA;
  // Deflate packs at most 1032 bytes into one and a pixel takes at least one bit, so a picture
  // larger than this cannot be in the data: refuse it before allocating for it.
  const std::uint64_t area = std::uint64_t{image.width} * image.height;
  // Example: 100 bytes of data refuse 1000 x 1000 pixels, since 1000000 / 8256 = 121 exceeds 100.
  if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(TBitmap::kMaxSide) ||
      image.height > static_cast<png_uint_32>(TBitmap::kMaxSide) || area / (8 * 1032) > size) {
    png_image_free(&image);
    throw ESkinLoadError(SkinError::BadImage, "Invalid PNG image: bad dimensions");
  }
  TBitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height), pf32bit);
  // Stride 0 asks for tightly packed rows, matching the width * 4 row offsets copied below.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw ESkinLoadError(SkinError::BadImage, "Invalid PNG image: " + message);
  }
  const int width = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* dst = bitmap.ScanLine(y);
    std::memcpy(dst, pixels.data() + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x, dst += 4) {
      // Fully transparent white becomes transparent black even when no premultiplying is asked
      // for.
      if (dst[0] == 0xFF && dst[1] == 0xFF && dst[2] == 0xFF && dst[3] == 0) {
        dst[0] = dst[1] = dst[2] = 0;
      } else if (premultiply) {
        const unsigned a = dst[3];
        // Divides by 256, so even full alpha darkens slightly: 255 * 255 / 256 = 254.
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>(dst[c] * a / 256);
      }
    }
  }
  bitmap.SetAlphaFormat(premultiply ? afPremultiplied : afDefined);
  return bitmap;
}

}  // namespace tv
