/*
 * Implements the platform interface in memory for tests. It keeps windows, timers, hot keys, tray
 * icons, autorun entries, the clipboard and a screen image as plain data. Injected input and
 * platform reactions are queued as Events. ProcessEvents and Drain hand them to the event handler
 * in order and record each one in dispatched_. Time is virtual: now_ moves only through
 * AdvanceClock, which Sleep calls directly and which an idle wait reaches by jumping to the next
 * timer. Due timers are posted as WM_TIMER messages, at most one waiting per timer. Event storms,
 * idle waits with nothing to wait for and endless idle hooks throw Stall instead of hanging.
 * Destroying a window removes its timers, its hot keys and its queued events.
 */
#include "platform/fake/FakePlatform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tv::platform {
namespace {
// A handler that keeps posting messages forever would otherwise hang the test.
constexpr std::size_t kMaxEventsPerDrain = 1'000'000;
// The screen and every grabbed area start filled with this colour. A grab keeps it for pixels that
// fall outside the screen.
constexpr std::uint32_t kBlack = 0xFF000000u;
// The limit on consecutive idle-hook passes that report a change while no event arrives.
constexpr int kMaxIdleSpins = 100'000;

// Rows are copied one at a time because the source stride may be wider than width*4. The copy is
// packed. For example, width 3 with stride 16 copies 12 bytes from offsets 0, 16 and 32.
PixelBuffer CopyOf(const PixelView& image) {
  PixelBuffer b;
  b.width = image.width;
  b.height = image.height;
  b.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&b.pixels[static_cast<std::size_t>(y) * image.width], image.bits + static_cast<std::ptrdiff_t>(y) * image.stride,
                static_cast<std::size_t>(image.width) * 4);
  }
  return b;
}
}  // namespace

// Every fake starts with a black 1280x800 screen.
FakePlatform::FakePlatform() { SetScreenSize({1280, 800}); }

// ---- event loop ---------------------------------------------------------------------------------

void FakePlatform::SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }

// An event is queued whether or not its window exists. Drain drops it later if the window is gone.
void FakePlatform::QueueEvent(Event e) { queue_.push_back(std::move(e)); }

// Events that handlers queue while Drain runs are delivered in the same call, so the cap counts
// all of them together.
void FakePlatform::Drain() {
  std::size_t handled = 0;
  while (!queue_.empty()) {
    if (++handled > kMaxEventsPerDrain) throw Stall("FakePlatform: events never stop coming");
    // The event is taken off the queue before the handler runs, since the handler may add to
    // queue_ or destroy windows.
    Event e = std::move(queue_.front());
    queue_.pop_front();
    // Events of a window destroyed while they waited are dropped, as the system would.
    if (e.window != 0 && !IsWindow(e.window)) continue;
    // An event is recorded before its handler runs, so the record also holds an event whose
    // handler throws.
    dispatched_.push_back(e);
    if (handler_) handler_(e);
  }
}

// With waitForMore false, or with events already queued, this only drains. Otherwise a pending
// Wake is used up and the call returns without draining. If there is no pending Wake, the idle
// hook runs, and when it neither changed anything nor queued anything, the clock jumps to the next
// timer. With no timer at all, the wait throws Stall.
void FakePlatform::ProcessEvents(bool waitForMore) {
  if (waitForMore && queue_.empty()) {
    if (wakeRequested_) {
      wakeRequested_ = false;
      return;
    }
    bool changed = false;
    if (idleHook_) {
      // The hook is copied first, so it can replace or clear idleHook_ while it runs.
      auto hook = idleHook_;  // the hook may replace itself
      changed = hook();
    }
    if (queue_.empty() && !changed && !wakeRequested_) {
      // AdvanceToNextTimer posts the due WM_TIMER, and the Drain below delivers it.
      if (!AdvanceToNextTimer()) throw Stall("FakePlatform: waiting with nothing to do");
    }
    // A hook that keeps saying it changed something while nothing ever arrives would spin forever.
    idleSpins_ = (queue_.empty() && changed) ? idleSpins_ + 1 : 0;
    if (idleSpins_ > kMaxIdleSpins) throw Stall("FakePlatform: the idle hook never lets the loop go on");
    // A Wake requested by the hook during this wait is cleared here and does not cut short the
    // next wait.
    wakeRequested_ = false;
  }
  Drain();
}

void FakePlatform::Wake() { wakeRequested_ = true; }

// An unknown window gets no message and the call returns false. The message number itself is not
// checked.
bool FakePlatform::PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return false;
  Event e;
  e.kind = EventKind::Message;
  e.window = window;
  e.msg = msg;
  e.wParam = wParam;
  e.lParam = lParam;
  queue_.push_back(std::move(e));
  return true;
}

// ---- windows ------------------------------------------------------------------------------------

FakePlatform::WindowRecord* FakePlatform::Find(HWND window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const FakePlatform::WindowRecord* FakePlatform::Window(HWND window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

std::vector<HWND> FakePlatform::Windows() const { return windowOrder_; }

HWND FakePlatform::CreateWindow(WindowKind kind) {
  HWND h = nextWindow_++;  // never reused, so a stale handle stays invalid
  WindowRecord r;
  r.kind = kind;
  // windowOrder_ keeps the creation order that Windows() reports, and DestroyWindow removes
  // handles from it.
  windows_.emplace(h, std::move(r));
  windowOrder_.push_back(h);
  return h;
}

void FakePlatform::DestroyWindow(HWND window) {
  // An unknown handle changes nothing.
  if (!windows_.erase(window)) return;
  windowOrder_.erase(std::remove(windowOrder_.begin(), windowOrder_.end(), window), windowOrder_.end());
  std::erase_if(timers_, [&](const TimerRecord& t) { return t.window == window; });
  std::erase_if(hotKeys_, [&](const HotKeyRecord& k) { return k.window == window; });
  std::erase_if(queue_, [&](const Event& e) { return e.window == window; });
  // The active window and the capture are cleared without queuing a Deactivate event.
  if (active_ == window) active_ = 0;
  if (capture_ == window) capture_ = 0;
}

bool FakePlatform::IsWindow(HWND window) const { return windows_.count(window) != 0; }

void FakePlatform::SetWindowTitle(HWND window, const std::string& title) {
  if (auto* w = Find(window)) w->title = title;
}

void FakePlatform::SetWindowGeometry(HWND window, const Rect& client) {
  if (auto* w = Find(window)) w->geometry = client;
}

Rect FakePlatform::WindowGeometry(HWND window) const {
  auto* w = Window(window);
  return w ? w->geometry : Rect{};
}

void FakePlatform::SetWindowFixedSize(HWND window, bool fixed) {
  if (auto* w = Find(window)) w->fixedSize = fixed;
}

void FakePlatform::SetWindowBorderless(HWND window, bool borderless) {
  if (auto* w = Find(window)) w->borderless = borderless;
}

void FakePlatform::SetWindowStayOnTop(HWND window, bool onTop) {
  if (auto* w = Find(window)) w->stayOnTop = onTop;
}

void FakePlatform::SetWindowFrame(HWND window, const Insets& frame) {
  if (auto* w = Find(window)) w->frame = frame;
}

bool FakePlatform::BeginWindowMove(HWND window, Point screenPos) {
  // Without a window manager the call returns false, and the program keeps the pointer.
  if (!windowManager_ || !IsWindow(window)) return false;
  // The window manager takes the pointer: the press ends for the program.
  capture_ = 0;
  // Left is dropped from the held buttons, so the shift state of later mouse events lacks the
  // left-button bit.
  buttonsHeld_.erase(MouseButton::Left);
  // The request is only recorded. The test moves the window by calling FinishMove.
  moveRequests_.push_back({window, screenPos});
  return true;
}

void FakePlatform::FinishMove(HWND window, Point clientTopLeft) {
  auto* w = Find(window);
  if (!w) return;
  const int width = w->geometry.Width();
  const int height = w->geometry.Height();
  // The size is kept and only the top-left corner moves. For example, {10,20,110,70} moved to
  // (200,300) becomes {200,300,300,350}. No Resized event is queued.
  w->geometry = {clientTopLeft.x, clientTopLeft.y, clientTopLeft.x + width, clientTopLeft.y + height};
}

void FakePlatform::SetWindowLayered(HWND window, std::uint8_t alpha, std::optional<TColor> colorKey) {
  if (auto* w = Find(window)) {
    w->alpha = alpha;
    w->colorKey = colorKey;
  }
}

void FakePlatform::CoverPrimaryScreen(HWND window) {
  if (auto* w = Find(window)) w->geometry = Rect{0, 0, screen_.width, screen_.height};
}

void FakePlatform::ShowWindow(HWND window, ShowMode mode) {
  auto* w = Find(window);
  // Message-only windows are never shown, hidden or resized.
  if (!w || w->kind == WindowKind::MessageOnly) return;
  switch (mode) {
    case ShowMode::Hide:
      w->visible = false;
      // SetActive(0) queues a Deactivate for this window.
      if (active_ == window) SetActive(0);
      if (capture_ == window) capture_ = 0;
      break;
    case ShowMode::Normal:
      w->visible = true;
      w->minimized = false;
      if (w->maximized) {
        // The window manager gives back the size from before maximising.
        w->maximized = false;
        // The geometry saved at the first maximise comes back, and a Resized event carries its
        // size.
        w->geometry = w->restoredGeometry;
        QueueResized(window, {w->geometry.Width(), w->geometry.Height()});
      }
      break;
    case ShowMode::Minimized:
      // Iconified by the window manager; without one the window is only taken off the screen.
      // Either way it still counts as shown, as a minimised window does.
      w->visible = true;
      // Unlike Minimize, this queues no Minimized event.
      w->minimized = true;
      if (active_ == window) SetActive(0);
      if (capture_ == window) capture_ = 0;
      break;
    case ShowMode::Maximized:
      w->visible = true;
      w->minimized = false;
      if (!w->maximized) {
        // The window manager sizes a maximised window to the screen, fixed size or not.
        w->maximized = true;
        // The restore geometry is saved only on the change into maximised, so asking twice keeps
        // the first size saved.
        w->restoredGeometry = w->geometry;
        w->geometry = Rect{0, 0, screen_.width, screen_.height};
        QueueResized(window, {screen_.width, screen_.height});
      }
      break;
  }
}

bool FakePlatform::IsWindowVisible(HWND window) const {
  auto* w = Window(window);
  return w && w->visible;
}

bool FakePlatform::IsWindowMinimized(HWND window) const {
  auto* w = Window(window);
  return w && w->minimized;
}

// The old window's Deactivate is queued before the new window's Activate. Passing the current
// window queues nothing, and passing 0 only deactivates.
void FakePlatform::SetActive(HWND window) {
  if (active_ == window) return;
  if (active_ != 0) {
    Event e;
    e.kind = EventKind::Deactivate;
    e.window = active_;
    queue_.push_back(e);
  }
  active_ = window;
  if (window != 0) {
    Event e;
    e.kind = EventKind::Activate;
    e.window = window;
    queue_.push_back(e);
  }
}

bool FakePlatform::ActivateWindow(HWND window) {
  auto* w = Find(window);
  // A minimised window still counts as visible, so it can be activated.
  if (!w || w->kind == WindowKind::MessageOnly || !w->visible) return false;
  SetActive(window);
  return true;
}

HWND FakePlatform::ActiveWindow() const { return active_; }

void FakePlatform::PresentWindow(HWND window, const PixelView& image) {
  auto* w = Find(window);
  if (!w) return;
  // presentCount counts only PresentWindow calls. Frame images are kept apart, in lastFrameImage.
  w->lastImage = CopyOf(image);
  ++w->presentCount;
}

void FakePlatform::PresentWindowFrame(HWND window, const PixelView& image) {
  auto* w = Find(window);
  if (!w) return;
  w->lastFrameImage = CopyOf(image);
}

// An unknown window or a window that was never presented gives an empty PixelBuffer.
PixelBuffer FakePlatform::LastFrameImage(HWND window) const {
  auto* w = Window(window);
  return (w && w->lastFrameImage) ? *w->lastFrameImage : PixelBuffer{};
}

PixelBuffer FakePlatform::LastImage(HWND window) const {
  auto* w = Window(window);
  return (w && w->lastImage) ? *w->lastImage : PixelBuffer{};
}

void FakePlatform::SetWindowCursor(HWND window, Cursor cursor) {
  if (auto* w = Find(window)) w->cursor = cursor;
}

void FakePlatform::SetCapture(HWND window) {
  // An unknown window leaves the current capture as it is.
  if (IsWindow(window)) capture_ = window;
}

void FakePlatform::ReleaseCapture() { capture_ = 0; }

// ---- timers -------------------------------------------------------------------------------------

bool FakePlatform::SetTimer(HWND window, std::uintptr_t id, std::uint32_t ms) {
  if (!IsWindow(window)) return false;
  // An interval of 0 becomes 1 ms, so each firing moves the due time forward, and AdvanceClock
  // cannot keep firing at one instant.
  ms = std::max<std::uint32_t>(ms, 1);
  for (auto& t : timers_) {
    // A reset keeps the timer's serial, so its place among timers due at the same time does not
    // change.
    if (t.window == window && t.id == id) {  // resetting an existing timer restarts its period
      t.intervalMs = ms;
      t.dueMs = now_ + ms;
      return true;
    }
  }
  // The serial breaks ties between timers due at the same millisecond: the one created earlier
  // fires first.
  timers_.push_back({window, id, ms, now_ + ms, timerSerial_++});
  return true;
}

bool FakePlatform::KillTimer(HWND window, std::uintptr_t id) {
  auto before = timers_.size();
  std::erase_if(timers_, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
  if (timers_.size() == before) return false;
  // A killed timer delivers no tick that was still waiting.
  std::erase_if(queue_, [&](const Event& e) {
    return e.kind == EventKind::Message && e.window == window && e.msg == WM_TIMER && e.wParam == id;
  });
  return true;
}

void FakePlatform::PostTimer(const TimerRecord& t) {
  // At most one WM_TIMER waits per timer. Ticks that fall due while one is still queued are
  // dropped.
  for (const auto& e : queue_) {
    if (e.kind == EventKind::Message && e.window == t.window && e.msg == WM_TIMER && e.wParam == t.id) return;
  }
  PostMessage(t.window, WM_TIMER, t.id, 0);
}

bool FakePlatform::AdvanceToNextTimer() {
  if (timers_.empty()) return false;
  auto next = std::min_element(timers_.begin(), timers_.end(), [](const TimerRecord& a, const TimerRecord& b) {
    return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.serial < b.serial;
  });
  // A timer already overdue moves the clock by 0 ms, but it is still posted.
  AdvanceClock(next->dueMs > now_ ? next->dueMs - now_ : 0);
  return true;
}

void FakePlatform::AdvanceClock(std::uint64_t ms) {
  // Due timers fire in due-time order, and each is rescheduled by its interval, so one timer can
  // fall due several times in one call. For example, at 0 ms with a 30 ms timer, AdvanceClock(100)
  // reaches 30, 60 and 90, the next due time becomes 120, and now_ ends at 100. Only one WM_TIMER
  // is queued, because nothing drains the queue in between.
  const std::uint64_t target = now_ + ms;
  for (;;) {
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const TimerRecord& a, const TimerRecord& b) {
      return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.serial < b.serial;
    });
    if (next == timers_.end() || next->dueMs > target) break;
    // The max keeps the clock from moving backward when a timer was already overdue.
    now_ = std::max(now_, next->dueMs);
    next->dueMs += next->intervalMs;
    PostTimer(*next);
  }
  now_ = target;
}

std::vector<FakePlatform::TimerRecord> FakePlatform::Timers() const { return timers_; }

bool FakePlatform::HasTimer(HWND window, std::uintptr_t id) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const TimerRecord& t) { return t.window == window && t.id == id; });
}

std::optional<std::uint32_t> FakePlatform::TimerInterval(HWND window, std::uintptr_t id) const {
  for (const auto& t : timers_)
    if (t.window == window && t.id == id) return t.intervalMs;
  return std::nullopt;
}

// ---- hot keys -----------------------------------------------------------------------------------

bool FakePlatform::RegisterHotKey(HWND window, int id, UINT modifiers, UINT vk) {
  // A key marked as taken is refused with any modifiers. A key code of 0 is refused as well.
  if (!IsWindow(window) || vk == 0 || takenKeys_.count(vk)) return false;
  for (const auto& k : hotKeys_) {
    if (k.window == window && k.id == id) return false;
    // The same key with other modifiers may still belong to another registration.
    if (k.vk == vk && k.modifiers == modifiers) return false;  // one owner per key combination
  }
  hotKeys_.push_back({window, id, modifiers, vk});
  return true;
}

bool FakePlatform::UnregisterHotKey(HWND window, int id) {
  auto before = hotKeys_.size();
  std::erase_if(hotKeys_, [&](const HotKeyRecord& k) { return k.window == window && k.id == id; });
  return hotKeys_.size() != before;
}

void FakePlatform::MarkHotKeyTaken(UINT vk, bool taken) {
  if (taken)
    takenKeys_.insert(vk);
  else
    takenKeys_.erase(vk);
}

bool FakePlatform::PressHotKey(UINT vk, UINT modifiers) {
  for (const auto& k : hotKeys_) {
    if (k.vk == vk && k.modifiers == modifiers) {
      // The lParam holds the modifiers in the low word and the key in the high word. For example,
      // MOD_CONTROL with VK_F1 gives 0x00700002.
      return PostMessage(k.window, WM_HOTKEY, static_cast<WPARAM>(k.id),
                         static_cast<LPARAM>(modifiers | (static_cast<std::uint32_t>(vk) << 16)));
    }
  }
  return false;
}

// ---- screen -------------------------------------------------------------------------------------

Size FakePlatform::PrimaryScreenSize() const { return {screen_.width, screen_.height}; }

// The image replaces the size too, so PrimaryScreenSize and the grabs follow it.
void FakePlatform::SetScreenImage(PixelBuffer image) { screen_ = std::move(image); }

void FakePlatform::SetScreenSize(Size size) {
  // Negative sizes become 0. Every pixel is reset to black, which discards an image set before.
  screen_.width = std::max(0, size.width);
  screen_.height = std::max(0, size.height);
  screen_.pixels.assign(static_cast<std::size_t>(screen_.width) * screen_.height, kBlack);
}

PixelBuffer FakePlatform::GrabScreen(const Rect& area) {
  // The observer runs before any pixel is read, so a test can change the screen image that this
  // grab then copies.
  if (grabObserver_) grabObserver_(area);
  grabs_.push_back(area);
  PixelBuffer out;
  // An area whose right or bottom edge lies before its left or top edge gives an empty image.
  out.width = std::max(0, area.Width());
  out.height = std::max(0, area.Height());
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, kBlack);
  for (int y = 0; y < out.height; ++y) {
    const int sy = area.top + y;
    if (sy < 0 || sy >= screen_.height) continue;
    for (int x = 0; x < out.width; ++x) {
      const int sx = area.left + x;
      if (sx < 0 || sx >= screen_.width) continue;
      // The top byte is always set in a copied pixel. Pixels outside the screen stay kBlack.
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = screen_.At(sx, sy) | 0xFF000000u;
    }
  }
  return out;
}

// ---- shell --------------------------------------------------------------------------------------

void FakePlatform::SetClipboardText(const std::string& text) { clipboard_ = text; }
std::string FakePlatform::ClipboardText() const { return clipboard_; }

bool FakePlatform::OpenUrl(const std::string& url) {
  openedUrls_.push_back(url);
  return openUrlResult_;
}

std::optional<std::string> FakePlatform::RunSaveFileDialog(const SaveFileDialogOptions& options) {
  saveCalls_.push_back(options);
  // A handler, when set, answers in place of the queued answers. An empty queue answers nullopt,
  // as a cancelled dialog.
  if (saveDialogHandler_) return saveDialogHandler_(options);
  if (saveAnswers_.empty()) return std::nullopt;
  auto answer = std::move(saveAnswers_.front());
  saveAnswers_.pop_front();
  return answer;
}

ColorDialogAnswer FakePlatform::RunColorDialog(const ColorDialogOptions& options) {
  colorCalls_.push_back(options);
  ColorDialogAnswer answer;
  // The custom colours come back unchanged. A queued nullopt, or an empty queue, leaves the dialog
  // cancelled. A queued nullopt is used up.
  answer.customColors = options.customColors;
  if (!colorAnswers_.empty()) {
    if (colorAnswers_.front()) {
      answer.accepted = true;
      answer.color = *colorAnswers_.front();
    }
    colorAnswers_.pop_front();
  }
  return answer;
}

// ---- tray shell ----------------------------------------------------------------------------

bool FakePlatform::ShellNotifyIcon(DWORD message, const NotifyIconData& data) {
  // An icon is identified by its window together with its uID.
  const auto key = std::make_pair(data.hWnd, data.uID);
  const bool present = trayIcons_.count(key) != 0;
  // While the shell is unavailable, every command fails but is still logged.
  bool ok = shellAvailable_;
  if (ok) {
    switch (message) {
      case NIM_ADD:
        ok = !present;
        if (ok) trayIcons_[key] = data;
        break;
      case NIM_MODIFY:
        ok = present;
        if (ok) trayIcons_[key] = data;
        break;
      case NIM_DELETE:
        ok = trayIcons_.erase(key) != 0;
        break;
      // Setting the version succeeds only for an icon that exists, and it stores nothing.
      case NIM_SETVERSION:
        ok = present;
        break;
      default:
        ok = false;
    }
  }
  // Each call is logged with its message, its data and the outcome.
  shellCalls_.push_back({message, data, ok});
  return ok;
}

HICON FakePlatform::CreateIconHandle(const PixelBuffer& image) {
  // Images with no area get handle 0, meaning no icon. Other images get handles that count up from
  // nextIcon_.
  if (image.width <= 0 || image.height <= 0) return 0;
  const HICON h = nextIcon_++;
  icons_[h] = image;
  return h;
}

void FakePlatform::DestroyIconHandle(HICON icon) { icons_.erase(icon); }

PixelBuffer FakePlatform::IconImage(HICON icon) const {
  auto it = icons_.find(icon);
  return it == icons_.end() ? PixelBuffer{} : it->second;
}

void FakePlatform::WatchTrayHost(HWND window, UINT msg) {
  // A msg of 0 stops the watch and clears the window.
  trayWatchWindow_ = msg ? window : 0;
  trayWatchMsg_ = msg;
}

void FakePlatform::SetWindowInTaskbar(HWND window, bool listed) {
  if (WindowRecord* r = Find(window)) r->inTaskbar = listed;
}

bool FakePlatform::TrayNotify(UINT uID, UINT notification) {
  for (const auto& [key, data] : trayIcons_)
    if (data.uID == uID) return PostMessage(data.hWnd, data.uCallbackMessage, uID, static_cast<LPARAM>(notification));
  return false;
}

void FakePlatform::RestartTrayHost() {
  // All icons vanish as on a host restart. The watching window is then told, so the program can
  // add its icons again.
  trayIcons_.clear();
  if (trayWatchMsg_) PostMessage(trayWatchWindow_, trayWatchMsg_, 0, 0);
}

bool FakePlatform::AutorunOpen(bool create) {
  if (!autorunReachable_) return false;
  // An unreachable store fails every call. The key appears only when create is asked for.
  if (!autorunKeyExists_ && create) autorunKeyExists_ = true;
  return autorunKeyExists_;
}

std::optional<std::string> FakePlatform::AutorunGet(const std::string& name) const {
  if (!autorunReachable_ || !autorunKeyExists_) return std::nullopt;
  auto it = autorun_.find(name);
  if (it == autorun_.end()) return std::nullopt;
  return it->second;
}

bool FakePlatform::AutorunSet(const std::string& name, const std::string& command) {
  if (!autorunReachable_ || !autorunKeyExists_) return false;
  autorun_[name] = command;
  return true;
}

bool FakePlatform::AutorunDelete(const std::string& name) {
  if (!autorunReachable_ || !autorunKeyExists_) return false;
  return autorun_.erase(name) != 0;
}

// ---- queries ------------------------------------------------------------------------------------

Point FakePlatform::CursorPos() const { return cursor_; }
void FakePlatform::SetCursorPos(Point p) { cursor_ = p; }

bool FakePlatform::IsKeyDown(UINT vk) const { return keysDown_.count(vk) != 0; }

void FakePlatform::SetKeyDown(UINT vk, bool down) {
  if (down)
    keysDown_.insert(vk);
  else
    keysDown_.erase(vk);
}

std::uint32_t FakePlatform::DoubleClickTimeMs() const { return doubleClickMs_; }

void FakePlatform::ClipCursor(const std::optional<Rect>& area) {
  cursorClip_ = area;
  cursorClipHistory_.push_back(area);
}

void FakePlatform::Sleep(std::uint32_t ms) {
  // Sleep adds to the total slept and moves the virtual clock, which queues due timers. The timers
  // are not delivered until the next drain.
  sleptMs_ += ms;
  AdvanceClock(ms);
}

std::uint64_t FakePlatform::NowMs() const { return now_; }

std::string FakePlatform::ExecutablePath() const { return executablePath_; }

// ---- input injection ----------------------------------------------------------------------------

std::uint16_t FakePlatform::HeldButtons() const {
  std::uint16_t s = 0;
  if (buttonsHeld_.count(MouseButton::Left)) s |= kLeft;
  if (buttonsHeld_.count(MouseButton::Right)) s |= kRight;
  if (buttonsHeld_.count(MouseButton::Middle)) s |= kMiddle;
  return s;
}

void FakePlatform::MoveCursorTo(HWND window, int x, int y) {
  // Client coordinates become screen coordinates through the window's top-left corner. An unknown
  // window has an empty Rect, so the position is taken as given.
  Rect g = WindowGeometry(window);
  cursor_ = {g.left + x, g.top + y};
}

void FakePlatform::MouseDown(HWND window, MouseButton button, int x, int y, std::uint16_t shift) {
  // The button is added before the shift state is built, so a press includes its own button, while
  // MouseUp removes it first. For example, Left pressed while Right is held gives kLeft|kRight,
  // and releasing Left gives kRight.
  buttonsHeld_.insert(button);
  MoveCursorTo(window, x, y);
  Event e;
  e.kind = EventKind::MouseDown;
  e.window = window;
  e.button = button;
  e.shift = static_cast<std::uint16_t>(shift | HeldButtons());
  e.pos = {x, y};
  queue_.push_back(std::move(e));
}

void FakePlatform::MouseUp(HWND window, MouseButton button, int x, int y, std::uint16_t shift) {
  buttonsHeld_.erase(button);
  MoveCursorTo(window, x, y);
  Event e;
  e.kind = EventKind::MouseUp;
  e.window = window;
  e.button = button;
  e.shift = static_cast<std::uint16_t>(shift | HeldButtons());
  e.pos = {x, y};
  queue_.push_back(std::move(e));
}

void FakePlatform::MouseMove(HWND window, int x, int y, std::uint16_t shift) {
  MoveCursorTo(window, x, y);
  Event e;
  e.kind = EventKind::MouseMove;
  e.window = window;
  e.shift = static_cast<std::uint16_t>(shift | HeldButtons());
  e.pos = {x, y};
  queue_.push_back(std::move(e));
}

void FakePlatform::Click(HWND window, MouseButton button, int x, int y, std::uint16_t shift) {
  MouseDown(window, button, x, y, shift);
  MouseUp(window, button, x, y, shift);
}

void FakePlatform::DoubleClick(HWND window, MouseButton button, int x, int y, std::uint16_t shift) {
  // The queued sequence is down, up, a double-click with the button held, then up.
  Click(window, button, x, y, shift);
  buttonsHeld_.insert(button);
  MoveCursorTo(window, x, y);
  Event e;
  e.kind = EventKind::DoubleClick;
  e.window = window;
  e.button = button;
  // kDouble marks the second press, and the held button is included in the shift state.
  e.shift = static_cast<std::uint16_t>(shift | HeldButtons() | kDouble);
  e.pos = {x, y};
  queue_.push_back(std::move(e));
  MouseUp(window, button, x, y, shift);
}

void FakePlatform::Wheel(HWND window, int delta, int x, int y, std::uint16_t shift) {
  MoveCursorTo(window, x, y);
  Event e;
  e.kind = EventKind::MouseWheel;
  e.window = window;
  e.wheelDelta = delta;
  e.shift = static_cast<std::uint16_t>(shift | HeldButtons());
  e.pos = {x, y};
  queue_.push_back(std::move(e));
}

void FakePlatform::MouseLeave(HWND window) {
  Event e;
  e.kind = EventKind::MouseLeave;
  e.window = window;
  queue_.push_back(std::move(e));
}

void FakePlatform::KeyDown(HWND window, UINT vk, std::uint16_t shift) {
  // Key events do not touch keysDown_. IsKeyDown follows only SetKeyDown.
  Event e;
  e.kind = EventKind::KeyDown;
  e.window = window;
  e.key = vk;
  e.shift = shift;
  queue_.push_back(std::move(e));
}

void FakePlatform::KeyUp(HWND window, UINT vk, std::uint16_t shift) {
  Event e;
  e.kind = EventKind::KeyUp;
  e.window = window;
  e.key = vk;
  e.shift = shift;
  queue_.push_back(std::move(e));
}

void FakePlatform::Char(HWND window, const std::string& text) {
  Event e;
  e.kind = EventKind::Char;
  e.window = window;
  e.text = text;
  queue_.push_back(std::move(e));
}

void FakePlatform::CloseRequest(HWND window) {
  Event e;
  e.kind = EventKind::CloseRequest;
  e.window = window;
  queue_.push_back(std::move(e));
}

void FakePlatform::Minimize(HWND window) {
  // The window is marked minimised and loses activation before the Minimized event is queued.
  // Restore does not activate it again.
  if (auto* w = Find(window)) w->minimized = true;
  if (active_ == window) SetActive(0);
  Event e;
  e.kind = EventKind::Minimized;
  e.window = window;
  queue_.push_back(std::move(e));
}

void FakePlatform::Restore(HWND window) {
  if (auto* w = Find(window)) w->minimized = false;
  Event e;
  e.kind = EventKind::Restored;
  e.window = window;
  queue_.push_back(std::move(e));
}

void FakePlatform::Activate(HWND window) { SetActive(window); }

void FakePlatform::Resize(HWND window, Size size) {
  if (auto* w = Find(window)) {
    // Resizing keeps the top-left corner and moves only the right and bottom edges.
    w->geometry.right = w->geometry.left + size.width;
    w->geometry.bottom = w->geometry.top + size.height;
  }
  QueueResized(window, size);
}

void FakePlatform::QueueResized(HWND window, Size size) {
  // The event carries the new client size.
  Event e;
  e.kind = EventKind::Resized;
  e.window = window;
  e.size = size;
  queue_.push_back(std::move(e));
}

void FakePlatform::Expose(HWND window) {
  // An Expose event asks the program to repaint the window. It changes no window state.
  Event e;
  e.kind = EventKind::Expose;
  e.window = window;
  queue_.push_back(std::move(e));
}

}  // namespace tv::platform
