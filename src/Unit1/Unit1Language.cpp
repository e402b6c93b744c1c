// The interface language: the caption table of the main window, the help text, and the switch's
// changing handler that relabels the window.
#include <array>

#include "Unit1/Unit1.h"
#include "controls/acSlider.h"
#include "framework/Application.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TGroupBox.h"
#include "framework/controls/TLabel.h"
#include "framework/controls/TToolBar.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/dialogs/TPopupMenu.h"

namespace tv {

namespace {

constexpr const char* kHelpEnglish =
    "Bind a hotkey what do you want.\r\n"
    "If you want to do a fullscreen screenshot then push your hotkey twice,\r\n"
    "Otherwise push it once and choose screen square for screenshot.";
constexpr const char* kHelpRussian =
    "Установите удобную для Вас горячую клавишу.\r\n"
    "Если Вы хотите сделать скриншот всего экрана, нажмите клавишу дважды,\r\n"
    "Или нажмите лишь один раз и выберите область, которую хотите скриншотнуть.";

}  // namespace

void TForm1::SetInterfaceLanguage(bool english) {
  struct Row {
    TControl* control;
    const char* english;
    const char* russian;
  };
  const std::array<Row, 14> controls{{
      {ToolButton1, "Pen", "Карандаш"},
      {ToolButton2, "Line", "Линия"},
      {ToolButton3, "Text", "Текст"},
      {sLabel3, "Color", "Цвет"},
      {ToolButton11, "Undo", "Отменить"},
      {ToolButton4, "Send Image", "Отправить"},
      {ToolButton14, "Save Image", "Сохранить"},
      {sGroupBox1, "Settings", "Настройки"},
      {sLabel1, "Hotkey", "Клавиша"},
      {sLabel2, "Language", "Язык"},
      {sButton1, "Help", "Помощь"},
      {sGroupBox2, "About us", "О нас"},
      {sLabel4, "Close to tray", "Закрывать в трей"},
      {sLabel5, "Autorun", "Автозапуск"},
  }};
  for (const Row& row : controls) row.control->SetCaption(english ? row.english : row.russian);
  CaptionTrayMenu(english, "Check Updates");
  // Our note beside the hot-key list follows the language too.
  HotKeyTakenLabel->SetCaption(HotKeyTakenText(english));
}

const char* TForm1::HotKeyTakenText(bool english) {
  return english ? "Taken by another program" : "Занята другой программой";
}

// Runs before the switch changes: on now means Russian next.
void TForm1::sSlider1Changing(TObject*, bool&) { SetInterfaceLanguage(!sSlider1->SliderOn()); }

void TForm1::sButton1Click(TObject*) {
  MessageBox(sSlider1->SliderOn() ? kHelpEnglish : kHelpRussian, Application->Title(), MB_OK);
}

}  // namespace tv
