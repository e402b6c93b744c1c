#pragma once
// The skinned controls' own user-visible texts, in one table that the program may replace (to
// translate them) before the controls use it. The application's language switch does not reach it.
#include <string>

namespace tv {

struct TsStrings {
  std::string ColorDlgTitle = "Color";
  std::string ColorDlgOk = "OK";
  std::string ColorDlgCancel = "Cancel";
  std::string ColorDlgHelp = "&Help";
  std::string ColorDlgAdd = "Add to custom colors set";
  std::string ColorDlgDefine = "Define colors";
  std::string ColorDlgMainPal = "Main palette :";
  std::string ColorDlgAddPal = "Additional colors :";
  std::string ColorDlgRed = "Red :";
  std::string ColorDlgGreen = "Green :";
  std::string ColorDlgBlue = "Blue :";
  std::string ColorDlgDecimal = "Decimal - ";
  std::string ColorDlgHex = "Hex - ";

  std::string PictureLabel = "Picture:";
  std::string PictureSize = " (%dx%d)";
  std::string PictureNone = "(None)";
  std::string PicturePreview = "Preview";
};

// The table in use.
TsStrings& sStrings();
// Puts the default texts back.
void ResetStrings();

}  // namespace tv
