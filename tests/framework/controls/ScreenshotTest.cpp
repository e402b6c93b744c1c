// Renders a plain form with a few of each control, checks what was painted, and saves it as a PNG in
// the build's report folder (controls_form.png) to look at.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <filesystem>
#include <string>

#include "framework/controls/ControlsFixture.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TCheckBox.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TGroupBox.h"
#include "framework/controls/TImage.h"
#include "framework/controls/TLabel.h"
#include "framework/controls/TPanel.h"
#include "framework/controls/TScrollBox.h"
#include "framework/controls/TSpeedButton.h"
#include "framework/controls/TToolBar.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/CanvasSupport.h"
#include "framework/graphics/TCanvas.h"
#include "support/ReportDir.h"

using namespace tv;

namespace {

// The family the font resolves to is installed, and it is the one painting gets.
void ExpectInstalled(const TFont& font) {
  // The family the font resolves to is checked against Qt's font database.
  const QString family = QString::fromStdString(font.ResolvedFamily());
  EXPECT_TRUE(QFontDatabase::hasFamily(family)) << font.ResolvedFamily();
  // QFontInfo reports the family Qt actually matched for the font, so this catches a silent
  // fallback to another family.
  EXPECT_EQ(QFontInfo(canvas_detail::QFontOf(font)).family(), family) << font.Name();
}

template <class T>
T* Put(TWinControl* parent, TComponent* owner, int left, int top, int width, int height, const std::string& caption = "") {
  // The control is owned by owner and parented to parent, which can differ, as the group box
  // children below show. The caption is set only when it is non-empty.
  auto* c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

class ScreenshotTest : public tv::testing::ControlsFixture {};

}  // namespace

TEST_F(ScreenshotTest, APlainFormWithControlsPaints) {
  form->SetClientWidth(741);
  form->SetClientHeight(300);
  form->SetCaption("Tovalin");

  auto* bar = new TToolBar(form);
  bar->SetParent(form);
  bar->SetButtonWidth(75);
  bar->SetButtonHeight(21);
  bar->SetShowCaptions(true);
  TFont bold = bar->Font();
  bold.SetStyle(fsBold);
  bar->SetFont(bold);
  // Each caption is preceded by a separator, so the bar holds separator and check-button pairs in
  // the order they were parented.
  for (const char* caption : {"Pen", "Line", "Text", "Undo", "Send Image"}) {
    auto* sep = new TToolButton(form);
    sep->SetParent(bar);
    sep->SetStyle(tbsSeparator);
    auto* b = new TToolButton(form);
    b->SetParent(bar);
    b->SetStyle(tbsCheck);
    b->SetCaption(caption);
  }
  // When buttons are counted in the order they were parented, separators included, index 3 is the
  // check button captioned "Line".
  bar->Buttons(3)->SetDown(true);

  auto* box = Put<TScrollBox>(form, form, 0, 29, 540, 271);
  auto* image = new TImage(form);
  image->SetParent(box);
  image->SetAutoSize(true);
  TBitmap* pic = image->Picture()->Bitmap();
  pic->SetSize(700, 400);
  TCanvas& c = pic->Canvas();
  // There are twenty 20-pixel bands. The red channel rises as 40 + y/3, from 40 at the top band to
  // 40 + 380/3 = 166 at the last one.
  for (int y = 0; y < 400; y += 20) {
    c.Brush().SetColor(RGB(40 + y / 3, 90, 160));
    c.FillRect({0, y, 700, y + 20});
  }
  c.Pen().SetColor(clRed);
  c.Pen().SetWidth(3);
  c.MoveTo(10, 10);
  c.LineTo(100, 50);
  c.Brush().SetColor(clWhite);
  c.Font().SetColor(clRed);
  c.TextOut(20, 60, "Annotated text");
  // This signals the picture after drawing straight onto its bitmap canvas.
  image->Picture()->Changed();
  // The image is 700 by 400 in a 540 by 271 box, so there is vertical room to scroll 10 pixels.
  box->VertScrollBar().SetPosition(10);

  auto* group = Put<TGroupBox>(form, form, 553, 29, 161, 180, "Settings");
  Put<TLabel>(group, form, 8, 24, 40, 13, "Hotkey");
  auto* combo = Put<TComboBox>(group, form, 56, 19, 40, 21);
  for (const char* k : {"F4", "F5", "F6", "F7"}) combo->Items().Add(k);
  combo->SetItemIndex(3);
  Put<TButton>(group, form, 96, 19, 57, 21, "Help");
  Put<TLabel>(group, form, 8, 80, 80, 13, "Close to tray");
  Put<TCheckBox>(group, form, 114, 76, 20, 18)->SetChecked(true);
  Put<TLabel>(group, form, 8, 104, 80, 13, "Autorun");
  Put<TCheckBox>(group, form, 114, 103, 20, 18);
  auto* about = Put<TGroupBox>(group, form, 0, 128, 161, 52, "About us");
  auto* link = Put<TLabel>(about, form, 16, 24, 128, 16, "localhost:8080");
  TFont linkFont = link->Font();
  linkFont.SetName("Tahoma");
  linkFont.SetHeight(-13);
  linkFont.SetStyle(fsBold | fsUnderline);
  linkFont.SetColor(clBlue);
  link->SetFont(linkFont);

  auto* panel = Put<TPanel>(form, form, 553, 215, 161, 75, "Panel");
  auto* edit = Put<TEdit>(panel, form, 8, 8, 145, 21);
  // The text mixes multi-byte Cyrillic, ASCII and a euro sign, so the selection is set in
  // characters. Start 8 skips "Привет, " and length 4 selects "edit".
  edit->SetText("Привет, edit €");
  edit->SetFocus();
  edit->SetSelStart(8);
  edit->SetSelLength(4);
  auto* speed = Put<TSpeedButton>(panel, form, 8, 40, 60, 25, "Speed");
  // Group index 1 is set before SetDown(true).
  speed->SetGroupIndex(1);
  speed->SetDown(true);

  // The form is painted before the back buffer is saved and sampled.
  app->ProcessMessages();
  const std::filesystem::path out = tv::testing::ReportDir() / "controls_form.png";
  ASSERT_TRUE(form->BackBuffer().SaveToPng(out.string()));
  std::printf("screenshot: %s\n", out.c_str());

  // Text was drawn with a font that exists here.
  ExpectInstalled(link->Font());
  ExpectInstalled(bar->Font());
  // The presented image is what was painted: the group box frame, the check box's white box,
  // and dark caption pixels on the "Help" button.
  EXPECT_EQ(ShownAt(group, 0, 30), ColorToRGB(clBtnShadow));
  // The offset (3, 5) from the check box's corner at (114, 76) lands inside its white box.
  EXPECT_EQ(ShownAt(group, 114 + 3, 76 + 5), ColorToRGB(clWindow));
  int dark = 0;
  // The scan covers the Help button's rectangle, x from 96 to 153 and y from 19 to 40. A pixel
  // counts as dark when its summed RGB is below 200.
  for (int y = 19; y < 40; ++y)
    for (int x = 96; x < 153; ++x)
      if (const TColor px = ShownAt(group, x, y); GetRValue(px) + GetGValue(px) + GetBValue(px) < 200) ++dark;
  EXPECT_GT(dark, 10);
}
