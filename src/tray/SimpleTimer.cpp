/*
 * Routes the system timers of every TSimpleTimer through one shared hidden window. Each timer
 * registers itself in the handler's map under Identity(), its own address, and uses that same
 * value as the system timer id, so a WM_TIMER's WParam finds the timer to tick. The constructor
 * acquires the shared window before registering. The destructor kills the timer, unregisters it
 * and then releases the window, which is destroyed along with the last timer.
 */
#include "tray/SimpleTimer.h"

#include <map>

#include "framework/Application.h"
#include "framework/MessageWindow.h"
#include "platform/Platform.h"
#include "tray/SharedWindow.h"

namespace tv {

class TSimpleTimerHandler {
 public:
  TSimpleTimerHandler() {
    window_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  }
  ~TSimpleTimerHandler() { DeallocateHWnd(window_); }

  HWND Window() const { return window_; }
  std::map<std::uintptr_t, TSimpleTimer*> timers;

 private:
  void WndProc(TMessage& m) {
    // Messages other than WM_TIMER go to the default window procedure.
    if (m.Msg != WM_TIMER) {
      m.Result = DefWindowProc(window_, m.Msg, m.WParam, m.LParam);
      return;
    }
    auto it = timers.find(m.WParam);
    // A tick whose id is no longer in the map, because its timer is gone, is dropped.
    if (it == timers.end()) return;
    try {
      it->second->Tick();
    } catch (...) {
      // An exception from a handler goes to the application's handler, or is rethrown when there
      // is no Application.
      if (!Application) throw;
      Application->HandleException(nullptr);
    }
  }

  HWND window_ = 0;
};

namespace {

SharedWindow<TSimpleTimerHandler>& Shared() {
  static SharedWindow<TSimpleTimerHandler> shared;
  return shared;
}

TSimpleTimerHandler* Handler() { return Shared().Get(); }

}  // namespace

void AcquireTimerWindow() { Shared().Acquire(); }

void ReleaseTimerWindow() { Shared().Release(); }

HWND TimerWindow() { return Handler() ? Handler()->Window() : 0; }

TSimpleTimer::TSimpleTimer() : TSimpleTimer(1000, nullptr) {}

TSimpleTimer::TSimpleTimer(std::uint32_t interval, TSimpleTimerEvent onTimer)
    : interval_(interval), onTimer_(std::move(onTimer)) {
  AcquireTimerWindow();
  // Handler() cannot be null here, because AcquireTimerWindow has just made the window or found it
  // already present.
  Handler()->timers[Identity()] = this;
}

TSimpleTimer::~TSimpleTimer() {
  if (enabled_) StopTimer(true);
  if (auto* h = Handler()) h->timers.erase(Identity());
  ReleaseTimerWindow();
}

bool TSimpleTimer::StartTimer() {
  if (interval_ == 0) return false;
  // Killing the running timer first makes the period start again from now.
  if (enabled_) StopTimer(true);
  const HWND window = TimerWindow();
  const bool ok = window != 0 && platform::GetPlatform().SetTimer(window, Identity(), interval_);
  if (ok) {
    enabled_ = true;
    systemTimerSet_ = true;
  }
  return ok;
}

bool TSimpleTimer::StopTimer(bool clear) {
  // Without clear, enabled_ stays true. For example, SetInterval(0) kills the system timer but
  // keeps Enabled, so a later nonzero interval restarts it.
  if (clear) enabled_ = false;
  const HWND window = TimerWindow();
  // The HasPlatform check lets a timer be stopped at shutdown, after the platform is gone.
  const bool ok = window != 0 && platform::HasPlatform() && platform::GetPlatform().KillTimer(window, Identity());
  if (ok) systemTimerSet_ = false;
  return ok;
}

void TSimpleTimer::SetEnabled(bool v) {
  if (v)
    StartTimer();
  else
    StopTimer(true);
}

void TSimpleTimer::SetInterval(std::uint32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (!enabled_) return;
  if (ms != 0)
    StartTimer();
  else
    StopTimer(false);
}

void TSimpleTimer::SetOnTimer(TSimpleTimerEvent handler) {
  onTimer_ = std::move(handler);
  // Clearing the handler pauses the system timer but keeps Enabled true.
  if (!onTimer_ && enabled_) StopTimer(false);
}

void TSimpleTimer::Tick() {
  // A tick that was already queued when the timer was stopped is not delivered.
  if (!systemTimerSet_) return;
  // A one-shot timer is stopped before its handler runs, so the handler may start it again.
  if (oneShot_) StopTimer(true);
  if (onTimer_) {
    TSimpleTimerEvent handler = onTimer_;  // the handler may replace or destroy this timer
    handler(this);
  }
}

}  // namespace tv
