// Program entry: --help and --version are answered without a display; otherwise the Qt platform,
// the application titled "Tovalin", the main window, the overlay, then the message loop until the
// application ends. A failure before the loop runs is shown in the error box and ends the program
// with status 1.
#include <cstdio>

#include "Tovalin/CommandLine.h"
#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "framework/Application.h"
#include "framework/dialogs/Dialogs.h"
#include "net/ServiceContract.h"
#include "platform/Platform.h"
#include "platform/qt/QtPlatform.h"

using namespace tv;

int main(int argc, char** argv) {
  if (const auto code = AnswerInfoOption(argc, argv, stdout)) return *code;
  ConfigureServiceBaseUrl(argc, argv);
  platform::SetPlatform(platform::CreateQtPlatform(argc, argv));
  int status = 0;
  {
    TApplication application;
    Application->Initialize();
    Application->SetTitle("Tovalin");
    InstallDialogs();
    status = Application->RunProgram([] {
      Application->CreateForm<TForm1>(&Form1);
      Application->CreateForm<TForm2>(&Form2);
    });
  }
  platform::SetPlatform(nullptr);
  return status;
}
