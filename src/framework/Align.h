#pragma once
// Alignment and anchoring as a function of rectangles: where each child of a client area goes.
#include <cstdint>
#include <vector>

#include "framework/graphics/Geometry.h"

namespace tv {

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

using TAnchors = std::uint8_t;
constexpr TAnchors akLeft = 1;
constexpr TAnchors akTop = 2;
constexpr TAnchors akRight = 4;
constexpr TAnchors akBottom = 8;

// One child as alignment sees it.
struct TAlignItem {
  TRect bounds;
  TAlign align = alNone;
  TAnchors anchors = akLeft | akTop;
  bool visible = true;
  // Distances to the client's right and bottom edges, when known.
  bool anchorsKnown = false;
  int anchorRight = 0;
  int anchorBottom = 0;
};

// The bounds of every item (same order): anchored items follow the right and bottom edges of
// `client`; then, in the order top, bottom, left, right, client, aligned visible items take their
// strip of `area`, ordered among themselves by their current position, and `area` shrinks by it.
// Invisible aligned items, and anchored items whose distances are not known, keep their bounds.
std::vector<TRect> AlignRects(const TRect& client, TRect& area, const std::vector<TAlignItem>& items);

}  // namespace tv
