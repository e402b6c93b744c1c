// The colour button: its value and the swatch it shows.
#include <gtest/gtest.h>

#include "controls/sColorSelect.h"
#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/Screen.h"

namespace tv::testing {
namespace {

// Each test gets a 200x100 form holding one colour button at (10,10), sized 23x21, already shown
// and painted. TearDown deletes only the form.
class ColorSelect : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form = app->CreateForm<TForm>();
    form->SetBounds(0, 0, 200, 100);
    button = Create<TsColorSelect>(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 23, 21);
    form->Show();
    // Processing messages after Show lets the first paint happen, so presented pixels can be read
    // at once.
    app->ProcessMessages();
  }
  void TearDown() override {
    delete form;
    AppFixture::TearDown();
  }

  // The swatch pixel as (colour 0x00BBGGRR, alpha).
  std::pair<TColor, int> Swatch(int x, int y) {
    // Four bytes a pixel, in blue, green, red, alpha order. So bytes 2, 1, 0 feed RGB and byte 3
    // is the alpha. This holds only for a 32-bit glyph with x and y inside it.
    const std::uint8_t* p = button->Glyph().ScanLine(y) + 4 * x;
    return {RGB(p[2], p[1], p[0]), p[3]};
  }

  // The button's centre as presented on the screen.
  TColor ShownCentre() { return PresentedPixel(form->Handle(), 10 + 23 / 2, 10 + 21 / 2); }

  TForm* form = nullptr;
  TsColorSelect* button = nullptr;
};

TEST_F(ColorSelect, StartsBlackWithAFifteenPixelSwatch) {
  // A fresh button is black, has no caption and has StandardDlg off.
  EXPECT_EQ(button->ColorValue(), clBlack);
  EXPECT_EQ(button->ImgWidth(), 15);
  EXPECT_EQ(button->ImgHeight(), 15);
  EXPECT_FALSE(button->StandardDlg());
  EXPECT_TRUE(button->Caption().empty());
  ASSERT_EQ(button->Glyph().Width(), 15);
  // (7,7) is the middle of a 0..14 swatch.
  EXPECT_EQ(Swatch(7, 7), std::make_pair(clBlack, 255));
}

TEST_F(ColorSelect, TheSwatchIsTheColourWithTransparentFuchsiaCorners) {
  // Every channel differs, so swapped red and blue bytes in the glyph would fail the comparison.
  button->SetColorValue(RGB(0x12, 0x34, 0x56));
  const TBitmap& g = button->Glyph();
  ASSERT_EQ(g.Width(), 15);
  ASSERT_EQ(g.Height(), 15);
  EXPECT_EQ(g.PixelFormat(), pf32bit);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      // Only the four single corner pixels are fuchsia at alpha 0. Edge pixels between them carry
      // the colour at full alpha.
      const bool corner = (x == 0 || x == 14) && (y == 0 || y == 14);
      // Names the failing pixel in the report.
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(Swatch(x, y), corner ? std::make_pair(clFuchsia, 0) : std::make_pair(RGB(0x12, 0x34, 0x56), 255));
    }
  // Drawn centred on the button, corners showing the face.
  app->ProcessMessages();
  // The centre is (10 + 11, 10 + 10) = (21, 20).
  EXPECT_EQ(ShownCentre(), RGB(0x12, 0x34, 0x56));
  // (23 - 15) / 2 = 4 and (21 - 15) / 2 = 3, so the swatch's top-left corner pixel is at form (14,
  // 13). There the face must show, neither the fuchsia key nor the colour.
  const TColor corner = PresentedPixel(form->Handle(), 10 + (23 - 15) / 2, 10 + (21 - 15) / 2);
  EXPECT_NE(corner, clFuchsia);
  EXPECT_NE(corner, RGB(0x12, 0x34, 0x56));
}

TEST_F(ColorSelect, OnlyANewValueRebuildsAndRepaints) {
  button->SetColorValue(clRed);
  app->ProcessMessages();
  EXPECT_EQ(ShownCentre(), clRed);
  const int builds = button->SwatchBuilds();
  // presentCount counts how often the fake platform window was presented.
  const int presents = fake->Window(form->Handle())->presentCount;
  button->SetColorValue(clRed);
  // Neither the same value again nor UpdateSwatch(true) may rebuild the swatch or present the
  // form.
  button->UpdateSwatch(true);
  app->ProcessMessages();
  EXPECT_EQ(button->SwatchBuilds(), builds);
  EXPECT_EQ(fake->Window(form->Handle())->presentCount, presents);

  button->SetColorValue(clLime);
  // The rebuild happens inside SetColorValue, before any message is processed.
  EXPECT_EQ(button->SwatchBuilds(), builds + 1);
  EXPECT_EQ(Swatch(7, 7), std::make_pair(clLime, 255));
  app->ProcessMessages();
  EXPECT_EQ(ShownCentre(), clLime);
}

TEST_F(ColorSelect, ASwatchSizeChangeRebuildsAtTheNewSize) {
  button->SetColorValue(clBlue);
  const int builds = button->SwatchBuilds();
  button->SetImgWidth(9);
  EXPECT_EQ(button->SwatchBuilds(), builds + 1);
  EXPECT_EQ(button->Glyph().Width(), 9);
  // With width 9 the corners lie at x 0 and 8, and the height is still 15, so (8,14) is the
  // bottom-right corner.
  EXPECT_EQ(Swatch(8, 14), std::make_pair(clFuchsia, 0));
  EXPECT_EQ(Swatch(4, 7), std::make_pair(clBlue, 255));
  // A zero height gives an empty glyph.
  button->SetImgHeight(0);  // no swatch at all
  EXPECT_EQ(button->Glyph().Height(), 0);
  button->SetImgHeight(5);
  EXPECT_EQ(button->Glyph().Height(), 5);
}

// Without a skin manager the click runs the platform's chooser; cancelled, nothing changes.
TEST_F(ColorSelect, AClickWithTheChooserCancelledKeepsTheColour) {
  button->SetColorValue(clRed);
  int clicks = 0, changes = 0;
  button->OnClick = [&](TObject* s) {
    EXPECT_EQ(s, button);
    ++clicks;
  };
  button->OnChange = [&](TObject*) { ++changes; };
  // The count is compared afterwards: the chooser leaves no extra form of the program open.
  const int forms = Screen->FormCount();
  // (20,20) lies inside the button, which spans 10..33 by 10..31.
  fake->Click(form->Handle(), platform::MouseButton::Left, 20, 20);
  app->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(button->ColorValue(), clRed);
  EXPECT_EQ(Screen->FormCount(), forms);
  EXPECT_EQ(fake->ColorDialogCalls().size(), 1u);
  // After the click the button is not left pressed.
  EXPECT_FALSE(button->Down());
}

}  // namespace
}  // namespace tv::testing
