// Renders the message box, the input box and a popup menu, checks what each painted, and saves them
// as PNGs in the build's report folder (dialog_*.png) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/AppFixture.h"
#include "support/ReportDir.h"
#include "framework/Screen.h"
#include "framework/controls/TLabel.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/dialogs/TInputForm.h"
#include "framework/dialogs/TMessageForm.h"
#include "framework/dialogs/TPopupMenu.h"
#include "framework/graphics/TBitmap.h"

using namespace tv;

namespace {

// Pixels of the bitmap inside r that satisfy pred.
template <class Pred>
int CountPixels(const TBitmap& b, const TRect& r, Pred pred) {
  int n = 0;
  for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
    for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x)
      if (pred(b.PixelColor(x, y))) ++n;
  return n;
}

bool IsDark(TColor c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; }

// What a dialog painted, taken when it was saved.
struct Painted {
  int width = 0, height = 0;
  int dark = 0;        // text
  int face = 0;        // button face
  int window = 0;      // edit field background
  int highlight = 0;   // selected menu entry
};

Painted Measure(const TBitmap& b) {
  const TRect all{0, 0, b.Width(), b.Height()};
  return {b.Width(), b.Height(), CountPixels(b, all, IsDark),
          CountPixels(b, all, [](TColor c) { return c == ColorToRGB(clBtnFace); }),
          CountPixels(b, all, [](TColor c) { return c == ColorToRGB(clWindow); }),
          CountPixels(b, all, [](TColor c) { return c == ColorToRGB(clHighlight); })};
}

class DialogScreenshotTest : public tv::testing::AppFixture {
 protected:
  void TearDown() override {
    fake->SetIdleHook(nullptr);
    AppFixture::TearDown();
  }
  // Saves the first visible form of type T once the loop waits, then presses the key on it.
  template <class T>
  void SaveThenPress(const std::string& name, UINT key) {
    fake->SetIdleHook([this, name, key] {
      for (int i = 0; i < Screen->FormCount(); ++i) {
        auto* f = dynamic_cast<T*>(Screen->Forms(i));
        if (!f || !f->Visible()) continue;
        app->UpdateForms();
        const auto out = tv::testing::ReportDir() / ("dialog_" + name + ".png");
        saved = f->BackBuffer().SaveToPng(out.string());
        painted = Measure(f->BackBuffer());
        fake->KeyDown(f->Handle(), key);
        return true;
      }
      return false;
    });
  }
  bool saved = false;
  Painted painted;
};

}  // namespace

TEST_F(DialogScreenshotTest, DialogsPaint) {
  SaveThenPress<TMessageForm>("message", VK_RETURN);
  MessageBox("Bind a hotkey what do you want.\r\nIf you want to do a fullscreen screenshot then push your hotkey "
             "twice,\r\nOtherwise push it once and choose screen square for screenshot.",
             "Tovalin", MB_OKCANCEL | MB_ICONINFORMATION);
  EXPECT_TRUE(saved);
  // Three lines of text and two buttons on the face.
  EXPECT_GT(painted.width, 300);
  EXPECT_GT(painted.dark, 600);
  EXPECT_GT(painted.face, painted.width * painted.height / 2);

  saved = false;
  SaveThenPress<TInputForm>("input", VK_ESCAPE);
  std::string value = "some text";
  InputQuery("Input text", "Insert text there:", value);
  EXPECT_TRUE(saved);
  // The prompt, the buttons' captions and the text in a white field.
  EXPECT_GT(painted.dark, 150);
  EXPECT_GT(painted.window, 1000);

  saved = false;
  auto* owner = app->CreateForm<TForm>();
  auto* menu = new TPopupMenu(owner);
  for (const char* caption : {"Check Updates", "-", "Exit"}) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  menu->Items()->Items(0)->SetDefault(true);
  int hotHighlight = 0, hotArea = 0;
  fake->SetIdleHook([&] {
    TPopupMenuForm* f = menu->PopupForm();
    if (!f || saved) return false;
    f->SetHotIndex(2);
    app->UpdateForms();
    const auto out = tv::testing::ReportDir() / "dialog_menu.png";
    saved = f->BackBuffer().SaveToPng(out.string());
    painted = Measure(f->BackBuffer());
    // The hot entry is highlighted across its row, and only there.
    const TRect hot = f->EntryRect(2);
    hotHighlight = CountPixels(f->BackBuffer(), hot, [](TColor c) { return c == ColorToRGB(clHighlight); });
    hotArea = hot.Width() * hot.Height();
    fake->KeyDown(f->Handle(), VK_ESCAPE);
    return true;
  });
  menu->Popup(100, 100);
  EXPECT_TRUE(saved);
  EXPECT_GT(hotArea, 0);
  EXPECT_GT(hotHighlight, hotArea / 2);
  EXPECT_LE(painted.highlight, hotArea);
  EXPECT_GT(painted.dark, 100);  // the other captions
}
