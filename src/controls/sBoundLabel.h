#pragma once
// A caption label bound to a control: while active, a label on the control's parent that keeps
// beside the control and follows its visibility and enabled state.
#include <memory>
#include <string>

#include "framework/Control.h"

namespace tv {

class TLabel;

enum TsCaptionLayout : std::uint8_t { sclLeft, sclTopLeft, sclTopCenter, sclTopRight, sclBottomLeft };

class TsBoundLabel {
 public:
  explicit TsBoundLabel(TControl* control) : control_(control) {}
  ~TsBoundLabel() = default;
  TsBoundLabel(const TsBoundLabel&) = delete;
  TsBoundLabel& operator=(const TsBoundLabel&) = delete;

  bool Active() const { return active_; }
  void SetActive(bool v);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  TsCaptionLayout Layout() const { return layout_; }
  void SetLayout(TsCaptionLayout v);
  // Gap between the label and the control.
  int Indent() const { return indent_; }
  void SetIndent(int v);

  // The label while active, else nullptr (also once its parent has destroyed it).
  TLabel* Label() const { return labelLife_.expired() ? nullptr : label_; }
  // Takes the control's visibility and enabled state and moves beside it.
  void Sync();

 private:
  TControl* control_;
  TLabel* label_ = nullptr;  // owned by the control
  std::weak_ptr<void> labelLife_;
  bool active_ = false;
  std::string caption_;
  TsCaptionLayout layout_ = sclLeft;
  int indent_ = 0;
};

}  // namespace tv
