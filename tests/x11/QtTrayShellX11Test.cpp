// The Qt tray shell on a real X server with a tray (trayer) and a D-Bus session (run under
// tests/e2e/run_x11.sh): balloons reach the notification service of tests/e2e/tray_services.py
// with their title, text and icon, and its clicks, expiries and dismissals come back as the
// shell's notifications.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CommandOutput.h"
#include "platform/qt/QtPlatform.h"

using namespace tv;
using namespace tv::platform;
using namespace std::chrono_literals;

namespace {

// Runs cmd through CommandOutput and returns its result; SetUp keeps the text printed by echo $!
// as the service's pid, which TearDown later passes to kill.
std::string Sh(const std::string& cmd) { return CommandOutput(cmd); }

class QtTrayShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("TOVALIN_SOURCE_DIR");
    // Both variables are needed: the source directory locates the service script, and the session
    // bus carries every balloon and gdbus call.
    if (!source || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs the run_x11.sh session";
    // The pid in the directory name keeps concurrent test processes from sharing one log.
    dir_ = std::filesystem::temp_directory_path() / ("tovalin-tray-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    log_ = dir_ / "services.jsonl";
    // The trailing & backgrounds the service so the shell returns at once, and with its own output
    // discarded, only the pid from echo $! comes back.
    pid_ = Sh("/usr/bin/python3 '" + std::string(source) + "/tests/e2e/tray_services.py' --log '" + log_.string() +
               "' --notifications >/dev/null 2>&1 & echo $!");
    // The service logs a "ready" event once it is up; waiting for it before the platform exists
    // keeps the first balloon from going out unheard.
    ASSERT_TRUE(WaitFor([&] { return LogText().find("\"ready\"") != std::string::npos; }, 10s))
        << "the notification service did not start";
    // Static storage makes argc and argv outlive every platform built here; argv ends with nullptr
    // as argv does.
    static int argc = 1;
    static char name[] = "test_x11";
    static char* argv[] = {name, nullptr};
    p_ = std::make_unique<QtPlatform>(argc, argv);
    // Only kCallback messages are kept, each lParam in arrival order, so the tests can look for
    // balloon notes.
    p_->SetEventHandler([this](const Event& e) {
      if (e.kind == EventKind::Message && e.msg == kCallback) notes_.push_back(static_cast<UINT>(e.lParam));
    });
  }
  void TearDown() override {
    // The platform goes first, so it is gone before the service it talks to is killed.
    p_.reset();
    // pid_ stays empty when SetUp skipped before starting the service.
    if (!pid_.empty()) Sh("kill " + pid_);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(dir_, ec);
  }

  // Polls done every 5 ms and pumps platform events between checks, so replies and callbacks get
  // delivered while waiting; false once limit passes. With a predicate that is never true it
  // becomes a plain pumped wait.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (p_) p_->ProcessEvents(false);
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  // Uses the 5 s default; the note may appear anywhere in notes_.
  bool WaitForNote(UINT note) {
    return WaitFor([&] { return std::find(notes_.begin(), notes_.end(), note) != notes_.end(); });
  }
  std::string LogText() const {
    std::ifstream f(log_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The last notification the service was sent, as its log line, and its id.
  std::string LastNotify() const {
    std::string last;
    std::istringstream lines(LogText());
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\": \"notify\"") != std::string::npos) last = line;
    return last;
  }
  std::string LastNotifyId() const {
    std::smatch m;
    const std::string line = LastNotify();
    // For a line holding "id": 42 this returns "42"; it returns "" when no notify line was logged.
    return std::regex_search(line, m, std::regex("\"id\": ([0-9]+)")) ? m[1].str() : "";
  }
  // Invokes a test-control method on the notification service through gdbus, with id as its one
  // argument.
  void Control(const std::string& method, const std::string& id) {
    Sh("gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications "
        "--method org.tovalin.TestControl." + method + " " + id + " >/dev/null");
  }
  NotifyIconData Record(HWND w) {
    NotifyIconData d;
    d.hWnd = w;
    d.uID = 7;
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = kCallback;
    PixelBuffer icon;
    icon.width = icon.height = 16;
    // 16 × 16 gives 256 pixels, all one colour.
    icon.pixels.assign(256, 0xFF2060C0u);
    d.hIcon = p_->CreateIconHandle(icon);
    d.szTip = "Tovalin";
    return d;
  }
  bool Balloon(NotifyIconData& d, const std::string& title, const std::string& text, DWORD kind) {
    // NIF_INFO is set only for this modify and cleared after it, so later calls on d do not resend
    // the balloon; notes_ is cleared first so waits see only this balloon's notes.
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    d.szInfoTitle = title;
    d.szInfo = text;
    d.uTimeout = 10000;
    d.dwInfoFlags = kind;
    notes_.clear();
    const bool ok = p_->ShellNotifyIcon(NIM_MODIFY, d);
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    return ok;
  }

  static constexpr UINT kCallback = 2048;
  std::filesystem::path dir_;
  std::filesystem::path log_;
  std::string pid_;
  std::unique_ptr<QtPlatform> p_;
  std::vector<UINT> notes_;
};

TEST_F(QtTrayShellTest, BalloonsReachTheNotificationServiceAndTheirFateComesBack) {
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  NotifyIconData d = Record(w);
  ASSERT_NE(d.hIcon, 0u);
  EXPECT_TRUE(p_->ShellNotifyIcon(NIM_ADD, d));
  // A second add with the same hWnd and uID fails because the icon already exists.
  EXPECT_FALSE(p_->ShellNotifyIcon(NIM_ADD, d));  // already there
  EXPECT_TRUE(p_->ShellNotifyIcon(NIM_SETVERSION, d));

  // Clicked: the click comes back, and no hide after it.
  ASSERT_TRUE(Balloon(d, "Success!", "Link copied: http://localhost:8080/index2.html?file=a&path=b", NIIF_INFO));
  EXPECT_TRUE(WaitForNote(NIN_BALLOONSHOW));
  const std::string line = LastNotify();
  EXPECT_NE(line.find("\"summary\": \"Success!\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"body\": \"Link copied: http://localhost:8080/index2.html?file=a&path=b\""), std::string::npos)
      << line;
  EXPECT_NE(line.find("\"app_icon\": \"dialog-information\""), std::string::npos) << line;
  // One action, "default" with an empty label, is what the service clicks on.
  EXPECT_NE(line.find("\"actions\": [\"default\", \"\"]"), std::string::npos) << line;
  EXPECT_NE(line.find("\"timeout\": 10000"), std::string::npos) << line;
  Control("Click", LastNotifyId());
  EXPECT_TRUE(WaitForNote(NIN_BALLOONUSERCLICK));
  // Pumps events for 300 ms so that a late hide would still be counted.
  WaitFor([] { return false; }, 300ms);
  EXPECT_EQ(std::count(notes_.begin(), notes_.end(), NIN_BALLOONHIDE), 0);

  struct Case {
    const char* action;
    DWORD kind;
    const char* icon;
    UINT note;
  };
  // Each case pairs a control action and balloon kind with the icon name expected in the log and
  // the note expected back.
  for (const Case& c : {Case{"Expire", NIIF_WARNING, "dialog-warning", NIN_BALLOONTIMEOUT},
                        Case{"Dismiss", NIIF_ERROR, "dialog-error", NIN_BALLOONHIDE}}) {
    SCOPED_TRACE(c.action);
    ASSERT_TRUE(Balloon(d, "Update", "line one\r\nline two", c.kind));
    EXPECT_TRUE(WaitForNote(NIN_BALLOONSHOW));
    EXPECT_NE(LastNotify().find(std::string("\"app_icon\": \"") + c.icon + "\""), std::string::npos);
    // The CRLF in the text reaches the service as a single newline.
    EXPECT_NE(LastNotify().find("\"body\": \"line one\\nline two\""), std::string::npos) << LastNotify();
    Control(c.action, LastNotifyId());
    EXPECT_TRUE(WaitForNote(c.note));
  }

  // Removed by the program: the service is asked to close it, and the hide comes back.
  ASSERT_TRUE(Balloon(d, "Success!", "x", NIIF_INFO));
  EXPECT_TRUE(WaitForNote(NIN_BALLOONSHOW));
  const std::string id = LastNotifyId();
  // An empty title and text with NIIF_NONE removes the shown balloon, which must show up as a
  // close-request for the earlier id.
  ASSERT_TRUE(Balloon(d, "", "", NIIF_NONE));
  EXPECT_TRUE(WaitForNote(NIN_BALLOONHIDE));
  EXPECT_NE(LogText().find("\"event\": \"close-request\", \"id\": " + id), std::string::npos);

  EXPECT_TRUE(p_->ShellNotifyIcon(NIM_DELETE, d));
  // Once deleted, the icon can be neither modified nor deleted again.
  EXPECT_FALSE(p_->ShellNotifyIcon(NIM_MODIFY, d));
  EXPECT_FALSE(p_->ShellNotifyIcon(NIM_DELETE, d));
  // Releases the handle made by CreateIconHandle in Record.
  p_->DestroyIconHandle(d.hIcon);
}

}  // namespace
