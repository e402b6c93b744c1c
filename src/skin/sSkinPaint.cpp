/*
 * Paints skinned controls into 32-bit bitmaps. PaintSkinItem asks the parent for its background
 * with GetParentBG and copies it with FillParentBG. It then has PaintSkinBackground lay the
 * section's own background over that copy by transparency, gradient and image shares, and adds the
 * border mask and corner glyphs. PaintSkinText draws captions with glow, contour and colours. It
 * takes the colours from the control's section or from a parent that lends its font.
 * CopyCacheToScreen copies a finished cache while skipping the areas of windowed children. All
 * lookups go through the control's TsCommonData and its manager's tables.
 */
#include "skin/sSkinPaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "skin/sMaskPaint.h"
#include "skin/sSkinLoader.h"

namespace tv {

namespace {

// A section with fewer than two states always uses Props[0]. Otherwise states clamp to 0..1, so
// state 3 reads Props[1].
const TsGenState& StateRecord(const TsGeneralData& section, int state) {
  const int i = section.States < 2 ? 0 : std::clamp(state, 0, 1);
  return section.Props[static_cast<std::size_t>(i)];
}

TsSkinManager* ManagerOf(const TsCommonData& sd) { return sd.Manager(); }

// The texture of a state: its texture mask, else a pattern (JPEG) of the section; nullptr for none.
struct Texture {
  const TsMaskData* Mask = nullptr;
  const TBitmap* Pattern = nullptr;
};

// A hot state (state > 0 on a multi-state section) takes the hot texture mask, and falls back to
// the normal mask when that index is -1. A mask index within the table wins. Otherwise a
// HOTPATTERN or PATTERN image is looked up through the parent chain, with the same hot-to-normal
// fallback. A pattern without an image counts as none.
Texture TextureOf(const TsCommonData& sd, int state) {
  TsSkinManager* m = ManagerOf(sd);
  const TsGeneralData* section = sd.Section();
  if (!m || !section) return {};
  const bool hot = section->States >= 2 && state > 0;
  int index = hot ? sd.HotTextureMaskIndex() : sd.TextureMaskIndex();
  if (hot && index < 0) index = sd.TextureMaskIndex();
  if (index >= 0 && index < static_cast<int>(m->ma().size())) return {&m->ma()[static_cast<std::size_t>(index)], nullptr};
  int p = m->PatternIndexOf(sd.SectionIndex(), sd.SkinSection(), hot ? "HOTPATTERN" : "PATTERN");
  if (p < 0 && hot) p = m->PatternIndexOf(sd.SectionIndex(), sd.SkinSection(), "PATTERN");
  if (p >= 0 && p < static_cast<int>(m->pa().size()) && m->pa()[static_cast<std::size_t>(p)].Image)
    return {nullptr, m->pa()[static_cast<std::size_t>(p)].Image.get()};
  return {};
}

// The control's own background (texture, gradient, colour share) over rect.
void PaintOwnBackground(TBitmap& bmp, const TRect& rect, const TsGenState& st, TColor color, int gradient, int image,
                        const Texture& texture, const TBitmap* master) {
  // image and gradient are percentage shares; the texture is drawn only for a positive image
  // share.
  if (image > 0) {
    if (texture.Mask)
      FillTexture(bmp, rect, *texture.Mask, master);
    else if (texture.Pattern)
      FillImage(bmp, rect, *texture.Pattern, false);
  }
  if (gradient > 0) {
    // A gradient over a texture is drawn on its own bitmap and blended at its share: 50 gives
    // lround(127.5) = 128 out of 255.
    if (image > 0) {
      TBitmap over(bmp.Width(), bmp.Height(), pf32bit);
      if (st.GradientArray.empty())
        FillColor(over, rect, color);
      else
        FillGradient(over, rect, st.GradientArray);
      BlendOver(bmp, rect, over, static_cast<int>(std::lround(gradient * 255 / 100.0)));
    } else if (st.GradientArray.empty()) {
      FillColor(bmp, rect, color);
    } else {
      FillGradient(bmp, rect, st.GradientArray);
    }
  }
  // The share left by image and gradient goes to the plain colour. A share of 0 fills with the
  // colour. Image 30 plus gradient 40 blends the colour with 30. A share of 100 or more leaves no
  // colour.
  const int share = image + gradient;
  if (share <= 0)
    FillColor(bmp, rect, color);
  else if (share < 100)
    BlendColor(bmp, rect, color, 100 - share);
}

// dynamic_cast yields nullptr for a null control or for look data that is not skin data.
TsCommonData* SkinDataOfControl(TControl* c) {
  TLookData* d = c ? c->LookData() : nullptr;
  return dynamic_cast<TsCommonData*>(d);
}

// The section whose text colours the control takes: its own, or for transparent check boxes,
// group boxes and graphic controls, the nearest skinned parent's that sets GIVEOWNFONT.
const TsGeneralData* TextSection(const TsCommonData& sd, int& state) {
  const TsGeneralData* own = sd.Section();
  const int kind = sd.Kind();
  const bool borrows = kind == COC_TsCheckBox || kind == COC_TsRadioButton || kind == COC_TsGroupBox ||
                       kind == COC_TsLabel || (sd.OwnerControl() && !sd.OwnerControl()->IsWindowed());
  // The own section is kept unless the control is of a borrowing kind and its current state is
  // fully transparent (100 or more).
  if (!own || !borrows || StateRecord(*own, state).Transparency < 100) return own;
  // Walks the ancestors outward, skipping parents without skin data or not skinned. The first
  // whose section sets GiveOwnFont supplies the section, and state is rewritten to that parent's
  // hot state, 1 or 0.
  for (TWinControl* p = sd.OwnerControl() ? sd.OwnerControl()->Parent() : nullptr; p; p = p->Parent()) {
    const TsCommonData* pd = SkinDataOfControl(p);
    if (!pd || !pd->Skinned()) continue;
    const TsGeneralData* ps = pd->Section();
    if (ps && ps->GiveOwnFont) {
      state = pd->Hot() ? 1 : 0;
      return ps;
    }
  }
  return own;
}

// Offsets the rectangle by dx and dy before drawing; the shadow, glow and contour copies use this.
void DrawTextAt(TCanvas& canvas, const std::string& text, TRect r, UINT format, TColor color, int dx = 0, int dy = 0) {
  canvas.Font().SetColor(color);
  r.Offset(dx, dy);
  canvas.DrawText(text, r, format);
}

// Subtracts b from each rectangle of the list.
void Subtract(std::vector<TRect>& parts, const TRect& b) {
  std::vector<TRect> out;
  for (const TRect& a : parts) {
    const TRect i = IntersectRect(a, b);
    if (i.IsEmpty()) {
      out.push_back(a);
      continue;
    }
    if (a.Top < i.Top) out.push_back({a.Left, a.Top, a.Right, i.Top});
    if (i.Bottom < a.Bottom) out.push_back({a.Left, i.Bottom, a.Right, a.Bottom});
    if (a.Left < i.Left) out.push_back({a.Left, i.Top, i.Left, i.Bottom});
    if (i.Right < a.Right) out.push_back({i.Right, i.Top, a.Right, i.Bottom});
  }
  parts.swap(out);
}

}  // namespace

// Without a parent, returns a plain button-face fill. Otherwise asks the parent with AC_GETBG,
// passing the offset in info. Fill, cache and not-ready answers are returned as given. Any other
// answer is replaced by a fill in the AC_GETCONTROLCOLOR reply, or in the parent's Color when that
// reply is 0.
TacBGInfo GetParentBG(TWinControl* parent, TPoint offset) {
  TacBGInfo info;
  if (!parent) {
    info.BgType = btFill;
    info.Color = GetSysColor(COLOR_BTNFACE);
    return info;
  }
  info.Offset = offset;
  parent->Perform(SM_ALPHACMD, MakeAlphaCmd(AC_GETBG), reinterpret_cast<LPARAM>(&info));
  if (info.BgType == btFill || info.BgType == btCache || info.BgType == btNotReady) return info;
  info = TacBGInfo{};
  info.BgType = btFill;
  const LRESULT answer = parent->Perform(SM_ALPHACMD, MakeAlphaCmd(AC_GETCONTROLCOLOR), 0);
  info.Color = answer != 0 ? static_cast<TColor>(answer) : ColorToRGB(parent->Color());
  return info;
}

void FillParentBG(TBitmap& bmp, const TRect& rect, const TacBGInfo& bg) {
  // The colour goes down first, so pixels the cache does not cover keep bg.Color.
  FillColor(bmp, rect, bg.Color);
  if (bg.BgType != btCache || !bg.Bmp) return;
  // The part of rect that the parent's cache covers, copied row by row.
  const TRect inParent =
      IntersectRect(IntersectRect(rect, {0, 0, bmp.Width(), bmp.Height()}).Offsetted(bg.Offset.X, bg.Offset.Y),
                    {0, 0, bg.Bmp->Width(), bg.Bmp->Height()});
  // Only 32-bit caches are copied, at 4 bytes per pixel.
  if (inParent.IsEmpty() || bg.Bmp->PixelFormat() != pf32bit) return;
  for (int y = inParent.Top; y < inParent.Bottom; ++y) {
    const std::uint8_t* from = bg.Bmp->ScanLine(y) + static_cast<std::size_t>(inParent.Left) * 4;
    std::uint8_t* to = bmp.ScanLine(y - bg.Offset.Y) + static_cast<std::size_t>(inParent.Left - bg.Offset.X) * 4;
    std::memcpy(to, from, static_cast<std::size_t>(inParent.Width()) * 4);
  }
}

void PaintSkinBackground(TsCommonData& sd, TBitmap& bmp, const TRect& rect, int state, const TBitmap& parentBg,
                         const TacBGInfo& bg) {
  const TsGeneralData* section = sd.Section();
  if (!section) return;
  const TsGenState& st = StateRecord(*section, state);
  TColor color = st.Color;
  int t = st.Transparency, g = st.GradientPercent, i = st.ImagePercent;
  // A custom-colour control uses its own colour and sets transparency, gradient and image to 0, so
  // it is filled with that colour.
  if (sd.CustomColor() && sd.OwnerControl()) {
    color = ColorToRGB(sd.OwnerControl()->Color());
    t = g = i = 0;
  }
  const Texture texture = i > 0 ? TextureOf(sd, state) : Texture{};
  if (!texture.Mask && !texture.Pattern) i = 0;  // nothing to show: the colour takes its share
  const TBitmap* master = ManagerOf(sd) ? ManagerOf(sd)->MasterBitmap() : nullptr;
  t = std::clamp(t, 0, 100);
  // Fully transparent: the parent's background is copied and nothing of the section shows.
  if (t >= 100) {
    CopyArea(bmp, rect, parentBg);
    return;
  }
  if (t > 0) {
    // A plain colour over a parent without a cache is mixed with the parent's colour directly,
    // without building the own layer.
    if (i == 0 && g == 0 && bg.BgType != btCache) {
      FillColor(bmp, rect, MixColors(bg.Color, color, t));
      return;
    }
    PaintOwnBackground(bmp, rect, st, color, g, i, texture, master);
    // a = t * 2.55 rounded, in integers so that 50 gives 128.
    BlendOver(bmp, rect, parentBg, (t * 255 + 50) / 100);
    return;
  }
  PaintOwnBackground(bmp, rect, st, color, g, i, texture, master);
}

// Returns false without touching the bitmap when the control has no section or manager, when rect
// leaves the bitmap, or when the parent's background is not ready.
bool PaintSkinItem(TsCommonData& sd, TWinControl* parent, TBitmap& bmp, TPoint offset, const TRect& rect, int state) {
  const TsGeneralData* section = sd.Section();
  TsSkinManager* m = ManagerOf(sd);
  if (!section || !m) return false;
  if (rect.Left < 0 || rect.Top < 0 || bmp.Width() < rect.Right || bmp.Height() < rect.Bottom) return false;
  // State is clamped to the section's range, so a one-state section always paints state 0.
  state = std::clamp(state, 0, std::max(0, section->States - 1));
  const TacBGInfo bg = GetParentBG(parent, offset);
  if (bg.BgType == btNotReady) return false;
  if (bmp.PixelFormat() != pf32bit) bmp.SetPixelFormat(pf32bit);
  // Full-size, but only rect is filled. It serves the transparency blend and is passed to
  // PaintMaskFrame.
  TBitmap parentBg(bmp.Width(), bmp.Height(), pf32bit);
  FillParentBG(parentBg, rect, bg);
  PaintSkinBackground(sd, bmp, rect, state, parentBg, bg);
  const TBitmap* master = m->MasterBitmap();
  const int border = sd.BorderMaskIndex();
  if (border >= 0 && border < static_cast<int>(m->ma().size()))
    PaintMaskFrame(bmp, rect, m->ma()[static_cast<std::size_t>(border)], master, state, &parentBg);
  for (int corner = 0; corner < 4; ++corner) {
    const int index = section->CornerMasks[static_cast<std::size_t>(corner)];
    if (index < 0 || index >= static_cast<int>(m->ma().size())) continue;
    const TsMaskData& mask = m->ma()[static_cast<std::size_t>(index)];
    const int w = MaskFrameWidth(mask), h = MaskFrameHeight(mask);
    // Corners 0 to 3 are top-left, top-right, bottom-left and bottom-right, in the IMGTOPLEFT
    // order of CommitTables. A 10x8 glyph at corner 3 of rect (0,0,100,50) lands at (90,42).
    const int x = (corner == 1 || corner == 3) ? rect.Right - w : rect.Left;
    const int y = (corner == 2 || corner == 3) ? rect.Bottom - h : rect.Top;
    DrawMaskGlyph(bmp, x, y, mask, master, state);
  }
  return true;
}

void PaintSkinText(const TsCommonData* sd, TCanvas& canvas, const std::string& text, TRect rect, UINT format,
                   int state, bool enabled) {
  if (text.empty()) return;
  // The brush style and font colour are restored at the end, so the caller's canvas keeps its
  // state.
  const TBrushStyle savedStyle = canvas.Brush().Style();
  const TColor savedColor = canvas.Font().Color();
  canvas.Brush().SetStyle(bsClear);
  const TsGeneralData* section = sd ? sd->Section() : nullptr;
  // Without a section, enabled text uses the canvas colour. Disabled text is drawn as a highlight
  // copy at (+1,+1) under grey text.
  if (!section) {
    if (enabled) {
      DrawTextAt(canvas, text, rect, format, savedColor);
    } else {
      DrawTextAt(canvas, text, rect, format, clBtnHighlight, 1, 1);
      DrawTextAt(canvas, text, rect, format, clGrayText);
    }
  } else {
    int textState = state;
    const TsGeneralData* colours = TextSection(*sd, textState);
    const TsGenState& st = StateRecord(*colours, textState);
    // Radii run from GlowSize down to 1, each with eight copies at offsets of -d, 0 or d, so
    // GlowSize 2 draws 16 copies.
    if (st.GlowSize > 0) {
      // A soft outline of the glow's size under the text.
      for (int d = st.GlowSize; d >= 1; --d)
        for (int dy = -d; dy <= d; dy += d)
          for (int dx = -d; dx <= d; dx += d)
            if (dx != 0 || dy != 0) DrawTextAt(canvas, text, rect, format, st.GlowColor, dx, dy);
    }
    TsSkinManager* m = sd->Manager();
    if (!enabled) {
      const TColor global = m ? m->GetGlobalColor() : GetSysColor(COLOR_BTNFACE);
      // Disabled text mixes the normal state's font colour with the global colour at 40, then
      // applies the control's hue and saturation.
      const TColor mixed = MixColors(StateRecord(*colours, 0).FontColor, global, 40);
      DrawTextAt(canvas, text, rect, format, ChangeHueSaturation(mixed, sd->HueOffset(), sd->Saturation()));
    } else {
      static constexpr int kDx[4] = {-1, 0, 1, 0};
      static constexpr int kDy[4] = {0, -1, 0, 1};
      for (int side = 0; side < 4; ++side) {
        // A contour colour of -1 means no contour on that side. The sides are left, top, right and
        // bottom, each one pixel out.
        const TColor c = st.TextContour[static_cast<std::size_t>(side)];
        if (c != -1) DrawTextAt(canvas, text, rect, format, c, kDx[side], kDy[side]);
      }
      // A custom font keeps the control's own font colour without a hue shift; otherwise the
      // section's colour is shifted.
      const TColor c = sd->CustomFont() && sd->OwnerControl() ? sd->OwnerControl()->Font().Color()
                                                               : ChangeHueSaturation(st.FontColor, sd->HueOffset(), sd->Saturation());
      DrawTextAt(canvas, text, rect, format, c);
    }
  }
  canvas.Font().SetColor(savedColor);
  canvas.Brush().SetStyle(savedStyle);
}

// Copies rect, clipped to the cache, at the same coordinates, except where visible windowed
// children sit. Nothing is copied when rect misses the cache.
void CopyCacheToScreen(TControl& control, const TBitmap& cache, TCanvas& canvas, const TRect& rect) {
  std::vector<TRect> parts{IntersectRect(rect, {0, 0, cache.Width(), cache.Height()})};
  if (parts.front().IsEmpty()) return;
  if (control.IsWindowed()) {
    auto& win = static_cast<TWinControl&>(control);
    for (int i = 0; i < win.ControlCount(); ++i) {
      TControl* child = win.Controls(i);
      if (child && child->IsWindowed() && child->Visible()) Subtract(parts, child->BoundsRect());
    }
  }
  // The cache's own canvas is the source; it is not painted through, so its state is untouched.
  TCanvas& source = const_cast<TBitmap&>(cache).Canvas();
  for (const TRect& p : parts)
    if (!p.IsEmpty()) canvas.CopyRect(p, source, p);
}

}  // namespace tv
