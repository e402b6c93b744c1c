/*
 * Supplies the skinned painting look. Each paint hook first asks SkinDataFor for the control's
 * skin data, and falls back to the classic look or returns false when there is none or it is not
 * skinned. Skin data comes from the control itself, or is created once and attached as adapter
 * data when the control's class is listed for third-party skinning. One process-wide look object
 * is installed when the first user registers and removed when the last one leaves.
 */
#include "skin/sSkinLook.h"

#include <algorithm>

#include "framework/WinControl.h"
#include "skin/sMaskPaint.h"
#include "skin/sSkinPaint.h"

namespace tv {

namespace {

// The list holds names separated by CR or LF. Each name is trimmed of spaces and compared
// case-sensitively, and empty lines never match. Example: "TFoo\r\n TBar " matches "TBar".
bool Listed(const std::string& list, const std::string& name) {
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t end = list.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(pos, end - pos);
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (!item.empty() && item == name) return true;
    pos = end + 1;
  }
  return false;
}

// Count of registered users; the look is installed on the 0 to 1 step and removed on the 1 to 0
// step.
int g_lookUsers = 0;

TsSkinLook& SkinLook() {
  static TsSkinLook look;
  return look;
}

}  // namespace

int ThirdPartyKind(const TacThirdPartyList& l, const std::string& className, const std::string& parentClassName) {
  // A tool button is decided by its parent's class alone. Every other class takes the kind of the
  // first list in table order that names it.
  if (className == "TToolButton") return Listed(l.ThirdToolBar, parentClassName) ? COC_TsToolButton : -1;
  const std::pair<const std::string*, int> table[] = {
      {&l.ThirdEdits, COC_TsEdit},           {&l.ThirdButtons, COC_TsButton},
      {&l.ThirdBitBtns, COC_TsBitBtn},       {&l.ThirdCheckBoxes, COC_TsCheckBox},
      {&l.ThirdGroupBoxes, COC_TsGroupBox},  {&l.ThirdPanels, COC_TsPanel},
      {&l.ThirdComboBoxes, COC_TsComboBox},  {&l.ThirdToolBar, COC_TsToolBar},
      {&l.ThirdSpeedButton, COC_TsSpeedButton}, {&l.ThirdScrollControl, COC_TsScrollBox},
  };
  for (const auto& [list, kind] : table)
    if (Listed(*list, className)) return kind;
  return -1;
}

TsCommonData* SkinDataFor(TControl& control) {
  // Look data of another type yields null here and is never replaced by adapter data.
  if (TLookData* own = control.LookData()) return dynamic_cast<TsCommonData*>(own);
  TsSkinManager* m = TsSkinManager::DefaultManager();
  if (!m || !m->Active() || m->gd().empty() || !(m->SkinningRules() & srThirdParty)) return nullptr;
  const std::string parentClass = control.Parent() ? control.Parent()->ClassName() : "";
  const int kind = ThirdPartyKind(m->ThirdParty(), control.ClassName(), parentClass);
  if (kind < 0) return nullptr;
  // Ownership passes to the control. The indexes and section colours are set up only after
  // attaching, once the data is reachable from the control.
  auto data = std::make_unique<TsCommonData>(&control, kind, control.ClassName());
  TsCommonData* raw = data.get();
  control.AttachLookData(std::move(data));
  raw->UpdateIndexes();
  raw->ApplySectionColors();
  return raw;
}

bool TsSkinLook::PaintFace(TCanvas& canvas, TControl& control, int state) {
  TsCommonData* sd = SkinDataFor(control);
  if (!sd || !sd->Skinned()) return false;
  // PaintFace returns true once the control is skinned, so the caller does not paint the classic
  // face over it.
  if (sd->CacheNeedsPaint(state) && !sd->PrepareCache(state)) {
    // The parent is not ready (asked back while painting): the plain background for this pass.
    canvas.Brush().SetColor(sd->BackgroundColor(state > 0));
    canvas.FillRect(control.ClientRect());
    return true;
  }
  CopyCacheToScreen(control, *sd->CacheBmp(), canvas, control.ClientRect());
  return true;
}

void TsSkinLook::ControlCaption(TCanvas& canvas, TControl& control, const std::string& text, TRect r, UINT format,
                                int state, TColor color) {
  TsCommonData* sd = SkinDataFor(control);
  if (!sd || !sd->Skinned()) {
    TClassicLook::ControlCaption(canvas, control, text, r, format, state, color);
    return;
  }
  PaintSkinText(sd, canvas, text, r, format, state, control.IsEnabledInTree());
}

bool TsSkinLook::PaintCheckBox(TCanvas& canvas, TControl& control, const TRect& box, TCheckMark mark, int state) {
  TsCommonData* sd = SkinDataFor(control);
  if (!sd || !sd->Skinned() || !sd->CacheBmp()) return false;
  TsSkinManager* m = sd->Manager();
  const TsConstData& c = m->ConstData();
  const int index = mark == cmChecked ? c.CheckBoxChecked : (mark == cmGrayed ? c.CheckBoxGrayed : c.CheckBoxUnChecked);
  // An index outside the manager's mask table means the skin has no such glyph, and the classic
  // box is drawn instead.
  if (index < 0 || index >= static_cast<int>(m->ma().size())) return false;
  const TsMaskData& glyph = m->ma()[static_cast<std::size_t>(index)];
  const int w = MaskFrameWidth(glyph), h = MaskFrameHeight(glyph);
  // Centred on the box, over the face the cache holds.
  const int x = box.Left + (box.Width() - w) / 2;
  const int y = box.Top + (box.Height() - h) / 2;
  // The glyph is drawn on a copy of the cache, so the cached face stays clean. Only the glyph's
  // area is copied out. Example: a 20-pixel box with a 13-pixel glyph puts x at Left + 3.
  TBitmap face(*sd->CacheBmp());
  DrawMaskGlyph(face, x, y, glyph, m->MasterBitmap(), state);
  const TRect area{x, y, x + w, y + h};
  canvas.CopyRect(area, face.Canvas(), area);
  return true;
}

bool TsSkinLook::ShowsFocus(TControl& control) {
  TsCommonData* sd = SkinDataFor(control);
  return sd && sd->Skinned() && (sd->Kind() == COC_TsButton || sd->Kind() == COC_TsBitBtn);
}

void AddSkinLookUser() {
  if (g_lookUsers++ == 0) SetLook(&SkinLook());
}

void ReleaseSkinLookUser() {
  // The look is removed only if it is still the current one, so a look installed elsewhere in the
  // meantime is left in place.
  if (g_lookUsers > 0 && --g_lookUsers == 0 && &Look() == &SkinLook()) SetLook(nullptr);
}

}  // namespace tv
