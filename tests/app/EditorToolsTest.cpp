// The drawing tools: pen, line with its rubber band, text stamps; the wheel.
#include <gtest/gtest.h>

#include "app/EditorFixture.h"
#include "controls/sColorSelect.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TLabel.h"
#include "framework/controls/TScrollBox.h"
#include "framework/dialogs/TInputForm.h"

namespace tv::testing {
namespace {

using EditorTools = EditorFixture;

// The three tool buttons act as a radio group that may be left empty: pressing one releases
// whichever was down, and pressing the down button again leaves none down, the "no tool" state
// later tests start from.
TEST_F(EditorTools, TheToolButtonsAreExclusiveAndEachTogglesItself) {
  ClickControl(Form1->ToolButton1);
  EXPECT_TRUE(Form1->ToolButton1->Down());
  ClickControl(Form1->ToolButton2);
  EXPECT_FALSE(Form1->ToolButton1->Down());
  EXPECT_TRUE(Form1->ToolButton2->Down());
  ClickControl(Form1->ToolButton3);
  EXPECT_FALSE(Form1->ToolButton2->Down());
  EXPECT_TRUE(Form1->ToolButton3->Down());
  ClickControl(Form1->ToolButton3);
  EXPECT_FALSE(Form1->ToolButton1->Down() || Form1->ToolButton2->Down() || Form1->ToolButton3->Down());
}

// With no tool down, a drag and a separate press and release must leave every pixel as captured;
// StrokeCount staying 0 and ImageList1 staying at the single entry it holds after Capture show
// that no undo snapshot was taken either.
TEST_F(EditorTools, WithNoToolDownTheMouseChangesAndRecordsNothing) {
  Capture();
  TBitmap before = Snapshot();
  Drag({{10, 10}, {60, 40}, {200, 120}});
  Down(300, 300);
  Up(300, 300);
  TBitmap after = Snapshot();
  EXPECT_EQ(FirstDifference(before, after), "");
  EXPECT_EQ(StrokeCount, 0);
  EXPECT_EQ(Form1->ImageList1->Count(), 1);
  EXPECT_TRUE(errors.empty());
}

// The band follows the mouse through several positions; the release leaves only the final line.
TEST_F(EditorTools, ALineEndsAsOneSolidLineWithNoTraceOfTheBand) {
  // One scenario for the line tool; the press and the release points are fixed, so only the band's
  // path between them changes from case to case.
  struct Case {
    const char* name;
    std::vector<TPoint> moves;  // between the press at (10,10) and the release at (100,50)
  };
  const std::vector<Case> cases = {
      {"moves ending at the release point", {{50, 80}, {120, 20}, {30, 40}, {100, 50}}},
      {"release away from the last move", {{50, 80}, {200, 150}, {140, 10}}},
      {"crossing the final line", {{100, 10}, {10, 50}, {101, 51}, {100, 50}}},
      {"no move at all", {}},
  };
  Capture();
  ClickControl(Form1->ToolButton2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected picture is built from a snapshot taken before each press, so it holds exactly
    // one new line on top of whatever the picture is at that moment.
    TBitmap expected = Snapshot();
    DrawStroke(expected, {{10, 10}, {100, 50}});
    Down(10, 10);
    for (const TPoint& p : c.moves) {
      Move(p.X, p.Y);
      // While dragging, the band shows inverted from the anchor to the mouse.
      if (p.X != 10 || p.Y != 10) {
        // The probe is the midpoint between the anchor and the mouse, which lies on the band; for
        // a move to (50,80) it is (30,45). The if skips a move back onto the anchor, where the
        // band has no length to probe.
        EXPECT_NE(Form1->Picture().PixelColor((10 + p.X) / 2, (10 + p.Y) / 2),
                  expected.PixelColor((10 + p.X) / 2, (10 + p.Y) / 2));
      }
    }
    Up(100, 50);
    TBitmap after = Snapshot();
    EXPECT_EQ(FirstDifference(after, expected), "");
    // Three pixels across, in the chosen colour, at the middle of the line.
    int red = 0;
    // Column 55 is the x of the line's midpoint, (10+100)/2, and rows 20 to 39 straddle its y of
    // 30; counting red pixels there measures the line's thickness, so a thicker or doubled line
    // fails.
    for (int y = 20; y < 40; ++y) red += Form1->Picture().PixelColor(55, y) == clRed ? 1 : 0;
    EXPECT_EQ(red, 3);
    // LineActive must be false once the button is up, so the tool is not left in the middle of a
    // drag.
    EXPECT_FALSE(Form1->LineActive);
    // Leave the picture as the capture for the next case.
    Form1->ToolButton11Click(nullptr);
  }
  EXPECT_TRUE(errors.empty());
}

// The colour is set before the pen is picked, and the expected stroke follows the same four-point
// path in blue. StrokeCount 1 and ImageList1 growing from 1 to 2 show one recorded snapshot per
// stroke.
TEST_F(EditorTools, ThePenDrawsInTheButtonsColourAndEachStrokeIsRecorded) {
  Capture();
  Form1->sColorSelect1->SetColorValue(clBlue);
  ClickControl(Form1->ToolButton1);
  TBitmap expected = Snapshot();
  const std::vector<TPoint> path{{40, 40}, {80, 60}, {120, 40}, {160, 90}};
  DrawStroke(expected, path, clBlue);
  Drag(path);
  TBitmap after = Snapshot();
  EXPECT_EQ(FirstDifference(after, expected), "");
  EXPECT_FALSE(Form1->PenActive);
  EXPECT_EQ(StrokeCount, 1);
  EXPECT_EQ(Form1->ImageList1->Count(), 2);
}

// The press and the release use the right button through the fake directly, and ProcessMessages
// delivers them; the result must still match a stroke drawn in the default colour.
TEST_F(EditorTools, AnyMouseButtonDraws) {
  Capture();
  ClickControl(Form1->ToolButton1);
  TBitmap expected = Snapshot();
  DrawStroke(expected, {{30, 30}, {90, 30}});
  // AtPicture turns picture coordinates into the window position the fake's mouse events take.
  const TPoint a = AtPicture(30, 30), b = AtPicture(90, 30);
  fake->MouseDown(Form1->Handle(), platform::MouseButton::Right, a.X, a.Y);
  fake->MouseMove(Form1->Handle(), b.X, b.Y);
  fake->MouseUp(Form1->Handle(), platform::MouseButton::Right, b.X, b.Y);
  app->ProcessMessages();
  TBitmap after = Snapshot();
  EXPECT_EQ(FirstDifference(after, expected), "");
  EXPECT_EQ(StrokeCount, 1);
}

// Replaces the screen image with a uniform dark fill, so that anything the text tool draws (white
// box, reddish text) stands apart from it, and any pixel inside the box still dark shows a gap in
// the box.
class DarkPicture : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    platform::PixelBuffer dark;
    dark.width = kScreenWidth;
    dark.height = kScreenHeight;
    // The cast comes before the multiplication, so width times height is computed in std::size_t.
    dark.pixels.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0xFF141414u);
    fake->SetScreenImage(dark);
  }
};

// The answer runs when the input box opens during the press; it records the caption, prompt and
// initial text, then types "Hello" and presses Enter.
TEST_F(DarkPicture, TextLandsOnAWhiteBoxInTheChosenColour) {
  Capture();
  ClickControl(Form1->ToolButton3);
  std::string caption, prompt, initial;
  AnswerWith<TInputForm>([&](TInputForm* f) {
    caption = f->Caption();
    prompt = f->Prompt()->Caption();
    initial = f->Edit()->Text();
    fake->Char(f->Handle(), "Hello");
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  Down(30, 40);
  Up(30, 40);
  EXPECT_EQ(caption, "Input text");
  EXPECT_EQ(prompt, "Insert text there:");
  EXPECT_EQ(initial, "");

  // A 1x1 bitmap is used only to measure "Hello" with a default canvas; the box check relies on
  // that extent matching the stamp's. The ASSERT stops the test if the measurement is too small to
  // mean anything.
  TBitmap probe(1, 1);
  const TSize box = probe.Canvas().TextExtent("Hello");
  ASSERT_GT(box.cx, 10);
  TBitmap& picture = Form1->Picture();
  int white = 0, reddish = 0, dark = 0;
  for (int y = 40; y < 40 + box.cy; ++y)
    for (int x = 30; x < 30 + box.cx; ++x) {
      const TColor c = picture.PixelColor(x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // Every pixel in the extent falls into one class: pure white; reddish, meaning red above
      // green and blue with green equal to blue, as red blended over white gives, for example
      // (255,128,128); or anything else, counted as dark.
      if (c == clWhite)
        ++white;
      else if (r > g && r > b && g == b)
        ++reddish;
      else
        ++dark;
    }
  // No dark pixel means the box covers the whole extent; white outnumbering reddish means it is
  // mostly background; more than 10 reddish pixels means the text was drawn.
  EXPECT_EQ(dark, 0);
  EXPECT_GT(white, reddish);
  EXPECT_GT(reddish, 10);
  // The pixel just above and left of the box and the one just past its bottom-right corner keep
  // the dark fill, so the box is no larger than the text.
  EXPECT_EQ(picture.PixelColor(29, 39), RGB(0x14, 0x14, 0x14));
  EXPECT_EQ(picture.PixelColor(30 + box.cx, 40 + box.cy), RGB(0x14, 0x14, 0x14));
  // One stamp, one snapshot, although the release of the press went to the box.
  EXPECT_FALSE(Form1->TextActive);
  // One press and release count as one stamp.
  EXPECT_EQ(StrokeCount, 1);
  EXPECT_TRUE(errors.empty());
}

// On the real desktop the button is released while the box is open: the release never reaches
// the picture. The stamp must still be recorded once, and a later stroke only once.
TEST_F(DarkPicture, AStampIsRecordedWhenTheReleaseGoesToTheBox) {
  // Here the release is sent from inside the answer, while the box is open, so the test never
  // calls Up itself; only the press at (30,40) reaches the picture.
  Capture();
  ClickControl(Form1->ToolButton3);
  AnswerWith<TInputForm>([&](TInputForm* f) {
    const TPoint p = AtPicture(30, 40);
    fake->MouseUp(Form1->Handle(), platform::MouseButton::Left, p.X, p.Y);
    fake->Char(f->Handle(), "Hi");
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  Down(30, 40);
  // The stamp is already counted after the press alone.
  EXPECT_EQ(StrokeCount, 1);
  TBitmap stamped = Snapshot();

  // The following pen stroke must raise the count by exactly one. Undoing it must bring back the
  // stamped picture, which shows that the stamp and the stroke each got their own snapshot.
  ClickControl(Form1->ToolButton1);
  Drag({{200, 200}, {260, 220}});
  EXPECT_EQ(StrokeCount, 2);
  Form1->ToolButton11Click(nullptr);
  TBitmap afterUndo = Snapshot();
  EXPECT_EQ(FirstDifference(afterUndo, stamped), "");
}

// Each way of leaving the box without usable text must leave the picture, the stroke count and
// TextActive untouched.
TEST_F(DarkPicture, CancelOrEmptyTextWritesAndRecordsNothing) {
  struct Case {
    const char* name;
    std::function<void(TInputForm*)> answer;
  };
  const std::vector<Case> cases = {
      {"escape after typing",
       [this](TInputForm* f) {
         fake->Char(f->Handle(), "typed");
         fake->KeyDown(f->Handle(), VK_ESCAPE);
       }},
      {"cancel button",
       [this](TInputForm* f) {
         fake->Char(f->Handle(), "typed");
         TControl* cancel = f->CancelButton();
         // The click lands 3 pixels inside the cancel button's top-left corner, in the form's own
         // coordinates.
         fake->Click(f->Handle(), platform::MouseButton::Left, cancel->Left() + 3, cancel->Top() + 3);
       }},
      {"OK with nothing typed", [this](TInputForm* f) { fake->KeyDown(f->Handle(), VK_RETURN); }},
  };
  Capture();
  ClickControl(Form1->ToolButton3);
  // The reference snapshot is taken once, so a stamp left by any case also fails every case after
  // it.
  TBitmap before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checking that the box was asked for shows the unchanged picture came from the answer, not
    // from the box failing to open.
    bool asked = false;
    AnswerWith<TInputForm>([&](TInputForm* f) {
      asked = true;
      c.answer(f);
    });
    Down(50, 60);
    Up(50, 60);
    EXPECT_TRUE(asked);
    TBitmap after = Snapshot();
    EXPECT_EQ(FirstDifference(after, before), "");
    EXPECT_EQ(StrokeCount, 0);
    EXPECT_FALSE(Form1->TextActive);
  }
}

// One notch of 120 moves the vertical bar by 5: two notches down reach 10, one up returns to 5,
// and a third notch up stops at 0 instead of going negative. The horizontal bar never moves.
TEST_F(EditorTools, TheWheelScrollsFivePixelsPerNotch) {
  Capture();
  auto& bar = Form1->sScrollBox1->VertScrollBar();
  // The maximum must leave room for the two notches down.
  ASSERT_GT(bar.MaxPosition(), 20);
  ASSERT_EQ(bar.Position(), 0);
  const TPoint over = AtPicture(100, 100);
  auto wheel = [&](int delta) {
    fake->Wheel(Form1->Handle(), delta, over.X, over.Y);
    app->ProcessMessages();
  };
  wheel(-120);
  EXPECT_EQ(bar.Position(), 5);
  wheel(-120);
  EXPECT_EQ(bar.Position(), 10);
  wheel(120);
  EXPECT_EQ(bar.Position(), 5);
  wheel(120);
  wheel(120);
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_EQ(Form1->sScrollBox1->HorzScrollBar().Position(), 0);
}

// After scrolling, the tools still draw in the picture's own pixels.
TEST_F(EditorTools, ToolsDrawInPicturePixelsWhenScrolled) {
  Capture();
  Form1->sScrollBox1->VertScrollBar().SetPosition(40);
  app->ProcessMessages();
  ClickControl(Form1->ToolButton2);
  TBitmap expected = Snapshot();
  DrawStroke(expected, {{20, 300}, {200, 330}});
  Drag({{20, 300}, {120, 310}, {200, 330}});
  TBitmap after = Snapshot();
  EXPECT_EQ(FirstDifference(after, expected), "");
}

}  // namespace
}  // namespace tv::testing

namespace tv::testing {
namespace {

// The colour button sits on the tool bar between the Color label and Undo, with a 15x15 glyph.
TEST_F(EditorTools, TheColourButtonStartsRedBetweenColorAndUndo) {
  TsColorSelect* b = Form1->sColorSelect1;
  EXPECT_EQ(b->ColorValue(), clRed);
  EXPECT_EQ(b->Parent(), Form1->sToolBar1);
  EXPECT_EQ(b->BoundsRect(), Bounds(299, 2, 23, 21));
  EXPECT_LT(Form1->sLabel3->Left(), b->Left());
  EXPECT_GT(Form1->ToolButton11->Left(), b->Left());
  ASSERT_EQ(b->Glyph().Width(), 15);
  ASSERT_EQ(b->Glyph().Height(), 15);
  EXPECT_EQ(b->Glyph().PixelColor(7, 7), clRed);
  EXPECT_EQ(b->Glyph().PixelColor(0, 0), clFuchsia);
  // ScanLine reads 4 bytes per pixel: index 3 is the fourth byte of pixel 0 (the fuchsia corner),
  // 4*7+3 the fourth byte of pixel 7 (the red centre); the test requires 0 and 255.
  EXPECT_EQ(b->Glyph().ScanLine(0)[3], 0);
  EXPECT_EQ(b->Glyph().ScanLine(7)[4 * 7 + 3], 255);
  // The centre of the control as shown on the screen must be red, so the glyph actually reaches
  // the presented window.
  EXPECT_EQ(PresentedPixel(Form1->Handle(), AtControl(b).X, AtControl(b).Y), clRed);

}

}  // namespace
}  // namespace tv::testing
