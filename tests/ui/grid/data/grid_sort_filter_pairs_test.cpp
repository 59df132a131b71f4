// Sorting, filtering, nodes and hidden or moved columns two at a time: every row keeps its
// texts and comes back once, and each condition, sort column and node column stays with its
// column.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/base/streams.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"

namespace {

using Texts = std::vector<std::string>;

// Rows "r0".."rN" in column 1; column 2 holds a key that sorts them in another order, column 3
// another, and every other cell names its cell.
struct PairGrid : DataGrid {
  explicit PairGrid(int Rows = 8, int Cols = 5) : DataGrid(Rows, Cols) {
    g().SetFixedRows(1);
    for (int r = 1; r < Rows; ++r) {
      g().SetCells(2, r, Key2(r));
      g().SetCells(3, r, Key3(r));
    }
  }
  static std::string Key2(int R) { return std::string(1, static_cast<char>('a' + (R * 5) % 7)); }
  static std::string Key3(int R) { return std::to_string(100 - R * 3); }
  TFilterData* AddCondition(int Col, const std::string& Condition) {
    TFilterData* f = g().Filter()->Add();
    f->SetColumn(Col);
    f->SetCondition(Condition);
    return f;
  }
  // Every row's cells still belong to the row named in column 1.
  void ExpectRowsWhole() {
    for (int r = 1; r < g().RowCount(); ++r) {
      const std::string name = g().Cells(1, r);
      ASSERT_EQ(name[0], 'r') << r;
      const int n = std::stoi(name.substr(1));
      EXPECT_EQ(g().Cells(0, r), "0," + std::to_string(n)) << name;
      EXPECT_EQ(g().Cells(2, r), Key2(n)) << name;
      EXPECT_EQ(g().Cells(3, r), Key3(n)) << name;
    }
  }
  Texts SortedNames() {
    Texts v = Names();
    std::sort(v.begin(), v.end());
    return v;
  }
  // The texts of real column ACol in the data rows, top to bottom.
  Texts Column(int ACol) {
    Texts v;
    for (int r = g().FixedRows(); r < g().RowCount(); ++r) v.push_back(g().Cells(ACol, r));
    return v;
  }
};

Texts AllNames(int Rows) {
  Texts v;
  for (int r = 0; r < Rows; ++r) v.push_back("r" + std::to_string(r));
  std::sort(v.begin(), v.end());
  return v;
}

bool IsSorted(const Texts& V, bool Ascending) {
  return Ascending ? std::is_sorted(V.begin(), V.end()) : std::is_sorted(V.rbegin(), V.rend());
}

}  // namespace

// A sort while a filter level hides rows sorts the shown rows; taking the filter off brings every
// row back once, with its own texts and its property objects told their cells.
TEST(GridSortFilterPairs, SortingWhileFilteredLosesNoRowWhenTheFilterGoesOff) {
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    for (const bool narrow : {false, true}) {
      SCOPED_TRACE(std::string(type == ftHide ? "hide" : "suppress") + (narrow ? ", narrow-down" : ", condition"));
      PairGrid grid;
      grid.g().FilterType = type;
      for (int r = 1; r < 8; ++r) grid.g().GetCellProperties(4, r);
      if (narrow) {
        grid.data().NarrowDown("", 2);
        grid.data().NarrowDown("!b", 2);
      } else {
        grid.AddCondition(2, "!b");
        grid.AddCondition(3, "!91");
        grid.data().SetFilterActive(true);
      }
      grid.g().SortSettings()->SetDirection(sdDescending);
      grid.data().SortByColumn(3);
      grid.ExpectRowsWhole();
      if (narrow)
        grid.data().NarrowDown("", 2);
      else
        grid.data().SetFilterActive(false);
      ASSERT_EQ(grid.g().RowCount(), 8);
      EXPECT_EQ(grid.SortedNames(), AllNames(8));
      grid.ExpectRowsWhole();
      for (int r = 0; r < 8; ++r) EXPECT_GT(grid.g().RowHeights(r), 0) << r;
      // The property objects know the cells their rows came back to.
      for (int r = 1; r < 8; ++r) {
        const TCellProperties* p = grid.g().GetExistingCellProperties(4, r);
        ASSERT_NE(p, nullptr) << r;
        EXPECT_EQ(p->OwnerRow, r);
        EXPECT_EQ(p->OwnerCol, 4);
      }
    }
  }
}

// A sort by a hidden column orders the rows by that column's texts, and the column shown again
// shows them in order beside their rows; so does a sort by a column right of a hidden one.
TEST(GridSortFilterPairs, SortingByAHiddenColumnOrAColumnPastOneSortsByThatColumn) {
  struct Case {
    const char* what;
    int hide, sort;
  };
  for (const Case& c : {Case{"by the hidden column", 2, 2}, Case{"past a hidden column", 2, 3},
                        Case{"past the hidden name column", 1, 2}}) {
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (ascending ? " up" : " down"));
      PairGrid grid;
      grid.g().HideColumn(c.hide);
      grid.g().SortSettings()->SetDirection(ascending ? sdAscending : sdDescending);
      grid.data().SortByColumn(c.sort);
      EXPECT_EQ(grid.g().SortSettings()->Column(), c.sort);
      Texts keys = grid.Column(c.sort);
      if (c.sort == 3)
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
          return ascending ? std::stoi(a) < std::stoi(b) : std::stoi(a) > std::stoi(b);
        }));
      else
        EXPECT_TRUE(IsSorted(keys, ascending));
      grid.g().UnHideColumn(c.hide);
      grid.ExpectRowsWhole();
      EXPECT_EQ(grid.Column(c.sort), keys);
    }
  }
}

// The conditions, the sort column and the node column name real columns: a displayed column moved
// across or beside a hidden one takes each of them along, and filtering again judges the same
// cells.
TEST(GridSortFilterPairs, ConditionsSortAndNodeColumnsFollowAMovePastAHiddenColumn) {
  struct Case {
    const char* what;
    int hide;      // real column hidden before the move
    int from, to;  // displayed columns moved
  };
  for (const Case& c : {Case{"key column moved right over a hidden one", 3, 2, 3},
                        Case{"key column moved left past a hidden one", 1, 1, 0},
                        Case{"another column moved over the key column", 4, 3, 1},
                        Case{"the hidden column's neighbour moved onto its place", 2, 2, 1}}) {
    SCOPED_TRACE(c.what);
    PairGrid grid(8, 6);
    TQvStringGrid& g = grid.g();
    grid.AddCondition(2, "!b");
    g.SortSettings()->SetColumn(2);
    g.CellNode()->SetNodeColumn(2);
    grid.data().AddNode(2, 2);
    grid.data().SetFilterActive(true);
    const Texts shown = grid.Names();
    g.HideColumn(c.hide);
    g.MoveColumn(c.from, c.to);
    // The header row names each column's cells: find where the key and name columns went.
    int keyCol = -1, nameCol = -1;
    for (int col = 0; col < g.GetAllColCount(); ++col) {
      if (g.Cells(col, 0) == "2,0") keyCol = col;
      if (g.Cells(col, 0) == "r0") nameCol = col;
    }
    ASSERT_GE(keyCol, 0);
    ASSERT_GE(nameCol, 0);
    ASSERT_EQ(g.Filter()->Count(), 1);
    EXPECT_EQ(g.Filter()->Items(0)->Column(), keyCol);
    EXPECT_EQ(g.SortSettings()->Column(), keyCol);
    EXPECT_EQ(g.CellNode()->NodeColumn(), keyCol);
    auto names = [&] {
      Texts v;
      for (int r = 0; r < g.RowCount(); ++r) v.push_back(g.Cells(nameCol, r));
      return v;
    };
    grid.data().SetFilterActive(false);
    grid.data().SetFilterActive(true);
    EXPECT_EQ(names(), shown);
    EXPECT_TRUE(grid.data().IsNodeRow(2));
  }
}

// A condition on a hidden column judges that column's cells; hiding the filtered column while the
// filter is on, or showing it again, leaves the rows as they are, and the filter going off brings
// each row back once.
TEST(GridSortFilterPairs, AConditionOnAHiddenColumnJudgesItsOwnCells) {
  struct Case {
    const char* what;
    bool hideBefore;  // hidden before the filter goes on, else while it is on
    bool showWhile;   // shown again while the filter is on
  };
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    for (const Case& c : {Case{"hidden before", true, false}, Case{"hidden while filtered", false, false},
                          Case{"hidden before, shown while filtered", true, true},
                          Case{"hidden and shown while filtered", false, true}}) {
      SCOPED_TRACE(std::string(type == ftHide ? "hide: " : "suppress: ") + c.what);
      PairGrid grid;
      TQvStringGrid& g = grid.g();
      g.FilterType = type;
      grid.AddCondition(2, "<d");
      if (c.hideBefore) g.HideColumn(2);
      grid.data().SetFilterActive(true);
      if (!c.hideBefore) g.HideColumn(2);
      if (c.showWhile) g.UnHideColumn(2);
      Texts shown;
      for (int r = 1; r < g.RowCount(); ++r)
        if (g.RowHeights(r) > 0) shown.push_back(g.Cells(2, r));
      // The keys of rows 1..7: f, d, b, g, e, c, a.
      EXPECT_EQ(shown, (Texts{"b", "c", "a"}));
      grid.ExpectRowsWhole();
      grid.data().SetFilterActive(false);
      EXPECT_EQ(g.RowCount(), 8);
      EXPECT_EQ(grid.Names(), (Texts{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
      grid.ExpectRowsWhole();
    }
  }
}

// The filter drop-down's values of a column right of a hidden one are that column's texts, those
// of the rows its filter took out included.
TEST(GridSortFilterPairs, TheFilterListOfAColumnPastAHiddenOneOffersItsOwnTexts) {
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "with rows filtered out by the column" : "all rows shown");
    PairGrid grid;
    TQvStringGrid& g = grid.g();
    g.SetFilterDropDownAuto(true);
    g.HideColumn(2);
    if (filtered) {
      grid.AddCondition(3, ">90");
      grid.data().SetFilterActive(true);
      ASSERT_EQ(g.RowCount(), 4);
    }
    ASSERT_TRUE(g.GetColumnFilterList(3, false, false));
    Texts values;
    for (int i = 0; i < g.FilterValues()->Count(); ++i) values.push_back(g.FilterValues()->Strings(i));
    for (int r = 1; r < 8; ++r)
      EXPECT_NE(std::find(values.begin(), values.end(), PairGrid::Key3(r)), values.end()) << r;
    for (int r = 1; r < 8; ++r)
      EXPECT_EQ(std::find(values.begin(), values.end(), PairGrid::Key2(r)), values.end()) << r;
  }
}

// Sorting within nodes with one node contracted: the contracted node keeps its folded rows, with
// their texts, and every open node sorts only its own rows.
TEST(GridSortFilterPairs, SortingWithinNodesKeepsAContractedNodesRows) {
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    SCOPED_TRACE(type == ftHide ? "hide" : "suppress");
    PairGrid grid(12, 5);
    TQvStringGrid& g = grid.g();
    for (int r = 1; r < 12; ++r) {
      g.SetCells(2, r, PairGrid::Key2(r % 7 + 1));
      g.SetCells(3, r, PairGrid::Key3(r % 7 + 1));
    }
    grid.data().AddNode(1, 5);  // r1 heads r2..r5
    grid.data().AddNode(6, 6);  // r6 heads r7..r11
    grid.data().ContractNode(1);
    g.SortSettings()->SetColumn(2);
    g.SortSettings()->SetDirection(sdDescending);
    grid.data().SortWithinNodes();
    grid.data().ExpandNode(1);
    ASSERT_EQ(g.RowCount(), 12);
    Texts names = grid.Names();
    EXPECT_EQ(Texts(names.begin(), names.begin() + 7), (Texts{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    Texts tail(names.begin() + 7, names.end());
    std::sort(tail.begin(), tail.end());
    EXPECT_EQ(tail, (Texts{"r10", "r11", "r7", "r8", "r9"}));
    Texts keys;
    for (int r = 7; r < 12; ++r) keys.push_back(g.Cells(2, r));
    EXPECT_TRUE(IsSorted(keys, false));
    for (int r = 1; r < 12; ++r) {
      const int n = std::stoi(g.Cells(1, r).substr(1));
      EXPECT_EQ(g.Cells(2, r), PairGrid::Key2(n % 7 + 1)) << r;
    }
  }
}

// The whole grid saved as a cell stream while a node is contracted and a filter hides rows, then
// loaded as a grid of its own: every saved row comes once with its texts, the node mark is a node
// again, and a grid saved with the rows out of it shows each row once its nodes are open.
TEST(GridSortFilterPairs, AWholeGridStreamWithContractedAndFilteredRowsLoadsAWorkingGrid) {
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    SCOPED_TRACE(type == ftHide ? "hide" : "suppress");
    PairGrid grid(10, 5);
    TQvStringGrid& g = grid.g();
    g.FilterType = type;
    grid.data().AddNode(1, 4);  // r1 heads r2..r4
    grid.data().ContractNode(1);
    grid.AddCondition(3, "!88");  // r4 folded, r6 filtered
    grid.AddCondition(3, "!82");
    grid.data().SetFilterActive(true);
    const Texts saved = grid.Names();
    TMemoryStream stream;
    grid.data().SaveCellsToStream(TRect{0, 0, g.ColCount() - 1, g.RowCount() - 1}, stream, false);

    DataGrid other(2, 2);
    stream.SetPosition(0);
    other.data().LoadCellsFromStream(TPoint{0, 0}, stream);
    ASSERT_EQ(other.Names(), saved);
    other.data().ExpandAllNodes();
    for (int r = 0; r < other.g().RowCount(); ++r) {
      // Suppressed rows travel with the height 0 they stood at.
      if (type == ftHide) {
        EXPECT_GT(other.g().RowHeights(r), 0) << r;
      }
      const int n = std::stoi(other.g().Cells(1, r).substr(1));
      if (r > 0) {
        EXPECT_EQ(other.g().Cells(3, r), PairGrid::Key3(n)) << r;
      }
    }
    EXPECT_TRUE(other.data().IsNodeRow(1));
    other.data().ContractNode(1);
    other.data().ExpandNode(1);
    EXPECT_EQ(other.Names(), saved);
  }
}

// A narrow-down text replaced after a sort of the narrowed rows judges every row anew: the rows
// that match show, each once with its texts, and emptying the text brings back all rows.
TEST(GridSortFilterPairs, AReplacingNarrowDownAfterASortShowsEachMatchingRowOnce) {
  const int rows = 40;
  PairGrid grid(rows, 5);
  TQvStringGrid& g = grid.g();
  for (int r = 1; r < rows; ++r) g.SetCells(4, r, std::string(1, "abcab"[r % 5]) + std::string(1, "xyz"[r % 3]));
  grid.data().NarrowDown("a", 4);
  g.SortSettings()->SetDirection(sdDescending);
  grid.data().SortByColumn(3);
  grid.data().NarrowDown("z", 4);
  Texts shown = grid.Names();
  shown.erase(shown.begin());
  std::sort(shown.begin(), shown.end());
  Texts expected;
  for (int r = 1; r < rows; ++r)
    if (r % 3 == 2) expected.push_back("r" + std::to_string(r));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);
  grid.ExpectRowsWhole();
  for (int r = 1; r < g.RowCount(); ++r) {
    const int n = std::stoi(g.Cells(1, r).substr(1));
    EXPECT_EQ(g.Cells(4, r), std::string(1, "abcab"[n % 5]) + std::string(1, "xyz"[n % 3]));
  }
  grid.data().NarrowDown("", 4);
  EXPECT_EQ(grid.SortedNames(), AllNames(rows));
  grid.ExpectRowsWhole();
}

// Columns moved past a hidden column while rows are out of the grid (folded into a contracted
// node or hidden by a filter level): the rows come back with each text in its column and their
// node still holding them.
TEST(GridSortFilterPairs, RowsOutOfTheGridComeBackWithTheirCellsAfterAMovePastAHiddenColumn) {
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    for (const bool nodeColumnMoves : {false, true}) {
      SCOPED_TRACE(std::string(type == ftHide ? "hide" : "suppress") + (nodeColumnMoves ? ", node column" : ""));
      PairGrid grid(9, 6);
      TQvStringGrid& g = grid.g();
      g.FilterType = type;
      g.CellNode()->SetNodeColumn(nodeColumnMoves ? 2 : 0);
      grid.data().AddNode(1, 3);  // r1 heads r2, r3
      grid.data().ContractNode(1);
      grid.AddCondition(3, "!82");  // r6
      grid.data().SetFilterActive(true);
      g.HideColumn(4);
      g.MoveColumn(2, 4);  // real 2 to the place of real 5, over the hidden column
      g.MoveColumn(3, 0);  // and real 3's new place to the front
      grid.data().SetFilterActive(false);
      grid.data().ExpandNode(1);
      g.UnHideAllColumns();
      ASSERT_EQ(g.RowCount(), 9);
      int nameCol = -1, key2 = -1, key3 = -1, zero = -1;
      for (int col = 0; col < g.GetAllColCount(); ++col) {
        const std::string head = g.Cells(col, 0);
        if (head == "r0") nameCol = col;
        if (head == "2,0") key2 = col;
        if (head == "3,0") key3 = col;
        if (head == "0,0") zero = col;
      }
      ASSERT_TRUE(nameCol >= 0 && key2 >= 0 && key3 >= 0 && zero >= 0);
      for (int r = 1; r < 9; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(g.Cells(nameCol, r), "r" + std::to_string(r));
        EXPECT_EQ(g.Cells(key2, r), PairGrid::Key2(r));
        EXPECT_EQ(g.Cells(key3, r), PairGrid::Key3(r));
        EXPECT_EQ(g.Cells(zero, r), "0," + std::to_string(r));
        EXPECT_GT(g.RowHeights(r), 0);
      }
      EXPECT_TRUE(grid.data().IsNodeRow(1));
      EXPECT_EQ(grid.data().GetNodeSpan(1), 3);
    }
  }
}
