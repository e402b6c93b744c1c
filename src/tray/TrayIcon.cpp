/*
 * Shows tray icons and turns the shell's notifications into component events. Each TTrayIcon gets
 * a fresh id and is listed in a map. All icons share one hidden window, whose WM_TRAYNOTIFY
 * carries the id in WParam and the notification in LParam and is dispatched to HandleNotification.
 * Each icon keeps a notify record, trayData_; Add, Delete and Modify refresh it through
 * PrepareIconData and hand it to the shell. The icon hooks the application's main window (AppHook)
 * and subclasses its owner form's window (OwnerWndProc) to handle minimizing, restoring, startup
 * and a restarted taskbar. Event handlers may destroy the component, so a ComponentGuard is
 * checked after every raised event.
 */
#include "tray/TrayIcon.h"

#include <algorithm>
#include <map>

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/dialogs/TPopupMenu.h"
#include "framework/graphics/Colors.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TImageList.h"
#include "tray/SharedWindow.h"

namespace tv {

namespace {

// These limits are counted in characters, not bytes, by CutToChars: 127 for the tip, 255 for the
// balloon text and 63 for the balloon title.
constexpr std::size_t kTipChars = 127;
constexpr std::size_t kInfoChars = 255;
constexpr std::size_t kInfoTitleChars = 63;

SharedWindow<TTrayIconHandler>& Shared() {
  static SharedWindow<TTrayIconHandler> shared;
  return shared;
}

TTrayIconHandler* Handler() { return Shared().Get(); }

// The live tray icons by their shell id.
std::map<UINT, TTrayIcon*>& Icons() {
  static std::map<UINT, TTrayIcon*> icons;
  return icons;
}

// Ids start at 1 and are never handed out twice during one run.
UINT NextTrayId() {
  static UINT next = 0;
  return ++next;
}

// The stand-in for the system's stock logo in a designer preview: a small blue square.
TBitmap StockPreviewPicture() {
  TBitmap b(16, 16, pf32bit);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) b.SetPixelColor(x, y, RGB(0x20, 0x60, 0xC0));
  return b;
}

}  // namespace

// Counts only UTF-8 lead bytes, skipping continuation bytes, so a multibyte character is never
// split. For "aéb" with maxChars 2, 'a' and 'é' are counted, and at 'b' (byte 3) the count is
// already 2, so the result is "aé".
std::string CutToChars(const std::string& text, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte: part of the character before
    if (chars == maxChars) return text.substr(0, i);
    ++chars;
  }
  return text;
}

UINT TaskbarCreatedMsg() {
  // Registered once and cached; a failed registration gives 0, which callers check before using
  // it.
  static const UINT msg = RegisterWindowMessage("TaskbarCreated");
  return msg;
}

// ---- the shared window ------------------------------------------------------------------------------

TTrayIconHandler::TTrayIconHandler() {
  window_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
}

TTrayIconHandler::~TTrayIconHandler() { DeallocateHWnd(window_); }

void TTrayIconHandler::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_TRAYNOTIFY: {
      // Notifications for an id that is no longer in the map are dropped.
      auto it = Icons().find(static_cast<UINT>(m.WParam));
      if (it == Icons().end()) return;
      try {
        it->second->HandleNotification(static_cast<UINT>(m.LParam));
      } catch (...) {
        if (!Application) throw;
        Application->HandleException(nullptr);
      }
      return;
    }
    // The window cannot be closed by a message and never vetoes the end of the session.
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_QUIT:
    case WM_ENDSESSION:
    case WM_NCDESTROY:
      // These messages are answered with 1 and never reach the default procedure.
      m.Result = 1;
      return;
    default:
      m.Result = DefWindowProc(window_, m.Msg, m.WParam, m.LParam);
  }
}

void AcquireTrayWindow() {
  // The notification area's comeback reaches the application window's hook.
  if (Shared().Acquire() && Application && TaskbarCreatedMsg())
    platform::GetPlatform().WatchTrayHost(Application->Handle(), TaskbarCreatedMsg());
}

void ReleaseTrayWindow() {
  // Watching stops when the last icon releases the window.
  if (Shared().Release() && platform::HasPlatform()) platform::GetPlatform().WatchTrayHost(0, 0);
}

std::uint32_t TTrayIconHandler::UseCount() const { return Shared().UseCount(); }

TTrayIconHandler* TrayIconHandler() { return Handler(); }

// ---- construction and destruction -------------------------------------------------------------------

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner) {
  AcquireTrayWindow();
  trayId_ = NextTrayId();
  Icons()[trayId_] = this;
  mdiStartupPending_ = true;
  enabled_ = true;
  showHint_ = true;
  previewBusy_ = false;

  trayData_ = platform::NotifyIconData{};
  trayData_.cbSize = 488;
  trayData_.hWnd = Handler()->Window();
  trayData_.uID = trayId_;
  trayData_.uFlags = kTrayFlags;
  trayData_.uCallbackMessage = WM_TRAYNOTIFY;

  // The timers start disabled; the cycle timer takes cycleInterval_ in SetCycleIcons, while the
  // leave poll runs every 20 ms once enabled.
  iconCycleTimer_ = std::make_unique<TSimpleTimer>(1000, [this](TSimpleTimer*) { IconCycleTick(); });
  clickDelayTimer_ = std::make_unique<TSimpleTimer>(1000, [this](TSimpleTimer*) { ClickDelayTick(); });
  leavePollTimer_ = std::make_unique<TSimpleTimer>(20, [this](TSimpleTimer*) { LeavePollTick(); });
  cursorOutside_ = true;
  // In the designer this shows the preview icon when designPreview_ is set.
  SetDesignPreview(designPreview_);

  if (!Designing()) {
    if (Application) appHookId_ = Application->HookMainWindow([this](TMessage& m) { return AppHook(m); });
    if (auto* form = dynamic_cast<TForm*>(owner); form && form->Handle()) {
      ownerWindow_ = form->Handle();
      std::weak_ptr<void> life = LifeToken();
      // The hook stays on the owner window. Once the component's life token has expired, it
      // returns without calling OwnerWndProc.
      savedOwnerProc_ = SetWindowProc(ownerWindow_, [this, life](TMessage& m) {
        if (life.expired()) return;
        OwnerWndProc(m);
      });
      ownerHooked_ = true;
    }
  }
}

TTrayIcon::~TTrayIcon() {
  // Exceptions while hiding the icon are swallowed so the rest of the teardown still runs.
  try {
    SetIconVisible(false);
    SetDesignPreview(false);
  } catch (...) {
  }
  // The timers go first because their handlers capture this.
  iconCycleTimer_.reset();
  clickDelayTimer_.reset();
  leavePollTimer_.reset();
  if (iconHandle_ && platform::HasPlatform()) platform::GetPlatform().DestroyIconHandle(iconHandle_);
  iconHandle_ = 0;
  if (!Designing()) {
    if (Application && appHookId_) Application->UnhookMainWindow(appHookId_);
    // Puts back the owner window's procedure that was saved when the hook was installed.
    if (ownerHooked_) SetWindowProc(ownerWindow_, savedOwnerProc_);
  }
  appHookId_ = 0;
  ownerHooked_ = false;
  savedOwnerProc_ = nullptr;
  // The icon is unregistered before the window is released, so a notification can no longer reach
  // it.
  Icons().erase(trayId_);
  ReleaseTrayWindow();
}

void TTrayIcon::Loaded() {
  TComponent::Loaded();
  AfterLoad();
}

// OnStartup may clear show to start hidden, in which case the main form is hidden. After that the
// saved properties are applied through their setters: the record is updated, the icon is added or
// removed as iconVisible_ says, and cycling, enter/exit polling and the notify style are switched
// on.
void TTrayIcon::AfterLoad() {
  ComponentGuard guard(this);
  if (OwnerWindow() && !Designing()) {
    bool show = true;
    RaiseEvent(OnStartup, this, show);
    if (!guard) return;
    if (!show) {
      if (Application) Application->SetShowMainForm(false);
      HideMainForm();
      if (!guard) return;
    }
  }
  ModifyTrayIcon();
  if (iconVisible_)
    AddTrayIcon();
  else
    DeleteTrayIcon();
  SetCycleIcons(cycleIcons_);
  SetWantEnterExitEvents(wantEnterExitEvents_);
  SetNotifyStyle(notifyStyle_);
}

void TTrayIcon::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Forgets the popup menu when it is freed, as registered in SetPopupMenu.
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

HWND TTrayIcon::OwnerWindow() const { return ownerHooked_ ? ownerWindow_ : 0; }

// ---- the record and the shell -------------------------------------------------------------------------

HICON TTrayIcon::IconHandle() {
  // The handle is rebuilt lazily after IconChanged invalidates it; the old handle is destroyed
  // first, and an empty icon gives 0.
  if (!iconHandleValid_) {
    auto& p = platform::GetPlatform();
    if (iconHandle_) p.DestroyIconHandle(iconHandle_);
    iconHandle_ = icon_.Empty() ? 0 : p.CreateIconHandle(icon_.ToPixelBuffer());
    iconHandleValid_ = true;
  }
  return iconHandle_;
}

void TTrayIcon::IconChanged() {
  iconHandleValid_ = false;
  ModifyTrayIcon();
}

bool TTrayIcon::PrepareIconData() {
  // In the designer the record is only prepared during a preview switch, or while the preview is
  // on.
  if (Designing() && !previewBusy_ && !designPreview_) return false;
  trayData_.hIcon = IconHandle();
  if (!hint_.empty() && showHint_)
    trayData_.szTip = CutToChars(hint_, kTipChars);
  else
    trayData_.szTip.clear();
  return true;
}

bool TTrayIcon::Shell(DWORD message) { return platform::GetPlatform().ShellNotifyIcon(message, trayData_); }

bool TTrayIcon::AddTrayIcon() {
  // During a preview switch (previewBusy_) the iconVisible_ property is left alone, so
  // SetDesignPreview(false) hides the preview without changing what the icon will show at run
  // time.
  if (!previewBusy_) iconVisible_ = true;
  // In the designer only a preview switch reaches the shell.
  if (Designing() && !previewBusy_) return false;
  return PrepareIconData() && Shell(NIM_ADD);
}

bool TTrayIcon::DeleteTrayIcon() {
  if (!previewBusy_) iconVisible_ = false;
  if (Designing() && !previewBusy_) return false;
  return PrepareIconData() && Shell(NIM_DELETE);
}

bool TTrayIcon::ModifyTrayIcon() { return PrepareIconData() && Shell(NIM_MODIFY); }

// ---- balloons -----------------------------------------------------------------------------------------

void TTrayIcon::HideBalloonHint() {
  trayData_.uFlags |= NIF_INFO;
  trayData_.szInfo.clear();
  ModifyTrayIcon();
}

bool TTrayIcon::ShowBalloonHint(const std::string& Title, const std::string& Text, TBalloonIconKind IconType,
                                std::uint8_t TimeoutSecs) {
  HideBalloonHint();
  trayData_.uFlags |= NIF_INFO;
  trayData_.szInfo = CutToChars(Text, kInfoChars);
  trayData_.szInfoTitle = CutToChars(Title, kInfoTitleChars);
  // Seconds become milliseconds: 10 gives 10000.
  trayData_.uTimeout = static_cast<UINT>(TimeoutSecs) * 1000;
  trayData_.dwInfoFlags = static_cast<DWORD>(IconType);
  const bool result = ModifyTrayIcon();
  // The flags go back to kTrayFlags so that later updates do not send the balloon again.
  trayData_.uFlags = kTrayFlags;
  return result;
}

// ---- property setters ---------------------------------------------------------------------------------

void TTrayIcon::SetIcon(const TIcon& icon) {
  icon_.Assign(icon);
  IconChanged();
}

void TTrayIcon::SetIconBitmap(const TBitmap& image) {
  icon_.AssignBitmap(image);
  IconChanged();
}

void TTrayIcon::SetHint(const std::string& hint) {
  hint_ = hint;
  ModifyTrayIcon();
}

void TTrayIcon::SetShowHint(bool v) {
  showHint_ = v;
  ModifyTrayIcon();
}

void TTrayIcon::SetIconVisible(bool v) {
  if (v)
    AddTrayIcon();
  else
    DeleteTrayIcon();
}

void TTrayIcon::SetIconList(TImageList* list) {
  iconList_ = list;
  SetIconIndex(0);
}

void TTrayIcon::SetIconIndex(int index) {
  if (iconList_) {
    // Out of range picks the nearest picture; an empty list leaves the icon as it is.
    const int count = iconList_->Count();
    // An index out of range is clamped: with 3 pictures, 5 gives 2 and -1 gives 0.
    iconIndex_ = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    // The cached handle is invalidated only when a picture was actually fetched.
    if (count > 0 && iconList_->GetIcon(iconIndex_, icon_)) iconHandleValid_ = false;
  } else {
    iconIndex_ = 0;
  }
  ModifyTrayIcon();
}

void TTrayIcon::SetCycleIcons(bool v) {
  cycleIcons_ = v;
  if (v) {
    SetIconIndex(0);
    // The interval is set before enabling, and SetEnabled(true) restarts the period.
    iconCycleTimer_->SetInterval(cycleInterval_);
    iconCycleTimer_->SetEnabled(true);
  } else {
    iconCycleTimer_->SetEnabled(false);
  }
}

void TTrayIcon::SetCycleInterval(std::uint32_t ms) {
  if (ms == cycleInterval_) return;
  cycleInterval_ = ms;
  // Re-applying SetCycleIcons gives a running cycle the new interval.
  SetCycleIcons(cycleIcons_);
}

void TTrayIcon::SetWantEnterExitEvents(bool v) {
  wantEnterExitEvents_ = v;
  leavePollTimer_->SetEnabled(v);
}

void TTrayIcon::SetNotifyStyle(TNotifyStyle s) {
  notifyStyle_ = s;
  // The version sent with NIM_SETVERSION goes in uTimeout: 3 for nsVersion3, otherwise 0.
  trayData_.uTimeout = s == nsVersion3 ? 3 : 0;
  Shell(NIM_SETVERSION);
}

void TTrayIcon::SetDesignPreview(bool v) {
  designPreview_ = v;
  // previewBusy_ stays set around this call so Add and Delete get through in the designer and
  // leave iconVisible_ alone.
  previewBusy_ = true;
  if (Designing()) {
    // The stock preview picture is used only when no icon has been set.
    if (icon_.Empty() && UseStockPreviewIcon()) {
      icon_.AssignBitmap(StockPreviewPicture());
      iconHandleValid_ = false;
    }
    SetIconVisible(v);
  }
  previewBusy_ = false;
}

void TTrayIcon::SetPopupMenu(TPopupMenu* menu) {
  if (popupMenu_ == menu) return;
  // Free notification is moved to the new menu, so Notification can clear the pointer if that menu
  // is destroyed.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (popupMenu_) popupMenu_->FreeNotification(this);
}

// ---- callbacks ------------------------------------------------------------------------------------------

TShiftState TTrayIcon::ReadShift() const {
  auto& p = platform::GetPlatform();
  TShiftState s = 0;
  if (p.IsKeyDown(VK_SHIFT)) s |= ssShift;
  if (p.IsKeyDown(VK_CONTROL)) s |= ssCtrl;
  if (p.IsKeyDown(VK_MENU)) s |= ssAlt;
  return s;
}

platform::Point TTrayIcon::ReadCursor() const { return platform::GetPlatform().CursorPos(); }

void TTrayIcon::HandleNotification(UINT notification) {
  ComponentGuard guard(this);
  switch (notification) {
    case WM_MOUSEMOVE: {
      if (!enabled_) return;
      // Enter is raised once per entry; LeavePollTick sets cursorOutside_ again when the cursor
      // moves away.
      if (wantEnterExitEvents_ && cursorOutside_) {
        MouseEnter();
        if (!guard) return;
        cursorOutside_ = false;
      }
      const TShiftState shift = ReadShift();
      const platform::Point p = ReadCursor();
      MouseMove(shift, p.x, p.y);
      if (!guard) return;
      // The cursor position is stored for LeavePollTick, which treats any movement without a fresh
      // WM_MOUSEMOVE as leaving.
      lastMousePos_ = p;
      return;
    }
    case WM_LBUTTONDOWN: {
      if (!enabled_) return;
      // When a double-click handler exists, the single click is held back for the system's
      // double-click time, and ClickDelayTick delivers it if no double click arrived.
      if (OnDblClick) {
        clickDelayTimer_->SetInterval(platform::GetPlatform().DoubleClickTimeMs());
        clickDelayTimer_->SetEnabled(true);
      }
      const TShiftState shift = ReadShift() | ssLeft;
      const platform::Point p = ReadCursor();
      MouseDown(mbLeft, shift, p.x, p.y);
      if (!guard) return;
      leftPressed_ = true;
      // leftPopup_ makes the menu pop up on the left button press.
      if (leftPopup_ && popupMenu_ && popupMenu_->AutoPopup()) {
        SetForegroundWindow(trayData_.hWnd);
        PopupAtCursor();
      }
      return;
    }
    case WM_LBUTTONUP: {
      if (!enabled_) return;
      const TShiftState shift = ReadShift() | ssLeft;
      const platform::Point p = ReadCursor();
      // With the delay timer running, the click stays pending for ClickDelayTick; otherwise it is
      // raised here at once.
      if (leftPressed_) clickPending_ = true;
      if (leftPressed_ && !clickDelayTimer_->Enabled()) {
        leftPressed_ = false;
        clickPending_ = false;
        Click();
        if (!guard) return;
      }
      leftPressed_ = false;
      MouseUp(mbLeft, shift, p.x, p.y);
      return;
    }
    case WM_LBUTTONDBLCLK: {
      if (!enabled_) return;
      clickPending_ = false;
      doubleClickSeen_ = true;
      DblClick();
      if (!guard) return;
      // A double click with an automatic popup and no left-button popup runs the first default
      // item of the menu.
      if (popupMenu_ && popupMenu_->AutoPopup() && !leftPopup_) {
        TMenuItem* items = popupMenu_->Items();
        for (int i = 0; i < items->Count(); ++i)
          if (items->Items(i)->Default()) {
            items->Items(i)->Click();
            break;
          }
      }
      return;
    }
    case WM_RBUTTONDOWN: {
      if (!enabled_) return;
      const TShiftState shift = ReadShift() | ssRight;
      const platform::Point p = ReadCursor();
      MouseDown(mbRight, shift, p.x, p.y);
      if (!guard) return;
      if (popupMenu_ && popupMenu_->AutoPopup()) {
        SetForegroundWindow(trayData_.hWnd);
        PopupAtCursor();
      }
      return;
    }
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
    case NIN_SELECT:
    case NIN_KEYSELECT: {
      const bool classicUp = notification == WM_RBUTTONUP;
      // Right-button release is reported once per style. nsClassic takes only WM_RBUTTONUP; the
      // other styles take only WM_CONTEXTMENU, NIN_SELECT or NIN_KEYSELECT.
      if (!enabled_ || classicUp != (notifyStyle_ == nsClassic)) return;
      const TShiftState shift = ReadShift() | ssRight;
      const platform::Point p = ReadCursor();
      MouseUp(mbRight, shift, p.x, p.y);
      return;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      if (!enabled_) return;
      const TShiftState shift = ReadShift() | ssMiddle;
      const platform::Point p = ReadCursor();
      if (notification == WM_MBUTTONDOWN)
        MouseDown(mbMiddle, shift, p.x, p.y);
      else
        MouseUp(mbMiddle, shift, p.x, p.y);
      return;
    }
    case NIN_BALLOONSHOW:
      RaiseEvent(OnBalloonHintShow, this);
      return;
    case NIN_BALLOONHIDE:
      RaiseEvent(OnBalloonHintHide, this);
      return;
    case NIN_BALLOONTIMEOUT:
      RaiseEvent(OnBalloonHintTimeout, this);
      return;
    case NIN_BALLOONUSERCLICK:
      RaiseEvent(OnBalloonHintClick, this);
      return;
    default:
      return;
  }
}

void TTrayIcon::ClickDelayTick() {
  // The delay timer is stopped first, so each press starts at most one delay.
  clickDelayTimer_->SetEnabled(false);
  // A double click seen during the delay swallows the pending click; the flag is cleared for the
  // next press.
  if (!doubleClickSeen_ && clickPending_) {
    clickPending_ = false;
    ComponentGuard guard(this);
    Click();
    if (!guard) return;
  }
  doubleClickSeen_ = false;
}

void TTrayIcon::LeavePollTick() {
  // Polling does nothing while the cursor already counts as outside.
  if (cursorOutside_) return;
  const platform::Point p = ReadCursor();
  if (p.x != lastMousePos_.x || p.y != lastMousePos_.y) {
    cursorOutside_ = true;
    MouseExit();
  }
}

void TTrayIcon::IconCycleTick() {
  if (!iconList_) return;
  // Shows the picture at the current index and raises OnCycle with the next one before moving on.
  // With 3 pictures, index 2 wraps to 0.
  if (iconList_->GetIcon(iconIndex_, icon_)) iconHandleValid_ = false;
  const int next = iconIndex_ + 1 >= iconList_->Count() ? 0 : iconIndex_ + 1;
  ComponentGuard guard(this);
  CycleIcon(next);
  if (!guard) return;
  SetIconIndex(next);
}

void TTrayIcon::Click() { RaiseEvent(OnClick, this); }
void TTrayIcon::DblClick() { RaiseEvent(OnDblClick, this); }
void TTrayIcon::CycleIcon(int NextIndex) { RaiseEvent(OnCycle, this, NextIndex); }
void TTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  RaiseEvent(OnMouseDown, this, Button, Shift, X, Y);
}
void TTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  RaiseEvent(OnMouseUp, this, Button, Shift, X, Y);
}
void TTrayIcon::MouseMove(TShiftState Shift, int X, int Y) { RaiseEvent(OnMouseMove, this, Shift, X, Y); }
void TTrayIcon::MouseEnter() { RaiseEvent(OnMouseEnter, this); }
void TTrayIcon::MouseExit() { RaiseEvent(OnMouseExit, this); }

// ---- popup menu -----------------------------------------------------------------------------------------

void TTrayIcon::PopupAtCursor() {
  if (!platform::HasPlatform()) return;
  const platform::Point p = ReadCursor();
  PopupAt(p.x, p.y);
}

void TTrayIcon::PopupAt(int X, int Y) {
  if (!popupMenu_) return;
  ComponentGuard guard(this);
  SetForegroundWindow(trayData_.hWnd);
  // Pending messages are processed before the popup. Handlers running there may destroy the
  // component or clear the menu, hence the checks that follow.
  if (Application) Application->ProcessMessages();
  if (!guard || !popupMenu_) return;
  TPopupMenu* menu = popupMenu_;
  ComponentGuard menuGuard(menu);
  menu->SetPopupComponent(this);
  menu->Popup(X, Y);
  if (!guard) return;
  // After the menu returns, an empty message is posted to the owner window.
  if (const HWND owner = OwnerWindow()) PostMessage(owner, WM_NULL, 0, 0);
}

// ---- the main window and the tray -----------------------------------------------------------------------

void TTrayIcon::HideMainForm() {
  if (!OwnerWindow() || !Application || !Application->MainForm()) return;
  ComponentGuard guard(this);
  Application->MainForm()->SetVisible(false);
  if (!guard) return;
  HideTaskbarButton();
}

void TTrayIcon::HideTaskbarButton() {
  if (!Application) return;
  const HWND app = Application->Handle();
  // The application window is hidden only while it is visible.
  if (IsWindowVisible(app)) ShowWindow(app, SW_HIDE);
}

void TTrayIcon::ShowMainForm() {
  if (!OwnerWindow() || !Application || !Application->MainForm()) return;
  ComponentGuard guard(this);
  Application->Restore();
  if (!guard || !Application->MainForm()) return;
  TForm* main = Application->MainForm();
  // A minimized main form is set back to normal before it is shown again.
  if (main->WindowState() == wsMinimized) main->SetWindowState(wsNormal);
  main->SetVisible(true);
  if (!guard) return;
  SetForegroundWindow(Application->Handle());
}

void TTrayIcon::HideToTray() {
  ComponentGuard guard(this);
  HideMainForm();
  if (!guard) return;
  SetIconVisible(true);
}

bool TTrayIcon::AppHook(TMessage& m) {
  ComponentGuard guard(this);
  // A minimize with minimizeToTray_ hides the form to the tray; the message still goes on to the
  // application.
  if (m.Msg == WM_SIZE && m.WParam == SIZE_MINIMIZED && minimizeToTray_) {
    HideToTray();
    if (!guard) return false;
  }
  // OnStartup is raised at the first WM_WINDOWPOSCHANGED, but only when the main form is an MDI
  // form. The pending flag is cleared after that first message whatever the form style.
  if (m.Msg == WM_WINDOWPOSCHANGED && mdiStartupPending_ && Application && Application->MainForm()) {
    if (Application->MainForm()->FormStyle() == fsMDIForm) {
      bool show = true;
      RaiseEvent(OnStartup, this, show);
      if (!guard) return false;
      if (!show) HideTaskbarButton();
    }
    mdiStartupPending_ = false;
  }
  if (m.Msg == WM_SYSCOMMAND && m.WParam == SC_RESTORE && Application && Application->MainForm()) {
    TForm* main = Application->MainForm();
    if (main->WindowState() == wsMinimized) main->SetWindowState(wsNormal);
    main->SetVisible(true);
    if (!guard) return false;
  }
  // When the shell's taskbar has been recreated, a visible icon is added again.
  if (TaskbarCreatedMsg() && m.Msg == TaskbarCreatedMsg() && iconVisible_) AddTrayIcon();
  // Returning false lets the application handle every message itself.
  return false;
}

bool TTrayIcon::MinimizeRoute(TMessage& m) {
  // This applies only when minimizeToTray_ is set and an OnMinimizeToTray handler exists. Setting
  // Result to 1 and returning true keeps the message from the window's own procedure.
  if (!minimizeToTray_ || !OnMinimizeToTray) return false;
  ComponentGuard guard(this);
  RaiseEvent(OnMinimizeToTray, this);
  if (guard) HideToTray();
  m.Result = 1;
  return true;
}

void TTrayIcon::OwnerWndProc(TMessage& m) {
  const HWND owner = ownerWindow_;
  const TWndMethod saved = savedOwnerProc_;  // the window's own procedure gets the message even if
                                             // what runs here destroys the component
  if (m.Msg == WM_SHOWWINDOW) {
    // A show that does not come from a parent (LParam 0) brings the application window and then
    // the owner to the foreground.
    if (m.WParam && m.LParam == 0) {
      if (Application) SetForegroundWindow(Application->Handle());
      SetForegroundWindow(owner);
    } else if (!m.WParam && m.LParam == SW_PARENTCLOSING && !(Application && Application->Terminated())) {
      if (MinimizeRoute(m)) return;
    }
  } else if (m.Msg == WM_SYSCOMMAND && m.WParam == SC_MINIMIZE) {
    if (MinimizeRoute(m)) return;
  }
  // All other cases reach the saved procedure through the copies taken on entry.
  m.Result = CallWindowProc(saved, owner, m.Msg, m.WParam, m.LParam);
}

}  // namespace tv
