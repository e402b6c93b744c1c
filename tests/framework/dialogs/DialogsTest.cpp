/*
 * Drives the modal message, input and save dialogs through a fake platform, with no real user.
 * Most tests install an idle hook, directly or through AnswerWith, and then call the blocking
 * dialog function. The hook runs inside that call while the dialog waits: it finds the visible
 * form, records its layout, and answers with a key, a typed character or a click. The recorded
 * values are checked only after the call returns. The fixture fixes a 1024x768 screen, which the
 * centring and width checks depend on. The save dialog test instead queues the fake's answer and
 * inspects the options it was handed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/AppFixture.h"
#include "framework/Application.h"
#include "framework/Exceptions.h"
#include "framework/Screen.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TLabel.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/dialogs/TInputForm.h"
#include "framework/dialogs/TMessageForm.h"
#include "framework/dialogs/TSaveDialog.h"

using namespace tv;

namespace {

class DialogsTest : public tv::testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The centring checks below compute expected positions from these two numbers, so they must
    // match this size.
    fake->SetScreenSize({1024, 768});
  }
  void TearDown() override {
    // The hook captures the fixture and test locals by reference, so it is removed before the base
    // teardown destroys them.
    fake->SetIdleHook(nullptr);
    AppFixture::TearDown();
  }

  template <class T>
  static T* OpenForm() {
    // Scans the screen's forms in order and returns the first visible one of type T, or nullptr if
    // there is none. Tests use it both to find the dialog to answer and, after the call returns,
    // to confirm that no such dialog is still showing.
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* f = dynamic_cast<T*>(Screen->Forms(i)); f && f->Visible()) return f;
    return nullptr;
  }

  // Runs `answer` once, the first time the loop would wait, on the open form of type T.
  template <class T>
  void AnswerWith(std::function<void(T*)> answer) {
    // The flag lives in a shared_ptr so that the copy of the lambda stored by the fake can still
    // reach it after AnswerWith returns. The hook stays installed but does nothing once it has
    // answered.
    auto done = std::make_shared<bool>(false);
    fake->SetIdleHook([this, done, answer] {
      if (*done) return false;
      T* f = OpenForm<T>();
      // Until a visible form of type T exists, the hook reports that it did nothing, so the loop
      // keeps waiting instead of getting an answer too early.
      if (!f) return false;
      *done = true;
      answer(f);
      // Returning true tells the fake that the hook acted on this wait.
      return true;
    });
  }
};

}  // namespace

TEST_F(DialogsTest, AMessageBoxIsAnsweredByAKeyPress) {
  struct Case {
    UINT flags;
    UINT key;
    int expected;
  };
  // Enter picks the default button, and Escape picks Cancel, or OK when OK is the only button.
  // MB_DEFBUTTON2 moves the default to the second button, so MB_YESNO | MB_DEFBUTTON2 with Enter
  // returns IDNO instead of IDYES.
  const std::vector<Case> cases = {
      {MB_OK, VK_RETURN, IDOK},        {MB_OK, VK_ESCAPE, IDOK},         {MB_OKCANCEL, VK_RETURN, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL}, {MB_YESNO, VK_RETURN, IDYES},  {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " key " + std::to_string(c.key));
    // Each case installs a fresh hook, which replaces the previous one that has already fired.
    AnswerWith<TMessageForm>([&](TMessageForm* f) { fake->KeyDown(f->Handle(), c.key); });
    EXPECT_EQ(MessageBox("Question?", "Tovalin", c.flags), c.expected);
    // The box must be hidden by the time MessageBox returns, not merely answered.
    EXPECT_EQ(OpenForm<TMessageForm>(), nullptr);
  }
}

TEST_F(DialogsTest, AYesNoBoxIgnoresEscapeAndClosingUntilAButtonIsChosen) {
  // Counts how many times the hook found the box open. Escape and a close request must each leave
  // it open, so the hook is called again with the next step.
  int step = 0;
  fake->SetIdleHook([&] {
    TMessageForm* f = OpenForm<TMessageForm>();
    if (!f) return false;
    switch (step++) {
      case 0:
        fake->KeyDown(f->Handle(), VK_ESCAPE);
        return true;
      case 1:
        fake->CloseRequest(f->Handle());
        return true;
      case 2: {
        TButton* no = f->ButtonFor(IDNO);
        // The click lands 5 pixels inside the No button's top-left corner, in the coordinates of
        // the button's own Left and Top.
        fake->Click(f->Handle(), platform::MouseButton::Left, no->Left() + 5, no->Top() + 5);
        return true;
      }
      default:
        return false;
    }
  });
  EXPECT_EQ(MessageBox("Really?", "Tovalin", MB_YESNO | MB_ICONWARNING), IDNO);
  // A value of exactly 3 proves that the box was open for the Escape, the close request and the
  // click, and for no further wait after the click.
  EXPECT_EQ(step, 3);
}

TEST_F(DialogsTest, AVeryLongWordWrapsInsteadOfWideningTheBoxPastTheScreen) {
  // The 300 'x' characters have no space to break at, so the label must split inside the word to
  // keep the box within 1024 pixels.
  const std::string path = "/home/user/" + std::string(300, 'x') + "/Settings.ini";
  int width = 0, height = 0, lineHeight = 0;
  std::string shown;
  AnswerWith<TMessageForm>([&](TMessageForm* f) {
    width = f->Width();
    height = f->TextLabel()->Height();
    lineHeight = text::FontLineHeight(f->TextLabel()->Font());
    shown = f->TextLabel()->Caption();
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  MessageBox("Unable to write to " + path, "Tovalin", MB_OK | MB_ICONERROR);
  EXPECT_LE(width, 1024);
  // The text must be at least three lines tall, which shows that it wrapped instead of widening
  // the box.
  EXPECT_GE(height, 3 * lineHeight);
  // Removing the inserted newlines must give back the exact message, so wrapping only adds line
  // breaks and never drops or changes characters.
  std::erase(shown, '\n');
  EXPECT_EQ(shown, "Unable to write to " + path);
}

TEST_F(DialogsTest, AButtonsAcceleratorLetterAnswersTheBox) {
  // "N" is the accelerator of the No button among Yes, No and Cancel, so the box returns IDNO
  // without Enter being pressed.
  AnswerWith<TMessageForm>([&](TMessageForm* f) { fake->Char(f->Handle(), "N"); });
  EXPECT_EQ(MessageBox("Save?", "Tovalin", MB_YESNOCANCEL), IDNO);
  // In an edit field the letter is text, not an accelerator.
  AnswerWith<TInputForm>([&](TInputForm* f) {
    fake->Char(f->Handle(), "oc");
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  EXPECT_EQ(InputBox("Caption", "Prompt", ""), "oc");
}

TEST_F(DialogsTest, TheMessageBoxIsCentredAndHonoursLineBreaks) {
  TMessageForm* seen = nullptr;
  int lines = 0, oneLine = 0;
  TRect bounds;
  std::string caption;
  AnswerWith<TMessageForm>([&](TMessageForm* f) {
    seen = f;
    bounds = f->BoundsRect();
    caption = f->Caption();
    lines = f->TextLabel()->Height();
    oneLine = text::FontLineHeight(f->TextLabel()->Font());
    EXPECT_NE(f->IconImage(), nullptr);
    EXPECT_TRUE(f->ButtonFor(IDOK)->Focused());
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  // The two CRLF separators give three lines, and the label height must be exactly three line
  // heights, so the CRs add no extra lines.
  MessageBox("Bind a hotkey.\r\nPush it twice,\r\nor once.", "Tovalin", MB_OK | MB_ICONINFORMATION);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(caption, "Tovalin");
  EXPECT_EQ(lines, 3 * oneLine);
  // The box is centred on the 1024x768 screen: a box 400 pixels wide would get Left = (1024 - 400)
  // / 2 = 312.
  EXPECT_EQ(bounds.Left, (1024 - bounds.Width()) / 2);
  EXPECT_EQ(bounds.Top, (768 - bounds.Height()) / 2);

  // ShowMessage: the application's title, one OK button.
  app->SetTitle("Title here");
  AnswerWith<TMessageForm>([&](TMessageForm* f) {
    caption = f->Caption();
    EXPECT_EQ(f->Buttons().size(), 1u);
    EXPECT_EQ(f->IconImage(), nullptr);
    // Space pressed and released on the focused OK button closes the box.
    fake->KeyDown(f->Handle(), VK_SPACE);
    fake->KeyUp(f->Handle(), VK_SPACE);
  });
  ShowMessage("Hello");
  EXPECT_EQ(caption, "Title here");
}

TEST_F(DialogsTest, AnUncaughtExceptionIsShownInTheMessageBoxAndTheLoopGoesOn) {
  // Installs the dialogs before the throwing form exists, since this test relies on an exception
  // escaping WndProc being shown in a message box rather than stopping the loop.
  InstallDialogs();
  struct Thrower : TForm {
    using TForm::TForm;
    void WndProc(TMessage& m) override {
      // Message WM_USER+1 throws while it is being dispatched; WM_USER+2 only counts, which shows
      // whether later queued messages still run.
      if (m.Msg == WM_USER + 1) throw EIniFileException("Unable to write to /opt/tovalin/Settings.ini");
      if (m.Msg == WM_USER + 2) ++handled;
      TForm::WndProc(m);
    }
    int handled = 0;
  };
  auto* f = app->CreateForm<Thrower>();
  f->Show();
  std::string text, caption;
  AnswerWith<TMessageForm>([&](TMessageForm* box) {
    text = box->TextLabel()->Caption();
    caption = box->Caption();
    fake->KeyDown(box->Handle(), VK_RETURN);
  });
  PostMessage(f->Handle(), WM_USER + 1);
  PostMessage(f->Handle(), WM_USER + 2);
  app->ProcessMessages();
  // The exception text is shown with a full stop added at the end.
  EXPECT_EQ(text, "Unable to write to /opt/tovalin/Settings.ini.");
  EXPECT_EQ(caption, "Tovalin");
  // The second message, posted before the throw, is still handled within the same ProcessMessages
  // call, so the exception did not empty the queue.
  EXPECT_EQ(f->handled, 1);
  PostMessage(f->Handle(), WM_USER + 2);
  app->ProcessMessages();
  EXPECT_EQ(f->handled, 2);
  EXPECT_FALSE(app->Terminated());
}

TEST_F(DialogsTest, OnlyOkHandsTheInputBackAndTheLayoutFollowsDialogUnits) {
  AnswerWith<TInputForm>([&](TInputForm* f) {
    EXPECT_TRUE(f->Edit()->Focused());
    // The initial value is selected, so typed text replaces it: "new text" over "old" gives "new
    // text", not "oldnew text".
    EXPECT_EQ(f->Edit()->SelText(), "old");
    fake->Char(f->Handle(), "new text");
    fake->KeyDown(f->Handle(), VK_RETURN);
  });
  std::string value = "old";
  EXPECT_TRUE(InputQuery("Input text", "Insert text there:", value));
  EXPECT_EQ(value, "new text");

  AnswerWith<TInputForm>([&](TInputForm* f) {
    fake->Char(f->Handle(), "typed");
    fake->KeyDown(f->Handle(), VK_ESCAPE);
  });
  // Escape makes InputQuery return false and leaves the variable as it was, even though text was
  // typed.
  EXPECT_FALSE(InputQuery("Input text", "Insert text there:", value));
  EXPECT_EQ(value, "new text");

  AnswerWith<TInputForm>([&](TInputForm* f) {
    fake->Char(f->Handle(), "typed");
    TButton* cancel = f->CancelButton();
    fake->Click(f->Handle(), platform::MouseButton::Left, cancel->Left() + 3, cancel->Top() + 3);
  });
  // Cancel makes InputBox return its default, which is empty here.
  EXPECT_EQ(InputBox("Input text", "Insert text there:", ""), "");

  // The layout in dialog units of the dialog's font.
  TInputForm* seen = nullptr;
  TSize du;
  TRect prompt, edit, ok, cancel, client;
  TRect bounds;
  int maxLength = 0;
  AnswerWith<TInputForm>([&](TInputForm* f) {
    seen = f;
    // Dialog units come from the font's average character size: one horizontal unit is cx/4 and
    // one vertical unit is cy/8. With cx = 7, for example, the client width of 180 units is
    // MulDiv(180, 7, 4) = 315 pixels.
    du = GetAveCharSize(f->Font());
    prompt = f->Prompt()->BoundsRect();
    edit = f->Edit()->BoundsRect();
    ok = f->OkButton()->BoundsRect();
    cancel = f->CancelButton()->BoundsRect();
    client = f->ClientRect();
    bounds = f->BoundsRect();
    maxLength = f->Edit()->MaxLength();
    EXPECT_TRUE(f->OkButton()->Default());
    EXPECT_TRUE(f->CancelButton()->Cancel());
    fake->KeyDown(f->Handle(), VK_ESCAPE);
  });
  std::string v = "";
  // The caption and prompt are non-ASCII UTF-8, and the layout must follow the same dialog-unit
  // rules for them.
  InputQuery("Текст для вставки", "Введите текст:", v);
  ASSERT_NE(seen, nullptr);
  ASSERT_GT(du.cx, 0);
  EXPECT_EQ(client.Width(), MulDiv(180, du.cx, 4));
  EXPECT_EQ(prompt.Left, MulDiv(8, du.cx, 4));
  EXPECT_EQ(prompt.Top, MulDiv(8, du.cy, 8));
  EXPECT_LE(prompt.Width(), MulDiv(164, du.cx, 4));
  EXPECT_EQ(edit.Left, prompt.Left);
  // The vertical gaps of 5 pixels below the prompt, 15 below the edit and 13 below the buttons are
  // fixed pixel counts that do not scale with the font.
  EXPECT_EQ(edit.Top, prompt.Bottom + 5);
  EXPECT_EQ(edit.Width(), MulDiv(164, du.cx, 4));
  EXPECT_EQ(ok.Top, edit.Bottom + 15);
  EXPECT_EQ(ok.Left, MulDiv(38, du.cx, 4));
  EXPECT_EQ(cancel.Left, MulDiv(92, du.cx, 4));
  EXPECT_EQ(ok.Width(), MulDiv(50, du.cx, 4));
  EXPECT_EQ(ok.Height(), MulDiv(14, du.cy, 8));
  EXPECT_EQ(cancel.Top, ok.Top);
  EXPECT_EQ(client.Height(), cancel.Bottom + 13);
  EXPECT_EQ(maxLength, 255);
  EXPECT_EQ(bounds.Left, (1024 - bounds.Width()) / 2);
}

TEST_F(DialogsTest, ALongPromptWrapsWithinTheDialog) {
  int promptWidth = 0, lineHeight = 0, promptHeight = 0, limit = 0;
  AnswerWith<TInputForm>([&](TInputForm* f) {
    promptWidth = f->Prompt()->Width();
    promptHeight = f->Prompt()->Height();
    lineHeight = text::FontLineHeight(f->Font());
    // The prompt may be at most 164 horizontal dialog units wide, the same as the edit box.
    limit = MulDiv(164, GetAveCharSize(f->Font()).cx, 4);
    fake->KeyDown(f->Handle(), VK_ESCAPE);
  });
  std::string v;
  InputQuery("Caption", "A prompt long enough that it has to wrap onto more than one line of the dialog", v);
  EXPECT_LE(promptWidth, limit);
  // A prompt wider than the limit has to use at least two lines.
  EXPECT_GE(promptHeight, 2 * lineHeight);
}

TEST_F(DialogsTest, TheSaveDialogPassesItsOptionsAndTakesTheChosenName) {
  auto* dlg = new TSaveDialog(app);
  dlg->SetTitle("Save Image");
  // The leading dot of the default extension is stripped before it reaches the platform, which
  // receives "jpg".
  dlg->SetDefaultExt(".jpg");
  // The filter alternates description and pattern between '|' separators, giving two pairs here.
  dlg->SetFilter("JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
  dlg->SetFileName("shot");
  dlg->SetInitialDir("/tmp");
  fake->QueueSaveDialogAnswer(std::string("/tmp/picture.jpg"));
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(dlg->FileName(), "/tmp/picture.jpg");
  ASSERT_EQ(fake->SaveDialogCalls().size(), 1u);
  const platform::SaveFileDialogOptions& o = fake->SaveDialogCalls()[0];
  EXPECT_EQ(o.title, "Save Image");
  EXPECT_EQ(o.defaultExt, "jpg");
  EXPECT_EQ(o.fileName, "shot");
  EXPECT_EQ(o.initialDir, "/tmp");
  using Filters = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(o.filters, (Filters{{"JPEG Image File (*.jpg)", "*.jpg"}, {"Bitmaps (*.bmp)", "*.bmp"}}));
  // Cancelled: false, the name stays.
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(dlg->FileName(), "/tmp/picture.jpg");

  // A description with no pattern after it is dropped. For "|*.x||", the empty description takes
  // its pattern's text, and the trailing empty pair is dropped.
  EXPECT_EQ(TSaveDialog::ParseFilter("A|*.a|B"), (Filters{{"A", "*.a"}}));
  EXPECT_EQ(TSaveDialog::ParseFilter(""), Filters{});
  EXPECT_EQ(TSaveDialog::ParseFilter("|*.x||"), (Filters{{"*.x", "*.x"}}));
}
