// Hidden rows: taken out with their texts, property objects and heights, mapped between display
// and real numbering, and put back exactly; filter levels come back last in, first out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/gui/stdctrls.h"
#include "ui/core/control_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_support.h"

TEST(GridHiddenRows, HidingThreeOfTenMapsAndRestoresEverything) {
  DataGrid grid(10, 3);
  for (int r = 0; r < 10; ++r) grid.g().SetRowHeights(r, 20 + r);
  grid.g().CreateCellProperties(2, 4)->SetBrushColor(clRed);
  const TCellProperties* props = grid.g().GetExistingCellProperties(2, 4);
  grid.data().HideRows(3, 5);
  EXPECT_EQ(grid.g().RowCount(), 7);
  EXPECT_EQ(grid.data().GetHiddenRowCount(), 3);
  EXPECT_EQ(grid.g().DisplToRealRow(3), 6);
  EXPECT_EQ(grid.g().RealToDisplRow(6), 3);
  EXPECT_EQ(grid.g().RealToDisplRow(2), 2);
  EXPECT_TRUE(grid.data().IsHiddenRowCached(4));
  EXPECT_FALSE(grid.data().IsHiddenRowCached(6));
  EXPECT_EQ(grid.g().GetAllCellText(1, 4), "r4");
  EXPECT_EQ(grid.g().GetPlainCell(1, 3), "r6");
  // Hiding rows that are all hidden already changes nothing.
  grid.data().HideRows(3, 5);
  EXPECT_EQ(grid.g().RowCount(), 7);
  grid.data().UnHideRows(3, 5);
  EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
  std::vector<std::string> expected;
  for (int r = 0; r < 10; ++r) {
    expected.push_back("r" + std::to_string(r));
    EXPECT_EQ(grid.g().RowHeights(r), 20 + r) << r;
  }
  EXPECT_EQ(grid.Names(), expected);
  EXPECT_EQ(grid.g().GetExistingCellProperties(2, 4), props);
  EXPECT_EQ(props->OwnerRow, 4);
}

TEST(GridHiddenRows, FilterLevelsComeBackLastInFirstOutAndTheFooterStaysLast) {
  DataGrid grid(8, 2);
  grid.g().SetCells(1, 7, "footer");
  grid.g().FloatingFooter()->SetVisible(true);
  grid.data().HideFilteredRows({1, 3, 5});
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r2", "r4", "r6", "footer"}));
  grid.data().HideFilteredRows({1});
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r4", "r6", "footer"}));
  EXPECT_EQ(grid.data().FilterLevelCount(), 2);
  grid.data().UnHideFilteredRows();
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r2", "r4", "r6", "footer"}));
  grid.data().UnHideFilteredRows();
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "footer"}));
  EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
}

TEST(GridHiddenRows, TheLastLevelComesBackWithItsHeightsAroundAFooterRow) {
  // Rows of the default height and rows of their own come back with theirs, the footer's
  // included, whether the hidden ones lie at the top, in the middle or just above the footer.
  const std::vector<std::vector<int>> cases = {{1, 2}, {3, 5}, {5, 6}, {1, 3, 4, 6}};
  for (const std::vector<int>& hide : cases) {
    DataGrid grid(8, 2);
    grid.g().SetCells(1, 7, "footer");
    const int normal = grid.g().RowHeights(0);
    for (int r : {2, 5, 7}) grid.g().SetRowHeights(r, 30 + r);
    grid.g().FloatingFooter()->SetVisible(true);
    grid.data().HideFilteredRows(hide);
    grid.data().UnHideFilteredRows();
    EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "footer"}));
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(grid.g().RowHeights(r), r == 2 || r == 5 || r == 7 ? 30 + r : normal) << hide.front() << " row " << r;
  }
}

TEST(GridHiddenRows, NeitherAFilterLevelNorHidingTakesEveryRowAndUnhideAllBringsAllBack) {
  DataGrid grid(4, 2);
  grid.g().SetFixedRows(0);
  grid.data().HideFilteredRows({0, 1, 2, 3});
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0"}));
  grid.data().HideRows(0, 0);
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0"}));
  grid.data().UnHideAllRows();
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r2", "r3"}));
}

TEST(GridHiddenRows, RunsComeBackAtTheGridsEndOfLifeWithoutLosingObjects) {
  // The grid puts its hidden rows back before it goes: their property objects are freed with
  // the grid (the sanitizer build sees a leak or a double free otherwise).
  DataGrid grid(12, 3);
  grid.g().CreateCellProperties(2, 2)->SetBrushColor(clRed);
  grid.g().CreateCellProperties(2, 8)->SetBrushColor(clRed);
  grid.data().HideRows(1, 3);
  grid.data().HideRows(8, 9);
  grid.data().UnhideHiddenRowRuns();
  EXPECT_EQ(grid.g().RowCount(), 12);
  EXPECT_NE(grid.g().GetExistingCellProperties(2, 8), nullptr);
  grid.data().HideRows(5, 6);
}

namespace {
// A cell graphic that counts the instances alive.
struct LiveGraphic : TCellGraphic {
  static inline int live = 0;
  LiveGraphic() { ++live; }
  ~LiveGraphic() override { --live; }
};
}  // namespace

// Whatever holds rows or columns out of view when the grid goes (rows hidden, two filter
// levels, a contracted node, a hidden column past the shown count), every graphic its cells own
// is freed once.
TEST(GridHiddenRows, TheGridsEndFreesTheObjectsOfEveryRowAndColumnOutOfView) {
  LiveGraphic::live = 0;
  {
    DataGrid grid(14, 5);
    for (int r = 1; r < 14; ++r) grid.g().SetCellGraphic(r % 2 ? 4 : 3, r, new LiveGraphic);
    grid.data().HideRows(2, 3);
    TFilterData* f = grid.g().Filter()->Add();
    f->SetColumn(1);
    for (const char* cond : {"!r5", "!r6"}) {
      f->SetCondition(cond);
      grid.data().ApplyFilterLevel();
    }
    ASSERT_EQ(grid.data().FilterLevelCount(), 2);
    grid.data().AddNode(grid.g().RealToDisplRow(8), 3);
    grid.data().ContractNode(grid.g().RealToDisplRow(8));
    grid.g().HideColumn(1);
    EXPECT_EQ(LiveGraphic::live, 13);
  }
  EXPECT_EQ(LiveGraphic::live, 0);
}

TEST(GridHiddenRows, FilteredRowsKeepTheirCellsWhileHiddenWhateverIsAskedOrChangedMeanwhile) {
  // A filtered row's cells stay readable while it is hidden, through the item or its list, and
  // come back intact; a column the grid lost meanwhile takes its objects along (the sanitizer
  // build sees a leak otherwise).
  DataGrid grid(8, 4);
  TCellProperties* kept = grid.g().CreateCellProperties(2, 3);
  kept->SetBrushColor(clRed);
  grid.g().CreateCellProperties(3, 5)->SetBrushColor(clBlue);
  grid.data().HideFilteredRows({3, 5, 6});
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r2", "r4", "r7"}));
  TGridItems& store = *grid.g().HiddenRowItems();
  ASSERT_EQ(store.Count(), 3);
  EXPECT_EQ(store.Items(0)->CellText(1), "r3");
  EXPECT_EQ(store.Items(0)->CellObject(2), kept);
  EXPECT_EQ(store.Items(0)->CellText(9), "");
  // One item is asked for its list, another read through the grid.
  EXPECT_EQ(store.Items(2)->Items().Get(0), "0,6");
  EXPECT_EQ(grid.g().GetAllCellText(0, 5), "0,5");
  grid.g().SetColCount(3);
  grid.data().UnHideFilteredRows();
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
  EXPECT_EQ(grid.g().GetPlainCell(0, 6), "0,6");
  EXPECT_EQ(grid.g().GetExistingCellProperties(2, 3), kept);
  EXPECT_EQ(kept->OwnerRow, 3);
}

// Controls placed in cells of rows 1, 4 and 7 while rows 3..5 are hidden, by HideRows and by a
// filter level: the one above stays, the one inside hides and leaves the list, the one below
// moves up with its row; after the rows come back each control stands on its own row again.
TEST(GridHiddenRows, InCellControlsHideWithTheirRowsAndComeBackAtThem) {
  struct Way {
    const char* name;
    std::function<void(TGridDataFeatures&)> hide, unhide;
  } const ways[] = {
      {"rows", [](TGridDataFeatures& F) { F.HideRows(3, 5); }, [](TGridDataFeatures& F) { F.UnHideRows(3, 5); }},
      {"filter", [](TGridDataFeatures& F) { F.HideFilteredRows({3, 4, 5}); },
       [](TGridDataFeatures& F) { F.UnHideFilteredRows(); }},
      {"all", [](TGridDataFeatures& F) { F.HideRows(3, 5); }, [](TGridDataFeatures& F) { F.UnHideAllRows(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    DataGrid grid(10, 4);
    grid.form->Show();
    const std::vector<TEdit*> edits = grid.PlaceEdits(2, {1, 4, 7});
    grid.g().UpdateCellControls(false);
    // The listed rows by control, -1 for a control not listed.
    const auto rows = [&] {
      std::vector<int> v;
      for (TEdit* edit : edits) {
        int row = -1;
        for (int i = 0; i < grid.g().CellControls()->Count(); ++i)
          if (grid.g().CellControls()->GetItem(i)->Control == edit) row = grid.g().CellControls()->GetItem(i)->RowIndex;
        v.push_back(row);
      }
      return v;
    };
    const auto placedOn = [&](TEdit* Edit, int ARow) {
      const TRect cell = grid.g().CellRect(2, ARow);
      return Edit->Visible() && Edit->Left() == cell.Left && Edit->Top() == cell.Top;
    };
    way.hide(grid.data());
    ASSERT_EQ(grid.g().GetPlainCell(1, 4), "r7");
    EXPECT_EQ(rows(), (std::vector<int>{1, -1, 4}));
    EXPECT_TRUE(placedOn(edits[0], 1));
    EXPECT_FALSE(edits[1]->Visible());
    EXPECT_TRUE(placedOn(edits[2], 4));
    way.unhide(grid.data());
    ASSERT_EQ(grid.g().GetPlainCell(1, 7), "r7");
    EXPECT_EQ(rows(), (std::vector<int>{1, 4, 7}));
    EXPECT_TRUE(placedOn(edits[0], 1));
    EXPECT_TRUE(placedOn(edits[1], 4));
    EXPECT_TRUE(placedOn(edits[2], 7));
  }
}

// Each row keeps its own height through filter levels of both kinds coming and going and rows
// added between them: putting hidden rows back leaves kept heights past the last row, and rows
// added later and then suppressed must come back with their own heights, not those.
TEST(GridHiddenRows, RowHeightsFollowTheirRowsThroughFiltersTakenOffAndRowsAdded) {
  DataGrid grid(8, 2);
  TQvStringGrid& g = grid.g();
  auto height = [](int r) { return 20 + 3 * r; };
  for (int r = 0; r < 8; ++r) g.SetRowHeights(r, height(r));
  auto filterOnAndOff = [&](TGridFilterType Type, const std::string& Condition) {
    g.FilterType = Type;
    TFilterData* f = g.Filter()->Add();
    f->SetColumn(1);
    f->SetCondition(Condition);
    grid.data().SetFilterActive(true);
    int shown = 0;
    for (int r = 0; r < g.RowCount(); ++r) shown += g.RowHeights(r) > 0 ? 1 : 0;
    EXPECT_LT(shown, grid.data().GetHiddenRowCount() + g.RowCount()) << Condition;
    grid.data().SetFilterActive(false);
    g.Filter()->Clear();
  };
  auto expectEveryRow = [&](int Rows) {
    EXPECT_EQ(g.RowCount(), Rows);
    EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
    for (int r = 0; r < g.RowCount(); ++r) EXPECT_EQ(g.RowHeights(r), height(r)) << "row " << r;
  };
  // A level of hidden rows put back directly and by a filter taken off.
  grid.data().HideFilteredRows({1, 2, 3, 4});
  EXPECT_EQ(g.RowCount(), 4);
  grid.data().UnHideFilteredRows();
  expectEveryRow(8);
  filterOnAndOff(ftHide, "r1");
  expectEveryRow(8);
  g.SetRowCount(11);
  for (int r = 8; r < 11; ++r) {
    g.SetCells(1, r, "r" + std::to_string(r));
    g.SetRowHeights(r, height(r));
  }
  expectEveryRow(11);
  // The new rows suppressed and back: each comes back with its own height.
  filterOnAndOff(ftSuppress, "r1*");
  expectEveryRow(11);
  filterOnAndOff(ftHide, "!r1*");
  expectEveryRow(11);
  filterOnAndOff(ftSuppress, "!r9");
  expectEveryRow(11);
}

// Rows that come back from the store are no rows added at the grid's end: a row added later
// keeps its own height, not one noted for a real row that did not exist while the returning rows
// were counted both shown and hidden.
TEST(GridHiddenRows, ARowAddedAfterAFilterTakenOffKeepsItsOwnHeight) {
  DataGrid grid(20, 2);
  TQvStringGrid& g = grid.g();
  const int first = g.DefaultRowHeight();
  grid.data().HideFilteredRows({1, 2, 3, 4});
  grid.data().UnHideFilteredRows();
  g.SetDefaultRowHeight(first + 13);
  g.SetRowCount(22);
  ASSERT_EQ(g.RowHeights(20), first + 13);
  // Hidden by its height and shown again by the unsuppressing of every row.
  g.SetRowHeights(20, 0);
  g.UnSuppressAllRows();
  EXPECT_EQ(g.RowHeights(20), first + 13);
}

// An object of another kind a caller put into a cell moves with its row through filter levels
// like the property objects around it, and is never written into as if it were one.
TEST(GridHiddenRows, AnObjectOfAnotherKindInACellIsLeftAsItIsWhileRowsMove) {
  // Room for every field a property object has before its text members, all marked.
  struct Marked : TObject {
    Marked() { words.fill(0x5A5A5A5A); }
    bool Intact() const {
      return std::all_of(words.begin(), words.end(), [](int W) { return W == 0x5A5A5A5A; });
    }
    std::array<int, 32> words{};
  };
  struct Way {
    const char* name;
    std::function<void(DataGrid&)> hide, show;
  };
  const std::vector<Way> ways = {
      {"filter level", [](DataGrid& G) { G.data().HideFilteredRows({2, 3}); },
       [](DataGrid& G) { G.data().UnHideFilteredRows(); }},
      {"two levels", [](DataGrid& G) { G.data().HideFilteredRows({1}); G.data().HideFilteredRows({1, 2}); },
       [](DataGrid& G) { G.data().UnHideAllRows(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    DataGrid grid(10, 3);
    // Property objects above, inside and below the moving rows, so the grid tells objects their
    // cells as rows move.
    TCellProperties* above = grid.g().CreateCellProperties(2, 0);
    TCellProperties* inside = grid.g().CreateCellProperties(2, 2);
    TCellProperties* below = grid.g().CreateCellProperties(2, 7);
    Marked marked;
    grid.g().SetObjects(1, 6, &marked);
    grid.g().SetObjects(2, 6, &marked);
    way.hide(grid);
    EXPECT_TRUE(marked.Intact());
    way.show(grid);
    EXPECT_TRUE(marked.Intact());
    EXPECT_EQ(grid.Names(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
    EXPECT_EQ(grid.g().Objects(1, 6), &marked);
    EXPECT_EQ(grid.g().GetExistingCellProperties(2, 0), above);
    EXPECT_EQ(grid.g().GetExistingCellProperties(2, 2), inside);
    EXPECT_EQ(grid.g().GetExistingCellProperties(2, 7), below);
    EXPECT_EQ(inside->OwnerRow, 2);
    EXPECT_EQ(below->OwnerRow, 7);
    // The object is the caller's: it leaves the grid before the grid frees its cells.
    grid.g().SetObjects(1, 6, nullptr);
    grid.g().SetObjects(2, 6, nullptr);
  }
}
