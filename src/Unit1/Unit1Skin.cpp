// The main window's skin manager: the program's own dark skin, stored in the program.
#include "Unit1/Unit1.h"
#include "skin/DarkMetroSkin.h"
#include "skin/sSkinManager.h"

namespace tv {

void TForm1::CreateSkinManager() {
  sSkinManager1 = Create<TsSkinManager>(this);
  sSkinManager1->SetName("sSkinManager1");
  // As when read from stored properties: the skin loads now and is applied when the window's
  // loading ends, so that applying it reaches the window and every control on it.
  sSkinManager1->BeginLoading();
  sSkinManager1->Effects().AllowGlowing = false;
  AddDarkMetroSkin(*sSkinManager1);
  sSkinManager1->SetSkinName(kDarkMetroSkinName);
}

}  // namespace tv
