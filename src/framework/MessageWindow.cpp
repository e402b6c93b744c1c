/*
 * Keeps process-wide maps from window handles to their message procedures and to managed window
 * states, and routes sends and posts through them. Handles at or above kVirtualHandleBase exist
 * only in the framework. A post to one of these is parked in virtualPosts, and its serial number
 * travels through the platform queue to the carrier window, where DispatchToWindow looks it up and
 * delivers it. Visibility, iconic and foreground queries ask a registered TManagedWindow first and
 * fall back to the platform.
 */
#include "framework/MessageWindow.h"

#include <map>

#include "platform/Platform.h"

namespace tv {
namespace {

struct Registry {
  // Procedures are held in shared cells, so a dispatch in progress keeps its procedure alive even
  // if the entry is replaced or removed.
  std::map<HWND, std::shared_ptr<TWndMethod>> procs;
  std::map<HWND, TManagedWindow*> states;
  HWND postCarrier = 0;
  std::function<void(TObject*)> exceptionHandler;
  HWND nextVirtual = kVirtualHandleBase;
  // Messages posted to handles without a platform window wait here; the application window
  // carries their serial number through the queue.
  std::map<std::uint64_t, std::pair<HWND, TMessage>> virtualPosts;
  std::uint64_t nextPost = 1;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// CM_BASE + 0x1FF: the carrier's message that delivers a post to a framework-only handle.
constexpr UINT kDeliverVirtualPost = 0xB000 + 0x1FF;

bool IsVirtual(HWND h) { return h >= kVirtualHandleBase; }

TManagedWindow* StateOf(HWND h) {
  auto& states = Reg().states;
  auto it = states.find(h);
  return it == states.end() ? nullptr : it->second;
}

}  // namespace

void SetWindowExceptionHandler(std::function<void(TObject*)> handler) { Reg().exceptionHandler = std::move(handler); }

// The bare `throw;` rethrows the exception being handled, so this must be called from inside a
// catch block.
void HandleWindowException(TObject* sender) {
  auto handler = Reg().exceptionHandler;
  if (!handler) throw;
  handler(sender);
}

void SetPostCarrier(HWND window) { Reg().postCarrier = window; }

void SetManagedWindow(HWND window, TManagedWindow* state) {
  if (window == 0) return;
  // A null state removes the handle's entry.
  if (state)
    Reg().states[window] = state;
  else
    Reg().states.erase(window);
}

void RegisterWindowProc(HWND window, TWndMethod proc) {
  if (window == 0) return;
  Reg().procs[window] = std::make_shared<TWndMethod>(std::move(proc));
}

void UnregisterWindowProc(HWND window) {
  auto& r = Reg();
  r.procs.erase(window);
  r.states.erase(window);
  // Posts still queued for the handle are discarded, so they are never delivered after it goes
  // away.
  std::erase_if(r.virtualPosts, [&](const auto& kv) { return kv.second.first == window; });
}

bool IsKnownWindow(HWND window) { return Reg().procs.count(window) != 0; }

HWND AllocateVirtualHandle(TWndMethod proc) {
  // Handles count up from kVirtualHandleBase and are never reused.
  HWND h = Reg().nextVirtual++;
  RegisterWindowProc(h, std::move(proc));
  return h;
}

HWND AllocateHWnd(TWndMethod proc) {
  HWND h = platform::GetPlatform().CreateWindow(platform::WindowKind::MessageOnly);
  // A failed platform window returns 0 and registers nothing.
  if (h == 0) return 0;
  RegisterWindowProc(h, std::move(proc));
  return h;
}

void DeallocateHWnd(HWND window) {
  if (window == 0) return;
  // Unregistering before destroying makes any message still queued for the handle be dropped in
  // DispatchToWindow.
  UnregisterWindowProc(window);
  if (platform::HasPlatform()) platform::GetPlatform().DestroyWindow(window);
}

TWndMethod GetWindowProc(HWND window) {
  auto it = Reg().procs.find(window);
  return it == Reg().procs.end() ? TWndMethod() : *it->second;
}

TWndMethod SetWindowProc(HWND window, TWndMethod proc) {
  auto it = Reg().procs.find(window);
  if (it == Reg().procs.end()) return TWndMethod();
  TWndMethod old = *it->second;
  // A new cell, so a procedure running right now keeps its own copy alive.
  it->second = std::make_shared<TWndMethod>(std::move(proc));
  return old;
}

LRESULT CallWindowProc(const TWndMethod& proc, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  if (proc)
    proc(m);
  else
    m.Result = DefWindowProc(window, msg, wParam, lParam);
  return m.Result;
}

void DispatchToWindow(HWND window, TMessage& message) {
  auto& r = Reg();
  // The carrier's delivery message is consumed here and never reaches the carrier's own procedure.
  // An unknown serial, for instance one whose target was unregistered, is dropped.
  if (message.Msg == kDeliverVirtualPost && r.postCarrier != 0 && window == r.postCarrier) {
    auto it = r.virtualPosts.find(message.WParam);
    if (it == r.virtualPosts.end()) return;
    auto [target, m] = it->second;
    // The entry is erased before delivery, so a re-entrant dispatch cannot deliver the same post
    // twice.
    r.virtualPosts.erase(it);
    DispatchToWindow(target, m);
    return;
  }
  auto it = r.procs.find(window);
  if (it == r.procs.end()) return;  // a destroyed window: dropped
  // The local copy holds the procedure even if it calls SetWindowProc or UnregisterWindowProc on
  // its own handle.
  std::shared_ptr<TWndMethod> proc = it->second;
  if (*proc) (*proc)(message);
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  DispatchToWindow(window, m);
  return m.Result;
}

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (window == 0 || !platform::HasPlatform()) return false;
  if (IsVirtual(window)) {
    auto& r = Reg();
    // A virtual post needs a registered procedure and a carrier. Without them nothing is queued
    // and false is returned.
    if (!r.procs.count(window) || r.postCarrier == 0) return false;
    std::uint64_t serial = r.nextPost++;
    r.virtualPosts[serial] = {window, TMessage{msg, wParam, lParam, 0}};
    return platform::GetPlatform().PostMessage(r.postCarrier, kDeliverVirtualPost, static_cast<WPARAM>(serial), 0);
  }
  return platform::GetPlatform().PostMessage(window, msg, wParam, lParam);
}

UINT RegisterWindowMessage(const std::string& name) {
  static std::map<std::string, UINT> registered;
  if (name.empty()) return 0;
  auto it = registered.find(name);
  if (it != registered.end()) return it->second;
  // Identifiers run from 0xC000 in order of first registration: the first name gets 0xC000, the
  // second 0xC001. A repeated name gets its earlier identifier.
  const UINT id = 0xC000 + static_cast<UINT>(registered.size());
  if (id > 0xFFFF) return 0;
  registered.emplace(name, id);
  return id;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool IsWindowVisible(HWND window) {
  if (TManagedWindow* st = StateOf(window)) return st->StateVisible();
  if (IsVirtual(window) || !platform::HasPlatform()) return false;
  return platform::GetPlatform().IsWindowVisible(window);
}

bool ShowWindow(HWND window, int cmdShow) {
  // The result is the visibility before the call, as the function's return value reports.
  const bool wasVisible = IsWindowVisible(window);
  if (TManagedWindow* st = StateOf(window)) {
    st->StateShow(cmdShow);
    return wasVisible;
  }
  if (!IsVirtual(window) && platform::HasPlatform()) {
    auto& p = platform::GetPlatform();
    switch (cmdShow) {
      case SW_HIDE:
        p.ShowWindow(window, platform::ShowMode::Hide);
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        p.ShowWindow(window, platform::ShowMode::Minimized);
        break;
      case SW_MAXIMIZE:
        p.ShowWindow(window, platform::ShowMode::Maximized);
        break;
      default:
        p.ShowWindow(window, platform::ShowMode::Normal);
        break;
    }
  }
  return wasVisible;
}

bool IsIconic(HWND window) {
  if (TManagedWindow* st = StateOf(window)) return st->StateIconic();
  if (IsVirtual(window) || !platform::HasPlatform()) return false;
  return platform::GetPlatform().IsWindowMinimized(window);
}

bool SetForegroundWindow(HWND window) {
  if (!platform::HasPlatform()) return false;
  if (TManagedWindow* st = StateOf(window)) return st->StateToForeground();
  // A registered message window without a managed state reports success without the platform being
  // asked.
  if (IsKnownWindow(window)) return true;  // message windows: nothing to raise
  return platform::GetPlatform().ActivateWindow(window);
}

HWND GetForegroundWindow() { return platform::HasPlatform() ? platform::GetPlatform().ActiveWindow() : 0; }

}  // namespace tv
