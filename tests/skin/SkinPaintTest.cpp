// Painting skinned controls: the nine-slice frame, backgrounds over the parent, the cache and its
// stale rules, and plain controls skinned through the third-party lists.
#include <gtest/gtest.h>

#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/controls/Look.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TToolBar.h"
#include "skin/DarkMetroSkin.h"
#include "skin/SkinTestSupport.h"
#include "skin/sMaskPaint.h"
#include "skin/sSkinLook.h"
#include "skin/sSkinPaint.h"

namespace tv {
namespace {

// ---- the nine-slice frame on hand-made masks ------------------------------------------------------

TEST(MaskFrameTest, MarginsShrinkByHalfTheExcessTheSecondTakingTheOddPixel) {
  // When a+b exceeds size, d = a+b-size. The first margin loses d/2 and the second loses the rest,
  // so 1 and 5 in 3 gives d = 3, 1 - 1 = 0 and 5 - 2 = 3. Width and height are equal, so both axes
  // give the same result.
  struct Case {
    int a, b, size, wantA, wantB;
  };
  const Case cases[] = {
      {3, 3, 5, 3, 2},  // d = 1: 0 off the first, 1 off the second
      {3, 3, 6, 3, 3},  // fits
      {3, 3, 4, 2, 2},  // d = 2
      {3, 3, 0, 0, 0},  // d = 6
      {1, 5, 3, 0, 3},  // d = 3: never below 0
  };
  for (const Case& c : cases) {
    const TsMargins m = FitMargins({c.a, c.a, c.b, c.b}, c.size, c.size);
    EXPECT_EQ(m.Left, c.wantA) << c.a << "+" << c.b << " in " << c.size;
    EXPECT_EQ(m.Right, c.wantB) << c.a << "+" << c.b << " in " << c.size;
    EXPECT_EQ(m.Top, c.wantA);
    EXPECT_EQ(m.Bottom, c.wantB);
  }
}

// A mask of its own image: one frame w x h whose column x has colour kColumn + x in every row.
constexpr TColor kColumn = 0x000010;
// Since column x holds kColumn + x, every painted pixel shows which source column it was copied
// from. The same margin is set on all four sides.
TsMaskData ColumnMask(int w, int h, int margin, int fillMode) {
  TsMaskData m;
  m.Image = std::make_unique<TBitmap>(w, h, pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.Image->SetPixelColor(x, y, kColumn + x);
  m.Rect = {0, 0, w, h};
  m.FrameCount = 1;
  m.FillMode = static_cast<std::int16_t>(fillMode);
  for (auto& side : m.Margins) side = static_cast<std::int16_t>(margin);
  return m;
}

// Prefilled so that pixels the painter did not touch can be told apart.
TBitmap Target(int w, int h, TColor fill = 0x777777) {
  TBitmap b(w, h, pf32bit);
  FillColor(b, {0, 0, w, h}, fill);
  return b;
}

std::vector<TColor> Row(const TBitmap& b, int y) {
  std::vector<TColor> out;
  for (int x = 0; x < b.Width(); ++x) out.push_back(b.PixelColor(x, y));
  return out;
}

// A target only 1 pixel wide or high is left exactly as it was.
TEST(MaskFrameTest, TargetsUnderTwoPixelsGetNoFrame) {
  const TsMaskData mask = ColumnMask(7, 7, 3, fmStretch | fmCentre);
  for (const TSize size : {TSize{1, 10}, TSize{10, 1}}) {
    TBitmap b = Target(10, 10);
    PaintMaskFrame(b, {0, 0, size.cx, size.cy}, mask, nullptr, 0, nullptr);
    EXPECT_TRUE(b.SamePixels(Target(10, 10))) << size.cx << " x " << size.cy;
  }
}

// Margins 3 and 3 in 5 pixels fit to 3 and 2 (d = 1). The left corner copies source columns 0..2,
// and the right corner copies the outer two of 4..6, which are 5 and 6. Rows 0 and 6 agree because
// the height of 7 fits both vertical margins.
TEST(MaskFrameTest, FivePixelTargetKeepsThreeLeftAndTwoRightColumns) {
  const TsMaskData mask = ColumnMask(7, 7, 3, fmStretch | fmCentre);
  TBitmap b = Target(5, 7);
  PaintMaskFrame(b, {0, 0, 5, 7}, mask, nullptr, 0, nullptr);
  // Left corner: source columns 0..2; right corner: the outer two of 4..6.
  const std::vector<TColor> want{kColumn + 0, kColumn + 1, kColumn + 2, kColumn + 5, kColumn + 6};
  EXPECT_EQ(Row(b, 0), want);
  EXPECT_EQ(Row(b, 6), want);
}

// A 9-wide target with margins of 1 leaves 7 edge pixels for a 3-column source. Fill mode 0
// repeats a, b, c, while fmStretch scales the 3 columns across 7 as a, a, a, b, b, c, c.
TEST(MaskFrameTest, EdgesTileUnlessStretched) {
  // Frame 5 wide, margins 1: the top edge's source is columns 1..3.
  const TColor a = kColumn + 1, b = kColumn + 2, c = kColumn + 3, l = kColumn, r = kColumn + 4;
  for (const auto& [fill, edge] : {std::pair{0, std::vector<TColor>{a, b, c, a, b, c, a}},
                                   std::pair{int{fmStretch}, std::vector<TColor>{a, a, a, b, b, c, c}}}) {
    TBitmap t = Target(9, 5);
    PaintMaskFrame(t, {0, 0, 9, 5}, ColumnMask(5, 5, 1, fill), nullptr, 0, nullptr);
    std::vector<TColor> want{l};
    want.insert(want.end(), edge.begin(), edge.end());
    want.push_back(r);
    EXPECT_EQ(Row(t, 0), want) << "fill mode " << fill;
    // No centre without bit 2.
    EXPECT_EQ(t.PixelColor(4, 2), 0x777777);
  }
}

// Three 3x3 frames sit side by side, and the state picks one: state 1 gives colour 2, state 2
// gives 3, and state 5 also gives 3 as the last frame. With fmHiddenNormal, state 0 paints nothing
// and the fill 0x777777 remains.
TEST(MaskFrameTest, FramesFollowTheStateAndHiddenNormalPaintsNothingAtRest) {
  // Three 3 x 3 frames in colours 1, 2, 3.
  TsMaskData m;
  m.Image = std::make_unique<TBitmap>(9, 3, pf32bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) m.Image->SetPixelColor(x, y, 1 + x / 3);
  m.Rect = {0, 0, 9, 3};
  m.FrameCount = 3;
  m.FillMode = fmStretch | fmHiddenNormal | fmCentre;
  for (auto& side : m.Margins) side = 1;
  for (const auto& [state, want] : {std::pair{0, 0x777777}, std::pair{1, 2}, std::pair{2, 3}, std::pair{5, 3}}) {
    TBitmap t = Target(6, 6);
    PaintMaskFrame(t, {0, 0, 6, 6}, m, nullptr, state, nullptr);
    EXPECT_EQ(t.PixelColor(0, 0), want) << "state " << state;
    EXPECT_EQ(t.PixelColor(3, 3), want) << "state " << state;
  }
}

// With RowMode 1 the picture fills rows 0..2 and its mask rows 3..5. White mask pixels keep the
// target's colour, so corner (0,0) stays 0x123456, while (2,0) on the top edge comes from the
// black-masked middle column.
TEST(MaskFrameTest, MaskRowsAndMagentaCornersLetTheBackgroundThrough) {
  // RowMode 1: a 3 x 3 picture of colour 0x0000AA over its mask: white corners, black elsewhere.
  TsMaskData rows;
  rows.Image = std::make_unique<TBitmap>(3, 6, pf32bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      rows.Image->SetPixelColor(x, y, 0x0000AA);
      const bool corner = (x != 1) && (y != 1);
      rows.Image->SetPixelColor(x, y + 3, corner ? 0xFFFFFF : 0);
    }
  rows.Rect = {0, 0, 3, 6};
  rows.FrameCount = 1;
  rows.RowMode = 1;
  rows.FillMode = fmStretch | fmCentre;
  for (auto& side : rows.Margins) side = 1;
  TBitmap t = Target(5, 5, 0x123456);
  PaintMaskFrame(t, {0, 0, 5, 5}, rows, nullptr, 0, nullptr);
  EXPECT_EQ(t.PixelColor(0, 0), 0x123456);  // what was there shows through
  EXPECT_EQ(t.PixelColor(2, 0), 0x0000AA);
  EXPECT_EQ(t.PixelColor(2, 2), 0x0000AA);

  // RowMode 0: magenta corner pixels are transparent; with CornerFlag they show the parent copy.
  TsMaskData keyed = ColumnMask(3, 3, 1, fmStretch | fmCentre);
  // After conversion to 32 bits the test clears the alpha byte of pixel (0,0). With CornerFlag set
  // and a parent bitmap given, that pixel shows the parent's 0x00CC00. Corner (3,0) is opaque and
  // takes source column 2, the right margin of a 3-wide mask.
  keyed.Image->SetPixelColor(0, 0, 0xFF00FF);
  MakeMasterBitmap(*keyed.Image);
  keyed.Image->SetPixelFormat(pf32bit);
  std::uint8_t* p = keyed.Image->ScanLine(0);
  p[3] = 0;  // the converted bitmap's transparent pixel
  keyed.CornerFlag = 1;
  TBitmap parent = Target(4, 4, 0x00CC00);
  TBitmap k = Target(4, 4, 0x123456);
  PaintMaskFrame(k, {0, 0, 4, 4}, keyed, nullptr, 0, &parent);
  EXPECT_EQ(k.PixelColor(0, 0), 0x00CC00);
  EXPECT_EQ(k.PixelColor(3, 0), kColumn + 2);
}

// 50 % of 10 rows gives rows 0..4, and row 4 already holds the end colour. The last group, at 0 %,
// fills rows 5..9. Mode 1 runs across the width.
TEST(GradientTest, VerticalGroupsStackAndTheLastReachesTheBottom) {
  TBitmap t = Target(3, 10);
  // 50 % from black to 0x0000FF, then the rest from 0x00FF00 to 0x00FF00.
  FillGradient(t, {0, 0, 3, 10}, {{0x000000, 0x0000FF, 50, 0}, {0x00FF00, 0x00FF00, 0, 0}});
  EXPECT_EQ(t.PixelColor(1, 0), 0x000000);
  EXPECT_EQ(t.PixelColor(1, 4), 0x0000FF);
  for (int y = 5; y < 10; ++y) EXPECT_EQ(t.PixelColor(2, y), 0x00FF00) << y;

  TBitmap h = Target(10, 2);
  FillGradient(h, {0, 0, 10, 2}, {{0x000000, 0x0000FF, 100, 1}});
  EXPECT_EQ(h.PixelColor(0, 1), 0x000000);
  EXPECT_EQ(h.PixelColor(9, 1), 0x0000FF);

  // Four triangles: each corner near its group's first colour, the centre near group 2's.
  TBitmap q = Target(21, 21);
  FillGradient(q, {0, 0, 21, 21},
               {{0x0000FF, 0, 0, 2}, {0xFFFFFF, 0, 0, 0}, {0x00FF00, 0, 0, 0}, {0xFF0000, 0, 0, 0}, {0, 0, 0, 0}});
  EXPECT_GT(GetRValue(q.PixelColor(0, 0)), 200);
  EXPECT_GT(GetGValue(q.PixelColor(20, 0)), 200);
  EXPECT_GT(GetBValue(q.PixelColor(20, 20)), 200);
  EXPECT_LT(GetRValue(q.PixelColor(0, 20)) + GetGValue(q.PixelColor(0, 20)) + GetBValue(q.PixelColor(0, 20)), 60);
  EXPECT_GT(GetRValue(q.PixelColor(10, 10)), 230);
  EXPECT_GT(GetBValue(q.PixelColor(10, 10)), 230);
}

// ---- controls over the program's skin -----------------------------------------------------------

// A windowed control with skin data of its own, as skinned control classes carry it.
class SkinBox : public TWinControl {
 public:
  // The skin data is created with this control, its kind and the class name "TSkinBox", and
  // LookData hands it to Look().
  SkinBox(TComponent* owner, int kind) : TWinControl(owner), SkinData(this, kind, "TSkinBox") {}
  TLookData* LookData() override { return &SkinData; }
  void Paint(TCanvas& canvas) override {
    // State picks the face painted. When Look() does not paint the face, for example with an
    // unknown section, the control falls back to TWinControl's classic painting.
    if (!Look().PaintFace(canvas, *this, State)) TWinControl::Paint(canvas);
  }
  TsCommonData SkinData;
  int State = 0;
};

class SkinnedControlsTest : public testing::FormFixture {
 protected:
  // The manager is owned by the form. The assertion that sections loaded stops every test in this
  // fixture from running against an empty skin.
  void SetUp() override {
    FormFixture::SetUp();
    manager = new TsSkinManager(form);
    AddDarkMetroSkin(*manager);
    manager->SetSkinName(kDarkMetroSkinName);
    ASSERT_FALSE(manager->gd().empty());
  }

  // The section is set after the parent and bounds, so the control is placed before it is skinned.
  SkinBox* Box(const char* section, int kind, int left, int top, int w, int h, TWinControl* parent = nullptr) {
    auto* b = new SkinBox(form, kind);
    b->SetParent(parent ? parent : form);
    b->SetBounds(left, top, w, h);
    b->SkinData.SetSkinSection(section);
    return b;
  }

  // Paints the control's face into a bitmap of its size and returns it.
  static TBitmap Face(SkinBox& b, int state) {
    b.State = state;
    TBitmap out(b.Width(), b.Height(), pf32bit);
    b.Paint(out.Canvas());
    return out;
  }

  // Children are checked against their parent's cache, so each test paints the parent before
  // reading this.
  static TColor CachePixel(SkinBox& b, int x, int y) { return b.SkinData.CacheBmp()->PixelColor(x, y); }

  TsSkinManager* manager = nullptr;
};

// At rest the 30x30 button equals the bar's cache offset by (10,5) pixel for pixel. When hot, both
// its centre and its border take 0xE2A11B.
TEST_F(SkinnedControlsTest, ToolButtonShowsOnlyTheToolBarAtRestAndItsFrameWhenHot) {
  SkinBox* bar = Box("TOOLBAR", COC_TsToolBar, 0, 0, 200, 40);
  SkinBox* button = Box("TOOLBUTTON", COC_TsToolButton, 10, 5, 30, 30, bar);
  Face(*bar, 0);
  const TBitmap rest = Face(*button, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(rest.PixelColor(x, y), CachePixel(*bar, 10 + x, 5 + y)) << x << "," << y;

  const TBitmap hot = Face(*button, 1);
  EXPECT_EQ(hot.PixelColor(15, 15), 0xE2A11B);  // the hot colour, opaque
  EXPECT_EQ(hot.PixelColor(0, 15), 0xE2A11B);   // the hot frame's border
  EXPECT_NE(hot.PixelColor(15, 15), CachePixel(*bar, 25, 20));
}

// The check box at (0,20) in the group covers the group's left frame line. In both states its face
// must equal the group's cache from row 20, frame line included.
TEST_F(SkinnedControlsTest, CheckBoxShowsTheGroupBoxBehindIt) {
  SkinBox* panel = Box("PANEL_LOW", COC_TsPanel, 0, 0, 200, 100);
  SkinBox* group = Box("GROUPBOX", COC_TsGroupBox, 5, 5, 150, 80, panel);
  SkinBox* check = Box("CHECKBOX", COC_TsCheckBox, 0, 20, 100, 20, group);  // over the group's left edge
  Face(*panel, 0);
  Face(*group, 0);
  // Column 0 is the group's frame and column 40 shows the panel's 0x141414 inside the group.
  EXPECT_NE(CachePixel(*group, 0, 40), 0x141414);  // the group box's frame line
  EXPECT_EQ(CachePixel(*group, 40, 40), 0x141414);  // the panel through the group box
  for (int state : {0, 1}) {
    const TBitmap face = Face(*check, state);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_EQ(face.PixelColor(x, y), CachePixel(*group, x, 20 + y)) << x << "," << y;
  }
}

// The interior, with a 1-pixel rim left out, must match FillGradient on the section's first
// GradientArray. Each box is deleted before the next so the second section does not paint over the
// first.
TEST_F(SkinnedControlsTest, GradientSectionsShowTheGradientAloneAndPanelLowItsColour) {
  for (const char* section : {"BUTTON", "TOOLBAR"}) {
    SkinBox* box = Box(section, COC_TsCustom, 0, 0, 80, 30);
    const TBitmap face = Face(*box, 0);
    TBitmap want(80, 30, pf32bit);
    FillGradient(want, {0, 0, 80, 30}, manager->gd()[static_cast<std::size_t>(box->SkinData.SectionIndex())].Props[0].GradientArray);
    for (int y = 1; y < 29; ++y)
      for (int x = 1; x < 79; ++x) ASSERT_EQ(face.PixelColor(x, y), want.PixelColor(x, y)) << section << " " << x << "," << y;
    delete box;
  }
  // PANEL_LOW fills every pixel with one colour, 0x141414.
  SkinBox* low = Box("PANEL_LOW", COC_TsPanel, 0, 0, 50, 20);
  const TBitmap face = Face(*low, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(face.PixelColor(x, y), 0x141414) << x << "," << y;
}

// CacheGeneration counts repaints of the cache. It stays at first for a repeat paint, then rises
// by one each for the stale flag, the width change and the new state. At left 170 the 70-pixel box
// reaches 240 in a 200-pixel form, and both paints there repaint, giving first + 5.
TEST_F(SkinnedControlsTest, CacheIsRepaintedOnlyWhenStaleResizedOrHalfVisible) {
  SkinBox* box = Box("BUTTON", COC_TsButton, 10, 10, 60, 25);
  const auto painted = [&] { return box->SkinData.CacheGeneration(); };
  Face(*box, 0);
  const auto first = painted();
  Face(*box, 0);
  EXPECT_EQ(painted(), first) << "fresh cache copied as it is";
  box->SkinData.SetBGChanged(true);
  Face(*box, 0);
  EXPECT_EQ(painted(), first + 1) << "stale";
  box->SetWidth(70);
  Face(*box, 0);
  EXPECT_EQ(painted(), first + 2) << "resized";
  Face(*box, 1);
  EXPECT_EQ(painted(), first + 3) << "another state";
  box->SetLeft(170);  // 70 wide at 170 in a 200-pixel form: partly outside
  Face(*box, 1);
  Face(*box, 1);
  EXPECT_EQ(painted(), first + 5) << "half visible: every time";
}

// Marking the parent stale and repainting it makes the child's next paint rebuild its cache
// exactly once.
TEST_F(SkinnedControlsTest, ChildRepaintsWhenItsParentsBackgroundChanges) {
  SkinBox* panel = Box("PANEL_LOW", COC_TsPanel, 0, 0, 200, 100);
  SkinBox* check = Box("CHECKBOX", COC_TsCheckBox, 10, 10, 50, 20, panel);
  Face(*panel, 0);
  Face(*check, 0);
  const auto before = check->SkinData.CacheGeneration();
  panel->SkinData.SetBGChanged(true);
  Face(*panel, 0);
  Face(*check, 0);
  EXPECT_EQ(check->SkinData.CacheGeneration(), before + 1);
}

TEST_F(SkinnedControlsTest, TransparencyMixesWithTheParent) {
  // A section of colour red at 50 % over a blue parent: blended by a = round(50 * 2.55) = 128 over
  // a skinned parent's cache, mixed with weight 50 / 100 over a parent that answers with a colour.
  const std::string options =
      "[GLOBALINFO]\r\nVERSION=8.12\r\n[BLUE]\r\nSTATES=1\r\nCOLOR=16711680\r\n"
      "[HALF]\r\nSTATES=1\r\nCOLOR=255\r\nTRANSPARENCY=50\r\n";
  // The stored skin's options text defines two sections: 16711680 is 0xFF0000 and 255 is 0x0000FF.
  test::AddStoredSkin(*manager, "Half", options);
  manager->SetSkinName("Half");
  ASSERT_GE(manager->SectionIndexOf("HALF"), 0);

  SkinBox* blue = Box("BLUE", COC_TsPanel, 0, 0, 100, 50);
  SkinBox* over = Box("HALF", COC_TsPanel, 10, 10, 20, 20, blue);
  Face(*blue, 0);
  EXPECT_EQ(CachePixel(*blue, 15, 15), 0xFF0000);
  EXPECT_EQ(Face(*over, 0).PixelColor(5, 5), static_cast<TColor>(0x7F007F));

  // A plain control has no cache, so the half-transparent section mixes with the colour the parent
  // reports.
  TWinControl* plain = Place<TWinControl>(100, 0, 100, 50);
  plain->SetColor(0xFF0000);
  SkinBox* onPlain = Box("HALF", COC_TsPanel, 10, 10, 20, 20, plain);
  EXPECT_EQ(Face(*onPlain, 0).PixelColor(5, 5), static_cast<TColor>(0x800080));
}

// An unknown section leaves the data unskinned, so the face is the control's own colour.
TEST_F(SkinnedControlsTest, ControlWithoutAValidSectionPaintsClassic) {
  SkinBox* box = Box("NO SUCH SECTION", COC_TsPanel, 0, 0, 20, 20);
  box->SetColor(0x00AA00);
  EXPECT_FALSE(box->SkinData.Skinned());
  EXPECT_EQ(Face(*box, 0).PixelColor(10, 10), 0x00AA00);
}

// The panel's paint leaves its windowed child's area, 10..30 on both axes, alone: (15,15) keeps
// the prefill 0x00AA00 and (5,5) gets the panel colour.
TEST_F(SkinnedControlsTest, CacheLeavesWindowedChildrenUncovered) {
  SkinBox* panel = Box("PANEL_LOW", COC_TsPanel, 0, 0, 100, 50);
  Place<TWinControl>(10, 10, 20, 20, panel);
  TBitmap out(100, 50, pf32bit);
  FillColor(out, {0, 0, 100, 50}, 0x00AA00);
  panel->Paint(out.Canvas());
  EXPECT_EQ(out.PixelColor(5, 5), 0x141414);
  EXPECT_EQ(out.PixelColor(15, 15), 0x00AA00);
}

// Plain TButton and TEdit pick up TsCommonData through the manager's third-party lists, with
// sections BUTTON and EDIT. PresentedPixel reads the form window's on-screen pixel, so the
// button's screen pixel must equal its cache at (37,3).
TEST_F(SkinnedControlsTest, PlainControlsOfListedClassesPaintSkinned) {
  auto* button = Place<TButton>(10, 10, 75, 25);
  auto* edit = Place<TEdit>(10, 50, 75, 21);
  form->Invalidate();
  form->UpdateWindow();
  auto* data = dynamic_cast<TsCommonData*>(button->LookData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->SkinSection(), "BUTTON");
  EXPECT_TRUE(data->Skinned());
  // The face is the button's gradient, not the classic grey.
  const TColor middle = PresentedPixel(h(), 10 + 37, 10 + 3);
  EXPECT_NE(middle, ColorToRGB(clBtnFace));
  EXPECT_EQ(middle, data->CacheBmp()->PixelColor(37, 3));
  auto* editData = dynamic_cast<TsCommonData*>(edit->LookData());
  ASSERT_NE(editData, nullptr);
  EXPECT_EQ(editData->SkinSection(), "EDIT");
  EXPECT_EQ(PresentedPixel(h(), 10 + 5, 50 + 10), 0xE7DDC6);

  // Removed from the list, a class keeps the classic look.
  manager->ThirdParty().ThirdButtons = " ";
  auto* plain = Place<TButton>(100, 10, 75, 25);
  form->Invalidate();
  form->UpdateWindow();
  EXPECT_EQ(plain->LookData(), nullptr);
  EXPECT_EQ(PresentedPixel(h(), 100 + 37, 10 + 12), ColorToRGB(clBtnFace));
}

// The bar sits at (0,0), so the button's centre in form coordinates indexes the bar's cache
// directly. At rest the two are equal, and CM_MOUSEENTER turns the centre to the hot 0xE2A11B.
TEST_F(SkinnedControlsTest, PlainToolButtonsAreFlatUntilHot) {
  auto* bar = Place<TToolBar>(0, 0, 200, 40);
  auto* button = new TToolButton(form);
  button->SetParent(bar);
  form->Invalidate();
  form->UpdateWindow();
  auto* barData = dynamic_cast<TsCommonData*>(bar->LookData());
  auto* data = dynamic_cast<TsCommonData*>(button->LookData());
  ASSERT_NE(barData, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(barData->SkinSection(), "TOOLBAR");
  EXPECT_EQ(data->SkinSection(), "TOOLBUTTON");
  const TRect b = button->BoundsRect();
  ASSERT_FALSE(b.IsEmpty());
  const TPoint centre{b.Left + b.Width() / 2, b.Top + b.Height() / 2};
  EXPECT_EQ(PresentedPixel(h(), centre.X, centre.Y), barData->CacheBmp()->PixelColor(centre.X, centre.Y));
  button->Perform(CM_MOUSEENTER);
  form->UpdateWindow();
  EXPECT_EQ(PresentedPixel(h(), centre.X, centre.Y), 0xE2A11B);
}

TEST_F(SkinnedControlsTest, DroppingTheSkinTurnsAdaptedControlsClassic) {
  auto* button = Place<TButton>(10, 10, 75, 25);
  form->Invalidate();
  form->UpdateWindow();
  ASSERT_TRUE(dynamic_cast<TsCommonData*>(button->LookData())->Skinned());
  // Deactivating the manager turns Skinned off for a control that was already adapted.
  manager->SetActive(false);
  form->Invalidate();
  form->UpdateWindow();
  EXPECT_FALSE(dynamic_cast<TsCommonData*>(button->LookData())->Skinned());
}

// ---- start-up --------------------------------------------------------------------------------------

class SkinStartTest : public testing::AppFixture {};

// Junk data makes SetSkinName show exactly one message through the recording host and load no
// sections. Skin data created afterwards then stays unskinned after UpdateIndexes.
TEST_F(SkinStartTest, SkinThatFailsToLoadLeavesControlsUnskinnedAfterTheErrorBox) {
  test::RecordingHost host;
  TsSkinManager manager;
  TsStoredSkin& broken = manager.InternalSkins().Add();
  broken.SetName("Broken");
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  broken.SetData(junk, sizeof junk);
  manager.SetSkinName("Broken");
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(manager.gd().empty());
  TControl owner(nullptr);
  TsCommonData data(&owner, COC_TsButton);
  data.UpdateIndexes();
  EXPECT_FALSE(data.Skinned());
}

}  // namespace
}  // namespace tv
