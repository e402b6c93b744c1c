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

  TLookData* LookData() override { return skinData_.get(); }
  // Whether the skin engine paints this control (its skin data is bound to a section).
  bool SkinPainted() const { return skinData_->Skinned(); }

  // Raised after the panel's face is painted, on the same canvas.
  TsPaintEvent OnPaint;

  void Paint(TCanvas& canvas) override;

 private:
  std::unique_ptr<TsCommonData> skinData_;
};

}  // namespace tv
