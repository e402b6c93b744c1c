// The main window and the tray: start-up into the tray, the tray click, closing to the tray, the
// tray menu, and a capture bringing the window back from the tray.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "framework/Application.h"
#include "framework/Timer.h"
#include "framework/controls/TCheckBox.h"
#include "framework/controls/TImage.h"
#include "framework/controls/TLabel.h"
#include "framework/dialogs/TPopupMenu.h"
#include "tray/TrayIcon.h"

namespace tv {
namespace {

// Fixture for the tray tests; `checks` counts how often C1's click handler runs, and each test
// reads it to see whether a path asked for an update check.
class Tray : public testing::ProgramFixture {
 protected:
  // Replaces C1's handler with a counter, so any path that clicks the menu item bumps `checks`.
  void FormsCreated() override {
    // Every update check is counted (the check itself belongs to the web service client).
    Form1->C1->OnClick = [this](TObject*) { ++checks; };
  }
  // Moves the clock one millisecond at a time and processes messages after each step, so a timer
  // fires on its exact tick: Run(499) then Run(1) fires a 500 ms timer only in the second call.
  void Run(std::uint64_t ms) {
    for (std::uint64_t i = 0; i < ms; ++i) {
      fake->AdvanceClock(1);
      app->ProcessMessages();
    }
  }
  // Reads the window record kept by the platform, not the form's own state.
  bool InTaskbar() const { return fake->Window(Form1->Handle())->inTaskbar; }
  // Sends a full left press and release to the icon's tray id, then handles the resulting messages
  // once; the asserts stop the test if either notification is not accepted.
  void ClickIcon() {
    ASSERT_TRUE(fake->TrayNotify(Form1->TrayIcon1->TrayId(), WM_LBUTTONDOWN));
    ASSERT_TRUE(fake->TrayNotify(Form1->TrayIcon1->TrayId(), WM_LBUTTONUP));
    app->ProcessMessages();
  }
  int checks = 0;
};

TEST_F(Tray, TheIconIsInTheTrayWithItsHintPictureAndMenu) {
  TTrayIcon* t = Form1->TrayIcon1;
  EXPECT_EQ(t->Hint(), "Tovalin");
  EXPECT_TRUE(t->IconVisible());
  EXPECT_TRUE(t->MinimizeToTray());
  EXPECT_EQ(t->PopupMenu(), Form1->PopupMenu1);
  EXPECT_EQ(t->IconIndex(), 0);
  EXPECT_EQ(t->CycleInterval(), 0u);
  // Only one icon is registered even though NIM_ADD is sent twice (counted below), so both adds
  // land on the same entry.
  ASSERT_EQ(fake->TrayIcons().size(), 1u);
  const auto& data = fake->TrayIcons().begin()->second;
  EXPECT_EQ(data.szTip, "Tovalin");
  const platform::PixelBuffer picture = fake->IconImage(data.hIcon);
  EXPECT_EQ(picture.width, 128);
  EXPECT_EQ(picture.height, 128);
  // At packs alpha into the top byte, hence the shift by 24.
  EXPECT_EQ(picture.At(0, 0) >> 24, 0u);      // a transparent corner
  EXPECT_EQ(picture.At(64, 64) >> 24, 255u);  // an opaque middle
  ASSERT_EQ(Form1->PopupMenu1->Items()->Count(), 2);
  EXPECT_EQ(Form1->PopupMenu1->Items()->Items(0), Form1->C1);
  EXPECT_EQ(Form1->PopupMenu1->Items()->Items(1), Form1->E1);
  EXPECT_TRUE(Form1->PopupMenu1->AutoPopup());
  // Added while the window was built, then once more by AfterLoad, which sets the classic version.
  int adds = 0, versions = 0;
  // Counts the shell calls by message kind over the whole start-up.
  for (const auto& c : fake->ShellCalls()) {
    adds += c.message == NIM_ADD;
    versions += c.message == NIM_SETVERSION;
  }
  EXPECT_EQ(adds, 2);
  EXPECT_EQ(versions, 1);
  EXPECT_EQ(Form1->C1->Caption(), "Check updates");  // as FormCreate captions it
  EXPECT_EQ(Form1->E1->Caption(), "Exit");
}

TEST_F(Tray, HalfASecondAfterStartTheWindowGoesToTheTrayAndTwoChecksRun) {
  EXPECT_TRUE(Form1->Showing());
  // At 499 ms the window still shows and no check has run; the 500th millisecond hides it.
  Run(499);
  EXPECT_TRUE(Form1->Showing());
  EXPECT_EQ(checks, 0);
  Run(1);
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(fake->Window(Form1->Handle())->visible);
  EXPECT_FALSE(InTaskbar());
  EXPECT_TRUE(StartupCheckDone);
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(checks, 2);  // one from hiding, one from the timer
  // Two more seconds add no checks: the timer fired once and stays disabled.
  Run(2000);
  EXPECT_EQ(checks, 2);
}

TEST_F(Tray, AnEarlierCheckKeepsTheTimerFromHidingTheWindow) {
  // With the start-up check marked done beforehand, the timer's tick neither hides the window nor
  // checks.
  StartupCheckDone = true;
  Run(1500);
  EXPECT_TRUE(Form1->Showing());
  EXPECT_EQ(checks, 0);
}

TEST_F(Tray, ClickingTheIconChecksOnlyWhenTheWindowWasShowing) {
  // This click comes before the 500 ms hide, while the window shows, so it runs one check and
  // re-captions the menu ("Check Updates", unlike the start-up "Check updates").
  ClickIcon();
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(Form1->Showing());
  EXPECT_TRUE(InTaskbar());
  EXPECT_EQ(Form1->C1->Caption(), "Check Updates");

  Run(500);  // into the tray
  // Reset so that only the second click is counted; restoring from the tray runs no check.
  checks = 0;
  ClickIcon();
  EXPECT_EQ(checks, 0);
  EXPECT_TRUE(Form1->Showing());
  EXPECT_TRUE(InTaskbar());
  EXPECT_EQ(fake->ActiveWindow(), Form1->Handle());
}

TEST_F(Tray, TheTrayMenuIsCaptionedInTheInterfaceLanguage) {
  // Setting this label to Russian text makes the next icon click caption the menu in Russian.
  Form1->sLabel5->SetCaption("Автозапуск");
  ClickIcon();
  EXPECT_EQ(Form1->C1->Caption(), "Проверить обновления");
  EXPECT_EQ(Form1->E1->Caption(), "Выход");
}

TEST_F(Tray, ClosingWithCloseToTrayHidesAndKeepsRunning) {
  Form1->Close();
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(InTaskbar());
  EXPECT_FALSE(app->Terminated());
  EXPECT_EQ(checks, 1);
  // The hot key is still registered and the icon still present, so the program keeps working from
  // the tray.
  EXPECT_TRUE(fake->PressHotKey(HotKeyCode));
  EXPECT_EQ(fake->TrayIcons().size(), 1u);
}

TEST_F(Tray, ExitFromTheTrayMenuEndsTheLoop) {
  // The idle hook waits until the tray menu's form exists and then picks E1 (Exit) in it;
  // returning false lets idle handling go on until the menu is up.
  fake->SetIdleHook([this] {
    TPopupMenuForm* menu = Form1->PopupMenu1->PopupForm();
    if (!menu) return false;
    menu->Finish(Form1->E1);
    return true;
  });
  ASSERT_TRUE(fake->TrayNotify(Form1->TrayIcon1->TrayId(), WM_RBUTTONDOWN));
  app->ProcessMessages();
  // The hook is removed before the loop runs again, so the termination raised by Exit can be
  // handled.
  fake->SetIdleHook(nullptr);
  app->ProcessMessages();
  EXPECT_TRUE(app->Terminated());
}

TEST_F(Tray, MinimisingHidesToTheTrayWithAnUpdateCheck) {
  fake->Minimize(Form1->Handle());
  app->ProcessMessages();
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(InTaskbar());
  EXPECT_EQ(checks, 1);
  // Restoring from the tray runs no second check and clears the minimized state.
  ClickIcon();
  EXPECT_TRUE(Form1->Showing());
  EXPECT_FALSE(fake->Window(Form1->Handle())->minimized);
  EXPECT_EQ(checks, 1);
}

TEST_F(Tray, ACaptureWhileInTheTrayBringsTheWindowBackWithThePicture) {
  Run(500);
  ASSERT_FALSE(Form1->Visible());
  checks = 0;
  // The drag from (10, 20) to (110, 80) yields a 100 × 60 picture whose top-left pixel is the
  // pattern at (10, 20).
  PressHotKey();
  OverlayDrag(10, 20, 110, 80);
  EXPECT_TRUE(Form1->Showing());
  EXPECT_TRUE(InTaskbar());
  EXPECT_EQ(fake->ActiveWindow(), Form1->Handle());
  EXPECT_EQ(Form1->Picture().Width(), 100);
  EXPECT_EQ(Form1->Picture().Height(), 60);
  EXPECT_EQ(Form1->Picture().PixelColor(0, 0), testing::PatternColor(10, 20));
  // Coming back this way runs no update check.
  EXPECT_EQ(checks, 0);
}

}  // namespace
}  // namespace tv
