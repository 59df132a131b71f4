// The grid button: glyph and caption layout, groups and check style, the drop-down part, the
// greyed glyph, the painted states and colour schemes; the line reader of TFileStringList.
#include "ui/controls/grid_button.h"

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One call of LayoutGridButton and its result. A margin or spacing of -1 asks for the free room to
// be spread; other values are pixels.
struct LayoutCase {
  TButtonLayout layout;
  int margin, spacing;
  TSize glyph, text;
  TPoint glyphPos;
  int textLeft, textTop;
};

// The panel fills the form and is the parent of the buttons made by NewButton. They sit side by
// side at 40 by 22, so (5, 5) is inside and x 200 or y 50 is outside.
struct GridButtonFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panel = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alClient);
    form->Show();
  }
  TQvGridButton* NewButton(int Left) {
    auto* b = new TQvGridButton(form.get());
    b->SetParent(panel);
    b->SetBounds(Left, 10, 40, 22);
    return b;
  }
  // Moves the pointer to the release point with the button held before letting go, so the grid
  // button sees the drag as well as the release.
  static void Press(TQvGridButton* B, int X, int Y, int ReleaseX, int ReleaseY) {
    B->DispatchMouseDown(mbLeft, 0, X, Y, false);
    B->DispatchMouseMove(ssLeft, ReleaseX, ReleaseY);
    B->DispatchMouseUp(mbLeft, 0, ReleaseX, ReleaseY);
  }
};

}  // namespace

TEST(GridButtonLayout, GlyphAndCaptionShareTheRoom) {
  // Across the reading direction both parts are centred, the glyph at (22 - 16 + 1) / 2 = 3 and
  // the caption at (22 - 13 + 1) / 2 = 5. With the glyph on top the stack needs 16 + 2 + 13 = 31
  // of 22 pixels, so it starts at (22 - 31 + 1) / 2 = -4 and the caption follows at -4 + 16 + 2 =
  // 14. The overflow is shared by both ends, not clipped.
  const LayoutCase cases[] = {
      // margin and spacing both spread: free room 100 - 16 - 30 = 54 gives 18 each
      {blGlyphLeft, -1, -1, {16, 16}, {30, 13}, {18, 3}, 52, 5},
      {blGlyphRight, -1, -1, {16, 16}, {30, 13}, {66, 3}, 18, 5},
      // centred with a fixed gap: (100 - 16 - 4 - 30 + 1) / 2 = 25
      {blGlyphLeft, -1, 4, {16, 16}, {30, 13}, {25, 3}, 45, 5},
      // fixed margin, spread gap: (100 - 5 - 16 - 30) / 2 = 24
      {blGlyphLeft, 5, -1, {16, 16}, {30, 13}, {5, 3}, 45, 5},
      // no caption: no gap
      {blGlyphLeft, -1, 4, {16, 16}, {0, 0}, {42, 3}, 58, 11},
      {blGlyphTop, -1, 2, {16, 16}, {30, 13}, {42, -4}, 35, 14},
  };
  for (const LayoutCase& c : cases) {
    const TGridButtonLayout l = LayoutGridButton(Rect(0, 0, 100, 22), c.glyph, c.text, c.layout, c.margin, c.spacing);
    EXPECT_EQ(l.GlyphPos.X, c.glyphPos.X) << c.layout << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(l.GlyphPos.Y, c.glyphPos.Y) << c.layout << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(l.TextBounds.Left, c.textLeft) << c.layout << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(l.TextBounds.Top, c.textTop) << c.layout << " " << c.margin << " " << c.spacing;
  }
  // Right-to-left reading swaps the sides.
  const TGridButtonLayout rtl =
      LayoutGridButton(Rect(0, 0, 100, 22), {16, 16}, {30, 13}, blGlyphLeft, -1, -1, true);
  // The same place that blGlyphRight gives in the table: 18 + 30 + 18 = 66.
  EXPECT_EQ(rtl.GlyphPos.X, 66);
}

TEST_F(GridButtonFixture, GroupMembersExcludeEachOther) {
  TQvGridButton* a = NewButton(10);
  TQvGridButton* b = NewButton(60);
  // Equal non-zero indexes under the same parent make the two buttons one group.
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Press(a, 5, 5, 5, 5);
  EXPECT_TRUE(a->Down());
  Press(b, 5, 5, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  // Pressing the button that is already down changes no state but still counts as a click, which
  // brings the counter to 2.
  Press(b, 5, 5, 5, 5);
  EXPECT_TRUE(b->Down()) << "without AllowAllUp the down button stays down";
  EXPECT_EQ(clicks, 2);
  Press(b, 5, 5, 200, 5);
  EXPECT_EQ(clicks, 2) << "released outside: no click";
  // After a drag off, the button falls back to its resting down state rather than to the up state.
  EXPECT_EQ(b->State(), gbsExclusive);
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp()) << "the group shares AllowAllUp";
  // Now that the whole group may be up, the same press that was without effect before releases the
  // button.
  Press(b, 5, 5, 5, 5);
  EXPECT_FALSE(b->Down());

  TQvGridButton* plain = NewButton(110);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down()) << "a plain button without group never stays down";
}

TEST_F(GridButtonFixture, CheckStyleTogglesOnlyOnReleaseInside) {
  // Down changes on the release, not on the press, and a release outside leaves it as it was.
  TQvGridButton* b = NewButton(10);
  b->SetStyle(tasCheck);
  int dbl = 0;
  b->OnDblClick = [&](TObject*) { ++dbl; };
  Press(b, 5, 5, 5, 5);
  EXPECT_TRUE(b->Down());
  Press(b, 5, 5, 5, 50);
  EXPECT_TRUE(b->Down());
  // The last argument marks the press as the second one of a double click.
  b->DispatchMouseDown(mbLeft, 0, 5, 5, true);
  EXPECT_EQ(dbl, 1) << "a double click reaches a button that is down";
  b->DispatchMouseUp(mbLeft, 0, 5, 5);
  EXPECT_FALSE(b->Down()) << "the double click's release toggles as well";
  // The button is up at this moment, so this press raises no OnDblClick, yet its release still
  // toggles it down.
  b->DispatchMouseDown(mbLeft, 0, 5, 5, true);
  b->DispatchMouseUp(mbLeft, 0, 5, 5);
  EXPECT_EQ(dbl, 1) << "not for a button that is up";
  EXPECT_TRUE(b->Down());
}

TEST_F(GridButtonFixture, DropDownPartOpensTheMenuInsteadOfClicking) {
  TQvGridButton* b = NewButton(10);
  // At a width of 60 the drop-down part lies at the right edge: x 55 hits it, x 10 hits the button
  // proper.
  b->SetWidth(60);
  b->SetDropDownButton(true);
  TPopupMenu menu(nullptr);
  auto* item = new TMenuItem(&menu);
  item->SetCaption("Alle markieren");
  menu.Items()->Add(item);
  b->SetDropDownMenu(&menu);
  std::vector<std::string> log;
  b->OnClick = [&](TObject*) { log.push_back("click"); };
  b->OnDropDown = [&](TObject*) { log.push_back("dropdown"); };
  Press(b, 55, 5, 55, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"dropdown"}));
  EXPECT_NE(menu.ShownMenu(), nullptr);
  // The menu is closed before the next press, so that press is judged as a click on the button
  // alone.
  menu.CloseUp();
  Press(b, 10, 5, 10, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "click"}));
}

TEST_F(GridButtonFixture, DisabledButtonShowsTheGreyedCopyOfItsGlyph) {
  TQvGridButton* b = NewButton(10);
  // A white 8 by 8 glyph with a red block in columns 2 to 5 and rows 0 to 3. Pixel (3, 1) samples
  // the red and (0, 7) the white.
  TBitmap glyph(8, 8);
  glyph.Canvas().Brush().SetColor(clWhite);
  glyph.Canvas().FillRect(Rect(0, 0, 8, 8));
  glyph.Canvas().Brush().SetColor(RGB(255, 0, 0));
  glyph.Canvas().FillRect(Rect(2, 0, 6, 4));
  b->SetGlyph(glyph);
  // ((255 + 0 + 0) / 3) / 2 + 96 = 138; white becomes (255 / 2) + 96 = 223.
  EXPECT_EQ(b->GlyphDisabled().Canvas().Pixel(3, 1), RGB(138, 138, 138));
  EXPECT_EQ(b->GlyphDisabled().Canvas().Pixel(0, 7), RGB(223, 223, 223));
  // The shadow is a second derived picture: the red turns mid grey while the white stays white.
  b->SetShaded(true);
  EXPECT_EQ(b->Shadow().Canvas().Pixel(3, 1), RGB(128, 128, 128));
  EXPECT_EQ(b->Shadow().Canvas().Pixel(0, 7), clWhite);

  b->SetEnabled(false);
  Application->ProcessMessages();
  ControlPicture shot(b);
  // The red block has 16 pixels, so a count above 10 means that most of it was drawn grey, and
  // none of it may still be red.
  EXPECT_GT(shot.Count(RGB(138, 138, 138), Rect(0, 0, 40, 22)), 10);
  EXPECT_EQ(shot.Count(RGB(255, 0, 0), Rect(0, 0, 40, 22)), 0);
}

TEST_F(GridButtonFixture, StatesPaintTheirColours) {
  // Pixel (20, 11) is the middle of the 40 by 22 button, away from the borders. The states are
  // entered one after the other: normal, hot, pressed, then down.
  TQvGridButton* b = NewButton(10);
  b->SetColor(RGB(10, 20, 30));
  Application->ProcessMessages();
  EXPECT_EQ(ControlPicture(b).Pixel(20, 11), RGB(10, 20, 30));
  b->Perform(CM_MOUSEENTER);
  EXPECT_TRUE(b->MouseInControl());
  EXPECT_EQ(ControlPicture(b).Pixel(20, 11), RGB(199, 199, 202));
  b->DispatchMouseDown(mbLeft, 0, 5, 5, false);
  EXPECT_EQ(ControlPicture(b).Pixel(20, 11), RGB(210, 211, 216));
  b->DispatchMouseUp(mbLeft, 0, 5, 5);
  // The pointer leaves first, so the colour measured next belongs to the down state and not to the
  // hot one.
  b->Perform(CM_MOUSELEAVE);
  b->SetStyle(tasCheck);
  b->SetDown(true);
  EXPECT_EQ(ControlPicture(b).Pixel(20, 11), RGB(128, 128, 128));
  // A gradient runs from top to bottom.
  b->SetDown(false);
  b->SetColorTo(RGB(250, 250, 250));
  ControlPicture gradient(b);
  // Red should climb from near 10 at the top to near 250 at the bottom; only the direction is
  // checked, not the exact steps.
  EXPECT_LT(GetRValue(static_cast<std::uint32_t>(gradient.Pixel(20, 2))),
            GetRValue(static_cast<std::uint32_t>(gradient.Pixel(20, 19))));
  b->SetBorderColor(clRed);
  EXPECT_EQ(ControlPicture(b).Pixel(20, 1), clRed);
}

TEST_F(GridButtonFixture, ColourSchemesFollowTheStyle) {
  TQvGridButton* b = NewButton(10);
  // Rounding and a red border are set beforehand so that their removal by the scheme can be seen.
  b->SetRounded(true);
  b->SetBorderColor(clRed);
  b->ApplySchemeColors("HomeStead");
  EXPECT_EQ(b->Color(), RGB(234, 240, 207));
  EXPECT_EQ(b->ColorHotTo(), RGB(255, 208, 145));
  EXPECT_EQ(b->BorderHotColor(), RGB(0, 0, 0));
  EXPECT_EQ(b->BorderColor(), clNone);
  EXPECT_FALSE(b->Rounded());
  // A second scheme replaces the colours of the first, so schemes can be applied in any state of
  // the button.
  b->ApplySchemeColors("Royale");
  EXPECT_EQ(b->Color(), clBtnFace);
  EXPECT_EQ(b->ColorDown(), RGB(152, 181, 226));
  EXPECT_EQ(b->BorderDownColor(), RGB(49, 106, 197));
}

// The end must be asked from Eof and not guessed from an empty result, since the empty second
// entry is a valid line. Reading past the end also gives an empty string, and Reset goes back to
// the first line.
TEST(FileStringList, ReadsLineByLineUntilTheEnd) {
  TFileStringList list;
  EXPECT_TRUE(list.Eof());
  list.Add("eins");
  list.Add("");
  list.Add("drei");
  std::vector<std::string> lines;
  list.Reset();
  while (!list.Eof()) lines.push_back(list.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"eins", "", "drei"}));
  EXPECT_EQ(list.ReadLine(), "");
  list.Reset();
  EXPECT_EQ(list.ReadLine(), "eins");
}
