#pragma once
// Pixel work of the skinned look on 32-bit bitmaps: the nine-slice frame of a mask, glyph frames
// drawn with alpha, textures, gradients and blends. Targets are 32-bit; alpha is written 255.
#include <vector>

#include "framework/graphics/Colors.h"
#include "framework/graphics/Geometry.h"
#include "framework/graphics/TBitmap.h"
#include "skin/sMaskData.h"
#include "skin/sSkinOptions.h"

namespace tv {

// Effective margins of a mask (its own, else the uniform one, else the whole frame).
struct TsMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TsMargins EffectiveMargins(const TsMaskData& mask);

// Margins fitted to a target of w x h: when the two sides do not fit, each shrinks by half the
// excess (not below 0) and the second by one more when the excess is odd.
TsMargins FitMargins(TsMargins m, int w, int h);

// The frame of the mask for a state: min(state, FrameCount - 1).
int MaskFrameIndex(const TsMaskData& mask, int state);

// Nine-slice frame of a mask into rect of bmp. parentBg, when given, is a bitmap of bmp's size that
// holds the parent's background; corner pieces of a mask with magenta corners are composed over it.
// Paints nothing for a target under 2 pixels either way, or in state 0 when the mask hides there.
void PaintMaskFrame(TBitmap& bmp, const TRect& rect, const TsMaskData& mask, const TBitmap* master, int state,
                    const TBitmap* parentBg);

// One frame of a glyph (or corner image) drawn unscaled at (x, y) with its alpha (a mask row when
// RowMode is 1).
void DrawMaskGlyph(TBitmap& bmp, int x, int y, const TsMaskData& mask, const TBitmap* master, int state);

// Fills rect with a texture: the mask's first frame (its whole image when Rect is empty), stretched
// when FillMode bit 0 is set, else tiled from the rect's top-left.
void FillTexture(TBitmap& bmp, const TRect& rect, const TsMaskData& mask, const TBitmap* master);
void FillImage(TBitmap& bmp, const TRect& rect, const TBitmap& image, bool stretch);

void FillColor(TBitmap& bmp, const TRect& rect, TColor color);
// Gradient groups over rect: mode of the first group 0 top to bottom, 1 left to right, 2 four
// triangles meeting in the centre.
void FillGradient(TBitmap& bmp, const TRect& rect, const std::vector<TsGradientGroup>& groups);

// rect of bmp becomes over * a / 256 + bmp * (1 - a / 256), channel by channel; over has bmp's size.
void BlendOver(TBitmap& bmp, const TRect& rect, const TBitmap& over, int a);
// rect of bmp gets colour mixed in: colour * percent / 100 + bmp * (1 - percent / 100).
void BlendColor(TBitmap& bmp, const TRect& rect, TColor color, int percent);
// Copies rect of source (same size as bmp) into bmp.
void CopyArea(TBitmap& bmp, const TRect& rect, const TBitmap& source);

}  // namespace tv
