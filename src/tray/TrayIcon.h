#pragma once
// TTrayIcon: one icon in the notification area. It adds, updates and removes the icon through the
// platform's tray shell, turns the shell's callbacks into events (clicks, double-clicks, presses,
// releases, moves, entering and leaving, balloon shown/hidden/timed out/clicked), opens its popup
// menu, shows balloons, hides the main window to the tray and brings it back, and puts the icon
// back when the notification area comes back.
//
// All tray icons of the process share one hidden window (TTrayIconHandler) that receives every
// callback; the record's uID tells the icons apart.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "framework/Control.h"
#include "framework/MessageWindow.h"
#include "framework/graphics/TIcon.h"
#include "platform/Platform.h"
#include "tray/SimpleTimer.h"

namespace tv {

class TImageList;
class TPopupMenu;
class TTrayIcon;

enum TNotifyStyle : std::uint8_t { nsClassic = 0, nsVersion3 = 1 };
enum TBalloonIconKind : std::uint8_t { bikNone = 0, bikInfo = 1, bikWarning = 2, bikError = 3 };

using TCycleEvent = std::function<void(TObject* Sender, int NextIndex)>;
using TStartupEvent = std::function<void(TObject* Sender, bool& ShowMainForm)>;
using TTrayMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TTrayMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// The callback message of every tray icon (WM_USER + 1024).
constexpr UINT WM_TRAYNOTIFY = WM_USER + 1024;
constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

// The id of the "TaskbarCreated" message (0 when it is not registered).
UINT TaskbarCreatedMsg();

// The shared hidden window of all tray icons, with a use count.
class TTrayIconHandler {
 public:
  TTrayIconHandler();
  ~TTrayIconHandler();
  TTrayIconHandler(const TTrayIconHandler&) = delete;
  TTrayIconHandler& operator=(const TTrayIconHandler&) = delete;

  HWND Window() const { return window_; }
  std::uint32_t UseCount() const;

 private:
  void WndProc(TMessage& m);

  HWND window_ = 0;
};

void AcquireTrayWindow();
void ReleaseTrayWindow();
// The shared handler, or nullptr while no tray icon exists.
TTrayIconHandler* TrayIconHandler();

class TTrayIcon : public TComponent {
 public:
  explicit TTrayIcon(TComponent* owner);
  ~TTrayIcon() override;

  // Runs once after the owner has given the component its stored property values.
  void AfterLoad();

  // ---- published properties -------------------------------------------------------------------
  bool DesignPreview() const { return designPreview_; }
  void SetDesignPreview(bool v);
  TImageList* IconList() const { return iconList_; }
  // The list is not owned; clear the reference before the list goes away.
  void SetIconList(TImageList* list);
  bool CycleIcons() const { return cycleIcons_; }
  void SetCycleIcons(bool v);
  std::uint32_t CycleInterval() const { return cycleInterval_; }
  void SetCycleInterval(std::uint32_t ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  const TIcon& Icon() const { return icon_; }
  void SetIcon(const TIcon& icon);
  void SetIconBitmap(const TBitmap& image);
  bool IconVisible() const { return iconVisible_; }
  void SetIconVisible(bool v);
  int IconIndex() const { return iconIndex_; }
  void SetIconIndex(int index);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);
  bool LeftPopup() const { return leftPopup_; }
  void SetLeftPopup(bool v) { leftPopup_ = v; }
  bool WantEnterExitEvents() const { return wantEnterExitEvents_; }
  void SetWantEnterExitEvents(bool v);
  bool MinimizeToTray() const { return minimizeToTray_; }
  void SetMinimizeToTray(bool v) { minimizeToTray_ = v; }
  TNotifyStyle NotifyStyle() const { return notifyStyle_; }
  void SetNotifyStyle(TNotifyStyle s);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TTrayMouseEvent OnMouseDown;
  TTrayMouseEvent OnMouseUp;
  TTrayMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;
  TCycleEvent OnCycle;
  TNotifyEvent OnBalloonHintShow;
  TNotifyEvent OnBalloonHintHide;
  TNotifyEvent OnBalloonHintTimeout;
  TNotifyEvent OnBalloonHintClick;
  TNotifyEvent OnMinimizeToTray;
  TStartupEvent OnStartup;

  // ---- operations -----------------------------------------------------------------------------
  // Removes this icon's balloon and shows a new one; true when the shell took the call that
  // carries it.
  bool ShowBalloonHint(const std::string& Title, const std::string& Text, TBalloonIconKind IconType,
                       std::uint8_t TimeoutSecs);
  void HideBalloonHint();
  // Restores, shows and brings the application's main window to the front.
  void ShowMainForm();
  // Hides the main window and its task-bar entry.
  void HideMainForm();
  void HideTaskbarButton();
  void PopupAt(int X, int Y);
  void PopupAtCursor();
  // Refreshes hIcon and szTip of the record; false when nothing may go to the shell.
  bool PrepareIconData();

  virtual bool UseStockPreviewIcon() { return true; }
  virtual bool AddTrayIcon();
  virtual bool DeleteTrayIcon();
  virtual bool ModifyTrayIcon();
  // Event raisers.
  virtual void Click();
  virtual void DblClick();
  virtual void CycleIcon(int NextIndex);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseEnter();
  virtual void MouseExit();
  // HideMainForm, then the icon is made visible.
  virtual void HideToTray();

  // ---- state, for the shell and for tests ------------------------------------------------------
  UINT TrayId() const { return trayId_; }
  const platform::NotifyIconData& TrayData() const { return trayData_; }
  TSimpleTimer& ClickDelayTimer() { return *clickDelayTimer_; }
  TSimpleTimer& LeavePollTimer() { return *leavePollTimer_; }
  TSimpleTimer& IconCycleTimer() { return *iconCycleTimer_; }

 protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TTrayIconHandler;
  void HandleNotification(UINT notification);
  void ClickDelayTick();
  void LeavePollTick();
  void IconCycleTick();
  void IconChanged();
  HICON IconHandle();
  bool Designing() const { return HasState(csDesigning); }
  HWND OwnerWindow() const;
  TShiftState ReadShift() const;
  platform::Point ReadCursor() const;
  bool AppHook(TMessage& m);
  void OwnerWndProc(TMessage& m);
  bool MinimizeRoute(TMessage& m);
  bool Shell(DWORD message);

  bool enabled_ = true;
  TIcon icon_;
  UINT trayId_ = 0;
  bool iconVisible_ = false;
  std::string hint_;
  bool showHint_ = true;
  TPopupMenu* popupMenu_ = nullptr;
  bool leftPopup_ = false;
  bool minimizeToTray_ = false;
  bool leftPressed_ = false;
  bool clickPending_ = false;
  std::unique_ptr<TSimpleTimer> iconCycleTimer_;
  std::unique_ptr<TSimpleTimer> clickDelayTimer_;
  std::unique_ptr<TSimpleTimer> leavePollTimer_;
  platform::Point lastMousePos_;
  bool cursorOutside_ = true;
  bool wantEnterExitEvents_ = false;
  TNotifyStyle notifyStyle_ = nsClassic;
  bool doubleClickSeen_ = false;
  int iconIndex_ = 0;
  bool designPreview_ = false;
  bool previewBusy_ = false;
  bool mdiStartupPending_ = true;
  TImageList* iconList_ = nullptr;
  bool cycleIcons_ = false;
  std::uint32_t cycleInterval_ = 0;
  TWndMethod savedOwnerProc_;
  bool ownerHooked_ = false;
  HWND ownerWindow_ = 0;
  int appHookId_ = 0;
  platform::NotifyIconData trayData_;
  HICON iconHandle_ = 0;
  bool iconHandleValid_ = false;
};

// `text` cut to at most `maxChars` UTF-8 characters, never inside one.
std::string CutToChars(const std::string& text, std::size_t maxChars);

}  // namespace tv
