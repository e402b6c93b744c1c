#pragma once
// The skinned look: the second TLook. A control paints skinned when its skin data is bound to a
// section of the skin, and with the classic primitives otherwise. Plain framework controls whose
// class is in the manager's ThirdParty lists get skin data of their own kind on first paint.
#include <string>

#include "framework/controls/Look.h"
#include "skin/sCommonData.h"

namespace tv {

class TsSkinLook : public TClassicLook {
 public:
  // Paints the control's cache (repainted first when stale) and copies it to the canvas.
  bool PaintFace(TCanvas& canvas, TControl& control, int state) override;
  void ControlCaption(TCanvas& canvas, TControl& control, const std::string& text, TRect r, UINT format, int state,
                      TColor color) override;
  // The GLOBALINFO box glyph of the mark, frame by state, over the control's face.
  bool PaintCheckBox(TCanvas& canvas, TControl& control, const TRect& box, TCheckMark mark, int state) override;
  // A skinned push button shows focus by its hot look.
  bool ShowsFocus(TControl& control) override;
};

// The skin data the skinned look paints the control with: the control's own, or adapter data
// attached to a plain control of a ThirdParty class (while the default manager skins third-party
// controls); nullptr for neither.
TsCommonData* SkinDataFor(TControl& control);

// The kind a plain control of the class is skinned as through the lists; -1 when no list names it.
// A tool button takes "TOOLBUTTON" when its tool bar's class is listed.
int ThirdPartyKind(const TacThirdPartyList& lists, const std::string& className, const std::string& parentClassName);

// The skinned look is installed while a skin manager exists.
void AddSkinLookUser();
void ReleaseSkinLookUser();

}  // namespace tv
