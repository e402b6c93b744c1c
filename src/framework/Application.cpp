/*
 * Runs the program. TApplication owns or reuses the global Screen, keeps a hidden application
 * window whose messages pass through hooks before WndProc, and installs the platform event
 * handler. Each platform event goes through DispatchEvent, which routes raw messages to their
 * window and, via DeliverInput, turns input and window-state events into the matching Windows
 * message for the form owning that window. The loop alternates UpdateForms, which completes
 * creation and paints forms, with OnIdle and a blocking wait for events until Terminate.
 * Exceptions from handlers funnel into HandleException, which lets the platform's loop abort
 * through and reports everything else via OnException or the presenter.
 */
#include "framework/Application.h"

#include <cstdio>

#include "framework/Exceptions.h"
#include "framework/Screen.h"
#include "framework/Utf8.h"
#include "platform/Platform.h"

namespace tv {

TApplication* Application = nullptr;

namespace {

// A platform's loop abort ends the message loop: every handler lets it through. The one place
// that recognises it.
bool IsLoopAbort(const std::exception_ptr& ep) {
  // Rethrowing is the only way to test the type held by an exception_ptr. Any other exception is
  // swallowed here and gives false.
  try {
    std::rethrow_exception(ep);
  } catch (const platform::LoopAbort&) {
    return true;
  } catch (...) {
  }
  return false;
}

// Alt is not mapped. ShiftFromMouseWParam in Control.cpp adds it back from the keyboard shift
// state.
WPARAM MouseKeys(std::uint16_t shift) {
  WPARAM w = 0;
  if (shift & platform::kShift) w |= MK_SHIFT;
  if (shift & platform::kCtrl) w |= MK_CONTROL;
  if (shift & platform::kLeft) w |= MK_LBUTTON;
  if (shift & platform::kRight) w |= MK_RBUTTON;
  if (shift & platform::kMiddle) w |= MK_MBUTTON;
  return w;
}

// Any button other than Right and Middle maps to the left-button message.
UINT ButtonMessage(platform::MouseButton b, UINT left, UINT right, UINT middle) {
  switch (b) {
    case platform::MouseButton::Right:
      return right;
    case platform::MouseButton::Middle:
      return middle;
    default:
      return left;
  }
}

// A linear search over Screen's forms. It returns nullptr when there is no Screen or no form has
// that handle, so input for other windows is dropped.
TForm* FormOfHandle(HWND h) {
  if (!Screen) return nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Handle() == h) return Screen->Forms(i);
  return nullptr;
}

// Strips the directory and the last extension: "/usr/bin/app.tool" gives "app". The dot > 0 test
// keeps a name such as ".hidden" whole.
std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  // Only the first instance becomes the global Application and, below, takes over the form runner,
  // post carrier and window exception handler.
  if (!Application) Application = this;
  if (!Screen) {
    Screen = new TScreen();
    // Remembered so that the destructor deletes only a Screen this object created.
    ownsScreen_ = true;
  }
  auto& p = platform::GetPlatform();
  title_ = BaseName(p.ExecutablePath());
  handle_ = AllocateHWnd([this](TMessage& m) {
    // Hooks first, newest first; a copy, since a hook may add or remove hooks.
    auto hooks = hooks_;
    ComponentGuard guard(this);
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
      if (it->fn(m)) return;
      // A hook may destroy the application; stop before anything touches its members.
      if (!guard) return;
    }
    WndProc(m);
  });
  p.SetWindowTitle(handle_, title_);
  if (Application == this) {
    SetFormRunner(this);
    SetKeyboardShiftState(0);
    SetManagedWindow(handle_, this);
    SetPostCarrier(handle_);
    SetWindowExceptionHandler([this](TObject* sender) { HandleException(sender); });
  }
  // Every platform event arrives through DispatchEvent. The destructor clears this handler because
  // it captures this.
  p.SetEventHandler([this](const platform::Event& e) { DispatchEvent(e); });
  presenter_ = [](const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", Application ? Application->Title().c_str() : "", text.c_str());
  };
}

TApplication::~TApplication() {
  // Owned components, the forms among them, are freed while the application window and the global
  // hooks still exist.
  Destroying();
  DestroyComponents();
  if (Application == this) {
    SetFormRunner(nullptr);
    SetPostCarrier(0);
    SetWindowExceptionHandler(nullptr);
  }
  DeallocateHWnd(handle_);
  // Checked so that nothing is called on a platform that is no longer installed.
  if (platform::HasPlatform()) platform::GetPlatform().SetEventHandler(nullptr);
  if (Application == this) Application = nullptr;
  if (ownsScreen_) {
    delete Screen;
    Screen = nullptr;
  }
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  platform::GetPlatform().SetWindowTitle(handle_, title);
}

void TApplication::SetMainFormFromCreate(TForm* form) { mainForm_ = form; }

void TApplication::FormDestroyed(TForm* form) {
  // Keeps MainForm from pointing at a destroyed form.
  if (mainForm_ == form) mainForm_ = nullptr;
}

// ---- the loop ---------------------------------------------------------------------------------------

void TApplication::Run() {
  running_ = true;
  if (mainForm_ && showMainForm_) {
    // A main form set to minimised minimises the whole application instead of being shown.
    if (mainForm_->WindowState() == wsMinimized)
      Minimize();
    else
      mainForm_->SetVisible(true);
  }
  while (!terminated_) HandleMessage();
  running_ = false;
}

int TApplication::RunProgram(const std::function<void()>& setup) {
  try {
    if (setup) setup();
    Run();
  } catch (...) {
    // Run did not reach its own reset. Note that a loop abort is rethrown by HandleException and
    // leaves RunProgram.
    running_ = false;
    HandleException(this);
    return 1;
  }
  return 0;
}

void TApplication::UpdateForms() {
  if (!Screen) return;
  // A snapshot with guards lets the loop skip forms destroyed by an earlier form's creation or
  // painting.
  std::vector<std::pair<TForm*, ComponentGuard>> forms;
  for (int i = 0; i < Screen->FormCount(); ++i) forms.emplace_back(Screen->Forms(i), ComponentGuard(Screen->Forms(i)));
  for (auto& [f, g] : forms) {
    // A form made with plain new completes its creation here at the latest.
    if (g && !f->created_) {
      try {
        f->CompleteCreation();
      } catch (...) {
        HandleException(f);
      }
    }
    // Forms gone or with nothing to paint are skipped. Each form's failure is reported on its own,
    // so the other forms still paint.
    if (!g || !f->NeedsPaint()) continue;
    try {
      f->UpdateWindow();
    } catch (...) {
      HandleException(f);
    }
  }
}

void TApplication::ProcessMessages() {
  platform::GetPlatform().ProcessEvents(false);
  UpdateForms();
}

void TApplication::HandleMessage() {
  // Order matters: paint, run the idle handler, block for events only if the idle handler did not
  // terminate, then paint what the events changed.
  UpdateForms();
  if (OnIdle) {
    try {
      RaiseEvent(OnIdle, this);
    } catch (...) {
      HandleException(this);
    }
  }
  if (terminated_) return;
  platform::GetPlatform().ProcessEvents(true);
  UpdateForms();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wakes a loop blocked in ProcessEvents(true) so that it sees the flag.
  platform::GetPlatform().Wake();
}

// done is checked before every wait, so if it is already true the loop returns without handling
// any message.
void TApplication::RunModalLoop(const std::function<bool()>& done) {
  while (!terminated_ && !done()) HandleMessage();
}

// ---- dispatch ------------------------------------------------------------------------------------------

void TApplication::RunPlatformModal(const std::function<void()>& call) {
  // A counter rather than a flag, so nested platform modal calls balance. It is decremented on
  // both paths so that an exception does not leave per-event painting switched on.
  ++platformModal_;
  try {
    call();
  } catch (...) {
    --platformModal_;
    throw;
  }
  --platformModal_;
}

void TApplication::DispatchEvent(const platform::Event& e) {
  try {
    // Raw messages go to their window whatever it is. Other kinds need a form on Screen with that
    // handle.
    if (e.kind == platform::EventKind::Message) {
      TMessage m{e.msg, e.wParam, e.lParam, 0};
      DispatchToWindow(e.window, m);
    } else if (TForm* form = FormOfHandle(e.window)) {
      DeliverInput(form, e);
    }
    // Inside a platform modal call no loop of ours runs to paint, so forms are painted after every
    // event.
    if (platformModal_ > 0) UpdateForms();
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::DeliverInput(TForm* form, const platform::Event& e) {
  using platform::EventKind;
  const HWND h = form->Handle();
  auto send = [&](UINT msg, WPARAM w, LPARAM l) {
    TMessage m{msg, w, l, 0};
    DispatchToWindow(h, m);
  };
  // Only these kinds are blocked for a disabled form. Focus, size, expose and state events still
  // arrive.
  const bool input = e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp ||
                     e.kind == EventKind::MouseMove || e.kind == EventKind::DoubleClick ||
                     e.kind == EventKind::MouseWheel || e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp ||
                     e.kind == EventKind::Char || e.kind == EventKind::CloseRequest;
  // A disabled window (another one is modal) gets no input.
  if (input && !form->Enabled()) return;
  // Char, Activate and Deactivate leave the keyboard shift state as the previous event set it.
  if (e.kind != EventKind::Char && e.kind != EventKind::Activate && e.kind != EventKind::Deactivate)
    SetKeyboardShiftState(static_cast<TShiftState>(e.shift & (platform::kShift | platform::kAlt | platform::kCtrl)));
  const LPARAM pos = MAKELPARAM(e.pos.x, e.pos.y);
  switch (e.kind) {
    case EventKind::MouseDown:
      send(ButtonMessage(e.button, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN), MouseKeys(e.shift), pos);
      break;
    case EventKind::MouseUp:
      send(ButtonMessage(e.button, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP), MouseKeys(e.shift), pos);
      break;
    case EventKind::DoubleClick:
      send(ButtonMessage(e.button, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK), MouseKeys(e.shift), pos);
      break;
    case EventKind::MouseMove:
      send(WM_MOUSEMOVE, MouseKeys(e.shift), pos);
      break;
    case EventKind::MouseWheel: {
      // WM_MOUSEWHEEL carries screen coordinates. Its WPARAM packs the MK_ flags in the low word
      // and the delta in the high word.
      const TPoint screen = form->ClientToScreen({e.pos.x, e.pos.y});
      send(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys(e.shift)), e.wheelDelta),
           MAKELPARAM(screen.X, screen.Y));
      break;
    }
    case EventKind::MouseLeave:
      send(WM_MOUSELEAVE, 0, 0);
      break;
    case EventKind::KeyDown:
      send((e.shift & platform::kAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, e.key, 0);
      break;
    case EventKind::KeyUp:
      send((e.shift & platform::kAlt) ? WM_SYSKEYUP : WM_KEYUP, e.key, 0);
      break;
    case EventKind::Char: {
      ComponentGuard guard(form);
      // Sends one WM_CHAR per decoded code point, so a two-byte "é" sends a single message. It
      // stops if a handler destroyed the form.
      for (char32_t cp : utf8::DecodeAll(e.text)) {
        if (!guard) break;
        send(WM_CHAR, cp, 0);
      }
      break;
    }
    case EventKind::Activate:
      // OnActivate fires only when the application as a whole turns active, not on each switch
      // between its forms.
      if (!active_) {
        active_ = true;
        RaiseEvent(OnActivate, this);
      }
      send(WM_ACTIVATE, WA_ACTIVE, 0);
      break;
    case EventKind::Deactivate: {
      send(WM_ACTIVATE, WA_INACTIVE, 0);
      // The application stays active while one of its windows is.
      const HWND now = platform::GetPlatform().ActiveWindow();
      if (active_ && !FormOfHandle(now)) {
        active_ = false;
        RaiseEvent(OnDeactivate, this);
      }
      break;
    }
    case EventKind::CloseRequest:
      send(WM_CLOSE, 0, 0);
      break;
    case EventKind::Minimized:
      send(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case EventKind::Restored:
      send(WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case EventKind::Resized: {
      // The event gives the client size, and the frame extras turn it into outer bounds before
      // WM_SIZE reports the client size.
      form->SetBounds(form->Left(), form->Top(), e.size.width + form->FrameExtraWidth(),
                      e.size.height + form->FrameExtraHeight());
      send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.size.width, e.size.height));
      break;
    }
    case EventKind::Expose:
      // Only marks the form; nothing is painted here.
      form->presentPending_ = true;
      break;
    case EventKind::Message:
      break;
  }
}

// ---- the application window ------------------------------------------------------------------------

int TApplication::HookMainWindow(TWindowHook hook) {
  // Ids start at 1 and only grow, so unhooking an unknown or already removed id erases nothing.
  const int id = nextHookId_++;
  hooks_.push_back({id, std::move(hook)});
  return id;
}

void TApplication::UnhookMainWindow(int id) {
  std::erase_if(hooks_, [&](const Hook& h) { return h.id == id; });
}

void TApplication::UpdateWindowVisible() {
  // The application window counts as visible while any form on Screen is showing.
  bool any = false;
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->Showing()) any = true;
  SetWindowVisibleFlag(any);
}

void TApplication::SetWindowVisibleFlag(bool v) {
  if (v == windowVisible_) return;
  windowVisible_ = v;
  // The flag follows only the main form's task-bar entry, and only once that form has a handle.
  if (mainForm_ && mainForm_->Handle()) platform::GetPlatform().SetWindowInTaskbar(mainForm_->Handle(), v);
}

void TApplication::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before comparing with the SC_ values.
      switch (m.WParam & 0xFFF0) {
        case SC_MINIMIZE:
          Minimize();
          break;
        case SC_RESTORE:
          InternalRestore();
          break;
        default:
          break;
      }
      break;
    case WM_CLOSE:
      if (mainForm_) mainForm_->Close();
      break;
    default:
      m.Result = DefWindowProc(handle_, m.Msg, m.WParam, m.LParam);
  }
}

void TApplication::StateShow(int cmdShow) {
  switch (cmdShow) {
    case SW_HIDE:
      SetWindowVisibleFlag(false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      Minimize();
      break;
    // Restores a minimised application, then shows the window. The other show commands only show
    // it.
    case SW_RESTORE:
      Restore();
      SetWindowVisibleFlag(true);
      break;
    default:
      SetWindowVisibleFlag(true);
      break;
  }
}

bool TApplication::StateToForeground() {
  BringToFront();
  return true;
}

void TApplication::Minimize() {
  // Stops a repeated minimise from hiding forms and raising OnMinimize twice.
  if (minimized_) return;
  InternalMinimize();
}

void TApplication::InternalMinimize() {
  // Set before the handlers below run, so a re-entrant Minimize returns at once.
  minimized_ = true;
  ComponentGuard guard(this);
  // Owned windows go away with the application window.
  if (Screen) {
    std::vector<std::pair<TForm*, ComponentGuard>> forms;
    for (int i = 0; i < Screen->FormCount(); ++i) forms.emplace_back(Screen->Forms(i), ComponentGuard(Screen->Forms(i)));
    // Showing forms get WM_SHOWWINDOW with SW_PARENTCLOSING. InternalRestore later re-shows the
    // forms marked hiddenByParent_.
    for (auto& [f, g] : forms)
      if (g && f->Showing()) SendMessage(f->Handle(), WM_SHOWWINDOW, 0, SW_PARENTCLOSING);
  }
  // Stops if a form's handler destroyed the application.
  if (!guard) return;
  SendMessage(handle_, WM_SIZE, SIZE_MINIMIZED, 0);
  if (!guard) return;
  RaiseEvent(OnMinimize, this);
}

void TApplication::Restore() {
  if (!minimized_) return;
  // Restoring goes through the window message, so hooks can see or consume it before
  // InternalRestore runs.
  SendMessage(handle_, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void TApplication::InternalRestore() {
  if (!minimized_) return;
  minimized_ = false;
  ComponentGuard guard(this);
  if (Screen) {
    std::vector<std::pair<TForm*, ComponentGuard>> forms;
    for (int i = 0; i < Screen->FormCount(); ++i) forms.emplace_back(Screen->Forms(i), ComponentGuard(Screen->Forms(i)));
    for (auto& [f, g] : forms)
      if (g && f->hiddenByParent_) SendMessage(f->Handle(), WM_SHOWWINDOW, 1, SW_PARENTOPENING);
  }
  if (!guard) return;
  // Keeps the main form from staying minimised once the application is restored.
  if (mainForm_ && mainForm_->WindowState() == wsMinimized) mainForm_->SetWindowState(wsNormal);
  SendMessage(handle_, WM_SIZE, SIZE_RESTORED, 0);
  if (!guard) return;
  RaiseEvent(OnRestore, this);
}

void TApplication::BringToFront() {
  TForm* target = nullptr;
  // Prefers the active form, then the main form, each only while showing. With neither, nothing
  // happens.
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->Showing()) target = Screen->ActiveForm();
  if (!target && mainForm_ && mainForm_->Showing()) target = mainForm_;
  if (target) target->BringToFront();
}

// ---- errors ---------------------------------------------------------------------------------------------

void TApplication::SetExceptionPresenter(std::function<void(const std::string&)> presenter) {
  presenter_ = std::move(presenter);
}

void TApplication::HandleException(TObject* sender) {
  std::exception_ptr ep = std::current_exception();
  // Outside a catch block there is nothing to handle.
  if (!ep) return;
  // The loop abort has to reach the loop that waits for it, so it bypasses every handler.
  if (IsLoopAbort(ep)) std::rethrow_exception(ep);
  try {
    std::rethrow_exception(ep);
  } catch (const EAbort&) {
    // silent by design
  } catch (const std::exception& e) {
    if (OnException) {
      try {
        RaiseEvent(OnException, sender, e);
      } catch (...) {
        // An exception from OnException itself is reported on stderr only, never by calling the
        // handler again.
        if (IsLoopAbort(std::current_exception())) throw;
        std::fprintf(stderr, "%s: error in the exception handler\n", title_.c_str());
      }
    } else {
      ShowException(e);
    }
  } catch (...) {
    // Exceptions not derived from std::exception have no text, so a generic message is shown.
    ShowException(Exception("Unknown error"));
  }
}

void TApplication::ShowException(const std::exception& e) {
  std::string text = e.what();
  // The error box ends a sentence with its full stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  try {
    if (presenter_) presenter_(text);
  } catch (...) {
    if (IsLoopAbort(std::current_exception())) throw;
    // A failing presenter falls back to stderr so that the text is not lost.
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), text.c_str());
  }
}

}  // namespace tv
