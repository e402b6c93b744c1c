#pragma once
// Forms and popup menus in the skin. The frame look paints the title bar from "FORMTITLE" (its
// normal look for an inactive window, its hot look for the active one), the title bar buttons from
// the GLOBALINFO button images and the borders from the "FORM" border mask, measured by GLOBALINFO
// "BORDERWIDTH" and "TITLEHEIGHT". The menu look fills the icon column from the manager's icon line
// section ("ICOLINE"), the hot item from "MENUITEM" (the selection colours without it) and the
// border from "FORM".
#include <optional>

#include "framework/FrameLook.h"
#include "framework/dialogs/TPopupMenu.h"

namespace tv {

class TsSkinManager;

class TsFormFrameLook : public TFrameLook {
 public:
  explicit TsFormFrameLook(TsSkinManager& manager) : manager_(manager) {}
  TFrameMetrics Metrics() const override;
  void Paint(TBitmap& target, const TFrameState& state) override;
  // The "FORM" background and the skin's text colour.
  std::optional<TClientColors> ClientColors() const override;

 private:
  TsSkinManager& manager_;
};

class TsPopupMenuLook : public TMenuLook {
 public:
  explicit TsPopupMenuLook(TsSkinManager& manager) : manager_(manager) {}
  void Paint(TBitmap& target, const TMenuPaintInfo& info) override;

 private:
  TsSkinManager& manager_;
};

// Installs the looks of the manager's skin for every form (as its rules ask: forms with
// srStdForms, menus with SkinnedPopups), or, for a manager whose skin goes, puts the classic
// looks back when they were this manager's.
void ApplySkinToForms(TsSkinManager& manager);
void RemoveSkinFromForms(const TsSkinManager& manager);

}  // namespace tv
