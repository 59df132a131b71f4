// Finding cells and the search footer: the first match and the count, stepping with the panel's
// buttons and wrapping around, matches at the start only, empty cells, the prefix goto, and the
// panel's height and place under the cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_grid.h"
#include "ui/controls/check_box.h"
#include "ui/controls/grid_button.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/search_panel.h"

namespace {

// One fixed row and column; "ab" stands in three cells, "cab" in one.
struct FindGrid : DataGrid {
  FindGrid() : DataGrid(6, 4) {
    g().SetFixedRows(1);
    g().SetFixedCols(1);
    for (int r = 1; r < 6; ++r)
      for (int c = 1; c < 4; ++c) g().SetCells(c, r, "x");
    g().SetCells(2, 1, "ab");
    g().SetCells(1, 3, "AB one");
    g().SetCells(3, 4, "cab");
    g().SetCells(2, 5, "");
  }
};

TEST(GridFind, FlagsDecideWhereAndWhatMatches) {
  FindGrid grid;
  int col = 0, row = 0, count = 0;
  // Column by column, any case: (1,3) comes before (2,1).
  ASSERT_TRUE(grid.data().FindFirstAndCount("ab", 0, col, row, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 3);
  // Row by row.
  ASSERT_TRUE(grid.data().FindCell(-1, -1, "ab", col, row, 0x8));
  EXPECT_EQ(row, 1);
  // Match case, match start, backwards.
  ASSERT_TRUE(grid.data().FindFirstAndCount("ab", 0x1 | 0x10, col, row, count));
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(grid.data().FindCell(-1, -1, "ab", col, row, 0x400 | 0x8));
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 4);
  // Two double quotes find the empty cell; focus moves there.
  ASSERT_TRUE(grid.data().FindCell(-1, -1, "\"\"", col, row, 0x100));
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(grid.g().Row(), 5);
  EXPECT_EQ(grid.g().Col(), 2);
  EXPECT_FALSE(grid.data().FindCell(-1, -1, "zzz", col, row, 0));
  EXPECT_EQ(col, -1);
}

TEST(GridFind, TheFooterCountsAndStepsThroughTheMatchesAndWraps) {
  FindGrid grid;
  TSearchFooter& footer = *grid.g().SearchFooter();
  footer.SetShowResults(true);
  footer.SetVisible(true);
  TSearchPanel& panel = *grid.g().SearchPanel();
  int ends = 0;
  grid.g().OnSearchFooterSearchEnd = [&](TObject*, bool& Continue) {
    ++ends;
    Continue = true;
  };
  panel.EditControl()->SetText("ab");
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(1 of 3)");
  grid.data().SearchFooterFindNext(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(2 of 3)");
  grid.data().SearchFooterFindNext(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(3 of 3)");
  grid.data().SearchFooterFindNext(&panel);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(1 of 3)");
  EXPECT_EQ(grid.data().LastMatchRow(), 3);
  // With the match at the start only, cab no longer counts.
  footer.SetSearchMatchStart(true);
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(1 of 2)");
  panel.EditControl()->SetText("zz");
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "");
  EXPECT_EQ(panel.EditControl()->Color(), footer.SearchErrorColor());
}

// Forty rows, "hit" in column 2 of rows 12 and 30.
struct TallFindGrid : DataGrid {
  TallFindGrid() : DataGrid(40, 4) {
    g().SetFixedRows(1);
    g().SetFixedCols(1);
    g().SetCells(2, 12, "hit");
    g().SetCells(2, 30, "hit");
  }
};

TEST(GridFind, AFocusedMatchJoinsTheCellSelectionAndScrollsOutOfTheLastRows) {
  // A match in the last shown row scrolls the top row down by one, by three when the floating
  // footer covers the bottom; a match higher up leaves the view alone.
  struct {
    bool footer;
    int lastShownOffset;  // the match row relative to the last shown row
    int topMoves;
  } cases[] = {{false, 0, 1}, {false, -1, 0}, {true, -2, 3}, {true, -3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "footer " << c.footer << ", offset " << c.lastShownOffset);
    TallFindGrid grid;
    TQvStringGrid& g = grid.g();
    g.MouseActions()->SetDisjunctCellSelect(true);
    g.FloatingFooter()->SetVisible(c.footer);
    const int top = g.TopRow(), target = top + g.VisibleRowCount() - 1 + c.lastShownOffset;
    g.SetCells(2, 12, "");
    g.SetCells(2, target, "hit");
    int col = -1, row = -1;
    ASSERT_TRUE(grid.data().FindCellFrom(-1, -1, "hit", col, row, 0x100));
    EXPECT_EQ(row, target);
    EXPECT_EQ(g.Row(), target);
    EXPECT_TRUE(g.IsInSelectedCells(2, target));
    EXPECT_EQ(g.TopRow(), top + c.topMoves);
  }
}

TEST(GridFind, TheButtonsStepTheColumnTopDownWhenAColumnIsPreset) {
  // A preset column is searched top to bottom even with the row-by-row direction; the buttons
  // wrap at either end.
  TallFindGrid grid;
  TSearchFooter& footer = *grid.g().SearchFooter();
  footer.SetVisible(true);
  footer.SetSearchDirection(sdLeftRight);
  footer.SetSearchColumn(2);
  grid.g().SetCells(3, 5, "hit");  // outside the preset column
  TSearchPanel& panel = *grid.g().SearchPanel();
  panel.EditControl()->SetText("hit");  // the edit's own search finds the first
  EXPECT_EQ(grid.data().LastMatchRow(), 12);
  std::vector<int> rows;
  for (bool forward : {true, true, false, false}) {
    forward ? grid.data().SearchForward(false) : grid.data().SearchBackward(false);
    EXPECT_EQ(grid.data().LastMatchCol(), 2);
    EXPECT_EQ(grid.g().Row(), grid.data().LastMatchRow());
    rows.push_back(grid.data().LastMatchRow());
  }
  EXPECT_EQ(rows, (std::vector<int>{30, 12, 30, 12}));
}

TEST(GridFind, NarrowDownModeFiltersAndClosingShowsEveryRow) {
  FindGrid grid;
  TSearchFooter& footer = *grid.g().SearchFooter();
  footer.SetSearchType(stNarrowDown);
  footer.SetVisible(true);
  TSearchPanel& panel = *grid.g().SearchPanel();
  panel.EditControl()->SetText("ab");
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(grid.g().RowCount(), 4);
  grid.data().SearchFooterClose(&panel);
  EXPECT_EQ(grid.g().RowCount(), 6);
  EXPECT_FALSE(footer.Visible());
}

TEST(GridFind, AFocusedMatchInHiddenRowsOpensTheNodesThatHoldItAndNothingElse) {
  // Node 1..6 holds node 3..5; "hit" stands in row 5 (real), column 2.
  struct {
    const char* name;
    bool outer, inner, filtered;
    int current;  // the display row that is current afterwards
  } cases[] = {{"inner contracted", false, true, false, 5},
               {"both contracted", true, true, false, 5},
               {"filtered", false, false, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(10, 3);
    grid.g().SetCells(2, 5, "hit");
    grid.data().AddNode(1, 6);
    grid.data().AddNode(3, 3);
    grid.g().SetCurrentRow(1);
    if (c.inner) grid.data().ContractNode(3);
    if (c.outer) grid.data().ContractNode(1);
    if (c.filtered) {
      TFilterData* f = grid.g().Filter()->Add();
      f->SetColumn(2);
      f->SetCondition("!hit");
      grid.data().SetFilterActive(true);
    }
    int col = -1, row = -1;
    ASSERT_TRUE(grid.data().FindCell(-1, -1, "hit", col, row, 0x100 | 0x8000));
    EXPECT_EQ(grid.g().Row(), c.current);
    EXPECT_EQ(grid.g().GetPlainCell(2, grid.g().Row()), c.filtered ? "2,1" : "hit");
    EXPECT_FALSE(grid.data().IsNodeContracted(1));
    EXPECT_FALSE(grid.data().IsNodeContracted(3));
  }
}

TEST(GridFind, PrefixGotoUsesTheSortColumn) {
  FindGrid grid;
  grid.g().SetCells(1, 4, "<b>Beta</b>");
  EXPECT_EQ(grid.data().FindPrefixInSortColumn("BE"), 4);  // FixedCols without sort glyphs
  EXPECT_EQ(grid.data().FindPrefixInSortColumn("Q"), -1);
}

TEST(GridFind, ThePanelIsScaledAndTheCellsEndAboveIt) {
  EXPECT_EQ(SearchFooterHeightAt(1.5), 51);
  EXPECT_EQ(SearchFooterHeightAt(0.8), 34);
  FindGrid grid;
  const int full = grid.g().GridClientRect().Bottom;
  grid.g().SearchFooter()->SetVisible(true);
  grid.g().UpdateSearchFooter();
  const TSearchPanel& panel = *grid.g().SearchPanel();
  ASSERT_TRUE(panel.Visible());
  EXPECT_EQ(panel.Height(), 34);
  EXPECT_EQ(grid.g().GridClientRect().Bottom, panel.Top());
  EXPECT_LT(grid.g().GridClientRect().Bottom, full);
}

// The visible parts from the edit outwards must follow one another with their gaps and no room
// for a hidden part; hidden buttons are 0 high and visible ones 2 higher than the edit.
TEST(GridFind, TheFooterLaysItsShownPartsOutFromTheEditWithoutGapsForHiddenOnes) {
  struct {
    const char* name;
    bool rightToLeft, findPrev, matchCase;
    TSearchType type;
  } cases[] = {{"all", false, true, true, stSearch},
               {"no find-previous", false, false, true, stSearch},
               {"no match case", false, true, false, stSearch},
               {"narrow down", false, true, true, stNarrowDown},
               {"right to left", true, true, true, stSearch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FindGrid grid;
    grid.g().SetRightToLeft(c.rightToLeft);
    TSearchFooter& footer = *grid.g().SearchFooter();
    footer.SetShowFindPrev(c.findPrev);
    footer.SetShowMatchCase(c.matchCase);
    footer.SetSearchType(c.type);
    footer.SetMatchCaseCaption("Groß/klein");
    footer.SetVisible(true);
    grid.g().UpdateSearchFooter();
    TSearchPanel& panel = *grid.g().SearchPanel();
    const int width = panel.ClientWidth();
    // Distances from the panel's near side: left edges, or right edges mirrored.
    auto nearEdge = [&](TControl* p) { return c.rightToLeft ? width - p->Left() - p->Width() : p->Left(); };
    auto farEdge = [&](TControl* p) { return nearEdge(p) + p->Width(); };
    TControl* close = panel.CloseButton();
    EXPECT_EQ(nearEdge(close), 5);
    if (c.rightToLeft) {
      EXPECT_EQ(farEdge(close) + 8, nearEdge(panel.EditControl()));
    }
    TControl* parts[] = {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton(),
                         panel.MatchCaseCheck(), panel.ResultLabel()};
    const int gaps[] = {8, 8, 8, 10, 0};
    int expected = farEdge(panel.EditControl()) + 8;
    for (int i = 0; i < 5; ++i) {
      if (!parts[i]->Visible()) continue;
      EXPECT_EQ(nearEdge(parts[i]), expected) << "part " << i;
      expected = farEdge(parts[i]) + gaps[i];
    }
    const bool searching = c.type == stSearch;
    EXPECT_EQ(panel.FindNextButton()->Visible(), searching);
    EXPECT_EQ(panel.FindPrevButton()->Visible(), searching && c.findPrev);
    EXPECT_EQ(panel.HighlightButton()->Visible(), searching);
    for (TQvGridButton* b : {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton()})
      EXPECT_EQ(b->Height(), b->Visible() ? panel.EditControl()->Height() + 2 : 0);
    EXPECT_EQ(panel.MatchCaseCheck()->Height(), c.matchCase ? 18 : 0);
    EXPECT_TRUE(panel.MatchCaseCheck()->Transparent());
    EXPECT_EQ(panel.MatchCaseCheck()->Caption(), "Groß/klein");
  }
}

// Right to left, the close button and the edit keep their distance from the panel's right edge
// when the grid, and with it the panel, gets narrower or wider.
TEST(GridFind, RightToLeftTheFootersPartsFollowTheRightEdgeWhenTheGridIsResized) {
  FindGrid grid;
  grid.g().SetRightToLeft(true);
  grid.g().SearchFooter()->SetVisible(true);
  grid.g().UpdateSearchFooter();
  TSearchPanel& panel = *grid.g().SearchPanel();
  for (const int delta : {-60, 90}) {
    SCOPED_TRACE(delta);
    const int before = panel.Width();
    grid.g().SetWidth(grid.g().Width() + delta);
    ASSERT_EQ(panel.Width(), before + delta);
    TControl* close = panel.CloseButton();
    EXPECT_EQ(panel.ClientWidth() - close->Left() - close->Width(), 5);
    EXPECT_EQ(close->Left() - 8, panel.EditControl()->Left() + panel.EditControl()->Width());
  }
}

TEST(GridFind, TheFooterButtonsTakeTheirLookFromTheControlStyle) {
  struct {
    TControlStyle style;
    bool themeAdapt, flat;
    int xpStyle;  // -1: left as it was
  } cases[] = {{csFlat, false, true, -1},   {csWinXP, false, false, 1},
               {csTheme, false, false, 1},  {csClassic, false, false, 0},
               {csClassic, true, true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + (c.themeAdapt ? " adapting" : ""));
    FindGrid grid;
    grid.g().ControlLook()->SetControlStyle(c.style);
    grid.g().AutoThemeAdapt = c.themeAdapt;
    grid.g().SearchFooter()->SetVisible(true);
    grid.g().UpdateSearchFooter();
    const TSearchPanel& panel = *grid.g().SearchPanel();
    for (TQvGridButton* b : {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton()}) {
      EXPECT_EQ(b->Flat(), c.flat);
      if (c.xpStyle >= 0) {
        EXPECT_EQ(b->AutoXPStyle(), c.xpStyle == 1);
      }
      EXPECT_EQ(b->AutoThemeAdapt(), c.themeAdapt);
    }
  }
}

}  // namespace
