/*
 * Exercises the fake platform that the rest of the tests run on: its event queue, virtual clock
 * and timers, hot-key table, scripted screen image, window records, injected mouse input and
 * scripted shell answers. Each test builds a fresh FakePlatform and installs a handler with
 * SetEventHandler. It then queues work by posting, injecting input, advancing the clock or setting
 * timers, and drains the queue with ProcessEvents, checking what the handler saw. Events wait in
 * the queue until ProcessEvents runs, so tests can inspect PendingEvents or PendingEventCount in
 * between. Recorder turns each event into a short string so a whole sequence compares in one
 * EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

using namespace tv;
using namespace tv::platform;

namespace {

// A record of what the handler saw, as short strings.
struct Recorder {
  // One entry per handled event, in the order the handler received them; tests compare the whole
  // vector at once.
  std::vector<std::string> seen;
  void Attach(FakePlatform& p) {
    // The lambda captures this, so the Recorder has to stay alive for as long as the platform may
    // call the handler.
    p.SetEventHandler([this](const Event& e) {
      switch (e.kind) {
        case EventKind::Message:
          // e.msg prints as a plain number, so WM_USER shows up as 1024 in the expected strings.
          seen.push_back("msg " + std::to_string(e.msg) + " " + std::to_string(e.wParam));
          break;
        case EventKind::MouseDown:
          seen.push_back("down " + std::to_string(e.pos.x) + "," + std::to_string(e.pos.y));
          break;
        case EventKind::MouseUp:
          seen.push_back("up");
          break;
        case EventKind::DoubleClick:
          seen.push_back("dbl");
          break;
        case EventKind::Activate:
          // The HWND prints as a number, which is why the activation test builds its expected
          // strings with std::to_string of the handles.
          seen.push_back("activate " + std::to_string(e.window));
          break;
        case EventKind::Deactivate:
          seen.push_back("deactivate " + std::to_string(e.window));
          break;
        // Kinds not listed above all collapse into one string, so an unexpected event still makes
        // the comparison fail.
        default:
          seen.push_back("other");
      }
    });
  }
};

}  // namespace

// Posted messages and injected mouse input share one queue and are handled in the order they were
// queued, not grouped by source.
TEST(FakePlatformQueue, PostedMessagesAndInputStayInOneOrder) {
  FakePlatform p;
  Recorder r;
  r.Attach(p);
  HWND w = p.CreateWindow(WindowKind::TopLevel);
  p.PostMessage(w, WM_USER, 1, 0);
  p.MouseDown(w, MouseButton::Left, 3, 4);
  p.PostMessage(w, WM_USER, 2, 0);
  p.MouseUp(w, MouseButton::Left, 3, 4);
  // false means drain what is queued without waiting for anything new.
  p.ProcessEvents(false);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"msg 1024 1", "down 3,4", "msg 1024 2", "up"}));
  EXPECT_EQ(p.PendingEventCount(), 0u);
}

// One non-waiting drain keeps going until the queue is empty, including messages a handler adds
// mid-drain, and skips entries whose window was destroyed after they were queued.
TEST(FakePlatformQueue, DrainHandlesWhatHandlersPostAndDropsDestroyedWindows) {
  FakePlatform p;
  HWND a = p.CreateWindow(WindowKind::MessageOnly);
  HWND b = p.CreateWindow(WindowKind::MessageOnly);
  std::vector<WPARAM> got;
  p.SetEventHandler([&](const Event& e) {
    got.push_back(e.wParam);
    // The message with wParam 3 lands behind 2 and behind b's 9, so the expected order 1, 2, 3
    // holds only because b's entry is dropped.
    if (e.wParam == 1) p.PostMessage(a, WM_USER, 3, 0);  // queued during the drain: handled too
    // b dies while its message with wParam 9 still waits; if the drain did not discard it, got
    // would contain 9.
    if (e.wParam == 2) p.DestroyWindow(b);
  });
  p.PostMessage(a, WM_USER, 1, 0);
  p.PostMessage(a, WM_USER, 2, 0);
  p.PostMessage(b, WM_USER, 9, 0);  // its window dies before it is handled
  p.ProcessEvents(false);
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2, 3}));
  // Posting to a destroyed handle reports failure instead of queueing.
  EXPECT_FALSE(p.PostMessage(b, WM_USER, 0, 0));
  EXPECT_FALSE(p.IsWindow(b));
}

// A waiting drain asks the idle hook first; if the hook returns false and a timer exists, the
// virtual clock jumps to its due time; with neither, the wait throws Stall.
TEST(FakePlatformQueue, WaitingUsesTheIdleHookThenTheNextTimerThenFails) {
  FakePlatform p;
  HWND w = p.CreateWindow(WindowKind::MessageOnly);
  std::vector<std::string> seen;
  // Records the message number together with the virtual time at which it was handled, so any
  // clock jump is visible.
  p.SetEventHandler([&](const Event& e) { seen.push_back(std::to_string(e.msg) + "@" + std::to_string(p.NowMs())); });

  int hookCalls = 0;
  p.SetIdleHook([&] {
    ++hookCalls;
    // Only the first call supplies work; later calls return false, so the next waits must fall
    // back to timers.
    if (hookCalls == 1) {
      p.PostMessage(w, WM_USER, 0, 0);
      return true;
    }
    return false;
  });
  // The message is handled at time 0: the hook's post satisfied the wait without moving the clock.
  p.ProcessEvents(true);  // the hook injects a message
  EXPECT_EQ(seen, (std::vector<std::string>{"1024@0"}));

  // Timer id 7 with a period of 250 ms.
  ASSERT_TRUE(p.SetTimer(w, 7, 250));
  p.ProcessEvents(true);  // the hook has nothing: the clock moves to the timer
  // 275 is WM_TIMER, and @250 shows the clock moved exactly to the timer's due time.
  EXPECT_EQ(seen.back(), "275@250");

  ASSERT_TRUE(p.KillTimer(w, 7));
  // With the hook exhausted and no timer left, nothing can ever arrive, so the wait throws instead
  // of hanging.
  EXPECT_THROW(p.ProcessEvents(true), FakePlatform::Stall);
  // A repeated waiting drain in the same state still throws, caught here as a std::logic_error.
  EXPECT_THROW(p.ProcessEvents(true), std::logic_error);
}

// Wake, or an idle hook returning true, counts as something happening and ends one wait even with
// an empty queue.
TEST(FakePlatformQueue, WakeEndsAWaitWithoutEvents) {
  FakePlatform p;
  // Wake is called before the wait, so it is remembered until the next ProcessEvents(true).
  p.Wake();
  EXPECT_NO_THROW(p.ProcessEvents(true));
  // A hook that reports a change (a dialog answered) ends the wait as well.
  p.SetIdleHook([] { return true; });
  // The hook keeps returning true for every later wait, so the endless loop below can stop only
  // through the Stall the fake eventually throws.
  EXPECT_NO_THROW(p.ProcessEvents(true));
  // ... but not forever when nothing ever arrives.
  EXPECT_THROW(
      {
        for (;;) p.ProcessEvents(true);
      },
      FakePlatform::Stall);
}

// Timers fire in order of due time, not creation order, and a timer that missed many periods has
// at most one tick waiting.
TEST(FakePlatformClock, TimersFireInTimeOrderAndDoNotPileUp) {
  FakePlatform p;
  HWND w = p.CreateWindow(WindowKind::MessageOnly);
  std::vector<std::string> seen;
  p.SetEventHandler([&](const Event& e) { seen.push_back(std::to_string(e.wParam)); });
  p.SetTimer(w, 1, 300);
  p.SetTimer(w, 2, 200);
  // Over 1000 ms timer 1 (period 300) would be due 3 times and timer 2 (period 200) 5 times; only
  // one tick of each stays queued.
  p.AdvanceClock(1000);
  // Timer 2 fell due at 200; timer 1 at 300; then each has one tick waiting: no pile-up.
  EXPECT_EQ(p.PendingEventCount(), 2u);
  p.ProcessEvents(false);
  // 2 comes before 1 because 200 fell due before 300, although timer 1 was set first.
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "1"}));
  // A non-waiting drain leaves the clock where AdvanceClock put it.
  EXPECT_EQ(p.NowMs(), 1000u);

  // Resetting a timer restarts its period from now.
  seen.clear();
  // Set again at 1000, so timer 1 is next due at 1300 while timer 2 keeps its own schedule.
  p.SetTimer(w, 1, 300);
  // The clock is now 1299: past timer 2's 1200, one short of timer 1's 1300.
  p.AdvanceClock(299);
  p.ProcessEvents(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"2"}));  // 2 was due at 1200
  // 1300: timer 1's restarted period ends exactly now.
  p.AdvanceClock(1);
  p.ProcessEvents(false);
  EXPECT_EQ(seen.back(), "1");
}

// KillTimer also removes a tick that is already queued, and Sleep advances the virtual clock.
TEST(FakePlatformClock, KillTimerDropsItsWaitingTickAndSleepMovesTheClock) {
  FakePlatform p;
  HWND w = p.CreateWindow(WindowKind::MessageOnly);
  int ticks = 0;
  p.SetEventHandler([&](const Event&) { ++ticks; });
  p.SetTimer(w, 5, 20);
  // Sleeping exactly one period makes the timer due, so one tick is queued.
  p.Sleep(20);
  EXPECT_EQ(p.PendingEventCount(), 1u);
  EXPECT_TRUE(p.KillTimer(w, 5));
  // A second kill of the same id fails because the timer no longer exists.
  EXPECT_FALSE(p.KillTimer(w, 5));
  p.ProcessEvents(false);
  // No tick was handled: the queued one went away with its timer.
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(p.NowMs(), 20u);
  // TotalSleptMs reports the 20 ms passed to Sleep.
  EXPECT_EQ(p.TotalSleptMs(), 20u);
}

// Hot-key ids are unique per window, each key combination has one owner, a zero key is refused,
// and keys marked as held by another program cannot be taken.
TEST(FakePlatformHotKeys, RegistrationRules) {
  FakePlatform p;
  HWND a = p.CreateWindow(WindowKind::TopLevel);
  HWND b = p.CreateWindow(WindowKind::TopLevel);
  // Simulates VK_PAUSE already being registered outside this platform.
  p.MarkHotKeyTaken(VK_PAUSE);
  EXPECT_TRUE(p.RegisterHotKey(a, 1, 0, VK_F7));
  EXPECT_FALSE(p.RegisterHotKey(a, 1, 0, VK_F12));  // id in use on that window
  EXPECT_FALSE(p.RegisterHotKey(b, 1, 0, VK_F7));   // key owned by another window
  EXPECT_FALSE(p.RegisterHotKey(b, 2, 0, 0));       // no key
  EXPECT_FALSE(p.RegisterHotKey(b, 2, 0, VK_PAUSE));  // taken by another program
  // Id 1 is free on b although a uses id 1; F12 is still available because the earlier attempt
  // with it failed.
  EXPECT_TRUE(p.RegisterHotKey(b, 1, 0, VK_F12));   // ids are per window
  EXPECT_TRUE(p.UnregisterHotKey(a, 1));
  EXPECT_FALSE(p.UnregisterHotKey(a, 1));
  // F7 became free when a unregistered id 1, so b may take it under id 2.
  EXPECT_TRUE(p.RegisterHotKey(b, 2, 0, VK_F7));  // freed key can be taken by another window
}

// Pressing a registered combination queues WM_HOTKEY for the owning window; an unregistered
// combination is refused and queues nothing.
TEST(FakePlatformHotKeys, PressPostsHotKeyWithTheIdToTheRegisteredWindow) {
  FakePlatform p;
  HWND w = p.CreateWindow(WindowKind::TopLevel);
  std::vector<Event> got;
  p.SetEventHandler([&](const Event& e) { got.push_back(e); });
  EXPECT_FALSE(p.PressHotKey(VK_F7));  // nobody registered it
  ASSERT_TRUE(p.RegisterHotKey(w, 1, 0, VK_F7));
  EXPECT_TRUE(p.PressHotKey(VK_F7));
  // Registration used modifiers 0, so Ctrl+F7 is a different combination with no owner.
  EXPECT_FALSE(p.PressHotKey(VK_F7, MOD_CONTROL));  // another combination
  p.ProcessEvents(false);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, w);
  EXPECT_EQ(got[0].msg, WM_HOTKEY);
  // wParam carries the id given at registration.
  EXPECT_EQ(got[0].wParam, 1u);
  // The virtual key sits in the high 16 bits of lParam and the modifiers, here 0, in the low ones.
  EXPECT_EQ(got[0].lParam, static_cast<LPARAM>(VK_F7) << 16);
  // Destroying the window frees its keys.
  p.DestroyWindow(w);
  // There was no UnregisterHotKey: DestroyWindow itself released the key.
  EXPECT_FALSE(p.PressHotKey(VK_F7));
}

// GrabScreen copies from the image given to SetScreenImage, fills the parts outside it with opaque
// black, calls the grab observer, and records each requested rectangle.
TEST(FakePlatformScreen, GrabCopiesTheScreenBlackOutsideAndIsObserved) {
  FakePlatform p;
  PixelBuffer screen;
  screen.width = 4;
  screen.height = 3;
  // Pixel values are 0xFF000000 plus their row-major index, so the pixel at column x, row y holds
  // i = y*4 + x.
  for (int i = 0; i < 12; ++i) screen.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i));
  p.SetScreenImage(screen);
  EXPECT_EQ(p.PrimaryScreenSize(), (Size{4, 3}));

  HWND overlay = p.CreateWindow(WindowKind::TopLevel);
  p.ShowWindow(overlay, ShowMode::Normal);
  bool overlayVisibleAtGrab = true;
  // The observer runs during the grab and stores the overlay's visibility at that moment.
  p.SetGrabObserver([&](const Rect&) { overlayVisibleAtGrab = p.IsWindowVisible(overlay); });
  p.ShowWindow(overlay, ShowMode::Hide);

  // Rect is left, top, right, bottom: columns 2 to 5 and rows 1 to 2 give 4 by 2, and columns 4
  // and 5 lie beyond the 4-wide screen.
  PixelBuffer g = p.GrabScreen({2, 1, 6, 3});  // runs past the right edge
  EXPECT_FALSE(overlayVisibleAtGrab);
  ASSERT_EQ(g.width, 4);
  ASSERT_EQ(g.height, 2);
  // Grab (0,0) is screen (2,1): index 1*4 + 2 = 6.
  EXPECT_EQ(g.At(0, 0), 0xFF000006u);
  // Grab (1,1) is screen (3,2): index 2*4 + 3 = 11 = 0xB.
  EXPECT_EQ(g.At(1, 1), 0xFF00000Bu);
  // Grab (2,0) is screen column 4, just past the right edge.
  EXPECT_EQ(g.At(2, 0), 0xFF000000u);  // off-screen: black
  EXPECT_EQ(p.GrabCount(), 1);
  EXPECT_EQ(p.GrabRects()[0], (Rect{2, 1, 6, 3}));

  // Sizes the window to the whole primary screen as set above.
  p.CoverPrimaryScreen(overlay);
  EXPECT_EQ(p.WindowGeometry(overlay), (Rect{0, 0, 4, 3}));
}

// ActivateWindow refuses hidden windows and queues Deactivate for the previous window before
// Activate for the new one; hiding the active window leaves none active.
TEST(FakePlatformWindows, ActivationQueuesDeactivateThenActivate) {
  FakePlatform p;
  Recorder r;
  r.Attach(p);
  HWND a = p.CreateWindow(WindowKind::TopLevel);
  HWND b = p.CreateWindow(WindowKind::TopLevel);
  EXPECT_FALSE(p.ActivateWindow(a));  // hidden windows cannot be activated
  p.ShowWindow(a, ShowMode::Normal);
  p.ShowWindow(b, ShowMode::Normal);
  EXPECT_TRUE(p.ActivateWindow(a));
  EXPECT_TRUE(p.ActivateWindow(b));
  p.ProcessEvents(false);
  // The first activation has no previous window, so it produces only one event.
  EXPECT_EQ(r.seen, (std::vector<std::string>{"activate " + std::to_string(a), "deactivate " + std::to_string(a),
                                              "activate " + std::to_string(b)}));
  p.ShowWindow(b, ShowMode::Hide);
  // 0 stands for no active window.
  EXPECT_EQ(p.ActiveWindow(), 0u);
}

// Attribute setters are stored on the window's record, and PresentWindow copies the given pixels
// without the row padding.
TEST(FakePlatformWindows, RecordsAttributesAndPresentedImage) {
  FakePlatform p;
  HWND w = p.CreateWindow(WindowKind::TopLevel);
  p.SetWindowTitle(w, "ScreenWindow");
  p.SetWindowLayered(w, 150, TColor{0x808080});
  p.SetWindowStayOnTop(w, true);
  p.SetWindowBorderless(w, true);
  // Each row holds 2 pixels plus one padding pixel; the 12 passed below is the stride in bytes, 3
  // pixels of 4 bytes each.
  std::uint32_t px[6] = {1, 2, 0, 3, 4, 0};  // 2x2 with a stride of 3 pixels
  p.PresentWindow(w, PixelView{reinterpret_cast<const std::uint8_t*>(px), 2, 2, 12});
  const auto* rec = p.Window(w);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->title, "ScreenWindow");
  EXPECT_EQ(rec->alpha, 150);
  EXPECT_EQ(rec->colorKey, TColor{0x808080});
  EXPECT_TRUE(rec->stayOnTop);
  EXPECT_TRUE(rec->borderless);
  PixelBuffer img = p.LastImage(w);
  // The padding zeros are gone: only the 2x2 visible pixels remain.
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// Injected mouse events carry the buttons held at that moment in their shift state, and each
// injection moves the cursor to the event position in screen terms.
TEST(FakePlatformInput, InjectedMouseCarriesHeldButtonsAndMovesTheCursor) {
  FakePlatform p;
  HWND w = p.CreateWindow(WindowKind::TopLevel);
  p.SetWindowGeometry(w, {100, 50, 300, 250});
  // The kShift passed in is combined with kLeft for the button being pressed.
  p.MouseDown(w, MouseButton::Left, 5, 6, kShift);
  p.MouseMove(w, 7, 8);
  p.MouseUp(w, MouseButton::Left, 7, 8);
  // DoubleClick queues four events (down, up, double-click, up), taking the queue from 3 to 7.
  p.DoubleClick(w, MouseButton::Left, 1, 1);
  const auto& q = p.PendingEvents();
  ASSERT_EQ(q.size(), 7u);
  EXPECT_EQ(q[0].shift, kShift | kLeft);
  EXPECT_EQ(q[1].shift, kLeft);
  EXPECT_EQ(q[2].shift, 0);  // the released button is no longer held
  EXPECT_EQ(q[3].kind, EventKind::MouseDown);
  EXPECT_EQ(q[4].kind, EventKind::MouseUp);
  EXPECT_EQ(q[5].kind, EventKind::DoubleClick);
  EXPECT_EQ(q[6].kind, EventKind::MouseUp);
  // The cursor follows the last event: client (1,1) plus the window origin (100,50) gives screen
  // (101,51).
  EXPECT_EQ(p.CursorPos(), (Point{101, 51}));
}

// Shell services are scripted: the autorun store can be made unreachable or missing, dialogs
// return queued answers or cancel, and other calls are logged for inspection.
TEST(FakePlatformShell, AutorunSaveDialogAndQueries) {
  FakePlatform p;
  EXPECT_TRUE(p.AutorunOpen(false));
  EXPECT_TRUE(p.AutorunSet("Tovalin", "/opt/tovalin/tovalin"));
  EXPECT_EQ(p.AutorunGet("Tovalin"), std::optional<std::string>("/opt/tovalin/tovalin"));
  // While the store is unreachable, both opening and writing fail.
  p.SetAutorunReachable(false);
  EXPECT_FALSE(p.AutorunOpen(true));
  EXPECT_FALSE(p.AutorunSet("Tovalin", "x"));
  p.SetAutorunReachable(true);
  // With the key missing, opening fails unless the call is allowed to create it.
  p.SetAutorunKeyExists(false);
  EXPECT_FALSE(p.AutorunOpen(false));
  EXPECT_TRUE(p.AutorunOpen(true));  // creating the key
  // Deleting succeeds only once, and the first delete shows that the value written earlier was
  // still stored.
  EXPECT_TRUE(p.AutorunDelete("Tovalin"));
  EXPECT_FALSE(p.AutorunDelete("Tovalin"));

  // Answers are used up one per dialog call; with none queued the dialog acts as cancelled.
  p.QueueSaveDialogAnswer(std::string("/tmp/a.jpg"));
  SaveFileDialogOptions o;
  o.defaultExt = "jpg";
  EXPECT_EQ(p.RunSaveFileDialog(o), std::optional<std::string>("/tmp/a.jpg"));
  EXPECT_EQ(p.RunSaveFileDialog(o), std::nullopt);  // nothing scripted: cancelled
  // Both calls are logged with their options, the cancelled one included.
  ASSERT_EQ(p.SaveDialogCalls().size(), 2u);
  EXPECT_EQ(p.SaveDialogCalls()[0].defaultExt, "jpg");

  ColorDialogOptions c;
  c.color = 0x0000FF;
  c.customColors = {0x123456};
  p.QueueColorDialogAnswer(0x00FF00);
  const ColorDialogAnswer accepted = p.RunColorDialog(c);
  EXPECT_TRUE(accepted.accepted);
  EXPECT_EQ(accepted.color, 0x00FF00);
  // The custom colours passed in come back unchanged in the answer.
  EXPECT_EQ(accepted.customColors, c.customColors);
  EXPECT_FALSE(p.RunColorDialog(c).accepted);  // nothing scripted: cancelled
  ASSERT_EQ(p.ColorDialogCalls().size(), 2u);
  EXPECT_EQ(p.ColorDialogCalls()[0].color, 0x0000FF);

  // The fake reports 500 ms as its double-click time.
  EXPECT_EQ(p.DoubleClickTimeMs(), 500u);
  EXPECT_FALSE(p.IsKeyDown(VK_SHIFT));
  p.SetKeyDown(VK_SHIFT, true);
  EXPECT_TRUE(p.IsKeyDown(VK_SHIFT));
  p.ClipCursor(Rect{0, 0, 10, 10});
  p.ClipCursor(std::nullopt);
  // Each ClipCursor call is logged, including the release, while CursorClip shows only the latest
  // state.
  EXPECT_EQ(p.CursorClipHistory().size(), 2u);
  EXPECT_FALSE(p.CursorClip().has_value());
  EXPECT_TRUE(p.OpenUrl("http://localhost:8080"));
  EXPECT_EQ(p.OpenedUrls(), (std::vector<std::string>{"http://localhost:8080"}));
}
