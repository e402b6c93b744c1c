#pragma once
// The notification-area shell of the Qt backend: icons through QSystemTrayIcon (StatusNotifierItem
// or XEmbed, whichever the desktop offers), balloons through the desktop notification service
// (org.freedesktop.Notifications) or, without one, Qt's own balloon, and the callbacks of both
// posted to the record's window as the shell's notifications.
#include <functional>
#include <memory>

#include "platform/Platform.h"

class QWindow;

namespace tv::platform::qt {

class QtTrayShell {
 public:
  using Poster = std::function<bool(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)>;
  explicit QtTrayShell(Poster post);
  ~QtTrayShell();
  QtTrayShell(const QtTrayShell&) = delete;
  QtTrayShell& operator=(const QtTrayShell&) = delete;

  bool Notify(DWORD message, const NotifyIconData& data);
  HICON CreateIcon(const PixelBuffer& image);
  void DestroyIcon(HICON icon);
  void WatchHost(HWND window, UINT msg);

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};

// Lists the window in the task bar and the pager or keeps it out of both
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER).
void SetWindowInTaskbar(QWindow* window, bool listed);

}  // namespace tv::platform::qt
