// The release: header-click sorting (up, down and back), sizing of fixed columns started by the
// press, touch taps and flicks on the tick clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ui_rig.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"

namespace {

std::vector<std::string> Column(TQvStringGrid& G, int ACol) {
  std::vector<std::string> texts;
  for (int r = G.FixedRows(); r < G.RowCount(); ++r) texts.push_back(G.Cells(ACol, r));
  return texts;
}

void Fill(TQvStringGrid& G, int ACol, const std::vector<std::string>& Texts) {
  for (std::size_t i = 0; i < Texts.size(); ++i) G.SetCells(ACol, static_cast<int>(i) + G.FixedRows(), Texts[i]);
}

}  // namespace

TEST(GridRelease, ThreeHeaderClicksSortUpDownAndBackToTheFirstOrder) {
  MouseStage s(4, 6);
  TSortSettings& ss = *s.grid->SortSettings();
  ss.SetShow(true);
  ss.SetUndoSort(true);
  Fill(*s.grid, 1, {"c", "a", "e", "b", "d"});
  std::vector<int> sorted;
  s.grid->OnClickSort = [&](TObject*, int ACol) { sorted.push_back(ACol); };
  s.Click(s.Middle(1, 0));
  EXPECT_EQ(Column(*s.grid, 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(ss.Column(), 1);
  s.Click(s.Middle(1, 0));
  EXPECT_EQ(Column(*s.grid, 1), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  s.Click(s.Middle(1, 0));
  EXPECT_EQ(Column(*s.grid, 1), (std::vector<std::string>{"c", "a", "e", "b", "d"}));
  EXPECT_EQ(ss.Column(), -1);
  EXPECT_EQ(sorted, (std::vector<int>{1, 1, -1}));
}

TEST(GridRelease, HeaderClicksThatDoNotSort) {
  const struct {
    const char* name;
    int rows;
    int dx;  // from the header cell's left edge; -1: the middle
    bool vetoed;
  } cases[] = {
      {"near a sizing border", 6, 2, false},
      {"two rows only", 2, -1, false},
      {"vetoed by OnCanSort", 6, -1, true},
  };
  for (const auto& c : cases) {
    MouseStage s(4, c.rows);
    s.grid->SetOptions(s.grid->Options() | goColSizing);
    s.grid->SortSettings()->SetShow(true);
    if (c.rows > 2)
      Fill(*s.grid, 1, {"c", "a", "b", "e", "d"});
    else
      Fill(*s.grid, 1, {"x"});
    s.grid->OnCanSort = [&](TObject*, int, bool& DoSort) { DoSort = !c.vetoed; };
    const TPoint corner = s.Corner(1, 0);
    const TPoint at = c.dx < 0 ? s.Middle(1, 0) : TPoint{corner.X + c.dx, corner.Y + 10};
    const auto before = Column(*s.grid, 1);
    s.Click(at);
    EXPECT_EQ(Column(*s.grid, 1), before) << c.name;
    EXPECT_EQ(s.grid->SortSettings()->Column(), -1) << c.name;
  }
}

// A fixed column's border: armed by a move within 2 pixels (on either side of the border at 64),
// pressed there, dragged, applied at the release; OnUpdateColumnSize may change the width, and a
// border dragged beyond the left edge leaves 0.
TEST(GridRelease, FixedColumnSizingAppliesTheReleaseWidth) {
  const struct {
    int pressX;
    int releaseX;
    int handler;  // width the handler returns, -1: no handler
    int width;
  } cases[] = {{64, 74, -1, 74}, {64, 90, 40, 40}, {64, -20, -1, 0}, {62, 74, -1, 74}, {66, 80, -1, 80}};
  for (const auto& c : cases) {
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goColSizing);
    s.grid->MouseActions()->SetSizeFixedCol(true);
    std::vector<int> ended;
    s.grid->OnEndColumnSize = [&](TObject*, int ACol) { ended.push_back(ACol); };
    if (c.handler >= 0) s.grid->OnUpdateColumnSize = [&](TObject*, int, int& AWidth) { AWidth = c.handler; };
    const int y = s.Middle(0, 3).Y;
    s.Move({c.pressX, y});
    ASSERT_TRUE(s.Mouse().ColSizingArmed()) << c.pressX;
    s.Press({c.pressX, y});
    EXPECT_TRUE(s.Mouse().ColSizingActive());
    s.Move({c.releaseX, y});
    s.Release({c.releaseX, y});
    EXPECT_EQ(s.grid->ColWidths(0), c.width) << c.pressX << " " << c.releaseX;
    EXPECT_EQ(ended, std::vector<int>{0}) << c.pressX;
    EXPECT_FALSE(s.Mouse().ColSizingActive());
  }
}

TEST(GridRelease, TouchFlickGlidesTenRowsAndATapSelectsTheCell) {
  ManualClock clock;
  MouseStage s(4, 60);
  s.grid->MouseActions()->SetTouchScroll(true);
  const int top = s.grid->TopRow();
  // A flick: the finger moves three rows up within half a second.
  const TPoint from = s.Middle(2, 6);
  s.Press(from);
  EXPECT_TRUE(s.Mouse().TouchScrolling());
  s.Move({from.X, from.Y - 66});
  EXPECT_EQ(s.grid->TopRow(), top + 3);
  s.Release({from.X, from.Y - 66});
  for (int i = 0; i < 12; ++i) clock.Advance(10);
  EXPECT_EQ(s.grid->TopRow(), top + 13);
  // A tap on another cell selects it and leaves the view.
  const int tapTop = s.grid->TopRow();
  const TPoint tap = s.Middle(3, tapTop + 2);
  s.Press(tap);
  clock.Advance(600);
  s.Release(tap);
  EXPECT_EQ(s.grid->TopRow(), tapTop);
  EXPECT_EQ(s.grid->Col(), 3);
  EXPECT_EQ(s.grid->Row(), tapTop + 2);
}

// Grouping.AutoSelectGroup: a release on an expanded node row (not in its glyph column) selects
// the node's rows; a contracted node or the setting off leaves the clicked cell alone.
TEST(GridRelease, AReleaseOnAnExpandedNodeSelectsItsGroup) {
  const struct {
    const char* what;
    bool autoSelect, contract, disjunct;
    TGridRect selection;
    std::vector<int> selectedRows;
  } cases[] = {
      {"group selected", true, false, false, {1, 2, 5, 5}, {}},
      {"setting off", false, false, false, {3, 2, 3, 2}, {}},
      {"contracted node", true, true, false, {3, 2, 3, 2}, {}},
      {"disjunct rows: the children", true, false, true, {3, 2, 3, 2}, {3, 4, 5}},
  };
  for (const auto& c : cases) {
    MouseStage s;
    TQvStringGrid& g = *s.grid;
    auto& data = dynamic_cast<TGridDataFeatures&>(g.DataServices());
    data.AddNode(2, 4);  // rows 2..5
    if (c.contract) data.ContractNode(2);
    g.Grouping()->SetAutoSelectGroup(c.autoSelect);
    g.MouseActions()->SetDisjunctRowSelect(c.disjunct);
    s.Click(s.Middle(3, 2));
    if (!c.disjunct) {
      EXPECT_EQ(g.Selection(), c.selection) << c.what;
    }
    std::vector<int> rows;
    for (int r = 3; r < g.RowCount(); ++r)
      if (c.disjunct && g.GetRowSelected(r)) rows.push_back(r);
    EXPECT_EQ(rows, c.selectedRows) << c.what;
  }
}

// A press whose release never came (the window system lost it) followed by another press and its
// release: the grid ends the gesture and is back in its normal state, whatever the second press
// hit.
TEST(GridRelease, ASecondPressWithoutReleaseStillEndsInTheNormalState) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain cell", "text"},
      {"in-cell controls", "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"a\" WIDTH=\"40\"> <CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\">"},
      {"check box control", "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"20\">"},
  };
  for (const auto& c : cases) {
    for (bool ctrl : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (ctrl ? ", Ctrl" : ""));
      MouseStage s;
      TQvStringGrid& g = *s.grid;
      g.MouseActions()->SetRangeSelectAndEdit(true);
      g.SetCells(2, 2, c.text);
      s.Press(s.Middle(1, 2), ctrl ? Qt::ControlModifier : Qt::NoModifier);
      s.Press(s.Middle(2, 2));
      s.Release(s.Middle(1, 2));
      EXPECT_EQ(g.GridState(), gsNormal);
      EXPECT_FALSE(s.Mouse().SwallowRelease());
    }
  }
}

// A Ctrl click on a cell of a selected row while the grid can drag its cells (disjunct rows): the
// release inverts the row's selection, reports the release once with Ctrl, and nothing else of the
// release runs.
TEST(GridRelease, ACtrlClickThatCouldHaveStartedADragTogglesTheRowAndReportsOneRelease) {
  MouseStage s;
  s.grid->MouseActions()->SetDisjunctRowSelect(true);
  s.grid->DragDropSettings()->SetOleDropSource(true);
  s.Click(s.Middle(2, 3));
  s.grid->SetRowSelected(3, true);
  s.events.clear();
  s.Click(s.Middle(2, 3), Qt::ControlModifier);
  EXPECT_FALSE(s.grid->GetRowSelected(3));
  EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "up"), 1);
}

// A release in the header fires OnClick, except when it ends the sizing of a column.
TEST(GridRelease, AHeaderReleaseClicksUnlessItEndsAColumnSizing) {
  const struct {
    const char* what;
    int dx;  // from the right edge of header cell 2
    int clicks;
  } cases[] = {{"inside the header cell", -30, 1}, {"on the column border", 0, 0}};
  for (const auto& c : cases) {
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goColSizing);
    int clicks = 0;
    s.grid->OnClick = [&](TObject*) { ++clicks; };
    const TRect r = s.grid->CellRect(2, 0);
    const TPoint at{r.Right + c.dx, r.Top + 10};
    s.Move(at);
    s.Press(at);
    s.Move({at.X + 6, at.Y});
    s.Release({at.X + 6, at.Y});
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_EQ(s.grid->GridState(), gsNormal) << c.what;
  }
}

// Fixed cells drawn as buttons, in every look: raised, sunken while the mouse holds one down, and
// raised again once it is released; the cell beside it stays raised throughout.
TEST(GridRelease, FixedCellsAsButtonsSinkWhileHeldAndRiseAgainOnTheRelease) {
  const TColor raisedLight = ColorToRGB(clBtnHighlight), raisedShadow = ColorToRGB(clBtnShadow);
  const TColor sunkenDark = ColorToRGB(cl3DDkShadow), sunkenLight = ColorToRGB(cl3DLight);
  for (const TGridLook look : {glStandard, glSoft, glClassic, glXP, glVista, glOffice2007, glListView}) {
    SCOPED_TRACE(static_cast<int>(look));
    MouseStage s;
    TQvStringGrid& g = *s.grid;
    g.SetLook(look);
    g.FixedAsButtons = true;
    const TRect held = g.CellRect(2, 0), beside = g.CellRect(3, 0);
    const int y = (held.Top + held.Bottom) / 2;
    auto edges = [&](const ControlPicture& P, const TRect& R) {
      // The right edge lies left of the fixed line.
      return std::vector<TColor>{P.Pixel(R.Left, y), P.Pixel(R.Right - 2, y)};
    };
    const std::vector<TColor> raised{raisedLight, raisedShadow}, sunken{sunkenDark, sunkenLight};
    EXPECT_EQ(edges(ControlPicture(&g), held), raised);
    s.Press(s.Middle(2, 0));
    ControlPicture down(&g);
    EXPECT_EQ(edges(down, held), sunken);
    EXPECT_EQ(edges(down, beside), raised);
    s.Release(s.Middle(2, 0));
    EXPECT_EQ(edges(ControlPicture(&g), held), raised);
  }
}

// A sizing or move of a column whose release was lost ends with the next release, also when that
// release belongs to a press on an in-cell control (which lets nothing else of the release run);
// a release on a cell button ends a column move as anywhere else.
TEST(GridRelease, AColumnGestureEndsWithTheNextReleaseWhateverItLandsOn) {
  const struct {
    const char* what;
    TGridOptions option;
    bool onBorder;
  } gestures[] = {{"sizing", goColSizing, true}, {"moving", goColMoving, false}};
  for (const auto& gesture : gestures) {
    for (const bool lost : {true, false}) {
      SCOPED_TRACE(std::string(gesture.what) + (lost ? ", release lost before a control press" : ", on a button"));
      MouseStage s;
      TQvStringGrid& g = *s.grid;
      g.SetOptions(g.Options() | goEditing | gesture.option);
      g.SetCells(2, 3, "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"20\">");
      auto* button = new TCellGraphic;
      button->SetCellType(ctButton);
      button->SetCellHAlign(haFull);
      button->SetCellVAlign(vaFull);
      g.SetCellGraphic(4, 4, button);
      const TRect header = g.CellRect(2, 0);
      const TPoint at = gesture.onBorder ? TPoint{header.Right, header.Top + 10} : s.Middle(2, 0);
      s.Move(at);
      s.Press(at);
      s.Move({at.X + 20, at.Y});
      ASSERT_NE(g.GridState(), gsNormal);
      if (lost) {
        const TRect control = g.CellRect(2, 3);
        s.Press({control.Left + 10, control.Top + 10});
        EXPECT_TRUE(s.Mouse().SwallowRelease());
        s.Release({control.Left + 10, control.Top + 10});
      } else {
        s.Move(s.Middle(4, 4));
        s.Release(s.Middle(4, 4));
      }
      EXPECT_EQ(g.GridState(), gsNormal);
    }
  }
}
