// Forms and popup menus in the program's dark skin: the frame's measurements and pictures from
// "FORM", "FORMTITLE" and the title-bar images, the menu's icon column and item colours, and the
// classic look coming back when the skin goes.
#include <gtest/gtest.h>

#include <string>

#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/FrameLook.h"
#include "framework/dialogs/TPopupMenu.h"
#include "framework/graphics/TBitmap.h"
#include "skin/DarkMetroSkin.h"
#include "skin/sFormFrame.h"
#include "skin/sSkinManager.h"

using namespace tv;

namespace {

TColor ToColor(std::uint32_t argb) {
  return static_cast<TColor>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

class FormFrameSkinTest : public tv::testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    owner = Create<TForm>(app);
    manager = Create<TsSkinManager>(owner);
    manager->SetSkinDirectory("/nonexistent-skins");
    AddDarkMetroSkin(*manager);
  }
  void TearDown() override {
    delete owner;
    AppFixture::TearDown();
  }
  TForm* Shown(TFormBorderStyle style = bsSingle) {
    auto* f = Create<TForm>(app);
    f->SetBorderStyle(style);
    f->SetClientWidth(200);
    f->SetClientHeight(100);
    f->Show();
    app->ProcessMessages();
    return f;
  }
  TColor FramePixel(TForm* f, int x, int y) const { return ToColor(fake->LastFrameImage(f->Handle()).At(x, y)); }

  TForm* owner = nullptr;
  TsSkinManager* manager = nullptr;
};

}  // namespace

TEST_F(FormFrameSkinTest, TheSkinsFrameIsMeasuredByItsGlobalInformation) {
  TForm* f = Shown();
  const TColor ownColor = f->Color();
  EXPECT_EQ(f->Width(), 206);  // classic until the skin comes
  manager->SetSkinName(kDarkMetroSkinName);
  ASSERT_TRUE(errors.empty()) << errors.front();

  // BORDERWIDTH 6 and TITLEHEIGHT 32 around the same client area.
  EXPECT_EQ(f->ClientWidth(), 200);
  EXPECT_EQ(f->ClientHeight(), 100);
  EXPECT_EQ(f->Width(), 212);
  EXPECT_EQ(f->Height(), 138);
  EXPECT_EQ(fake->Window(f->Handle())->frame, (platform::Insets{6, 32, 6, 6}));
  // The buttons are the size of a frame of "BICONCLOSE" (three 26 x 20 frames), centred in the bar.
  const TFrameLayout l = f->FrameLayout();
  ASSERT_EQ(l.Buttons.size(), 3u);
  EXPECT_EQ(l.Buttons[0].Rect, (TRect{180, 9, 212 - 6, 29}));
  EXPECT_EQ(l.Buttons[1].Rect.Right, l.Buttons[0].Rect.Left);
  // The client area takes the "FORM" colour and the skin's text colour.
  EXPECT_EQ(f->Color(), 0x232323);
  EXPECT_EQ(f->Font().Color(), 0xADADAD);
  // A borderless form is left alone.
  TForm* bare = Shown(bsNone);
  EXPECT_EQ(bare->Width(), 200);
  EXPECT_EQ(bare->Color(), ownColor);

  // Without the skin the classic frame and the form's own colours come back.
  manager->SetActive(false);
  EXPECT_EQ(f->Width(), 206);
  EXPECT_EQ(f->ClientWidth(), 200);
  EXPECT_EQ(f->Color(), ownColor);
  EXPECT_EQ(f->Font().Color(), clWindowText);
}

TEST_F(FormFrameSkinTest, TheTitleBarShowsActivationAndHotButtonsInTheSkinsColours) {
  manager->SetSkinName(kDarkMetroSkinName);
  TForm* f = Shown();
  f->SetCaption("Tovalin");
  app->ProcessMessages();
  ASSERT_TRUE(f->Active());
  // Active: "FORMTITLE" hot colour, the border mask's active frame (accent edge).
  EXPECT_EQ(FramePixel(f, 100, 8), 0x141414);
  EXPECT_EQ(FramePixel(f, 0, 60), 0xE2A11B);
  EXPECT_EQ(FramePixel(f, 6, 60), 0x232323) << "the border inside its edge is the form's colour";
  // The caption in the hot text colour somewhere in its place.
  int captionPixels = 0;
  const TRect text = f->FrameLayout().CaptionText;
  for (int y = text.Top; y < text.Bottom; ++y)
    for (int x = text.Left; x < text.Left + 60; ++x)
      if (FramePixel(f, x, y) == 0xFFBB3B) ++captionPixels;
  EXPECT_GT(captionPixels, 5);
  // A button at rest shows the bar through its transparent background.
  const TRect close = f->FrameLayout().Buttons[0].Rect;
  EXPECT_EQ(FramePixel(f, close.Left + 1, close.Top + 1), 0x141414);

  // Hot close button: its red frame.
  fake->MouseMove(f->Handle(), close.Left + 2 - f->FrameLeft(), close.Top + 2 - f->FrameTop());
  app->ProcessMessages();
  EXPECT_EQ(FramePixel(f, close.Left + 1, close.Top + 1), 0x1C2BC4);

  // Inactive: "FORMTITLE" normal colour and the quiet edge.
  fake->Activate(0);
  app->ProcessMessages();
  EXPECT_EQ(FramePixel(f, 100, 8), 0x525252);
  EXPECT_EQ(FramePixel(f, 0, 60), 0x3C3C3C);
}

TEST_F(FormFrameSkinTest, PopupMenusHaveTheIconColumnAndTheSkinsItemColours) {
  manager->SetSkinName(kDarkMetroSkinName);
  auto* menu = Create<TPopupMenu>(owner);
  for (const char* caption : {"Check Updates", "-", "Exit"}) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  auto* form = Create<TPopupMenuForm>(owner, menu);
  form->SetHotIndex(2);
  TMenuPaintInfo info = form->PaintInfo();
  TBitmap picture(info.Client.Width(), info.Client.Height(), pf32bit);
  MenuLook().Paint(picture, info);
  const platform::PixelBuffer px = picture.ToPixelBuffer();
  auto at = [&](int x, int y) { return ToColor(px.At(x, y)); };

  // The icon column: "ICOLINE" runs left to right from 0x232323 to 0x363636.
  const TRect first = info.Items[0].Rect;
  const int y = first.Top + 2;
  const TColor left = at(first.Left, y);
  const TColor right = at(first.Left + info.Gutter - 1, y);
  EXPECT_LE(left & 0xFF, 0x26);
  EXPECT_GE(right & 0xFF, 0x33);
  EXPECT_LT(left & 0xFF, right & 0xFF);
  // The hot item in "MENUITEM"'s hot colour, the others on the window colour.
  const TRect hot = info.Items[2].Rect;
  EXPECT_EQ(at(hot.Right - 3, hot.Top + 2), 0xE2A11B);
  EXPECT_EQ(at(first.Right - 3, first.Top + 2), 0x4D4D4D);
  // The separator is a line of "MENULINE".
  const TRect line = info.Items[1].Rect;
  EXPECT_EQ(at(line.Left + info.Gutter + 10, line.Top + line.Height() / 2), 0x232323);

  // Without the skin the classic menu paints again.
  manager->SetActive(false);
  MenuLook().Paint(picture, info);
  EXPECT_EQ(ToColor(picture.ToPixelBuffer().At(hot.Right - 3, hot.Top + 2)), ColorToRGB(clHighlight));
  delete form;
}

TEST_F(FormFrameSkinTest, AFormDestroyingItsManagerIsNotResizedOnItsWayOut) {
  auto* form = Create<TForm>(app);
  form->SetBorderStyle(bsSingle);
  auto* own = Create<TsSkinManager>(form);
  delete manager;  // the fixture's: this one becomes the default
  manager = nullptr;
  own->SetIsDefault(true);
  AddDarkMetroSkin(*own);
  own->SetSkinName(kDarkMetroSkinName);
  form->Show();
  app->ProcessMessages();
  ASSERT_EQ(form->FrameLeft(), 6);
  std::vector<std::string> resized;
  form->OnResize = [&](TObject*) { resized.push_back(form->HasState(csDestroying) ? "going" : "alive"); };
  TForm* other = Shown();
  delete form;
  EXPECT_TRUE(resized.empty());
  // The others take the classic frame back.
  EXPECT_EQ(other->FrameLeft(), TForm::kFrameWidth);
}
