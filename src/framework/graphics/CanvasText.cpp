// TCanvas: text output and DrawText layout.
#include "framework/graphics/TCanvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <vector>

#include "framework/graphics/CanvasSupport.h"

namespace tv {

using namespace canvas_detail;

// ---- text ---------------------------------------------------------------------------------------

TSize TCanvas::TextExtent(const std::string& text) const {
  // Height is ascent plus descent with no leading, the same box TextOut fills and the line height
  // DrawText uses.
  const QFontMetrics fm(QFontOf(font_));
  return {fm.horizontalAdvance(ToQ(text)), fm.ascent() + fm.descent()};
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  // The extent is measured even when nothing gets drawn, because the pen position below needs its
  // width.
  const TSize ext = TextExtent(text);
  if (target_ && !target_->Empty() && !text.empty()) {
    const TRect clip = DeviceClip();
    if (!clip.IsEmpty()) {
      ScopedPainter p(target_, clip, origin_);
      const QFont f = QFontOf(font_);
      // The background covers exactly the measured box with its top-left at (x, y), unless the
      // brush is clear.
      if (brush_.Style() != bsClear) p->fillRect(QRect(x, y, ext.cx, ext.cy), ToQColor(brush_.Color()));
      p->setFont(f);
      p->setPen(ToQColor(font_.Color()));
      // drawText positions by baseline, so the ascent is added to turn the caller's top y into a
      // baseline.
      p->drawText(QPoint(x, y + QFontMetrics(f).ascent()), ToQ(text));
    }
  }
  // The pen moves to the right end of the text on the same row, even when there was no target, no
  // text or no visible clip.
  penPos_ = {x + ext.cx, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  if (!target_ || target_->Empty()) return;
  // The clip is the canvas clip narrowed to rect, moved into device coordinates; x and y are not
  // tied to rect, so text past its edges is cut off.
  const TRect clip = IntersectRect(DeviceClip(), rect.Offsetted(origin_.X, origin_.Y));
  if (clip.IsEmpty()) return;
  ScopedPainter p(target_, clip, origin_);
  // The whole rect is filled before the empty-text check, so an empty string still paints the
  // background.
  if (brush_.Style() != bsClear) p->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(brush_.Color()));
  if (text.empty()) return;
  const QFont f = QFontOf(font_);
  p->setFont(f);
  p->setPen(ToQColor(font_.Color()));
  p->drawText(QPoint(x, y + QFontMetrics(f).ascent()), ToQ(text));
}

namespace {

// A line of DrawText output: its text without the prefix marks, and the underlined character.
struct TextLine {
  QString text;
  // Index into text of the character to underline; -1 when there is none.
  int underline = -1;
};

// Each '&' is dropped and the character after it is kept and marked for underline; "&&" yields one
// literal '&' with no mark, and a lone '&' at the end stays as it is. If several are marked, the
// last one wins: "&File" gives "File" with underline 0, and "A&&B" gives "A&B" with none.
TextLine StripPrefix(const QString& s, bool noPrefix) {
  TextLine line;
  if (noPrefix) {
    line.text = s;
    return line;
  }
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
      ++i;
      if (s[i] != QLatin1Char('&')) line.underline = static_cast<int>(line.text.size());
    }
    line.text += s[i];
  }
  return line;
}

QString Ellipsize(const QFontMetrics& fm, const QString& text, int width) {
  // Text that already fits comes back unchanged. Otherwise characters are chopped from the end
  // until the rest plus "..." fits, and if nothing fits the result is "..." alone.
  if (fm.horizontalAdvance(text) <= width) return text;
  const QString dots = QStringLiteral("...");
  QString prefix = text;
  while (!prefix.isEmpty() && fm.horizontalAdvance(prefix + dots) > width) {
    prefix.chop(1);
    if (!prefix.isEmpty() && prefix.back().isLowSurrogate()) prefix.chop(1);
  }
  return prefix + dots;
}

}  // namespace

// Returns the height of the laid-out text, lineHeight times the number of lines. Empty text still
// counts as one empty line, so the result is never zero.
int TCanvas::DrawText(const std::string& text, TRect& rect, UINT format) {
  const QFont f = QFontOf(font_);
  const QFontMetrics fm(f);
  const int lineHeight = fm.ascent() + fm.descent();
  const bool single = (format & DT_SINGLELINE) != 0;
  // With DT_SINGLELINE, DT_WORDBREAK is ignored.
  const bool wrap = (format & DT_WORDBREAK) != 0 && !single;
  const int maxWidth = rect.Width();

  QString all = ToQ(text);
  // Each tab becomes a fixed eight spaces; there are no tab stops.
  if (format & DT_EXPANDTABS) all.replace(QLatin1Char('\t'), QStringLiteral("        "));
  QStringList paragraphs;
  if (single) {
    // In single-line mode every line break, CRLF included, becomes one space, so the whole text is
    // one paragraph.
    all.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    paragraphs << all;
  } else {
    // CRLF and lone CR are turned into LF before splitting, so each kind of break ends a paragraph
    // exactly once.
    paragraphs = all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
  }
  std::vector<TextLine> lines;
  for (const QString& para : paragraphs) {
    TextLine whole = StripPrefix(para, (format & DT_NOPREFIX) != 0);
    // Only a paragraph kept whole keeps its underline mark; lines produced by wrapping get -1.
    if (!wrap || fm.horizontalAdvance(whole.text) <= maxWidth) {
      lines.push_back(whole);
      continue;
    }
    // Greedy word wrap; a word longer than the width stays on its own line.
    const QStringList words = whole.text.split(QLatin1Char(' '));
    QString current;
    for (const QString& w : words) {
      const QString candidate = current.isEmpty() ? w : current + QLatin1Char(' ') + w;
      // The first word of a line is always taken, even when it is wider than maxWidth.
      if (!current.isEmpty() && fm.horizontalAdvance(candidate) > maxWidth) {
        lines.push_back({current, -1});
        current = w;
      } else {
        current = candidate;
      }
    }
    lines.push_back({current, -1});
  }
  // Ellipsis is applied to every line after wrapping, wrapped pieces included.
  if ((format & DT_END_ELLIPSIS) != 0)
    for (TextLine& l : lines) l.text = Ellipsize(fm, l.text, maxWidth);

  int widest = 0;
  for (const TextLine& l : lines) widest = std::max(widest, fm.horizontalAdvance(l.text));
  const int total = lineHeight * static_cast<int>(lines.size());
  // DT_CALCRECT keeps Left and Top, sets Right and Bottom from the widest line and the total
  // height, and draws nothing. For example, three lines at lineHeight 16 give Bottom = Top + 48.
  if (format & DT_CALCRECT) {
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + total;
    return total;
  }
  if (!target_ || target_->Empty()) return total;

  int y = rect.Top;
  // Vertical placement applies only to single-line text, and DT_BOTTOM wins when both flags are
  // set. With a rect height of 30 and a lineHeight of 16, DT_VCENTER gives y = Top + 7.
  if (single && (format & DT_VCENTER)) y = rect.Top + (rect.Height() - lineHeight) / 2;
  if (single && (format & DT_BOTTOM)) y = rect.Bottom - lineHeight;
  TRect clip = DeviceClip();
  // DT_NOCLIP leaves only the device clip, so lines may spill outside rect.
  if (!(format & DT_NOCLIP)) clip = IntersectRect(clip, rect.Offsetted(origin_.X, origin_.Y));
  if (clip.IsEmpty()) return total;
  ScopedPainter p(target_, clip, origin_);
  p->setFont(f);
  const QColor textColor = ToQColor(font_.Color());
  for (const TextLine& l : lines) {
    const int w = fm.horizontalAdvance(l.text);
    int x = rect.Left;
    // A line wider than rect gives a negative offset, so centred text starts left of rect.Left.
    if (format & DT_CENTER) x = rect.Left + (rect.Width() - w) / 2;
    else if (format & DT_RIGHT) x = rect.Right - w;
    // The background is painted per line, only behind that line's own text box.
    if (brush_.Style() != bsClear) p->fillRect(QRect(x, y, w, lineHeight), ToQColor(brush_.Color()));
    p->setPen(textColor);
    p->drawText(QPoint(x, y + fm.ascent()), l.text);
    // The underline is a 1-pixel bar one row below the baseline, as wide as the advance of the
    // marked character. The bound check skips it when an ellipsis has shortened the text past the
    // mark.
    if (l.underline >= 0 && l.underline < l.text.size()) {
      const int ux = x + fm.horizontalAdvance(l.text.left(l.underline));
      const int uw = fm.horizontalAdvance(l.text.mid(l.underline, 1));
      p->fillRect(QRect(ux, y + fm.ascent() + 1, uw, 1), textColor);
    }
    y += lineHeight;
  }
  return total;
}

}  // namespace tv
