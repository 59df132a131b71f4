// Rows inserted, appended, removed and cleared through the data features: every per-row state
// (texts, hidden columns, property objects, heights, modified, disabled and selected flags, the
// floating footer row, hidden rows) stays with its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/gui/stdctrls.h"
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"

namespace {

struct RowState {
  std::string name, hiddenText;
  const TCellProperties* props = nullptr;
  int height = 0;
  bool modified = false, enabled = true, selected = false;
  bool operator==(const RowState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RowState& s) {
  return os << "{" << s.name << " " << s.hiddenText << " p" << (s.props != nullptr) << " h" << s.height << " m"
            << s.modified << " e" << s.enabled << " s" << s.selected << "}";
}

// Twelve rows (one fixed) and a floating footer row, with property objects in even rows,
// heights of their own, column 3 hidden, modified, disabled and selected rows.
struct StatefulGrid : DataGrid {
  StatefulGrid() : DataGrid(12, 5) {
    g().ShowModified()->SetEnabled(true);
    g().MouseActions()->SetDisjunctRowSelect(true);
    g().SetCurrentRow(1);
    for (int r = 1; r < 12; ++r) {
      if (r % 2 == 0) g().CreateCellProperties(2, r)->SetBrushColor(clRed);
      g().SetRowHeights(r, 20 + r);
      if (r % 3 == 0) g().SetRowModified(r, true);
      if (r == 4 || r == 7) g().SetRowEnabled(r, false);
      if (r == 5 || r == 8) g().SetRowSelected(r, true);
    }
    g().SetCells(1, 11, "footer");
    g().FloatingFooter()->SetVisible(true);
    g().HideColumn(3);
  }
  RowState At(int r) {
    RowState s;
    s.name = g().GetPlainCell(1, r);
    s.hiddenText = g().GetPlainCell(3, r);
    s.props = g().GetExistingCellProperties(2, r);
    if (s.props) {
      EXPECT_EQ(s.props->OwnerRow, r) << s.name;
    }
    s.height = g().RowHeights(r);
    s.modified = g().GetRowModified(r);
    s.enabled = g().GetRowEnabled(r);
    s.selected = g().GetRowSelected(r);
    return s;
  }
  std::vector<RowState> States() {
    std::vector<RowState> v;
    for (int r = 0; r < g().RowCount(); ++r) v.push_back(At(r));
    return v;
  }
};

RowState Blank(int Height) {
  RowState s;
  s.height = Height;
  return s;
}

}  // namespace

TEST(GridRows, StructuralEditsKeepEveryRowStateInStep) {
  struct Case {
    const char* what;
    std::function<void(TGridDataFeatures&, TQvStringGrid&)> op;
    std::function<void(std::vector<RowState>&, int DefaultHeight)> expect;
  } cases[] = {
      {"insert 2 at 3", [](auto& d, auto&) { d.InsertRows(3, 2, true); },
       [](auto& v, int h) { v.insert(v.begin() + 3, 2, Blank(h)); }},
      {"insert at RowCount stays above the floating footer", [](auto& d, auto& g) { d.InsertRows(g.RowCount(), 1, true); },
       [](auto& v, int h) { v.insert(v.end() - 1, Blank(h)); }},
      {"add row", [](auto& d, auto&) { d.AddRow(); }, [](auto& v, int h) { v.insert(v.end() - 1, Blank(h)); }},
      {"remove 3 at 2", [](auto& d, auto&) { d.RemoveRows(2, 3); },
       [](auto& v, int) { v.erase(v.begin() + 2, v.begin() + 5); }},
      {"remove past the end is clamped", [](auto& d, auto&) { d.RemoveRows(9, 100); },
       [](auto& v, int) { v.erase(v.begin() + 9, v.end()); }},
      {"remove at RowCount is refused", [](auto& d, auto& g) { d.RemoveRows(g.RowCount(), 1); }, [](auto&, int) {}},
      {"remove with controls", [](auto& d, auto&) { d.RemoveRowsWithControls(4, 2); },
       [](auto& v, int) { v.erase(v.begin() + 4, v.begin() + 6); }},
      {"delete a row range", [](auto& d, auto&) { d.DeleteRowRange(1, 2); },
       [](auto& v, int) { v.erase(v.begin() + 1, v.begin() + 3); }},
      {"remove a row list", [](auto& d, auto&) {
         TIntList list(0, 0);
         for (int r : {6, 2, 5}) list.Add(r);
         d.RemoveRowList(list);
       },
       [](auto& v, int) {
         for (int r : {6, 5, 2}) v.erase(v.begin() + r);
       }},
      {"clear 2 rows", [](auto& d, auto&) { d.ClearRows(3, 2); },
       [](auto& v, int) {
         for (int r : {3, 4}) v[r].name.clear(), v[r].hiddenText.clear(), v[r].props = nullptr;
       }},
  };
  for (const Case& c : cases) {
    StatefulGrid grid;
    std::vector<RowState> expected = grid.States();
    c.expect(expected, grid.g().DefaultRowHeight());
    c.op(grid.data(), grid.g());
    EXPECT_EQ(grid.States(), expected) << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(1, grid.g().RowCount() - 1), c.what == std::string("remove past the end is clamped") ? "r8" : "footer")
        << c.what;
  }
}

TEST(GridRows, RemovingRowsMovesTheHiddenRowsBelowThemUp) {
  DataGrid grid(15, 3);
  grid.data().HideRows(10, 12);
  ASSERT_EQ(grid.g().RowCount(), 12);
  grid.data().RemoveRows(2, 2);
  std::vector<int> idx;
  for (int i = 0; i < grid.g().HiddenRowItems()->Count(); ++i) idx.push_back(grid.g().HiddenRowItems()->Items(i)->Idx());
  EXPECT_EQ(idx, (std::vector<int>{8, 9, 10}));
  grid.data().UnHideRows(8, 10);
  const std::vector<std::string> expected = {"r0", "r1", "r4", "r5", "r6", "r7", "r8", "r9", "r10",
                                             "r11", "r12", "r13", "r14"};
  EXPECT_EQ(grid.Names(), expected);
  // Inserting above hidden rows moves them down as well.
  grid.data().HideRows(5, 6);
  grid.data().InsertRows(1, 1, true);
  grid.data().UnHideRows(6, 7);
  EXPECT_EQ(grid.Names()[1], "");
  EXPECT_EQ(grid.Names()[6], "r7");
  EXPECT_EQ(grid.Names()[7], "r8");
}

TEST(GridRows, AVetoOfTheRowChangeRemovesNothing) {
  DataGrid grid(8, 3);
  grid.g().CreateCellProperties(2, 6)->SetBrushColor(clRed);
  const TCellProperties* props = grid.g().GetExistingCellProperties(2, 6);
  grid.g().SetCurrentRow(7);  // the last data row
  grid.g().OnRowChanging = [](TObject*, int, int, bool& Allow) { Allow = false; };
  grid.data().RemoveRowsWithControls(6, 2);
  EXPECT_EQ(grid.g().RowCount(), 8);
  EXPECT_EQ(grid.g().GetExistingCellProperties(2, 6), props);
  EXPECT_EQ(grid.g().Row(), 7);
}

TEST(GridRows, RemovingTheCurrentLastRowMovesTheCurrentRowUpAndRemovingAllHidesTheSelection) {
  DataGrid grid(6, 3);
  grid.g().SetCurrentRow(5);
  grid.data().RemoveRows(5, 1);
  EXPECT_EQ(grid.g().Row(), 4);
  grid.data().RemoveRows(1, 4);
  EXPECT_EQ(grid.g().RowCount(), 1);
  EXPECT_TRUE(grid.g().IsSelectionHidden());
}

// Under the disjunct row selection, putting the current row back after a removal selects no row:
// the selection holds the rows the user chose, with or without the current one, and nothing else.
TEST(GridRows, PuttingTheCurrentRowBackAfterARemovalSelectsNoRow) {
  struct Case {
    const char* what;
    int current;
    std::function<void(TGridDataFeatures&)> op;
    std::vector<std::string> selected;  // the selected rows' names afterwards
  } cases[] = {
      {"remove the current last row", 7, [](auto& d) { d.RemoveRows(7, 1); }, {"r2"}},
      {"remove the current last row with its controls", 7, [](auto& d) { d.RemoveRowsWithControls(7, 1); }, {"r2"}},
      {"remove the current middle row with its controls", 4, [](auto& d) { d.RemoveRowsWithControls(4, 1); },
       {"r2"}},
      {"remove the last two rows with their controls", 6, [](auto& d) { d.RemoveRowsWithControls(6, 2); }, {"r2"}},
      {"delete the current last row's range", 7, [](auto& d) { d.DeleteRowRange(7, 1); }, {"r2"}},
  };
  for (const bool persistent : {false, true}) {
    for (const Case& c : cases) {
      DataGrid grid(8, 3);
      TQvStringGrid& g = grid.g();
      g.SetFixedRows(1);
      g.SetCurrentRow(c.current);
      g.MouseActions()->SetDisjunctRowSelect(true);
      g.MouseActions()->SetRowSelectPersistent(persistent);
      g.ClearRowSelection();
      g.SetRowSelected(2, true);
      c.op(grid.data());
      std::vector<std::string> selected;
      for (int r = 1; r < g.RowCount(); ++r)
        if (g.GetRowSelected(r)) selected.push_back(g.GetPlainCell(1, r));
      EXPECT_EQ(selected, c.selected) << c.what << (persistent ? ", persistent" : "");
      EXPECT_EQ(g.GetSelectedRowCount(), 1) << c.what << (persistent ? ", persistent" : "");
    }
  }
}

TEST(GridRows, ColumnsInsertedAndRemovedCarryTheirCellsAndHiddenColumns) {
  DataGrid grid(3, 5);
  grid.g().CreateCellProperties(4, 1)->SetBrushColor(clRed);
  const TCellProperties* props = grid.g().GetExistingCellProperties(4, 1);
  grid.g().HideColumn(3);
  grid.data().InsertCols(1, 2);
  EXPECT_EQ(grid.g().GetAllColCount(), 7);
  EXPECT_EQ(grid.g().GetPlainCell(1, 1), "");
  EXPECT_EQ(grid.g().GetPlainCell(3, 1), "r1");
  EXPECT_TRUE(grid.g().IsHiddenColumn(5));
  EXPECT_EQ(grid.g().GetPlainCell(5, 1), "3,1");
  EXPECT_EQ(grid.g().GetExistingCellProperties(6, 1), props);
  // Three columns from two before the last: the count is cut to two.
  grid.data().RemoveCols(5, 3);
  EXPECT_EQ(grid.g().GetAllColCount(), 5);
  EXPECT_EQ(grid.g().GetHiddenColCount(), 0);
  EXPECT_EQ(grid.g().GetPlainCell(4, 1), "2,1");
}

TEST(GridRows, ADestroyedGridReportsNoChangedCells) {
  // The grid clears its cells while it is destroyed; a handler whose owner is already gone
  // must not be called for that.
  int calls = 0;
  {
    DataGrid grid(4, 4);
    grid.g().CreateCellProperties(1, 1)->SetBrushColor(clRed);
    grid.g().SetCells(2, 2, "x");
    grid.g().OnCellsChanged = [&](TObject*, const TRect&) { ++calls; };
    grid.data().ClearRect(2, 2, 2, 2);
    EXPECT_EQ(calls, 1);
  }
  EXPECT_EQ(calls, 1);
}

TEST(GridRows, ClearingTrimmingAndTheGridsOwnEntries) {
  DataGrid grid(5, 3);
  grid.g().SetCells(2, 2, " \t padded \r\n");
  grid.data().TrimCells(0, 0, 2, 4);
  EXPECT_EQ(grid.g().GetPlainCell(2, 2), "padded");
  std::vector<TRect> changed;
  grid.g().OnCellsChanged = [&](TObject*, const TRect& R) { changed.push_back(R); };
  grid.g().CreateCellProperties(1, 3)->SetBrushColor(clRed);
  grid.data().ClearRect(0, 3, 2, 3);
  EXPECT_EQ(grid.g().GetExistingCellProperties(1, 3), nullptr);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.back(), (TRect{0, 3, 2, 3}));
  // The grid's own entries go through the features: InsertRowAt and DeleteRowAt.
  grid.g().InsertRowAt(1);
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "", "r1", "r2", "", "r4"}));
  int deleted = -1;
  grid.g().OnAutoDeleteRow = [&](TObject*, int ARow) { deleted = ARow; };
  grid.g().DeleteRowAt(2);
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "", "r2", "", "r4"}));
  EXPECT_EQ(deleted, 2);
  grid.g().AddRow();
  EXPECT_EQ(grid.g().RowCount(), 6);
}

// Clearing the whole grid from (0, 0) forgets that property objects were made, unless a part the
// clear did not reach still holds one (a hidden column left out, a hidden row): such objects must
// still be freed by a later clear once they are back.
TEST(GridRows, ClearingTheWholeGridForgetsPropertyObjectsOnlyWhenNoneAreLeft) {
  DataGrid grid(6, 3);
  TQvStringGrid& g = grid.g();
  g.CreateCellProperties(2, 1)->SetBrushColor(clRed);
  grid.data().ClearRect(0, 1, 2, 5);  // not from row 0
  EXPECT_TRUE(g.HasPropertyObjects());
  g.CreateCellProperties(2, 1)->SetBrushColor(clRed);
  grid.data().ClearRect(0, 0, 2, 5);
  EXPECT_FALSE(g.HasPropertyObjects());

  g.CreateCellProperties(2, 1)->SetBrushColor(clRed);
  g.HideColumn(2);
  grid.data().ClearRect(0, 0, g.ColCount() - 1, g.RowCount() - 1);  // the shown columns only
  EXPECT_TRUE(g.HasPropertyObjects());
  g.UnHideColumn(2);
  grid.data().ClearRect(0, 0, 2, 5);
  EXPECT_EQ(g.GetExistingCellProperties(2, 1), nullptr);

  g.CreateCellProperties(2, 3)->SetBrushColor(clRed);
  grid.data().HideRows(3, 3);
  grid.data().ClearRect(0, 0, 2, g.RowCount() - 1);
  EXPECT_TRUE(g.HasPropertyObjects());
  grid.data().UnHideRows(3, 3);
  ASSERT_NE(g.GetExistingCellProperties(2, 3), nullptr);
  grid.data().ClearRect(0, 0, 2, 5);
  EXPECT_EQ(g.GetExistingCellProperties(2, 3), nullptr);
  EXPECT_FALSE(g.HasPropertyObjects());
}

// Rows removed from a filtered grid go at their real places, the rows hidden between them stay,
// and the filter runs again over what is left: a row changed since it was filtered now fails.
TEST(GridRows, RemovingFromAFilteredGridFiltersAgainAndKeepsTheHiddenRowsBetween) {
  DataGrid grid(10, 3);
  TQvStringGrid& g = grid.g();
  g.SetFixedRows(1);
  for (int r = 1; r < 10; ++r) g.SetCells(2, r, r == 3 || r == 4 ? "y" : "x");
  TFilterData* f = g.Filter()->Add();
  f->SetColumn(2);
  f->SetCondition("x");
  grid.data().SetFilterActive(true);
  ASSERT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r2", "r5", "r6", "r7", "r8", "r9"}));
  g.SetCells(2, 4, "y");         // r6 fails from now on
  grid.data().RemoveRows(2, 2);  // r2 and r5, not the hidden r3 and r4 between them
  EXPECT_TRUE(g.FilterActive);
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r7", "r8", "r9"}));
  grid.data().SetFilterActive(false);
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r3", "r4", "r6", "r7", "r8", "r9"}));
}

// Controls placed in cells stay with their rows: insertions push them down, removals pull the
// ones below up, and removing a row with its controls hides and drops the control of that row.
TEST(GridRows, InCellControlsFollowTheirRows) {
  DataGrid grid(10, 4);
  grid.form->Show();
  const std::vector<TEdit*> edits = grid.PlaceEdits(2, {2, 5, 7});
  const auto rows = [&] {
    std::vector<int> v;
    for (int i = 0; i < grid.g().CellControls()->Count(); ++i) v.push_back(grid.g().CellControls()->GetItem(i)->RowIndex);
    return v;
  };
  grid.data().InsertRows(3, 2, true);
  EXPECT_EQ(rows(), (std::vector<int>{2, 7, 9}));
  grid.data().InsertRows(1, 1, false);  // without moving them
  EXPECT_EQ(rows(), (std::vector<int>{2, 7, 9}));
  grid.data().RemoveRows(1, 1);
  EXPECT_EQ(rows(), (std::vector<int>{1, 6, 8}));
  grid.data().RemoveRowsWithControls(6, 1);
  EXPECT_EQ(rows(), (std::vector<int>{1, 7}));
  EXPECT_FALSE(edits[1]->Visible());
  grid.data().AddRow();
  EXPECT_EQ(rows(), (std::vector<int>{1, 7}));
  const TRect cell = grid.g().CellRect(2, 7);
  EXPECT_EQ(edits[2]->Left(), cell.Left);
  EXPECT_EQ(edits[2]->Top(), cell.Top);
}

// A suppressed row (height 0) gets its own height back wherever inserts, removals and sorts took
// it.
TEST(GridRows, ASuppressedRowGetsItsOwnHeightBackAfterRowsMoved) {
  DataGrid grid(10, 3);
  grid.g().SetRowHeights(6, 31);
  grid.g().SuppressRow(6);
  grid.data().RemoveRows(2, 1);   // r6 is row 5
  grid.data().InsertRows(1, 2, false);  // row 7
  ASSERT_EQ(grid.g().GetPlainCell(1, 7), "r6");
  grid.g().SortSettings()->SetDirection(sdDescending);
  grid.data().SortByColumn(1);  // r9, r8, r7, r6: row 4
  ASSERT_EQ(grid.g().GetPlainCell(1, 4), "r6");
  EXPECT_EQ(grid.g().RowHeights(4), 0);
  grid.g().UnSuppressAllRows();
  for (int r = 0; r < grid.g().RowCount(); ++r)
    EXPECT_EQ(grid.g().RowHeights(r), r == 4 ? 31 : grid.g().DefaultRowHeight()) << grid.g().GetPlainCell(1, r);
}

// An object a caller keeps in a cell is not one of the grid's property objects: clearing,
// removing, sorting and the cell-property queries leave it alone, and it travels with its cell.
// The grid holds a property object elsewhere, so its freeing passes run.
TEST(GridRows, ACallersObjectInACellIsNeitherFreedNorWrittenByTheGrid) {
  struct CallerObject : TObject {
    explicit CallerObject(bool& Destroyed) : destroyed(Destroyed) {}
    ~CallerObject() override { destroyed = true; }
    bool Untouched() const {
      return std::all_of(fence.begin(), fence.end(), [](std::uintptr_t v) { return v == 0; });
    }
    bool& destroyed;
    std::array<std::uintptr_t, 8> fence{};
  };
  struct Case {
    const char* name;
    std::function<void(DataGrid&)> step;
    int col, row;  // where the object stands afterwards; -1: out of the grid
    const char* text;  // the text of column 1 there
  };
  const std::vector<Case> cases = {
      {"queried", [](DataGrid&) {}, 3, 2, "r2"},
      {"row cleared", [](DataGrid& G) { G.data().ClearRows(2, 1); }, 3, 2, ""},
      {"block cleared", [](DataGrid& G) { G.data().ClearRect(0, 1, 4, 3); }, 3, 2, ""},
      {"row removed", [](DataGrid& G) { G.data().RemoveRows(2, 1); }, -1, -1, ""},
      {"column removed", [](DataGrid& G) { G.data().RemoveCols(3, 1); }, -1, -1, ""},
      {"sorted", [](DataGrid& G) {
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(1);
       }, 3, 8, "r2"},
      {"hidden and shown", [](DataGrid& G) {
         G.data().HideRows(1, 2);
         G.data().UnHideRows(1, 2);
       }, 3, 2, "r2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(10, 5);
    TQvStringGrid& g = grid.g();
    g.CreateCellProperties(2, 5)->SetBrushColor(clRed);
    bool destroyed = false;
    auto object = std::make_unique<CallerObject>(destroyed);
    g.SetObjects(3, 2, object.get());
    c.step(grid);
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(object->Untouched());
    if (c.row >= 0) {
      EXPECT_EQ(g.Objects(c.col, c.row), object.get());
      EXPECT_EQ(g.GetPlainCell(1, c.row), c.text);
      EXPECT_EQ(g.GetExistingCellProperties(c.col, c.row), nullptr);
      EXPECT_FALSE(g.HasCellProperties(c.col, c.row));
      g.SetObjects(c.col, c.row, nullptr);
    }
  }
}

// Rows inserted while a floating footer shows go in before the footer's row, which stays the
// grid's last, and the grid gains exactly the rows asked for, whatever the footer's style: a
// previewing footer keeps the one row it added under its panel. The Tab key's new row goes in so.
TEST(GridRows, InsertedRowsGoBeforeTheFloatingFootersRowInEveryStyle) {
  struct Case {
    const char* what;
    TFooterStyle style;
    int at, count;  // at -1: before the footer's row, as the Tab key inserts
  };
  const Case cases[] = {
      {"the last row as footer, before it", fsFixedLastRow, -1, 1},
      {"column preview, before its row", fsColumnPreview, -1, 1},
      {"custom preview, before its row", fsCustomPreview, -1, 2},
      {"column preview, in the middle", fsColumnPreview, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(10, 5);
    TQvStringGrid& g = grid.g();
    g.FloatingFooter()->SetFooterStyle(c.style);
    g.FloatingFooter()->SetVisible(true);
    const int rows = g.RowCount();
    g.SetCells(1, rows - 1, "foot");
    std::vector<std::string> names = grid.Names();
    const int at = c.at < 0 ? rows - 1 : c.at;
    names.insert(names.begin() + at, static_cast<std::size_t>(c.count), std::string());
    g.InsertRows(at, c.count, true);
    EXPECT_EQ(g.RowCount(), rows + c.count);
    EXPECT_EQ(grid.Names(), names);
  }
}

namespace {

// The data rows' names (the fixed row and the footer's row left out) after a step, from the ones
// before it.
using NameStep = std::function<std::vector<std::string>(std::vector<std::string>)>;

std::vector<std::string> Without(std::vector<std::string> Names, int From, int Count) {
  Names.erase(Names.begin() + From, Names.begin() + From + Count);
  return Names;
}

}  // namespace

// Every step that changes the row count while a floating footer shows keeps the footer's row last
// with what it holds and changes the count by the rows it adds or takes, whatever the footer's
// style (a previewing footer's row under its panel included) and without a footer.
TEST(GridRows, RowCountChangesKeepTheFloatingFootersRowInEveryStyle) {
  struct Step {
    const char* what;
    std::function<void(DataGrid&)> act;
    NameStep data;  // the data rows after the step (indexes count from the first data row)
  };
  const auto same = [](std::vector<std::string> N) { return N; };
  const std::vector<Step> steps = {
      {"RowCount raised", [](DataGrid& G) { G.g().SetRowCount(G.g().RowCount() + 2); },
       [](std::vector<std::string> N) {
         N.insert(N.end(), 2, "");
         return N;
       }},
      {"RowCount lowered", [](DataGrid& G) { G.g().SetRowCount(G.g().RowCount() - 2); },
       [](std::vector<std::string> N) { return Without(N, int(N.size()) - 2, 2); }},
      {"a row added", [](DataGrid& G) { G.data().AddRow(); },
       [](std::vector<std::string> N) {
         N.push_back("");
         return N;
       }},
      {"rows removed", [](DataGrid& G) { G.data().RemoveRows(3, 2); },
       [](std::vector<std::string> N) { return Without(N, 2, 2); }},
      {"rows removed with their controls", [](DataGrid& G) { G.data().RemoveRowsWithControls(3, 2); },
       [](std::vector<std::string> N) { return Without(N, 2, 2); }},
      {"a row range deleted", [](DataGrid& G) { G.data().DeleteRowRange(3, 2); },
       [](std::vector<std::string> N) { return Without(N, 2, 2); }},
      {"the last data rows removed", [](DataGrid& G) { G.data().RemoveRows(7, 2); },
       [](std::vector<std::string> N) { return Without(N, 6, 2); }},
      {"rows hidden", [](DataGrid& G) { G.data().HideRows(2, 3); },
       [](std::vector<std::string> N) { return Without(N, 1, 2); }},
      {"rows hidden and shown", [](DataGrid& G) {
         G.data().HideRows(2, 3);
         G.data().UnHideRows(2, 3);
       }, same},
      {"a node contracted and expanded", [](DataGrid& G) {
         G.data().AddNode(2, 3);
         G.data().ContractNode(2);
         G.data().ExpandNode(2);
       }, same},
      {"a sort", [](DataGrid& G) { G.data().SortByColumn(1); }, same},
      {"a filter on", [](DataGrid& G) {
         TFilterData* f = G.g().Filter()->Add();
         f->SetColumn(1);
         f->SetCondition("r3");
         G.data().SetFilterActive(true);
       }, [](std::vector<std::string>) { return std::vector<std::string>{"r3"}; }},
      {"a filter on and off", [](DataGrid& G) {
         TFilterData* f = G.g().Filter()->Add();
         f->SetColumn(1);
         f->SetCondition("r3");
         G.data().SetFilterActive(true);
         G.data().SetFilterActive(false);
       }, same},
  };
  struct Footer {
    const char* what;
    bool visible;
    TFooterStyle style;
  };
  const Footer footers[] = {{"no footer", false, fsFixedLastRow},
                            {"last-row footer", true, fsFixedLastRow},
                            {"column preview", true, fsColumnPreview},
                            {"custom preview", true, fsCustomPreview}};
  for (const Footer& f : footers)
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(f.what) + ", " + s.what);
      DataGrid grid(10, 5);
      TQvStringGrid& g = grid.g();
      g.SetFixedRows(1);
      g.FloatingFooter()->SetFooterStyle(f.style);
      g.FloatingFooter()->SetVisible(f.visible);
      const int rows = g.RowCount();
      if (f.visible) g.SetCells(1, rows - 1, "foot");
      std::vector<std::string> names = grid.Names();
      const std::vector<std::string> data(names.begin() + 1, names.end() - (f.visible ? 1 : 0));
      std::vector<std::string> want = s.data(data);
      want.insert(want.begin(), "r0");
      if (f.visible) want.push_back("foot");
      s.act(grid);
      EXPECT_EQ(grid.Names(), want);
      EXPECT_EQ(g.FixedFooters(), f.visible && f.style == fsFixedLastRow ? 1 : 0);
    }
}
