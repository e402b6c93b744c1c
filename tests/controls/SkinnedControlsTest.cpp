// The skinned control classes: the sections they bind to, the look's state and when the cached
// look is painted again, the scroll bar's parts, the combo list's selection colours, the check box's glyph.
#include <gtest/gtest.h>

#include <string>

#include "controls/acSlider.h"
#include "controls/sBitBtn.h"
#include "controls/sButton.h"
#include "controls/sCheckBox.h"
#include "controls/sComboBox.h"
#include "controls/sEdit.h"
#include "controls/sGroupBox.h"
#include "controls/sLabel.h"
#include "controls/sPanel.h"
#include "controls/sScrollBox.h"
#include "controls/sSpeedButton.h"
#include "controls/sToolBar.h"
#include "framework/AppFixture.h"
#include "framework/controls/TImage.h"
#include "skin/DarkMetroSkin.h"
#include "skin/sSkinManager.h"

namespace tv::testing {
namespace {

// Adds a skin manager to each test's form and points it at a directory that does not exist. The
// skin comes from AddDarkMetroSkin, so no skin files are read.
class SkinnedControls : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    manager = Create<TsSkinManager>(form);
    manager->SetSkinDirectory("/nonexistent-skins");
    AddDarkMetroSkin(*manager);
  }
  // Selecting the skin must leave errors empty and the manager active. Processing messages then
  // repaints every control with the skin.
  void ApplySkin() {
    manager->SetSkinName(kDarkMetroSkinName);
    // The streamed message is built only on failure, when errors is non-empty, so front() is valid
    // there.
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(manager->Active());
    app->ProcessMessages();
  }
  void Move(int x, int y) {
    // Mouse helpers take form coordinates and process messages, so state and paint are current
    // when they return.
    fake->MouseMove(h(), x, y);
    app->ProcessMessages();
  }
  void Down(int x, int y) {
    fake->MouseDown(h(), platform::MouseButton::Left, x, y);
    app->ProcessMessages();
  }
  void Up(int x, int y) {
    fake->MouseUp(h(), platform::MouseButton::Left, x, y);
    app->ProcessMessages();
  }
  // Whether the control's cached look was painted again after `action` (and the next paint).
  template <class C, class Fn>
  bool Repaints(C* control, Fn&& action) {
    // Pending paints are flushed first, so an earlier change is not counted against the action.
    app->ProcessMessages();
    const std::uint64_t before = control->SkinData().CacheGeneration();
    action();
    app->ProcessMessages();
    // A different generation after the action and the following paint means the cached look was
    // redrawn.
    return control->SkinData().CacheGeneration() != before;
  }

  // How many pixels of the area show exactly the colour.
  int CountColour(const TRect& area, TColor colour) const {
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x) n += PresentedPixel(h(), x, y) == colour;
    return n;
  }

  // Pixels of (anti-aliased) red text.
  int CountReddish(const TRect& area) const {
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x) {
        const TColor p = PresentedPixel(h(), x, y);
        // Red above 0xC0 and green below 0x40 also counts anti-aliased red pixels, which an exact
        // clRed comparison would miss.
        n += GetRValue(p) > 0xC0 && GetGValue(p) < 0x40;
      }
    return n;
  }

  TsSkinManager* manager = nullptr;
};

TEST_F(SkinnedControls, EachClassBindsToItsDefaultSectionWhenTheSkinApplies) {
  auto* panel = Place<TsPanel>(0, 0, 10, 10);
  auto* scroll = Place<TsScrollBox>(0, 0, 10, 10);
  auto* bar = Place<TsToolBar>(0, 0, 10, 10);
  auto* group = Place<TsGroupBox>(0, 0, 10, 10);
  auto* button = Place<TsButton>(0, 0, 10, 10);
  auto* bitBtn = Place<TsBitBtn>(0, 0, 10, 10);
  auto* speed = Place<TsSpeedButton>(0, 0, 10, 10);
  auto* combo = Place<TsComboBox>(0, 0, 10, 10);
  auto* check = Place<TsCheckBox>(0, 0, 10, 10);
  auto* edit = Place<TsEdit>(0, 0, 10, 10);
  auto* label = Place<TsLabel>(0, 0, 10, 10);
  // bitBtn shares "BUTTON" with the plain button. The label stays out of the list because it has
  // no section of its own.
  const std::pair<TsCommonData*, const char*> rows[] = {
      {&panel->SkinData(), "PANEL"},     {&scroll->SkinData(), "PANEL_LOW"},    {&bar->SkinData(), "TOOLBAR"},
      {&group->SkinData(), "GROUPBOX"},  {&button->SkinData(), "BUTTON"},       {&bitBtn->SkinData(), "BUTTON"},
      {&speed->SkinData(), "SPEEDBUTTON"}, {&combo->SkinData(), "COMBOBOX"},   {&check->SkinData(), "CHECKBOX"},
      {&edit->SkinData(), "EDIT"}};
  // Before the skin applies, no control is bound.
  for (const auto& [data, section] : rows) EXPECT_FALSE(data->Skinned()) << section;
  ApplySkin();
  for (const auto& [data, section] : rows) {
    EXPECT_EQ(data->SkinSection(), section);
    // The bound index must equal the manager's own index for that section name.
    EXPECT_EQ(data->SectionIndex(), manager->SectionIndexOf(section)) << section;
    EXPECT_TRUE(data->Skinned()) << section;
  }
  // A label has no section of its own: it stands on its parent's look.
  EXPECT_FALSE(label->SkinPainted());
  // Colours of the controls that carry their own, the edit's from "EDIT".
  EXPECT_EQ(scroll->Color(), 0x141414);
  // These colours come from the skin, not the controls' defaults.
  EXPECT_EQ(button->Color(), 0x444444);
  EXPECT_EQ(button->Font().Color(), 0xADADAD);
  EXPECT_EQ(edit->Color(), 0xE7DDC6);

  // Deactivating unbinds every control and restores the edit's default colour.
  manager->SetActive(false);
  for (const auto& [data, section] : rows) EXPECT_FALSE(data->Skinned()) << section;
  EXPECT_EQ(edit->Color(), clWindow);
}

TEST_F(SkinnedControls, AButtonIsHotUnderThePointerOrFocusedAndPressedWhileHeld) {
  auto* button = Place<TsButton>(10, 10, 60, 21);
  auto* other = Place<TsButton>(100, 10, 60, 21);
  ApplySkin();
  // States seen here: 0 normal, 1 hot, 2 pressed.
  EXPECT_EQ(button->SkinState(), 0);
  // (20,20) lies inside the button, which spans 10..70 by 10..31.
  EXPECT_TRUE(Repaints(button, [&] { Move(20, 20); }));
  EXPECT_EQ(button->SkinState(), 1);
  EXPECT_TRUE(Repaints(button, [&] { Down(20, 20); }));
  EXPECT_EQ(button->SkinState(), 2);
  // Dragged off while held: the pressed look goes, the focus it took keeps it hot.
  EXPECT_TRUE(Repaints(button, [&] { Move(90, 60); }));
  EXPECT_EQ(button->SkinState(), 1);
  // The release happens outside the button, so the focus taken on the press remains.
  Up(90, 60);
  EXPECT_TRUE(button->Focused());
  // Focus alone makes the other button hot, even with the pointer elsewhere.
  EXPECT_TRUE(Repaints(button, [&] { other->SetFocus(); }));
  EXPECT_EQ(button->SkinState(), 0);
  EXPECT_EQ(other->SkinState(), 1);
  // Unchanged state, cache kept.
  EXPECT_FALSE(Repaints(button, [&] { Move(95, 65); }));
}

TEST_F(SkinnedControls, AnEditIsHotWhileFocusedAndASpeedButtonPressedWhileDown) {
  auto* edit = Place<TsEdit>(10, 10, 60, 21);
  auto* other = Place<TsEdit>(10, 40, 60, 21);
  auto* speed = Place<TsSpeedButton>(100, 10, 23, 21);
  // With AllowAllUp, SetDown(false) can lift the only down button of group 1.
  speed->SetGroupIndex(1);
  speed->SetAllowAllUp(true);
  ApplySkin();
  EXPECT_TRUE(Repaints(edit, [&] { edit->SetFocus(); }));
  EXPECT_EQ(edit->SkinData().CacheState(), 1);
  EXPECT_TRUE(Repaints(edit, [&] { other->SetFocus(); }));
  EXPECT_EQ(edit->SkinData().CacheState(), 0);
  EXPECT_EQ(speed->SkinState(), 0);
  speed->SetDown(true);
  // SetDown alone sets the pressed look, with no mouse input.
  EXPECT_EQ(speed->SkinState(), 2);
  EXPECT_TRUE(Repaints(speed, [&] { speed->SetDown(false); }));
  EXPECT_EQ(speed->SkinState(), 0);
}

TEST_F(SkinnedControls, TheCachedLookIsRepaintedOnResizeAndRefreshButKeptForACaptionOrAMove) {
  auto* button = Place<TsButton>(10, 10, 60, 21);
  // Without a tab stop the button takes no focus, so focus cannot make it hot during these checks.
  button->SetTabStop(false);
  ApplySkin();
  EXPECT_TRUE(Repaints(button, [&] { button->SetBounds(10, 10, 61, 21); }));
  EXPECT_FALSE(Repaints(button, [&] { button->SetCaption("Help"); }));
  // Same size 61x21, new position: a move only.
  EXPECT_FALSE(Repaints(button, [&] { button->SetBounds(12, 14, 61, 21); }));
  EXPECT_TRUE(Repaints(button, [&] { manager->RepaintForms(); }));
  // The caption is written over the cached face on every paint.
  const TColor before = PresentedPixel(h(), 12 + 30, 14 + 10);
  button->SetCaption("");
  app->ProcessMessages();
  EXPECT_NE(PresentedPixel(h(), 12 + 30, 14 + 10), before);
}

TEST_F(SkinnedControls, APanelWithoutAHotLookKeepsItsCacheUnderThePointer) {
  auto* low = Place<TsPanel>(0, 0, 50, 50);
  low->SkinData().SetSkinSection("PANEL_LOW");  // one state
  auto* combo = Place<TsComboBox>(100, 10, 60, 21);  // two states
  ApplySkin();
  // "PANEL_LOW" has only one state. Entering the panel at (20,20) sets MouseAbove but keeps the
  // cache.
  EXPECT_FALSE(Repaints(low, [&] { Move(20, 20); }));
  EXPECT_TRUE(low->SkinData().MouseAbove());
  EXPECT_TRUE(Repaints(combo, [&] { Move(110, 15); }));
  EXPECT_EQ(combo->SkinState(), 1);
  // (5,90) lies outside both controls, so the combo falls back to state 0.
  EXPECT_TRUE(Repaints(combo, [&] { Move(5, 90); }));
  EXPECT_EQ(combo->SkinState(), 0);
}

TEST_F(SkinnedControls, ToolButtonsShowOnlyTheBarUntilHot) {
  auto* bar = Place<TsToolBar>(0, 0, 200, 29);
  bar->SetButtonWidth(50);
  bar->SetButtonHeight(21);
  // The style makes a click toggle Down. The button is parented to the bar, where with width 50 it
  // covers x 0..49.
  auto* pen = new TToolButton(form);
  pen->SetStyle(tbsCheck);
  pen->SetParent(bar);
  ApplySkin();
  ASSERT_EQ(pen->Left(), 0);
  ASSERT_NE(bar->ButtonSkinData(*pen), nullptr);
  EXPECT_EQ(bar->ButtonSkinData(*pen)->SkinSection(), "TOOLBUTTON");
  EXPECT_TRUE(bar->ButtonSkinData(*pen)->Skinned());
  // The bar's gradient runs top to bottom: a row of the button matches the bar beside it (x = 0
  // is the bar's own border).
  const int rows[] = {2, 3, 12, 21, 22};
  auto matchesBar = [&] {
    for (int y : rows)
      for (int x : {1, 2, 25, 48, 49})
        if (PresentedPixel(h(), x, y) != PresentedPixel(h(), 150, y)) return false;
    return true;
  };
  EXPECT_TRUE(matchesBar());
  Move(25, 12);
  EXPECT_FALSE(matchesBar());
  // (1,12) is on the hot button's left frame.
  EXPECT_NE(PresentedPixel(h(), 1, 12), PresentedPixel(h(), 150, 12));  // the hot frame
  Down(25, 12);
  Up(25, 12);
  ASSERT_TRUE(pen->Down());
  Move(150, 12);
  // The pointer has left, yet the down button keeps its frame.
  EXPECT_FALSE(matchesBar());  // a toggled tool stays framed
  pen->SetDown(false);
  app->ProcessMessages();
  EXPECT_TRUE(matchesBar());
  // A button taken off the bar gives its skin data back.
  pen->SetParent(form);
  EXPECT_EQ(pen->AttachedLookData(), nullptr);
}

TEST_F(SkinnedControls, ACheckBoxShowsWhatLiesBehindTheGroupBoxItStandsOn) {
  auto* panel = Place<TsPanel>(0, 0, 200, 100);
  panel->SkinData().SetSkinSection("PANEL_LOW");
  auto* group = Place<TsGroupBox>(10, 10, 150, 80, panel);
  auto* check = Place<TsCheckBox>(20, 30, 40, 18, group);
  ApplySkin();
  ASSERT_TRUE(check->SkinPainted());
  // GROUPBOX and CHECKBOX both let the plain "PANEL_LOW" colour through, away from the box glyph.
  const int x0 = 10 + 20, y0 = 10 + 30;
  // Points inside the 40x18 check box, away from its glyph.
  for (TPoint p : {TPoint{30, 2}, TPoint{38, 9}, TPoint{20, 16}})
    EXPECT_EQ(PresentedPixel(h(), x0 + p.X, y0 + p.Y), 0x141414) << p.X << "," << p.Y;
  // The glyph itself is painted: its middle is not the panel's colour.
  const TRect box = check->BoxRect();
  // Sampled at the glyph's horizontal middle, two rows below its top.
  EXPECT_NE(PresentedPixel(h(), x0 + box.Left + box.Width() / 2, y0 + box.Top + 2), 0x141414);
}

TEST_F(SkinnedControls, AButtonShowsItsGradientAloneAndTheHotColoursWhenHot) {
  auto* button = Place<TsButton>(10, 10, 60, 24);
  button->SetTabStop(false);
  ApplySkin();
  ASSERT_EQ(button->SkinState(), 0);
  // "BUTTON" is a 100 % gradient from 0x505050 down to 0x4D4D4D: no share of its colour 0x444444.
  const TColor top = PresentedPixel(h(), 10 + 30, 10 + 1);
  const TColor bottom = PresentedPixel(h(), 10 + 30, 10 + 22);
  EXPECT_EQ(top, 0x505050);
  EXPECT_EQ(bottom, 0x4D4D4D);
  // No row in between shows the section colour, so none of it is blended into the gradient.
  for (int y = 1; y < 23; ++y) EXPECT_NE(PresentedPixel(h(), 10 + 30, 10 + y), 0x444444) << y;
  // (40,20) lies inside the button, which spans 10..70 by 10..34.
  Move(40, 20);
  EXPECT_EQ(button->SkinState(), 1);
  EXPECT_NE(PresentedPixel(h(), 10 + 30, 10 + 1), top);
}

TEST_F(SkinnedControls, ALabelWritesInTheColoursOfTheControlItStandsOnUnlessItsFontIsItsOwn) {
  auto* panel = Place<TsPanel>(0, 0, 200, 100);
  panel->SkinData().SetSkinSection("PANEL_LOW");
  auto* label = Place<TsLabel>(10, 10, 100, 30, panel);
  label->SetAutoSize(false);
  label->SetCaption("HELLO");
  label->SetParentFont(false);
  // Large bold text gives enough pixels to count.
  label->Font().SetHeight(-20);
  label->Font().SetStyle(fsBold);
  label->Font().SetColor(clRed);
  // The label's own bounds in form coordinates; the panel sits at the origin.
  const TRect area{10, 10, 110, 40};
  app->ProcessMessages();
  EXPECT_GT(CountColour(area, clRed), 0);  // unskinned: its own font colour
  ApplySkin();
  EXPECT_EQ(label->SkinData().SkinSection(), "PANEL_LOW");
  // Skinned, the label draws in the "PANEL_LOW" font colour of the panel it stands on.
  EXPECT_GT(CountColour(area, 0xADADAD), 0);
  EXPECT_EQ(CountColour(area, clRed), 0);
  label->SkinData().SetCustomFont(true);
  // Invalidating repaints the label with the changed setting.
  label->Invalidate();
  app->ProcessMessages();
  EXPECT_GT(CountColour(area, clRed), 0);
  EXPECT_EQ(CountColour(area, 0xADADAD), 0);
  // Moved onto the (unskinned) form, it has no section to follow.
  label->SetParent(form);
  app->ProcessMessages();
  EXPECT_FALSE(label->SkinPainted());
}

TEST_F(SkinnedControls, TheGroupBoxCaptionStandsSixPixelsInOnItsBand) {
  auto* panel = Place<TsPanel>(0, 0, 200, 100);
  panel->SkinData().SetSkinSection("PANEL_LOW");
  auto* group = Place<TsGroupBox>(10, 10, 150, 80, panel);
  group->SetCaption("WWWW");
  ApplySkin();
  // Columns 11..15 by rows 11..23 give 5 x 13 = 65 pixels, all plain panel colour. So nothing is
  // drawn before x 16, six pixels in from the group's left edge.
  EXPECT_EQ(CountColour({10 + 1, 10 + 1, 10 + 6, 10 + 14}, 0x141414), 5 * 13);  // nothing left of it
  EXPECT_GT(CountColour({10 + 6, 10, 10 + 40, 10 + 16}, 0xADADAD), 0);         // the caption
}

TEST_F(SkinnedControls, TheSwitchCaptionTakesTheThumbSectionColoursUnlessTheFontIsCustom) {
  auto* slider = Place<TsSlider>(20, 20, 57, 21);
  ApplySkin();
  slider->Font().SetColor(clRed);
  slider->SetSliderOn(false);
  app->ProcessMessages();
  // The thumb in form coordinates: the switch sits at (20,20), and the thumb spans 28 columns by
  // rows 1..19.
  const TRect thumb{20 + slider->Thumb->Left(), 20 + 1, 20 + slider->Thumb->Left() + 28, 20 + 20};
  EXPECT_GT(CountColour(thumb, 0xADADAD), 0);
  EXPECT_EQ(CountReddish(thumb), 0);
  slider->SkinData().SetCustomFont(true);
  // The caption is painted by the thumb, so the thumb is the control invalidated.
  slider->Thumb->Invalidate();
  app->ProcessMessages();
  EXPECT_GT(CountReddish(thumb), 0);
}

// A 120x100 borderless box holding a 100x400 image, so only the vertical bar is needed.
class SkinnedScrollBox : public SkinnedControls {
 protected:
  void SetUp() override {
    SkinnedControls::SetUp();
    box = Place<TsScrollBox>(0, 0, 120, 100);
    box->SetBorderStyle(bsNone);
    auto* picture = new TImage(form);
    picture->SetParent(box);
    picture->SetBounds(0, 0, 100, 400);
    // Recomputes the ranges for the new child before the skin applies.
    box->UpdateScrollBars();
    ApplySkin();
  }
  TsScrollBox* box = nullptr;
};

TEST_F(SkinnedScrollBox, TheBarSplitsIntoButtonsTracksAndThumbEachWithItsSection) {
  ASSERT_TRUE(box->VertScrollBar().IsScrollBarVisible());
  ASSERT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
  const TRect bar = box->BarRect(sbVertical);
  // The vertical bar is 16 wide along the right edge.
  ASSERT_EQ(bar, (TRect{104, 0, 120, 100}));
  const TRect thumb = box->ThumbRect(sbVertical);
  EXPECT_EQ(box->PartRect(sbVertical, spFirstButton), (TRect{104, 0, 120, 16}));
  EXPECT_EQ(box->PartRect(sbVertical, spSecondButton), (TRect{104, 84, 120, 100}));
  EXPECT_EQ(box->PartRect(sbVertical, spThumb), thumb);
  // At position 0 the thumb starts just below the upper button, so there is no track above it.
  EXPECT_TRUE(box->PartRect(sbVertical, spTrackBefore).IsEmpty());  // at the top, no track above
  EXPECT_EQ(box->PartRect(sbVertical, spTrackAfter), (TRect{104, thumb.Bottom, 120, 84}));
  EXPECT_TRUE(box->PartRect(sbHorizontal, spThumb).IsEmpty());

  struct Case {
    TPoint at;
    TsScrollPart part;
    const char* section;
  } cases[] = {{{110, 5}, spFirstButton, "SCROLLBTNTOP"},
               {{110, thumb.Top + 2}, spThumb, "SCROLLSLIDERV"},
               {{110, 80}, spTrackAfter, "SCROLLBAR2V"},
               {{110, 95}, spSecondButton, "SCROLLBTNBOTTOM"},
               {{50, 50}, spNone, ""}};
  // Each point must hit-test to its part, and each part name to its section. spNone, off the bar,
  // maps to "".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(box->PartAt(c.at).Part, c.part);
    EXPECT_STREQ(TsScrollBox::PartSection(sbVertical, c.part), c.section);
  }
  EXPECT_STREQ(TsScrollBox::PartSection(sbHorizontal, spFirstButton), "SCROLLBTNLEFT");
  EXPECT_STREQ(TsScrollBox::PartSection(sbHorizontal, spTrackBefore), "SCROLLBAR1H");
  EXPECT_STREQ(TsScrollBox::PartSection(sbHorizontal, spThumb), "SCROLLSLIDERH");
  // Every part's section is in the program's skin.
  for (TScrollBarKind kind : {sbVertical, sbHorizontal})
    for (TsScrollPart part : {spFirstButton, spTrackBefore, spThumb, spTrackAfter, spSecondButton})
      EXPECT_GE(manager->SectionIndexOf(TsScrollBox::PartSection(kind, part)), 0);

  // Paged to the end, the track lies above the thumb.
  box->VertScrollBar().SetPosition(1000);
  // Asking for 1000 still leaves the thumb ending at 84, the top of the lower button.
  const TRect endThumb = box->ThumbRect(sbVertical);
  EXPECT_EQ(endThumb.Bottom, 84);
  EXPECT_EQ(box->PartRect(sbVertical, spTrackBefore), (TRect{104, 16, 120, endThumb.Top}));
  EXPECT_TRUE(box->PartRect(sbVertical, spTrackAfter).IsEmpty());
}

TEST_F(SkinnedScrollBox, ThePartUnderThePointerIsHotAndTheHeldOnePressed) {
  // "SCROLLBTNBOTTOM" shows its colour 0x232323 until hot, then its hot frame.
  const TColor normal = PresentedPixel(h(), 106, 86);
  EXPECT_EQ(normal, 0x232323);
  Move(110, 95);
  const TColor hot = PresentedPixel(h(), 106, 86);
  EXPECT_NE(hot, normal);
  Move(110, 5);
  // Hot has moved to the upper button, so the lower one is back to normal.
  EXPECT_EQ(PresentedPixel(h(), 106, 86), normal);
  EXPECT_EQ(box->HotPart(), (TsScrollHit{sbVertical, spFirstButton}));
  EXPECT_EQ(box->PartState(sbVertical, spFirstButton), 1);
  EXPECT_EQ(box->PartState(sbVertical, spSecondButton), 0);
  // The down arrow scrolls while it shows pressed; the press ends with the release.
  Move(110, 95);
  Down(110, 95);
  EXPECT_EQ(box->PartState(sbVertical, spSecondButton), 2);
  EXPECT_NE(PresentedPixel(h(), 106, 86), normal);
  // The press scrolled by one Increment from position 0.
  EXPECT_EQ(box->VertScrollBar().Position(), box->VertScrollBar().Increment());
  Up(110, 95);
  // After the release the part is still under the pointer, so it returns to hot.
  EXPECT_EQ(box->PartState(sbVertical, spSecondButton), 1);
  // The track below the thumb pages down.
  Down(110, 80);
  EXPECT_EQ(box->PressedPart(), (TsScrollHit{sbVertical, spTrackAfter}));
  // One page added to the earlier step.
  EXPECT_EQ(box->VertScrollBar().Position(), box->VertScrollBar().Increment() + box->VertScrollBar().PageSize());
  Up(110, 80);
  // Off the bar, nothing is hot.
  Move(50, 50);
  EXPECT_EQ(box->HotPart().Part, spNone);
  Move(110, 95);
  // Leaving the box entirely from a hot part also clears the hot part.
  Move(500, 500);
  EXPECT_EQ(box->HotPart().Part, spNone);
  EXPECT_EQ(PresentedPixel(h(), 106, 86), normal);
}

TEST_F(SkinnedScrollBox, TheClientAreaShowsThePlainSectionColour) {
  box->VertScrollBar().SetPosition(0);
  app->ProcessMessages();
  // Below the picture the box shows through: "PANEL_LOW" is a plain colour.
  auto* wide = Place<TsScrollBox>(0, 0, 200, 100);
  wide->SetBorderStyle(bsNone);
  app->ProcessMessages();
  EXPECT_EQ(PresentedPixel(h(), 150, 50), 0x141414);
  EXPECT_EQ(PresentedPixel(h(), 5, 99), 0x141414);
}

TEST_F(SkinnedControls, TheComboListShowsTheSelectedRowInTheSelectionColours) {
  auto* combo = Place<TsComboBox>(10, 10, 60, 21);
  for (const char* item : {"F4", "F5", "F6", "F7"}) combo->Items().Add(item);
  combo->SetItemIndex(1);
  TColor back = 0, text = 0;
  // Unskinned, the selected row takes the system highlight.
  combo->ListItemColors(true, back, text);
  EXPECT_EQ(back, clHighlight);  // unskinned: the system's
  ApplySkin();
  combo->ListItemColors(true, back, text);
  EXPECT_EQ(back, manager->GetHighLightColor());
  EXPECT_EQ(text, manager->GetHighLightFontColor());
  combo->ListItemColors(false, back, text);
  // The unselected rows take the same colour the skinned edit showed.
  EXPECT_EQ(back, 0xE7DDC6);
  EXPECT_EQ(combo->ListColor(), 0xE7DDC6);

  // Dropping down creates the list form. Its hot row starts at the selected item 1.
  combo->SetDroppedDown(true);
  app->ProcessMessages();
  TComboListForm* list = combo->ListForm();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->HotIndex(), 1);
  const TRect selected = list->ItemRect(1);
  const TRect plain = list->ItemRect(2);
  // Sampled near the row's right end, one pixel below its top, clear of the text.
  EXPECT_EQ(PresentedPixel(list->Handle(), selected.Right - 2, selected.Top + 1), manager->GetHighLightColor());
  EXPECT_EQ(PresentedPixel(list->Handle(), plain.Right - 2, plain.Top + 1), 0xE7DDC6);
  // A pick by the keyboard moves the selection colours with it.
  std::uint16_t key = VK_DOWN;
  // A down key sent straight to the list moves the selection from row 1 to row 2.
  list->Perform(WM_KEYDOWN, key, 0);
  app->ProcessMessages();
  EXPECT_EQ(PresentedPixel(list->Handle(), plain.Right - 2, plain.Top + 1), manager->GetHighLightColor());
  // The program's skin has no "COMBOBTN" section: the button is the frame's, the arrow the glyph.
  EXPECT_EQ(combo->ButtonMaskIndex(), -1);
  EXPECT_GE(combo->ArrowGlyphIndex(), 0);
  EXPECT_EQ(combo->ArrowGlyphIndex(), manager->OwnMaskIndexOf("COMBOBOX", "GLYPHMASK"));
  // A dropped-down combo shows state 2.
  EXPECT_EQ(combo->SkinState(), 2);
  // Closes the list again before teardown.
  combo->SetDroppedDown(false);
}

TEST_F(SkinnedControls, TheComboListScrollBarIsPaintedFromTheScrollSections) {
  auto* combo = Place<TsComboBox>(10, 10, 60, 21);
  for (int i = 0; i < 12; ++i) combo->Items().Add("F" + std::to_string(i));
  // 12 items with 4 visible give the list a scroll bar.
  combo->SetDropDownCount(4);
  combo->SetItemIndex(0);
  ApplySkin();
  combo->SetDroppedDown(true);
  app->ProcessMessages();
  TComboListForm* list = combo->ListForm();
  ASSERT_NE(list, nullptr);
  // Just above the lower arrow lies the track below the thumb: "SCROLLBAR2V" takes its colour from
  // "SCROLLBAR1V".
  const TRect last = list->ItemRect(3);
  // Eight pixels in from the list's last client column.
  const int barX = list->ClientWidth() - 1 - 8;
  // Two rows above a 16-pixel lower arrow, on the last visible row.
  EXPECT_EQ(PresentedPixel(list->Handle(), barX, last.Bottom - 16 - 2), 0x232323);
  combo->SetDroppedDown(false);
}

TEST_F(SkinnedControls, TheCheckBoxGlyphFollowsTheCheckStateAndItsFrameTheLook) {
  auto* check = Place<TsCheckBox>(10, 10, 20, 18);
  check->SetAllowGrayed(true);
  // Without the skin there is no box glyph.
  EXPECT_EQ(check->BoxGlyphIndex(), -1);
  ApplySkin();
  const TsConstData& c = manager->ConstData();
  ASSERT_GE(c.CheckBoxChecked, 0);
  EXPECT_EQ(check->BoxGlyphIndex(), c.CheckBoxUnChecked);
  // The frame follows the look: 0 normal, 1 hot, 2 pressed.
  EXPECT_EQ(check->BoxGlyphFrame(), 0);
  Move(15, 15);
  EXPECT_EQ(check->BoxGlyphFrame(), 1);
  Down(15, 15);
  EXPECT_EQ(check->BoxGlyphFrame(), 2);
  // The release toggles the check state and redraws the cache.
  EXPECT_TRUE(Repaints(check, [&] { Up(15, 15); }));
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(check->BoxGlyphIndex(), c.CheckBoxChecked);
  EXPECT_EQ(check->BoxGlyphFrame(), 1);  // hot and focused
  // With AllowGrayed the cycle runs checked, grayed, unchecked.
  check->Toggle();
  EXPECT_EQ(check->BoxGlyphIndex(), c.CheckBoxGrayed);
  check->Toggle();
  EXPECT_EQ(check->BoxGlyphIndex(), c.CheckBoxUnChecked);
  // The transparent look lets its parent's look show around the glyph.
  EXPECT_TRUE(check->SkinData().Transparent());
}

}  // namespace
}  // namespace tv::testing
