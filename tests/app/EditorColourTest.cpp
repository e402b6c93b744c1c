// The colour button on the main window: its dialog, and the colour the tools then draw with.
#include <gtest/gtest.h>

#include "app/EditorFixture.h"
#include "controls/sColorDialog.h"
#include "controls/sColorSelect.h"
#include "framework/controls/TBitBtn.h"
#include "framework/controls/TEdit.h"

namespace tv::testing {
namespace {

using EditorColour = EditorFixture;

// The dialog must open on red. Choosing palette cell 26 and pressing sBitBtn1 accepts that colour.
// The button then holds the colour and shows it at its centre on screen.
TEST_F(EditorColour, TheButtonOpensTheDialogAtRedAndTakesThePickedCell) {
  TsColorSelect* b = Form1->sColorSelect1;
  AnswerWith<TsColorDialogForm>([&](TsColorDialogForm* f) {
    EXPECT_EQ(f->SelectedColor(), clRed);
    f->MainPal->SetItemIndex(26);  // "008000"
    f->sBitBtn1->Click();
  });
  ClickControl(b);
  EXPECT_EQ(b->ColorValue(), RGB(0, 0x80, 0));
  EXPECT_EQ(Screen->FormCount(), 2);  // the dialog is gone
  EXPECT_EQ(PresentedPixel(Form1->Handle(), AtControl(b).X, AtControl(b).Y), RGB(0, 0x80, 0));
}

// Typing 2050C0 into the hex box and accepting sets the colour, and ToolButton2 then draws with
// it.
TEST_F(EditorColour, ALineDrawnAfterPickingAColourHasThatColour) {
  Capture();
  AnswerWith<TsColorDialogForm>([&](TsColorDialogForm* f) {
    f->sEditHex->SetText("2050C0");
    f->sBitBtn1->Click();
  });
  ClickControl(Form1->sColorSelect1);
  ClickControl(Form1->ToolButton2);
  TBitmap expected = Snapshot();
  // The expected picture is one straight 3-pixel line from the press to the release. The move
  // through (60,30) must leave no bend.
  DrawStroke(expected, {{10, 10}, {100, 50}}, RGB(0x20, 0x50, 0xC0));
  Down(10, 10);
  Move(60, 30);
  Up(100, 50);
  TBitmap after = Snapshot();
  // An empty string means the two pictures match pixel for pixel.
  EXPECT_EQ(FirstDifference(after, expected), "");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tv::testing
