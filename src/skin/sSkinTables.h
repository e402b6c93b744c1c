#pragma once
// The tables of a loaded skin: global information, sections, masks, patterns, the master bitmap
// and the palette. The loader fills a fresh set; the manager takes it over when the load worked.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Colors.h"
#include "framework/graphics/TBitmap.h"
#include "skin/sMaskData.h"
#include "skin/sSkinOptions.h"

namespace tv {

// Colour value of a colour that may name a system colour (negative: by its low byte).
TColor SkinColorToRGB(int value);

// One look of a section: normal (index 0) or hot (index 1).
struct TsGenState {
  TColor Color = 0xFFFFFF;
  TColor FontColor = 0;
  std::array<TColor, 4> TextContour = {-1, -1, -1, -1};  // left, top, right, bottom
  int GradientPercent = 0;
  std::string GradientData = " ";
  std::vector<TsGradientGroup> GradientArray;
  int ImagePercent = 0;
  int TextureIndex = -1;
  TColor GlowColor = 0xFFFFFF;
  std::uint8_t GlowSize = 0;
  int Transparency = 0;
};

// The keys that feed a state record, as read (after inheritance).
struct TsGenStateValues {
  int Color = 0xFFFFFF;
  int FontColor = 0;
  std::array<int, 4> TextContour = {-1, -1, -1, -1};
  int GradientPercent = 0;
  std::string GradientData = " ";
  int ImagePercent = 0;
  int GlowColor = 0xFFFFFF;
  int GlowSize = 0;
  int Transparency = 0;
};

struct TsGeneralData {
  std::string SectionName;
  std::string ParentSection;
  int States = 3;
  std::array<TsGenState, 2> Props;
  std::array<TsGenStateValues, 2> Values;
  bool GiveOwnFont = false;
  bool ReservedBoolean = false;
  bool ShowFocus = false;
  bool FadingEnabled = false;
  int FadingIterations = 5;
  int Glow = 0;
  int GlowMargin = 0;
  int BorderMask = -1;
  std::array<int, 4> CornerMasks = {-1, -1, -1, -1};  // top-left, top-right, bottom-left, bottom-right
  int TextureMask = -1;
  int HotTextureMask = -1;
};
using TsGeneralDataArray = std::vector<TsGeneralData>;

// GLOBALINFO.
struct TsSkinData {
  bool Active = false;
  double Version = 0;
  std::string Author;
  std::string Description;
  std::string MasterBitmap;
  std::int16_t BorderWidth = 4;
  std::int16_t TitleHeight = 30;
  std::int16_t MaxHeight = 30;
  std::int16_t FormOffset = 4;
  std::int16_t AlignOffset = 0;
  std::int16_t CenterOffset = 0;
  std::int16_t BorderMode = 0;
  std::uint32_t Shadow1Color = 0;
  std::int16_t Shadow1Offset = 0;
  std::int16_t Shadow1Blur = -1;
  std::int16_t Shadow1Transparency = 0;
  std::int16_t BISpacing = 0;
  std::int16_t BIVAlign = 0;
  std::int16_t BIRightMargin = 0;
  std::int16_t BILeftMargin = 0;
  std::int16_t BITopMargin = 0;
  std::int16_t BIKeepHUE = 0;
  std::int16_t BICloseGlow = 0, BICloseGlowMargin = 0;
  std::int16_t BIMaxGlow = 0, BIMaxGlowMargin = 0;
  std::int16_t BIMinGlow = 0, BIMinGlowMargin = 0;
  bool AeroBlur = false;
};

struct TsSkinPalette {
  TColor GlobalColor = 0;
  TColor GlobalFontColor = 0;
  TColor TCBottom = 0xFF0000;
  TColor TCTop = 0x0000FF;
  TColor BorderColor = 0;
  TColor EditText = 0;
  TColor EditBackground = 0;
  std::array<TColor, 2> SelectionColor = {0, 0};      // normal, hot
  std::array<TColor, 2> SelectionTextColor = {0, 0};  // normal, hot
  std::array<TColor, 5> EditStateText = {0x008000, 0x008484, 0x0000FF, 0x8597D9, 0x4AB28F};
  std::array<TColor, 5> EditStateBackground = {0x6CC2A5, 0x40FFFF, 0x95A7E9, 0x8597D9, 0x4AB28F};
  std::array<TColor, 3> HeadingText = {0, 0, 0};
  TColor InverseText = 0;
  TColor InverseBackground = 0;
  TColor OddRow = 0;
  TColor EvenRow = 0;
};

// Everything one load produces.
struct TsSkinTables {
  TsSkinData SkinData;
  TsGeneralDataArray Sections;
  TsMaskArray Masks;
  TsPatternArray Patterns;
  std::unique_ptr<TBitmap> Master;
  TsSkinPalette Palette;
};

}  // namespace tv
