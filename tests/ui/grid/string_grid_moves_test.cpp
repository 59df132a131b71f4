// The string grid's moves, scrolling a cell into view, the hidden selection and automatic merges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "tests/support/grid_data_scope.h"
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

std::vector<std::string> Column(TQvStringGrid& g, int Col) {
  std::vector<std::string> v;
  for (int r = 0; r < g.RowCount(); ++r) v.push_back(g.GetCells(Col, r));
  return v;
}

}  // namespace

TEST(StringGridMoves, RowBlockMovesTextsWithTheirPropertyObjects) {
  TQvStringGrid g(nullptr);
  g.SetColCount(2);
  g.SetRowCount(8);
  for (int r = 0; r < 8; ++r) g.SetCells(0, r, "r" + std::to_string(r));
  TCellGraphic* box = g.NewCellGraphic(1, 2);
  box->SetCellType(ctCheckBox);
  box->SetCellBoolean(true);
  g.CreateCellProperties(0, 3)->FontColor = clRed;

  g.MoveRowBlock(2, 6, 2);
  EXPECT_EQ(Column(g, 0),
            (std::vector<std::string>{"r0", "r1", "r4", "r5", "r2", "r3", "r6", "r7"}));
  // The check box of r2 and the colour of r3 went with their rows.
  EXPECT_EQ(g.GetCellGraphic(1, 4), box);
  EXPECT_EQ(g.GetCellGraphic(1, 2), nullptr);
  ASSERT_NE(g.GetExistingCellProperties(0, 5), nullptr);
  EXPECT_EQ(g.GetExistingCellProperties(0, 5)->FontColor, clRed);
  EXPECT_EQ(g.GetExistingCellProperties(0, 5)->OwnerRow, 5);

  // And back upwards.
  g.MoveRowBlock(4, 2, 2);
  EXPECT_EQ(Column(g, 0),
            (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
  EXPECT_EQ(g.GetCellGraphic(1, 2), box);
  // Nothing for an empty block, the same place or a block beyond the grid.
  g.MoveRowBlock(2, 2, 3);
  g.MoveRowBlock(2, 5, 0);
  g.MoveRowBlock(6, 1, 5);
  EXPECT_EQ(g.GetCells(0, 6), "r6");
}

// A row's modified mark and a column's filters follow their row and column, whether the grid is
// asked to move them or the engine moves them as a drag with the mouse does.
TEST(StringGridMoves, ModifiedMarkFollowsItsRow) {
  for (const bool dragged : {false, true}) {
    SCOPED_TRACE(dragged);
    TQvStringGrid g(nullptr);
    g.ShowModified()->SetEnabled(true);
    g.SetRowModified(2, true);
    g.CreateCellProperties(1, 2)->FontColor = clRed;
    if (dragged)
      g.TCustomGrid::MoveRow(2, 5);
    else
      g.MoveRow(2, 5);
    EXPECT_FALSE(g.GetRowModified(2));
    EXPECT_TRUE(g.GetRowModified(5));
    ASSERT_NE(g.GetExistingCellProperties(1, 5), nullptr);
    EXPECT_EQ(g.GetExistingCellProperties(1, 5)->OwnerRow, 5);
  }
}

TEST(StringGridMoves, ColumnFiltersFollowTheirColumns) {
  for (const bool dragged : {false, true}) {
    SCOPED_TRACE(dragged);
    TQvStringGrid g(nullptr);
    g.SetColCount(5);
    auto move = [&](int From, int To) {
      if (dragged)
        g.TCustomGrid::MoveColumn(From, To);
      else
        g.MoveColumn(From, To);
    };
    g.Filter()->GetColumnFilter(3)->SetCondition("three");
    g.Filter()->GetColumnFilter(1)->SetCondition("one");
    g.Filter()->GetColumnFilter(4)->SetCondition("four");
    g.SetCells(3, 0, "c3");
    move(3, 1);
    EXPECT_EQ(g.GetCells(1, 0), "c3");
    EXPECT_EQ(g.Filter()->Items(0)->Column(), 1);
    EXPECT_EQ(g.Filter()->Items(1)->Column(), 2);
    EXPECT_EQ(g.Filter()->Items(2)->Column(), 4);
    move(1, 3);
    EXPECT_EQ(g.Filter()->Items(0)->Column(), 3);
    EXPECT_EQ(g.Filter()->Items(1)->Column(), 1);
  }
}

// Moving a shown column past a hidden one: the hidden column keeps its neighbours, its cells and
// its width, and the moved column takes its texts and width along.
TEST(StringGridMoves, ColumnMovesAcrossHiddenColumns) {
  TQvStringGrid g(nullptr);
  g.SetColCount(6);
  for (int c = 0; c < 6; ++c) {
    g.SetCells(c, 1, "c" + std::to_string(c));
    g.SetColWidths(c, 40 + c);
  }
  g.HideColumn(2);
  ASSERT_EQ(g.ColCount(), 5);
  g.MoveColumn(3, 1);  // display 3 is real column 4
  EXPECT_EQ(g.ColWidths(1), 44);
  EXPECT_EQ(g.DisplToRealCol(1), 1);
  EXPECT_TRUE(g.IsHiddenColumn(3));
  g.UnHideAllColumns();
  ASSERT_EQ(g.ColCount(), 6);
  const char* order[] = {"c0", "c4", "c1", "c2", "c3", "c5"};
  const int widths[] = {40, 44, 41, 42, 43, 45};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(g.GetCells(c, 1), order[c]) << c;
    EXPECT_EQ(g.ColWidths(c), widths[c]) << c;
  }
  // And the other way, past the hidden column to the right.
  g.HideColumn(2);
  g.MoveColumn(0, 3);  // c0 after display 3 (real 4, c3)
  g.UnHideAllColumns();
  const char* after[] = {"c4", "c1", "c2", "c3", "c0", "c5"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(g.GetCells(c, 1), after[c]) << c;
}

// The property objects know their cell (a repaint of a cell's object paints that cell): a column
// moved, with or without a hidden column beside it, takes its objects' column numbers along, and
// those of the columns it passed.
TEST(StringGridMoves, PropertyObjectsNameTheColumnsTheyWereMovedTo) {
  struct Case {
    const char* what;
    int hidden;  // a real column hidden before the move, or -1
    int from, to;  // displayed columns
  };
  for (const Case& c : {Case{"to the left", -1, 3, 1}, Case{"to the right", -1, 0, 4},
                        Case{"across a hidden column", 2, 3, 1}, Case{"past a hidden column", 2, 0, 3}}) {
    SCOPED_TRACE(c.what);
    TQvStringGrid g(nullptr);
    g.SetColCount(6);
    g.SetRowCount(3);
    for (int col = 0; col < 6; ++col)
      for (int r = 0; r < 3; ++r) g.SetCellObject(col, r, r * 10 + col);
    if (c.hidden >= 0) g.HideColumn(c.hidden);
    g.MoveColumn(c.from, c.to);
    g.UnHideAllColumns();
    for (int col = 0; col < 6; ++col)
      for (int r = 0; r < 3; ++r) {
        const TCellProperties* p = g.GetExistingCellProperties(col, r);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->OwnerCol, col) << "cell " << col << "," << r << " holding " << g.GetCellObject(col, r);
        EXPECT_EQ(p->OwnerRow, r);
      }
  }
}

TEST(StringGridMoves, ScrollCellInViewPlacesTheRow) {
  struct Case {
    int position, row, top;
  } cases[] = {{0, 15, 10}, {1, 15, 6}, {2, 15, 10}, {7, 15, 1}, {0, 3, 1}};
  for (const Case& c : cases) {
    TForm form(nullptr);
    auto* g = new TQvStringGrid(&form);
    g->SetParent(&form);
    g->SetScrollBars(ssNone);
    g->SetColCount(3);
    g->SetRowCount(20);
    g->SetFixedRows(1);
    g->SetDefaultRowHeight(20);
    g->SetBounds(0, 0, 300, 20 * 11);  // the fixed row and 10 rows
    ASSERT_EQ(g->VisibleRowCount(), 10);
    // Position 2 asks for top row 15, limited to 11 (20 - 10 + 1); the view then keeps the last
    // row whole, at top row 10.
    g->ScrollCellInView(1, c.row, c.position);
    EXPECT_EQ(g->TopRow(), c.top) << c.position << " " << c.row;
    if (c.row == 15) {
      EXPECT_EQ(g->Row(), c.row);
    }
  }
}

TEST(StringGridMoves, HiddenSelectionComesBackOrFallsToTheFirstCell) {
  TQvStringGrid g(nullptr);
  g.SetColCount(5);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.SetOptions(g.Options() | goRangeSelect);
  g.SetSelection(TGridRect{2, 3, 3, 6});
  g.HideSelection();
  EXPECT_TRUE(g.IsSelectionHidden());
  g.RestoreSelection();
  EXPECT_FALSE(g.IsSelectionHidden());
  EXPECT_EQ(g.Selection().Top, 3);
  EXPECT_EQ(g.Selection().Bottom, 6);
  g.HideSelection();
  g.SetRowCount(4);
  g.RestoreSelection();
  EXPECT_EQ(g.Selection().Left, 1);
  EXPECT_EQ(g.Selection().Top, 1);
}

TEST(StringGridMoves, MergeColumnsListMergesEqualRunsAgain) {
  TQvStringGrid g(nullptr);
  g.SetColCount(3);
  g.SetRowCount(7);
  g.SetFixedRows(1);
  const char* col1[] = {"h", "a", "a", "a", "b", "b", "c"};
  for (int r = 0; r < 7; ++r) {
    g.SetCells(1, r, col1[r]);
    g.SetCells(2, r, "same");
  }
  g.MergeCells(0, 1, 1, 3);
  g.MergedColumns()->Add(1);
  EXPECT_FALSE(g.IsMergedCell(0, 2));  // earlier merges are split
  EXPECT_TRUE(g.IsBaseCell(1, 1));
  EXPECT_EQ(g.GetCellSpan(1, 1).Y, 2);
  EXPECT_TRUE(g.IsMergedCell(1, 5));
  EXPECT_FALSE(g.IsMergedCell(1, 6));
  EXPECT_FALSE(g.IsMergedCell(2, 3));
  g.MergedColumns()->Add(2);
  EXPECT_TRUE(g.IsMergedCell(2, 6));
  EXPECT_FALSE(g.IsMergedCell(2, 0));  // fixed rows stay apart
}

TEST(StringGridMoves, SkippedCells) {
  TQvStringGrid g(nullptr);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  EXPECT_TRUE(TQvStringGrid::IsCellSkipped(g, 0, 3));
  EXPECT_FALSE(TQvStringGrid::IsCellSkipped(g, 2, 3));
  g.Navigation()->SetSkipFixedCells(false);
  g.Navigation()->SetSkipReadOnly(true);
  g.GetCellProperties(2, 3)->ReadOnly = true;
  g.SetOptions(g.Options() | goEditing);
  EXPECT_TRUE(TQvStringGrid::IsCellSkipped(g, 2, 3));
  EXPECT_FALSE(TQvStringGrid::IsCellSkipped(g, 2, 4));

}

// Synchronised grids move the same column or row when their settings ask for it, each move once,
// whichever grid moved first and also when both are partners of each other.
TEST(StringGridMoves, SynchronisedGridsMoveTheSameColumnOrRow) {
  struct Case {
    bool moveColumn, moveRow, mutual;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, true}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.moveColumn) + std::to_string(c.moveRow) + std::to_string(c.mutual));
    TQvStringGrid a(nullptr), b(nullptr);
    for (TQvStringGrid* g : {&a, &b}) {
      g->SetColCount(4);
      g->SetRowCount(4);
      for (int i = 0; i < 4; ++i) {
        g->SetCells(i, 0, "c" + std::to_string(i));
        g->SetCells(0, i, i ? "r" + std::to_string(i) : "c0");
      }
    }
    a.SyncGrid()->SetGrid(&b);
    a.SyncGrid()->SetMoveColumn(c.moveColumn);
    a.SyncGrid()->SetMoveRow(c.moveRow);
    if (c.mutual) {
      b.SyncGrid()->SetGrid(&a);
      b.SyncGrid()->SetMoveColumn(true);
      b.SyncGrid()->SetMoveRow(true);
    }
    a.MoveColumn(1, 3);
    a.MoveRow(1, 3);
    EXPECT_EQ(a.GetCells(3, 0), "c1");
    EXPECT_EQ(b.GetCells(3, 0), c.moveColumn ? "c1" : "c3");
    EXPECT_EQ(b.GetCells(0, 3), c.moveRow ? "r1" : "r3");
    // A move of the partner comes back only where the partner asks for it.
    b.MoveColumn(3, 1);
    EXPECT_EQ(a.GetCells(1, 0), c.mutual ? "c1" : "c2");
  }
}

namespace {

// Data features that record what a move asks of grouping and of the view, for a grid grouped on
// a column.
struct RecordingData : TGridDataServices {
  explicit RecordingData(TBaseGrid& Grid, int GroupColumn, std::vector<std::string>& Calls)
      : TGridDataServices(&Grid), group_(GroupColumn), calls_(Calls) {}
  int GetGroupColumn() override { return group_; }
  void UnmergeGroupRows() override { calls_.push_back("unmerge"); }
  void MergeGroupRows() override { calls_.push_back("merge"); }
  void SetTopRowInRange(int ARow) override {
    calls_.push_back("top " + std::to_string(ARow));
    TGridDataServices::SetTopRowInRange(ARow);
  }
  int group_;
  std::vector<std::string>& calls_;
};

// Rows 2 and 4 are node rows (as grouping makes them).
class NodeGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  bool IsNodeRow(int ARow) override { return ARow == 2 || ARow == 4; }
};

// A grid of 6 columns and 6 rows with one fixed row and column, on a shown form.
struct MoveStage {
  std::vector<std::string> calls;
  GridDataServicesScope scope;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  NodeGrid* grid;
  explicit MoveStage(int GroupColumn)
      : scope([this, GroupColumn](TBaseGrid& Grid) {
          return std::make_unique<RecordingData>(Grid, GroupColumn, calls);
        }) {
    form->SetBounds(0, 0, 520, 320);
    grid = new NodeGrid(form.get());
    grid->SetParent(form.get());
    grid->SetScrollBars(ssNone);
    grid->SetBounds(0, 0, 500, 300);
    grid->SetColCount(6);
    grid->SetRowCount(6);
    grid->SetFixedCols(1);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(20);
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) grid->SetCells(c, r, std::to_string(c) + std::to_string(r));
    form->Show();
    Application->ProcessMessages();
  }
};

}  // namespace

// A move of a grouped grid whose group rows are merged unmerges them first and merges them again
// at the end; a column moved to the first scrollable place takes the node rows' texts along, so
// they stay there, and the text it held in a node row takes the cell they left (nothing is
// overwritten). Without grouping, or without merged group rows, neither happens.
TEST(StringGridMoves, ColumnMovesKeepGroupMergesAndNodeTexts) {
  struct Case {
    const char* name;
    int group;
    bool mergeHeader;
    int from, to;
    std::vector<std::string> calls;
    std::vector<std::string> row2;  // texts of row 2 (a node row) after the move
    std::vector<std::string> row3;  // texts of row 3 (a plain row)
  };
  const Case cases[] = {
      {"grouped, merged, to the front", 2, true, 3, 1, {"unmerge", "merge"},
       {"02", "12", "32", "22", "42", "52"}, {"03", "33", "13", "23", "43", "53"}},
      {"grouped, not merged, to the front", 2, false, 3, 1, {},
       {"02", "12", "32", "22", "42", "52"}, {"03", "33", "13", "23", "43", "53"}},
      {"grouped, the first scrollable column to the end", 2, false, 1, 5, {},
       {"02", "12", "32", "42", "52", "22"}, {"03", "23", "33", "43", "53", "13"}},
      {"grouped, merged, elsewhere", 2, true, 3, 4, {"unmerge", "merge"},
       {"02", "12", "22", "42", "32", "52"}, {"03", "13", "23", "43", "33", "53"}},
      {"not grouped, to the front", -1, true, 3, 1, {},
       {"02", "32", "12", "22", "42", "52"}, {"03", "33", "13", "23", "43", "53"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveStage s(c.group);
    s.grid->Grouping()->SetMergeHeader(c.mergeHeader);
    s.grid->EnhRowColMove = false;
    s.grid->MoveColumn(c.from, c.to);
    std::vector<std::string> row2, row3;
    for (int col = 0; col < 6; ++col) {
      row2.push_back(s.grid->GetCells(col, 2));
      row3.push_back(s.grid->GetCells(col, 3));
    }
    EXPECT_EQ(s.calls, c.calls);
    EXPECT_EQ(row2, c.row2);
    EXPECT_EQ(row3, c.row3);
    EXPECT_FALSE(s.grid->EnhRowColMove) << "switched on only for the move";
  }
}

// Controls placed in cells follow a column or row moved by code or dragged with the mouse, and
// are laid over their new cells.
TEST(StringGridMoves, CellControlsFollowMovedColumnsAndRows) {
  for (const bool dragged : {false, true}) {
    SCOPED_TRACE(dragged);
    MoveStage s(-1);
    NodeGrid& g = *s.grid;
    g.SetFixedRows(1);
    g.SetOptions(g.Options() | goColMoving | goRowMoving);
    auto* moved = new TPanel(s.form.get());
    auto* between = new TPanel(s.form.get());
    auto* still = new TPanel(s.form.get());
    for (TPanel* p : {moved, between, still}) p->SetParent(&g);
    g.CellControls()->AddControl(4, 2, moved);
    g.CellControls()->AddControl(2, 3, between);
    g.CellControls()->AddControl(5, 4, still);
    auto drag = [&](int X, int Y, int ToX, int ToY) {
      g.Perform(WM_LBUTTONDOWN, 0, (static_cast<LPARAM>(Y) << 16) | X);
      g.Perform(WM_MOUSEMOVE, MK_LBUTTON, (static_cast<LPARAM>(ToY) << 16) | ToX);
      g.Perform(WM_LBUTTONUP, 0, (static_cast<LPARAM>(ToY) << 16) | ToX);
    };
    if (dragged)
      drag(4 * 64 + 30, 10, 2 * 64 + 30, 10);  // the header of column 4 onto column 2
    else
      g.MoveColumn(4, 2);
    ASSERT_EQ(g.GetCells(2, 0), "40");
    auto at = [&](int Index) {
      const TControlItem* item = g.CellControls()->GetItem(Index);
      return std::to_string(item->Column) + "," + std::to_string(item->RowIndex);
    };
    EXPECT_EQ(at(0), "2,2");
    EXPECT_EQ(at(1), "3,3");
    EXPECT_EQ(at(2), "5,4");
    // Each lies on its cell, the cell's line left free.
    auto onCell = [&g](int C, int R) {
      const TRect r = g.CellRect(C, R);
      return TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
    };
    EXPECT_EQ(moved->BoundsRect(), onCell(2, 2));
    EXPECT_EQ(between->BoundsRect(), onCell(3, 3));
    if (dragged)
      drag(10, 2 * 20 + 10, 10, 4 * 20 + 10);  // the header of row 2 onto row 4
    else
      g.MoveRow(2, 4);
    EXPECT_EQ(at(0), "2,4");
    EXPECT_EQ(at(1), "3,2");
    EXPECT_EQ(at(2), "5,3");
    EXPECT_EQ(still->BoundsRect(), onCell(5, 3));
  }
}

// With a shown search footer (and no floating footer) the view goes one row further, so that the
// cell is not left under the footer; the top row is set through the data features' range check.
TEST(StringGridMoves, ScrollCellInViewLeavesRoomForTheSearchFooter) {
  struct Case {
    bool search, floating;
    int top;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, false, 6, {"top 6"}},
      // The cells end above the shown search panel, so the row is scrolled above it.
      {true, false, 8, {"top 8"}},
      {true, true, 8, {"top 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.search) + std::to_string(c.floating));
    std::vector<std::string> calls;
    GridDataServicesScope scope(
        [&calls](TBaseGrid& Grid) { return std::make_unique<RecordingData>(Grid, -1, calls); });
    TForm form(nullptr);
    auto* g = new TQvStringGrid(&form);
    g->SetParent(&form);
    g->SetScrollBars(ssNone);
    g->SetColCount(3);
    g->SetRowCount(20);
    g->SetFixedRows(1);
    g->SetDefaultRowHeight(20);
    g->SetBounds(0, 0, 300, 20 * 11);
    g->SearchFooter()->SetVisible(c.search);
    g->FloatingFooter()->SetVisible(c.floating);
    calls.clear();
    g->ScrollCellInView(1, 15, 1);
    EXPECT_EQ(g->TopRow(), c.top);
    EXPECT_EQ(calls, c.calls);
  }
}
