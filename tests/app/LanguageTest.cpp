// The interface language: the switch relabels the main window, the help box and the messages read
// it when they show; the link label in "About us".
#include <gtest/gtest.h>

#include <array>

#include "app/EditorFixture.h"
#include "controls/acSlider.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TGroupBox.h"
#include "framework/dialogs/TPopupMenu.h"
#include "net/ServiceContract.h"
#include "tray/TrayIcon.h"

namespace tv::testing {
namespace {

// FormsCreated hooks the slider's change event, so changes counts each change it fires.
class Language : public EditorFixture {
 protected:
  void FormsCreated() override {
    Form1->sSlider1->OnSliderChange = [this](TObject*) { ++changes; };
  }
  // An ASSERT failure here returns only from this helper; the calling test goes on.
  void ShowSettings() {
    ClickControl(Form1->ToolButton12);
    ASSERT_TRUE(Form1->sGroupBox1->Showing());
  }
  struct Row {
    TControl* control;
    const char* english;
    const char* russian;
  };
  // Each row gives a control with its English and Russian caption; ExpectCaptions checks all
  // fourteen.
  std::array<Row, 14> Table() const {
    return {{
        {Form1->ToolButton1, "Pen", "Карандаш"},
        {Form1->ToolButton2, "Line", "Линия"},
        {Form1->ToolButton3, "Text", "Текст"},
        {Form1->sLabel3, "Color", "Цвет"},
        {Form1->ToolButton11, "Undo", "Отменить"},
        {Form1->ToolButton4, "Send Image", "Отправить"},
        {Form1->ToolButton14, "Save Image", "Сохранить"},
        {Form1->sGroupBox1, "Settings", "Настройки"},
        {Form1->sLabel1, "Hotkey", "Клавиша"},
        {Form1->sLabel2, "Language", "Язык"},
        {Form1->sButton1, "Help", "Помощь"},
        {Form1->sGroupBox2, "About us", "О нас"},
        {Form1->sLabel4, "Close to tray", "Закрывать в трей"},
        {Form1->sLabel5, "Autorun", "Автозапуск"},
    }};
  }
  void ExpectCaptions(bool english) {
    for (const Row& r : Table())
      EXPECT_EQ(r.control->Caption(), english ? r.english : r.russian) << r.control->Name();
    ExpectMenu(english);
  }
  void ExpectMenu(bool english) {
    EXPECT_EQ(Form1->C1->Caption(), english ? "Check Updates" : "Проверить обновления");
    EXPECT_EQ(Form1->E1->Caption(), english ? "Exit" : "Выход");
  }
  // Clicks Help and expects exactly one box, titled Tovalin; with no box it returns "", so the
  // caller's comparison also fails and shows the text expected.
  std::string HelpText() {
    const auto boxes = Boxes([&] { ClickControl(Form1->sButton1); });
    EXPECT_EQ(boxes.size(), 1u);
    if (boxes.empty()) return "";
    EXPECT_EQ(boxes[0].first, "Tovalin");
    return boxes[0].second;
  }
  int changes = 0;
};

// The ON caption is EN and OFF is RU, so SliderOn being true at startup means English.
TEST_F(Language, TheSwitchIsConfiguredForTheLanguage) {
  TsSlider* s = Form1->sSlider1;
  EXPECT_EQ(s->Parent(), Form1->sGroupBox1);
  EXPECT_EQ(s->BoundsRect(), (TRect{96, 48, 153, 69}));
  EXPECT_EQ(s->SliderCaptionOn(), "EN");
  EXPECT_EQ(s->SliderCaptionOff(), "RU");
  EXPECT_EQ(s->FontOn().Name(), "MS Sans Serif");
  EXPECT_EQ(s->FontOn().Height(), -11);
  EXPECT_EQ(s->FontOn().Color(), clWindowText);
  EXPECT_EQ(s->SkinData().SkinSection(), "PANEL_LOW");
  EXPECT_FALSE(s->BoundLabel().Active());
  EXPECT_TRUE(s->SliderOn());
}

TEST_F(Language, FlippingTheSwitchRelabelsEveryCaptionAndBack) {
  ShowSettings();
  for (const Row& r : Table()) EXPECT_EQ(r.control->Caption(), r.english);
  EXPECT_EQ(Form1->C1->Caption(), "Check updates");  // as FormCreate captions it
  ClickControl(Form1->sSlider1);
  EXPECT_FALSE(Form1->sSlider1->SliderOn());
  // One click fires exactly one change.
  EXPECT_EQ(changes, 1);
  ExpectCaptions(false);
  EXPECT_EQ(HelpText(),
            "Установите удобную для Вас горячую клавишу.\r\n"
            "Если Вы хотите сделать скриншот всего экрана, нажмите клавишу дважды,\r\n"
            "Или нажмите лишь один раз и выберите область, которую хотите скриншотнуть.");

  // Back in English the menu reads "Check Updates" with a capital U, unlike the caption FormCreate
  // gave it.
  ClickControl(Form1->sSlider1);
  EXPECT_TRUE(Form1->sSlider1->SliderOn());
  ExpectCaptions(true);
  EXPECT_EQ(HelpText(),
            "Bind a hotkey what do you want.\r\n"
            "If you want to do a fullscreen screenshot then push your hotkey twice,\r\n"
            "Otherwise push it once and choose screen square for screenshot.");
}

// The language is set without a click and C1's caption is overwritten, so only the tray click can
// be what restores the menu's captions in Russian.
TEST_F(Language, TheTrayClickCaptionsTheMenuInTheCurrentLanguage) {
  Form1->sSlider1->SetSliderOn(false);
  Form1->C1->SetCaption("x");
  ASSERT_TRUE(fake->TrayNotify(Form1->TrayIcon1->TrayId(), WM_LBUTTONDOWN));
  ASSERT_TRUE(fake->TrayNotify(Form1->TrayIcon1->TrayId(), WM_LBUTTONUP));
  app->ProcessMessages();
  fake->AdvanceClock(1000);
  app->ProcessMessages();
  ExpectMenu(false);
}

// The box's text is chosen when it shows. Saving under /proc fails and opens an error box; the
// idle hook returns false until that box exists, then flips to English while it is open, reads the
// text and closes the box with Enter.
TEST_F(Language, AMessageShownWhileRussianStaysRussian) {
  Form1->sSlider1->SetSliderOn(false);
  // The picture gets a 40x30 bitmap and CaptureArrived is called, so the save has a picture to
  // write.
  Form1->Image1->Picture()->SetBitmap(TBitmap(40, 30));
  Form1->CaptureArrived();
  fake->QueueSaveDialogAnswer("/proc/tovalin-shot.jpg");
  std::string shown;
  fake->SetIdleHook([&] {
    auto* f = OpenForm<TMessageForm>();
    if (!f) return false;
    Form1->sSlider1->SetSliderOn(true);  // flipped while the box is open
    shown = f->TextLabel()->Caption();
    fake->KeyDown(f->Handle(), VK_RETURN);
    return true;
  });
  ClickControl(Form1->ToolButton14);
  fake->SetIdleHook(nullptr);
  EXPECT_EQ(shown, "Ошибка сохранения файла #1");
}

// Hovering adds the underline and leaving takes it away, while bold stays throughout; a click
// opens the service's address.
TEST_F(Language, TheLinkUnderlinesUnderTheMouseAndOpensTheService) {
  ShowSettings();
  TLabel* link = Form1->sLabel6;
  EXPECT_EQ(link->Caption(), ServiceBaseUrl());
  EXPECT_EQ(link->Cursor(), crHandPoint);
  EXPECT_EQ(link->Font().Name(), "Tahoma");
  EXPECT_TRUE(link->Font().Style() & fsBold);
  const TPoint p = AtControl(link);
  fake->MouseMove(Form1->Handle(), p.X, p.Y);
  app->ProcessMessages();
  EXPECT_TRUE(link->Font().Style() & fsUnderline);
  EXPECT_TRUE(link->Font().Style() & fsBold);
  // (5,100) is a point away from the link, so the mouse leaves it.
  fake->MouseMove(Form1->Handle(), 5, 100);
  app->ProcessMessages();
  EXPECT_FALSE(link->Font().Style() & fsUnderline);
  EXPECT_TRUE(link->Font().Style() & fsBold);
  ClickControl(link);
  EXPECT_EQ(fake->OpenedUrls(), std::vector<std::string>{ServiceBaseUrl()});
  // Flipping the language leaves the address as it is.
  Form1->sSlider1->SetSliderOn(false);
  EXPECT_EQ(link->Caption(), ServiceBaseUrl());
}

}  // namespace
}  // namespace tv::testing
