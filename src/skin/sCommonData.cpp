/*
 * Binds a skinned control to a section of its skin manager and keeps the derived indexes, colours
 * and cached background bitmap in step with that binding. The section and manager setters call
 * UpdateIndexes. When the owner is parented, not loading or destroying, and not inside
 * BeginUpdate/EndUpdate, they then send AC_REFRESH or AC_REMOVESKIN to the owner through
 * SM_ALPHACMD. HandleSkinMessage answers those commands and also the queries between parents and
 * children. A child's AC_GETBG makes this control paint its cache on demand. bgChanged_, the
 * painted state and a stamp of the parent's background decide when the cache must be painted
 * again.
 */
#include "skin/sCommonData.h"

#include "framework/graphics/TCanvas.h"
#include "skin/sSkinLoader.h"
#include "skin/sSkinPaint.h"

namespace tv {

// Several kinds share one section, for example COC_TsMemo maps to "EDIT" and COC_TsBitBtn to
// "BUTTON"; COC_TsCustom and COC_TsLabel have no case here and take the upper-cased class name.
std::string DefaultSkinSection(int kind, const std::string& className) {
  switch (kind) {
    case COC_TsEdit:
    case COC_TsMaskEdit:
    case COC_TsCurrencyEdit:
    case COC_TsMemo:
      return "EDIT";
    case COC_TsComboBox:
      return "COMBOBOX";
    case COC_TsCheckBox:
    case COC_TsRadioButton:
      return "CHECKBOX";
    case COC_TsPanel:
      return "PANEL";
    case COC_TsScrollBox:
      return "PANEL_LOW";
    case COC_TsToolBar:
      return "TOOLBAR";
    case COC_TsGroupBox:
      return "GROUPBOX";
    case COC_TsSpeedButton:
      return "SPEEDBUTTON";
    case COC_TsButton:
    case COC_TsBitBtn:
      return "BUTTON";
    case COC_TsBar:
      return "BAR";
    case COC_TsBarTitle:
      return "BARTITLE";
    case COC_TsDragBar:
      return "DRAGBAR";
    case COC_TsTabSheet:
      return "TABSHEET";
    case COC_TsSplitter:
      return "SPLITTER";
    case COC_TsToolButton:
      return "TOOLBUTTON";
    case COC_TsPageControl:
      return "PAGECONTROL";
    case COC_TsStatusBar:
      return "STATUSBAR";
    case COC_TsGauge:
      return "GAUGE";
    case COC_TsTrackBar:
      return "TRACKBAR";
    default:
      return UpperCaseAscii(className);
  }
}

bool IsEditKind(int kind) {
  return kind == COC_TsEdit || kind == COC_TsMaskEdit || kind == COC_TsCurrencyEdit || kind == COC_TsMemo;
}

TsCommonData::TsCommonData(TControl* owner, int kind, std::string className)
    : owner_(owner), kind_(kind), className_(std::move(className)) {}

const TsGeneralData* TsCommonData::Section() const {
  const TsSkinManager* m = Manager();
  // The bounds check turns an index left over from a manager with fewer sections into nullptr
  // rather than an out-of-range access.
  if (!m || sectionIndex_ < 0 || sectionIndex_ >= static_cast<int>(m->gd().size())) return nullptr;
  return &m->gd()[static_cast<std::size_t>(sectionIndex_)];
}

void TsCommonData::SendCommand(int command) {
  // lParam carries this control's manager, so the receiver's HandleSkinMessage can compare it with
  // its own Manager().
  if (owner_) owner_->Perform(SM_ALPHACMD, MakeAlphaCmd(command), reinterpret_cast<LPARAM>(Manager()));
}

void TsCommonData::SetSkinSection(const std::string& value) {
  std::string v = UpperCaseAscii(value);
  // An empty name is stored as "UNKNOWN", which UpdateIndexes then replaces with the kind's
  // default section.
  if (v.empty()) v = "UNKNOWN";
  // The comparison runs after upper-casing, so "edit" and "EDIT" count as the same value and cause
  // no rebind.
  if (v == skinSection_) return;
  skinSection_ = v;
  UpdateIndexes();
  // A control that is parentless, loading, destroying or inside an update only gets its indexes
  // rebound; no command is sent.
  if (owner_ && owner_->Parent() && !owner_->HasState(csLoading | csDestroying) && !Updating())
    SendCommand(sectionIndex_ >= 0 ? AC_REFRESH : AC_REMOVESKIN);
}

void TsCommonData::SetSkinManager(TsSkinManager* value) {
  // The default manager is stored as null, so Manager() keeps following whichever manager is the
  // default.
  if (value == TsSkinManager::DefaultManager()) value = nullptr;
  if (value == skinManager_) return;
  skinManager_ = value;
  TsSkinManager* m = Manager();
  // With no manager, or one without sections, only the indexes are cleared and UpdateIndexes is
  // not called.
  if (m && !m->gd().empty()) {
    UpdateIndexes();
  } else {
    sectionIndex_ = -1;
    borderMaskIndex_ = textureMaskIndex_ = hotTextureMaskIndex_ = -1;
  }
  if (owner_ && owner_->Parent() && !owner_->HasState(csLoading | csDestroying) && !Updating())
    SendCommand(sectionIndex_ >= 0 ? AC_REFRESH : AC_REMOVESKIN);
}

void TsCommonData::SetCustomColor(bool value) {
  if (value == customColor_) return;
  customColor_ = value;
  // While the owner loads, the flag is stored but the colours are not applied.
  if (!owner_ || !owner_->HasState(csLoading)) ApplySectionColors();
}

void TsCommonData::SetCustomFont(bool value) {
  if (value == customFont_) return;
  customFont_ = value;
  if (!owner_ || !owner_->HasState(csLoading)) ApplySectionColors();
}

TBitmap& TsCommonData::EnsureCache() {
  const int w = owner_ ? owner_->Width() : 0;
  const int h = owner_ ? owner_->Height() : 0;
  // Created on first use at the owner's size with 32-bit pixels; it is 0×0 when there is no owner.
  if (!cache_) cache_ = std::make_unique<TBitmap>(w, h, pf32bit);
  // A size change also marks the background stale, so the next CacheNeedsPaint or AnswerBackground
  // paints the cache again.
  if (cache_->Width() != w || cache_->Height() != h) {
    cache_->SetSize(w, h);
    bgChanged_ = true;
  }
  return *cache_;
}

void TsCommonData::UpdateIndexes() {
  // An unset section name falls back before the lookup, for example COC_TsScrollBox becomes
  // "PANEL_LOW".
  if (skinSection_.empty() || skinSection_ == "UNKNOWN") skinSection_ = DefaultSkinSection(kind_, className_);
  TsSkinManager* m = Manager();
  // An inactive manager leaves the control unbound even when the section exists.
  sectionIndex_ = (m && m->Active()) ? m->SectionIndexOf(skinSection_) : -1;
  bgChanged_ = true;
  const TsGeneralData* g = Section();
  // An unknown section, or a missing or inactive manager, resets everything to a plain-colour,
  // opaque, unskinned look.
  if (!g) {
    sectionIndex_ = -1;
    borderMaskIndex_ = textureMaskIndex_ = hotTextureMaskIndex_ = -1;
    backgroundKind_ = TsBackgroundKind::Color;
    transparent_ = false;
    return;
  }
  borderMaskIndex_ = g->BorderMask;
  // The texture masks are looked up by the section's index and name together with the "PATTERN"
  // and "HOTPATTERN" suffixes.
  textureMaskIndex_ = m->TextureIndexOf(sectionIndex_, skinSection_, "PATTERN");
  hotTextureMaskIndex_ = m->TextureIndexOf(sectionIndex_, skinSection_, "HOTPATTERN");
  // Only the normal state (Props[0]) decides the background kind and the transparency.
  const TsGenState& normal = g->Props[0];
  // An image beats a gradient, and a gradient counts only when its array is not empty.
  if (normal.ImagePercent > 0) {
    backgroundKind_ = TsBackgroundKind::Texture;
  } else if (normal.GradientPercent > 0 && !normal.GradientArray.empty()) {
    backgroundKind_ = TsBackgroundKind::Gradient;
    // The first gradient entry's Mode picks the layout: 1 is horizontal, 2 is triangles, and any
    // other value is vertical.
    switch (normal.GradientArray.front().Mode) {
      case 1:
        gradientLayout_ = TsGradientLayout::Horizontal;
        break;
      case 2:
        gradientLayout_ = TsGradientLayout::Triangles;
        break;
      default:
        gradientLayout_ = TsGradientLayout::Vertical;
        break;
    }
  } else {
    backgroundKind_ = TsBackgroundKind::Color;
  }
  transparent_ = normal.Transparency >= 100;
}

void TsCommonData::RemoveSkin() {
  sectionIndex_ = -1;
  borderMaskIndex_ = textureMaskIndex_ = hotTextureMaskIndex_ = -1;
  backgroundKind_ = TsBackgroundKind::Color;
  transparent_ = false;
  // The cache bitmap is freed, so the next EnsureCache builds a new one.
  cache_.reset();
  bgChanged_ = true;
  // Only edit kinds get the system window and window-text colours back, each one unless its Custom
  // flag is set.
  if (owner_ && IsEditKind(kind_)) {
    if (!customColor_) owner_->SetColor(clWindow);
    if (!customFont_) owner_->Font().SetColor(clWindowText);
  }
}

void TsCommonData::ApplySectionColors() {
  const TsGeneralData* g = Section();
  if (!g || !owner_) return;
  // Check boxes, radio buttons and labels keep their own colours here.
  if (kind_ == COC_TsCheckBox || kind_ == COC_TsRadioButton || kind_ == COC_TsLabel) return;
  // A see-through section gives the control the colour it shows: its own mixed with the parent's.
  const TColor color = g->Props[0].Transparency > 0 ? BackgroundColor(false) : g->Props[0].Color;
  if (!customColor_) owner_->SetColor(ChangeHueSaturation(color, HueOffset(), Saturation()));
  if (!customFont_) owner_->Font().SetColor(ChangeHueSaturation(g->Props[0].FontColor, HueOffset(), Saturation()));
}

TColor TsCommonData::ParentColor() const {
  TWinControl* parent = owner_ ? owner_->Parent() : nullptr;
  // Without a parent, the button-face system colour stands in.
  if (!parent) return GetSysColor(COLOR_BTNFACE);
  const LRESULT answer = parent->Perform(SM_ALPHACMD, MakeAlphaCmd(AC_GETCONTROLCOLOR), 0);
  // An answer of 0 counts as no answer, so the parent's own Color is used.
  if (answer != 0) return static_cast<TColor>(answer);
  return ColorToRGB(parent->Color());
}

TColor TsCommonData::BackgroundColor(bool hot) const {
  const TsGeneralData* g = Section();
  // An unskinned control reports its own colour, or button face when it has no owner.
  if (!g) return owner_ ? ColorToRGB(owner_->Color()) : GetSysColor(COLOR_BTNFACE);
  // The hot state reads Props[1] only when the section defines at least two states.
  const TsGenState& st = g->Props[(hot && g->States >= 2) ? 1 : 0];
  const int t = st.Transparency;
  // CustomColor wins only for fully opaque states; a see-through state still mixes.
  if (customColor_ && t == 0 && owner_) return ColorToRGB(owner_->Color());
  if (t <= 0) return st.Color;
  if (t >= 100) return ParentColor();
  // Transparency from 1 to 99 is passed to MixColors as the weight between the parent colour and
  // the section colour.
  return MixColors(ParentColor(), st.Color, t);
}

bool TsCommonData::HandleSkinMessage(TMessage& message) {
  if (message.Msg != SM_ALPHACMD) return false;
  // Commands that change the binding are ignored when they come from another manager, so one
  // manager's broadcast leaves controls of another manager alone.
  const bool fromOwnManager = reinterpret_cast<TsSkinManager*>(message.LParam) == Manager();
  switch (AlphaCmdOf(message.WParam)) {
    case AC_SETNEWSKIN:
      if (!fromOwnManager) return false;
      UpdateIndexes();
      return true;
    case AC_REMOVESKIN:
      if (!fromOwnManager) return false;
      RemoveSkin();
      if (owner_) owner_->Invalidate();
      return true;
    case AC_REFRESH:
      if (!fromOwnManager) return false;
      bgChanged_ = true;
      ApplySectionColors();
      if (owner_) owner_->Invalidate();
      return true;
    case AC_PREPARING:
      // AC_PREPARING marks the cache stale whichever manager sends it.
      bgChanged_ = true;
      return true;
    case AC_GETCONTROLCOLOR:
      // Returning false lets the parent side of ParentColor fall back to its own Color.
      if (!Skinned()) return false;
      message.Result = static_cast<LRESULT>(BackgroundColor(Hot()));
      return true;
    case AC_GETSKININDEX:
      // lParam points to the caller's record, so 0 is refused.
      if (!Skinned() || message.LParam == 0) return false;
      {
        auto* info = reinterpret_cast<TacSectionInfo*>(message.LParam);
        info->Manager = Manager();
        info->SectionName = skinSection_;
        info->SectionIndex = sectionIndex_;
      }
      message.Result = 1;
      return true;
    case AC_GETBG:
      if (!Skinned() || message.LParam == 0) return false;
      AnswerBackground(*reinterpret_cast<TacBGInfo*>(message.LParam));
      message.Result = 1;
      return true;
    case AC_BEGINUPDATE:
      BeginUpdate();
      return true;
    case AC_ENDUPDATE:
      EndUpdate();
      return true;
    default:
      return false;
  }
}

// ---- the cache ----------------------------------------------------------------------------------

bool TsCommonData::HalfVisible() const {
  const TWinControl* parent = owner_ ? owner_->Parent() : nullptr;
  if (!parent) return false;
  const TRect client = parent->ClientRect();
  const TRect bounds = owner_->BoundsRect();
  // The intersection differs from the bounds whenever any part of the control lies outside the
  // parent's client rectangle; a parentless control never counts as half visible.
  return IntersectRect(bounds, client) != bounds;
}

TsCommonData::ParentStamp TsCommonData::StampOfParent() const {
  TWinControl* parent = owner_ ? owner_->Parent() : nullptr;
  // The stamp records the parent's AC_GETBG answer at the owner's position, but not the Offset.
  const TacBGInfo bg = GetParentBG(parent, owner_ ? TPoint{owner_->Left(), owner_->Top()} : TPoint{});
  ParentStamp s;
  s.BgType = bg.BgType;
  s.Color = bg.Color;
  s.Bmp = bg.Bmp;
  s.Generation = bg.Generation;
  return s;
}

bool TsCommonData::CacheNeedsPaint(int state) {
  if (!Skinned() || !owner_) return false;
  const bool missing = !cache_;
  // EnsureCache runs before the checks so that a resize can set bgChanged_ first.
  EnsureCache();  // a new size marks the cache stale
  if (missing || bgChanged_ || state != cacheState_ || HalfVisible()) return true;
  // A parent that painted again (new Generation), or that switched bitmap, colour or answer type,
  // forces a repaint.
  return !(StampOfParent() == parentStamp_);
}

bool TsCommonData::PrepareCache(int state) {
  // painting_ stops a nested PrepareCache while PaintSkinItem is running.
  if (!Skinned() || !owner_ || painting_) return false;
  TBitmap& cache = EnsureCache();
  // A zero-sized owner paints nothing and reports false.
  if (cache.Width() <= 0 || cache.Height() <= 0) return false;
  painting_ = true;
  TWinControl* parent = owner_->Parent();
  const TPoint offset{owner_->Left(), owner_->Top()};
  const bool painted = PaintSkinItem(*this, parent, cache, offset, {0, 0, cache.Width(), cache.Height()}, state);
  painting_ = false;
  // On failure, bgChanged_ and the painted state stay as they were, so the next check tries again.
  if (!painted) return false;
  // The stamp is taken after painting, so later checks compare against the parent background that
  // was actually used.
  parentStamp_ = StampOfParent();
  cacheState_ = state;
  bgChanged_ = false;
  // Each successful paint raises the generation, which children store in their stamps.
  ++cacheGeneration_;
  return true;
}

void TsCommonData::AnswerBackground(TacBGInfo& info) {
  // Asked while painting its own cache (a child asking back), the parent is not ready.
  if (painting_) {
    info.BgType = btNotReady;
    return;
  }
  // Repainted only when stale or resized here: a half visible parent repaints on its own paint.
  const bool missing = !cache_;
  EnsureCache();
  // The cache is painted in the last painted state; if that fails, the child gets a plain fill in
  // this control's background colour.
  if ((missing || bgChanged_) && !PrepareCache(cacheState_)) {
    info.BgType = btFill;
    info.Color = BackgroundColor(Hot());
    return;
  }
  info.BgType = btCache;
  info.Bmp = cache_.get();
  info.Color = BackgroundColor(Hot());
  info.Generation = cacheGeneration_;
}

void TsCtrlSkinData::SetHUEOffset(int v) {
  if (v == hueOffset_) return;
  hueOffset_ = v;
  // Unlike the Custom setters, these apply the colours even while the owner is loading.
  ApplySectionColors();
}

void TsCtrlSkinData::SetSaturation(int v) {
  if (v == saturation_) return;
  saturation_ = v;
  ApplySectionColors();
}

}  // namespace tv
