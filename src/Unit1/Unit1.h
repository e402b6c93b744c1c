#pragma once
// The main window: the tool bar, the scrolling picture, the settings panel; the hot key; the
// editor's tools and undo history; saving.
#include <cstdint>
#include <memory>
#include <string>

#include "Unit1/Unit1Network.h"
#include "controls/sButton.h"
#include "controls/sCheckBox.h"
#include "controls/sComboBox.h"
#include "controls/sGroupBox.h"
#include "controls/sLabel.h"
#include "controls/sScrollBox.h"
#include "controls/sToolBar.h"
#include "framework/Form.h"
#include "net/HttpClient.h"

namespace tv {

class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TImage;
class TImageList;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TsSavePictureDialog;
class TScrollBox;
class TToolBar;
class TTimer;
class TToolButton;
class TTrayIcon;
class TsColorSelect;
class TsSlider;
class TsSkinManager;

// ---- process-wide state shared by the handlers of both windows ---------------------------------
extern bool OverlayHidden;
extern std::int32_t StrokeCount;
extern std::int32_t UndoCount;
extern bool StartupCheckDone;
extern bool UpdatePending;
extern std::uint16_t HotKeyCode;

constexpr int kHotKeyId = 1;

// Maps a name of the hot-key list to its virtual-key code; any other text yields 0.
std::uint16_t HotKeyEx(const std::string& name);

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner);
  ~TForm1() override;

  // ---- controls ---------------------------------------------------------------------------------
  TButton* RectScreen = nullptr;
  TsToolBar* sToolBar1 = nullptr;
  TToolButton* ToolButton1 = nullptr;   // "Pen"
  TToolButton* ToolButton2 = nullptr;   // "Line"
  TToolButton* ToolButton3 = nullptr;   // "Text"
  TsLabel* sLabel3 = nullptr;            // "Color"
  TsColorSelect* sColorSelect1 = nullptr;
  TToolButton* ToolButton11 = nullptr;  // "Undo"
  TToolButton* ToolButton4 = nullptr;   // "Send Image"
  TToolButton* ToolButton14 = nullptr;  // "Save Image"
  TsScrollBox* sScrollBox1 = nullptr;
  TImage* Image1 = nullptr;
  TsToolBar* sToolBar2 = nullptr;
  TToolButton* ToolButton12 = nullptr;  // settings panel toggle
  TImageList* SystemImg = nullptr;
  TsGroupBox* sGroupBox1 = nullptr;      // "Settings"
  TsLabel* sLabel1 = nullptr;            // "Hotkey"
  TsComboBox* sComboBox1 = nullptr;
  TsLabel* HotKeyTakenLabel = nullptr;  // shown while the chosen key could not be registered
  TsButton* sButton1 = nullptr;          // "Help"
  TsLabel* sLabel2 = nullptr;            // "Language"
  TsSlider* sSlider1 = nullptr;         // the interface language: on = English, off = Russian
  TsLabel* sLabel4 = nullptr;            // "Close to tray"
  TsCheckBox* sCheckBox1 = nullptr;
  TsLabel* sLabel5 = nullptr;            // "Autorun"
  TsCheckBox* sCheckBox2 = nullptr;
  TsGroupBox* sGroupBox2 = nullptr;      // "About us"
  TsLabel* sLabel6 = nullptr;            // link to the service
  TImageList* ImageList1 = nullptr;     // the undo snapshots
  TsSavePictureDialog* sSavePictureDialog1 = nullptr;
  TsSkinManager* sSkinManager1 = nullptr;  // the internal skin "DarkMetro (internal)"
  TTrayIcon* TrayIcon1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;     // the tray menu
  TMenuItem* C1 = nullptr;              // "Check Updates"
  TMenuItem* E1 = nullptr;              // "Exit"
  TTimer* Timer1 = nullptr;             // the one-shot start-up routine

  // ---- drawing-tool state -----------------------------------------------------------------------
  bool PenActive = false;
  bool LineActive = false;
  bool TextActive = false;
  std::int32_t LineStartX = 0;
  std::int32_t LineStartY = 0;

  // ---- handlers ---------------------------------------------------------------------------------
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormHide(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void Timer1Timer(TObject* Sender);
  void TrayIcon1Click(TObject* Sender);
  void C1Click(TObject* Sender);
  void E1Click(TObject* Sender);
  void ToolButton12Click(TObject* Sender);
  void sComboBox1Change(TObject* Sender);
  void sSlider1Changing(TObject* Sender, bool& CanChange);
  void sCheckBox2Click(TObject* Sender);
  void sButton1Click(TObject* Sender);
  void sLabel6Click(TObject* Sender);
  void sLabel6MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void sLabel6MouseLeave(TObject* Sender);
  void RectScreenClick(TObject* Sender);
  void WMHotKey(TMessage& Message);

  // Editor.
  void ToolButton1Click(TObject* Sender);
  void ToolButton2Click(TObject* Sender);
  void ToolButton3Click(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void sScrollBox1MouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void sScrollBox1MouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void ToolButton11Click(TObject* Sender);
  void ToolButton14Click(TObject* Sender);

  // Web service: upload and update check.
  net::HttpClient IdHTTP1;
  void ToolButton4Click(TObject* Sender);
  Result<void, net::NetError> UploadImage();
  void TrayIcon1BalloonHintClick(TObject* Sender);
  NetworkHooks MakeNetworkHooks();

  // Undo history.
  void RestartHistory();
  void CheckHistoryLimit();
  void RecordSnapshot();

  // ---- capture hand-off -------------------------------------------------------------------------
  // The Picture: Image1's bitmap.
  TBitmap& Picture();
  void LoadPicture(const std::string& bmpPath);
  // Scroll ranges, focus and the undo restart after a new picture arrived.
  void CaptureArrived();

  // Registers the hot key HotKeyCode for this window; shows whether it could be.
  void RegisterCaptureHotKey();
  // ---- settings and autorun ---------------------------------------------------------------------
  // Settings.ini in the program's data folder.
  static std::string SettingsFileName();
  // Reads the file, if there is one, into the hot-key list, the switch and the two check boxes.
  void LoadSettings();
  void SaveSettings();
  // Saves; a failure is shown in the error box instead of ending the caller.
  void SaveSettingsShowingFailure();
  void AddAutorun();
  void RemoveAutorun();
  // The autorun entry as the check box says.
  void SyncAutorun();

  // Captions every control of the language table (and the tray menu) in English or Russian.
  void SetInterfaceLanguage(bool english);
  // Shows or hides the note that another program holds the chosen key, in the current language.
  void SetHotKeyTaken(bool taken);

  void WndProc(TMessage& Message) override;

 private:
  std::unique_ptr<TImageList> systemImg_;
  std::unique_ptr<TImageList> imageList1_;
  void BuildControls();
  void CreateSkinManager();
  void BuildSettingsPanel();
  void BuildTray();
  // The tray menu's captions in the interface language (read from the "Autorun" label), or in
  // the one given.
  void CaptionTrayMenu(const char* checkUpdatesEnglish);
  void CaptionTrayMenu(bool english, const char* checkUpdatesEnglish);
  static const char* HotKeyTakenText(bool english);
};

extern TForm1* Form1;

// Brings the main window back from the tray to the front after a capture.
void ShowMainWindow();

}  // namespace tv
