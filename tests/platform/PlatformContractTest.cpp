// What every Platform backend promises, checked against the fake and the Qt backend alike (Qt on
// its offscreen platform here), so that the fake the unit tests run on cannot drift from the real
// one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/QtPlatform.h"

using namespace tv;
using namespace tv::platform;

namespace {

// Builds the fake behind the Platform interface; the static_cast in WithoutWindowManager relies on
// p having come from Create here.
struct FakeBackend {
  static std::unique_ptr<Platform> Create() { return std::make_unique<FakePlatform>(); }
  static void WithoutWindowManager(Platform& p) { static_cast<FakePlatform&>(p).SetWindowManager(false); }
};

// Qt's offscreen platform and the tests' Xvfb run no window manager.
struct QtBackend {
  static std::unique_ptr<Platform> Create() {
    // Kept static so its address stays valid after Create returns; no arguments are passed.
    static int argc = 0;
    return CreateQtPlatform(argc, nullptr);
  }
  // Empty: the Qt runs already lack a window manager, so only the fake needs switching.
  static void WithoutWindowManager(Platform&) {}
};

// A handled message reduced to the four fields the tests compare; the defaulted == compares them
// member by member.
struct Posted {
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const Posted&, const Posted&) = default;
};

template <class Backend>
class PlatformContract : public ::testing::Test {
 protected:
  // Saves the old XDG_CONFIG_HOME so TearDown can restore or unset it, then points it at a fresh
  // folder before the backend is created.
  void SetUp() override {
    // The autorun store lives below XDG_CONFIG_HOME: a fresh one per test.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    config_ = std::filesystem::temp_directory_path() /
              ("tovalin-contract-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(config_);
    std::filesystem::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);

    p = Backend::Create();
    // Only Message events are recorded; input, activation and other kinds are ignored.
    p->SetEventHandler([this](const Event& e) {
      if (e.kind == EventKind::Message) messages.push_back({e.window, e.msg, e.wParam, e.lParam});
    });
  }

  void TearDown() override {
    // The backend is destroyed first, before its config folder is removed and the environment
    // restored.
    p.reset();
    if (oldConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config_);
  }

  // Lets the backend run for `ms` of its own clock (virtual for the fake), or until `done`.
  void Pump(std::uint32_t ms, const std::function<bool()>& done = [] { return false; }) {
    // The end time is on the backend's own clock; the fake's clock moves through Sleep, so the
    // loop ends there too.
    const std::uint64_t end = p->NowMs() + ms;
    // One drain happens even when ms is 0 or done is already true.
    p->ProcessEvents(false);
    while (!done() && p->NowMs() < end) {
      // With the fake each round moves the virtual clock by 2 ms, so Pump(200) takes at most 100
      // rounds.
      p->Sleep(2);
      p->ProcessEvents(false);
    }
  }

  // Picks out WM_TIMER messages in arrival order.
  std::vector<Posted> TimerTicks() const {
    std::vector<Posted> ticks;
    for (const Posted& m : messages)
      if (m.msg == WM_TIMER) ticks.push_back(m);
    return ticks;
  }

  std::unique_ptr<Platform> p;
  std::vector<Posted> messages;

 private:
  std::filesystem::path config_;
  std::optional<std::string> oldConfig_;
};

using Backends = ::testing::Types<FakeBackend, QtBackend>;
// Names the instantiations Fake and Qt in test output; any type other than FakeBackend prints as
// Qt.
class BackendNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, FakeBackend> ? "Fake" : "Qt";
  }
};
TYPED_TEST_SUITE(PlatformContract, Backends, BackendNames);

// Handles are nonzero, distinct and not reused after destruction; 0 is never a window, and
// destroying twice is harmless.
TYPED_TEST(PlatformContract, WindowsAreCreatedDestroyedAndNeverReused) {
  Platform& p = *this->p;
  const HWND a = p.CreateWindow(WindowKind::TopLevel);
  const HWND b = p.CreateWindow(WindowKind::MessageOnly);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(p.IsWindow(a));
  EXPECT_TRUE(p.IsWindow(b));
  p.DestroyWindow(a);
  EXPECT_FALSE(p.IsWindow(a));
  EXPECT_TRUE(p.IsWindow(b));
  const HWND c = p.CreateWindow(WindowKind::TopLevel);
  EXPECT_NE(c, a);
  EXPECT_FALSE(p.IsWindow(0));
  p.DestroyWindow(a);  // twice: nothing happens
  EXPECT_TRUE(p.IsWindow(c));
}

TYPED_TEST(PlatformContract, PostedMessagesArriveInOrderAndDieWithTheirWindow) {
  Platform& p = *this->p;
  const HWND a = p.CreateWindow(WindowKind::MessageOnly);
  const HWND b = p.CreateWindow(WindowKind::TopLevel);
  const HWND doomed = p.CreateWindow(WindowKind::MessageOnly);
  EXPECT_TRUE(p.PostMessage(a, WM_USER + 1, 1, 10));
  // A negative lParam must come back unchanged.
  EXPECT_TRUE(p.PostMessage(b, WM_USER + 2, 2, -20));
  EXPECT_TRUE(p.PostMessage(doomed, WM_USER + 3, 3, 30));
  EXPECT_TRUE(p.PostMessage(a, WM_USER + 4, 4, 40));
  // doomed's message is already queued, so destruction must drop it; that is why only three
  // messages arrive.
  p.DestroyWindow(doomed);
  EXPECT_FALSE(p.PostMessage(doomed, WM_USER + 5, 5, 50));
  p.ProcessEvents(false);
  EXPECT_EQ(this->messages, (std::vector<Posted>{{a, WM_USER + 1, 1, 10}, {b, WM_USER + 2, 2, -20}, {a, WM_USER + 4, 4, 40}}));

  // A message posted by a handler arrives after the ones already waiting.
  this->messages.clear();
  p.SetEventHandler([&](const Event& e) {
    if (e.kind != EventKind::Message) return;
    this->messages.push_back({e.window, e.msg, e.wParam, e.lParam});
    // Posted while handling, so it must come after WM_USER + 2, which was already waiting.
    if (e.msg == WM_USER + 1) p.PostMessage(a, WM_USER + 9, 9, 0);
  });
  p.PostMessage(a, WM_USER + 1, 0, 0);
  p.PostMessage(a, WM_USER + 2, 0, 0);
  // Pump rather than one drain, since a backend may deliver the handler's post only on a later
  // round; it stops once three messages are in.
  this->Pump(200, [&] { return this->messages.size() >= 3; });
  ASSERT_EQ(this->messages.size(), 3u);
  EXPECT_EQ(this->messages[1].msg, WM_USER + 2u);
  EXPECT_EQ(this->messages[2].msg, WM_USER + 9u);
}

TYPED_TEST(PlatformContract, TimersPostWmTimerWithTheirIdUntilKilled) {
  Platform& p = *this->p;
  const HWND w = p.CreateWindow(WindowKind::MessageOnly);
  // Period 20 ms; Pump then waits up to 5000 ms of the backend's clock for two ticks.
  EXPECT_TRUE(p.SetTimer(w, 42, 20));
  this->Pump(5000, [&] { return this->TimerTicks().size() >= 2; });
  const auto ticks = this->TimerTicks();
  ASSERT_GE(ticks.size(), 2u);
  for (const Posted& t : ticks) {
    EXPECT_EQ(t.window, w);
    EXPECT_EQ(t.wParam, 42u);
  }

  EXPECT_TRUE(p.KillTimer(w, 42));
  EXPECT_FALSE(p.KillTimer(w, 42));
  this->messages.clear();
  // 100 ms is five periods, so a surviving timer would show up.
  this->Pump(100);
  EXPECT_TRUE(this->TimerTicks().empty());

  // A timer dies with its window; none can be set on a window that is gone.
  EXPECT_TRUE(p.SetTimer(w, 7, 20));
  // Destroying the window must take timer 7 with it.
  p.DestroyWindow(w);
  EXPECT_FALSE(p.KillTimer(w, 7));
  // SetTimer on a dead window fails.
  EXPECT_FALSE(p.SetTimer(w, 8, 20));
  this->Pump(100);
  EXPECT_TRUE(this->TimerTicks().empty());
}

// Rects come back exactly, before and after showing and after a move; a destroyed window reports
// an empty Rect.
TYPED_TEST(PlatformContract, GeometryComesBackAsSet) {
  Platform& p = *this->p;
  const HWND w = p.CreateWindow(WindowKind::TopLevel);
  const Rect r{100, 120, 100 + 300, 120 + 200};
  p.SetWindowGeometry(w, r);
  EXPECT_EQ(p.WindowGeometry(w), r);
  p.ShowWindow(w, ShowMode::Normal);
  // Pumps so a backend that applies geometry later has settled before the read.
  this->Pump(20);
  EXPECT_EQ(p.WindowGeometry(w), r);
  const Rect moved{10, 20, 10 + 160, 20 + 90};
  p.SetWindowGeometry(w, moved);
  this->Pump(20);
  EXPECT_EQ(p.WindowGeometry(w), moved);
  p.DestroyWindow(w);
  EXPECT_EQ(p.WindowGeometry(w), Rect{});
}

// WindowGeometry stays the client rectangle: setting, changing or clearing the frame never shifts
// what it reports.
TYPED_TEST(PlatformContract, AWindowsOwnFrameLeavesGeometryInClientTerms) {
  Platform& p = *this->p;
  const HWND w = p.CreateWindow(WindowKind::TopLevel);
  const Rect client{100, 120, 100 + 300, 120 + 200};
  p.SetWindowGeometry(w, client);
  p.SetWindowFrame(w, {6, 32, 6, 6});
  EXPECT_EQ(p.WindowGeometry(w), client);
  p.ShowWindow(w, ShowMode::Normal);
  this->Pump(20);
  EXPECT_EQ(p.WindowGeometry(w), client);
  const Rect moved{10, 40, 10 + 160, 40 + 90};
  p.SetWindowGeometry(w, moved);
  this->Pump(20);
  EXPECT_EQ(p.WindowGeometry(w), moved);
  // An empty frame removes it, and the client rectangle must still not move.
  p.SetWindowFrame(w, {});
  this->Pump(20);
  EXPECT_EQ(p.WindowGeometry(w), moved);
}

// Without a window manager BeginWindowMove returns false, a minimised window still counts as
// visible, and restoring it puts it back where it was.
TYPED_TEST(PlatformContract, WithoutAWindowManagerMovesAreRefusedAndMinimisedWindowsComeBack) {
  Platform& p = *this->p;
  // TypeParam is the backend struct: the fake gets switched, Qt needs nothing.
  TypeParam::WithoutWindowManager(p);
  const HWND w = p.CreateWindow(WindowKind::TopLevel);
  p.SetWindowFrame(w, {3, 22, 3, 3});
  p.SetWindowGeometry(w, {50, 60, 250, 160});
  p.ShowWindow(w, ShowMode::Normal);
  this->Pump(20);
  EXPECT_FALSE(p.BeginWindowMove(w, {60, 50}));
  p.ShowWindow(w, ShowMode::Minimized);
  this->Pump(20);
  EXPECT_TRUE(p.IsWindowMinimized(w));
  EXPECT_TRUE(p.IsWindowVisible(w));
  p.ShowWindow(w, ShowMode::Normal);
  this->Pump(20);
  EXPECT_FALSE(p.IsWindowMinimized(w));
  // Restored to the rectangle set before minimising.
  EXPECT_EQ(p.WindowGeometry(w), (Rect{50, 60, 250, 160}));
}

TYPED_TEST(PlatformContract, VisibilityFollowsShowAndHide) {
  Platform& p = *this->p;
  const HWND w = p.CreateWindow(WindowKind::TopLevel);
  const HWND m = p.CreateWindow(WindowKind::MessageOnly);
  EXPECT_FALSE(p.IsWindowVisible(w));
  p.ShowWindow(w, ShowMode::Normal);
  EXPECT_TRUE(p.IsWindowVisible(w));
  EXPECT_FALSE(p.IsWindowMinimized(w));
  p.ShowWindow(w, ShowMode::Hide);
  EXPECT_FALSE(p.IsWindowVisible(w));
  p.ShowWindow(m, ShowMode::Normal);  // a message-only window never shows
  EXPECT_FALSE(p.IsWindowVisible(m));
  p.ShowWindow(w, ShowMode::Normal);
  p.DestroyWindow(w);
  // A destroyed handle reports not visible, although it was shown just before.
  EXPECT_FALSE(p.IsWindowVisible(w));
}

TYPED_TEST(PlatformContract, ClipboardTextRoundTrips) {
  Platform& p = *this->p;
  // Includes non-ASCII UTF-8 and a newline, so both the encoding and line breaks must survive.
  for (const std::string text : {"Tovalin", "http://localhost:8080/index2.html?file=a.jpg&path=b", "äöü ✓ 日本",
                                 "two\nlines"}) {
    p.SetClipboardText(text);
    EXPECT_EQ(p.ClipboardText(), text);
  }
}

TYPED_TEST(PlatformContract, AutorunStoreRoundTrips) {
  Platform& p = *this->p;
  // Opens with creation first; after that, opening without creation must succeed too.
  ASSERT_TRUE(p.AutorunOpen(true));
  EXPECT_TRUE(p.AutorunOpen(false));
  EXPECT_EQ(p.AutorunGet("Tovalin"), std::nullopt);
  EXPECT_FALSE(p.AutorunDelete("Tovalin"));
  // The second command contains a space, so values must be stored and returned whole.
  for (const std::string command : {"/usr/bin/Tovalin", "/opt/my tools/Tovalin"}) {
    ASSERT_TRUE(p.AutorunSet("Tovalin", command));
    EXPECT_EQ(p.AutorunGet("Tovalin"), command);
  }
  EXPECT_TRUE(p.AutorunDelete("Tovalin"));
  EXPECT_EQ(p.AutorunGet("Tovalin"), std::nullopt);
  EXPECT_FALSE(p.AutorunDelete("Tovalin"));
}

TYPED_TEST(PlatformContract, ScreenGrabsHaveTheAskedSizeAndAreOpaque) {
  Platform& p = *this->p;
  // Both backends must report a nonempty primary screen.
  const Size screen = p.PrimaryScreenSize();
  ASSERT_GT(screen.width, 0);
  ASSERT_GT(screen.height, 0);
  // Partly off the screen: the size asked for, the missing part black.
  const PixelBuffer b = p.GrabScreen({-4, -2, 6, 3});
  EXPECT_EQ(b.width, 10);
  EXPECT_EQ(b.height, 5);
  ASSERT_EQ(b.pixels.size(), 50u);
  // Every pixel's top byte is 0xFF, so the grab is opaque everywhere.
  for (std::uint32_t px : b.pixels) EXPECT_EQ(px >> 24, 0xFFu);
  EXPECT_EQ(b.At(0, 0), 0xFF000000u);
  // Zero width (left equals right) yields no pixels at all.
  EXPECT_TRUE(p.GrabScreen({5, 5, 5, 9}).pixels.empty());
}

TYPED_TEST(PlatformContract, ClockIsMonotonicAndSleepTakesTime) {
  Platform& p = *this->p;
  const std::uint64_t before = p.NowMs();
  // Must hold for the fake's virtual clock and a real one alike.
  p.Sleep(15);
  EXPECT_GE(p.NowMs(), before + 15);
}

}  // namespace
