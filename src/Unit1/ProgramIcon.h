#pragma once
// The program's icon: a 128 x 128 32-bit picture with alpha, drawn here.
#include "framework/graphics/TBitmap.h"

namespace tv {

TBitmap DrawProgramIcon();

}  // namespace tv
