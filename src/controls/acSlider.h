#pragma once
// The on/off switch: a sunken track with a raised thumb covering half of it that shows the caption
// of the current state. A click toggles it with a short slide; dragging the thumb sets the state by
// where the thumb is. Every change, by the user or the program, can be refused in OnChanging.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/sBoundLabel.h"
#include "controls/sPanel.h"

namespace tv {

class TImageList;

enum TControlOrientation : std::uint8_t { coHorizontal, coVertical };

// CanChange enters true; false refuses the change.
using TacOnChangingEvent = std::function<void(TObject* Sender, bool& CanChange)>;
using TacSliderChangeEvent = std::function<void(TObject* Sender)>;

class TsSlider : public TsPanel {
 public:
  explicit TsSlider(TComponent* owner);
  ~TsSlider() override;
  void AfterConstruction() override;

  // ---- properties ---------------------------------------------------------------------------
  bool SliderOn() const { return sliderOn_; }
  void SetSliderOn(bool value);
  const std::string& SliderCaptionOn() const { return captionOn_; }
  void SetSliderCaptionOn(const std::string& value);
  const std::string& SliderCaptionOff() const { return captionOff_; }
  void SetSliderCaptionOff(const std::string& value);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool value);
  // Font of the on caption; the off caption uses Font.
  TFont& FontOn() { return *fontOn_; }
  void SetFontOn(const TFont& font) { fontOn_->Assign(font); }
  TControlOrientation Orientation() const { return orientation_; }
  void SetOrientation(TControlOrientation value);
  // Not owned; it must outlive its use here (or be reset to nullptr first).
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* value);
  int ImageIndexOn() const { return imageIndexOn_; }
  void SetImageIndexOn(int value);
  int ImageIndexOff() const { return imageIndexOff_; }
  void SetImageIndexOff(int value);
  TCursor SliderCursor() const;
  void SetSliderCursor(TCursor value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TsBoundLabel& BoundLabel() { return *boundLabel_; }

  TacOnChangingEvent OnChanging;
  TacSliderChangeEvent OnSliderChange;

  // The moving half.
  TsPanel* Thumb = nullptr;

  // ---- operations ---------------------------------------------------------------------------
  // Raises OnChanging; true when the change may go ahead.
  virtual bool DoChanging();
  // The toggle of a click: slides the thumb across in 19 steps, then changes the state.
  void AnimateToggle();
  // Puts the thumb at the end of the current state.
  void PlaceThumb();
  // Gives the thumb the font of the current state.
  void UpdateThumbFont();
  // Fits the size to the captions and pictures (only with AutoSize).
  void ApplyAutoSize();

  // A click on the track: OnClick, then the toggle.
  void Click() override;
  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(TMessage& message) override;

  // Gesture state, for tests.
  bool ThumbPressed() const { return thumbPressed_; }
  bool ThumbMoved() const { return thumbMoved_; }

 protected:
  void Loaded() override;

 private:
  bool Horizontal() const { return orientation_ == coHorizontal; }
  void CompleteFontOn();
  void FontOnChanged();
  void ThumbMouseDown(TMouseButton button, int x, int y);
  void ThumbMouseMove(int x, int y);
  void ThumbMouseUp();
  void PaintThumb(TCanvas& canvas);

  bool sliderOn_ = true;
  std::string captionOn_ = "On";
  std::string captionOff_ = "Off";
  bool showCaption_ = true;
  std::unique_ptr<TFont> fontOn_;
  TControlOrientation orientation_ = coHorizontal;
  TImageList* images_ = nullptr;
  int imageIndexOn_ = 0;
  int imageIndexOff_ = 0;
  bool autoSize_ = false;
  std::unique_ptr<TsBoundLabel> boundLabel_;

  int PressX = 0;
  int PressY = 0;
  bool thumbPressed_ = false;
  bool thumbMoved_ = false;
};

}  // namespace tv
