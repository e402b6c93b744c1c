#pragma once
// The one hidden window that all objects of a kind share: made by the first user, counted, and
// destroyed with the last user, or at program shutdown when users are left.
#include <cstdint>

#include "platform/Platform.h"

namespace tv {

template <class Handler>
class SharedWindow {
 public:
  SharedWindow() = default;
  SharedWindow(const SharedWindow&) = delete;
  SharedWindow& operator=(const SharedWindow&) = delete;
  ~SharedWindow() {
    if (handler_ && platform::HasPlatform()) delete handler_;
  }

  Handler* Get() const { return handler_; }
  std::uint32_t UseCount() const { return useCount_; }
  // True when this call made the handler.
  bool Acquire() {
    const bool made = handler_ == nullptr;
    if (made) handler_ = new Handler();
    ++useCount_;
    return made;
  }
  // True when this call destroyed the handler.
  bool Release() {
    if (!handler_) return false;
    if (useCount_ > 0) --useCount_;
    if (useCount_ > 0) return false;
    delete handler_;
    handler_ = nullptr;
    return true;
  }

 private:
  Handler* handler_ = nullptr;
  std::uint32_t useCount_ = 0;
};

}  // namespace tv
