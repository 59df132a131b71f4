// Two features of the grid at a time, as a library user meets them: what is saved, copied, cut,
// counted, merged or sized while rows are hidden, filtered or contracted and columns hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/base/streams.h"
#include "platform/gui/input.h"
#include "platform/gui/qt/clipboard.h"
#include "tests/support/locale_fixture.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"

namespace {

using Texts = std::vector<std::string>;

Texts Row(TQvStringGrid& G, int ARow) {
  Texts v;
  for (int c = 0; c < G.ColCount(); ++c) v.push_back(G.Cells(G.DisplToRealCol(c), ARow));
  return v;
}

}  // namespace

// The footer row reaches every real column: with a column hidden before it, the last column is
// still calculated, and its text and calculation kind travel with the footer when rows are added
// or taken away.
TEST(GridFeaturePairs, TheFooterRowKeepsAndCalculatesTheColumnsPastAHiddenOne) {
  ScopedLocale en(EnglishLocale());
  DataGrid grid(6, 5);
  TQvStringGrid& g = grid.g();
  g.SetFixedRows(1);
  for (int r = 1; r < 5; ++r) g.SetCells(4, r, std::to_string(r));
  g.FloatingFooter()->SetVisible(true);
  int foot = g.RowCount() - 1;
  g.GetCellProperties(4, foot)->CalcKind = 1;  // sum
  g.SetCells(3, foot, "Total");
  g.HideColumn(1);

  g.SetCells(4, 1, "11");
  g.CalcFooter(-1);
  EXPECT_EQ(g.GetCells(4, foot), "20.00");

  for (const int rows : {8, 7}) {
    SCOPED_TRACE(rows);
    const int old = foot;
    g.SetRowCount(rows);
    foot = g.RowCount() - 1;
    ASSERT_NE(g.GetExistingCellProperties(4, foot), nullptr);
    EXPECT_EQ(g.GetExistingCellProperties(4, foot)->CalcKind, 1);
    EXPECT_EQ(g.GetCells(4, foot), "20.00");
    EXPECT_EQ(g.GetCells(3, foot), "Total");
    if (old < foot) {
      // The row the footer left is an empty data row, in every real column.
      EXPECT_EQ(g.GetExistingCellProperties(4, old), nullptr);
      EXPECT_EQ(g.GetCells(4, old), "");
      EXPECT_EQ(g.GetCells(3, old), "");
    }
  }
}

// An empty check-box cell is saved and copied as the check text of its own row's box, whichever
// rows above it are hidden.
TEST(GridFeaturePairs, CheckBoxesAreSavedAndCopiedByTheirOwnRowWhileRowsAreHidden) {
  struct Case {
    const char* what;
    std::function<void(DataGrid&)> hide;
  };
  const std::vector<Case> cases = {
      {"rows hidden", [](DataGrid& G) { G.data().HideRows(2, 2); }},
      {"contracted node", [](DataGrid& G) {
         G.data().AddNode(1, 2);
         G.data().ContractNode(1);
       }},
      {"filter", [](DataGrid& G) {
         TFilterData* f = G.g().Filter()->Add();
         f->SetColumn(1);
         f->SetCondition("!r3");
         G.data().SetFilterActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(7, 4);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    for (int r = 1; r < 7; ++r) {
      g.SetCells(2, r, "");
      g.SetCells(3, r, "");
      TCellGraphic* box = g.NewCellGraphic(2, r);
      box->SetCellType(ctCheckBox);
      box->SetCellBoolean(r % 3 == 1);
      TCellGraphic* tri = g.NewCellGraphic(3, r);
      tri->SetCellType(ctTriStateCheckBox);
      tri->SetCellCheckBoxState(r % 3 == 0 ? cbGrayed : r % 3 == 1 ? cbChecked : cbUnchecked);
    }
    c.hide(grid);
    ASSERT_LT(g.RowCount(), 7);
    Texts expected;
    for (int r = 1; r < g.RowCount(); ++r) {
      const int real = std::stoi(g.Cells(1, r).substr(1));
      expected.push_back(std::string(real % 3 == 1 ? "Y" : "N") + "\t" +
                         (real % 3 == 0 ? "-" : real % 3 == 1 ? "Y" : "N"));
    }
    Texts copied;
    for (int r = 1; r < g.RowCount(); ++r) copied.push_back(grid.data().GetRectText(TRect{2, r, 3, r}, false));
    EXPECT_EQ(copied, expected);
  }
}

// The text stream counts the shown columns: a hidden column's cells are not written in place of
// the last column's, and loading writes each shown column, leaving the hidden one alone.
TEST(GridFeaturePairs, TheTextStreamWritesAndReadsTheShownColumnsAroundAHiddenOne) {
  DataGrid grid(3, 4);
  TQvStringGrid& g = grid.g();
  g.HideColumn(1);
  TMemoryStream stream;
  grid.data().SaveToTextStream(stream);

  DataGrid other(1, 1);
  stream.SetPosition(0);
  other.data().LoadFromTextStream(stream);
  ASSERT_EQ(other.g().ColCount(), 3);
  ASSERT_EQ(other.g().RowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    const std::string n = std::to_string(r);
    EXPECT_EQ(Row(other.g(), r), (Texts{"0," + n, "2," + n, "3," + n}));
  }

  // Back into the grid it came from, changed: the hidden column keeps its texts.
  for (int r = 0; r < 3; ++r) {
    other.g().SetCells(1, r, "new" + std::to_string(r));
    other.g().SetCells(2, r, "");
  }
  TMemoryStream back;
  other.data().SaveToTextStream(back);
  back.SetPosition(0);
  for (int r = 0; r < 3; ++r) g.SetCells(3, r, "");  // empty cells are not written: cleared first
  grid.data().LoadFromTextStream(back);
  g.UnHideColumn(1);
  for (int r = 0; r < 3; ++r) {
    const std::string n = std::to_string(r);
    EXPECT_EQ(Row(g, r), (Texts{"0," + n, "r" + n, "new" + n, ""}));
  }
}

// Cutting shown cells on both sides of a hidden column clears and frees theirs, not the hidden
// cell's properties.
TEST(GridFeaturePairs, ACutAcrossAHiddenColumnLeavesItsCellsProperties) {
  DataGrid grid(5, 5);
  TQvStringGrid& g = grid.g();
  g.SetOptions(g.Options() | goEditing);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.Navigation()->SetAllowFmtClipboard(true);
  g.GetCellProperties(1, 1)->SetBrushColor(clBlue);
  g.GetCellProperties(2, 1)->SetBrushColor(clRed);
  g.HideColumn(2);
  g.SetSelection(TGridRect{1, 1, 2, 1});  // shown columns 1 and 2: real columns 1 and 3
  grid.data().CutSelectionToClipboard();
  EXPECT_EQ(g.Cells(1, 1), "");
  EXPECT_EQ(g.Cells(3, 1), "");
  EXPECT_EQ(g.GetExistingCellProperties(1, 1), nullptr);
  g.UnHideColumn(2);
  EXPECT_EQ(g.Cells(2, 1), "2,1");
  ASSERT_NE(g.GetExistingCellProperties(2, 1), nullptr);
  EXPECT_EQ(g.GetExistingCellProperties(2, 1)->BrushColor(), clRed);
}

// The footer sums every data row, shown or hidden, and never itself: a single hidden row counts as
// several do, and calculating again gives the same total.
TEST(GridFeaturePairs, TheFooterCountsOneHiddenRowAsItCountsSeveralAndNeverItself) {
  ScopedLocale en(EnglishLocale());
  struct Case {
    const char* what;
    std::function<void(DataGrid&)> hide;
  };
  const std::vector<Case> cases = {
      {"one row hidden", [](DataGrid& G) { G.data().HideRows(2, 2); }},
      {"two rows hidden", [](DataGrid& G) { G.data().HideRows(2, 3); }},
      {"one row filtered", [](DataGrid& G) {
         TFilterData* f = G.g().Filter()->Add();
         f->SetColumn(1);
         f->SetCondition("!r2");
         G.data().SetFilterActive(true);
       }},
      {"one row folded", [](DataGrid& G) {
         G.data().AddNode(1, 2);
         G.data().ContractNode(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(7, 3);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    for (int r = 1; r < 6; ++r) g.SetCells(2, r, std::to_string(r));  // 1..5, total 15
    g.FloatingFooter()->SetVisible(true);
    g.GetCellProperties(2, g.RowCount() - 1)->CalcKind = 1;
    c.hide(grid);
    for (int pass = 0; pass < 2; ++pass) {
      g.CalcFooter(-1);
      EXPECT_EQ(g.GetCells(2, g.RowCount() - 1), "15.00") << pass;
    }
  }
  // Asked directly, without a footer, up to the last real row.
  DataGrid grid(6, 3);
  for (int r = 1; r < 6; ++r) grid.g().SetCells(2, r, std::to_string(r));
  grid.data().HideRows(2, 2);
  EXPECT_DOUBLE_EQ(grid.data().ColumnSum(2, 1, grid.g().GetRowCountWithHidden() - 1), 15);
}

// A copy widens the selection to the merged cells at its corners, by the columns the merge covers
// as they are shown: a column hidden before, inside or at the end of the merge moves no edge onto
// a cell outside it.
TEST(GridFeaturePairs, ACopyWidensToTheMergeAsItsColumnsAreShown) {
  struct Case {
    const char* what;
    int hidden;     // real column hidden, -1: none
    int mergeFrom;  // real columns mergeFrom..mergeTo of row 1 merged
    int mergeTo;
    int selected;   // real column selected
    int left, right;  // the shown columns selected and copied
    const char* text;
  };
  const std::vector<Case> cases = {
      {"nothing hidden", -1, 3, 4, 4, 3, 4, "3,1\t3,1"},
      {"hidden before, last cell", 1, 3, 4, 4, 2, 3, "3,1\t3,1"},
      {"hidden before, base cell", 1, 3, 4, 3, 2, 3, "3,1\t3,1"},
      {"hidden inside", 3, 2, 4, 4, 2, 3, "2,1\t2,1"},
      {"hidden last", 4, 3, 4, 3, 3, 3, "3,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(4, 7);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.MergeCells(c.mergeFrom, 1, c.mergeTo - c.mergeFrom + 1, 1);
    if (c.hidden >= 0) g.HideColumn(c.hidden);
    const int shown = g.RealToDisplCol(c.selected);
    g.SetSelection(TGridRect{shown, 1, shown, 1});
    grid.data().CopySelectionToClipboard();
    EXPECT_EQ(g.Selection().Left, c.left);
    EXPECT_EQ(g.Selection().Right, c.right);
    EXPECT_EQ(GetClipboardTextUtf8(), c.text);
  }
}

// A merge across columns is kept by real column and shown over its shown columns: a hidden
// column of it takes no room, and the shown column right of it stays a cell of its own.
TEST(GridFeaturePairs, AMergeWithAHiddenColumnTakesTheRoomOfItsShownColumnsOnly) {
  struct Case {
    const char* what;
    int hidden;            // real column hidden; real columns 2..4 of row 1 are merged
    int first, last;       // the shown columns the merge takes
  };
  const std::vector<Case> cases = {
      {"hidden before", 1, 1, 3},
      {"hidden inside", 3, 2, 3},
      {"hidden last", 4, 2, 3},
      {"hidden base", 2, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(4, 8);
    TQvStringGrid& g = grid.g();
    g.MergeCells(2, 1, 3, 1);
    g.HideColumn(c.hidden);
    const TRect first = g.CellRect(c.first, 1), last = g.CellRect(c.last, 1);
    const TRect merged = Rect(first.Left, first.Top, last.Right, last.Bottom);
    for (int shown = c.first; shown <= c.last; ++shown) {
      SCOPED_TRACE(shown);
      EXPECT_EQ(g.GetMergedCellRect(shown, 1), merged);
      EXPECT_EQ(g.GetMergedCellSize(shown, 1), (TPoint{merged.Width(), merged.Height()}));
    }
    const int right = c.last + 1;
    EXPECT_FALSE(g.IsMergedCell(g.DisplToRealCol(right), 1));
    const TRect cell = g.CellRect(right, 1);
    EXPECT_EQ(g.GetMergedCellRect(right, 1), Bounds(cell.Left, cell.Top, g.ColWidths(right), g.RowHeights(1)));
  }
}

// Sizing a column or row to its content passes over the merged cells in it, which take the room
// of several: with a column hidden before them as without.
TEST(GridFeaturePairs, AutoSizePassesOverMergedCellsPastAHiddenColumn) {
  std::vector<int> widths, heights;
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    DataGrid grid(5, 6);
    TQvStringGrid& g = grid.g();
    g.Multilinecells = true;
    g.SetCells(3, 1, "a merged text far wider than the column it starts in");
    g.MergeCells(3, 1, 2, 1);
    g.SetCells(3, 2, "one\r\ntwo\r\nthree\r\nfour\r\nfive");
    g.MergeCells(3, 2, 1, 2);
    if (hide) g.HideColumn(1);
    g.AutoSizeColumn(g.RealToDisplCol(3), 0);
    g.AutoSizeRow(2, 0);
    widths.push_back(g.ColWidths(g.RealToDisplCol(3)));
    heights.push_back(g.RowHeights(2));
  }
  EXPECT_EQ(widths[1], widths[0]);
  EXPECT_EQ(heights[1], heights[0]);
}

// Splitting every merged cell reaches the columns past a hidden one, and the hidden one itself.
TEST(GridFeaturePairs, SplittingAllCellsReachesTheColumnsPastAHiddenOne) {
  DataGrid grid(6, 5);
  TQvStringGrid& g = grid.g();
  for (const int c : {1, 2, 4}) g.MergeCells(c, 1, 1, 3);
  g.HideColumn(2);
  g.SplitAllCells();
  for (const int c : {1, 2, 4}) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(g.IsMergedCell(c, 1));
    EXPECT_FALSE(g.IsMergedCell(c, 2));
  }
}

// The most lines of a row's cells are those of its shown cells: the last column's count past a
// hidden column, and the hidden column's own do not.
TEST(GridFeaturePairs, TheMostLinesOfARowAreThoseOfItsShownCells) {
  DataGrid grid(3, 5);
  TQvStringGrid& g = grid.g();
  g.Multilinecells = true;
  g.SetCells(1, 1, "a\r\nb\r\nc\r\nd\r\ne");
  g.SetCells(4, 1, "a\r\nb\r\nc");
  g.HideColumn(1);
  EXPECT_EQ(g.MaxCellLines(1), 3);
  g.UnHideColumn(1);
  EXPECT_EQ(g.MaxCellLines(1), 5);
}

// A merge whose rows are parted (a middle row hidden, filtered or exchanged with a row below)
// spans only the rows that still stand together below its base: it draws over no other row, the
// parted rows stand by themselves, and splitting it leaves the merge of the rows below alone.
// Once its rows stand together again it is whole.
TEST(GridFeaturePairs, AMergeWhoseRowsArePartedSpansOnlyItsRowsStandingTogether) {
  struct Case {
    const char* what;
    std::function<void(DataGrid&)> part;  // takes r4 from between r3 and r5
    std::function<void(DataGrid&)> back;
  };
  const std::vector<Case> cases = {
      {"rows hidden", [](DataGrid& G) { G.data().HideRows(4, 4); }, [](DataGrid& G) { G.data().UnHideRows(4, 4); }},
      {"filter level", [](DataGrid& G) { G.data().HideFilteredRows({4}); },
       [](DataGrid& G) { G.data().UnHideFilteredRows(); }},
      {"rows exchanged", [](DataGrid& G) { G.data().SwapRows(4, 9); }, [](DataGrid& G) { G.data().SwapRows(4, 9); }},
  };
  for (const bool split : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (split ? ", split while parted" : ""));
      DataGrid grid(10, 4);
      TQvStringGrid& g = grid.g();
      g.MergeCells(2, 3, 1, 3);  // r3..r5
      g.MergeCells(2, 6, 1, 2);  // r6..r7
      c.part(grid);
      ASSERT_NE(g.GetPlainCell(1, 4), "r4");
      const int r6 = g.GetPlainCell(1, 5) == "r6" ? 5 : 6;
      ASSERT_EQ(g.GetPlainCell(1, r6), "r6");
      EXPECT_EQ(g.GetCellSpan(2, 3), (TPoint{0, 0}));
      const TRect cell = g.CellRect(2, 3);
      EXPECT_EQ(g.GetMergedCellRect(2, 3), Bounds(cell.Left, cell.Top, g.ColWidths(2), g.RowHeights(3)));
      for (int r = 4; r < r6; ++r) {
        EXPECT_FALSE(g.IsMergedCell(2, r)) << r;
        EXPECT_EQ(g.GetCells(2, r), "2," + g.GetPlainCell(1, r).substr(1)) << r;
      }
      EXPECT_EQ(g.GetCellSpan(2, r6), (TPoint{0, 1}));
      if (split) g.SplitCells(2, 3);
      EXPECT_EQ(g.GetCellSpan(2, r6), (TPoint{0, 1}));
      c.back(grid);
      ASSERT_EQ(g.GetPlainCell(1, 4), "r4");
      EXPECT_EQ(g.GetCellSpan(2, 3), (TPoint{0, split ? 0 : 2}));
      EXPECT_EQ(g.IsMergedCell(2, 5), !split);
      EXPECT_EQ(g.GetCellSpan(2, 6), (TPoint{0, 1}));
    }
  }
}

// Across the same: real columns 2..4 of row 1 merged and 5..6 merged beside them; a column moved
// out of the first merge or into it parts it. Its base then spans only the columns standing
// together right of it, so it draws over no column of the merge beside it, and a split while
// parted leaves that merge whole. Moved back, the merge is whole again.
TEST(GridFeaturePairs, AMergeWhoseColumnsArePartedSpansOnlyItsColumnsStandingTogether) {
  struct Case {
    const char* what;
    int from, to;  // the column move that parts the merge; moved back from `to` to `from`
    int next;      // where the merge beside it stands once parted
  };
  const std::vector<Case> cases = {
      {"its middle column moved away", 3, 7, 4},
      {"another column moved into it", 7, 3, 6},
  };
  for (const bool split : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (split ? ", split while parted" : ""));
      DataGrid grid(4, 8);
      TQvStringGrid& g = grid.g();
      g.MergeCells(2, 1, 3, 1);
      g.MergeCells(5, 1, 2, 1);
      g.MoveColumn(c.from, c.to);
      EXPECT_EQ(g.GetCellSpan(2, 1), (TPoint{0, 0}));
      const TRect cell = g.CellRect(2, 1);
      EXPECT_EQ(g.GetMergedCellRect(2, 1), Bounds(cell.Left, cell.Top, g.ColWidths(2), g.RowHeights(1)));
      EXPECT_FALSE(g.IsMergedCell(3, 1));
      EXPECT_EQ(g.GetCellSpan(c.next, 1), (TPoint{1, 0}));
      if (split) g.SplitCells(2, 1);
      EXPECT_EQ(g.GetCellSpan(c.next, 1), (TPoint{1, 0}));
      EXPECT_TRUE(g.IsMergedCell(c.next + 1, 1));
      g.MoveColumn(c.to, c.from);
      EXPECT_EQ(g.GetCellSpan(2, 1), (TPoint{split ? 0 : 2, 0}));
      EXPECT_EQ(g.IsMergedCell(4, 1), !split);
      EXPECT_EQ(g.GetCellSpan(5, 1), (TPoint{1, 0}));
    }
  }
}

// A merge keeps its cells by their offsets from its base cell. A cell whose base is no longer the
// row its offset names (the base row hidden, filtered, folded into a node or sorted away) stands
// by itself: it reads and takes its own text, never that of the row now above it, and is no
// merged cell. Once the rows stand together again the merge is whole.
TEST(GridFeaturePairs, AMergedCellWhoseBaseRowIsAwayReadsAndTakesItsOwnText) {
  struct Case {
    const char* what;
    std::function<void(DataGrid&)> away;  // takes r3, the merge's base, from above r4
    std::function<void(DataGrid&)> back;  // puts it back; none: it stays where it went
  };
  const std::vector<Case> cases = {
      {"filter level", [](DataGrid& G) { G.data().HideFilteredRows({3}); },
       [](DataGrid& G) { G.data().UnHideFilteredRows(); }},
      {"rows hidden", [](DataGrid& G) { G.data().HideRows(3, 3); }, [](DataGrid& G) { G.data().UnHideRows(3, 3); }},
      {"contracted node",
       [](DataGrid& G) {
         G.data().AddNode(2, 2);
         G.data().ContractNode(2);
       },
       [](DataGrid& G) { G.data().ExpandNode(2); }},
      {"sorted descending",
       [](DataGrid& G) {
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(1);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(8, 4);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    g.MergeCells(2, 3, 1, 2);  // r3 and r4
    c.away(grid);
    int r4 = -1;
    for (int r = 0; r < g.RowCount(); ++r)
      if (g.GetPlainCell(1, r) == "r4") r4 = r;
    ASSERT_GT(r4, 1);
    ASSERT_NE(g.GetPlainCell(1, r4 - 1), "r3");
    EXPECT_EQ(g.GetCells(2, r4), "2,4");
    EXPECT_FALSE(g.IsMergedCell(2, r4));
    EXPECT_EQ(g.GetCellSpan(2, r4).Y, 0);
    EXPECT_EQ(g.GetBaseCell(2, r4).Y, r4);
    const std::string above = g.GetPlainCell(2, r4 - 1);
    g.SetCells(2, r4, "typed");
    EXPECT_EQ(g.GetPlainCell(2, r4), "typed");
    EXPECT_EQ(g.GetPlainCell(2, r4 - 1), above);
    if (!c.back) continue;
    c.back(grid);
    EXPECT_EQ(Row(g, 3), (Texts{"0,3", "r3", "2,3", "3,3"}));
    EXPECT_EQ(g.GetPlainCell(2, 4), "typed");
    EXPECT_TRUE(g.IsMergedCell(2, 4));
    EXPECT_EQ(g.GetBaseCell(2, 4).Y, 3);
    EXPECT_EQ(g.GetCells(2, 4), "2,3");
  }
}

// The Delete key clears the cells the user selected: the selection counts shown columns, so with a
// column hidden before or inside it the shown columns' cells are cleared at their real columns and
// the hidden column keeps its own.
TEST(GridFeaturePairs, TheDeleteKeyClearsTheShownColumnsAndLeavesAHiddenOne) {
  const struct {
    const char* what;
    int hidden;
    std::vector<int> cleared;  // real columns, of rows 2 and 3
  } cases[] = {
      {"hidden before the selection", 2, {3, 4}},
      {"hidden inside the selection", 3, {2, 4}},
  };
  RegisterGridEditingWithGrid();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(6, 6);
    TQvStringGrid& g = grid.g();
    g.SetOptions(g.Options() | goEditing | goRangeSelect);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.Navigation()->SetAllowDeleteCells(true);
    g.HideColumn(c.hidden);
    grid.form->Show();
    g.SetFocus();
    g.SetSelection(TGridRect{2, 2, 3, 3});  // shown columns 2 and 3
    SendKey(&g, VK_DELETE, 0);
    g.UnHideColumn(c.hidden);
    for (int r = 1; r < g.RowCount(); ++r)
      for (int col = 2; col < g.ColCount(); ++col) {
        const bool cleared = (r == 2 || r == 3) && std::count(c.cleared.begin(), c.cleared.end(), col) > 0;
        EXPECT_EQ(g.Cells(col, r), cleared ? "" : std::to_string(col) + "," + std::to_string(r))
            << "column " << col << ", row " << r;
      }
  }
  RegisterGridEditing(nullptr);
}
