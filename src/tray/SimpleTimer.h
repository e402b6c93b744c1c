#pragma once
// TSimpleTimer: a light timer without a window of its own. Every timer of the process sets its
// system timer on one shared hidden window, which turns each WM_TIMER into a call of the owning
// timer's handler on the GUI thread.
#include <cstdint>
#include <functional>

#include "platform/WinDefs.h"

namespace tv {

class TSimpleTimer;
using TSimpleTimerEvent = std::function<void(TSimpleTimer* Sender)>;

class TSimpleTimer {
 public:
  TSimpleTimer();
  TSimpleTimer(std::uint32_t interval, TSimpleTimerEvent onTimer);
  ~TSimpleTimer();
  TSimpleTimer(const TSimpleTimer&) = delete;
  TSimpleTimer& operator=(const TSimpleTimer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);
  bool OneShot() const { return oneShot_; }
  void SetOneShot(bool v) { oneShot_ = v; }
  const TSimpleTimerEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TSimpleTimerEvent handler);

  // (Re)starts the period from now; false (and nothing changed) with Interval 0 or when the
  // system refuses the timer.
  bool StartTimer();
  // Kills the system timer; with `clear` the timer is also marked stopped.
  bool StopTimer(bool clear);

  // The id of the system timer on the shared window.
  std::uintptr_t Identity() const { return reinterpret_cast<std::uintptr_t>(this); }

 private:
  friend class TSimpleTimerHandler;
  void Tick();

  bool enabled_ = false;
  std::uint32_t interval_ = 1000;
  bool oneShot_ = false;
  TSimpleTimerEvent onTimer_;
  bool systemTimerSet_ = false;
};

// The shared hidden window: exists while at least one TSimpleTimer does.
void AcquireTimerWindow();
void ReleaseTimerWindow();
// The shared window, or 0 when no timer exists.
HWND TimerWindow();

}  // namespace tv
