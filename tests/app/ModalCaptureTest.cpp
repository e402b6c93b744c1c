// The hot key while one of the program's own modal windows is open: the overlay shows, takes the
// selection and hands the picture over, and the modal window is still there and answers afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/EditorFixture.h"
#include "framework/controls/TEdit.h"
#include "framework/dialogs/TInputForm.h"
#include "framework/dialogs/TMessageForm.h"
#include "framework/graphics/TJPEGImage.h"

namespace tv::testing {

namespace {

class ModalCapture : public EditorFixture {
 protected:
  // Hot key, drag from (10,20) to (110,70) on the overlay: a 100 x 50 region.
  void CaptureRegionNow() {
    PressHotKey();
    ASSERT_TRUE(Form2->Visible());
    ASSERT_TRUE(Form2->Enabled());
    OverlayDrag(10, 20, 110, 70);
  }

  void ExpectRegionArrived() {
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(OverlayHidden);
    ASSERT_EQ(Form1->Picture().Width(), 100);
    ASSERT_EQ(Form1->Picture().Height(), 50);
    EXPECT_EQ(Form1->Picture().PixelColor(0, 0), PatternColor(10, 20));
    EXPECT_EQ(Form1->Picture().PixelColor(99, 49), PatternColor(109, 69));
  }
};


}  // namespace

TEST_F(ModalCapture, TheTextToolsBoxStaysOpenAndAnswersAfterACapture) {
  Capture();
  ClickControl(Form1->ToolButton3);
  bool boxStillOpen = false;
  AnswerWith<TInputForm>([&](TInputForm* f) {
    CaptureRegionNow();
    ExpectRegionArrived();
    boxStillOpen = OpenForm<TInputForm>() == f;
    fake->Char(f->Handle(), "Hi");
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  Down(30, 40);
  Up(30, 40);
  EXPECT_TRUE(boxStillOpen);
  EXPECT_EQ(OpenForm<TInputForm>(), nullptr);
  // The capture ended the stamp with the picture it was meant for: the new picture is untouched.
  EXPECT_FALSE(Form1->TextActive);
  EXPECT_EQ(StrokeCount, 0);
  EXPECT_EQ(Form1->Picture().PixelColor(30, 40), PatternColor(40, 60));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModalCapture, AMessageBoxStaysOpenAndAnswersAfterACapture) {
  bool boxStillOpen = false;
  AnswerWith<TMessageForm>([&](TMessageForm* f) {
    CaptureRegionNow();
    ExpectRegionArrived();
    boxStillOpen = OpenForm<TMessageForm>() == f;
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  const int answer = MessageBox("Saving file error #1", "Tovalin", MB_OKCANCEL);
  EXPECT_TRUE(boxStillOpen);
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(OpenForm<TMessageForm>(), nullptr);
}

TEST_F(ModalCapture, TheFullScreenGrabWorksUnderAModalBoxToo) {
  AnswerWith<TMessageForm>([&](TMessageForm* f) {
    PressHotKey();
    PressHotKey();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Form1->Picture().Width(), kScreenWidth);
    EXPECT_EQ(OpenForm<TMessageForm>(), f);
    fake->KeyDown(f->Handle(), VK_ESCAPE);
  });
  MessageBox("Error #9", "Tovalin", MB_OK);
  EXPECT_FALSE(Form2->Visible());
}

// While a modal window is open the main window is disabled: the hand-off must not try to focus
// it, and the modal window comes back to the front once the overlay has gone.
TEST_F(ModalCapture, TheModalWindowIsActiveAgainAfterTheHandOff) {
  AnswerWith<TInputForm>([&](TInputForm* f) {
    CaptureRegionNow();
    ExpectRegionArrived();
    EXPECT_FALSE(Form1->Enabled());
    EXPECT_EQ(fake->ActiveWindow(), f->Handle());
    fake->KeyDown(f->Handle(), VK_ESCAPE);
  });
  InputBox("Input text", "Insert text there:", "");
  EXPECT_TRUE(Form1->Enabled());
  EXPECT_TRUE(Form2->Enabled());
}

TEST_F(ModalCapture, TheSaveDialogLetsTheOverlayTakeTheSelection) {
  Capture();
  const std::string target = (workDir / "out.jpg").string();
  bool ownerDisabled = false;
  fake->SetSaveDialogHandler([&](const platform::SaveFileDialogOptions& o) -> std::optional<std::string> {
    ownerDisabled = !Form1->Enabled() && o.owner == Form1->Handle();
    CaptureRegionNow();
    ExpectRegionArrived();
    return target;
  });
  Form1->ToolButton14Click(nullptr);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(Form1->Enabled());
  EXPECT_TRUE(errors.empty());
  // The picture saved is the one showing when the dialog answered: the new capture.
  TJPEGImage saved;
  saved.LoadFromFile(target);
  EXPECT_EQ(saved.Width(), 100);
  EXPECT_EQ(saved.Height(), 50);
}

}  // namespace tv::testing
