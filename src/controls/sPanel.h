#pragma once
// The skinned panel: a panel that carries skin data and raises OnPaint on the canvas it painted,
// so owners can draw content over the panel's face.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/sSkinControl.h"
#include "framework/controls/TPanel.h"

namespace tv {

using TsPaintEvent = std::function<void(TObject* Sender, TCanvas& Canvas)>;

class TsPanel : public TsSkinControl<TPanel> {
 public:
  explicit TsPanel(TComponent* owner);
  ~TsPanel() override;

  // Raised after the panel's face is painted, on the same canvas.
  TsPaintEvent OnPaint;

  void Paint(TCanvas& canvas) override;
};

}  // namespace tv

namespace tv {

// A grid of colour cells, ColCount x RowCount, each ItemWidth x ItemHeight with ItemMargin before
// it on the left and on top. Colors holds the entries row by row as RRGGBB texts; missing entries
// are filled with "FFFFFF", entries beyond the grid are kept but neither shown nor selectable.
class TsColorsPanel : public TsPanel {
 public:
  explicit TsColorsPanel(TComponent* owner);

  const std::vector<std::string>& Colors() const { return colors_; }
  void SetColors(const std::vector<std::string>& colors);
  // Changes one entry (extends the list when needed) and repaints.
  void SetColorEntry(int index, const std::string& text);
  int ColCount() const { return colCount_; }
  void SetColCount(int value);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int value);
  int ItemWidth() const { return itemWidth_; }
  void SetItemWidth(int value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value);
  int ItemMargin() const { return itemMargin_; }
  void SetItemMargin(int value);
  int ItemIndex() const { return itemIndex_; }
  // Raises OnChange and repaints when the selection changes; out-of-grid values select nothing.
  void SetItemIndex(int value);

  // The cell's rectangle in client coordinates.
  TRect CellRect(int index) const;
  // The first cell (index order) whose rectangle grown by ItemMargin holds the point, or -1.
  int CellAt(int x, int y) const;
  // The colour of a cell (0x00BBGGRR), or -1 outside the grid.
  TColor CellColor(int index) const;
  int CellCount() const { return colCount_ * rowCount_; }

  // Fills the list up to the grid's size and repaints.
  void GenerateColors();

  TNotifyEvent OnChange;
  virtual void Change();

  void Paint(TCanvas& canvas) override;

 protected:
  void Loaded() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  std::vector<std::string> colors_;
  int colCount_ = 5;
  int rowCount_ = 2;
  int itemWidth_ = 21;
  int itemHeight_ = 21;
  int itemMargin_ = 6;
  int itemIndex_ = -1;
};

// RRGGBB text and 0x00BBGGRR values: the first word of the text (blanks, CR and LF end it),
// upper-cased, one trailing "H" dropped, read as hexadecimal; any other character gives 0. Then the
// first and third bytes are swapped.
TColor HexToColor(const std::string& text);
// Six upper-case hexadecimal digits, red first.
std::string ColorToHex(TColor color);

}  // namespace tv
