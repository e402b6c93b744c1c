#pragma once
// The colour dialog's window: two palettes, a hue-saturation field, a brightness bar with an arrow,
// hexadecimal, decimal, HSB and RGB fields, a screen colour picker and a preview. Every way of
// choosing a colour ends in ApplyColor, which rewrites the other views; OK accepts the preview's
// colour. The working state lives in the module-level variables below: one dialog at a time.
#include <map>
#include <memory>
#include <optional>

#include "controls/sPanel.h"
#include "framework/dialogs/TDialogForm.h"
#include "framework/graphics/TBitmap.h"

namespace tv {

class TBitBtn;
class TEdit;
class TLabel;
class TSpeedButton;
class TsColorDialog;

// ---- the HSB model (hexcone): hue in degrees 0-360, saturation and brightness 0-1 --------------

struct THsb {
  int Hue = 0;
  double Saturation = 0;
  double Brightness = 0;
};
THsb ColorToHsb(TColor color);
// Bytes rounded to the nearest (ties to even); a hue of 360 counts as 0.
TColor HsbToColor(double hue, double saturation, double brightness);

class TsColorDialogForm : public TDialogForm {
 public:
  static constexpr int kMinWidth = 235;
  static constexpr int kMaxWidth = 541;
  static constexpr int kHeight = 416;

  explicit TsColorDialogForm(TComponent* owner);
  ~TsColorDialogForm() override;
  void AfterConstruction() override;
  // The outer width stays within kMinWidth..kMaxWidth, the outer height at kHeight.
  void SetBounds(int left, int top, int width, int height) override;

  // ---- controls -------------------------------------------------------------------------------
  TLabel* sLabel1 = nullptr;
  TsColorsPanel* MainPal = nullptr;
  TLabel* sLabel2 = nullptr;
  TsColorsPanel* AddPal = nullptr;
  TBitBtn* sBitBtn4 = nullptr;  // "Define colors"
  TSpeedButton* sSpeedButton1 = nullptr;  // screen colour picker
  TEdit* sEditHex = nullptr;
  TLabel* sLabelHex = nullptr;
  TEdit* sEditDecimal = nullptr;
  TLabel* sLabelDecimal = nullptr;
  TBitBtn* sBitBtn1 = nullptr;  // OK
  TBitBtn* sBitBtn2 = nullptr;  // Cancel
  TBitBtn* sBitBtn5 = nullptr;  // Help
  TsPanel* ColorPanel = nullptr;  // hue-saturation field
  TsPanel* GradPanel = nullptr;   // brightness bar
  TsPanel* SelectedPanel = nullptr;  // preview
  TEdit* sHEdit = nullptr;
  TEdit* sSEdit = nullptr;
  TEdit* sVEdit = nullptr;
  TEdit* sREdit = nullptr;
  TEdit* sGEdit = nullptr;
  TEdit* sBEdit = nullptr;
  TLabel* sLabelH = nullptr;
  TLabel* sLabelS = nullptr;
  TLabel* sLabelV = nullptr;
  TLabel* sLabelHUnit = nullptr;
  TLabel* sLabelSUnit = nullptr;
  TLabel* sLabelVUnit = nullptr;
  TLabel* sLabelR = nullptr;
  TLabel* sLabelG = nullptr;
  TLabel* sLabelB = nullptr;
  TBitBtn* sBitBtn3 = nullptr;  // "Add to custom colors set"

  // The component that opened the window (its Color, HelpContext and OnShow).
  TsColorDialog* DialogOwner = nullptr;
  // The field's picture, built once per window.
  const TBitmap& ExtBmp() const { return *extBmp_; }
  // How many times the field's picture was computed (for tests).
  int ExtBmpBuilds() const { return extBmpBuilds_; }
  // The screen picker's window while it is open.
  TForm* PickForm() const { return pickForm_; }
  TsPanel* SamplePanel = nullptr;

  // ---- operations ------------------------------------------------------------------------------
  void LoadDialogTexts();
  void ApplyColor(TColor color);
  void ApplyHueSaturation(int hue, double saturation);
  TColor ColorAtRow(int row) const;
  int GetColorCoord(TColor color) const;
  void EditChanged(TColor color, bool& typingFlag);
  void SyncPaletteSelection();
  // The preview's colour: the result of the dialog.
  TColor SelectedColor() const;
  // The number a numeric field holds (its last valid text).
  double FieldValue(TEdit* field) const;

  // ---- handlers --------------------------------------------------------------------------------
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormPaint(TObject* Sender);
  void ColorPanelPaint(TObject* Sender, TCanvas& Canvas);
  void GradPanelPaint(TObject* Sender, TCanvas& Canvas);
  void SelectedPanelPaint(TObject* Sender, TCanvas& Canvas);
  void ColorPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ColorPanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ColorPanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void GradPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void GradPanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void GradPanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MainPalChange(TObject* Sender);
  void MainPalDblClick(TObject* Sender);
  void AddPalDblClick(TObject* Sender);
  void sEditHexChange(TObject* Sender);
  void sEditHexKeyPress(TObject* Sender, char32_t& Key);
  void sEditDecimalChange(TObject* Sender);
  void sHEditChange(TObject* Sender);
  void sREditChange(TObject* Sender);
  void NumericKeyPress(TObject* Sender, char32_t& Key);
  void sBitBtn1Click(TObject* Sender);
  void sBitBtn2Click(TObject* Sender);
  void sBitBtn3Click(TObject* Sender);
  void sBitBtn4Click(TObject* Sender);
  void sBitBtn5Click(TObject* Sender);
  void sSpeedButton1Click(TObject* Sender);
  void PickFormPaint(TObject* Sender);
  void PickFormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PickFormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PickFormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

  // The arrow strip: right of the bar to the window's right edge, window top to 4 below the bar.
  TRect ArrowStrip() const;

 private:
  void CreateControls();
  void PlaceFieldLabels();
  void CreateExtBmp();
  void SetFieldValue(TEdit* field, double value);
  // Reads a numeric field's text into its value; text that is not a number keeps the old value.
  void ReadField(TEdit* field);
  // Restores the arrow strip and draws the arrow at BarRow.
  void MoveArrow();
  void DrawArrow(TCanvas& canvas);
  bool DialogSkinned() const;
  // Passes a press, move or release in the arrow strip beside the bar to the bar.
  bool InBarStrip(int x, int y) const;
  void BarPress(int row, bool focus);

  std::unique_ptr<TBitmap> extBmp_;
  int extBmpBuilds_ = 0;
  std::optional<TBitmap> stripBackground_;
  std::map<const TEdit*, double> fieldValues_;
  TForm* pickForm_ = nullptr;
};

// ---- dialog state, while a dialog is open ------------------------------------------------------
extern TsColorDialogForm* ColorDialogForm;
extern int DlgHue;
extern double DlgSaturation;
extern double DlgBrightness;
extern TColor BaseColor;
extern int MarkerX;
extern int MarkerY;
extern int BarRow;
extern int NextCustomSlot;
extern bool FieldDragging;
extern bool BarDragging;
extern bool BarChanging;
extern bool ViewsUpdating;
extern bool HexTyping;
extern bool DecimalTyping;
extern bool HsbTyping;
extern bool RgbTyping;
extern std::unique_ptr<TBitmap> ScreenCopy;

}  // namespace tv
