// The frame a bordered form draws itself: layout and hit testing, the title bar's buttons, moving
// by the title bar with and without a window manager, and changing frame looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/FrameLook.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"

using namespace tv;
using tv::testing::AppFixture;

namespace {

// Borders of 6, a title bar to 32, buttons of 26 x 20 `spacing` apart and `right` from the border.
TFrameMetrics WideMetrics(int spacing, int right) {
  TFrameMetrics m;
  m.Border = 6;
  m.Top = 32;
  m.Button = {26, 20};
  m.ButtonSpacing = spacing;
  m.ButtonRight = right;
  return m;
}

// A frame look of fixed measurements that paints the title bar in one colour by activation.
class TestFrameLook : public TFrameLook {
 public:
  TFrameMetrics Metrics() const override { return WideMetrics(0, 0); }
  void Paint(TBitmap& target, const TFrameState& state) override {
    TCanvas& canvas = target.Canvas();
    canvas.Brush().SetColor(0x232323);
    canvas.FillRect(state.Layout->Window);
    canvas.Brush().SetColor(state.Active ? 0x141414 : 0x525252);
    canvas.FillRect(state.Layout->TitleBar);
    ++paints;
  }
  int paints = 0;
};

class FrameTest : public AppFixture {
 protected:
  // A shown bordered form of 200 x 100 client pixels with a control filling its client area that
  // logs the mouse messages it gets.
  TForm* MakeForm(TFormBorderStyle style = bsSingle) {
    auto* f = Create<TForm>(app);
    f->SetBorderStyle(style);
    f->SetBounds(100, 100, 0, 0);
    f->SetClientWidth(200);
    f->SetClientHeight(100);
    auto* c = new TWinControl(f);
    c->SetParent(f);
    c->SetBounds(0, 0, 200, 100);
    c->SetControlStyle(c->ControlStyle() | csCaptureMouse);
    c->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
      clicks.push_back(std::to_string(x) + "," + std::to_string(y));
    };
    f->Show();
    app->ProcessMessages();
    return f;
  }
  // Client coordinates of the middle of a title bar button.
  static TPoint ButtonPoint(TForm* f, TTitleButton kind) {
    for (const TTitleButtonPlace& b : f->FrameLayout().Buttons)
      if (b.Kind == kind)
        return {(b.Rect.Left + b.Rect.Right) / 2 - f->FrameLeft(), (b.Rect.Top + b.Rect.Bottom) / 2 - f->FrameTop()};
    ADD_FAILURE() << "no such button";
    return {};
  }
  void ClickAt(TForm* f, TPoint p) {
    fake->Click(f->Handle(), platform::MouseButton::Left, p.X, p.Y);
    app->ProcessMessages();
  }
  std::vector<std::string> clicks;
};

std::vector<TTitleButton> KindsOf(const TFrameLayout& l) {
  std::vector<TTitleButton> out;
  for (const TTitleButtonPlace& b : l.Buttons) out.push_back(b.Kind);
  return out;
}

}  // namespace

TEST(FrameLayoutTest, ButtonsSitRightToLeftAndPointsHitWhatLiesThere) {
  const TFrameMetrics m = WideMetrics(2, 1);
  const TFrameLayout l = LayoutFrame(m, {212, 138}, biSystemMenu | biMinimize | biMaximize, false);
  EXPECT_EQ(l.Client, (TRect{6, 32, 206, 132}));
  EXPECT_EQ(KindsOf(l), (std::vector<TTitleButton>{TTitleButton::Close, TTitleButton::Maximize, TTitleButton::Minimize}));
  // Centred in the band between the top border and the client area.
  EXPECT_EQ(l.Buttons[0].Rect, (TRect{179, 9, 205, 29}));
  EXPECT_EQ(l.Buttons[1].Rect, (TRect{151, 9, 177, 29}));
  EXPECT_EQ(l.Buttons[2].Rect, (TRect{123, 9, 149, 29}));
  EXPECT_LE(l.CaptionText.Right, l.Buttons[2].Rect.Left);

  struct Case {
    TPoint p;
    TFrameHit hit;
    int button;
  } cases[] = {
      {{10, 10}, TFrameHit::Caption, -1},  {{0, 0}, TFrameHit::Caption, -1},   {{180, 10}, TFrameHit::Button, 0},
      {{150, 20}, TFrameHit::Caption, -1}, {{160, 20}, TFrameHit::Button, 1}, {{6, 32}, TFrameHit::Client, -1},
      {{2, 100}, TFrameHit::Border, -1},   {{100, 135}, TFrameHit::Border, -1}, {{300, 10}, TFrameHit::Client, -1},
  };
  for (const Case& c : cases) {
    int button = 7;
    EXPECT_EQ(l.HitTest(c.p, &button), c.hit) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(button, c.button) << c.p.X << "," << c.p.Y;
  }

  // Maximised, the maximise button becomes the restore button; without the system menu no button.
  EXPECT_EQ(KindsOf(LayoutFrame(m, {212, 138}, biSystemMenu | biMaximize, true)),
            (std::vector<TTitleButton>{TTitleButton::Close, TTitleButton::Restore}));
  EXPECT_TRUE(LayoutFrame(m, {212, 138}, biMinimize | biMaximize, false).Buttons.empty());
  // A window too narrow for them drops the buttons that do not fit.
  EXPECT_EQ(LayoutFrame(m, {50, 138}, biSystemMenu | biMinimize | biMaximize, false).Buttons.size(), 1u);
}

TEST_F(FrameTest, TheFrameIsTheFormsOwnAndControlsKeepClientCoordinates) {
  TForm* f = MakeForm();
  const platform::FakePlatform::WindowRecord* w = fake->Window(f->Handle());
  EXPECT_EQ(w->frame, (platform::Insets{3, 22, 3, 3}));
  EXPECT_EQ(w->geometry, (platform::Rect{103, 122, 303, 222}));  // the client area
  EXPECT_EQ(fake->LastFrameImage(f->Handle()).width, 206);
  EXPECT_EQ(fake->LastFrameImage(f->Handle()).height, 125);
  EXPECT_EQ(fake->LastImage(f->Handle()).width, 200);

  ClickAt(f, {5, 7});
  ClickAt(f, {50, -10});  // the title bar: not the control's
  ClickAt(f, {-2, 50});   // the left border
  EXPECT_EQ(clicks, (std::vector<std::string>{"5,7"}));

  // Which buttons each border style shows.
  EXPECT_EQ(KindsOf(f->FrameLayout()),
            (std::vector<TTitleButton>{TTitleButton::Close, TTitleButton::Maximize, TTitleButton::Minimize}));
  f->SetBorderIcons(biSystemMenu | biMinimize);
  EXPECT_EQ(KindsOf(f->FrameLayout()), (std::vector<TTitleButton>{TTitleButton::Close, TTitleButton::Minimize}));
  TForm* dialog = MakeForm(bsDialog);
  EXPECT_EQ(KindsOf(dialog->FrameLayout()), (std::vector<TTitleButton>{TTitleButton::Close}));
  TForm* popup = MakeForm(bsNone);
  EXPECT_EQ(fake->Window(popup->Handle())->frame, platform::Insets{});
  EXPECT_TRUE(fake->LastFrameImage(popup->Handle()).pixels.empty());
}

TEST_F(FrameTest, ButtonsActOnAReleaseOverThemAsTheWindowManagersWould) {
  TForm* f = MakeForm();
  std::vector<std::string> closes;
  f->OnClose = [&](TObject*, TCloseAction&) { closes.push_back("close"); };
  const TPoint close = ButtonPoint(f, TTitleButton::Close);

  // Pressed, then left before the release: shown pressed only while over it, and nothing happens.
  fake->MouseDown(f->Handle(), platform::MouseButton::Left, close.X, close.Y);
  app->ProcessMessages();
  EXPECT_EQ(f->FramePressedButton(), 0);
  fake->MouseMove(f->Handle(), 50, 50);
  app->ProcessMessages();
  EXPECT_EQ(f->FramePressedButton(), -1);
  EXPECT_TRUE(clicks.empty()) << "a press on the frame never reaches a control";
  fake->MouseUp(f->Handle(), platform::MouseButton::Left, 50, 50);
  app->ProcessMessages();
  EXPECT_TRUE(closes.empty());
  EXPECT_TRUE(f->Visible());

  // Hot while the pointer is over it.
  fake->MouseMove(f->Handle(), close.X, close.Y);
  app->ProcessMessages();
  EXPECT_EQ(f->FrameHotButton(), 0);
  fake->MouseLeave(f->Handle());
  app->ProcessMessages();
  EXPECT_EQ(f->FrameHotButton(), -1);

  // Minimise: the window manager iconifies the window.
  ClickAt(f, ButtonPoint(f, TTitleButton::Minimize));
  EXPECT_EQ(f->WindowState(), wsMinimized);
  EXPECT_TRUE(fake->IsWindowMinimized(f->Handle()));
  f->SetWindowState(wsNormal);
  app->ProcessMessages();

  // Maximise, then the same place restores.
  ClickAt(f, ButtonPoint(f, TTitleButton::Maximize));
  EXPECT_EQ(f->WindowState(), wsMaximized);
  EXPECT_TRUE(fake->Window(f->Handle())->maximized);
  ClickAt(f, ButtonPoint(f, TTitleButton::Restore));
  EXPECT_EQ(f->WindowState(), wsNormal);
  EXPECT_EQ(f->ClientWidth(), 200);

  // Close.
  ClickAt(f, ButtonPoint(f, TTitleButton::Close));
  EXPECT_EQ(closes, (std::vector<std::string>{"close"}));
  EXPECT_FALSE(f->Visible());
}

TEST_F(FrameTest, TheMainFormsMinimiseButtonMinimisesTheApplication) {
  auto* f = app->CreateForm<TForm>();
  f->SetBorderStyle(bsSingle);
  f->Show();
  app->ProcessMessages();
  std::vector<std::string> log;
  app->OnMinimize = [&](TObject*) { log.push_back("minimize"); };
  ClickAt(f, ButtonPoint(f, TTitleButton::Minimize));
  EXPECT_EQ(log, (std::vector<std::string>{"minimize"}));
  EXPECT_TRUE(app->WindowMinimized());
}

TEST_F(FrameTest, TheTitleBarHandsTheMoveToTheWindowManager) {
  TForm* f = MakeForm();
  fake->MouseDown(f->Handle(), platform::MouseButton::Left, 40, -10);
  app->ProcessMessages();
  ASSERT_EQ(fake->MoveRequests().size(), 1u);
  EXPECT_EQ(fake->MoveRequests()[0].window, f->Handle());
  EXPECT_EQ(fake->MoveRequests()[0].screenPos, (platform::Point{103 + 40, 122 - 10}));
  EXPECT_EQ(GetCaptureControl(), nullptr) << "the window manager has the pointer now";

  // The window manager moved it: the client area is where it says, in client coordinates still.
  fake->FinishMove(f->Handle(), {400, 300});
  EXPECT_EQ(f->ClientOrigin(), (TPoint{400, 300}));
  ClickAt(f, {10, 10});
  EXPECT_EQ(clicks, (std::vector<std::string>{"10,10"}));
  // Maximised windows stay where they are.
  f->SetWindowState(wsMaximized);
  fake->MouseDown(f->Handle(), platform::MouseButton::Left, 40, -10);
  app->ProcessMessages();
  EXPECT_EQ(fake->MoveRequests().size(), 1u);
}

TEST_F(FrameTest, WithoutAWindowManagerTheFormFollowsThePointerItself) {
  fake->SetWindowManager(false);
  TForm* f = MakeForm();
  fake->MouseDown(f->Handle(), platform::MouseButton::Left, 40, -10);
  app->ProcessMessages();
  EXPECT_TRUE(fake->MoveRequests().empty());
  EXPECT_EQ(GetCaptureControl(), f);
  // Positions stay relative to the window as it moves: 30 right and 20 down, then 5 more right.
  fake->MouseMove(f->Handle(), 70, 10);
  app->ProcessMessages();
  EXPECT_EQ(fake->WindowGeometry(f->Handle()), (platform::Rect{133, 142, 333, 242}));
  EXPECT_EQ(f->Left(), 130);
  fake->MouseMove(f->Handle(), 45, -10);
  app->ProcessMessages();
  EXPECT_EQ(fake->WindowGeometry(f->Handle()).left, 138);
  fake->MouseUp(f->Handle(), platform::MouseButton::Left, 45, -10);
  app->ProcessMessages();
  EXPECT_EQ(GetCaptureControl(), nullptr);
  fake->MouseMove(f->Handle(), 90, 40);
  app->ProcessMessages();
  EXPECT_EQ(fake->WindowGeometry(f->Handle()).left, 138) << "the drag ended with the release";

  // A form hidden in the middle of a drag does not go on dragging when it shows again.
  fake->MouseDown(f->Handle(), platform::MouseButton::Left, 40, -10);
  app->ProcessMessages();
  f->Hide();
  f->Show();
  app->ProcessMessages();
  const platform::Rect before = fake->WindowGeometry(f->Handle());
  fake->MouseMove(f->Handle(), 90, 40);
  app->ProcessMessages();
  EXPECT_EQ(fake->WindowGeometry(f->Handle()), before);
  EXPECT_EQ(GetCaptureControl(), nullptr);

  // Without a window manager a minimised window leaves the screen and comes back when restored.
  ClickAt(f, ButtonPoint(f, TTitleButton::Minimize));
  EXPECT_TRUE(fake->IsWindowMinimized(f->Handle()));
}

TEST_F(FrameTest, AControlHoldingTheMouseKeepsItOverTheFrame) {
  TForm* f = MakeForm();
  TControl* c = f->Controls(0);
  std::vector<std::string> moves;
  c->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.push_back(std::to_string(x) + "," + std::to_string(y)); };
  fake->MouseDown(f->Handle(), platform::MouseButton::Left, 10, 10);
  app->ProcessMessages();
  ASSERT_EQ(GetCaptureControl(), c);
  fake->MouseMove(f->Handle(), 10, -15);  // dragged up over the title bar
  app->ProcessMessages();
  EXPECT_EQ(moves, (std::vector<std::string>{"10,-15"}));
  EXPECT_TRUE(fake->MoveRequests().empty());
  fake->MouseUp(f->Handle(), platform::MouseButton::Left, 10, -15);
  app->ProcessMessages();
}

TEST_F(FrameTest, AHandlerFreeingTheFormOnCloseLeavesNothingBehind) {
  TForm* f = MakeForm();
  f->OnClose = [&](TObject*, TCloseAction&) { delete f; };
  ClickAt(f, ButtonPoint(f, TTitleButton::Close));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(FrameTest, ANewFrameLookKeepsTheClientAreaAndRepaintsTheFrame) {
  TForm* f = MakeForm();
  TestFrameLook look;
  SetFrameLook(&look);
  EXPECT_EQ(f->ClientWidth(), 200);
  EXPECT_EQ(f->ClientHeight(), 100);
  EXPECT_EQ(f->Width(), 212);
  EXPECT_EQ(f->Height(), 138);
  EXPECT_EQ(fake->Window(f->Handle())->frame, (platform::Insets{6, 32, 6, 6}));
  EXPECT_EQ(fake->WindowGeometry(f->Handle()), (platform::Rect{106, 132, 306, 232}));
  app->ProcessMessages();
  EXPECT_GT(look.paints, 0);
  const platform::PixelBuffer frame = fake->LastFrameImage(f->Handle());
  ASSERT_EQ(frame.width, 212);
  // Activation changes the title bar.
  const std::uint32_t active = frame.At(20, 15);
  fake->Activate(0);
  app->ProcessMessages();
  EXPECT_NE(fake->LastFrameImage(f->Handle()).At(20, 15), active);
  SetFrameLook(nullptr);
  EXPECT_EQ(f->Width(), 206);
  EXPECT_EQ(f->ClientWidth(), 200);
}
