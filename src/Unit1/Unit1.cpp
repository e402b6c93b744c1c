/*
 * Builds the main window in code and handles its events. It holds a tool bar with the drawing
 * tools, the captured picture in a scroll box, a settings panel behind a toggle, a tray icon with
 * its menu, a timer and a global hot key. The constructor creates the controls and binds every
 * handler. FormCreate then loads the settings and registers the hot key named by the combo box's
 * text. The hot key either shows the overlay form or has it capture the whole screen, depending on
 * the global OverlayHidden.
 */
#include "Unit1/Unit1.h"

#include <array>

#include "Unit1/ProgramIcon.h"
#include "Unit2/Unit2.h"
#include "controls/acSlider.h"
#include "controls/sColorSelect.h"
#include "controls/sDialogs.h"
#include "framework/Application.h"
#include "framework/Timer.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TCheckBox.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TGroupBox.h"
#include "framework/controls/TImage.h"
#include "framework/controls/TLabel.h"
#include "framework/controls/TScrollBox.h"
#include "framework/controls/TToolBar.h"
#include "framework/dialogs/TPopupMenu.h"
#include "framework/dialogs/TSaveDialog.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"
#include "framework/graphics/TImageList.h"
#include "net/ServiceContract.h"
#include "platform/Platform.h"
#include "tray/TrayIcon.h"

namespace tv {

// Starts true, so the first press of the hot key shows the overlay rather than grabbing the whole
// screen.
bool OverlayHidden = true;
std::int32_t StrokeCount = 0;
std::int32_t UndoCount = 0;
bool StartupCheckDone = false;
bool UpdatePending = false;
// 0 means no key. HotKeyEx gives 0 for a name it does not know, and RegisterCaptureHotKey then
// shows no conflict.
std::uint16_t HotKeyCode = 0;

TForm1* Form1 = nullptr;

namespace {

struct HotKeyName {
  const char* name;
  std::uint16_t vk;
};
// The keys offered in the settings. The combo box lists their names in this order, and HotKeyEx
// maps the chosen name back to the code given to RegisterHotKey, so each name must match the box's
// text exactly.
constexpr std::array<HotKeyName, 11> kHotKeys{{
    {"F4", 115}, {"F5", 116}, {"F6", 117}, {"F7", 118}, {"F8", 119}, {"F9", 120},
    {"F10", 121}, {"F11", 122}, {"F12", 123}, {"Scr Lk", 145}, {"Pause", 19},
}};
// This is an index into kHotKeys, so reordering the table changes which key is the default.
constexpr int kDefaultHotKeyIndex = 3;  // F7

// Creates a control owned by owner, then names it, places it in parent and sets its bounds, in
// that order.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  T* c = Create<T>(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// A null caption suits separators and dividers, and a width of 0 keeps the bar's own button width.
TToolButton* AddToolButton(TForm1* form, TToolBar* bar, const char* name, const char* caption,
                           TToolButtonStyle style, int width) {
  auto* b = Create<TToolButton>(form);
  b->SetName(name);
  b->SetStyle(style);
  if (caption) b->SetCaption(caption);
  b->SetParent(bar);
  if (width > 0) b->SetWidth(width);
  return b;
}

void SetSettingsLabelFont(TLabel* label) {
  label->SetParentFont(false);
  label->Font().SetName("MS Sans Serif");
  label->Font().SetSize(8);
  label->Font().SetStyle(fsBold);
}

// The settings button's picture: a small gear-like wheel.
void DrawSettingsGlyph(TBitmap& bmp) {
  // Fuchsia is the background that the mask turns transparent, so nothing visible may be drawn in
  // it. The last ellipse paints fuchsia again, cutting a hole that leaves a grey ring over the
  // spokes.
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clFuchsia);
  c.FillRect({0, 0, 21, 21});
  c.Pen().SetColor(RGB(0x70, 0x70, 0x70));
  c.Pen().SetWidth(3);
  // Four 3-pixel lines cross near the centre: a vertical, a horizontal and both diagonals.
  for (auto [x1, y1, x2, y2] : std::array<std::array<int, 4>, 4>{{{10, 2, 10, 18}, {2, 10, 18, 10},
                                                                   {4, 4, 16, 16}, {16, 4, 4, 16}}}) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  }
  c.Pen().SetWidth(1);
  c.Brush().SetColor(RGB(0x70, 0x70, 0x70));
  c.Ellipse(5, 5, 16, 16);
  c.Brush().SetColor(clFuchsia);
  c.Pen().SetColor(clFuchsia);
  c.Ellipse(8, 8, 13, 13);
}

}  // namespace

std::uint16_t HotKeyEx(const std::string& name) {
  // The match is exact and case-sensitive; an unknown or empty name returns 0.
  for (const auto& k : kHotKeys)
    if (name == k.name) return k.vk;
  return 0;
}

void ShowMainWindow() {
  // Brings the window back only when minimising to the tray is on; otherwise nothing happens.
  if (Form1 && Form1->TrayIcon1 && Form1->TrayIcon1->MinimizeToTray()) Form1->TrayIcon1->ShowMainForm();
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  SetName("Form1");
  SetCaption("Tovalin");
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  SetClientWidth(741);
  SetClientHeight(419);
  BuildControls();
  CreateSkinManager();
  BuildTray();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnHide = [this](TObject* s) { FormHide(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
}

void TForm1::BuildTray() {
  PopupMenu1 = Create<TPopupMenu>(this);
  PopupMenu1->SetName("PopupMenu1");
  C1 = Create<TMenuItem>(this);
  C1->SetName("C1");
  // This caption is replaced in FormCreate by CaptionTrayMenu, which picks the language.
  C1->SetCaption("Check Updates");
  C1->OnClick = [this](TObject* s) { C1Click(s); };
  PopupMenu1->Items()->Add(C1);
  E1 = Create<TMenuItem>(this);
  E1->SetName("E1");
  E1->SetCaption("Exit");
  E1->OnClick = [this](TObject* s) { E1Click(s); };
  PopupMenu1->Items()->Add(E1);

  // The icon goes into the tray while the window is built: hint and picture come first.
  TrayIcon1 = Create<TTrayIcon>(this);
  TrayIcon1->SetName("TrayIcon1");
  TrayIcon1->SetHint("Tovalin");
  TrayIcon1->SetIconBitmap(DrawProgramIcon());
  TrayIcon1->SetIconVisible(true);
  TrayIcon1->SetPopupMenu(PopupMenu1);
  TrayIcon1->SetMinimizeToTray(true);
  TrayIcon1->OnClick = [this](TObject* s) { TrayIcon1Click(s); };
  TrayIcon1->OnBalloonHintClick = [this](TObject* s) { TrayIcon1BalloonHintClick(s); };

  Timer1 = Create<TTimer>(this);
  Timer1->SetName("Timer1");
  // Ticks every 500 ms until Timer1Timer has made its start-up pass. That pass hides the window,
  // clicks the first tray item and then disables the timer.
  Timer1->SetInterval(500);
  Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
}

TForm1::~TForm1() {
  // Clears the global only when it points at this form.
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildControls() {
  // Lies under the scroll panel: never seen, only carries the show-overlay action.
  RectScreen = Make<TButton>(this, this, "RectScreen", 8, 40, 75, 25);
  RectScreen->SetCaption("RectScreen");
  RectScreen->SetTabStop(false);
  // The hot key reaches the same handler through WMHotKey, not through a click on this button.
  RectScreen->OnClick = [this](TObject* s) { RectScreenClick(s); };

  sToolBar1 = Make<TsToolBar>(this, this, "sToolBar1", 0, 0, 741, 29);
  sToolBar1->SetAlign(alTop);
  sToolBar1->SkinData().SetSkinSection("TOOLBAR");
  sToolBar1->SetButtonWidth(75);
  sToolBar1->SetButtonHeight(21);
  sToolBar1->SetShowCaptions(true);
  sToolBar1->SetParentFont(false);
  sToolBar1->Font().SetStyle(fsBold);

  // Separators and buttons are laid out in the order added. LayoutButtons runs after the last one,
  // so these widths take effect.
  AddToolButton(this, sToolBar1, "ToolButton5", nullptr, tbsSeparator, 8);
  ToolButton1 = AddToolButton(this, sToolBar1, "ToolButton1", "Pen", tbsCheck, 0);
  AddToolButton(this, sToolBar1, "ToolButton6", nullptr, tbsSeparator, 8);
  ToolButton2 = AddToolButton(this, sToolBar1, "ToolButton2", "Line", tbsCheck, 0);
  AddToolButton(this, sToolBar1, "ToolButton7", nullptr, tbsSeparator, 8);
  ToolButton3 = AddToolButton(this, sToolBar1, "ToolButton3", "Text", tbsCheck, 0);
  AddToolButton(this, sToolBar1, "ToolButton8", nullptr, tbsSeparator, 8);
  sLabel3 = Make<TsLabel>(this, sToolBar1, "sLabel3", 257, 2, 38, 21);
  sLabel3->SetAutoSize(false);
  sLabel3->SetCaption("Color");
  sLabel3->SetLayout(tlCenter);
  sLabel3->SetParentFont(false);
  sLabel3->Font().SetStyle(fsBold);
  sLabel3->Font().SetHeight(-13);
  AddToolButton(this, sToolBar1, "ToolButton9", nullptr, tbsSeparator, 4);
  sColorSelect1 = Make<TsColorSelect>(this, sToolBar1, "sColorSelect1", 299, 2, 23, 21);
  sColorSelect1->SkinData().SetSkinSection("SPEEDBUTTON");
  sColorSelect1->SetColorValue(clRed);
  AddToolButton(this, sToolBar1, "ToolButton10", nullptr, tbsSeparator, 7);
  ToolButton11 = AddToolButton(this, sToolBar1, "ToolButton11", "Undo", tbsButton, 0);
  AddToolButton(this, sToolBar1, "ToolButton13", nullptr, tbsDivider, 21);
  ToolButton4 = AddToolButton(this, sToolBar1, "ToolButton4", "Send Image", tbsButton, 0);
  ToolButton14 = AddToolButton(this, sToolBar1, "ToolButton14", "Save Image", tbsButton, 0);
  sToolBar1->LayoutButtons();

  ToolButton1->OnClick = [this](TObject* s) { ToolButton1Click(s); };
  ToolButton2->OnClick = [this](TObject* s) { ToolButton2Click(s); };
  ToolButton3->OnClick = [this](TObject* s) { ToolButton3Click(s); };
  ToolButton11->OnClick = [this](TObject* s) { ToolButton11Click(s); };
  ToolButton14->OnClick = [this](TObject* s) { ToolButton14Click(s); };
  ToolButton4->OnClick = [this](TObject* s) { ToolButton4Click(s); };

  sScrollBox1 = Make<TsScrollBox>(this, this, "sScrollBox1", 0, 29, 741, 390);
  sScrollBox1->SetAlign(alClient);
  sScrollBox1->SkinData().SetSkinSection("PANEL_LOW");
  sScrollBox1->OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& h) {
    sScrollBox1MouseWheelDown(s, sh, p, h);
  };
  sScrollBox1->OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint p, bool& h) {
    sScrollBox1MouseWheelUp(s, sh, p, h);
  };

  Image1 = Make<TImage>(this, sScrollBox1, "Image1", 0, 0, 105, 105);
  Image1->SetAutoSize(true);
  Image1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    Image1MouseDown(s, b, sh, x, y);
  };
  Image1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Image1MouseMove(s, sh, x, y); };
  Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    Image1MouseUp(s, b, sh, x, y);
  };

  // The list is owned here. SystemImg is a plain pointer to it, handed to the second tool bar.
  systemImg_ = std::make_unique<TImageList>(21, 21);
  SystemImg = systemImg_.get();
  {
    TBitmap glyph(21, 21);
    DrawSettingsGlyph(glyph);
    TBitmap mask(21, 21);  // white = transparent
    // Pixels left fuchsia become white in the mask, which marks them transparent; all others
    // become black.
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) mask.SetPixelColor(x, y, glyph.PixelColor(x, y) == clFuchsia ? clWhite : clBlack);
    SystemImg->Add(glyph, &mask);
  }

  sToolBar2 = Make<TsToolBar>(this, this, "sToolBar2", 714, 29, 28, 29);
  sToolBar2->SetAlign(alNone);
  sToolBar2->SkinData().SetSkinSection("TOOLBAR");
  sToolBar2->SetBounds(714, 29, 28, 29);
  // Anchored to the top and right, so it keeps its place when the window changes width. FormResize
  // puts the settings panel just to its left.
  sToolBar2->SetAnchors(akTop | akRight);
  sToolBar2->SetButtonWidth(28);
  sToolBar2->SetButtonHeight(27);
  sToolBar2->SetImages(SystemImg);
  // Its click shows or hides the settings panel.
  ToolButton12 = AddToolButton(this, sToolBar2, "ToolButton12", nullptr, tbsCheck, 0);
  ToolButton12->SetImageIndex(0);
  ToolButton12->OnClick = [this](TObject* s) { ToolButton12Click(s); };
  sToolBar2->LayoutButtons();

  BuildSettingsPanel();

  imageList1_ = std::make_unique<TImageList>();
  ImageList1 = imageList1_.get();

  sSavePictureDialog1 = Create<TsSavePictureDialog>(this);
  sSavePictureDialog1->SetName("sSavePictureDialog1");
  sSavePictureDialog1->SetDefaultExt(".jpg");
  sSavePictureDialog1->SetFilter("JPEG Image File (*.jpg)|*.jpg");
}

void TForm1::BuildSettingsPanel() {
  // Starts hidden; FormResize recomputes its left edge.
  sGroupBox1 = Make<TsGroupBox>(this, this, "sGroupBox1", 553, 29, 161, 180);
  sGroupBox1->SetCaption("Settings");
  sGroupBox1->SkinData().SetSkinSection("GROUPBOX");
  sGroupBox1->SetVisible(false);

  sLabel1 = Make<TsLabel>(this, sGroupBox1, "sLabel1", 8, 24, 40, 13);
  sLabel1->SetCaption("Hotkey");
  SetSettingsLabelFont(sLabel1);

  sComboBox1 = Make<TsComboBox>(this, sGroupBox1, "sComboBox1", 56, 19, 35, 21);
  sComboBox1->SkinData().SetSkinSection("COMBOBOX");
  for (const auto& k : kHotKeys) sComboBox1->Items().Add(k.name);
  // The box starts at F7. FormCreate reads its text after LoadSettings, and that read decides the
  // key registered.
  sComboBox1->SetItemIndex(kDefaultHotKeyIndex);
  sComboBox1->OnChange = [this](TObject* s) { sComboBox1Change(s); };

  HotKeyTakenLabel = Make<TsLabel>(this, sGroupBox1, "HotKeyTakenLabel", 8, 39, 150, 11);
  HotKeyTakenLabel->SkinData().SetCustomFont(true);  // a warning keeps its own colour
  HotKeyTakenLabel->SetParentFont(false);
  HotKeyTakenLabel->Font().SetHeight(-9);
  HotKeyTakenLabel->Font().SetColor(RGB(0xE0, 0x40, 0x40));
  HotKeyTakenLabel->SetVisible(false);

  sButton1 = Make<TsButton>(this, sGroupBox1, "sButton1", 96, 19, 57, 21);
  sButton1->SetCaption("Help");
  sButton1->SkinData().SetSkinSection("BUTTON");
  sButton1->OnClick = [this](TObject* s) { sButton1Click(s); };

  sLabel2 = Make<TsLabel>(this, sGroupBox1, "sLabel2", 9, 51, 50, 13);
  sLabel2->SetCaption("Language");
  SetSettingsLabelFont(sLabel2);

  sSlider1 = Make<TsSlider>(this, sGroupBox1, "sSlider1", 96, 48, 57, 21);
  sSlider1->SetTabOrder(3);
  sSlider1->SkinData().SetSkinSection("PANEL_LOW");
  // SetHotKeyTaken passes this switch's on state to HotKeyTakenText, so the warning's text follows
  // the switch.
  sSlider1->SetSliderCaptionOn("EN");
  sSlider1->SetSliderCaptionOff("RU");
  sSlider1->FontOn().SetName("MS Sans Serif");
  sSlider1->FontOn().SetHeight(-11);
  sSlider1->FontOn().SetColor(clWindowText);
  sSlider1->SetImageIndexOn(0);
  sSlider1->SetImageIndexOff(0);
  sSlider1->OnChanging = [this](TObject* s, bool& c) { sSlider1Changing(s, c); };

  sLabel4 = Make<TsLabel>(this, sGroupBox1, "sLabel4", 8, 80, 80, 13);
  sLabel4->SetCaption("Close to tray");
  SetSettingsLabelFont(sLabel4);
  sCheckBox1 = Make<TsCheckBox>(this, sGroupBox1, "sCheckBox1", 114, 76, 20, 18);
  sCheckBox1->SkinData().SetSkinSection("CHECKBOX");
  sCheckBox1->SetChecked(true);

  sLabel5 = Make<TsLabel>(this, sGroupBox1, "sLabel5", 8, 104, 50, 13);
  sLabel5->SetCaption("Autorun");
  SetSettingsLabelFont(sLabel5);
  sCheckBox2 = Make<TsCheckBox>(this, sGroupBox1, "sCheckBox2", 114, 103, 20, 18);
  sCheckBox2->SkinData().SetSkinSection("CHECKBOX");
  sCheckBox2->SetChecked(true);
  sCheckBox2->OnClick = [this](TObject* s) { sCheckBox2Click(s); };

  sGroupBox2 = Make<TsGroupBox>(this, sGroupBox1, "sGroupBox2", 0, 128, 161, 57);
  sGroupBox2->SetCaption("About us");
  sGroupBox2->SkinData().SetSkinSection("GROUPBOX");
  sLabel6 = Make<TsLabel>(this, sGroupBox2, "sLabel6", 16, 24, 128, 16);
  sLabel6->SetAutoSize(false);
  // Shows the service address. Clicking it opens the address, and hovering underlines it.
  sLabel6->SetCaption(ServiceBaseUrl());
  sLabel6->SetParentFont(false);
  sLabel6->Font().SetName("Tahoma");
  sLabel6->Font().SetHeight(-13);
  sLabel6->Font().SetStyle(fsBold);
  sLabel6->SetCursor(crHandPoint);
  sLabel6->OnClick = [this](TObject* s) { sLabel6Click(s); };
  sLabel6->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { sLabel6MouseMove(s, sh, x, y); };
  sLabel6->OnMouseLeave = [this](TObject* s) { sLabel6MouseLeave(s); };
}

// ---- start-up, window lifetime -----------------------------------------------------------------

void TForm1::FormCreate(TObject*) {
  // Settings load first because the hot key is read from the combo box's text afterwards.
  // RegisterCaptureHotKey needs HotKeyCode set, so it comes after that read.
  LoadSettings();
  CaptionTrayMenu("Check updates");
  HotKeyCode = HotKeyEx(sComboBox1->Text());
  FileSearchFlag = true;
  OverlayHidden = true;
  RegisterCaptureHotKey();

  StrokeCount = 0;
  StartupCheckDone = false;
  UpdatePending = false;
  SyncAutorun();
}

void TForm1::RegisterCaptureHotKey() {
  // kHotKeyId tags the registration, and WMHotKey ignores hot key messages with any other id.
  const bool ok = platform::GetPlatform().RegisterHotKey(Handle(), kHotKeyId, 0, HotKeyCode);
  // An empty choice registers nothing and is no conflict.
  SetHotKeyTaken(!ok && HotKeyCode != 0);
}

void TForm1::SetHotKeyTaken(bool taken) {
  // The text is set on every call, so the warning follows the switch as it stands at that moment.
  HotKeyTakenLabel->SetCaption(HotKeyTakenText(sSlider1->SliderOn()));
  HotKeyTakenLabel->SetVisible(taken);
}

void TForm1::FormActivate(TObject*) {
  if (Form2) Form2->Hide();
}

void TForm1::FormResize(TObject*) {
  // The width the window has with the plain 3-pixel frame the layout was made for, so that the
  // panel ends where the toggle's tool bar begins whatever frame the look draws.
  const int outerWidth = ClientWidth() + 2 * kFrameWidth;
  // Example with a 3-pixel frame: client width 741 gives 747. Taking away the 28-pixel tool bar,
  // the 161-pixel panel and 5 more leaves 553, the panel's left in BuildSettingsPanel.
  sGroupBox1->SetLeft(outerWidth - sToolBar2->Width() - sGroupBox1->Width() - 5);
}

void TForm1::ToolButton12Click(TObject*) { sGroupBox1->SetVisible(!sGroupBox1->Visible()); }

void TForm1::FormClose(TObject*, TCloseAction&) {
  // The hot key is released when the window closes.
  platform::GetPlatform().UnregisterHotKey(Handle(), kHotKeyId);
}

// ---- the tray ------------------------------------------------------------------------------------

void TForm1::CaptionTrayMenu(const char* checkUpdatesEnglish) {
  // The language is read from the autorun label's caption: English when it reads "Autorun". The
  // second overload takes the language directly.
  CaptionTrayMenu(sLabel5->Caption() == "Autorun", checkUpdatesEnglish);
}

void TForm1::CaptionTrayMenu(bool english, const char* checkUpdatesEnglish) {
  // Otherwise both items get the non-English captions.
  C1->SetCaption(english ? checkUpdatesEnglish : "Проверить обновления");
  E1->SetCaption(english ? "Exit" : "Выход");
}

void TForm1::Timer1Timer(TObject*) {
  // StartupCheckDone is set before the click, so any later tick returns at once even if the timer
  // was never disabled. The guard is tested after each call that can run other events, and when it
  // reports false the rest of the pass is skipped.
  if (StartupCheckDone) return;
  ComponentGuard guard(this);
  TrayIcon1->HideMainForm();
  if (!guard) return;
  StartupCheckDone = true;
  C1->Click();
  if (!guard) return;
  Timer1->SetEnabled(false);
}

// Hiding the window also clicks the first tray item.
void TForm1::FormHide(TObject*) { C1->Click(); }

void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
  ComponentGuard guard(this);
  // With close to tray checked, the close is cancelled and the window hidden instead. The settings
  // are saved either way, unless the guard reports false after hiding.
  if (sCheckBox1->Checked()) {
    CanClose = false;
    TrayIcon1->HideMainForm();
    if (!guard) return;
  }
  SaveSettingsShowingFailure();
}

void TForm1::TrayIcon1Click(TObject*) {
  // The captions are reset with the language as it stands now, before the window is hidden and
  // shown again.
  CaptionTrayMenu("Check Updates");
  ComponentGuard guard(this);
  TrayIcon1->HideMainForm();
  if (!guard) return;
  TrayIcon1->ShowMainForm();
}

void TForm1::E1Click(TObject*) {
  ComponentGuard guard(this);
  // Settings are saved before the application ends. If the guard reports false after saving,
  // Terminate is skipped.
  SaveSettingsShowingFailure();
  if (!guard) return;
  Application->Terminate();
}

// ---- the link to the service ----------------------------------------------------------------------

void TForm1::sLabel6Click(TObject*) { platform::GetPlatform().OpenUrl(ServiceBaseUrl()); }

void TForm1::sLabel6MouseMove(TObject*, TShiftState, int, int) {
  // Adds the underline on hover; sLabel6MouseLeave removes it. Both keep the other style bits.
  sLabel6->Font().SetStyle(static_cast<TFontStyles>(sLabel6->Font().Style() | fsUnderline));
}

void TForm1::sLabel6MouseLeave(TObject*) {
  sLabel6->Font().SetStyle(static_cast<TFontStyles>(sLabel6->Font().Style() & ~fsUnderline));
}

// ---- hot key -----------------------------------------------------------------------------------

void TForm1::sComboBox1Change(TObject*) {
  HotKeyCode = HotKeyEx(sComboBox1->Text());
  // The old key is released before the new one is registered under the same kHotKeyId. An unknown
  // name gives 0 and hides the warning.
  platform::GetPlatform().UnregisterHotKey(Handle(), kHotKeyId);
  RegisterCaptureHotKey();
}

void TForm1::RectScreenClick(TObject*) {
  // Shows the overlay, gives it focus, then keeps it above other windows.
  Form2->Show();
  Form2->SetFocus();
  Form2->SetFormStyle(fsStayOnTop);
}

void TForm1::WMHotKey(TMessage& Message) {
  if (Message.WParam != static_cast<WPARAM>(kHotKeyId)) return;
  // While the overlay is hidden, the key shows it; while it is up, the key has it grab the whole
  // screen.
  if (OverlayHidden)
    RectScreenClick(RectScreen);
  else
    Form2->FullScreenGrab();
}

void TForm1::WndProc(TMessage& Message) {
  // Hot key messages stop here; every other message goes to the base class.
  if (Message.Msg == WM_HOTKEY) {
    WMHotKey(Message);
    return;
  }
  TForm::WndProc(Message);
}

// ---- capture hand-off --------------------------------------------------------------------------

TBitmap& TForm1::Picture() { return *Image1->Picture()->Bitmap(); }

void TForm1::LoadPicture(const std::string& bmpPath) { Image1->Picture()->LoadFromFile(bmpPath); }

void TForm1::CaptureArrived() {
  // The scroll ranges follow the new picture's size, so all of it can be scrolled into view.
  sScrollBox1->HorzScrollBar().SetRange(Picture().Width());
  sScrollBox1->VertScrollBar().SetRange(Picture().Height());
  // Under a modal window of ours the main window is disabled; the modal one keeps the focus.
  if (CanFocus()) {
    SetFocus();
    sScrollBox1->SetFocus();
  }
  RestartHistory();
}

}  // namespace tv
