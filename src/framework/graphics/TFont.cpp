// TFont: names, heights and styles, and the family they resolve to here.
#include "framework/graphics/TCanvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <map>

#include "framework/graphics/CanvasSupport.h"

namespace tv {

using namespace canvas_detail;

// ---- TFont --------------------------------------------------------------------------------------

TFont::TFont(const TFont& other) { Assign(other); }
TFont& TFont::operator=(const TFont& other) {
  Assign(other);
  return *this;
}
void TFont::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}
void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}
int TFont::Size() const {
  if (height_ <= 0) return MulDiv(-height_, 72, kPixelsPerInch);
  return -MulDiv(height_, 72, kPixelsPerInch);  // a positive height reads as a negative size
}
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, kPixelsPerInch, 72)); }
void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}
void TFont::SetStyle(TFontStyles s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}
void TFont::SetCharset(int c) {
  if (c == charset_) return;
  charset_ = c;
  Changed();
}
void TFont::Assign(const TFont& other) {
  if (&other == this || SameAs(other)) return;
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Changed();
}
bool TFont::SameAs(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
         charset_ == o.charset_;
}
void TFont::Changed() {
  if (OnChange) OnChange(this);
}

std::string TFont::ResolvedFamily() const {
  // The installed families do not change while the program runs: resolve each name once.
  static std::map<std::string, std::string> cache;
  std::string key;
  for (char ch : name_) key += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string resolved = "DejaVu Sans";
  const QString wanted = ToQ(name_);
  for (const QString& f : QFontDatabase::families())
    if (f.compare(wanted, Qt::CaseInsensitive) == 0) {
      resolved = f.toStdString();
      break;
    }
  // What the font machinery actually renders with (differs only when DejaVu Sans is missing too).
  QFont probe(ToQ(resolved));
  probe.setPixelSize(11);
  resolved = QFontInfo(probe).family().toStdString();
  cache.emplace(key, resolved);
  return resolved;
}

int TFont::PixelSize() const {
  if (height_ < 0) return -height_;
  if (height_ == 0) return 11;
  // A positive height is the cell height (ascent + descent): scale the em to fit.
  QFont probe(ToQ(ResolvedFamily()));
  probe.setPixelSize(100);
  const QFontMetrics fm(probe);
  const int cell = fm.ascent() + fm.descent();
  if (cell <= 0) return height_;
  return std::max(1, height_ * 100 / cell);
}

QFont canvas_detail::QFontOf(const TFont& font) {
  QFont f(ToQ(font.ResolvedFamily()));
  f.setPixelSize(font.PixelSize());
  f.setBold((font.Style() & fsBold) != 0);
  f.setItalic((font.Style() & fsItalic) != 0);
  f.setUnderline((font.Style() & fsUnderline) != 0);
  f.setStrikeOut((font.Style() & fsStrikeOut) != 0);
  f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  f.setKerning(false);
  return f;
}

}  // namespace tv
