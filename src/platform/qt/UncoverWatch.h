#pragma once
// After windows of ours are unmapped, other programs repaint what they uncovered. The X DAMAGE
// extension reports every change of the screen's contents; this waits until it has been quiet for
// a moment (or a limit passed). It listens on a connection of its own, as Qt reads every event of
// its connection itself.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>

namespace tv::platform::qt {

class UncoverWatch {
 public:
  UncoverWatch();  // connects to $DISPLAY; inert when the server has no DAMAGE
  ~UncoverWatch();
  UncoverWatch(const UncoverWatch&) = delete;
  UncoverWatch& operator=(const UncoverWatch&) = delete;

  bool Available() const { return c_ != nullptr; }
  // Starts collecting changes; call before unmapping.
  void Begin();
  // Returns once no change arrived for `quiet`, or when `limit` has passed since the call.
  void WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

 private:
  // Reads the events waiting; true when one of them reported a change.
  bool DrainChanges();

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::uint32_t damage_ = 0;
  std::uint8_t notifyEvent_ = 0;
};

}  // namespace tv::platform::qt
