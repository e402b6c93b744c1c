// The main window's controls and layout, the hot-key list, its registration and the settings
// panel's report of a key that another program holds.
#include <gtest/gtest.h>

#include "app/ProgramFixture.h"
#include "controls/acSlider.h"
#include "controls/sColorSelect.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TCheckBox.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TGroupBox.h"
#include "framework/controls/TImage.h"
#include "framework/controls/TLabel.h"
#include "framework/controls/TScrollBox.h"
#include "framework/controls/TToolBar.h"
#include "framework/graphics/TImageList.h"
#include "skin/DarkMetroSkin.h"
#include "skin/sSkinManager.h"

namespace tv::testing {
namespace {

using MainWindow = ProgramFixture;

// Bundles a control's geometry, so one EXPECT_EQ compares all four values and operator<< prints
// them readably on failure.
struct Place {
  int left, top, width, height;
  friend bool operator==(const Place&, const Place&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << p.left << ", " << p.top << ", " << p.width << " x " << p.height;
  }
};

Place PlaceOf(const TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

// HotKeyEx takes only the exact names shown in the list; F4 to F12 map to 115 to 123 in steps of
// one, and a change of case, a stray space, another spelling, a name outside the list or an empty
// string gives 0.
TEST(HotKeyExTest, MapsTheListNamesExactlyAndEverythingElseToZero) {
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"F4", 115}, {"F5", 116}, {"F6", 117}, {"F7", 118}, {"F8", 119}, {"F9", 120},  {"F10", 121},
      {"F11", 122}, {"F12", 123}, {"Scr Lk", 145}, {"Pause", 19},
      {"", 0}, {"f7", 0}, {"F7 ", 0}, {" F7", 0}, {"F13", 0}, {"F3", 0}, {"Scroll Lock", 0}, {"scr lk", 0},
      {"PAUSE", 0}, {"ScrLk", 0}, {"F1", 0}};
  for (const auto& [name, code] : cases) EXPECT_EQ(HotKeyEx(name), code) << '"' << name << '"';
}

TEST_F(MainWindow, HasTheCaptionSizeAndTheToolBarItemsAtTheirPlaces) {
  EXPECT_EQ(Form1->Caption(), "Tovalin");
  EXPECT_EQ(Form1->ClientWidth(), 741);
  EXPECT_EQ(Form1->ClientHeight(), 419);
  EXPECT_EQ(Form1->BorderStyle(), bsSingle);
  EXPECT_TRUE(fake->Window(Form1->Handle())->fixedSize);

  TToolBar* bar = Form1->sToolBar1;
  EXPECT_EQ(PlaceOf(bar), (Place{0, 0, 741, 29}));
  EXPECT_TRUE(bar->ShowCaptions());
  EXPECT_TRUE(bar->Font().Style() & fsBold);
  // caption is nullptr for a separator or divider, which is checked only as a spacer.
  struct Item {
    const char* caption;  // nullptr for a separator or divider
    int left, width;
  };
  // Each item starts where the one before it ends: 8+75 = 83 for the separator after Pen. The gap
  // from 257 to 295 holds the Color label (257 plus 38), and 299 plus 23 = 322 holds the colour
  // button.
  const Item items[] = {{nullptr, 0, 8},     {"Pen", 8, 75},     {nullptr, 83, 8},   {"Line", 91, 75},
                        {nullptr, 166, 8},   {"Text", 174, 75},  {nullptr, 249, 8},  {nullptr, 295, 4},
                        {nullptr, 322, 7},   {"Undo", 329, 75},  {nullptr, 404, 21}, {"Send Image", 425, 75},
                        {"Save Image", 500, 75}};
  ASSERT_EQ(bar->ButtonCount(), static_cast<int>(std::size(items)));
  for (int i = 0; i < bar->ButtonCount(); ++i) {
    const TToolButton* b = bar->Buttons(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(b->Left(), items[i].left);
    EXPECT_EQ(b->Width(), items[i].width);
    if (items[i].caption) {
      EXPECT_EQ(b->Caption(), items[i].caption);
      EXPECT_EQ(b->Top(), 2);
      EXPECT_EQ(b->Height(), 21);
    } else {
      EXPECT_TRUE(b->IsSpacer());
    }
  }
  // Ties the named buttons to their places in the bar, so a reordered bar fails even if the
  // captions still match.
  EXPECT_EQ(bar->Buttons(1), Form1->ToolButton1);
  EXPECT_EQ(bar->Buttons(3), Form1->ToolButton2);
  EXPECT_EQ(bar->Buttons(5), Form1->ToolButton3);
  EXPECT_EQ(bar->Buttons(9), Form1->ToolButton11);
  EXPECT_EQ(bar->Buttons(11), Form1->ToolButton4);
  EXPECT_EQ(bar->Buttons(12), Form1->ToolButton14);
  EXPECT_EQ(Form1->ToolButton1->Style(), tbsCheck);
  EXPECT_EQ(Form1->ToolButton2->Style(), tbsCheck);
  EXPECT_EQ(Form1->ToolButton3->Style(), tbsCheck);
  // Index 10 is the 21-pixel divider between Undo and Send Image.
  EXPECT_EQ(bar->Buttons(10)->Style(), tbsDivider);

  EXPECT_EQ(Form1->sLabel3->Caption(), "Color");
  EXPECT_EQ(PlaceOf(Form1->sLabel3), (Place{257, 2, 38, 21}));
  EXPECT_TRUE(Form1->sLabel3->Font().Style() & fsBold);
  EXPECT_EQ(Form1->sLabel3->Font().Height(), -13);
  EXPECT_EQ(Form1->sColorSelect1->Parent(), bar);
  EXPECT_EQ(Form1->sColorSelect1->Left(), 299);
  EXPECT_EQ(Form1->sColorSelect1->Width(), 23);
}

TEST_F(MainWindow, PictureAreaSettingsToggleAndHiddenButtonAreAtTheirPlaces) {
  // The scroll box fills the client area below the tool bar: 29 + 390 = 419.
  EXPECT_EQ(PlaceOf(Form1->sScrollBox1), (Place{0, 29, 741, 390}));
  EXPECT_EQ(Form1->Image1->Parent(), Form1->sScrollBox1->ClientControl());
  EXPECT_EQ(Form1->Image1->Left(), 0);
  EXPECT_EQ(Form1->Image1->Top(), 0);
  EXPECT_TRUE(Form1->Image1->AutoSize());

  // 714 + 28 = 742 ends one pixel past the 741-wide client area; the resize tests check that same
  // +1 after a resize.
  EXPECT_EQ(PlaceOf(Form1->sToolBar2), (Place{714, 29, 28, 29}));
  EXPECT_EQ(Form1->sToolBar2->Anchors(), akTop | akRight);
  ASSERT_EQ(Form1->sToolBar2->ButtonCount(), 1);
  EXPECT_EQ(Form1->sToolBar2->Buttons(0), Form1->ToolButton12);
  EXPECT_EQ(Form1->ToolButton12->Width(), 28);
  EXPECT_EQ(Form1->ToolButton12->Height(), 27);
  EXPECT_EQ(Form1->ToolButton12->Style(), tbsCheck);
  EXPECT_EQ(Form1->ToolButton12->ImageIndex(), 0);
  EXPECT_EQ(Form1->sToolBar2->Images(), Form1->SystemImg);
  EXPECT_EQ(Form1->SystemImg->Width(), 21);
  EXPECT_EQ(Form1->SystemImg->Height(), 21);
  EXPECT_EQ(Form1->SystemImg->Count(), 1);

  // The show-overlay button lies under the scroll panel: nothing on the window reaches it.
  EXPECT_FALSE(Form1->RectScreen->Parent() == Form1->sScrollBox1);
  const TRect r = Form1->RectScreen->BoundsRect();
  // The hit test is made at the button's top-left corner and at its centre, and neither may return
  // RectScreen.
  for (TPoint p : {r.TopLeft(), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}})
    EXPECT_NE(Form1->ControlAtPos(p, true, true, true), Form1->RectScreen);
  // With TabStop off, the keyboard cannot reach it either.
  EXPECT_FALSE(Form1->RectScreen->TabStop());
}

TEST_F(MainWindow, SettingsPanelHoldsItsControlsAtTheirPlaces) {
  TGroupBox* panel = Form1->sGroupBox1;
  EXPECT_EQ(panel->Caption(), "Settings");
  EXPECT_FALSE(panel->Visible());
  EXPECT_EQ(PlaceOf(panel), (Place{553, 29, 161, 180}));
  struct Child {
    const TControl* control;
    const char* caption;
    int left, top;
  };
  // caption is nullptr for the list and the check boxes, whose position is all that is checked
  // here.
  const Child children[] = {{Form1->sLabel1, "Hotkey", 8, 24},        {Form1->sComboBox1, nullptr, 56, 19},
                            {Form1->sButton1, "Help", 96, 19},        {Form1->sLabel2, "Language", 9, 51},
                            {Form1->sLabel4, "Close to tray", 8, 80}, {Form1->sCheckBox1, nullptr, 114, 76},
                            {Form1->sLabel5, "Autorun", 8, 104},      {Form1->sCheckBox2, nullptr, 114, 103},
                            {Form1->sGroupBox2, "About us", 0, 128}};
  for (const Child& c : children) {
    SCOPED_TRACE(c.control->Name());
    EXPECT_EQ(c.control->Parent(), panel);
    EXPECT_EQ(c.control->Left(), c.left);
    EXPECT_EQ(c.control->Top(), c.top);
    if (c.caption) {
      EXPECT_EQ(c.control->Caption(), c.caption);
    }
  }
  EXPECT_EQ(PlaceOf(Form1->sComboBox1), (Place{56, 19, 35, 21}));
  EXPECT_EQ(PlaceOf(Form1->sButton1), (Place{96, 19, 57, 21}));
  EXPECT_EQ(PlaceOf(Form1->sCheckBox1), (Place{114, 76, 20, 18}));
  EXPECT_EQ(PlaceOf(Form1->sCheckBox2), (Place{114, 103, 20, 18}));
  EXPECT_TRUE(Form1->sCheckBox1->Checked());
  EXPECT_TRUE(Form1->sCheckBox2->Checked());
  EXPECT_EQ(PlaceOf(Form1->sGroupBox2), (Place{0, 128, 161, 57}));
  EXPECT_EQ(Form1->sLabel6->Parent(), Form1->sGroupBox2);
  EXPECT_EQ(PlaceOf(Form1->sLabel6), (Place{16, 24, 128, 16}));

  for (const TLabel* l : {Form1->sLabel1, Form1->sLabel2, Form1->sLabel4, Form1->sLabel5}) {
    SCOPED_TRACE(l->Name());
    EXPECT_EQ(l->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(l->Font().Size(), 8);
    EXPECT_TRUE(l->Font().Style() & fsBold);
  }
  EXPECT_EQ(Form1->sLabel6->Font().Name(), "Tahoma");
  EXPECT_EQ(Form1->sLabel6->Font().Height(), -13);
  EXPECT_TRUE(Form1->sLabel6->Font().Style() & fsBold);
  EXPECT_EQ(Form1->sLabel6->Cursor(), crHandPoint);

  // The list holds the eleven keys in order, F7 chosen.
  ASSERT_EQ(Form1->sComboBox1->Items().Count(), 11);
  const char* names[] = {"F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Scr Lk", "Pause"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Form1->sComboBox1->Items()[i], names[i]);
  // Index 3 is F7, the key registered at startup.
  EXPECT_EQ(Form1->sComboBox1->ItemIndex(), 3);
  // The note stays hidden because F7 was free at startup.
  EXPECT_FALSE(Form1->HotKeyTakenLabel->Visible());
}

// For a 1000-wide client area the panel's left is 1000 + 6 - 28 - 161 - 5 = 812, so its right edge
// 812 + 161 = 973 meets the toggle bar, which ends at 973 + 28 = 1001.
TEST_F(MainWindow, FormResizePlacesTheSettingsPanelBesideTheToggle) {
  fake->Resize(Form1->Handle(), {1000, 600});
  app->ProcessMessages();
  ASSERT_EQ(Form1->ClientWidth(), 1000);
  EXPECT_EQ(Form1->sGroupBox1->Left(), 1000 + 6 - 28 - 161 - 5);
  EXPECT_EQ(Form1->sGroupBox1->Left() + Form1->sGroupBox1->Width(), Form1->sToolBar2->Left())
      << "the panel ends where the toggle's tool bar begins, whatever frame the skin draws";
  EXPECT_EQ(Form1->sToolBar2->Left() + Form1->sToolBar2->Width(), 1000 + 1) << "anchored to the right";
}

// Not resizable by dragging, but the window manager may maximise it; both ways reach FormResize.
TEST_F(MainWindow, MaximiseAndRestoreReachFormResize) {
  ASSERT_TRUE(fake->Window(Form1->Handle())->fixedSize);
  const int normalWidth = Form1->ClientWidth();
  // Maximise and restore are sent as system commands, bypassing the fixed frame.
  Form1->Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  app->ProcessMessages();
  EXPECT_EQ(Form1->WindowState(), wsMaximized);
  ASSERT_EQ(Form1->ClientWidth(), kScreenWidth);
  EXPECT_EQ(Form1->sGroupBox1->Left() + Form1->sGroupBox1->Width(), Form1->sToolBar2->Left());
  EXPECT_EQ(Form1->sToolBar2->Left() + Form1->sToolBar2->Width(), kScreenWidth + 1);
  Form1->Perform(WM_SYSCOMMAND, SC_RESTORE, 0);
  app->ProcessMessages();
  EXPECT_EQ(Form1->WindowState(), wsNormal);
  ASSERT_EQ(Form1->ClientWidth(), normalWidth);
  // 553 is the panel's left at the normal 741 width; 553 + 161 = 714 meets the toggle bar again.
  EXPECT_EQ(Form1->sGroupBox1->Left(), 553);
}

TEST_F(MainWindow, TheToggleShowsAndHidesTheSettingsPanel) {
  // (714+14, 29+13) is near the middle of the 28x27 toggle, in window coordinates.
  const TPoint toggle{714 + 14, 29 + 13};
  fake->Click(Form1->Handle(), platform::MouseButton::Left, toggle.X, toggle.Y);
  app->ProcessMessages();
  EXPECT_TRUE(Form1->sGroupBox1->Visible());
  fake->Click(Form1->Handle(), platform::MouseButton::Left, toggle.X, toggle.Y);
  app->ProcessMessages();
  EXPECT_FALSE(Form1->sGroupBox1->Visible());
}

// Records the overlay's state in FormsCreated, before the main window is activated, so the test
// can compare it with the state afterwards.
class Startup : public ProgramFixture {
 protected:
  void FormsCreated() override {
    overlayShownAtCreation = Form2->Visible();
    overlayHiddenAtCreation = OverlayHidden;
    if (const auto* w = fake->Window(Form2->Handle())) overlayGeometry = w->geometry;
  }
  bool overlayShownAtCreation = false;
  bool overlayHiddenAtCreation = true;
  platform::Rect overlayGeometry;
};

// The overlay starts shown over the whole screen and is hidden once the main window is active;
// startup registers F7 as hot key id 1 with no modifiers.
TEST_F(Startup, TheOverlayShowsWhenCreatedAndHidesWhenTheMainWindowIsActivated) {
  EXPECT_TRUE(overlayShownAtCreation);
  EXPECT_FALSE(overlayHiddenAtCreation);
  EXPECT_EQ(overlayGeometry, (platform::Rect{0, 0, kScreenWidth, kScreenHeight}));
  EXPECT_FALSE(Form2->Visible());
  EXPECT_TRUE(OverlayHidden);
  EXPECT_EQ(fake->ActiveWindow(), Form1->Handle());
  ASSERT_EQ(fake->HotKeys().size(), 1u);
  const auto& k = fake->HotKeys()[0];
  EXPECT_EQ(k.window, Form1->Handle());
  EXPECT_EQ(k.id, 1);
  EXPECT_EQ(k.modifiers, 0u);
  EXPECT_EQ(k.vk, VK_F7);
  EXPECT_EQ(HotKeyCode, VK_F7);
  EXPECT_TRUE(FileSearchFlag);
  // Activating the main window again hides a showing overlay.
  PressHotKey();
  ASSERT_TRUE(Form2->Visible());
  fake->Activate(Form1->Handle());
  app->ProcessMessages();
  EXPECT_FALSE(Form2->Visible());
  EXPECT_TRUE(OverlayHidden);
}

// The manager holds one internal skin, the dark skin, loaded and active; a PANEL_LOW section is
// found in it.
TEST_F(MainWindow, TheSkinManagerHoldsTheStoredDarkSkinLoaded) {
  ASSERT_NE(Form1->sSkinManager1, nullptr);
  const TsSkinManager& manager = *Form1->sSkinManager1;
  EXPECT_EQ(Form1->sSkinManager1->InternalSkins().Count(), 1);
  EXPECT_EQ(manager.SkinName(), kDarkMetroSkinName);
  EXPECT_TRUE(manager.Active());
  EXPECT_EQ(manager.SkinInfo(), "8.12");
  EXPECT_GE(manager.SectionIndexOf("PANEL_LOW"), 0);
  EXPECT_TRUE(errors.empty());
}

// rightClass is worked out when each row is built; the colour button and the slider get true
// outright, since their members are already declared with their own classes.
TEST_F(MainWindow, ItsControlsAreSkinnedControlsBoundToTheirSections) {
  struct Row {
    const TControl* control;
    bool rightClass;
    const TsCommonData& skin;
    const char* section;
  };
  const TForm1& f = *Form1;
  const Row rows[] = {
      {f.sToolBar1, dynamic_cast<const TsToolBar*>(f.sToolBar1) != nullptr, f.sToolBar1->SkinData(), "TOOLBAR"},
      {f.sToolBar2, dynamic_cast<const TsToolBar*>(f.sToolBar2) != nullptr, f.sToolBar2->SkinData(), "TOOLBAR"},
      {f.sScrollBox1, dynamic_cast<const TsScrollBox*>(f.sScrollBox1) != nullptr, f.sScrollBox1->SkinData(),
       "PANEL_LOW"},
      {f.sGroupBox1, dynamic_cast<const TsGroupBox*>(f.sGroupBox1) != nullptr, f.sGroupBox1->SkinData(), "GROUPBOX"},
      {f.sGroupBox2, dynamic_cast<const TsGroupBox*>(f.sGroupBox2) != nullptr, f.sGroupBox2->SkinData(), "GROUPBOX"},
      {f.sButton1, dynamic_cast<const TsButton*>(f.sButton1) != nullptr, f.sButton1->SkinData(), "BUTTON"},
      {f.sComboBox1, dynamic_cast<const TsComboBox*>(f.sComboBox1) != nullptr, f.sComboBox1->SkinData(), "COMBOBOX"},
      {f.sCheckBox1, dynamic_cast<const TsCheckBox*>(f.sCheckBox1) != nullptr, f.sCheckBox1->SkinData(), "CHECKBOX"},
      {f.sCheckBox2, dynamic_cast<const TsCheckBox*>(f.sCheckBox2) != nullptr, f.sCheckBox2->SkinData(), "CHECKBOX"},
      {f.sColorSelect1, true, f.sColorSelect1->SkinData(), "SPEEDBUTTON"},
      {f.sSlider1, true, f.sSlider1->SkinData(), "PANEL_LOW"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control->Name());
    EXPECT_TRUE(row.rightClass);
    EXPECT_EQ(row.skin.SkinSection(), row.section);
    // A section index equal to the manager's lookup, and not negative, means the section name was
    // actually found in the loaded skin.
    EXPECT_EQ(row.skin.SectionIndex(), f.sSkinManager1->SectionIndexOf(row.section));
    EXPECT_GE(row.skin.SectionIndex(), 0);
  }
  for (const TsLabel* label : {f.sLabel1, f.sLabel2, f.sLabel3, f.sLabel4, f.sLabel5, f.sLabel6})
    EXPECT_NE(dynamic_cast<const TsLabel*>(label), nullptr);
  // The section colours reached the controls that carry their own.
  EXPECT_EQ(f.sScrollBox1->Color(), 0x141414);
  EXPECT_EQ(f.sButton1->Color(), 0x444444);
  EXPECT_EQ(f.sButton1->Font().Color(), 0xADADAD);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindow, OnlyHotKeyIdOneCounts) {
  // wParam carries the hot key id and the high word of lParam carries the key; with id 2 the
  // overlay stays hidden, with id 1 it shows.
  fake->PostMessage(Form1->Handle(), WM_HOTKEY, 2, VK_F7 << 16);
  app->ProcessMessages();
  EXPECT_FALSE(Form2->Visible());
  fake->PostMessage(Form1->Handle(), WM_HOTKEY, 1, VK_F7 << 16);
  app->ProcessMessages();
  EXPECT_TRUE(Form2->Visible());
}

TEST_F(MainWindow, PickingAnotherKeyFreesTheOldOneAtOnce) {
  // Change() is called after setting the index, so the list's change handler runs as it does for
  // the user.
  Form1->sComboBox1->SetItemIndex(10);  // "Pause"
  Form1->sComboBox1->Change();
  EXPECT_EQ(HotKeyCode, VK_PAUSE);
  ASSERT_EQ(fake->HotKeys().size(), 1u);
  EXPECT_EQ(fake->HotKeys()[0].vk, VK_PAUSE);
  EXPECT_EQ(fake->HotKeys()[0].id, 1);
  // F7 no longer reaches us, and another program can have it.
  EXPECT_FALSE(fake->PressHotKey(VK_F7));
  // Registering F7 for another window succeeds now; it is unregistered again so the fake keeps
  // only the program's own key.
  EXPECT_TRUE(fake->RegisterHotKey(Form2->Handle(), 7, 0, VK_F7));
  fake->UnregisterHotKey(Form2->Handle(), 7);
  // Pause shows the overlay while the main window is active; a second press grabs the screen.
  ASSERT_EQ(fake->ActiveWindow(), Form1->Handle());
  ASSERT_TRUE(fake->PressHotKey(VK_PAUSE));
  app->ProcessMessages();
  EXPECT_TRUE(Form2->Visible());
  ASSERT_TRUE(fake->PressHotKey(VK_PAUSE));
  app->ProcessMessages();
  EXPECT_FALSE(Form2->Visible());
  EXPECT_EQ(Form1->Picture().Width(), kScreenWidth);
  EXPECT_EQ(Form1->Picture().Height(), kScreenHeight);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindow, AnEmptyChoiceRegistersNothingAndIsNoConflict) {
  // An index of -1 leaves no key chosen: the code becomes 0, nothing is registered and the taken
  // note stays hidden.
  Form1->sComboBox1->SetItemIndex(-1);
  Form1->sComboBox1->Change();
  EXPECT_EQ(HotKeyCode, 0);
  EXPECT_TRUE(fake->HotKeys().empty());
  EXPECT_FALSE(fake->PressHotKey(VK_F7));
  EXPECT_FALSE(Form1->HotKeyTakenLabel->Visible());
  // Choosing a key again brings the hot key back.
  Form1->sComboBox1->SetItemIndex(3);
  Form1->sComboBox1->Change();
  EXPECT_TRUE(fake->PressHotKey(VK_F7));
}

TEST_F(MainWindow, ClosingTheWindowWithoutCloseToTrayReleasesTheHotKey) {
  // Unchecking close-to-tray lets Close really close the window, which must unregister F7 so
  // another window can take it.
  Form1->sCheckBox1->SetChecked(false);
  Form1->Close();
  EXPECT_TRUE(fake->HotKeys().empty());
  EXPECT_TRUE(fake->RegisterHotKey(Form2->Handle(), 7, 0, VK_F7));
}

class HotKeyTaken : public ProgramFixture {
 protected:
  // F7 is marked taken before the forms exist, so the registration at startup fails.
  void BeforeForms() override { fake->MarkHotKeyTaken(VK_F7); }
};

TEST_F(HotKeyTaken, TheSettingsPanelSaysSoNextToTheList) {
  TLabel* note = Form1->HotKeyTakenLabel;
  EXPECT_TRUE(note->Visible());
  EXPECT_EQ(note->Caption(), "Taken by another program");
  EXPECT_EQ(note->Parent(), Form1->sGroupBox1);
  // Right under the list, inside the panel and clear of the rows below.
  EXPECT_GE(note->Top(), Form1->sComboBox1->Top() + Form1->sComboBox1->Height() - 1);
  EXPECT_LE(note->Top() + note->Height(), Form1->sLabel2->Top());
  EXPECT_LE(note->Left() + note->Width(), Form1->sGroupBox1->Width());
  EXPECT_TRUE(fake->HotKeys().empty());

  // Another key can be had: the note goes; back to the taken one: it returns and F8 is free.
  Form1->sComboBox1->SetItemIndex(4);
  Form1->sComboBox1->Change();
  EXPECT_FALSE(note->Visible());
  // VK_F7 + 1 is F8, list index 4.
  EXPECT_TRUE(fake->PressHotKey(VK_F7 + 1));
  Form1->sComboBox1->SetItemIndex(3);
  Form1->sComboBox1->Change();
  EXPECT_TRUE(note->Visible());
  // Going back to the taken F7 fails, yet F8 is released anyway: the old key is freed even when
  // the new one cannot be had.
  EXPECT_FALSE(fake->PressHotKey(VK_F7 + 1));
  // Once the other program lets the key go, picking it again takes it.
  fake->MarkHotKeyTaken(VK_F7, false);
  // The same index is set again, and Change() must still retry the registration.
  Form1->sComboBox1->SetItemIndex(3);
  Form1->sComboBox1->Change();
  EXPECT_FALSE(note->Visible());
  EXPECT_TRUE(fake->PressHotKey(VK_F7));
}

}  // namespace
}  // namespace tv::testing
