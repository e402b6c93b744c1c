#pragma once
// The painting pipeline of a skinned control: what lies behind it (the parent's answer), its
// background, border frame and corner images into its cache, its text, and the copy to the screen.
#include <string>

#include "framework/WinControl.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"
#include "skin/sCommonData.h"

namespace tv {

// What lies behind a control placed at offset in parent's client area: the parent's answer to
// AC_GETBG (cache or colour, or not ready), else its answer to AC_GETCONTROLCOLOR, else its own
// colour. Without a parent, the button-face colour.
TacBGInfo GetParentBG(TWinControl* parent, TPoint offset);

// Fills rect of bmp with the parent background: pixel (x, y) shows what lies at bg.Offset + (x, y)
// of the parent's cache; what the cache does not cover takes bg.Color.
void FillParentBG(TBitmap& bmp, const TRect& rect, const TacBGInfo& bg);

// Paints background, border frame and corner images of the control into bmp over rect, in state
// (0 normal, 1 hot, 2 pressed). offset is where bmp's origin lies in parent's client area. False,
// painting nothing, without a valid section, when bmp is smaller than rect, when rect's origin is
// negative, or when the parent is not ready.
bool PaintSkinItem(TsCommonData& skinData, TWinControl* parent, TBitmap& bmp, TPoint offset, const TRect& rect,
                   int state);

// The background of the section's state over rect (colour, texture, gradient, transparency over
// the parent background parentBg, a bitmap of bmp's size holding it).
void PaintSkinBackground(TsCommonData& skinData, TBitmap& bmp, const TRect& rect, int state, const TBitmap& parentBg,
                         const TacBGInfo& bg);

// Text in the colours of the control's section and state (contours, glow, disabled mix); plain
// (embossed when disabled) for an unskinned control.
void PaintSkinText(const TsCommonData* skinData, TCanvas& canvas, const std::string& text, TRect rect, UINT format,
                   int state, bool enabled);

// Copies rect of the control's cache to the canvas (laid out as the control's client area), leaving
// out the rectangles of the control's visible windowed children.
void CopyCacheToScreen(TControl& control, const TBitmap& cache, TCanvas& canvas, const TRect& rect);

}  // namespace tv
