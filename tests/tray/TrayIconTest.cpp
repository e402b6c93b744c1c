// The tray icon on the fake shell: callbacks to events, the records sent to the shell, balloons,
// the shared window, the comeback of the notification area, and the main window and the tray.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/AppFixture.h"
#include "framework/Application.h"
#include "framework/dialogs/TPopupMenu.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TImageList.h"
#include "tray/TrayIcon.h"

namespace tv {
namespace {

// Maps a button to the letter used in the log; any button that is neither left nor right logs as
// "M".
std::string ButtonName(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

// Logs every double-click, with or without an OnDblClick handler.
class LoggingTray : public TTrayIcon {
 public:
  // The log is held by reference; the fixture's log member outlives the tray, which the form owns.
  LoggingTray(TComponent* owner, std::vector<std::string>& log) : TTrayIcon(owner), log_(log) {}
  void DblClick() override {
    // The entry is logged before the base method runs, so "dbl" comes before anything the base
    // raises, such as a default menu item's click.
    log_.push_back("dbl");
    TTrayIcon::DblClick();
  }

 private:
  std::vector<std::string>& log_;
};

class TrayIconTest : public testing::AppFixture {
 protected:
  // The tray is owned by the form and is made visible with a 16×16 icon and the hint "Tovalin".
  // The menu has one item, "Exit", but the tray is not wired to the menu here; each test attaches
  // it when needed.
  void SetUp() override {
    AppFixture::SetUp();
    fake->SetScreenSize({1024, 768});
    form = app->CreateForm<TForm>();
    form->OnShow = [this](TObject*) { log.push_back("show"); };
    form->OnHide = [this](TObject*) { log.push_back("hide"); };
    tray = new LoggingTray(form, log);
    tray->SetHint("Tovalin");
    TBitmap picture(16, 16, pf32bit);
    tray->SetIconBitmap(picture);
    tray->SetIconVisible(true);
    tray->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) { log.push_back("down" + ButtonName(b)); };
    tray->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) { log.push_back("up" + ButtonName(b)); };
    tray->OnClick = [this](TObject*) { log.push_back("click"); };
    tray->OnBalloonHintClick = [this](TObject*) { log.push_back("balloon click"); };
    menu = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("Exit");
    item->OnClick = [this](TObject*) { log.push_back("item"); };
    menu->Items()->Add(item);
    menu->OnPopup = [this](TObject*) { log.push_back("menu"); };
    // An open menu closes as soon as the loop waits.
    fake->SetIdleHook([this] {
      // Returns true only when it actually closed an open menu. Without this hook, a popup would
      // wait in its loop forever.
      if (!menu->PopupForm()) return false;
      menu->CloseMenu();
      return true;
    });
    // Clears the add and modify calls made during setup, so each test sees only the shell calls it
    // causes itself.
    fake->ClearShellCalls();
  }
  void TearDown() override {
    // The hook captures the fixture and the menu; it is removed before teardown destroys the form
    // and the menu with it.
    fake->SetIdleHook(nullptr);
    AppFixture::TearDown();
  }

  // The shell reports these notifications for the icon, one after the other.
  void Notify(std::initializer_list<UINT> notifications) {
    for (UINT n : notifications) {
      // Each notification is pumped before the next one is sent, so events are raised in sequence
      // order. The assertion fails if the fake rejects the id.
      ASSERT_TRUE(fake->TrayNotify(tray->TrayId(), n));
      app->ProcessMessages();
    }
  }
  void Run(std::uint64_t ms) {
    for (std::uint64_t i = 0; i < ms; ++i) {
      fake->AdvanceClock(1);
      app->ProcessMessages();
    }
  }
  std::string Log() const {
    std::string s;
    // Joins entries with single spaces; an empty log gives "".
    for (const auto& e : log) s += (s.empty() ? "" : " ") + e;
    return s;
  }
  bool WmNullPostedToOwner() const {
    // Scans every dispatched event for a WM_NULL message sent to the form's window.
    for (const auto& e : fake->DispatchedEvents())
      if (e.kind == platform::EventKind::Message && e.msg == WM_NULL && e.window == form->Handle()) return true;
    return false;
  }

  // The form belongs to the application. The tray and the menu are owned by the form, so tests
  // that delete them early null the pointer.
  TForm* form = nullptr;
  TTrayIcon* tray = nullptr;
  TPopupMenu* menu = nullptr;
  std::vector<std::string> log;
};

// ---- callbacks ------------------------------------------------------------------------------------

struct Sequence {
  // One row of the table: the tray settings to apply, the notifications to send, and the log they
  // should produce, joined by spaces.
  const char* name;
  bool dblClickHandler;
  bool leftPopup;
  bool enabled;
  bool withMenu;
  std::vector<UINT> notifications;
  const char* expected;
};

TEST_F(TrayIconTest, NotificationSequencesRaiseTheirEvents) {
  const std::vector<Sequence> cases = {
      {"left click", false, false, true, true, {WM_LBUTTONDOWN, WM_LBUTTONUP}, "downL click upL"},
      {"double-click, no handler", false, false, true, true,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, "downL click upL dbl upL"},
      {"double-click with handler", true, false, true, true,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, "downL upL dbl upL"},
      {"right press and release", false, false, true, true, {WM_RBUTTONDOWN, WM_RBUTTONUP}, "downR menu upR"},
      {"right press, no menu", false, false, true, false, {WM_RBUTTONDOWN, WM_RBUTTONUP}, "downR upR"},
      {"left press with LeftPopup", false, true, true, true, {WM_LBUTTONDOWN, WM_LBUTTONUP}, "downL menu click upL"},
      {"middle button", false, false, true, true, {WM_MBUTTONDOWN, WM_MBUTTONUP}, "downM upM"},
      {"right and middle double-clicks", false, false, true, true, {WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK}, ""},
      {"version-3 notifications in classic style", false, false, true, true,
       {WM_CONTEXTMENU, NIN_SELECT, NIN_KEYSELECT}, ""},
      {"disabled: mouse ignored, balloon click raised", false, false, false, true,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, NIN_BALLOONUSERCLICK}, "balloon click"},
  };
  // The same tray serves every row, so each row resets the log and sets every option itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // An empty TNotifyEvent clears any handler set by an earlier row.
    tray->OnDblClick = c.dblClickHandler ? TNotifyEvent([](TObject*) {}) : TNotifyEvent();
    tray->SetLeftPopup(c.leftPopup);
    tray->SetEnabled(c.enabled);
    tray->SetPopupMenu(c.withMenu ? menu : nullptr);
    for (UINT n : c.notifications) Notify({n});
    Run(600);  // any click delay runs out
    // With no double-click handler, the click fires at release. With a handler, the click waits
    // and is swallowed by the double-click. LeftPopup opens the menu before the click. A disabled
    // icon ignores the mouse but still raises the balloon click.
    EXPECT_EQ(Log(), c.expected);
  }
}

// Trace: the double-click time is 400 and the release happens at 0. After 399 ms no click has
// fired; at the 400th millisecond it fires.
TEST_F(TrayIconTest, WithADoubleClickHandlerTheClickWaitsForTheDoubleClickTime) {
  tray->OnDblClick = [](TObject*) {};
  fake->SetDoubleClickTime(400);

  Notify({WM_LBUTTONDOWN, WM_LBUTTONUP});
  Run(399);
  EXPECT_EQ(Log(), "downL upL");
  Run(1);
  EXPECT_EQ(Log(), "downL upL click");

  log.clear();  // a press held past the double-click time clicks at its release
  Notify({WM_LBUTTONDOWN});
  Run(700);
  Notify({WM_LBUTTONUP});
  // The press outlasted the double-click time, so the click is raised at once at release, before
  // upL. Running 500 ms more brings no second click.
  EXPECT_EQ(Log(), "downL click upL");
  Run(500);
  EXPECT_EQ(Log(), "downL click upL");
}

// The position comes from the cursor and not from the notification. The shift state reflects the
// keys held at that moment, plus the left-button flag on both down and up.
TEST_F(TrayIconTest, MouseEventsCarryModifierKeysAndTheCursorsScreenPosition) {
  struct Got {
    TShiftState shift;
    int x, y;
  };
  std::vector<Got> got;
  tray->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState sh, int x, int y) {
    EXPECT_EQ(s, tray);
    got.push_back({sh, x, y});
  };
  tray->OnMouseUp = tray->OnMouseDown;
  tray->OnMouseMove = [&](TObject*, TShiftState sh, int x, int y) { got.push_back({sh, x, y}); };
  fake->SetCursorPos({900, 750});
  fake->SetKeyDown(VK_SHIFT, true);
  fake->SetKeyDown(VK_CONTROL, true);
  Notify({WM_LBUTTONDOWN, WM_LBUTTONUP});
  fake->SetKeyDown(VK_SHIFT, false);
  fake->SetKeyDown(VK_CONTROL, false);
  fake->SetKeyDown(VK_MENU, true);
  fake->SetCursorPos({901, 751});
  Notify({WM_MOUSEMOVE});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].shift, ssShift | ssCtrl | ssLeft);
  EXPECT_EQ(got[1].shift, ssShift | ssCtrl | ssLeft);
  // The move carries no button flag, only Alt, and its position is the cursor's new place (901,
  // 751).
  EXPECT_EQ(got[2].shift, ssAlt);
  EXPECT_EQ(got[0].x, 900);
  EXPECT_EQ(got[0].y, 750);
  EXPECT_EQ(got[2].x, 901);
}

// A right press opens the menu at once, with the tray as PopupComponent, and a WM_NULL is posted
// to the owning form. When AutoPopup is off, only the press itself is logged.
TEST_F(TrayIconTest, RightPressOpensTheMenuAndPostsWmNullToTheOwnerAfterwards) {
  tray->SetPopupMenu(menu);
  fake->SetCursorPos({1000, 760});
  TComponent* popupComponent = nullptr;
  menu->OnPopup = [&](TObject*) {
    popupComponent = menu->PopupComponent();
    log.push_back("menu");
  };
  Notify({WM_RBUTTONDOWN});
  EXPECT_EQ(Log(), "downR menu");
  EXPECT_EQ(popupComponent, tray);
  EXPECT_TRUE(WmNullPostedToOwner());

  log.clear();
  menu->SetAutoPopup(false);
  Notify({WM_RBUTTONDOWN});
  EXPECT_EQ(Log(), "downR");
}

// A double-click logs "dbl" and then clicks the menu's default item, which here is the second
// item. With LeftPopup on, no item is clicked.
TEST_F(TrayIconTest, DoubleClickClicksTheLowestDefaultItemUnlessLeftPopup) {
  tray->SetPopupMenu(menu);
  auto* second = new TMenuItem(form);
  second->OnClick = [this](TObject*) { log.push_back("second"); };
  menu->Items()->Add(second);
  second->SetDefault(true);
  Notify({WM_LBUTTONDBLCLK});
  EXPECT_EQ(Log(), "dbl second");
  log.clear();
  tray->SetLeftPopup(true);
  Notify({WM_LBUTTONDBLCLK});
  EXPECT_EQ(Log(), "dbl");
}

// Trace: a move before enter/exit events are wanted logs only "move". Once they are wanted, a move
// logs "enter move". Moving the cursor away and running 20 ms brings "exit", and the next move
// brings "enter" again.
TEST_F(TrayIconTest, EnterAndExitFollowTheLeavePoll) {
  tray->OnMouseEnter = [this](TObject*) { log.push_back("enter"); };
  tray->OnMouseExit = [this](TObject*) { log.push_back("exit"); };
  tray->OnMouseMove = [this](TObject*, TShiftState, int, int) { log.push_back("move"); };
  fake->SetCursorPos({10, 10});
  Notify({WM_MOUSEMOVE});
  EXPECT_EQ(Log(), "move");  // not wanted yet
  tray->SetWantEnterExitEvents(true);
  Notify({WM_MOUSEMOVE});
  Run(40);
  EXPECT_EQ(Log(), "move enter move");
  fake->SetCursorPos({30, 10});
  Run(20);
  EXPECT_EQ(Log(), "move enter move exit");
  Run(100);
  Notify({WM_MOUSEMOVE});
  EXPECT_EQ(Log(), "move enter move exit enter move");
  tray->SetWantEnterExitEvents(false);
  // Turning the events off also stops the poll timer.
  EXPECT_FALSE(tray->LeavePollTimer().Enabled());
}

TEST_F(TrayIconTest, BalloonNotificationsRaiseTheirEvents) {
  tray->OnBalloonHintShow = [this](TObject*) { log.push_back("shown"); };
  tray->OnBalloonHintHide = [this](TObject*) { log.push_back("hidden"); };
  tray->OnBalloonHintTimeout = [this](TObject*) { log.push_back("timeout"); };
  // Each balloon notification raises its own event, in the order the notifications arrive.
  Notify({NIN_BALLOONSHOW, NIN_BALLOONHIDE, NIN_BALLOONTIMEOUT, NIN_BALLOONUSERCLICK});
  EXPECT_EQ(Log(), "shown hidden timeout balloon click");
}

// ---- the record -----------------------------------------------------------------------------------

TEST_F(TrayIconTest, ShowBalloonHintSendsARemovalThenTheBalloon) {
  // Checks that the 70-character text passes uncut.
  const std::string text(70, 't');
  EXPECT_TRUE(tray->ShowBalloonHint("Success!", text, bikInfo, 10));
  const auto& calls = fake->ShellCalls();
  // The first call clears the balloon with empty info text, and the second call shows the new one.
  // The 10-second timeout becomes 10000 ms.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].message, NIM_MODIFY);
  EXPECT_EQ(calls[0].data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO);
  EXPECT_EQ(calls[0].data.szInfo, "");
  EXPECT_EQ(calls[1].message, NIM_MODIFY);
  EXPECT_EQ(calls[1].data.uFlags, 23u);
  EXPECT_EQ(calls[1].data.szInfo, text);
  EXPECT_EQ(calls[1].data.szInfoTitle, "Success!");
  EXPECT_EQ(calls[1].data.uTimeout, 10000u);
  EXPECT_EQ(calls[1].data.dwInfoFlags, NIIF_INFO);
  // Both calls carry the full record: the handler's shared window, the icon id, the callback
  // message, the tooltip and a live icon handle.
  for (const auto& c : calls) {
    EXPECT_EQ(c.data.cbSize, 488u);
    EXPECT_EQ(c.data.hWnd, TrayIconHandler()->Window());
    EXPECT_EQ(c.data.uID, tray->TrayId());
    EXPECT_EQ(c.data.uCallbackMessage, 2048u);
    EXPECT_EQ(c.data.szTip, "Tovalin");
    EXPECT_NE(c.data.hIcon, 0u);
  }
  // The stored record keeps the flags of a plain update, so later changes do not repeat the
  // balloon.
  EXPECT_EQ(tray->TrayData().uFlags, 7u);

  // A later tooltip change carries no balloon.
  fake->ClearShellCalls();
  tray->SetHint("Other");
  ASSERT_EQ(fake->ShellCalls().size(), 1u);
  EXPECT_EQ(fake->ShellCalls()[0].data.uFlags, 7u);
  EXPECT_EQ(fake->ShellCalls()[0].data.szTip, "Other");
}

// Each kind maps to its NIIF value, and the timeout in seconds is multiplied by 1000: 3 gives
// 3000.
TEST_F(TrayIconTest, BalloonIconKindsMapOntoInfoFlags) {
  for (auto [kind, flags] : {std::pair{bikNone, NIIF_NONE}, std::pair{bikInfo, NIIF_INFO},
                             std::pair{bikWarning, NIIF_WARNING}, std::pair{bikError, NIIF_ERROR}}) {
    fake->ClearShellCalls();
    tray->ShowBalloonHint("t", "x", kind, 3);
    EXPECT_EQ(fake->ShellCalls().back().data.dwInfoFlags, flags);
    EXPECT_EQ(fake->ShellCalls().back().data.uTimeout, 3000u);
  }
}

// The title, text and hint are cut to 63, 255 and 127 characters, counted as whole characters
// rather than bytes. For example, 70 Ж's become 63 Ж's (126 bytes), and 62 a's followed by two
// emoji keep one emoji, which makes 63 characters.
TEST_F(TrayIconTest, TextsAreCutByCharactersNeverInsideOne) {
  const std::string ru = "Ж";       // two bytes
  const std::string emoji = "😀";  // four bytes
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* name;
    std::string title, text, hint;
    std::string wantTitle, wantText, wantHint;
  };
  const std::vector<Case> cases = {
      {"at the limits", std::string(63, 'a'), std::string(255, 'b'), std::string(127, 'c'), std::string(63, 'a'),
       std::string(255, 'b'), std::string(127, 'c')},
      {"one over", std::string(64, 'a'), std::string(256, 'b'), std::string(128, 'c'), std::string(63, 'a'),
       std::string(255, 'b'), std::string(127, 'c')},
      {"Cyrillic", repeat(ru, 70), repeat(ru, 300), repeat(ru, 200), repeat(ru, 63), repeat(ru, 255), repeat(ru, 127)},
      {"a wide character across the limit", std::string(62, 'a') + emoji + emoji, std::string(254, 'b') + ru + ru,
       std::string(126, 'c') + emoji + "d", std::string(62, 'a') + emoji, std::string(254, 'b') + ru,
       std::string(126, 'c') + emoji},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tray->SetHint(c.hint);
    tray->ShowBalloonHint(c.title, c.text, bikInfo, 10);
    const auto& d = fake->ShellCalls().back().data;
    EXPECT_EQ(d.szInfoTitle, c.wantTitle);
    EXPECT_EQ(d.szInfo, c.wantText);
    EXPECT_EQ(d.szTip, c.wantHint);
  }
  // A byte that starts a character with nothing after it still counts as one character and is
  // kept.
  EXPECT_EQ(CutToChars("\xD0", 5), "\xD0");  // a lone lead byte is kept as it is
}

TEST_F(TrayIconTest, BalloonLinesPassAsTheyAre) {
  // CR LF line breaks reach the shell unchanged.
  tray->ShowBalloonHint("Update", "line one\r\nline two", bikWarning, 10);
  EXPECT_EQ(fake->ShellCalls().back().data.szInfo, "line one\r\nline two");
}

TEST_F(TrayIconTest, TooltipIsEmptyWithoutHintOrWithShowHintOff) {
  // Each change sends a call, so back() holds the tooltip produced by that change.
  tray->SetShowHint(false);
  EXPECT_EQ(fake->ShellCalls().back().data.szTip, "");
  tray->SetShowHint(true);
  EXPECT_EQ(fake->ShellCalls().back().data.szTip, "Tovalin");
  tray->SetHint("");
  EXPECT_EQ(fake->ShellCalls().back().data.szTip, "");
}

// Even with the icon hidden, both modify calls are sent, and the result is false. The stored flags
// return to those of a plain update.
TEST_F(TrayIconTest, BalloonOutsideTheTraySendsBothCallsAndReportsTheSecond) {
  tray->SetIconVisible(false);
  fake->ClearShellCalls();
  EXPECT_FALSE(tray->ShowBalloonHint("Success!", "x", bikInfo, 10));
  ASSERT_EQ(fake->ShellCalls().size(), 2u);
  EXPECT_EQ(fake->ShellCalls()[0].message, NIM_MODIFY);
  EXPECT_EQ(fake->ShellCalls()[1].message, NIM_MODIFY);
  EXPECT_EQ(tray->TrayData().uFlags, 7u);
}

// The shell refuses the add, yet IconVisible still reports true. The fake holds no icon, and the
// last call's result is false.
TEST_F(TrayIconTest, IconVisibleRecordsTheIntentEvenWhenTheShellRefuses) {
  tray->SetIconVisible(false);
  fake->SetShellAvailable(false);
  tray->SetIconVisible(true);
  EXPECT_TRUE(tray->IconVisible());
  EXPECT_TRUE(fake->TrayIcons().empty());
  EXPECT_FALSE(fake->ShellCalls().back().result);
}

TEST_F(TrayIconTest, TheIconComesBackAfterTheNotificationAreaRestartsOnlyWhileVisible) {
  // This icon is never made visible, so the restart must not add it.
  auto* hidden = new TTrayIcon(form);
  hidden->SetHint("hidden");
  fake->ClearShellCalls();
  fake->RestartTrayHost();
  // After the restart, the tray's notification must be pumped before the icon is re-added.
  app->ProcessMessages();
  ASSERT_EQ(fake->TrayIcons().size(), 1u);
  const auto& back = fake->TrayIcons().begin()->second;
  EXPECT_EQ(back.uID, tray->TrayId());
  EXPECT_EQ(back.szTip, "Tovalin");
  EXPECT_NE(back.hIcon, 0u);
  EXPECT_EQ(fake->IconImage(back.hIcon).width, 16);
  // Exactly one NIM_ADD restores the visible icon, with its tip and a 16-pixel-wide image.
  ASSERT_EQ(fake->ShellCalls().size(), 1u);
  EXPECT_EQ(fake->ShellCalls()[0].message, NIM_ADD);
  delete hidden;
}

// Both icons use the one handler window, with distinct ids and a use count of 2.
TEST_F(TrayIconTest, ComponentsShareOneWindowUntilTheLastIsDestroyed) {
  auto* second = new TTrayIcon(form);
  second->SetIconVisible(true);
  const HWND window = TrayIconHandler()->Window();
  EXPECT_EQ(second->TrayData().hWnd, window);
  EXPECT_NE(second->TrayId(), tray->TrayId());
  EXPECT_EQ(TrayIconHandler()->UseCount(), 2u);
  int secondClicks = 0;
  second->OnClick = [&](TObject*) { ++secondClicks; };

  delete tray;
  tray = nullptr;
  ASSERT_TRUE(fake->TrayNotify(second->TrayId(), WM_LBUTTONDOWN));
  ASSERT_TRUE(fake->TrayNotify(second->TrayId(), WM_LBUTTONUP));
  app->ProcessMessages();
  EXPECT_EQ(secondClicks, 1);
  EXPECT_TRUE(fake->IsWindow(window));
  // Deleting the first icon sends NIM_DELETE but keeps the window, which still routes clicks to
  // the second icon.
  EXPECT_EQ(fake->ShellCalls().back().message, NIM_DELETE);

  delete second;
  // Deleting the last icon destroys the window and the handler, removes all icons from the fake,
  // and frees every icon handle.
  EXPECT_FALSE(fake->IsWindow(window));
  EXPECT_EQ(TrayIconHandler(), nullptr);
  EXPECT_TRUE(fake->TrayIcons().empty());
  EXPECT_EQ(fake->LiveIconCount(), 0u);
}

TEST_F(TrayIconTest, ACallbackForADestroyedIconIsDropped) {
  auto* second = new TTrayIcon(form);
  const UINT id = tray->TrayId();
  // The notification is queued before the delete and pumped afterwards. The deleted tray would
  // have logged "downL", so an empty log shows the notification was dropped.
  fake->TrayNotify(id, WM_LBUTTONDOWN);
  delete tray;
  tray = nullptr;
  app->ProcessMessages();  // nothing to raise, nothing crashes
  EXPECT_EQ(Log(), "");
  delete second;
}

// The list holds three colors, so index 7 is clamped to 2, the blue image. The icon sent to the
// shell is checked at the same pixel.
TEST_F(TrayIconTest, IconIndexPicksFromTheListAndCyclingNeedsAnInterval) {
  TImageList list(16, 16);
  for (TColor c : {clRed, clGreen, clBlue}) {
    TBitmap b(16, 16);
    b.Canvas().Brush().SetColor(c);
    b.Canvas().FillRect({0, 0, 16, 16});
    list.Add(b);
  }
  tray->SetIconList(&list);
  tray->SetIconIndex(7);
  EXPECT_EQ(tray->IconIndex(), 2);
  EXPECT_EQ(tray->Icon().Bitmap().PixelColor(3, 3), clBlue);
  EXPECT_EQ(fake->IconImage(fake->ShellCalls().back().data.hIcon).At(3, 3) & 0xFFFFFF, 0x0000FFu);

  std::vector<int> steps;
  tray->OnCycle = [&](TObject*, int next) { steps.push_back(next); };
  // Turning cycling on resets the index to 0 even though the 0 interval keeps the timer from
  // running.
  tray->SetCycleIcons(true);  // interval 0: does not run
  Run(2000);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(tray->IconIndex(), 0);
  tray->SetCycleInterval(100);
  Run(400);
  // At a 100 ms interval, 400 ms gives four steps that wrap past the last image: 1, 2, 0, 1.
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(tray->IconIndex(), 1);
  // Cycling is stopped and the list detached before the local list goes out of scope.
  tray->SetCycleIcons(false);
  tray->SetIconList(nullptr);
}

TEST_F(TrayIconTest, TheMenuReferenceIsClearedWhenTheMenuGoes) {
  tray->SetPopupMenu(menu);
  delete menu;
  menu = nullptr;
  // The idle hook reads menu, so it is removed before anything can pump messages.
  fake->SetIdleHook(nullptr);
  EXPECT_EQ(tray->PopupMenu(), nullptr);
  // With the menu reference cleared, a right press logs only "downR".
  Notify({WM_RBUTTONDOWN});
  EXPECT_EQ(Log(), "downR");
}

TEST_F(TrayIconTest, AfterLoadAddsAgainAndSetsTheClassicVersion) {
  fake->ClearShellCalls();
  tray->AfterLoad();
  std::vector<DWORD> messages;
  for (const auto& c : fake->ShellCalls()) messages.push_back(c.message);
  EXPECT_EQ(messages, (std::vector<DWORD>{NIM_MODIFY, NIM_ADD, NIM_SETVERSION}));
  // The add fails because the icon is already in the tray.
  EXPECT_FALSE(fake->ShellCalls()[1].result);  // already there
  // In NOTIFYICONDATA, uTimeout shares storage with uVersion, so 0 here is the version sent.
  EXPECT_EQ(fake->ShellCalls()[2].data.uTimeout, 0u);
}

TEST_F(TrayIconTest, OnStartupCanKeepTheMainWindowHidden) {
  // The handler sets show to false, which AfterLoad passes on to the application.
  tray->OnStartup = [](TObject*, bool& show) { show = false; };
  tray->AfterLoad();
  EXPECT_FALSE(app->ShowMainForm());
}

TEST_F(TrayIconTest, AHandlerMayDestroyTheComponent) {
  // With no double-click handler, the click fires at release, and the handler deletes the tray.
  // upL is therefore never logged.
  tray->OnClick = [this](TObject*) {
    log.push_back("click");
    delete tray;
    tray = nullptr;
  };
  Notify({WM_LBUTTONDOWN});
  // The tray id is read while the tray still exists; the delete happens only once the release is
  // pumped.
  ASSERT_TRUE(fake->TrayNotify(tray->TrayId(), WM_LBUTTONUP));
  app->ProcessMessages();
  EXPECT_EQ(Log(), "downL click");
}

// ---- the main window and the tray -----------------------------------------------------------------

class MainWindowTrayTest : public TrayIconTest {
 protected:
  // Every test starts with minimize-to-tray on, the form shown and pumped, and an empty log.
  void SetUp() override {
    TrayIconTest::SetUp();
    tray->SetMinimizeToTray(true);
    form->Show();
    app->ProcessMessages();
    log.clear();
  }
  // Reads the fake's record of whether the form's window has a taskbar button.
  bool InTaskbar() const { return fake->Window(form->Handle())->inTaskbar; }
};

TEST_F(MainWindowTrayTest, HideMainFormRunsOnHideOnlyWhenShowing) {
  ASSERT_TRUE(InTaskbar());
  // The first call raises OnHide, hides the form and the application window, and removes the
  // taskbar button. The second call finds the form hidden and raises nothing.
  tray->HideMainForm();
  EXPECT_EQ(Log(), "hide");
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(app->WindowVisible());
  EXPECT_FALSE(InTaskbar());
  EXPECT_FALSE(fake->Window(form->Handle())->visible);
  tray->HideMainForm();
  EXPECT_EQ(Log(), "hide");
}

TEST_F(MainWindowTrayTest, TrayClickHidesAndShowsWhenShowingButOnlyShowsFromTheTray) {
  // On a showing form, the handler hides and then shows it. On a form already in the tray, the
  // hide does nothing, so only "show" is logged.
  tray->OnClick = [this](TObject*) {
    tray->HideMainForm();
    tray->ShowMainForm();
  };
  struct Case {
    bool startHidden;
    const char* expected;
  };
  for (const auto& c : {Case{false, "hide show"}, Case{true, "show"}}) {
    SCOPED_TRACE(c.expected);
    if (c.startHidden) tray->HideMainForm();
    // Clears the "hide" logged by the setup step, so only the click's own events are compared.
    log.clear();
    Notify({WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(Log(), std::string("downL ") + c.expected + " upL");
    // Either way, the form ends up showing, in the taskbar and active.
    EXPECT_TRUE(form->Showing());
    EXPECT_TRUE(InTaskbar());
    EXPECT_EQ(fake->ActiveWindow(), form->Handle());
  }
}

TEST_F(MainWindowTrayTest, MinimisingHidesToTheTray) {
  // The icon is hidden first, so the test can show that minimizing brings it back.
  tray->SetIconVisible(false);
  log.clear();
  fake->Minimize(form->Handle());
  app->ProcessMessages();
  EXPECT_EQ(Log(), "hide");
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(InTaskbar());
  EXPECT_TRUE(tray->IconVisible());
  EXPECT_EQ(fake->TrayIcons().size(), 1u);

  // Showing from the tray restores the normal state, not the minimized one.
  tray->ShowMainForm();
  EXPECT_EQ(Log(), "hide show");
  EXPECT_TRUE(form->Showing());
  EXPECT_FALSE(app->WindowMinimized());
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_TRUE(fake->Window(form->Handle())->visible);
  EXPECT_FALSE(fake->Window(form->Handle())->minimized);
}

TEST_F(MainWindowTrayTest, MinimiseGoesItsOwnRouteWithAMinimizeToTrayHandler) {
  // With this handler set, "to tray" is logged before the hide, and the minimize message never
  // reaches the window.
  tray->OnMinimizeToTray = [this](TObject*) { log.push_back("to tray"); };
  fake->Minimize(form->Handle());
  app->ProcessMessages();
  EXPECT_EQ(Log(), "to tray hide");
  EXPECT_FALSE(app->WindowMinimized());  // the message did not reach the window
  EXPECT_FALSE(form->Visible());
}

// With the option off, a minimize leaves the window minimized in the taskbar and raises nothing.
TEST_F(MainWindowTrayTest, WithoutMinimizeToTrayMinimisingStaysInTheTaskbar) {
  tray->SetMinimizeToTray(false);
  fake->Minimize(form->Handle());
  app->ProcessMessages();
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(app->WindowMinimized());
  EXPECT_TRUE(InTaskbar());
}

TEST_F(MainWindowTrayTest, TheOwnersProcedureIsBackAfterDestruction) {
  const TWndMethod hooked = GetWindowProc(form->Handle());
  // Deleting the tray must restore the form's own window procedure, so minimizing behaves as if no
  // tray had been attached.
  delete tray;
  tray = nullptr;
  fake->Minimize(form->Handle());
  app->ProcessMessages();
  EXPECT_EQ(Log(), "");  // no hiding to the tray any more
  EXPECT_TRUE(app->WindowMinimized());
  (void)hooked;
}

}  // namespace
}  // namespace tv
