// The on/off switch: its initial state, the event order of a change and its veto, the click and
// the drag gestures with their thresholds, the slide, orientation, fonts, auto-size and painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/acSlider.h"
#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/controls/TLabel.h"

namespace tv::testing {
namespace {

// Each test gets a 200x120 form with a switch at (20,30). OnChanging logs the state before a
// change and can veto it through veto. OnSliderChange logs the state after. The log shows both the
// order of events and the state each saw.
class Slider : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form = app->CreateForm<TForm>();
    form->SetBounds(0, 0, 200, 120);
    slider = Create<TsSlider>(form);
    slider->SetParent(form);
    slider->SetLeft(kLeft);
    slider->SetTop(kTop);
    slider->OnChanging = [this](TObject*, bool& canChange) {
      log.push_back(std::string("changing:") + (slider->SliderOn() ? "on" : "off"));
      // Clearing canChange vetoes the change.
      if (veto) canChange = false;
    };
    slider->OnSliderChange = [this](TObject*) {
      log.push_back(std::string("changed:") + (slider->SliderOn() ? "on" : "off"));
    };
    form->Show();
    app->ProcessMessages();
  }
  void TearDown() override {
    delete form;
    AppFixture::TearDown();
  }

  // Mouse input in the thumb's coordinates as it lies now (form coordinates underneath).
  int ThumbX(int x) const { return kLeft + slider->Thumb->Left() + x; }
  // Like ThumbX, adds the switch's offset and the thumb's current one, so the same thumb-local
  // point moves with the thumb.
  int ThumbY(int y) const { return kTop + slider->Thumb->Top() + y; }
  void Down(int fx, int fy, platform::MouseButton b = platform::MouseButton::Left) {
    fake->MouseDown(form->Handle(), b, fx, fy);
    app->ProcessMessages();
  }
  void Move(int fx, int fy) {
    fake->MouseMove(form->Handle(), fx, fy);
    app->ProcessMessages();
  }
  void Up(int fx, int fy, platform::MouseButton b = platform::MouseButton::Left) {
    fake->MouseUp(form->Handle(), b, fx, fy);
    app->ProcessMessages();
  }
  // Presses the thumb at (5, 5), drags so that its left edge would be `left`, releases or not.
  void DragThumbTo(int left, bool release) {
    // The offset from the current left to the wanted one is added to the press point. For example,
    // from left 1 to 20 the press at 20 + 1 + 5 = 26 moves to 45.
    const int startLeft = slider->Thumb->Left();
    const int fx = ThumbX(5), fy = ThumbY(5);
    Down(fx, fy);
    Move(fx + (left - startLeft), fy);
    // Without a release the drag stays open for the caller to inspect.
    if (release) Up(fx + (left - startLeft), fy);
  }

  static constexpr int kLeft = 20;
  static constexpr int kTop = 30;
  TForm* form = nullptr;
  TsSlider* slider = nullptr;
  std::vector<std::string> log;
  bool veto = false;
};

TEST_F(Slider, ANewSwitchIsOnWithTheThumbOnTheLeftHalf) {
  EXPECT_TRUE(slider->SliderOn());
  EXPECT_EQ(slider->Width(), 57);
  EXPECT_EQ(slider->Height(), 21);
  // The thumb leaves a one-pixel border on every side: 57 - 2 = 55 inner, with half of it (28) as
  // the thumb.
  EXPECT_EQ(slider->Thumb->BoundsRect(), (TRect{1, 1, 29, 20}));  // 28 x 19 at left 1
  EXPECT_EQ(slider->SliderCaptionOn(), "On");
  EXPECT_EQ(slider->SliderCaptionOff(), "Off");
  EXPECT_TRUE(slider->ShowCaption());
  EXPECT_EQ(slider->Orientation(), coHorizontal);
  EXPECT_FALSE(slider->TabStop());
  EXPECT_FALSE(slider->Thumb->TabStop());
  EXPECT_EQ(slider->BevelOuter(), bvLowered);
  EXPECT_EQ(slider->SkinData().SkinSection(), "PANEL_LOW");
  EXPECT_EQ(slider->Thumb->SkinData().SkinSection(), "PANEL");
  EXPECT_EQ(slider->ImageIndexOn(), 0);
  EXPECT_EQ(slider->ImageIndexOff(), 0);
  EXPECT_EQ(slider->Images(), nullptr);
  EXPECT_FALSE(slider->BoundLabel().Active());
  // The unset FontOn became a copy of Font.
  EXPECT_TRUE(slider->FontOn().SameAs(slider->Font()));

  // Assigning the current value raises no event.
  slider->SetSliderOn(true);
  EXPECT_TRUE(log.empty());
}

TEST_F(Slider, AssigningOffRaisesChangingWhileOnThenChangeWhileOff) {
  slider->SetSliderOn(false);
  EXPECT_EQ(log, (std::vector<std::string>{"changing:on", "changed:off"}));
  EXPECT_FALSE(slider->SliderOn());
  // 57 - 1 border - 28 width = 28, the off end.
  EXPECT_EQ(slider->Thumb->Left(), 28);
  EXPECT_EQ(slider->Thumb->Width(), 28);
  slider->SetSliderOn(true);
  EXPECT_EQ(slider->Thumb->Left(), 1);
}

TEST_F(Slider, AVetoHoldsForAssignmentsClicksAndDrags) {
  veto = true;
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"assignment", [&] { slider->SetSliderOn(false); }},
      {"click on the track", [&] { Down(kLeft + 45, kTop + 10), Up(kLeft + 45, kTop + 10); }},
      {"still click on the thumb", [&] { Down(ThumbX(5), ThumbY(5)), Up(ThumbX(5), ThumbY(5)); }},
      {"drag past the middle", [&] { DragThumbTo(20, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.act();
    EXPECT_TRUE(slider->SliderOn());
    EXPECT_EQ(slider->Thumb->Left(), 1);
    ASSERT_FALSE(log.empty());
    // Every attempt is asked and refused, so only "changing:on" entries appear, however many there
    // are.
    for (const std::string& entry : log) EXPECT_EQ(entry, "changing:on");
  }
}

TEST_F(Slider, AVetoedDragKeepsFollowingTheMouseAndSnapsBackOnRelease) {
  veto = true;
  DragThumbTo(20, false);
  // Under the veto the thumb still follows the mouse while held.
  EXPECT_EQ(slider->Thumb->Left(), 20);
  EXPECT_TRUE(slider->SliderOn());
  Up(ThumbX(5), ThumbY(5));
  EXPECT_EQ(slider->Thumb->Left(), 1);
}

TEST_F(Slider, AStillClickOnTheThumbSlidesAcrossAndToggles) {
  std::vector<int> lefts;
  // The original paint handler is kept and chained, so painting still happens.
  const TsPaintEvent paint = slider->Thumb->OnPaint;
  slider->Thumb->OnPaint = [&](TObject* s, TCanvas& c) {
    // Each step paints the thumb and the switch; one entry a position.
    if (lefts.empty() || lefts.back() != slider->Thumb->Left()) lefts.push_back(slider->Thumb->Left());
    paint(s, c);
  };
  int clicks = 0;
  slider->Thumb->OnClick = [&](TObject*) {
    ++clicks;
    EXPECT_TRUE(log.empty());  // the click comes first
  };
  const std::uint32_t slept = fake->TotalSleptMs();
  Down(ThumbX(5), ThumbY(5));
  // Cleared here, so only positions from the release's slide are recorded.
  lefts.clear();
  Up(ThumbX(5), ThumbY(5));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(slider->SliderOn());
  EXPECT_EQ(log, (std::vector<std::string>{"changing:on", "changed:off"}));
  // 19 steps with 4 ms asked of the fake for each, 76 ms in all.
  EXPECT_EQ(fake->TotalSleptMs() - slept, 19u * 4u);
  EXPECT_EQ(slider->Thumb->Left(), 28);
  // Each step adds 28 / 20 to the integer position and rounds: one pixel a step.
  std::vector<int> expected;
  // From 1: 1 + 1.4 = 2.4 → 2, 2 + 1.4 = 3.4 → 3, …, 19 + 1.4 = 20.4 → 20. That is 19 positions
  // before the thumb is set at 28.
  for (int x = 2; x <= 20; ++x) expected.push_back(x);
  ASSERT_GE(lefts.size(), expected.size());
  // Only the first 19 entries are compared; later ones include the final position.
  EXPECT_EQ(std::vector<int>(lefts.begin(), lefts.begin() + 19), expected);

  // Back again from the off end.
  log.clear();
  Down(ThumbX(5), ThumbY(5));
  Up(ThumbX(5), ThumbY(5));
  EXPECT_TRUE(slider->SliderOn());
  EXPECT_EQ(log, (std::vector<std::string>{"changing:off", "changed:on"}));
  EXPECT_EQ(slider->Thumb->Left(), 1);
}

TEST_F(Slider, TheSlideRoundsHalvesToEven) {
  // 61 - 2 = 59 inner, with a 30-wide thumb, so each step is 30 / 20.
  slider->SetWidth(61);  // thumb 30 wide: steps of 1.5
  ASSERT_EQ(slider->Thumb->Width(), 30);
  std::vector<int> lefts;
  const TsPaintEvent paint = slider->Thumb->OnPaint;
  slider->Thumb->OnPaint = [&](TObject* s, TCanvas& c) {
    // Each step paints the thumb and the switch; one entry a position.
    if (lefts.empty() || lefts.back() != slider->Thumb->Left()) lefts.push_back(slider->Thumb->Left());
    paint(s, c);
  };
  // Slides and toggles directly, with no mouse input.
  slider->AnimateToggle();
  ASSERT_GE(lefts.size(), 3u);
  EXPECT_EQ(std::vector<int>(lefts.begin(), lefts.begin() + 3),
            (std::vector<int>{2, 4, 6}));  // 2.5, 3.5, 5.5
  EXPECT_FALSE(slider->SliderOn());
  // 61 - 1 - 30 = 30, the off end.
  EXPECT_EQ(slider->Thumb->Left(), 30);
}

TEST_F(Slider, AClickOnTheTrackRaisesClickThenToggles) {
  int clicks = 0;
  slider->OnClick = [&](TObject*) {
    ++clicks;
    // The switch's click comes before any change event.
    EXPECT_TRUE(log.empty());
  };
  Down(kLeft + 45, kTop + 10);
  Up(kLeft + 45, kTop + 10);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(slider->SliderOn());
  EXPECT_EQ(log, (std::vector<std::string>{"changing:on", "changed:off"}));
}

TEST_F(Slider, AnyMovementMakesADragAndAOnePixelDragDoesNotToggle) {
  Down(ThumbX(5), ThumbY(5));
  Move(ThumbX(6), ThumbY(5));
  EXPECT_TRUE(slider->ThumbMoved());
  // The thumb released at left 2, below half its width, so it snaps back on without any event.
  Up(ThumbX(5), ThumbY(5));
  EXPECT_TRUE(slider->SliderOn());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(slider->Thumb->Left(), 1);
  // Both gesture flags are cleared by the release.
  EXPECT_FALSE(slider->ThumbPressed());
  EXPECT_FALSE(slider->ThumbMoved());
}

TEST_F(Slider, DragThresholdsWhileDraggingAndOnRelease) {
  // While dragging: the state follows which side has more free track.
  DragThumbTo(14, false);
  // At left 14 the free track is 13 on the left (14 - 1) and 14 on the right (56 - 42), so the
  // switch stays on.
  EXPECT_EQ(slider->Thumb->Left(), 14);
  EXPECT_TRUE(slider->SliderOn());
  EXPECT_TRUE(log.empty());
  // ThumbX now uses left 14, so this point is one pixel past the last move. The free track becomes
  // 14 left and 13 right.
  Move(ThumbX(6), ThumbY(5));  // one pixel further: left edge 15
  EXPECT_FALSE(slider->SliderOn());
  EXPECT_EQ(log, (std::vector<std::string>{"changing:on", "changed:off"}));
  // Crossing flips the state, and the thumb jumps to the off end.
  EXPECT_EQ(slider->Thumb->Left(), 28);  // jumped to the off end
  Up(ThumbX(5), ThumbY(5));
  EXPECT_FALSE(slider->SliderOn());

  // On release: the thumb's left edge against half its width.
  struct Case {
    int left;
    bool on;
  };
  // The release compares left with 14, half the 28-pixel width. 13 stays on, 14 turns off, and 1
  // stays on. Each case starts from on.
  for (const Case c : {Case{13, true}, Case{14, false}, Case{1, true}}) {
    SCOPED_TRACE(c.left);
    slider->SetSliderOn(true);
    DragThumbTo(c.left, true);
    EXPECT_EQ(slider->SliderOn(), c.on);
    EXPECT_EQ(slider->Thumb->Left(), c.on ? 1 : 28);
  }
}

TEST_F(Slider, TheThumbStaysInsideTheTrackWhenDraggedPastItsEnds) {
  DragThumbTo(-10, false);
  // The drag is clamped to the track's 1..28.
  EXPECT_EQ(slider->Thumb->Left(), 1);
  Up(ThumbX(5), ThumbY(5));
  slider->SetSliderOn(false);
  DragThumbTo(40, false);
  EXPECT_EQ(slider->Thumb->Left(), 28);
  Up(ThumbX(5), ThumbY(5));
  EXPECT_FALSE(slider->SliderOn());
}

TEST_F(Slider, ARightPressNeitherDragsNorToggles) {
  const int fx = ThumbX(5), fy = ThumbY(5);
  Down(fx, fy, platform::MouseButton::Right);
  // A right press does not start a thumb press.
  EXPECT_FALSE(slider->ThumbPressed());
  Move(fx + 20, fy);
  Up(fx + 20, fy, platform::MouseButton::Right);
  EXPECT_TRUE(slider->SliderOn());
  EXPECT_EQ(slider->Thumb->Left(), 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(Slider, VerticalTheThumbTravelsDown) {
  slider->SetOrientation(coVertical);
  slider->SetBounds(kLeft, kTop, 21, 57);
  // Vertical, the thumb is 19 x 28 at the top and travels from top 1 to 28.
  EXPECT_EQ(slider->Thumb->BoundsRect(), (TRect{1, 1, 20, 29}));  // 19 x 28 at the top
  slider->SetSliderOn(false);
  EXPECT_EQ(slider->Thumb->Top(), 28);
  slider->SetSliderOn(true);
  // A drag downwards past the middle turns it off.
  const int fx = ThumbX(5), fy = ThumbY(5);
  Down(fx, fy);
  Move(fx, fy + 15);
  // Top 16 leaves 15 free above and 56 - 44 = 12 below, so the switch turns off.
  EXPECT_FALSE(slider->SliderOn());
  Up(fx, fy + 15);
  EXPECT_EQ(slider->Thumb->Top(), 28);
}

TEST_F(Slider, TheThumbTakesFontOnWhenOnAndFontWhenOff) {
  TFont on;
  on.SetName("Tahoma");
  on.SetHeight(-13);
  on.SetColor(clRed);
  slider->SetFontOn(on);
  // Applies the new FontOn to the thumb, which is on now.
  slider->UpdateThumbFont();
  EXPECT_TRUE(slider->Thumb->Font().SameAs(on));
  // FontOn counts as the thumb's own font, so the skin does not recolour it.
  EXPECT_TRUE(slider->Thumb->SkinData().CustomFont());
  slider->SetSliderOn(false);
  EXPECT_TRUE(slider->Thumb->Font().SameAs(slider->Font()));
  EXPECT_FALSE(slider->Thumb->SkinData().CustomFont());
}

TEST_F(Slider, AFontOnSetWhileLoadingIsKeptAndAnUnsetOneFollowsFont) {
  for (const bool setFontOn : {true, false}) {
    SCOPED_TRACE(setFontOn);
    auto* s = Create<TsSlider>(form);
    s->BeginLoading();
    s->SetParent(form);
    // A height distinct from the one given to FontOn, so the checks can tell which font won.
    s->Font().SetHeight(-15);
    TFont on;
    on.SetHeight(-9);
    // A switch created without a set FontOn carries the "unset" height until loading ends.
    if (setFontOn)
      s->SetFontOn(on);
    else
      s->FontOn().SetHeight(100);
    s->EndLoading();
    // An explicit FontOn survives EndLoading. The "unset" height 100 makes FontOn copy Font's -15.
    EXPECT_EQ(s->FontOn().Height(), setFontOn ? -9 : -15);
    EXPECT_EQ(s->Thumb->Font().Height(), setFontOn ? -9 : -15);
    // Each pass frees its own switch, leaving the fixture's switch as it was.
    s->Free();
  }
}

TEST_F(Slider, AutoSizeFitsTheCaptions) {
  slider->SetShowCaption(false);
  slider->SetAutoSize(true);
  EXPECT_EQ(slider->Width(), 16);
  EXPECT_EQ(slider->Height(), 16);
  // Without captions, auto-size gives a 16x16 switch with an 8-pixel thumb.
  EXPECT_EQ(slider->Thumb->Width(), 8);
  slider->SetShowCaption(true);
  slider->SetSliderCaptionOff("A much longer caption");
  EXPECT_GT(slider->Width(), 80);
  // Widened by the long caption, the thumb stays half the width and two less than the height.
  EXPECT_EQ(slider->Thumb->Width(), slider->Width() / 2);
  EXPECT_EQ(slider->Thumb->Height(), slider->Height() - 2);
}

TEST_F(Slider, TheUnskinnedThumbIsRaisedOnASunkenTrack) {
  app->ProcessMessages();
  // Track: shadow on its top-left; thumb: highlight on its top-left, shadow bottom-right.
  EXPECT_EQ(PresentedPixel(form->Handle(), kLeft, kTop), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PresentedPixel(form->Handle(), ThumbX(0), ThumbY(0)), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PresentedPixel(form->Handle(), ThumbX(27), ThumbY(18)), ColorToRGB(clBtnShadow));
  // With captions hidden there is nothing on the face.
  slider->SetShowCaption(false);
  slider->Invalidate();
  app->ProcessMessages();
  // Rows 2..16 and columns 2..25 stay clear of the thumb's bevel edges.
  for (int y = 2; y < 17; ++y)
    for (int x = 2; x < 26; ++x)
      ASSERT_EQ(PresentedPixel(form->Handle(), ThumbX(x), ThumbY(y)), ColorToRGB(slider->Thumb->Color()));
}

TEST_F(Slider, AHandlerMayDestroyTheSwitch) {
  struct Case {
    const char* name;
    bool inChanging;  // else in OnSliderChange
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"assignment, changing", true, [this] { slider->SetSliderOn(false); }},
      {"assignment, change", false, [this] { slider->SetSliderOn(false); }},
      {"click on the track", true, [this] { Down(kLeft + 45, kTop + 10), Up(kLeft + 45, kTop + 10); }},
      {"still click on the thumb", false,
       [this] {
         const int fx = ThumbX(5), fy = ThumbY(5);
         Down(fx, fy), Up(fx, fy);
       }},
      {"drag", false,
       [this] {
         const int fx = ThumbX(5), fy = ThumbY(5);
         Down(fx, fy), Move(fx + 20, fy), Move(fx + 25, fy), Up(fx + 25, fy);
       }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new switch; the fixture's first switch stays on the form.
    slider = Create<TsSlider>(form);
    slider->SetParent(form);
    slider->SetBounds(kLeft, kTop, 57, 21);
    app->ProcessMessages();
    // The lambdas capture s, not the member, since the member is replaced in each case.
    TsSlider* s = slider;
    if (c.inChanging)
      s->OnChanging = [s](TObject*, bool&) { s->Free(); };
    else
      s->OnSliderChange = [s](TObject*) { s->Free(); };
    ComponentGuard guard(s);
    c.act();
    // The guard turns false once the switch is freed. The gesture and later messages must then
    // finish on the destroyed switch.
    EXPECT_FALSE(guard);
    app->ProcessMessages();
  }
  // The member no longer points at a live switch.
  slider = nullptr;
}

TEST_F(Slider, TheBoundLabelFollowsTheSwitch) {
  slider->BoundLabel().SetCaption("Language");
  // Activating creates the label, parented to the switch's parent.
  slider->BoundLabel().SetActive(true);
  TLabel* label = slider->BoundLabel().Label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), form);
  EXPECT_EQ(label->Caption(), "Language");
  // The label ends before the switch's left edge.
  EXPECT_LT(label->Left() + label->Width(), slider->Left());
  slider->SetVisible(false);
  EXPECT_FALSE(label->Visible());
  slider->SetVisible(true);
  slider->SetEnabled(false);
  EXPECT_FALSE(label->Enabled());
  slider->SetLeft(100);
  EXPECT_LT(label->Left() + label->Width(), 100);
  // After the move to 100, the label's right edge lies between 80 and 100.
  EXPECT_GT(label->Left() + label->Width(), 80);
  slider->BoundLabel().SetActive(false);
  // Deactivating removes the label.
  EXPECT_EQ(slider->BoundLabel().Label(), nullptr);
}

}  // namespace
}  // namespace tv::testing
