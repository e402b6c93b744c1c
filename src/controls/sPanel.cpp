/*
 * Paints the skinned panel, then the colour grid built on it, and converts between RRGGBB texts
 * and colour values. TsColorsPanel keeps its entries as texts and turns each into a colour only
 * when painting or when asked for a cell's colour, so entries that do not parse show as black
 * rather than being rejected. Every layout setter goes through GenerateColors, which pads the list
 * and drops a selection that fell outside the grid. Clicks pick a cell through CellAt and
 * SetItemIndex, which raises OnChange.
 */
#include "controls/sPanel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tv {

TsPanel::TsPanel(TComponent* owner) : TsSkinControl<TPanel>(owner, COC_TsPanel, "TsPanel") {}

TsPanel::~TsPanel() = default;

void TsPanel::Paint(TCanvas& canvas) {
  TPanel::Paint(canvas);
  // Runs after the panel's own face, so handlers draw on top of it; the colour grid's cells in
  // turn are drawn after this event.
  RaiseEvent(OnPaint, this, canvas);
}

}  // namespace tv

namespace tv {

TColor HexToColor(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \r\n");
  if (start == std::string::npos) return 0;
  const std::size_t end = text.find_first_of(" \r\n", start);
  // Example: " ff8000h\n" gives the word "ff8000h", which becomes "FF8000" below, the value
  // 0xFF8000, and after the swap 0x0080FF.
  std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!word.empty() && word.back() == 'H') word.pop_back();
  std::uint32_t value = 0;
  for (char c : word) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  // Red comes first in the text, last in the value. Only the three colour bytes count, so a long
  // text never turns into a system colour.
  const std::uint32_t swapped = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
  return static_cast<TColor>(swapped);
}

// The inverse of HexToColor for the low three bytes: 0x0080FF gives "FF8000". Any higher byte of
// the value is not written.
std::string ColorToHex(TColor color) {
  const auto c = static_cast<std::uint32_t>(color);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

TsColorsPanel::TsColorsPanel(TComponent* owner) : TsPanel(owner) {
  SetBounds(Left(), Top(), 140, 60);
  SetTabStop(true);
}

void TsColorsPanel::Loaded() {
  TsPanel::Loaded();
  GenerateColors();
}

void TsColorsPanel::GenerateColors() {
  // While loading, the grid's values are still arriving; Loaded calls this again once they are all
  // set.
  if (ComponentState() & csLoading) return;
  const auto cells = static_cast<std::size_t>(std::max(0, CellCount()));
  // The list only grows: shrinking the grid keeps the extra entries.
  if (colors_.size() < cells) colors_.resize(cells, "FFFFFF");
  // A selection outside the shrunk grid is dropped without raising OnChange.
  if (itemIndex_ >= CellCount()) itemIndex_ = -1;
  Invalidate();
}

void TsColorsPanel::SetColors(const std::vector<std::string>& colors) {
  colors_ = colors;
  GenerateColors();
}

void TsColorsPanel::SetColorEntry(int index, const std::string& text) {
  if (index < 0) return;
  // Entries skipped over are filled with "FFFFFF", so with an empty list, index 3 gives three
  // white entries before the new one.
  if (static_cast<std::size_t>(index) >= colors_.size()) colors_.resize(static_cast<std::size_t>(index) + 1, "FFFFFF");
  colors_[static_cast<std::size_t>(index)] = text;
  GenerateColors();
}

void TsColorsPanel::SetColCount(int value) {
  if (value == colCount_) return;
  colCount_ = std::max(0, value);
  GenerateColors();
}

void TsColorsPanel::SetRowCount(int value) {
  if (value == rowCount_) return;
  rowCount_ = std::max(0, value);
  GenerateColors();
}

void TsColorsPanel::SetItemWidth(int value) {
  if (value == itemWidth_) return;
  itemWidth_ = value;
  GenerateColors();
}

void TsColorsPanel::SetItemHeight(int value) {
  if (value == itemHeight_) return;
  itemHeight_ = value;
  GenerateColors();
}

void TsColorsPanel::SetItemMargin(int value) {
  if (value == itemMargin_) return;
  itemMargin_ = value;
  GenerateColors();
}

void TsColorsPanel::SetItemIndex(int value) {
  // Any out-of-range value, a miss from CellAt among them, becomes -1, so clicking off the cells
  // clears the selection and raises OnChange once.
  if (value < -1 || value >= CellCount()) value = -1;
  if (value == itemIndex_) return;
  itemIndex_ = value;
  Invalidate();
  Change();
}

void TsColorsPanel::Change() { RaiseEvent(OnChange, this); }

TRect TsColorsPanel::CellRect(int index) const {
  if (colCount_ <= 0) return {};
  // Cells run row by row: with the default 5 columns, 21 pixels and a margin of 6, index 7 is row
  // 1, column 2, at left 6 + 27 * 2 = 60 and top 6 + 27 = 33.
  const int r = index / colCount_;
  const int c = index % colCount_;
  const int left = itemMargin_ + (itemWidth_ + itemMargin_) * c;
  const int top = itemMargin_ + (itemHeight_ + itemMargin_) * r;
  return Bounds(left, top, itemWidth_, itemHeight_);
}

int TsColorsPanel::CellAt(int x, int y) const {
  // Grown by the margin, neighbouring cells overlap in the gap between them, and the lower index
  // wins there; with the defaults, x = 30 falls in the gap after cell 0 and picks cell 0.
  for (int i = 0; i < CellCount(); ++i)
    if (CellRect(i).Inflated(itemMargin_, itemMargin_).Contains({x, y})) return i;
  return -1;
}

TColor TsColorsPanel::CellColor(int index) const {
  if (index < 0 || index >= CellCount() || static_cast<std::size_t>(index) >= colors_.size()) return -1;
  return HexToColor(colors_[static_cast<std::size_t>(index)]);
}

void TsColorsPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The guard is checked after each call that can run handlers (the focus change, OnChange); once
  // it is false, the method returns without touching the panel again.
  ComponentGuard guard(this);
  if (CanFocus() && !Focused()) SetFocus();
  if (!guard) return;
  SetItemIndex(CellAt(x, y));
  if (!guard) return;
  TsPanel::MouseDown(button, shift, x, y);
}

void TsColorsPanel::DoEnter() {
  TsPanel::DoEnter();
  Invalidate();
}

void TsColorsPanel::DoExit() {
  TsPanel::DoExit();
  Invalidate();
}

void TsColorsPanel::Paint(TCanvas& canvas) {
  TsPanel::Paint(canvas);
  canvas.Brush().SetStyle(bsSolid);
  for (int i = 0; i < CellCount() && static_cast<std::size_t>(i) < colors_.size(); ++i) {
    canvas.Brush().SetColor(CellColor(i));
    canvas.FillRect(CellRect(i));
  }
  // The selection gets a white ring one pixel out and a black ring two pixels out, so it shows on
  // light and dark cells; a focused panel adds a focus rectangle four pixels out.
  if (itemIndex_ < 0) return;
  const TRect cell = CellRect(itemIndex_);
  canvas.Brush().SetColor(clWhite);
  canvas.FrameRect(cell.Inflated(1, 1));
  canvas.Brush().SetColor(clBlack);
  canvas.FrameRect(cell.Inflated(2, 2));
  if (Focused()) canvas.DrawFocusRect(cell.Inflated(4, 4));
}

}  // namespace tv
