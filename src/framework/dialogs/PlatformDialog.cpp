/*
 * Runs a platform dialog with an owner window chosen from the active form, else the main form. A
 * matching enabled form is disabled for the duration. A scope object re-enables it on every exit,
 * including an exception. The call runs inside the Application's platform modal loop when there is
 * an Application.
 */
#include "framework/dialogs/PlatformDialog.h"

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/Screen.h"

namespace tv {

void RunPlatformDialog(const std::function<void(HWND owner)>& call) {
  HWND owner = 0;
  if (Screen && Screen->ActiveForm())
    owner = Screen->ActiveForm()->Handle();
  else if (Application && Application->MainForm())
    owner = Application->MainForm()->Handle();
  struct OwnerDisabled {
    TForm* form = nullptr;
    ComponentGuard guard{nullptr};
    ~OwnerDisabled() {
      // Re-enables only a form this call disabled and that still exists; a form that was already
      // disabled stays disabled.
      if (form && guard) form->SetEnabled(true);
    }
  } disabled;
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (TForm* f = Screen->Forms(i); f->Handle() == owner && f->Enabled()) {
        disabled.form = f;
        disabled.guard = ComponentGuard(f);
        f->SetEnabled(false);
      }
  auto run = [&] { call(owner); };
  if (Application)
    Application->RunPlatformModal(run);
  else
    run();
}

}  // namespace tv
