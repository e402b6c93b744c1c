/*
 * Runs the skinned colour dialog: a hue/saturation field, a brightness bar, two palettes, hex,
 * decimal, HSB and RGB fields, and a screen colour picker. Palette clicks, typed fields, bar
 * presses and picks end in ApplyColor, and field drags end in ApplyHueSaturation; both rewrite
 * every view. ViewsUpdating makes the fields' OnChange handlers ignore those writes, and the
 * *Typing flags keep the field being typed in untouched. Dialog state sits in namespace-scope
 * globals that FormCreate resets, so every form instance shares it. The field picture is built
 * once into extBmp_, while the bar is rebuilt from BarRamp on each paint.
 */
#include "controls/sColorDialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "controls/sBitBtn.h"
#include "controls/sDialogs.h"
#include "controls/sEdit.h"
#include "controls/sLabel.h"
#include "controls/sStrings.h"
#include "framework/Application.h"
#include "framework/Screen.h"
#include "framework/controls/Look.h"
#include "framework/controls/TBitBtn.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TLabel.h"
#include "framework/controls/TSpeedButton.h"
#include "platform/Platform.h"
#include "skin/sSkinManager.h"

namespace tv {

// Cleared by the destructor when it points at the form being destroyed.
TsColorDialogForm* ColorDialogForm = nullptr;
// Hue of the chosen colour in whole degrees; saturation and brightness below are 0..1, and
// BaseColor is that hue and saturation at full brightness, the colour the bar passes through.
int DlgHue = 0;
double DlgSaturation = 0;
double DlgBrightness = 0;
TColor BaseColor = 0;
// Centre of the ring marker, in field pixels.
int MarkerX = 0;
int MarkerY = 0;
// Bar row the arrow points at.
int BarRow = 0;
// Custom palette slot the next Add press writes to when no custom cell is selected.
int NextCustomSlot = 0;
// A drag in the field or the bar is under way; BarChanging marks an ApplyColor coming from the
// bar, which keeps hue and saturation and moves only brightness.
bool FieldDragging = false;
bool BarDragging = false;
bool BarChanging = false;
// True while the form itself writes the fields, so their OnChange handlers return at once.
bool ViewsUpdating = false;
// Set while the user types in that field, so ApplyColor leaves its text as typed.
bool HexTyping = false;
bool DecimalTyping = false;
bool HsbTyping = false;
bool RgbTyping = false;
// Snapshot of the whole screen while the picker is open; reset when it closes.
std::unique_ptr<TBitmap> ScreenCopy;

namespace {

// 48 cells filling the main palette's 8 by 6 grid, as hex text.
const std::array<const char*, 48> kMainColors = {
    "8080FF", "80FFFF", "80FF80", "80FF00", "FFFF80", "FF8000", "C080FF", "FF80FF",  //
    "0000FF", "00FFFF", "00FF80", "40FF00", "FFFF00", "C08000", "C08080", "FF00FF",  //
    "404080", "4080FF", "00FF00", "808000", "804000", "FF8080", "400080", "8000FF",  //
    "000080", "0080FF", "008000", "408000", "FF0000", "A00000", "800080", "FF0080",  //
    "000040", "004080", "004000", "004040", "800000", "400000", "400040", "800040",  //
    "000000", "008080", "408080", "808080", "808040", "C0C0C0", "400040", "FFFFFF",
};

// One byte of a colour: shift 0 is read as red, 8 as green and 16 as blue throughout this file.
int Channel(TColor c, int shift) { return static_cast<int>((static_cast<std::uint32_t>(c) >> shift) & 0xFF); }

// Rounds under the current rounding mode (to nearest by default) and clamps to 0..255.
std::uint8_t RoundByte(double v) {
  const double r = std::nearbyint(v);
  return static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

double Clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The running values of the brightness bar, row by row: from white down to the base colour in the
// upper part, then down to black. The lower part's steps come from the last upper row, or from the
// base colour itself when `stepsFromBase` is set.
std::vector<std::array<double, 3>> BarRamp(TColor base, int height, bool stepsFromBase) {
  // Example for height 260 and base 255,0,0: half 130, green and blue fall 255/130 ≈ 1.96 per row
  // over 129 upper rows to about 1.96, then all channels fall to black over the 131 lower rows.
  std::vector<std::array<double, 3>> rows;
  const int half = height / 2;
  // Heights below 2 give an empty ramp, which callers treat as white or draw nothing for.
  if (half <= 0) return rows;
  const std::array<double, 3> b = {double(Channel(base, 0)), double(Channel(base, 8)), double(Channel(base, 16))};
  std::array<double, 3> v = {255, 255, 255};
  std::array<double, 3> step;
  for (int k = 0; k < 3; ++k) step[k] = (255 - b[k]) / half;
  // For an even height the upper part has one row less than half, so it stops about one step short
  // of the base colour: 260 gives 129 upper rows.
  const int upper = (height - 1) / 2;
  rows.reserve(static_cast<std::size_t>(height));
  for (int row = 0; row < upper; ++row) {
    for (int k = 0; k < 3; ++k) v[k] -= step[k];
    rows.push_back(v);
  }
  // The lower part overshoots slightly: a red of 255 falling 1.96 for 131 rows ends near -2, which
  // RoundByte clamps to 0.
  for (int k = 0; k < 3; ++k) step[k] = (stepsFromBase ? b[k] : v[k]) / half;
  for (int row = upper; row < height; ++row) {
    for (int k = 0; k < 3; ++k) v[k] -= step[k];
    rows.push_back(v);
  }
  return rows;
}

// A pixel of a 32-bit picture's row.
void PutPixel(std::uint8_t* row, int x, TColor c) {
  // Blue, green, red, then an opaque alpha in each 4-byte pixel.
  row[4 * x + 0] = static_cast<std::uint8_t>(Channel(c, 16));
  row[4 * x + 1] = static_cast<std::uint8_t>(Channel(c, 8));
  row[4 * x + 2] = static_cast<std::uint8_t>(Channel(c, 0));
  row[4 * x + 3] = 255;
}

TColor RowColor(const std::array<double, 3>& v) { return RGB(RoundByte(v[0]), RoundByte(v[1]), RoundByte(v[2])); }

// A number in a field's text (blanks around it allowed); nothing when it holds none.
std::optional<double> ParseNumber(const std::string& text) {
  // Only spaces count as blanks; an empty or all-space text yields nothing.
  std::size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return std::nullopt;
  const std::size_t b = text.find_last_not_of(' ');
  std::string t = text.substr(a, b - a + 1);
  // A decimal comma reads as a point, so "12,5" gives 12.5.
  std::replace(t.begin(), t.end(), ',', '.');
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Trailing junk, infinity or NaN reject the text, so ReadField keeps the field's last good
  // value.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FormatWhole(double v) {
  char buf[32];
  // No decimals; anything rounding to 0 prints as "0", so -0.4 does not show as "-0".
  std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(v) == 0 ? 0.0 : v);
  return buf;
}

// A double truncated towards zero into the 32-bit range.
std::int64_t Truncate(double v) {
  // The range spans int32 minimum to uint32 maximum, so a colour may be typed signed or unsigned:
  // 1e12 gives 4294967295 and -7.9 gives -7.
  constexpr double lo = double(std::numeric_limits<std::int32_t>::min());
  constexpr double hi = double(std::numeric_limits<std::uint32_t>::max());
  return static_cast<std::int64_t>(std::trunc(std::clamp(v, lo, hi)));
}

template <class T>
T* Place(TsColorDialogForm* form, const char* name, int left, int top, int width, int height) {
  // Each control is owned and parented by the form, named and placed in one call.
  T* c = Create<T>(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(left, top, width, height);
  return c;
}

TLabel* PlaceLabel(TsColorDialogForm* form, const char* name, const char* caption) {
  // Position is left to the caller; field labels are placed by PlaceFieldLabels once they have
  // sized to their captions.
  auto* l = Create<TsLabel>(form);
  l->SetName(name);
  l->SetParent(form);
  l->SetCaption(caption);
  return l;
}

}  // namespace

// ---- the HSB model -------------------------------------------------------------------------------

THsb ColorToHsb(TColor color) {
  // Brightness is the largest channel over 255 and saturation the spread over the largest:
  // 255,128,0 gives brightness 1, saturation 1 and hue 60·128/255 ≈ 30.
  const int r = Channel(color, 0), g = Channel(color, 8), b = Channel(color, 16);
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  THsb out;
  out.Brightness = mx / 255.0;
  out.Saturation = mx == 0 ? 0.0 : double(mx - mn) / mx;
  // Greys and black keep hue 0.
  if (out.Saturation == 0) return out;
  const double d = mx - mn;
  double hue;
  if (r == mx)
    hue = 60.0 * (g - b) / d;
  else if (g == mx)
    hue = 120.0 + 60.0 * (b - r) / d;
  else
    hue = 240.0 + 60.0 * (r - g) / d;
  if (hue < 0) hue += 360;
  out.Hue = static_cast<int>(std::nearbyint(hue));
  // Rounding can reach 360 (from 359.6, say), which wraps to 0.
  if (out.Hue >= 360) out.Hue -= 360;
  return out;
}

// Standard six-sector HSB to RGB; hue 30, saturation 1, brightness 1 gives i 0, f 0.5, t 127.5, so
// RGB 255,128,0 once rounded to even.
TColor HsbToColor(double hue, double saturation, double brightness) {
  const double v = Clamp255(brightness * 255);
  if (saturation == 0) return RGB(RoundByte(v), RoundByte(v), RoundByte(v));
  // Hue wraps into 0..360, negatives too: -30 becomes 330.
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360;
  const double h = hue / 60;
  const int i = static_cast<int>(h);
  const double f = h - i;
  const double p = Clamp255((1 - saturation) * v);
  const double q = Clamp255((1 - saturation * f) * v);
  const double t = Clamp255((1 - saturation * (1 - f)) * v);
  double r, g, b;
  switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return RGB(RoundByte(r), RoundByte(g), RoundByte(b));
}

// ---- the window --------------------------------------------------------------------------------

TsColorDialogForm::TsColorDialogForm(TComponent* owner) : TDialogForm(owner) {
  // Fixed client size; the controls are all built before the form's handlers are hooked up.
  SetName("sColorDialogForm");
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  SetClientWidth(532);
  SetClientHeight(385);
  CreateControls();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnPaint = [this](TObject* s) { FormPaint(s); };
  OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
  OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
  OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
}

TsColorDialogForm::~TsColorDialogForm() {
  // The form raises OnDestroy from its own destructor, when this part is gone already.
  OnDestroy = nullptr;
  // Runs the clean-up directly instead: releases the pointer clip and the field picture.
  FormDestroy(this);
  if (ColorDialogForm == this) ColorDialogForm = nullptr;
}

void TsColorDialogForm::AfterConstruction() {
  TDialogForm::AfterConstruction();
  // Field labels are placed after construction, once they can size to their captions.
  PlaceFieldLabels();
}

void TsColorDialogForm::SetBounds(int left, int top, int width, int height) {
  // Height is fixed and width kept between kMinWidth and kMaxWidth.
  TDialogForm::SetBounds(left, top, std::clamp(width, kMinWidth, kMaxWidth), kHeight);
}

void TsColorDialogForm::CreateControls() {
  sLabel1 = PlaceLabel(this, "sLabel1", "Main palette :");
  sLabel1->SetLeft(8);
  sLabel1->SetTop(8);
  MainPal = Place<TsColorsPanel>(this, "MainPal", 1, 21, 223, 167);
  sLabel2 = PlaceLabel(this, "sLabel2", "Additional colors :");
  sLabel2->SetLeft(8);
  sLabel2->SetTop(192);
  AddPal = Place<TsColorsPanel>(this, "AddPal", 1, 205, 223, 59);
  // Both palettes get 8 columns and the check box skin, and a click on a cell applies its colour.
  for (TsColorsPanel* pal : {MainPal, AddPal}) {
    pal->SetBevelOuter(bvNone);
    pal->SkinData().SetSkinSection("CHECKBOX");
    pal->SetColCount(8);
    pal->OnChange = [this](TObject* s) { MainPalChange(s); };
  }
  MainPal->SetRowCount(6);
  MainPal->SetColors(std::vector<std::string>(kMainColors.begin(), kMainColors.end()));
  AddPal->SetRowCount(2);
  // 16 white cells; white marks an empty custom slot, which MainPalChange ignores.
  AddPal->SetColors(std::vector<std::string>(16, "FFFFFF"));
  MainPal->OnDblClick = [this](TObject* s) { MainPalDblClick(s); };
  AddPal->OnDblClick = [this](TObject* s) { AddPalDblClick(s); };

  sBitBtn4 = Place<TsBitBtn>(this, "sBitBtn4", 8, 268, 209, 25);
  sBitBtn4->SetCaption("Define colors");
  sBitBtn4->OnClick = [this](TObject* s) { sBitBtn4Click(s); };

  sSpeedButton1 = Place<TSpeedButton>(this, "sSpeedButton1", 20, 308, 37, 33);
  sSpeedButton1->SetFlat(true);
  {
    // A pipette: a slanted tube with a drop at its tip.
    TBitmap glyph(20, 20);
    TCanvas& c = glyph.Canvas();
    // Fuchsia is made the transparent colour below, so only the strokes show on the button.
    c.Brush().SetColor(clFuchsia);
    c.FillRect({0, 0, 20, 20});
    c.Pen().SetColor(clBlack);
    c.Pen().SetWidth(3);
    c.MoveTo(5, 14);
    c.LineTo(14, 5);
    c.Pen().SetWidth(1);
    c.Brush().SetColor(clBlack);
    c.Ellipse(12, 2, 18, 8);
    c.Pen().SetColor(clBlue);
    c.Brush().SetColor(clBlue);
    c.Ellipse(2, 15, 6, 19);
    glyph.SetTransparent(true);
    glyph.SetTransparentColor(clFuchsia);
    sSpeedButton1->SetGlyph(glyph);
  }
  sSpeedButton1->OnClick = [this](TObject* s) { sSpeedButton1Click(s); };

  sEditHex = Place<TsEdit>(this, "sEditHex", 142, 302, 70, 21);
  // Six hex digits at most.
  sEditHex->SetMaxLength(6);
  sEditHex->OnChange = [this](TObject* s) { sEditHexChange(s); };
  sEditHex->OnKeyPress = [this](TObject* s, char32_t& k) { sEditHexKeyPress(s, k); };
  sLabelHex = PlaceLabel(this, "sLabelHex", "Hex - ");
  sEditDecimal = Place<TsEdit>(this, "sEditDecimal", 142, 323, 70, 19);
  sEditDecimal->OnChange = [this](TObject* s) { sEditDecimalChange(s); };
  sLabelDecimal = PlaceLabel(this, "sLabelDecimal", "Decimal - ");

  sBitBtn1 = Place<TsBitBtn>(this, "sBitBtn1", 7, 352, 69, 25);
  sBitBtn1->SetCaption("OK");
  sBitBtn1->SetDefault(true);
  sBitBtn1->SetModalResult(mrOk);
  sBitBtn1->OnClick = [this](TObject* s) { sBitBtn1Click(s); };
  sBitBtn2 = Place<TsBitBtn>(this, "sBitBtn2", 77, 352, 69, 25);
  sBitBtn2->SetCaption("Cancel");
  sBitBtn2->SetCancel(true);
  sBitBtn2->SetModalResult(mrCancel);
  sBitBtn2->OnClick = [this](TObject* s) { sBitBtn2Click(s); };
  sBitBtn5 = Place<TsBitBtn>(this, "sBitBtn5", 147, 352, 69, 25);
  sBitBtn5->SetCaption("&Help");
  sBitBtn5->OnClick = [this](TObject* s) { sBitBtn5Click(s); };

  ColorPanel = Place<TsPanel>(this, "ColorPanel", 234, 8, 260, 260);
  ColorPanel->SkinData().SetSkinSection("CHECKBOX");
  ColorPanel->SetTabStop(true);
  ColorPanel->SetCursor(crCross);
  ColorPanel->OnPaint = [this](TObject* s, TCanvas& c) { ColorPanelPaint(s, c); };
  ColorPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ColorPanelMouseDown(s, b, sh, x, y);
  };
  ColorPanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ColorPanelMouseMove(s, sh, x, y); };
  ColorPanel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ColorPanelMouseUp(s, b, sh, x, y);
  };
  GradPanel = Place<TsPanel>(this, "GradPanel", 502, 8, 20, 260);
  GradPanel->SkinData().SetSkinSection("CHECKBOX");
  GradPanel->SetTabStop(true);
  GradPanel->OnPaint = [this](TObject* s, TCanvas& c) { GradPanelPaint(s, c); };
  GradPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    GradPanelMouseDown(s, b, sh, x, y);
  };
  GradPanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { GradPanelMouseMove(s, sh, x, y); };
  GradPanel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    GradPanelMouseUp(s, b, sh, x, y);
  };
  SelectedPanel = Place<TsPanel>(this, "SelectedPanel", 234, 276, 131, 69);
  SelectedPanel->SetBevelOuter(bvNone);
  SelectedPanel->SetColor(clWhite);
  SelectedPanel->OnPaint = [this](TObject* s, TCanvas& c) { SelectedPanelPaint(s, c); };

  const std::array<TEdit**, 6> numeric = {&sHEdit, &sSEdit, &sVEdit, &sREdit, &sGEdit, &sBEdit};
  const std::array<const char*, 6> names = {"sHEdit", "sSEdit", "sVEdit", "sREdit", "sGEdit", "sBEdit"};
  for (int i = 0; i < 6; ++i) {
    // Two columns of three, H, S, B at x 394 and R, G, B at x 494, rows 24 pixels apart from y
    // 276.
    TEdit* e = Place<TsEdit>(this, names[i], i < 3 ? 394 : 494, 276 + 24 * (i % 3), 33, 19);
    e->OnKeyPress = [this](TObject* s, char32_t& k) { NumericKeyPress(s, k); };
    *numeric[i] = e;
  }
  // A change in any HSB field reapplies from all three, and likewise for RGB.
  for (TEdit* e : {sHEdit, sSEdit, sVEdit}) e->OnChange = [this](TObject* s) { sHEditChange(s); };
  for (TEdit* e : {sREdit, sGEdit, sBEdit}) e->OnChange = [this](TObject* s) { sREditChange(s); };
  // Fields start at 0, so the stored values and the shown texts agree before the first colour.
  for (TEdit* e : {sEditDecimal, sHEdit, sSEdit, sVEdit, sREdit, sGEdit, sBEdit}) SetFieldValue(e, 0);
  sEditDecimal->OnKeyPress = [this](TObject* s, char32_t& k) { NumericKeyPress(s, k); };
  sLabelH = PlaceLabel(this, "sLabelH", "H :");
  sLabelS = PlaceLabel(this, "sLabelS", "S :");
  sLabelV = PlaceLabel(this, "sLabelV", "B :");
  sLabelHUnit = PlaceLabel(this, "sLabelHUnit", "o");
  sLabelSUnit = PlaceLabel(this, "sLabelSUnit", "%");
  sLabelVUnit = PlaceLabel(this, "sLabelVUnit", "%");
  sLabelR = PlaceLabel(this, "sLabelR", "Red :");
  sLabelG = PlaceLabel(this, "sLabelG", "Green :");
  sLabelB = PlaceLabel(this, "sLabelB", "Blue :");

  sBitBtn3 = Place<TsBitBtn>(this, "sBitBtn3", 236, 352, 291, 25);
  sBitBtn3->SetCaption("Add to custom colors set");
  sBitBtn3->OnClick = [this](TObject* s) { sBitBtn3Click(s); };

  int order = 0;
  // Tab order follows this list: text fields, buttons, palettes, then the field and the bar.
  for (TWinControl* c : std::initializer_list<TWinControl*>{
           sEditHex, sEditDecimal, sHEdit, sSEdit, sVEdit, sREdit, sGEdit, sBEdit, sBitBtn1, sBitBtn2, sBitBtn5,
           sBitBtn3, sBitBtn4, MainPal, AddPal, ColorPanel, GradPanel})
    c->SetTabOrder(order++);
}

void TsColorDialogForm::PlaceFieldLabels() {
  // Field labels end two pixels left of their field, centred on it; unit labels follow the field.
  auto before = [](TLabel* label, TControl* field) {
    label->AdjustBounds();
    // A 20-pixel label before a field at x 394 lands at x 372.
    label->SetLeft(field->Left() - 2 - label->Width());
    label->SetTop(field->Top() + (field->Height() - label->Height()) / 2);
  };
  auto after = [](TLabel* label, TControl* field) {
    label->AdjustBounds();
    label->SetLeft(field->Left() + field->Width() + 3);
    label->SetTop(field->Top() + (field->Height() - label->Height()) / 2);
  };
  before(sLabelHex, sEditHex);
  before(sLabelDecimal, sEditDecimal);
  before(sLabelH, sHEdit);
  before(sLabelS, sSEdit);
  before(sLabelV, sVEdit);
  before(sLabelR, sREdit);
  before(sLabelG, sGEdit);
  before(sLabelB, sBEdit);
  after(sLabelHUnit, sHEdit);
  after(sLabelSUnit, sSEdit);
  after(sLabelVUnit, sVEdit);
}

// Loads the localised captions; their widths change, so the field labels are placed again.
void TsColorDialogForm::LoadDialogTexts() {
  const TsStrings& s = sStrings();
  SetCaption(s.ColorDlgTitle);
  sBitBtn1->SetCaption(s.ColorDlgOk);
  sBitBtn2->SetCaption(s.ColorDlgCancel);
  sBitBtn5->SetCaption(s.ColorDlgHelp);
  sBitBtn3->SetCaption(s.ColorDlgAdd);
  sBitBtn4->SetCaption(s.ColorDlgDefine);
  sLabel1->SetCaption(s.ColorDlgMainPal);
  sLabel2->SetCaption(s.ColorDlgAddPal);
  sLabelR->SetCaption(s.ColorDlgRed);
  sLabelG->SetCaption(s.ColorDlgGreen);
  sLabelB->SetCaption(s.ColorDlgBlue);
  sLabelDecimal->SetCaption(s.ColorDlgDecimal);
  sLabelHex->SetCaption(s.ColorDlgHex);
  PlaceFieldLabels();
}

// ---- lifetime ------------------------------------------------------------------------------------

void TsColorDialogForm::FormCreate(TObject*) {
  // Resets the shared globals, which an earlier dialog may have left set, then builds the field
  // picture.
  DlgHue = 0;
  DlgSaturation = 0;
  DlgBrightness = 0;
  BaseColor = 0;
  MarkerX = MarkerY = 0;
  BarRow = 0;
  FieldDragging = BarDragging = BarChanging = false;
  ViewsUpdating = HexTyping = DecimalTyping = HsbTyping = RgbTyping = false;
  NextCustomSlot = 0;
  CreateExtBmp();
}

void TsColorDialogForm::FormShow(TObject*) {
  // The guard tells whether the form still exists after calls that may run outside handlers.
  ComponentGuard guard(this);
  // Starts from the owning dialog's colour when there is one, else from the preview's.
  ApplyColor(ColorToRGB(DialogOwner ? DialogOwner->Color() : SelectedColor()));
  if (DialogOwner) DialogOwner->DoShow();
  if (!guard) return;
  // Drops the saved strip background so the next skinned paint captures it afresh.
  stripBackground_.reset();
}

void TsColorDialogForm::FormDestroy(TObject*) {
  // A drag cut short by the window closing must not leave the pointer confined.
  if (FieldDragging && platform::HasPlatform()) platform::GetPlatform().ClipCursor(std::nullopt);
  FieldDragging = BarDragging = false;
  extBmp_.reset();
}

void TsColorDialogForm::CreateExtBmp() {
  const int w = ColorPanel->Width(), h = ColorPanel->Height();
  // Hue runs left to right over 360 degrees, saturation falls from 1 at the top to near 0 at the
  // bottom and brightness to about 2/3, so the bottom row is close to grey.
  extBmp_ = std::make_unique<TBitmap>(w, h, pf32bit);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = extBmp_->ScanLine(y);
    const double saturation = 1 - double(y) / h;
    const double brightness = 1 - double(y) / (3.0 * h);
    for (int x = 0; x < w; ++x) PutPixel(row, x, HsbToColor(x * 360.0 / w, saturation, brightness));
  }
  ++extBmpBuilds_;
}

// ---- colour operations ---------------------------------------------------------------------------

TColor TsColorDialogForm::SelectedColor() const { return SelectedPanel->Color(); }

void TsColorDialogForm::ApplyColor(TColor color) {
  ComponentGuard guard(this);
  // The field writes below raise OnChange; this flag makes those handlers return.
  ViewsUpdating = true;
  const TColor rgb = ColorToRGB(color);
  SelectedPanel->SetColor(rgb);
  const int hb = GradPanel->Height();
  // A colour from the bar keeps the current hue and saturation; any other colour is decomposed
  // anew.
  if (!BarChanging) {
    const THsb hsb = ColorToHsb(rgb);
    DlgHue = hsb.Hue;
    DlgSaturation = hsb.Saturation;
    DlgBrightness = hsb.Brightness;
    // BaseColor is the bar's middle colour and must follow any new hue or saturation.
    BaseColor = HsbToColor(DlgHue, DlgSaturation, 1);
  }
  if (!HsbTyping) {
    SetFieldValue(sHEdit, DlgHue);
    if (!BarChanging) {
      SetFieldValue(sSEdit, DlgSaturation * 100);
      SetFieldValue(sVEdit, DlgBrightness * 100);
    } else if (BarRow < hb / 2) {
      // Upper bar half: saturation scales with the row, so a 260-row bar at row 64 with saturation
      // 1 shows 100·2/260·65 = 50.
      SetFieldValue(sSEdit, DlgSaturation * 100 * 2 / hb * (BarRow + 1));
    } else {
      // Lower half: brightness falls from 100 at the middle to 0 at the bottom, so row 195 of 260
      // shows (1-65/130)·100 = 50.
      SetFieldValue(sVEdit, (1 - std::abs(hb / 2 - BarRow) / double(hb / 2)) * 100);
    }
  }
  // Stops if a field's handler destroyed the form.
  if (!guard) return;
  if (!RgbTyping) {
    SetFieldValue(sREdit, Channel(rgb, 0));
    SetFieldValue(sGEdit, Channel(rgb, 8));
    SetFieldValue(sBEdit, Channel(rgb, 16));
  }
  // Decimal shows the colour as passed, not its RGB form, as a signed 32-bit number.
  if (!DecimalTyping) SetFieldValue(sEditDecimal, static_cast<double>(static_cast<std::int32_t>(color)));
  if (!HexTyping) sEditHex->SetText(ColorToHex(rgb));
  if (!guard) return;
  if (!BarChanging) {
    // A hue of 180 on a 260-wide field puts the marker at x 130.
    MarkerX = ColorPanel->Width() * DlgHue / 360;
    MarkerY = static_cast<int>(std::nearbyint((1 - DlgSaturation) * ColorPanel->Height()));
  }
  ColorPanel->Invalidate();
  GradPanel->Invalidate();
  // Matches the colour against the bar; with no match the arrow goes to row 0.
  BarRow = GetColorCoord(rgb);
  MoveArrow();
  SyncPaletteSelection();
  ViewsUpdating = false;
}

// Field drag path: sets hue and saturation, keeps BarRow and takes the colour at that row of the
// bar built from the new BaseColor.
void TsColorDialogForm::ApplyHueSaturation(int hue, double saturation) {
  ComponentGuard guard(this);
  ViewsUpdating = true;
  DlgHue = hue;
  DlgSaturation = saturation;
  BaseColor = HsbToColor(hue, saturation, 1);
  const int half = GradPanel->Height() / 2;
  SetFieldValue(sHEdit, hue);
  SetFieldValue(sSEdit, saturation * 100);
  // B shows 100 over the upper half, then falls to 0 over the lower half.
  SetFieldValue(sVEdit, BarRow < half ? 100 : (1 - std::abs(half - BarRow) / double(half)) * 100);
  GradPanel->Invalidate();
  // Must follow the BaseColor update above, since ColorAtRow builds its ramp from it.
  const TColor color = ColorAtRow(BarRow);
  SetFieldValue(sREdit, Channel(color, 0));
  SetFieldValue(sGEdit, Channel(color, 8));
  SetFieldValue(sBEdit, Channel(color, 16));
  SetFieldValue(sEditDecimal, color);
  sEditHex->SetText(ColorToHex(color));
  if (!guard) return;
  SelectedPanel->SetColor(color);
  MarkerX = ColorPanel->Width() * hue / 360;
  MarkerY = static_cast<int>(std::nearbyint((1 - saturation) * ColorPanel->Height()));
  SyncPaletteSelection();
  ViewsUpdating = false;
}

TColor TsColorDialogForm::ColorAtRow(int row) const {
  const int hb = GradPanel->Height();
  // Rows outside the bar give white.
  if (row < 0 || row >= hb) return clWhite;
  const auto ramp = BarRamp(BaseColor, hb, false);
  if (ramp.empty()) return clWhite;
  const TColor c = RowColor(ramp[static_cast<std::size_t>(row)]);
  // Lower rows are used as computed; upper-row channels within 2 of an end snap to it, so 254
  // becomes 255 and 2 becomes 0.
  if (row >= (hb - 1) / 2) return c;
  auto snap = [](int v) { return v < 3 ? 0 : v > 253 ? 255 : v; };
  return RGB(snap(Channel(c, 0)), snap(Channel(c, 8)), snap(Channel(c, 16)));
}

int TsColorDialogForm::GetColorCoord(TColor color) const {
  // Lower steps here come from the base colour itself; the first row within 2 on every channel
  // wins.
  const auto ramp = BarRamp(BaseColor, GradPanel->Height(), true);
  const double want[3] = {double(Channel(color, 0)), double(Channel(color, 8)), double(Channel(color, 16))};
  for (std::size_t row = 0; row < ramp.size(); ++row)
    if (std::abs(ramp[row][0] - want[0]) < 2 && std::abs(ramp[row][1] - want[1]) < 2 &&
        std::abs(ramp[row][2] - want[2]) < 2)
      return static_cast<int>(row);
  return 0;
}

// Typed input path: flags the field being typed in so ApplyColor rewrites every view but that one,
// then drops the main palette's selection.
void TsColorDialogForm::EditChanged(TColor color, bool& typingFlag) {
  // Ignores changes the form wrote itself.
  if (ViewsUpdating) return;
  ComponentGuard guard(this);
  typingFlag = true;
  ApplyColor(color);
  if (guard) MainPal->SetItemIndex(-1);
  if (guard) ColorPanel->Invalidate();
  typingFlag = false;
}

// A palette keeps its selection only while that cell still matches the preview; a custom cell that
// loses it becomes the slot Add writes to next.
void TsColorDialogForm::SyncPaletteSelection() {
  const TColor preview = SelectedColor();
  if (MainPal->ItemIndex() >= 0 && MainPal->CellColor(MainPal->ItemIndex()) != preview) MainPal->SetItemIndex(-1);
  if (AddPal->ItemIndex() >= 0 && AddPal->CellColor(AddPal->ItemIndex()) != preview) {
    NextCustomSlot = AddPal->ItemIndex();
    AddPal->SetItemIndex(-1);
  }
}

// ---- fields --------------------------------------------------------------------------------------

void TsColorDialogForm::SetFieldValue(TEdit* field, double value) {
  // The map keeps the exact value while the field shows it rounded.
  fieldValues_[field] = value;
  field->SetText(FormatWhole(value));
}

void TsColorDialogForm::ReadField(TEdit* field) {
  // Unreadable text keeps the last good value, so a lone "-" does not reset the field to 0.
  if (const std::optional<double> v = ParseNumber(field->Text())) fieldValues_[field] = *v;
}

double TsColorDialogForm::FieldValue(TEdit* field) const {
  const auto it = fieldValues_.find(field);
  // A field never written reads as 0.
  return it == fieldValues_.end() ? 0 : it->second;
}

void TsColorDialogForm::sEditHexChange(TObject*) {
  std::string text = sEditHex->Text();
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper != text) {
    // Shown in upper case; the change of the text applies the colour.
    const int caret = sEditHex->SelStart();
    sEditHex->SetText(upper);
    sEditHex->SetSelStart(caret);
    return;
  }
  EditChanged(HexToColor(text), HexTyping);
}

void TsColorDialogForm::sEditHexKeyPress(TObject*, char32_t& key) {
  // Lower-case a to f become upper-case before the check.
  if (key >= 'a' && key <= 'f') key = key - 'a' + 'A';
  const bool hex = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F');
  // Enter, Esc, Ctrl+C, Ctrl+V and Backspace pass; everything else is dropped.
  if (!hex && key != 13 && key != 27 && key != 3 && key != 22 && key != 8) key = 0;
}

void TsColorDialogForm::NumericKeyPress(TObject*, char32_t& key) {
  // Digits, minus, point, comma and control characters pass; everything else is dropped.
  const bool ok = (key >= '0' && key <= '9') || key == '-' || key == '.' || key == ',' || key < 0x20;
  if (!ok) key = 0;
}

void TsColorDialogForm::sEditDecimalChange(TObject*) {
  if (ViewsUpdating) return;
  ReadField(sEditDecimal);
  // The value is truncated into the 32-bit range and its bits taken as the colour, so -1 gives all
  // bits set.
  EditChanged(static_cast<TColor>(static_cast<std::uint32_t>(Truncate(FieldValue(sEditDecimal)))), DecimalTyping);
}

void TsColorDialogForm::sHEditChange(TObject*) {
  if (ViewsUpdating) return;
  for (TEdit* e : {sHEdit, sSEdit, sVEdit}) ReadField(e);
  // Hue is truncated towards zero and the others are percent: 120, 50, 100 becomes HsbToColor(120,
  // 0.5, 1).
  const double hue = static_cast<double>(Truncate(FieldValue(sHEdit)));
  EditChanged(HsbToColor(hue, FieldValue(sSEdit) / 100, FieldValue(sVEdit) / 100), HsbTyping);
}

void TsColorDialogForm::sREditChange(TObject*) {
  if (ViewsUpdating) return;
  for (TEdit* e : {sREdit, sGEdit, sBEdit}) ReadField(e);
  // Each channel keeps only the low byte of its truncated value: 300 reads as 44 and -1 as 255.
  auto byte = [this](TEdit* e) { return static_cast<int>(static_cast<std::uint64_t>(Truncate(FieldValue(e))) & 0xFF); };
  EditChanged(RGB(byte(sREdit), byte(sGEdit), byte(sBEdit)), RgbTyping);
}

// ---- palettes and buttons ----------------------------------------------------------------------

void TsColorDialogForm::MainPalChange(TObject* sender) {
  auto* pal = static_cast<TsColorsPanel*>(sender);
  const int index = pal->ItemIndex();
  if (index < 0) return;
  // White custom cells count as empty and apply nothing.
  if (pal == AddPal && pal->Colors()[static_cast<std::size_t>(index)] == "FFFFFF") return;  // an empty slot
  ApplyColor(pal->CellColor(index));
  ColorPanel->Invalidate();
}

// A double click on a cell confirms like OK.
void TsColorDialogForm::MainPalDblClick(TObject*) { sBitBtn1->Click(); }

void TsColorDialogForm::AddPalDblClick(TObject*) { sBitBtn1->Click(); }

void TsColorDialogForm::sBitBtn1Click(TObject*) { SetModalResult(mrOk); }

void TsColorDialogForm::sBitBtn2Click(TObject*) { SetModalResult(mrCancel); }

// The hex text goes into the selected custom cell, else into NextCustomSlot, which advances and
// stays at the last cell.
void TsColorDialogForm::sBitBtn3Click(TObject*) {
  const std::string text = sEditHex->Text();
  if (AddPal->ItemIndex() < 0) {
    AddPal->SetColorEntry(NextCustomSlot, text);
    if (NextCustomSlot < AddPal->CellCount() - 1) ++NextCustomSlot;
  } else {
    AddPal->SetColorEntry(AddPal->ItemIndex(), text);
  }
}

void TsColorDialogForm::sBitBtn4Click(TObject*) {
  // Widens once to the maximum; the button then stays disabled.
  SetWidth(kMaxWidth);
  sBitBtn4->SetEnabled(false);
}

void TsColorDialogForm::sBitBtn5Click(TObject*) {
  // The program has no help system: the owner's help context has nowhere to go, so the button stays
  // hidden unless asked for.
}

// ---- painting ------------------------------------------------------------------------------------

void TsColorDialogForm::ColorPanelPaint(TObject*, TCanvas& canvas) {
  // Draws the field picture, then the ring marker unless a field drag is in progress.
  if (extBmp_) canvas.Draw(0, 0, *extBmp_);
  if (FieldDragging) return;
  int x = MarkerX, y = MarkerY;
  // Except during a bar press the marker comes from hue and saturation rather than MarkerX and
  // MarkerY.
  if (!BarChanging) {
    x = ColorPanel->Width() * DlgHue / 360;
    y = static_cast<int>(std::nearbyint((1 - DlgSaturation) * ColorPanel->Height()));
  }
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetWidth(1);
  canvas.Brush().SetStyle(bsClear);
  canvas.Ellipse(x - 5, y - 5, x + 5, y + 5);
  canvas.Brush().SetStyle(bsSolid);
}

void TsColorDialogForm::GradPanelPaint(TObject*, TCanvas& canvas) {
  const int w = GradPanel->Width(), hb = GradPanel->Height();
  // Rebuilt on each paint from BaseColor, one colour per row across the full width.
  const auto ramp = BarRamp(BaseColor, hb, false);
  if (ramp.empty()) return;
  TBitmap bar(w, hb, pf32bit);
  for (int y = 0; y < hb; ++y) {
    const TColor c = RowColor(ramp[static_cast<std::size_t>(y)]);
    std::uint8_t* row = bar.ScanLine(y);
    for (int x = 0; x < w; ++x) PutPixel(row, x, c);
  }
  canvas.Draw(0, 0, bar);
}

void TsColorDialogForm::SelectedPanelPaint(TObject*, TCanvas& canvas) {
  const TRect r = SelectedPanel->ClientRect();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(SelectedPanel->Color());
  canvas.FillRect(r);
  canvas.Brush().SetColor(clBlack);
  canvas.FrameRect(r);
}

// The area right of the bar, from the top down to 4 pixels below it, where the arrow is drawn.
TRect TsColorDialogForm::ArrowStrip() const {
  const int x = GradPanel->Left() + GradPanel->Width();
  return {x, 0, ClientWidth(), GradPanel->Top() + GradPanel->Height() + 4};
}

bool TsColorDialogForm::DialogSkinned() const {
  const TsSkinManager* m = TsSkinManager::DefaultManager();
  // Skinned only while the default manager is active and the form's look is not the classic one.
  return m && m->Active() && !dynamic_cast<TClassicLook*>(&Look());
}

void TsColorDialogForm::DrawArrow(TCanvas& canvas) {
  TColor color = clBlack;
  if (DialogSkinned()) color = TsSkinManager::DefaultManager()->GetGlobalFontColor();
  const int x = GradPanel->Left() + GradPanel->Width();
  const int y = GradPanel->Top() + BarRow;
  // A left-pointing triangle with its tip at x+1: 5 pixels on the arrow's row, down to 1 at
  // offsets of 4.
  for (int off = -4; off <= 4; ++off)
    for (int px = x + 1 + std::abs(off); px <= x + 5; ++px) canvas.SetPixel(px, y + off, color);
}

void TsColorDialogForm::FormPaint(TObject*) {
  TCanvas& canvas = Canvas();
  const TRect strip = ArrowStrip();
  // Under a skin the strip's background is copied once before the arrow is first drawn, so
  // MoveArrow can erase the old arrow by drawing that copy back.
  if (DialogSkinned() && !stripBackground_) {
    stripBackground_.emplace(strip.Width(), strip.Height());
    stripBackground_->Canvas().CopyRect({0, 0, strip.Width(), strip.Height()}, canvas, strip);
  }
  DrawArrow(canvas);
}

void TsColorDialogForm::MoveArrow() {
  if (stripBackground_ && DialogSkinned()) {
    TCanvas& canvas = Canvas();
    const TRect strip = ArrowStrip();
    canvas.Draw(strip.Left, strip.Top, *stripBackground_);
    DrawArrow(canvas);
    return;
  }
  // Otherwise the whole form repaints to move the arrow.
  Invalidate();
}

// ---- field and bar gestures ----------------------------------------------------------------------

void TsColorDialogForm::ColorPanelMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  ComponentGuard guard(this);
  if (ColorPanel->CanFocus()) ColorPanel->SetFocus();
  // Focusing can run outside handlers, so the drag starts only if the form survived it.
  if (!guard) return;
  FieldDragging = true;
  // The press sets the colour as a move to that point would.
  ColorPanelMouseMove(ColorPanel, 0, x, y);
  if (!guard) return;
  const TPoint o = ColorPanel->ClientToScreen({0, 0});
  // Confines the pointer to the field in screen coordinates until mouse up or the form's
  // destruction.
  platform::GetPlatform().ClipCursor(platform::Rect{o.X, o.Y, o.X + ColorPanel->Width(), o.Y + ColorPanel->Height()});
}

void TsColorDialogForm::ColorPanelMouseMove(TObject*, TShiftState, int x, int y) {
  if (!FieldDragging) return;
  // The pointer is confined to the field, but positions outside it may still arrive while the mouse
  // is captured: they count as its nearest edge.
  const int w = ColorPanel->Width(), h = ColorPanel->Height();
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  // On a 260-square field, x 130 gives hue 180 and y 65 gives saturation 0.75.
  ApplyHueSaturation(static_cast<int>(std::nearbyint(x * 360.0 / w)), 1 - double(y) / h);
  ColorPanel->Invalidate();
}

void TsColorDialogForm::ColorPanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (!FieldDragging) return;
  platform::GetPlatform().ClipCursor(std::nullopt);
  FieldDragging = false;
  ColorPanel->Invalidate();
}

// Bar path: sets BarRow, then applies that row's colour with BarChanging set so hue and saturation
// stay.
void TsColorDialogForm::BarPress(int row, bool focus) {
  ComponentGuard guard(this);
  if (focus && GradPanel->CanFocus()) GradPanel->SetFocus();
  if (!guard) return;
  BarDragging = true;
  BarRow = row;
  BarChanging = true;
  ApplyColor(ColorAtRow(row));
  BarChanging = false;
  if (guard) MoveArrow();
}

void TsColorDialogForm::GradPanelMouseDown(TObject*, TMouseButton, TShiftState, int, int y) { BarPress(y, true); }

void TsColorDialogForm::GradPanelMouseMove(TObject*, TShiftState, int, int y) {
  if (!BarDragging) return;
  // Repaints the form so the old arrow is cleared before the new press.
  Invalidate();
  BarPress(y, false);
}

void TsColorDialogForm::GradPanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (!BarDragging) return;
  platform::GetPlatform().ClipCursor(std::nullopt);
  // Ends the drag; the repaint draws the arrow at its final row.
  BarDragging = false;
  Invalidate();
}

bool TsColorDialogForm::InBarStrip(int x, int y) const {
  const int left = GradPanel->Left() + GradPanel->Width();
  // The strip right of the bar, over the bar's rows only.
  return x >= left && x < ClientWidth() && y >= GradPanel->Top() && y < GradPanel->Top() + GradPanel->Height();
}

void TsColorDialogForm::FormMouseDown(TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
  // A press on the arrow strip acts as one on the bar at the same row.
  if (InBarStrip(x, y)) GradPanelMouseDown(s, b, sh, x, y - GradPanel->Top());
}

void TsColorDialogForm::FormMouseMove(TObject* s, TShiftState sh, int x, int y) {
  // Once a bar drag runs, moves over the form follow it in bar coordinates.
  if (BarDragging) GradPanelMouseMove(s, sh, x, y - GradPanel->Top());
}

void TsColorDialogForm::FormMouseUp(TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
  if (BarDragging) GradPanelMouseUp(s, b, sh, x, y - GradPanel->Top());
}

// ---- the screen colour picker --------------------------------------------------------------------

void TsColorDialogForm::sSpeedButton1Click(TObject*) {
  // Only one picker at a time.
  if (pickForm_) return;
  ComponentGuard guard(this);
  const int w = Screen->Width(), h = Screen->Height();
  // The screen is copied before the picker covers it; the picker shows that copy and samples its
  // pixels.
  ScreenCopy = std::make_unique<TBitmap>(platform::GetPlatform().GrabScreen({0, 0, w, h}));

  TForm* pick = Create<TForm>(this);
  ComponentGuard pickGuard(pick);
  pickForm_ = pick;
  pick->SetName("PickForm");
  pick->SetBorderStyle(bsNone);
  pick->SetFormStyle(fsStayOnTop);
  pick->SetBounds(0, 0, w, h);
  pick->SetCursor(crCross);
  pick->SetKeyPreview(true);
  platform::GetPlatform().CoverPrimaryScreen(pick->Handle());
  pick->OnPaint = [this](TObject* s) { PickFormPaint(s); };
  pick->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { PickFormMouseMove(s, sh, x, y); };
  pick->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    PickFormMouseDown(s, b, sh, x, y);
  };
  pick->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { PickFormKeyDown(s, k, sh); };

  SamplePanel = Create<TsPanel>(pick);
  SamplePanel->SetName("SamplePanel");
  SamplePanel->SetParent(pick);
  SamplePanel->SetBevelOuter(bvNone);
  const TPoint at = pick->ScreenToClient(SelectedPanel->ClientToScreen({0, 0}));
  // The sample covers the same screen area as the preview.
  SamplePanel->SetBounds(at.X, at.Y, SelectedPanel->Width(), SelectedPanel->Height());
  SamplePanel->SetColor(SelectedColor());
  SamplePanel->SetCursor(crCross);
  SamplePanel->OnPaint = [this](TObject*, TCanvas& c) {
    const TRect r = SamplePanel->ClientRect();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(SamplePanel->Color());
    c.FillRect(r);
    c.Brush().SetColor(clBlack);
    c.FrameRect(r);
  };
  // The sample covers part of the screen copy: the pointer over it picks what lies under it.
  SamplePanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
    PickFormMouseMove(s, sh, x + SamplePanel->Left(), y + SamplePanel->Top());
  };
  SamplePanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    PickFormMouseDown(s, b, sh, x + SamplePanel->Left(), y + SamplePanel->Top());
  };

  // On an exception the picker is deleted and the pointers cleared only where the guards show them
  // alive; the screen copy is dropped and the exception passes on.
  try {
    pick->ShowModal();
  } catch (...) {
    if (pickGuard) delete pick;
    if (guard) {
      pickForm_ = nullptr;
      SamplePanel = nullptr;
    }
    ScreenCopy.reset();
    throw;
  }
  // The picker is deleted unless something already destroyed it, and the members are cleared only
  // if this form survived the modal run.
  if (pickGuard) delete pick;
  ScreenCopy.reset();
  if (!guard) return;
  pickForm_ = nullptr;
  SamplePanel = nullptr;
}

void TsColorDialogForm::PickFormPaint(TObject*) {
  if (ScreenCopy && pickForm_) pickForm_->Canvas().Draw(0, 0, *ScreenCopy);
}

void TsColorDialogForm::PickFormMouseMove(TObject*, TShiftState, int x, int y) {
  if (!ScreenCopy || !SamplePanel) return;
  // Positions off the copy are ignored, so the sample keeps its last colour.
  if (x < 0 || y < 0 || x >= ScreenCopy->Width() || y >= ScreenCopy->Height()) return;
  SamplePanel->SetColor(ScreenCopy->PixelColor(x, y));
  SamplePanel->Invalidate();
}

void TsColorDialogForm::PickFormMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  if (!ScreenCopy || !pickForm_) return;
  ComponentGuard guard(this);
  // A click off the copy applies nothing but still closes the picker.
  if (x >= 0 && y >= 0 && x < ScreenCopy->Width() && y < ScreenCopy->Height()) {
    ApplyColor(ScreenCopy->PixelColor(x, y));
    if (guard) ColorPanel->Invalidate();
  }
  if (guard && pickForm_) pickForm_->Close();
}

void TsColorDialogForm::PickFormKeyDown(TObject*, std::uint16_t& key, TShiftState) {
  // Esc closes the picker with no colour applied.
  if (key == VK_ESCAPE && pickForm_) pickForm_->Close();
}

}  // namespace tv
