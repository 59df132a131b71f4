// Sorting under the German and the English regional settings: the styles and their automatic
// choice, blanks, ties, index sorts, fixed, footer and hidden-column cells, the current row, and
// the initial order restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data_grid.h"
#include "platform/kernel/collation.h"
#include "tests/support/locale_fixture.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"

namespace {

// One fixed row, then the texts of column 1 (and of column 2, when given), then a fixed footer.
struct SortGrid : DataGrid {
  SortGrid(const std::vector<std::string>& Col1, const std::vector<std::string>& Col2 = {})
      : DataGrid(static_cast<int>(Col1.size()) + 2, 4) {
    for (std::size_t i = 0; i < Col1.size(); ++i) {
      g().SetCells(1, static_cast<int>(i) + 1, Col1[i]);
      g().SetCells(2, static_cast<int>(i) + 1, i < Col2.size() ? Col2[i] : "");
      g().SetCells(3, static_cast<int>(i) + 1, "t" + std::to_string(i));
    }
    g().SetCells(1, g().RowCount() - 1, "footer");
    g().SetFixedFooters(1);
  }
  std::vector<std::string> Column(int ACol) {
    std::vector<std::string> v;
    for (int r = 1; r < g().RowCount() - 1; ++r) v.push_back(g().GetPlainCell(ACol, r));
    return v;
  }
  std::vector<std::string> Sorted(TSortDirection Direction = sdAscending) {
    g().SortSettings()->SetDirection(Direction);
    data().SortByColumn(1);
    return Column(1);
  }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST(GridSort, StylesUnderGermanAndEnglishSettings) {
  struct Case {
    const char* what;
    bool german;
    TSortStyle style;  // ssAutomatic: AutoFormat on
    Texts texts, ascending;
  } cases[] = {
      {"numbers", true, ssAutomatic, {"10", "9", "100"}, {"9", "10", "100"}},
      {"decimal comma", true, ssAutomatic, {"1,5", "-2", "1,25"}, {"-2", "1,25", "1,5"}},
      {"decimal point", false, ssAutomatic, {"1.5", "-2", "1.25"}, {"-2", "1.25", "1.5"}},
      {"german dates", true, ssAutomatic, {"31.12.2020", "01.02.2021", "15.06.2019"},
       {"15.06.2019", "31.12.2020", "01.02.2021"}},
      {"english dates", false, ssAutomatic, {"12/31/2020", "02/01/2021", "06/15/2019"},
       {"06/15/2019", "12/31/2020", "02/01/2021"}},
      {"times", true, ssAutomatic, {"10:30", "9:15", "23:00"}, {"9:15", "10:30", "23:00"}},
      {"date and time", true, ssAutomatic, {"01.02.2021 10:00:00", "01.02.2021 09:00:00", "31.01.2021 23:00:00"},
       {"31.01.2021 23:00:00", "01.02.2021 09:00:00", "01.02.2021 10:00:00"}},
      {"text by bytes", true, ssAutomatic, {"b", "B", "a"}, {"B", "a", "b"}},
      {"alpha no case", true, ssAlphaNoCase, {"b", "C", "a"}, {"a", "b", "C"}},
      {"short date EU", false, ssShortDateEU, {"31/12/2020", "1/2/2021", "15/6/2019"},
       {"15/6/2019", "31/12/2020", "1/2/2021"}},
      {"short date US", true, ssShortDateUS, {"12/31/2020", "2/1/2021", "6/15/2019"},
       {"6/15/2019", "12/31/2020", "2/1/2021"}},
      {"financial", false, ssFinancial, {"$1,200.50", "$99.00", "$1,000.00"}, {"$99.00", "$1,000.00", "$1,200.50"}},
      {"natural", true, ssNatural, {"item10", "item9", "item100"}, {"item9", "item10", "item100"}},
      {"var date", true, ssVarDate, {"Jan 5, 2021", "12/31/2020", "2021-01-01"},
       {"12/31/2020", "2021-01-01", "Jan 5, 2021"}},
      {"alphanumeric", true, ssAlphaNumeric, {"10", "x", "9"}, {"9", "10", "x"}},
      {"collation", true, ssAnsiAlphaNoCase, {"b", "\xE4", "a"}, {"a", "\xE4", "b"}},
      {"bad dates count as 0", true, ssDate, {"01.01.2000", "kein Datum", "01.01.1999"},
       {"kein Datum", "01.01.1999", "01.01.2000"}},
  };
  for (const Case& c : cases) {
    ScopedLocale locale(c.german ? GermanLocale() : EnglishLocale());
    SetCollationLocale(c.german ? "de_DE" : "en_US");
    SortGrid grid(c.texts);
    if (c.style != ssAutomatic) {
      grid.g().SortSettings()->SetAutoFormat(false);
      grid.g().SortSettings()->SetDefaultFormat(c.style);
    }
    EXPECT_EQ(grid.Sorted(), c.ascending) << c.what;
    Texts descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(grid.Sorted(sdDescending), descending) << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(1, 0), "r0") << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(1, grid.g().RowCount() - 1), "footer") << c.what;
  }
  SetCollationLocale("");
}

TEST(GridSort, BlanksStayLastInBothDirectionsAndTiesGoOnToTheRight) {
  SortGrid grid({"b", "", "a", "", "c"});
  grid.g().SortSettings()->SetIgnoreBlanks(true);
  grid.g().SortSettings()->SetBlankPos(blLast);
  EXPECT_EQ(grid.Sorted(), (Texts{"a", "b", "c", "", ""}));
  EXPECT_EQ(grid.Sorted(sdDescending), (Texts{"c", "b", "a", "", ""}));

  SortGrid ties({"x", "x", "x", "a"}, {"3", "1", "2", "9"});
  EXPECT_EQ(ties.Sorted(), (Texts{"a", "x", "x", "x"}));
  EXPECT_EQ(ties.Column(2), (Texts{"9", "1", "2", "3"}));
}

TEST(GridSort, IndexSortsByEachColumnsOwnDirection) {
  SortGrid grid({"x", "y", "x", "y"}, {"1", "2", "3", "4"});
  grid.g().SortIndexes()->AddIndex(1, true);
  grid.g().SortIndexes()->AddIndex(2, false);
  grid.data().SortByIndexColumns();
  EXPECT_EQ(grid.Column(1), (Texts{"x", "x", "y", "y"}));
  EXPECT_EQ(grid.Column(2), (Texts{"3", "1", "4", "2"}));
  // An empty index list is refused before anything moves.
  grid.g().SortIndexes()->Clear();
  EXPECT_THROW(grid.data().SortByIndexColumns(), EQvGridError);
  EXPECT_EQ(grid.Column(1), (Texts{"x", "x", "y", "y"}));
}

TEST(GridSort, RestoreAfterSeveralSortsGivesTheInitialOrderBack) {
  SortGrid grid({"3", "1", "2", "5", "4"}, {"e", "a", "d", "b", "c"});
  grid.g().HideColumn(3);
  grid.Sorted();
  grid.g().SortSettings()->SetDirection(sdDescending);
  grid.data().SortByColumn(2);
  EXPECT_EQ(grid.Column(1), (Texts{"3", "2", "4", "5", "1"}));
  // The hidden column travelled with its rows.
  EXPECT_EQ(grid.Column(3), (Texts{"t0", "t2", "t4", "t3", "t1"}));
  grid.data().RestoreRowOrder();
  EXPECT_EQ(grid.Column(1), (Texts{"3", "1", "2", "5", "4"}));
  EXPECT_EQ(grid.Column(3), (Texts{"t0", "t1", "t2", "t3", "t4"}));
  EXPECT_EQ(grid.g().SortSettings()->Column(), -1);
  // A kept order of another length is not applied.
  grid.Sorted();
  grid.g().SetRowCount(grid.g().RowCount() + 1);
  const Texts sorted = grid.Column(1);
  grid.data().RestoreRowOrder();
  EXPECT_EQ(grid.Column(1), sorted);
}

TEST(GridSort, TheCurrentRowFollowsItsDataAndColumnZeroStaysWithNormalCellsOnly) {
  SortGrid grid({"c", "a", "b"});
  grid.g().Navigation()->SetMoveRowOnSort(true);
  grid.g().SetCurrentRow(1);  // "c"
  grid.Sorted();
  EXPECT_EQ(grid.g().Row(), 3);
  EXPECT_EQ(grid.g().GetPlainCell(1, grid.g().Row()), "c");

  SortGrid numbered({"c", "a", "b"});
  numbered.g().SortSettings()->SetNormalCellsOnly(true);
  numbered.Sorted();
  EXPECT_EQ(numbered.Column(0), (Texts{"0,1", "0,2", "0,3"}));
  EXPECT_EQ(numbered.Column(1), (Texts{"a", "b", "c"}));
}

// An index sort under MoveRowOnSort with disjunct row selection gives the tracked row the selected
// state the current row had; while rows are hidden the selected flags count real rows, for that
// state as for the flags moving with their rows.
TEST(GridSort, TheIndexSortKeepsTheCurrentRowsSelectedStateWhileRowsAreHidden) {
  DataGrid grid(8, 3);
  TQvStringGrid& g = grid.g();
  g.SetFixedRows(1);
  g.Navigation()->SetMoveRowOnSort(true);
  g.MouseActions()->SetDisjunctRowSelect(true);
  g.MouseActions()->SetRowSelectPersistent(true);
  grid.data().HideRows(2, 2);
  g.SetCurrentRow(2);  // r3
  g.SetRowSelected(3, false);  // r3
  g.SetRowSelected(4, true);   // r4
  g.SetRowSelected(2, true);   // the hidden r2
  g.SortIndexes()->Clear();
  g.SortIndexes()->AddIndex(1, false);
  grid.data().SortByIndexColumns();
  ASSERT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r7", "r6", "r5", "r4", "r3", "r1"}));
  EXPECT_EQ(g.GetPlainCell(1, g.Row()), "r3");
  std::vector<std::string> selected;
  for (int r = 1; r < g.RowCount(); ++r)
    if (g.GetRowSelected(g.DisplToRealRow(r))) selected.push_back(g.GetPlainCell(1, r));
  EXPECT_EQ(selected, (std::vector<std::string>{"r4"}));
  grid.data().UnHideRows(2, 2);
  EXPECT_TRUE(g.GetRowSelected(2));
}

// With MoveRowOnSort the current row follows its data, by column and within nodes; the moves the
// sort makes on its own are muted, and OnRowChanging tells of the one move from the old row to
// the new.
TEST(GridSort, MoveRowOnSortReportsOnlyTheMoveOfTheCurrentRow) {
  RegisterGridEditingWithGrid();
  for (const bool nodes : {false, true}) {
    SCOPED_TRACE(nodes ? "within nodes" : "by column");
    DataGrid grid(8, 3);
    grid.g().SetFixedRows(1);
    const Texts texts{"d", "b", "c", "a"};
    for (int i = 0; i < 4; ++i) grid.g().SetCells(1, 2 + i, texts[i]);
    grid.g().SetCells(1, 1, "0");
    if (nodes) grid.data().AddNode(1, 5);  // children 2..5
    grid.g().Navigation()->SetMoveRowOnSort(true);
    grid.g().SetCurrentRow(2);  // "d"
    std::vector<std::pair<int, int>> changes;
    int cellChanges = 0;
    grid.g().OnRowChanging = [&](TObject*, int From, int To, bool&) { changes.emplace_back(From, To); };
    grid.g().OnCellChanging = [&](TObject*, int, int, int, int, bool&) { ++cellChanges; };
    std::vector<std::pair<int, int>> updates;
    grid.g().OnRowUpdate = [&](TObject*, int From, int To) { updates.emplace_back(From, To); };
    grid.g().SortSettings()->SetColumn(1);
    if (nodes)
      grid.data().SortWithinNodes();
    else
      grid.data().SortByColumn(1);
    EXPECT_EQ(grid.g().GetPlainCell(1, 2), "a");
    EXPECT_EQ(grid.g().Row(), 5);
    EXPECT_EQ(grid.g().GetPlainCell(1, grid.g().Row()), "d");
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 5}}));
    EXPECT_EQ(cellChanges, 0);
    // The sort forgot the row last reported: the next row change reports from -1.
    updates.clear();
    grid.g().SetCurrentRow(3);
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{-1, 3}}));
  }
}

// Under MoveRowOnSort with disjunct row selection a sort selects no row: the selected flags travel
// with their rows and nothing else is selected, whether the focus follows its row or cannot leave
// its cell (column 0 of a grid with nodes and no fixed column, reached by a column move, takes no
// row change). The selection anchor is stale: a synchronising move would select the focus' row.
TEST(GridSort, UnderMoveRowOnSortTheSortsSelectNoRowWhereverTheFocusGoes) {
  RegisterGridEditingWithGrid();
  enum Sort { byColumn, byIndex, withinNodes, withinNodesByIndex };
  struct Case {
    const char* name;
    Sort sort;
    bool stuck;  // the current cell stands in column 0
  };
  const Case cases[] = {
      {"by column, focus follows", byColumn, false},
      {"by column, focus stuck", byColumn, true},
      {"by index, focus follows", byIndex, false},
      {"by index, focus stuck", byIndex, true},
      {"within nodes, focus follows", withinNodes, false},
      {"within nodes, focus stuck", withinNodes, true},
      {"within nodes by index, focus follows", withinNodesByIndex, false},
      {"within nodes by index, focus stuck", withinNodesByIndex, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(7, 3);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    // The node row first, its children after it, named in column 1.
    const Texts names{"0", "d", "b", "e", "a", "c"};
    for (int i = 0; i < 6; ++i) g.SetCells(1, i + 1, names[static_cast<std::size_t>(i)]);
    g.CellNode()->SetNodeColumn(2);
    grid.data().AddNode(1, 6);
    g.Navigation()->SetMoveRowOnSort(true);
    g.SetCurrentRow(4);  // "e"
    g.SetCurrentCol(c.stuck ? 1 : 2);
    // The names go to column 0, the current cell with them when it stood there.
    g.MoveColumn(1, 0);
    ASSERT_EQ(g.Col(), c.stuck ? 0 : 2);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRowSelected(3, true);  // "b"
    g.SortSettings()->SetColumn(0);
    g.SortIndexes()->Clear();
    g.SortIndexes()->AddIndex(0, true);
    switch (c.sort) {
      case byColumn: grid.data().SortByColumn(0); break;
      case byIndex: grid.data().SortByIndexColumns(); break;
      case withinNodes: grid.data().SortWithinNodes(); break;
      case withinNodesByIndex: grid.data().SortWithinNodesByIndex(); break;
    }
    Texts order, selected;
    for (int r = 1; r < g.RowCount(); ++r) {
      order.push_back(g.GetPlainCell(0, r));
      if (g.GetRowSelected(r)) selected.push_back(g.GetPlainCell(0, r));
    }
    ASSERT_EQ(order, (Texts{"0", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(selected, (Texts{"b"}));
    // The focus follows its row, or stays in the cell it could not leave.
    EXPECT_EQ(g.Row(), c.stuck ? 4 : 6);
    EXPECT_EQ(g.GetSelectedRowCount(), 1);
  }
}

// The place the sort brought the focus to counts as synchronised: the next move of the current
// row selects its new row as any move under disjunct row selection does, the old place included.
TEST(GridSort, AfterAMoveRowOnSortTheNextMoveSelectsAsAnyMove) {
  SortGrid grid({"c", "a", "b"});
  TQvStringGrid& g = grid.g();
  g.Navigation()->SetMoveRowOnSort(true);
  g.MouseActions()->SetDisjunctRowSelect(true);
  g.SetCurrentRow(1);  // "c", selected by the move
  grid.Sorted();
  ASSERT_EQ(g.Row(), 3);
  g.SetCurrentRow(1);  // "a"
  Texts selected;
  for (int r = 1; r < g.RowCount() - 1; ++r)
    if (g.GetRowSelected(r)) selected.push_back(g.GetPlainCell(1, r));
  EXPECT_EQ(selected, (Texts{"a", "c"}));
}

TEST(GridSort, AHandlerRaisingMidSortLeavesTheGridWhole) {
  SortGrid grid({"c", "a", "b", "d"});
  grid.g().SortSettings()->SetAutoFormat(false);
  grid.g().SortSettings()->SetDefaultFormat(ssCustom);
  int calls = 0;
  grid.g().OnCustomCompare = [&](TObject*, const std::string&, const std::string&, int&) {
    if (++calls == 3) throw std::runtime_error("handler failed");
  };
  const int rows = grid.g().RowCount();
  const int updates = grid.g().UpdateCount;
  EXPECT_THROW(grid.data().SortByColumn(1), std::runtime_error);
  EXPECT_EQ(grid.g().RowCount(), rows);
  EXPECT_EQ(grid.g().UpdateCount, updates);
  EXPECT_EQ(grid.g().GetPlainCell(1, rows - 1), "footer");
  Texts names = grid.Column(1);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Texts{"a", "b", "c", "d"}));
}

// Sorting with keys read once gives exactly the rows of the sort that reads the cells for every
// comparison (a format event that changes nothing makes a grid take that way), over mixed texts
// of numbers, dates, times, words and blanks, in every text style and both directions. Columns
// of numbers, dates or times alone (with blanks and repeated values) take the way through one
// number per row, where only equal numbers ask the full comparison.
TEST(GridSort, KeysReadOnceGiveTheSameOrderAsReadingTheCellsEveryTime) {
  struct Pool {
    const char* what;
    bool german;
    Texts texts;
  } const pools[] = {
      {"mixed", false, {"10",    "9",        "100",   "",         "abc",   "Abc",  "03.05.2021",
                        "1,5",   "-2",       "12:30", "7:05",     "x 1",   "01.01.1999", "1e3",
                        "  4 ",  "31.12.20", "b",     "10.10.2010 10:10", "0", "zz"}},
      {"numbers", true, {"10", "9", "100", "-2", "0", "1,5", "1e3", "10", "-0", "", "7"}},
      {"dates", true, {"03.05.2021", "01.01.1999", "10.10.2010 10:10", "31.12.2020", "03.05.2021", "", "01.01.1999"}},
      {"times", true, {"12:30", "7:05", "23:59", "12:30", "", "0:00"}},
  };
  const TSortStyle styles[] = {ssAutomatic, ssAlphabetic, ssAlphaNoCase, ssNumeric, ssDate, ssTime,
                               ssShortDateEU, ssShortDateUS, ssAlphaNumeric, ssAlphaNumericNoCase};
  std::mt19937 rng(7);
  for (const Pool& pool : pools) {
    ScopedLocale locale(pool.german ? GermanLocale() : FormatSettings);
    for (const TSortStyle style : styles)
      for (const bool descending : {false, true})
        for (const bool full : {false, true})
          for (const bool index : {false, true}) {
            DataGrid fast(40, 4), slow(40, 4);
            for (int r = 1; r < 40; ++r)
              for (int c = 2; c < 4; ++c) {
                const std::string& t = pool.texts[rng() % pool.texts.size()];
                fast.g().SetCells(c, r, t);
                slow.g().SetCells(c, r, t);
              }
            slow.g().OnGetFormat = [](TObject*, int, TSortStyle&, std::string&, std::string&) {};
            const bool blanks = rng() % 2 == 0;
            const TSortBlankPosition blankPos = rng() % 2 == 0 ? blFirst : blLast;
            for (DataGrid* g : {&fast, &slow}) {
              TSortSettings& s = *g->g().SortSettings();
              s.SetAutoFormat(style == ssAutomatic);
              s.SetDefaultFormat(style);
              s.SetFull(full);
              s.SetIgnoreBlanks(blanks);
              s.SetBlankPos(blankPos);
              s.SetDirection(descending ? sdDescending : sdAscending);
              if (index) {
                g->g().SortIndexes()->Clear();
                g->g().SortIndexes()->AddIndex(2, !descending);
                g->g().SortIndexes()->AddIndex(3, descending);
                g->data().SortByIndexColumns();
              } else {
                g->data().SortByColumn(2);
              }
            }
            EXPECT_EQ(fast.Names(), slow.Names())
                << pool.what << " " << style << " " << descending << full << index << blanks << blankPos;
          }
  }
}

// Rows sorted with keys read once take their state along exactly as the sort that exchanges rows
// one by one: heights, suppressed rows, property objects (and the cell each knows it is in),
// enabled and modified flags, the row order list and the current row.
TEST(GridSort, RowStateTravelsTheSameWayWithKeysReadOnce) {
  const Texts numbers{"7", "3", "9", "3", "1", "8", "2", "6", "5", "4", "0"};
  for (const int variant : {0, 1, 2, 3}) {
    const bool index = (variant & 1) != 0, suppressed = (variant & 2) != 0;
    SCOPED_TRACE(std::string(index ? "index" : "column") + (suppressed ? ", a suppressed row" : ""));
    DataGrid fast(13, 4), slow(13, 4);
    slow.g().OnGetFormat = [](TObject*, int, TSortStyle&, std::string&, std::string&) {};
    for (DataGrid* g : {&fast, &slow}) {
      TQvStringGrid& q = g->g();
      q.SetFixedRows(1);
      q.ShowModified()->SetEnabled(true);
      q.Navigation()->SetMoveRowOnSort(true);
      for (int i = 0; i < static_cast<int>(numbers.size()); ++i) {
        q.SetCells(2, i + 1, numbers[static_cast<std::size_t>(i)]);
        q.SetRowHeights(i + 1, 20 + i);
      }
      q.SetCellColor(3, 2, clRed);
      q.SetCellColor(0, 5, clBlue);
      q.SetRowEnabled(3, false);
      q.SetRowModified(4, true);
      if (suppressed) q.SuppressRow(6);
      q.SetCurrentRow(5);
      if (index) {
        q.SortIndexes()->AddIndex(2, false);
        g->data().SortByIndexColumns();
      } else {
        g->data().SortByColumn(2);
      }
    }
    EXPECT_EQ(fast.Names(), slow.Names());
    TQvStringGrid &f = fast.g(), &s = slow.g();
    EXPECT_EQ(f.Row(), s.Row());
    for (int r = 0; r < f.RowCount(); ++r) {
      EXPECT_EQ(f.RowHeights(r), s.RowHeights(r)) << r;
      EXPECT_EQ(f.GetRowEnabled(r), s.GetRowEnabled(r)) << r;
      EXPECT_EQ(f.GetRowModified(r), s.GetRowModified(r)) << r;
      EXPECT_EQ(f.InitialRowOrder()->Items(r), s.InitialRowOrder()->Items(r)) << r;
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(f.HasCellProperties(c, r), s.HasCellProperties(c, r)) << c << "," << r;
        if (!f.HasCellProperties(c, r)) continue;
        EXPECT_EQ(f.GetExistingCellProperties(c, r)->OwnerRow, r);
        EXPECT_EQ(f.GetExistingCellProperties(c, r)->BrushColor(), s.GetExistingCellProperties(c, r)->BrushColor());
      }
    }
    f.UnSuppressRows(0, f.RowCount() - 1);
    s.UnSuppressRows(0, s.RowCount() - 1);
    for (int r = 0; r < f.RowCount(); ++r) EXPECT_EQ(f.RowHeights(r), s.RowHeights(r)) << r;
  }
}
