// The colour dialog: its colour model, its window's views and gestures, the component's Execute
// (skinned window or the platform's chooser) and the colour button that opens it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "controls/sColorDialog.h"
#include "controls/sColorSelect.h"
#include "controls/sDialogs.h"
#include "controls/sStrings.h"
#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/Screen.h"
#include "framework/controls/TBitBtn.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TLabel.h"
#include "framework/controls/TSpeedButton.h"
#include "skin/sSkinManager.h"

namespace tv::testing {
namespace {

TEST(ColorModel, HexTextsReadRedFirst) {
  // TColor keeps red in its low byte, as RGB builds it: "8080FF" gives 0xFF8080 = 16744576,
  // checked below. Short text reads as if padded with leading zeros, so "FF" is blue.
  struct Case {
    const char* text;
    TColor color;
  } cases[] = {
      {"8080FF", RGB(0x80, 0x80, 0xFF)},
      {"ff0000", clRed},
      {"00FF00h", clLime},         // one trailing H is dropped
      {"  0000FF rest", clBlue},   // the first word counts
      {"0000FF\r\n", clBlue},
      {"12345G", 0},               // any other character: black
      {"", 0},
      {"FF", RGB(0, 0, 0xFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HexToColor(c.text), c.color);
  }
  EXPECT_EQ(HexToColor("8080FF"), 16744576);
  EXPECT_EQ(ColorToHex(RGB(0x80, 0x80, 0xFF)), "8080FF");
  // Two upper-case digits per channel, with a leading zero kept: 0x0A gives "0A".
  EXPECT_EQ(ColorToHex(RGB(0x0A, 0xB0, 0x0C)), "0AB00C");
}

TEST(ColorModel, HsbBothWays) {
  // Hue is in whole degrees; saturation and brightness are fractions from 0 to 1. For RGB(0x80,
  // 0x80, 0xFF) the saturation is (255 − 128) / 255 = 127/255.
  struct Case {
    TColor color;
    int hue;
    double s, b;
  } cases[] = {
      {clRed, 0, 1, 1},        {clLime, 120, 1, 1},      {clBlue, 240, 1, 1},
      {clBlack, 0, 0, 0},      {clWhite, 0, 0, 1},       {RGB(0x80, 0x80, 0xFF), 240, 127.0 / 255, 1},
      {RGB(255, 0, 128), 330, 1, 1},  // a negative hue wraps round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    const THsb hsb = ColorToHsb(c.color);
    EXPECT_EQ(hsb.Hue, c.hue);
    EXPECT_DOUBLE_EQ(hsb.Saturation, c.s);
    EXPECT_DOUBLE_EQ(hsb.Brightness, c.b);
    // Every case must convert back to exactly the same colour.
    EXPECT_EQ(HsbToColor(hsb.Hue, hsb.Saturation, hsb.Brightness), c.color);
  }
  EXPECT_EQ(HsbToColor(360, 1, 1), clRed);  // 360 counts as 0
  EXPECT_EQ(HsbToColor(60, 1, 1), clYellow);
  EXPECT_EQ(HsbToColor(0, 0, 0.5), RGB(128, 128, 128));  // 127.5 rounds to even
  EXPECT_EQ(HsbToColor(0, 2, 1), RGB(255, 0, 0));  // out-of-range saturation is clamped
}

// Runs `open`, which opens the colour dialog modally; `act` runs once its window shows and must
// close it. Returns whether `act` ran.
bool WhileOpen(platform::FakePlatform* fake, const std::function<void(TsColorDialogForm*)>& act,
               const std::function<void()>& open) {
  bool acted = false;
  // The hook runs during the modal loop started by `open`; it stays idle until ColorDialogForm is
  // set and showing, and `acted` keeps `act` from running twice while the closing form is still
  // around.
  fake->SetIdleHook([&]() {
    if (acted || !ColorDialogForm || !ColorDialogForm->Showing()) return false;
    acted = true;
    act(ColorDialogForm);
    return true;
  });
  open();
  // The hook captures locals by reference, so it is cleared before they go out of scope.
  fake->SetIdleHook(nullptr);
  return acted;
}

// A main form with a skin manager (so the skinned window is used) and the dialog component.
class ColorDialogBase : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Reset both before and after each test so that string edits, such as the German title, do not
    // carry over.
    ResetStrings();
    mainForm = app->CreateForm<TForm>();
    mainForm->SetBounds(0, 0, 300, 200);
    // With a skin manager present, Execute uses the skinned window; one test deletes it to reach
    // the platform's chooser instead.
    manager = Create<TsSkinManager>(mainForm);
    dialog = Create<TsColorDialog>(mainForm);
    mainForm->Show();
    app->ProcessMessages();
  }
  void TearDown() override {
    delete mainForm;
    ResetStrings();
    AppFixture::TearDown();
  }

  // Runs Execute; `act` runs once the window shows, and must close it.
  bool Execute(const std::function<void(TsColorDialogForm*)>& act) {
    bool ok = false;
    // Whichever way the window closed, Execute must leave the global ColorDialogForm null.
    EXPECT_TRUE(WhileOpen(fake, act, [&] { ok = dialog->Execute(); }));
    EXPECT_EQ(ColorDialogForm, nullptr);
    return ok;
  }

  // A point of a control in its form's client coordinates.
  static TPoint At(TControl* c, int x, int y) {
    // Goes through screen coordinates because the platform's mouse calls take points in the client
    // area of the form's window.
    return c->ParentForm()->ScreenToClient(c->ClientToScreen({x, y}));
  }
  void Click(TControl* c, int x, int y) {
    const TPoint p = At(c, x, y);
    fake->Click(c->ParentForm()->Handle(), platform::MouseButton::Left, p.X, p.Y);
  }
  // The centre of a palette cell.
  void ClickCell(TsColorsPanel* pal, int index) {
    // Clicking the centre keeps the press clear of the gaps between cells.
    const TRect r = pal->CellRect(index);
    Click(pal, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
  }

  TForm* mainForm = nullptr;
  TsSkinManager* manager = nullptr;
  TsColorDialog* dialog = nullptr;
};

// The window shown without a modal loop, opened with red.
class ColorDialogWindow : public ColorDialogBase {
 protected:
  void SetUp() override {
    ColorDialogBase::SetUp();
    // The dialog holds red, and the form is linked to it by hand through DialogOwner and the
    // global ColorDialogForm so that it can start from that colour.
    dialog->SetColor(clRed);
    form = Create<TsColorDialogForm>(app);
    ColorDialogForm = form;
    form->DialogOwner = dialog;
    form->Show();
    app->ProcessMessages();
  }
  void TearDown() override {
    delete form;
    ColorDialogBase::TearDown();
  }
  HWND h() const { return form->Handle(); }
  // Processes pending messages first so that the read pixel reflects the latest paint.
  TColor Shown(TControl* c, int x, int y) {
    app->ProcessMessages();
    const TPoint p = At(c, x, y);
    return PresentedPixel(h(), p.X, p.Y);
  }

  TsColorDialogForm* form = nullptr;
};

// The bar runs from white at row 0 to black at row 259, so red at full strength sits at its middle
// row, 128.
TEST_F(ColorDialogWindow, OpensWithRedAtTheTopLeftOfTheFieldAndRow128OfTheBar) {
  EXPECT_EQ(form->SelectedColor(), clRed);
  EXPECT_EQ(MarkerX, 0);
  EXPECT_EQ(MarkerY, 0);
  EXPECT_EQ(BarRow, 128);
  EXPECT_EQ(form->sHEdit->Text(), "0");
  EXPECT_EQ(form->sSEdit->Text(), "100");
  EXPECT_EQ(form->sVEdit->Text(), "100");
  EXPECT_EQ(form->sREdit->Text(), "255");
  EXPECT_EQ(form->sGEdit->Text(), "0");
  EXPECT_EQ(form->sEditHex->Text(), "FF0000");
  EXPECT_EQ(form->sEditDecimal->Text(), "255");
  // The arrow: tip one pixel right of the bar at row 128, five pixels long, nine rows high.
  const int x = form->GradPanel->Left() + form->GradPanel->Width();
  const int y = form->GradPanel->Top() + 128;
  app->ProcessMessages();
  for (int dx = 1; dx <= 5; ++dx) EXPECT_EQ(PresentedPixel(h(), x + dx, y), clBlack) << dx;
  // Rows y ± 4 are black only in column x + 5, so the arrow widens towards its right edge; rows y
  // ± 5 and column x + 6 lie outside it.
  EXPECT_NE(PresentedPixel(h(), x + 4, y - 4), clBlack);
  EXPECT_EQ(PresentedPixel(h(), x + 5, y - 4), clBlack);
  EXPECT_EQ(PresentedPixel(h(), x + 5, y + 4), clBlack);
  EXPECT_NE(PresentedPixel(h(), x + 5, y + 5), clBlack);
  EXPECT_NE(PresentedPixel(h(), x + 6, y), clBlack);
  // The preview shows red inside its black frame.
  EXPECT_EQ(Shown(form->SelectedPanel, 10, 10), clRed);
  // Column 0 of the preview is its frame.
  EXPECT_EQ(Shown(form->SelectedPanel, 0, 10), clBlack);
}

TEST_F(ColorDialogWindow, TheFieldPictureIsBuiltOnceAndShowsHueAcrossAndSaturationDown) {
  // A field 260 wide spans 360 degrees, so column 1 has hue 360/260 ≈ 1.38, and its green is 255 ·
  // 1.38 / 60 ≈ 6; column 130 is hue 180, aqua.
  EXPECT_EQ(form->ExtBmpBuilds(), 1);
  const TBitmap& f = form->ExtBmp();
  ASSERT_EQ(f.Width(), 260);
  ASSERT_EQ(f.Height(), 260);
  EXPECT_EQ(f.PixelColor(1, 0), RGB(255, 6, 0));
  EXPECT_EQ(f.PixelColor(130, 0), clAqua);
  // The bottom: nearly grey at two thirds of full brightness.
  const TColor bottom = f.PixelColor(130, 259);
  EXPECT_NEAR(GetRValue(bottom), 170, 2);
  EXPECT_NEAR(GetGValue(bottom), 171, 2);
  // Five colour changes with repaints must not rebuild the picture, so it does not depend on the
  // selected colour.
  for (int i = 0; i < 5; ++i) {
    form->ApplyColor(RGB(10 * i, 20, 30));
    form->Invalidate();
    app->ProcessMessages();
  }
  EXPECT_EQ(form->ExtBmpBuilds(), 1);
  // Painting copies it: away from the marker the field shows the picture.
  EXPECT_EQ(Shown(form->ColorPanel, 130, 100), f.PixelColor(130, 100));
}

TEST_F(ColorDialogWindow, AMainPaletteCellAppliesItsColourToEveryView) {
  ClickCell(form->MainPal, 0);  // "8080FF"
  app->ProcessMessages();
  EXPECT_EQ(form->MainPal->ItemIndex(), 0);
  EXPECT_EQ(form->SelectedColor(), RGB(0x80, 0x80, 0xFF));
  EXPECT_EQ(form->sEditHex->Text(), "8080FF");
  EXPECT_EQ(form->sEditDecimal->Text(), "16744576");
  // B here is the blue channel (255); brightness has its own field. Saturation 127/255 ≈ 49.8 %
  // shows as 50.
  EXPECT_EQ(form->sREdit->Text(), "128");
  EXPECT_EQ(form->sBEdit->Text(), "255");
  EXPECT_EQ(form->sHEdit->Text(), "240");
  EXPECT_EQ(form->sSEdit->Text(), "50");
  EXPECT_EQ(Shown(form->SelectedPanel, 10, 10), RGB(0x80, 0x80, 0xFF));
  // The selected cell is framed white, then black.
  const TRect cell = form->MainPal->CellRect(0);
  EXPECT_EQ(Shown(form->MainPal, cell.Left - 1, cell.Top + 5), clWhite);
  EXPECT_EQ(Shown(form->MainPal, cell.Left - 2, cell.Top + 5), clBlack);
  // A press in the gap next to a cell selects that cell; the first in index order wins.
  Click(form->MainPal, cell.Right + 2, cell.Top + 5);
  app->ProcessMessages();
  EXPECT_EQ(form->MainPal->ItemIndex(), 0);
  Click(form->MainPal, cell.Right + 7, cell.Top + 5);
  app->ProcessMessages();
  EXPECT_EQ(form->MainPal->ItemIndex(), 1);
  EXPECT_EQ(form->SelectedColor(), RGB(0x80, 0xFF, 0xFF));
  // Typing a colour clears the main palette's selection.
  form->sEditHex->SetText("123456");
  EXPECT_EQ(form->MainPal->ItemIndex(), -1);
  EXPECT_EQ(form->SelectedColor(), RGB(0x12, 0x34, 0x56));
}

TEST_F(ColorDialogWindow, TheBarGivesItsRowsColourAndWhiteOutsideIt) {
  TsPanel* bar = form->GradPanel;
  // Row 259 is the black end of the bar.
  Click(bar, 10, 259);
  app->ProcessMessages();
  EXPECT_EQ(form->SelectedColor(), clBlack);
  EXPECT_EQ(form->sEditHex->Text(), "000000");
  // The base colour stays red: the middle of the bar gives it back.
  Click(bar, 10, 128);
  app->ProcessMessages();
  EXPECT_EQ(form->SelectedColor(), clRed);

  // Dragging above and below the bar gives white; the arrow strip takes presses like the bar.
  const TPoint strip = At(bar, bar->Width() + 3, 200);
  fake->MouseDown(h(), platform::MouseButton::Left, strip.X, strip.Y);
  app->ProcessMessages();
  EXPECT_TRUE(BarDragging);
  EXPECT_EQ(form->SelectedColor(), form->ColorAtRow(200));
  // Moving 300 pixels up puts the row above 0, and moving 200 below row 200 puts it past 259;
  // ColorAtRow gives white for both.
  fake->MouseMove(h(), strip.X, strip.Y - 300, platform::kLeft);
  app->ProcessMessages();
  EXPECT_EQ(form->SelectedColor(), clWhite);
  fake->MouseMove(h(), strip.X, strip.Y + 200, platform::kLeft);
  app->ProcessMessages();
  EXPECT_EQ(form->SelectedColor(), clWhite);
  fake->MouseUp(h(), platform::MouseButton::Left, strip.X, strip.Y + 200);
  app->ProcessMessages();
  EXPECT_FALSE(BarDragging);
  EXPECT_EQ(fake->CursorClip(), std::nullopt);  // the bar never confines the pointer
}

TEST_F(ColorDialogWindow, TheBarRampRunsFromNearWhiteThroughTheBaseToBlack) {
  form->ApplyColor(RGB(0x40, 0x80, 0xC0));
  const TColor base = BaseColor;
  // Rows outside 0–259 give white, and the last row gives exact black.
  EXPECT_EQ(form->ColorAtRow(-1), clWhite);
  EXPECT_EQ(form->ColorAtRow(260), clWhite);
  EXPECT_EQ(form->ColorAtRow(259), clBlack);
  auto near = [](TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 2;
  };
  EXPECT_TRUE(near(form->ColorAtRow(128), base));
  const TColor top = form->ColorAtRow(0);
  EXPECT_GE(GetRValue(top), 250);
  EXPECT_GE(GetBValue(top), 250);
  // Each row's colour leads back to a row showing (nearly) that colour.
  for (int row : {0, 40, 100, 128, 170, 220}) {
    // GetColorCoord finds a row no further down than row + 1 whose colour is within two steps per
    // channel.
    const int found = form->GetColorCoord(form->ColorAtRow(row));
    EXPECT_LE(found, row + 1) << row;
    EXPECT_TRUE(near(form->ColorAtRow(found), form->ColorAtRow(row))) << row;
  }
  // The exact base colour maps back to the row recorded in BarRow.
  EXPECT_EQ(form->GetColorCoord(RGB(0x40, 0x80, 0xC0)), BarRow);
  // A colour found on no row gives row 0.
  EXPECT_EQ(form->GetColorCoord(RGB(1, 2, 250)), 0);  // on no row
  // The bar as painted matches ColorAtRow away from the snapped extremes.
  app->ProcessMessages();
  for (int row : {60, 128, 200}) EXPECT_EQ(Shown(form->GradPanel, 10, row), form->ColorAtRow(row)) << row;
}

TEST_F(ColorDialogWindow, FieldDragsConfineThePointerHideTheMarkerAndKeepTheBarRow) {
  TsPanel* field = form->ColorPanel;
  // The press at (130, 0) is hue 180 at full saturation, which is aqua; a press in the field
  // leaves the bar row at 128.
  const TPoint p = At(field, 130, 0);
  fake->MouseDown(h(), platform::MouseButton::Left, p.X, p.Y);
  app->ProcessMessages();
  EXPECT_TRUE(FieldDragging);
  const TPoint origin = field->ClientToScreen({0, 0});
  ASSERT_TRUE(fake->CursorClip().has_value());
  // The pointer is confined to the field's 260 × 260 rectangle in screen coordinates for the
  // length of the drag.
  EXPECT_EQ(*fake->CursorClip(), (platform::Rect{origin.X, origin.Y, origin.X + 260, origin.Y + 260}));
  EXPECT_EQ(form->sHEdit->Text(), "180");
  EXPECT_EQ(form->sSEdit->Text(), "100");
  EXPECT_EQ(BarRow, 128);
  EXPECT_EQ(form->SelectedColor(), clAqua);
  // During the drag the field shows no marker.
  EXPECT_EQ(Shown(field, 130 + 5, 5), form->ExtBmp().PixelColor(135, 5));

  // Positions past the field's edge count as the edge.
  fake->MouseMove(h(), p.X + 400, p.Y + 400, platform::kLeft);
  app->ProcessMessages();
  EXPECT_EQ(form->sSEdit->Text(), "0");
  EXPECT_EQ(form->sHEdit->Text(), std::to_string(static_cast<int>(std::nearbyint(259 * 360.0 / 260))));
  fake->MouseUp(h(), platform::MouseButton::Left, p.X + 400, p.Y + 400);
  app->ProcessMessages();
  EXPECT_FALSE(FieldDragging);
  EXPECT_EQ(fake->CursorClip(), std::nullopt);
  // The history holds at least the clip that was set and the release.
  ASSERT_GE(fake->CursorClipHistory().size(), 2u);
}

TEST_F(ColorDialogWindow, ClosingTheWindowMidDragFreesThePointer) {
  const TPoint p = At(form->ColorPanel, 50, 50);
  fake->MouseDown(h(), platform::MouseButton::Left, p.X, p.Y);
  app->ProcessMessages();
  ASSERT_TRUE(fake->CursorClip().has_value());
  // Deleting the form while a drag is under way must free the pointer and clear the drag flag.
  delete form;
  form = nullptr;
  EXPECT_EQ(fake->CursorClip(), std::nullopt);
  EXPECT_FALSE(FieldDragging);
}

TEST_F(ColorDialogWindow, TypedFieldsApplyTheirColourAndAreNotRewritten) {
  struct Case {
    TEdit* TsColorDialogForm::*field;
    const char* text;
    TColor expected;
  } cases[] = {
      {&TsColorDialogForm::sREdit, "300", RGB(44, 0, 0)},  // the low byte of 300
      {&TsColorDialogForm::sGEdit, "128", RGB(44, 128, 0)},
      {&TsColorDialogForm::sEditDecimal, "65280", clLime},
      {&TsColorDialogForm::sEditHex, "0000ff", clBlue},
      {&TsColorDialogForm::sHEdit, "60", clYellow},  // S and B are 100 from blue
      {&TsColorDialogForm::sVEdit, "50", RGB(128, 128, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TEdit* field = form->*c.field;
    field->SetText(c.text);
    EXPECT_EQ(form->SelectedColor(), c.expected);
    // After each change every guard against re-entry is off again.
    EXPECT_FALSE(HexTyping || DecimalTyping || HsbTyping || RgbTyping || ViewsUpdating);
  }
  EXPECT_EQ(form->sEditHex->Text(), "808000");
  // The typed field keeps what was typed (shown upper case for hex); the other groups follow.
  form->sREdit->SetText("300");
  EXPECT_EQ(form->sREdit->Text(), "300");
  EXPECT_EQ(form->sEditHex->Text(), "2C8000");
  EXPECT_EQ(form->sEditDecimal->Text(), std::to_string(RGB(44, 128, 0)));
  // Text that is no number leaves the field's value and the colour as they were.
  form->sGEdit->SetText("abc");
  EXPECT_EQ(form->FieldValue(form->sGEdit), 128);
  EXPECT_EQ(form->SelectedColor(), RGB(44, 128, 0));
  // Hex text that is not a number gives black, as HexToColor does for "12345G".
  form->sEditHex->SetText("zz");
  EXPECT_EQ(form->SelectedColor(), clBlack);
}

TEST_F(ColorDialogWindow, TheHexFieldTakesOnlyHexDigitsInUpperCase) {
  form->sEditHex->SetFocus();
  form->sEditHex->SelectAll();
  // 'g', 'Z' and the space are dropped and lower case is raised; the final '4' is not kept because
  // the field already holds six digits.
  for (const char* ch : {"a", "g", "0", "Z", "f", " ", "1", "2", "3", "4"}) fake->Char(h(), ch);
  app->ProcessMessages();
  EXPECT_EQ(form->sEditHex->Text(), "A0F123");
  EXPECT_EQ(form->SelectedColor(), RGB(0xA0, 0xF1, 0x23));
}

TEST_F(ColorDialogWindow, AddingToCustomColoursFillsTheSlotsThenKeepsOverwritingTheLast) {
  // Additions write 000001 to 000011; sBitBtn3 is the button that adds the current colour.
  for (int i = 1; i <= 17; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0000%02X", i);
    form->sEditHex->SetText(hex);
    form->sBitBtn3->Click();
  }
  const auto& colors = form->AddPal->Colors();
  ASSERT_EQ(colors.size(), 16u);
  for (int i = 0; i < 15; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0000%02X", i + 1);
    EXPECT_EQ(colors[i], hex) << i;
  }
  EXPECT_EQ(colors[15], "000011");  // the 17th addition
  // After all 16 slots are full the next slot stays 15, so each further addition overwrites the
  // last slot.
  EXPECT_EQ(NextCustomSlot, 15);

  // A selected custom cell is overwritten instead; a different colour then clears the selection and
  // makes that cell the next one to fill.
  ClickCell(form->AddPal, 3);
  app->ProcessMessages();
  EXPECT_EQ(form->SelectedColor(), RGB(0, 0, 4));
  form->sEditHex->SetText("ABCDEF");
  EXPECT_EQ(form->AddPal->ItemIndex(), -1);
  EXPECT_EQ(NextCustomSlot, 3);
  form->sBitBtn3->Click();
  EXPECT_EQ(form->AddPal->Colors()[3], "ABCDEF");
}

TEST_F(ColorDialogWindow, AnEmptyCustomSlotChangesNothing) {
  // The selection moves to the empty slot, but the colour and the hex text stay as they were.
  ClickCell(form->AddPal, 5);
  app->ProcessMessages();
  EXPECT_EQ(form->AddPal->ItemIndex(), 5);
  EXPECT_EQ(form->SelectedColor(), clRed);
  EXPECT_EQ(form->sEditHex->Text(), "FF0000");
}

TEST_F(ColorDialogWindow, TheScreenPickerTakesThePixelUnderThePointer) {
  // A grey 640 × 480 screen with one distinct pixel at (400, 300).
  platform::PixelBuffer screen{640, 480, std::vector<std::uint32_t>(640 * 480, 0xFF202020)};
  screen.pixels[300 * 640 + 400] = 0xFF12AB34;  // R 0x12, G 0xAB, B 0x34
  fake->SetScreenImage(screen);
  bool sampled = false;
  // The first idle pass checks the picker and moves the pointer; the next pass checks that the
  // sample follows the pointer and presses, which takes the colour and ends the picker.
  fake->SetIdleHook([&]() {
    TForm* pick = form->PickForm();
    if (!pick || !pick->Showing()) return false;
    if (!sampled) {
      sampled = true;
      EXPECT_EQ(pick->BorderStyle(), bsNone);
      EXPECT_EQ(pick->Width(), 640);
      EXPECT_EQ(pick->Cursor(), crCross);
      // The sample sits where the preview is, in the current colour.
      EXPECT_EQ(form->SamplePanel->ClientToScreen({0, 0}), form->SelectedPanel->ClientToScreen({0, 0}));
      EXPECT_EQ(form->SamplePanel->Color(), clRed);
      fake->MouseMove(pick->Handle(), 400, 300);
      return true;
    }
    EXPECT_EQ(form->SamplePanel->Color(), RGB(0x12, 0xAB, 0x34));
    fake->MouseDown(pick->Handle(), platform::MouseButton::Left, 400, 300);
    return true;
  });
  form->sSpeedButton1->Click();
  fake->SetIdleHook(nullptr);
  // Once the picker ends, both it and its screen copy are gone.
  EXPECT_EQ(form->PickForm(), nullptr);
  EXPECT_EQ(ScreenCopy, nullptr);
  EXPECT_EQ(form->SelectedColor(), RGB(0x12, 0xAB, 0x34));
  EXPECT_EQ(form->sEditHex->Text(), "12AB34");

  // Esc closes it without a change.
  fake->SetIdleHook([&]() {
    TForm* pick = form->PickForm();
    if (!pick || !pick->Showing()) return false;
    fake->KeyDown(pick->Handle(), VK_ESCAPE);
    return true;
  });
  form->sSpeedButton1->Click();
  fake->SetIdleHook(nullptr);
  EXPECT_EQ(form->PickForm(), nullptr);
  EXPECT_EQ(form->SelectedColor(), RGB(0x12, 0xAB, 0x34));
}

// ---- Execute -----------------------------------------------------------------------------------

TEST_F(ColorDialogBase, DefaultOptionsOpenAtFullWidthWithDefineDisabledAndHelpHidden) {
  // OnShow is raised with the dialog component as sender, once, before the window is shown.
  int shows = 0;
  dialog->OnShow = [&](TObject* s) {
    EXPECT_EQ(s, dialog);
    ++shows;
  };
  sStrings().ColorDlgTitle = "Farbe";
  sStrings().ColorDlgRed = "Rot :";
  Execute([&](TsColorDialogForm* f) {
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(f->Caption(), "Farbe");
    EXPECT_EQ(f->sLabelR->Caption(), "Rot :");
    EXPECT_EQ(f->sLabelH->Caption(), "H :");
    // The R label ends two pixels left of its field even after its caption changes.
    EXPECT_EQ(f->sLabelR->Left() + f->sLabelR->Width(), f->sREdit->Left() - 2);
    EXPECT_EQ(f->Width(), 541);
    EXPECT_EQ(f->Height(), 416);
    EXPECT_EQ(f->BorderStyle(), bsSingle);
    // sBitBtn4 is Define Colors and sBitBtn5 is Help; with the default options the window opens at
    // full width, with Define disabled and Help hidden.
    EXPECT_FALSE(f->sBitBtn4->Enabled());
    EXPECT_FALSE(f->sBitBtn5->Visible());
    EXPECT_EQ(f->AddPal->Colors(), std::vector<std::string>(16, "FFFFFF"));
    EXPECT_EQ(f->MainPal->Colors().size(), 48u);
    // The main palette has 48 cells, and cell 28 is pure red; all 16 custom slots start white.
    EXPECT_EQ(f->MainPal->Colors()[28], "FF0000");
    f->sBitBtn2->Click();
  });
}

TEST_F(ColorDialogBase, WithoutFullOpenOnlyThePalettesShowUntilDefineColors) {
  // Without cdFullOpen the window is 235 wide, and Define is enabled unless cdPreventFullOpen is
  // set; pressing Define widens it to 541 and disables Define.
  struct Case {
    TColorDialogOptions options;
    int width;
    bool defineEnabled;
  } cases[] = {
      {0, 235, true},
      {cdPreventFullOpen, 235, false},
      {cdFullOpen | cdShowHelp, 541, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    dialog->SetOptions(c.options);
    Execute([&](TsColorDialogForm* f) {
      EXPECT_EQ(f->Width(), c.width);
      EXPECT_EQ(f->sBitBtn4->Enabled(), c.defineEnabled);
      EXPECT_EQ(f->sBitBtn5->Visible(), (c.options & cdShowHelp) != 0);
      if (c.defineEnabled) {
        f->sBitBtn4->Click();
        EXPECT_EQ(f->Width(), 541);
        EXPECT_FALSE(f->sBitBtn4->Enabled());
      }
      f->sBitBtn2->Click();
    });
  }
}

TEST_F(ColorDialogBase, APaletteDoubleClickAcceptsItsColour) {
  dialog->SetColor(clRed);
  const bool ok = Execute([&](TsColorDialogForm* f) {
    // A double click on a palette cell selects it and closes the window as OK, so Execute returns
    // true with aqua.
    const TRect r = f->MainPal->CellRect(9);  // "00FFFF"
    const TPoint p = At(f->MainPal, r.Left + 5, r.Top + 5);
    fake->DoubleClick(f->Handle(), platform::MouseButton::Left, p.X, p.Y);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(dialog->Color(), clAqua);
}

TEST_F(ColorDialogBase, CancelEscAndClosingKeepTheColourButCustomColoursComeBack) {
  dialog->SetColor(clRed);
  dialog->SetCustomColors({"010203"});
  int closes = 0;
  dialog->OnClose = [&](TObject*) { ++closes; };
  // The three ways out are the Cancel button, Esc and a close request from the window frame; each
  // one keeps red but returns the custom colour added in the window.
  const std::function<void(TsColorDialogForm*)> ways[] = {
      [](TsColorDialogForm* f) { f->sBitBtn2->Click(); },
      [&](TsColorDialogForm* f) { fake->KeyDown(f->Handle(), VK_ESCAPE); },
      [&](TsColorDialogForm* f) { fake->CloseRequest(f->Handle()); },
  };
  for (const auto& way : ways) {
    const bool ok = Execute([&](TsColorDialogForm* f) {
      EXPECT_EQ(f->AddPal->Colors()[0], "010203");
      EXPECT_EQ(f->AddPal->Colors().size(), 16u);
      f->sEditHex->SetText("00FF00");
      f->sBitBtn3->Click();
      way(f);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialog->Color(), clRed);
    ASSERT_EQ(dialog->CustomColors().size(), 16u);
    EXPECT_EQ(dialog->CustomColors()[0], "00FF00");
    // The custom colours are reset so that each way out starts from the same state.
    dialog->SetCustomColors({"010203"});
  }
  // OnClose is raised once for each way out.
  EXPECT_EQ(closes, 3);
}

TEST_F(ColorDialogBase, OneDialogAtATime) {
  bool inner = true;
  Execute([&](TsColorDialogForm* f) {
    // A second Execute while one window is open returns false at once.
    TsColorDialog second(nullptr);
    inner = second.Execute();
    f->sBitBtn2->Click();
  });
  EXPECT_FALSE(inner);
}

TEST_F(ColorDialogBase, TheStandardRouteUsesThePlatformsChooser) {
  dialog->SetColor(clRed);
  dialog->SetStandardDlg(true);
  dialog->SetCustomColors({"0000FF"});
  fake->QueueColorDialogAnswer(clLime);
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Color(), clLime);
  ASSERT_EQ(fake->ColorDialogCalls().size(), 1u);
  const platform::ColorDialogOptions& o = fake->ColorDialogCalls()[0];
  EXPECT_EQ(o.color, clRed);
  ASSERT_EQ(o.customColors.size(), 16u);
  // The one custom colour given, "0000FF", reaches the chooser as blue, and the other 15 slots are
  // white.
  EXPECT_EQ(o.customColors[0], clBlue);
  EXPECT_EQ(o.customColors[1], clWhite);
  EXPECT_EQ(o.owner, mainForm->Handle());
  EXPECT_EQ(dialog->CustomColors().size(), 16u);
  EXPECT_EQ(ColorDialogForm, nullptr);

  // Cancelled: the colour stays. Without a skin manager the chooser is used as well.
  dialog->SetStandardDlg(false);
  // With no skin manager left, Execute goes to the chooser even with StandardDlg off; an answer of
  // nullopt cancels it.
  delete manager;
  ASSERT_EQ(TsSkinManager::DefaultManager(), nullptr);
  fake->QueueColorDialogAnswer(std::nullopt);
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->Color(), clLime);
  EXPECT_EQ(fake->ColorDialogCalls().size(), 2u);
}

// ---- the colour button ---------------------------------------------------------------------------

class ColorButton : public ColorDialogBase {
 protected:
  void SetUp() override {
    ColorDialogBase::SetUp();
    button = Create<TsColorSelect>(mainForm);
    button->SetParent(mainForm);
    // The button spans 10–33 × 10–31 on the form, so a click at (20, 20) hits it.
    button->SetBounds(10, 10, 23, 21);
    button->SetColorValue(clRed);
    button->OnChange = [this](TObject*) { events.push_back("change"); };
    // The click handler records whether the dialog window was still open when it ran.
    button->OnClick = [this](TObject*) {
      events.push_back(ColorDialogForm ? "click while open" : "click");
    };
    app->ProcessMessages();
  }
  // Clicks the button; `act` answers the dialog.
  void ClickButton(const std::function<void(TsColorDialogForm*)>& act) {
    EXPECT_TRUE(WhileOpen(fake, act, [&] {
      fake->Click(mainForm->Handle(), platform::MouseButton::Left, 20, 20);
      app->ProcessMessages();
    }));
  }
  TsColorSelect* button = nullptr;
  std::vector<std::string> events;
};

TEST_F(ColorButton, OkTakesThePickedCellAndRaisesChangeThenClick) {
  // The dialog must leave the main form with the same number of components it had before.
  const int components = mainForm->ComponentCount();
  ClickButton([&](TsColorDialogForm* f) {
    EXPECT_EQ(f->SelectedColor(), clRed);
    ClickCell(f->MainPal, 2);  // "80FF80"
    app->ProcessMessages();
    f->sBitBtn1->Click();
  });
  EXPECT_EQ(button->ColorValue(), RGB(0x80, 0xFF, 0x80));
  EXPECT_EQ(events, (std::vector<std::string>{"change", "click"}));
  EXPECT_EQ(mainForm->ComponentCount(), components);  // the dialog is gone again
  app->ProcessMessages();
  // A point inside the button shows the new colour.
  EXPECT_EQ(PresentedPixel(mainForm->Handle(), 10 + 11, 10 + 10), RGB(0x80, 0xFF, 0x80));
}

TEST_F(ColorButton, OkWithoutAChangeStillRaisesChange) {
  // Enter accepts; Change is raised even though the colour did not change.
  ClickButton([&](TsColorDialogForm* f) { fake->KeyDown(f->Handle(), VK_RETURN); });
  EXPECT_EQ(button->ColorValue(), clRed);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "click"}));
}

TEST_F(ColorButton, CancelLeavesTheColourAndRaisesOnlyClick) {
  ClickButton([&](TsColorDialogForm* f) {
    ClickCell(f->MainPal, 2);
    app->ProcessMessages();
    f->sBitBtn2->Click();
  });
  EXPECT_EQ(button->ColorValue(), clRed);
  EXPECT_EQ(events, (std::vector<std::string>{"click"}));
}

TEST_F(ColorButton, CustomColoursLastOneOpeningOnly) {
  ClickButton([&](TsColorDialogForm* f) {
    // The first opening adds the button's red to the custom colours.
    f->sBitBtn3->Click();
    EXPECT_EQ(f->AddPal->Colors()[0], "FF0000");
    f->sBitBtn1->Click();
  });
  ClickButton([&](TsColorDialogForm* f) {
    // The second opening starts with white slots and slot 0 next, so custom colours last only for
    // one opening.
    EXPECT_EQ(f->AddPal->Colors()[0], "FFFFFF");
    EXPECT_EQ(NextCustomSlot, 0);
    f->sBitBtn2->Click();
  });
}

TEST_F(ColorButton, StandardDlgUsesThePlatformsChooser) {
  button->SetStandardDlg(true);
  fake->QueueColorDialogAnswer(clBlue);
  fake->Click(mainForm->Handle(), platform::MouseButton::Left, 20, 20);
  app->ProcessMessages();
  EXPECT_EQ(button->ColorValue(), clBlue);
  EXPECT_EQ(events, (std::vector<std::string>{"change", "click"}));
  ASSERT_EQ(fake->ColorDialogCalls().size(), 1u);
  // The chooser starts from the button's colour, red.
  EXPECT_EQ(fake->ColorDialogCalls()[0].color, clRed);
}

// ---- the picture save dialog ----------------------------------------------------------------------

TEST_F(ColorDialogBase, ThePictureSaveDialogAsksForAPreviewAndListsPictureFormats) {
  TsSavePictureDialog save(nullptr);
  // The default filter's first entry lists JPEG and bitmap patterns.
  EXPECT_EQ(TSaveDialog::ParseFilter(save.Filter()).front().second, "*.jpg;*.jpeg;*.bmp");
  save.SetDefaultExt(".jpg");
  save.SetFilter("JPEG Image File (*.jpg)|*.jpg");
  fake->QueueSaveDialogAnswer(std::string("/tmp/x.jpg"));
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), "/tmp/x.jpg");
  ASSERT_EQ(fake->SaveDialogCalls().size(), 1u);
  const platform::SaveFileDialogOptions& o = fake->SaveDialogCalls()[0];
  EXPECT_TRUE(o.picturePreview);
  EXPECT_EQ(o.previewLabel, "Picture:");
  EXPECT_EQ(o.previewSizeFormat, " (%dx%d)");
  EXPECT_EQ(o.previewNone, "(None)");
  EXPECT_EQ(o.previewHint, "Preview");
  // The default extension ".jpg" reaches the platform without its leading dot.
  EXPECT_EQ(o.defaultExt, "jpg");
  EXPECT_FALSE(save.Execute());  // nothing scripted: cancelled
}

}  // namespace
}  // namespace tv::testing
