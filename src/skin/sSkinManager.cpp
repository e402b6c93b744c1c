/*
 * Chooses, loads and applies skins for its owner's forms. A property setter such as SetSkinName or
 * SetHueOffset calls LoadSkin. LoadSkin finds a source with ResolveSkinSource, reads it with
 * LoadSkinTables and hands the tables to CommitTables, which resolves per-section indexes.
 * ApplySkin or RemoveSkin then broadcasts SM_ALPHACMD commands to the windows. Every manager
 * shares three process-wide values: the default manager pointer, a count of loads in progress and
 * a diagnostics switch. Mask, texture and pattern lookups walk a section's ParentSection chain, so
 * a section inherits entries it lacks. Broadcasts and message boxes go through SkinHost when its
 * functions are set, else through Screen and Application.
 */
#include "skin/sSkinManager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/MessageWindow.h"
#include "framework/Screen.h"
#include "framework/dialogs/Dialogs.h"
#include "platform/Platform.h"
#include "skin/sFormFrame.h"
#include "skin/sSkinLoader.h"
#include "skin/sSkinLook.h"
#include "skin/sSkinSource.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

// Set by the first manager constructed or by SetIsDefault(true). It is cleared only when that
// manager is destroyed, and then stays null until another manager is constructed or claims the
// role.
TsSkinManager* g_defaultManager = nullptr;
// Counts live LoadingFlag scopes across all managers, so SkinLoading is true while any LoadSkin is
// running.
int g_loadingCount = 0;
// When set, LoadSkin shows an information box for skins below version 7.
bool g_diagnostics = false;

const char* const kNewerSkinWarning =
    "This skin was made for a newer version of the skin engine than this program supports.\n"
    "Please update the components to use it.";
const char* const kOutdatedSkinNotice = "This skin was made for an outdated version of the skin engine.";

// Scope counter: LoadSkin increments on entry and decrements on every exit, including its early
// returns and any exception.
struct LoadingFlag {
  LoadingFlag() { ++g_loadingCount; }
  ~LoadingFlag() { --g_loadingCount; }
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Backslashes become forward slashes, so paths supplied by the host use one separator; other
// characters are untouched.
std::string ToSlashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Appends '/' unless the string is empty or already ends in either separator, so "a" becomes "a/",
// "a\\" stays as it is and "" stays empty.
std::string WithSeparator(std::string s) {
  if (!s.empty() && !IsSeparator(s.back())) s += '/';
  return s;
}

// Uses the platform's executable path first. If that is empty, it falls back to reading the
// /proc/self/exe link. A failed read sets ec and leaves exe empty, which gives an empty parent
// path and so an empty result.
std::string DefaultProgramDirectory() {
  std::string exe;
  if (platform::HasPlatform()) exe = platform::GetPlatform().ExecutablePath();
  if (exe.empty()) {
    std::error_code ec;
    exe = fs::read_symlink("/proc/self/exe", ec).string();
  }
  return WithSeparator(fs::path(exe).parent_path().string());
}

std::string ProgramDirectory() {
  // A host-supplied directory is normalised to forward slashes and given a trailing separator;
  // without a host function, the executable's directory is used.
  if (SkinHost().ProgramDirectory) return WithSeparator(ToSlashes(SkinHost().ProgramDirectory()));
  return DefaultProgramDirectory();
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload returns false instead of throwing for missing or unreadable paths;
  // directories also give false.
  return fs::is_regular_file(path, ec);
}

// A modal box with an OK button: kind 0 error, 1 warning, 2 information.
void ShowSkinMessage(const std::string& text, int kind) {
  if (SkinHost().ShowMessage) {
    SkinHost().ShowMessage(text, kind);
  } else if (Application) {
    // Any kind other than 0 or 1 gets the information icon. With neither a host function nor an
    // Application, nothing is shown.
    const UINT icon = kind == 0 ? MB_ICONERROR : kind == 1 ? MB_ICONWARNING : MB_ICONINFORMATION;
    MessageBox(text, Application->Title(), MB_OK | icon);
  }
}

// Depth first: each control, then its children; windowed ones by a sent message, the others by a
// direct call of their window procedure.
void SendToControls(TWinControl* parent, TMessage& message) {
  // The children are copied first, so a handler that adds or removes controls does not disturb the
  // iteration.
  std::vector<TControl*> children;
  for (int i = 0; i < parent->ControlCount(); ++i) children.push_back(parent->Controls(i));
  // One guard per child tells whether that child still exists. Destroyed children are skipped, and
  // a child destroyed by its own message is not recursed into.
  std::vector<ComponentGuard> guards(children.begin(), children.end());
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!guards[i]) continue;
    TControl* c = children[i];
    if (c->IsWindowed()) {
      SendMessage(static_cast<TWinControl*>(c)->Handle(), message.Msg, message.WParam, message.LParam);
    } else {
      // A non-windowed control gets a copy, so a handler that writes into the message cannot alter
      // what later siblings and the recursion receive.
      TMessage copy = message;
      c->WindowProc()(copy);
    }
    if (guards[i] && c->IsWindowed()) SendToControls(static_cast<TWinControl*>(c), message);
  }
}

// Each form first gets the message through its handle, then its control tree through
// SendToControls. Forms still loading or being destroyed are skipped.
void BroadcastToForms(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Screen) return;
  std::vector<TForm*> forms;
  for (int i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
  std::vector<ComponentGuard> guards(forms.begin(), forms.end());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (!guards[i] || forms[i]->HasState(csLoading | csDestroying)) continue;
    SendMessage(forms[i]->Handle(), msg, wParam, lParam);
    // Built anew for each form, so every form's tree starts from the same values with the last
    // field zero.
    TMessage message{msg, wParam, lParam, 0};
    // Rechecked because the form may have been destroyed while handling its own message.
    if (guards[i]) SendToControls(forms[i], message);
  }
}

}  // namespace

// A function-local static: one host per process, created on first use. Functions left empty select
// the framework defaults.
TsSkinHost& SkinHost() {
  static TsSkinHost host;
  return host;
}

// Fills only empty lists, so lists already set survive the repeated calls from the constructor and
// Loaded.
void TacThirdPartyList::FillDefaults() {
  auto fill = [](std::string& list, const char* def) {
    if (list.empty()) list = def;
  };
  fill(ThirdEdits, "TEdit\r\nTMemo\r\nTMaskEdit\r\nTLabeledEdit\r\nTRichEdit\r\nTHotKey\r\nTListBox\r\nTCheckListBox\r\n"
                   "TDBEdit\r\nTDBMemo\r\nTDBListBox\r\nTDBLookupListBox\r\nTDBRichEdit\r\nTDBCtrlGrid");
  fill(ThirdButtons, "TButton");
  fill(ThirdBitBtns, "TBitBtn");
  fill(ThirdCheckBoxes, "TCheckBox\r\nTRadioButton\r\nTDBCheckBox\r\nTGroupButton");
  fill(ThirdGroupBoxes, "TGroupBox\r\nTRadioGroup\r\nTDBRadioGroup");
  fill(ThirdListViews, "TListView");
  fill(ThirdPanels, "TPanel\r\nTDBNavigator\r\nTGridPanel\r\nTFlowPanel");
  fill(ThirdGrids, "TStringGrid\r\nTDrawGrid\r\nTDBGrid");
  fill(ThirdTreeViews, "TTreeView");
  fill(ThirdComboBoxes, "TComboBox\r\nTColorBox\r\nTDBComboBox\r\nTDBLookupComboBox\r\nTComboBoxEx");
  // A single space makes these lists non-empty, so later calls leave them as they are.
  fill(ThirdWWEdits, " ");
  fill(ThirdVirtualTrees, " ");
  fill(ThirdGridEh, " ");
  fill(ThirdPageControl, "TPageControl");
  fill(ThirdTabControl, "TTabControl");
  fill(ThirdToolBar, "TToolBar");
  fill(ThirdStatusBar, "TStatusBar");
  fill(ThirdSpeedButton, "TSpeedButton");
  fill(ThirdScrollControl, "TScrollBox\r\nTDBCtrlPanel");
  fill(ThirdUpDown, "TUpDown\r\nTSpinButton");
  fill(ThirdScrollBar, "TScrollBar");
}

// ---- life ------------------------------------------------------------------------------------

TsSkinManager::TsSkinManager(TComponent* owner) : TComponent(owner) {
  // The first manager created becomes the default; managers created later do not replace it.
  if (!g_defaultManager) g_defaultManager = this;
  // Forwards stored-skin list changes as OnSkinListChanged. The lambda captures this, so the
  // destructor clears it first.
  internalSkins_.OnChange = [this](TsStoredSkins*) {
    RaiseEvent(OnSkinListChanged, this);
  };
  thirdParty_.FillDefaults();
  // Resolved with the default setting, so SkinsDirectory is usable before Loaded runs.
  ResolveDirectory();
  // Paired with ReleaseSkinLookUser in the destructor.
  AddSkinLookUser();
}

TsSkinManager::~TsSkinManager() {
  internalSkins_.OnChange = nullptr;
  // Forms lose their skin frames before the windows are told to drop the skin; the broadcast goes
  // out only when a skin is held.
  RemoveSkinFromForms(*this);
  if (!sections_.empty()) Broadcast(AC_REMOVESKIN);
  // Clears the default only if it is this manager; no other manager is promoted.
  if (g_defaultManager == this) g_defaultManager = nullptr;
  ReleaseSkinLookUser();
}

TsSkinManager* TsSkinManager::DefaultManager() { return g_defaultManager; }
bool TsSkinManager::SkinLoading() { return g_loadingCount > 0; }
void TsSkinManager::SetDiagnostics(bool on) { g_diagnostics = on; }

// Runs after the stored properties are read. ApplySkin returns early while csLoading is set, so a
// skin loaded during reading is applied here, together with its OnActivate.
void TsSkinManager::Loaded() {
  TComponent::Loaded();
  // An empty stored directory reverts to the default before it is resolved.
  if (skinDirectory_.empty()) skinDirectory_ = "c:\\Skins";
  ResolveDirectory();
  thirdParty_.FillDefaults();
  if (menuSupport_.IcoLineSkin.empty()) menuSupport_.IcoLineSkin = "ICOLINE";
  if (active_ && !skinName_.empty()) {
    ApplySkin();
    RaiseEvent(OnActivate, this);
  }
}

// ---- properties ------------------------------------------------------------------------------

void TsSkinManager::SetActive(bool value) {
  // Turning on reloads the current name through SetSkinName even if the manager is already active.
  // Turning off removes the skin only if a name is set.
  if (value) {
    active_ = true;
    SetSkinName(skinName_);
    return;
  }
  // Already off: returns, so RemoveSkin is not repeated.
  if (!active_) return;
  active_ = false;
  if (!skinName_.empty()) RemoveSkin();
}

void TsSkinManager::SetSkinName(const std::string& value) {
  // While inactive, only the name is stored; the skin loads when Active is set.
  if (!active_) {
    skinName_ = value;
    return;
  }
  // LoadSkin restores this name if reading the new skin fails.
  const std::string previous = skinName_;
  skinName_ = value;
  RaiseEvent(OnBeforeChange, this);
  // skinData_ reads as inactive for the whole load; CommitTables and ApplySkin decide when it
  // becomes active again.
  skinData_.Active = false;
  LoadSkin(previous);
}

void TsSkinManager::SetSkinDirectory(const std::string& value) {
  // Only the list of available skins depends on the directory, hence OnSkinListChanged; the
  // current skin is not reloaded.
  skinDirectory_ = value;
  ResolveDirectory();
  RaiseEvent(OnSkinListChanged, this);
}

// Also recomputed on every load, so a program directory that the host changes takes effect at the
// next load.
void TsSkinManager::ResolveDirectory() { resolvedDirectory_ = ResolveSkinDirectory(skinDirectory_, ProgramDirectory()); }

std::string TsSkinManager::SkinInfo() const {
  // Formats the loaded version with to_chars. Returns "N/A" when no skin is active or formatting
  // fails.
  if (!skinData_.Active) return "N/A";
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, skinData_.Version);
  return ec == std::errc() ? std::string(buf, p) : std::string("N/A");
}

std::string TsSkinManager::Version() const { return "1.0"; }

void TsSkinManager::SetIsDefault(bool value) {
  // Only a true value on a manager that is not yet default has an effect; false never releases the
  // role. The new default applies its skin when active with sections loaded, otherwise removes
  // any. The previous default is left unchanged.
  if (!value || g_defaultManager == this) return;
  g_defaultManager = this;
  if (active_ && !sections_.empty())
    ApplySkin();
  else
    RemoveSkin();
}

void TsSkinManager::SetHueOffset(int value) {
  // An unchanged value returns early. During property reading the value is only stored. Otherwise
  // the whole skin is reloaded, so the offset reaches LoadSkinTables, and then repainted.
  if (value == hueOffset_) return;
  hueOffset_ = value;
  if (active_ && !Loading()) {
    LoadSkin(skinName_);
    RepaintForms();
  }
}

void TsSkinManager::SetSaturation(int value) {
  // Same rules as SetHueOffset: stored while reading, otherwise reload and repaint.
  if (value == saturation_) return;
  saturation_ = value;
  if (active_ && !Loading()) {
    LoadSkin(skinName_);
    RepaintForms();
  }
}

// ---- loading ---------------------------------------------------------------------------------

void TsSkinManager::LoadSkin(const std::string& previousName) {
  // Keeps SkinLoading true until this method returns.
  LoadingFlag flag;
  // The packed-file extension is dropped in any case, so "Blue.mvk" becomes "Blue". A name of
  // exactly four characters such as ".MVK" is kept as it is.
  if (skinName_.size() > 4 && UpperCaseAscii(skinName_.substr(skinName_.size() - 4)) == ".MVK")
    skinName_.erase(skinName_.size() - 4);
  ResolveDirectory();

  // Looks in the resolved directory and among the stored skins. A source that is found supplies
  // the name kept in skinName_.
  auto source = ResolveSkinSource(resolvedDirectory_, skinName_, internalSkins_);
  if (!source) {
    // Nothing to read the skin from: stay off.
    SetActive(false);
    return;
  }
  skinName_ = source->name;
  auto loaded = LoadSkinTables(*source, internalSkins_, {this, hueOffset_, saturation_, commonSections_});
  // NoSkin turns the manager off, like a missing source. Any other error keeps it on and reports
  // the error's message as kind 0.
  if (!loaded && loaded.error().code == SkinError::NoSkin) {
    SetActive(false);
    return;
  }

  // The tables are taken over or dropped before any box shows: its modal loop may paint.
  std::string message;
  int kind = 0;
  if (loaded) {
    TsSkinTables& tables = *loaded;
    const double version = tables.SkinData.Version;
    // Versions above 8.99 still load, with a warning. Versions below 7 load silently unless
    // diagnostics are on.
    if (version > 8.99) {
      message = kNewerSkinWarning;
      kind = 1;
    } else if (version < 7 && g_diagnostics) {
      message = kOutdatedSkinNotice;
      kind = 2;
    }
    // Where the images are: the folder of the skin or of its packed file; none for a stored skin.
    const std::string skinPath = source->kind == TsSkinSource::Kind::Package  ? resolvedDirectory_
                                 : source->kind == TsSkinSource::Kind::Folder ? source->path
                                                                              : std::string();
    CommitTables(std::move(tables), skinPath);
  } else {
    // On failure the old name comes back while the old tables stay held, so ApplySkin below
    // re-applies the previous skin.
    skinName_ = previousName;
    message = loaded.error().message;
  }
  if (!message.empty()) ShowSkinMessage(message, kind);

  if (active_) {
    ApplySkin();
    // OnActivate is held back during property reading; Loaded raises it once reading ends.
    if (!Loading()) RaiseEvent(OnActivate, this);
  } else {
    RemoveSkin();
    RaiseEvent(OnActivate, this);
  }
  // Raised after every load that got past the two early returns, whether the load succeeded or
  // failed.
  RaiseEvent(OnAfterChange, this);
}

void TsSkinManager::CommitTables(TsSkinTables&& tables, const std::string& skinPath) {
  // The loaded data is copied, but Active stays false until ApplySkin sets it.
  skinData_ = tables.SkinData;
  skinData_.Active = false;
  sections_ = std::move(tables.Sections);
  masks_ = std::move(tables.Masks);
  patterns_ = std::move(tables.Patterns);
  master_ = std::move(tables.Master);
  palette_ = tables.Palette;
  skinPath_ = skinPath;

  // Per-section masks and textures, with inheritance.
  for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
    TsGeneralData& g = sections_[static_cast<std::size_t>(i)];
    // GLOBALINFO is skipped here; UpdateConstData reads its entries into constData_.
    if (g.SectionName == "GLOBALINFO") continue;
    // Passing the section index lets keys missing from this section be found through its
    // ParentSection chain.
    g.BorderMask = MaskIndexOf(i, g.SectionName, "BORDERSMASK");
    static const char* const kCorners[4] = {"IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"};
    for (std::size_t c = 0; c < 4; ++c) g.CornerMasks[c] = MaskIndexOf(i, g.SectionName, kCorners[c]);
    g.TextureMask = TextureIndexOf(i, g.SectionName, "PATTERN");
    g.Props[0].TextureIndex = g.TextureMask;
    // A single-state section reuses the normal texture for state 1, so both Props entries are
    // always set.
    if (g.States > 1) {
      g.HotTextureMask = TextureIndexOf(i, g.SectionName, "HOTPATTERN");
      g.Props[1].TextureIndex = g.HotTextureMask;
    } else {
      g.Props[1].TextureIndex = g.TextureMask;
    }
  }
  // Runs after sections_ and masks_ hold the new skin, because it searches them.
  UpdateConstData();
}

void TsSkinManager::ApplySkin() {
  // Does nothing while properties are read; Loaded applies the skin once reading ends.
  if (Loading()) return;
  UpdateConstData();
  // AC_SETNEWSKIN goes out while Active is false. Active then turns on only if sections are held.
  skinData_.Active = false;
  Broadcast(AC_SETNEWSKIN);
  skinData_.Active = !sections_.empty();
  // Frames and menus first, so that forms have their new sizes when the controls repaint.
  if (skinData_.Active) ApplySkinToForms(*this);
  // AC_PREPARING and AC_REFRESH follow even with no sections, so the windows repaint either way.
  Broadcast(AC_PREPARING);
  Broadcast(AC_REFRESH);
}

void TsSkinManager::RemoveSkin() {
  // Forms drop their frames first, and the AC_REMOVESKIN broadcast is skipped during property
  // reading. With sections_ emptied, UpdateConstData leaves every index at -1.
  RemoveSkinFromForms(*this);
  if (!Loading()) Broadcast(AC_REMOVESKIN);
  sections_.clear();
  masks_.clear();
  patterns_.clear();
  master_.reset();
  skinData_.Active = false;
  UpdateConstData();
  RaiseEvent(OnDeactivate, this);
}

// Runs the full ApplySkin, not only the broadcast.
void TsSkinManager::SendNewSkin() { ApplySkin(); }
void TsSkinManager::SendRemoveSkin() { Broadcast(AC_REMOVESKIN); }
void TsSkinManager::RepaintForms() { Broadcast(AC_REFRESH); }

void TsSkinManager::Broadcast(int command) {
  // lParam carries this manager. MakeAlphaCmd puts the command in the high 16 bits of wParam, so
  // AC_REFRESH (3) becomes 0x30000.
  const LPARAM self = reinterpret_cast<LPARAM>(this);
  if (SkinHost().Broadcast)
    SkinHost().Broadcast(SM_ALPHACMD, MakeAlphaCmd(command), self);
  else
    BroadcastToForms(SM_ALPHACMD, MakeAlphaCmd(command), self);
}

// ---- lookups ---------------------------------------------------------------------------------

int TsSkinManager::SectionIndexOf(const std::string& name) const {
  // Empty names never match. Otherwise it scans linearly, with case-sensitive comparison, and
  // returns the first match.
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].SectionName == name) return static_cast<int>(i);
  return -1;
}

namespace {
// Scans the table for an entry with this section name and key that accept takes. If none matches,
// it moves to the section's ParentSection and scans again. It returns -1 when sectionIndex is out
// of range, so -1 searches only the named section. It also returns -1 when the parent is empty,
// names itself, was already visited (a cycle such as A to B to A), or is not a known section. For
// example, BUTTON with parent BASE takes a missing BORDERSMASK from BASE.
template <class Table, class Accept>
int SearchWithParents(const TsSkinManager& m, const TsGeneralDataArray& sections, const Table& table,
                      int sectionIndex, std::string sectionName, const std::string& key, Accept accept) {
  std::set<std::string> visited;
  while (true) {
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i].SectionName == sectionName && table[i].KeyName == key && accept(table[i]))
        return static_cast<int>(i);
    if (sectionIndex < 0 || sectionIndex >= static_cast<int>(sections.size())) return -1;
    visited.insert(sectionName);
    const std::string parent = sections[static_cast<std::size_t>(sectionIndex)].ParentSection;
    if (parent.empty() || parent == sectionName || visited.count(parent)) return -1;
    sectionIndex = m.SectionIndexOf(parent);
    if (sectionIndex < 0) return -1;
    sectionName = parent;
  }
}
}  // namespace

int TsSkinManager::MaskIndexOf(int sectionIndex, const std::string& sectionName, const std::string& key) const {
  return SearchWithParents(*this, sections_, masks_, sectionIndex, sectionName, key, [](const TsMaskData&) { return true; });
}

// Index -1 stops the search after the named section, so inherited masks are never returned.
int TsSkinManager::OwnMaskIndexOf(const std::string& sectionName, const std::string& key) const {
  return MaskIndexOf(-1, sectionName, key);
}

// Uses the mask table but accepts only mkTexture entries. A same-named mask of another kind does
// not stop the search from reaching the parents.
int TsSkinManager::TextureIndexOf(int sectionIndex, const std::string& sectionName, const std::string& key) const {
  return SearchWithParents(*this, sections_, masks_, sectionIndex, sectionName, key,
                           [](const TsMaskData& m) { return m.Kind == mkTexture; });
}

int TsSkinManager::PatternIndexOf(int sectionIndex, const std::string& sectionName, const std::string& key) const {
  return SearchWithParents(*this, sections_, patterns_, sectionIndex, sectionName, key,
                           [](const TsPatternData&) { return true; });
}

// Starts from a fresh TsConstData, so indexes from an earlier skin never survive. With no
// sections, every field stays -1.
void TsSkinManager::UpdateConstData() {
  TsConstData c;
  c.IndexGlobalInfo = SectionIndexOf("GLOBALINFO");
  if (!sections_.empty()) {
    // GLOBALINFO keys are searched with its index, so its own parent chain applies. If GLOBALINFO
    // is absent, the index is -1 and only entries filed directly under GLOBALINFO match.
    auto gi = [&](const char* key) { return MaskIndexOf(c.IndexGlobalInfo, "GLOBALINFO", key); };
    c.CheckBoxChecked = gi("BOXCHECKED");
    c.CheckBoxUnChecked = gi("BOXUNCHECKED");
    c.CheckBoxGrayed = gi("BOXGRAYED");
    c.RadioButtonChecked = gi("RADIOCHECKED");
    c.RadioButtonUnChecked = gi("RADIOUNCHECKED");
    c.RadioButtonGrayed = gi("RADIOGRAYED");
    c.SmallCheckBoxChecked = gi("SMALLCHECKED");
    c.SmallCheckBoxUnChecked = gi("SMALLUNCHECKED");
    c.SmallCheckBoxGrayed = gi("SMALLGRAYED");
    c.GripImage = gi("GRIPIMAGE");
    c.GripHorizontal = gi("GRIPHORZ");
    c.GripVertical = gi("GRIPVERT");
    static const char* const kTitle[11] = {"BICONCLOSE", "BICLOSEALONE", "BICONMAX",  "BICONNORM",
                                           "BICONMIN",   "BICONHELP",    "SICONCLOSE", "SICONMAX",
                                           "SICONNORM",  "SICONMIN",     "SICONHELP"};
    for (std::size_t i = 0; i < 11; ++i) c.TitleButtons[i] = gi(kTitle[i]);

    // For a missing section every field stays -1. The glyph flag decides whether GLYPHMASK is
    // resolved.
    auto section = [&](const std::string& name, bool glyph) {
      TsSkinSectionMasks s;
      s.Index = SectionIndexOf(name);
      if (s.Index < 0) return s;
      s.BorderMask = MaskIndexOf(s.Index, name, "BORDERSMASK");
      if (glyph) s.GlyphMask = MaskIndexOf(s.Index, name, "GLYPHMASK");
      s.Texture = TextureIndexOf(s.Index, name, "PATTERN");
      s.HotTexture = TextureIndexOf(s.Index, name, "HOTPATTERN");
      return s;
    };
    c.ComboBtn = section("COMBOBTN", false);
    // If COMBOBOX is absent, its index is -1 and only masks filed directly under COMBOBOX are
    // found.
    c.ComboBoxGlyph = MaskIndexOf(SectionIndexOf("COMBOBOX"), "COMBOBOX", "GLYPHMASK");
    static const char* const kTabs[4] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
    for (std::size_t i = 0; i < 4; ++i) {
      c.Tabs[i].Index = SectionIndexOf(kTabs[i]);
      // Tabs resolve only their border mask; their other fields stay -1.
      if (c.Tabs[i].Index >= 0) c.Tabs[i].BorderMask = MaskIndexOf(c.Tabs[i].Index, kTabs[i], "BORDERSMASK");
    }
    static const char* const kBtns[4] = {"SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT"};
    for (std::size_t i = 0; i < 4; ++i) c.ScrollBtns[i] = section(kBtns[i], true);
    c.ScrollSliderV = section("SCROLLSLIDERV", true);
    c.ScrollSliderH = section("SCROLLSLIDERH", true);
    static const char* const kBars[4] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};
    for (std::size_t i = 0; i < 4; ++i) c.ScrollBars[i] = section(kBars[i], false);
    c.IndexWebButton = SectionIndexOf("WEBBUTTON");
    // Resolved only with ExtendedBorders on, so a change to that flag takes effect at the next
    // load or apply.
    if (extendedBorders_) c.ExBorder = gi("EXBORDER");
  }
  constData_ = c;
}

// ---- measurements ----------------------------------------------------------------------------

namespace {
// The shared bounds check: the measurement getters return 0 for -1 or for an index beyond the
// current table.
bool Valid(const TsMaskArray& masks, int i) { return i >= 0 && i < static_cast<int>(masks.size()); }
}  // namespace

int TsSkinManager::WidthOfImage(int i) const { return Valid(masks_, i) ? MaskFrameWidth(masks_[static_cast<std::size_t>(i)]) : 0; }
int TsSkinManager::HeightOfImage(int i) const { return Valid(masks_, i) ? MaskFrameHeight(masks_[static_cast<std::size_t>(i)]) : 0; }
int TsSkinManager::MaskWidthLeft(int i) { return Valid(masks_, i) ? MaskLeftMargin(masks_[static_cast<std::size_t>(i)]) : 0; }
int TsSkinManager::MaskWidthTop(int i) const { return Valid(masks_, i) ? MaskTopMargin(masks_[static_cast<std::size_t>(i)]) : 0; }
int TsSkinManager::MaskWidthRight(int i) const { return Valid(masks_, i) ? MaskRightMargin(masks_[static_cast<std::size_t>(i)]) : 0; }
int TsSkinManager::MaskWidthBottom(int i) const { return Valid(masks_, i) ? MaskBottomMargin(masks_[static_cast<std::size_t>(i)]) : 0; }

// Stored skins are gathered first in their own order, then directory entries. The returned name is
// the first gathered before sorting, so a stored skin is returned whenever one exists. A subfolder
// counts when it holds Options.dat. A file counts by a .MVK extension in any case and is listed
// without it. An iteration error ends the scan and keeps what was found.
std::string TsSkinManager::GetSkinNames(std::vector<std::string>& names) const {
  names.clear();
  for (int i = 0; i < internalSkins_.Count(); ++i) names.push_back(internalSkins_.Items(i).Name());
  std::error_code ec;
  // A setting that names no folder here lists the stored skins only.
  if (!resolvedDirectory_.empty()) {
    for (fs::directory_iterator it(resolvedDirectory_, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (it->is_directory(ec) && FileExists((p / "Options.dat").string()))
        names.push_back(p.filename().string());
      else if (it->is_regular_file(ec) && UpperCaseAscii(p.extension().string()) == ".MVK")
        names.push_back(p.stem().string());
    }
  }
  const std::string first = names.empty() ? std::string() : names.front();
  std::sort(names.begin(), names.end());
  return first;
}

}  // namespace tv
