#pragma once
// The skinned panel: a panel that carries skin data and raises OnPaint on the canvas it painted,
// so owners can draw content over the panel's face.
#include <functional>
#include <memory>

#include "framework/controls/TPanel.h"
#include "skin/sCommonData.h"

namespace tv {

using TsPaintEvent = std::function<void(TObject* Sender, TCanvas& Canvas)>;

class TsPanel : public TPanel {
 public:
  explicit TsPanel(TComponent* owner);
  ~TsPanel() override;

  TsCommonData& SkinData() { return *skinData_; }
  const TsCommonData& SkinData() const { return *skinData_; }

  // Whether the skin engine paints this control. No skinned look paints panels yet, so panels
  // take the plain path.
  bool SkinPainted() const { return false; }

  // Raised after the panel's face is painted, on the same canvas.
  TsPaintEvent OnPaint;

  void Paint(TCanvas& canvas) override;

 private:
  std::unique_ptr<TsCommonData> skinData_;
};

}  // namespace tv
