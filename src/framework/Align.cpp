/*
 * Computes the new bounds of every child in two passes. First, anchored items with no alignment
 * are moved or stretched against the right and bottom edges of the client. Then each alignment
 * kind in turn carves a strip off the shared `area`, and the caller sees `area` shrunk afterwards.
 * Later kinds see only what earlier ones left, so top and bottom strips span the full width, while
 * left and right strips get only the remaining height.
 */
#include "framework/Align.h"

#include <algorithm>

namespace tv {

std::vector<TRect> AlignRects(const TRect& client, TRect& area, const std::vector<TAlignItem>& items) {
  std::vector<TRect> out;
  out.reserve(items.size());
  for (const TAlignItem& it : items) {
    TRect b = it.bounds;
    if (it.align == alNone && it.anchorsKnown) {
      int left = b.Left, top = b.Top, width = b.Width(), height = b.Height();
      if (it.anchors & akRight) {
        // Anchored on both sides, the item stretches: client width 200, left 10 and anchorRight 20
        // give width 170. Anchored on the right only, the item keeps its width and moves, so left
        // = 200 - 20 - width.
        if (it.anchors & akLeft)
          width = client.Width() - it.anchorRight - left;
        else
          left = client.Width() - it.anchorRight - width;
      }
      if (it.anchors & akBottom) {
        if (it.anchors & akTop)
          height = client.Height() - it.anchorBottom - top;
        else
          top = client.Height() - it.anchorBottom - height;
      }
      // Stretching past the opposite edge clamps the size to zero rather than going negative.
      b = Bounds(left, top, std::max(0, width), std::max(0, height));
    }
    out.push_back(b);
  }

  TRect& rect = area;
  auto placeAll = [&](TAlign align) {
    std::vector<std::size_t> list;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].align == align && items[i].visible) list.push_back(i);
    // The stable sort keeps the given order for items at equal positions. Bottom and right items
    // sort by descending edge, so the item nearest that edge is placed first.
    std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
      const TRect& ra = out[a];
      const TRect& rb = out[b];
      switch (align) {
        case alTop:
          return ra.Top < rb.Top;
        case alBottom:
          return ra.Bottom > rb.Bottom;
        case alLeft:
          return ra.Left < rb.Left;
        case alRight:
          return ra.Right > rb.Right;
        default:
          return false;
      }
    });
    for (std::size_t i : list) {
      TRect& r = out[i];
      const int w = std::max(0, r.Width());
      const int h = std::max(0, r.Height());
      switch (align) {
        case alTop:
          r = Bounds(rect.Left, rect.Top, std::max(0, rect.Width()), h);
          rect.Top += h;
          break;
        case alBottom:
          r = Bounds(rect.Left, rect.Bottom - h, std::max(0, rect.Width()), h);
          rect.Bottom -= h;
          break;
        case alLeft:
          r = Bounds(rect.Left, rect.Top, w, std::max(0, rect.Height()));
          rect.Left += w;
          break;
        case alRight:
          r = Bounds(rect.Right - w, rect.Top, w, std::max(0, rect.Height()));
          rect.Right -= w;
          break;
        case alClient:
          // Client items all get the same remaining rectangle, and area does not shrink for them.
          r = Bounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
          break;
        default:
          break;
      }
    }
  };
  placeAll(alTop);
  placeAll(alBottom);
  placeAll(alLeft);
  placeAll(alRight);
  placeAll(alClient);
  return out;
}

}  // namespace tv
