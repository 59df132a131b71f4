// The string grid's reactions to a column or row the user sizes with the mouse.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

// Columns and rows 64 x 20, one fixed row and column, sized with the left button.
struct SizingStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  SizingStage() {
    form->SetBounds(0, 0, 520, 320);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetScrollBars(ssNone);
    grid->SetBounds(0, 0, 500, 300);
    grid->SetColCount(5);
    grid->SetRowCount(6);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(20);
    grid->SetOptions(grid->Options() | goColSizing | goRowSizing);
    form->Show();
    Application->ProcessMessages();
  }
  void Drag(int X, int Y, int ToX, int ToY) {
    grid->Perform(WM_LBUTTONDOWN, 0, (static_cast<LPARAM>(Y) << 16) | X);
    grid->Perform(WM_MOUSEMOVE, 0, (static_cast<LPARAM>(ToY) << 16) | ToX);
    grid->Perform(WM_LBUTTONUP, 0, (static_cast<LPARAM>(ToY) << 16) | ToX);
  }
};

}  // namespace

TEST(StringGridSizing, SizedColumnEndsWithItsEventAndTheUpdatedWidth) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  std::vector<int> ended;
  g.OnEndColumnSize = [&](TObject*, int ACol) { ended.push_back(ACol); };
  g.OnUpdateColumnSize = [](TObject*, int, int& AWidth) {
    if (AWidth > 80) AWidth = 100;
  };
  s.Drag(127, 5, 147, 5);  // the right edge of column 1, 20 pixels further
  EXPECT_EQ(g.ColWidths(1), 100);
  EXPECT_EQ(ended, std::vector<int>{1});
  // A width set by program is no user sizing.
  g.SetColWidths(2, 90);
  EXPECT_EQ(g.ColWidths(2), 90);
  EXPECT_EQ(ended.size(), 1u);
}

TEST(StringGridSizing, AllColumnsScaleWithTheSizedOneButFixedOnesStay) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  g.MouseActions()->SetAllColumnSize(true);
  g.SetColWidths(3, 40);
  s.Drag(127, 5, 191, 5);  // column 1 from 64 to 128: doubled
  EXPECT_EQ(g.ColWidths(1), 128);
  EXPECT_EQ(g.ColWidths(2), 128);
  EXPECT_EQ(g.ColWidths(3), 80);
  EXPECT_EQ(g.ColWidths(0), 64);
}

TEST(StringGridSizing, AllRowsTakeTheSizedRowsHeight) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  g.MouseActions()->SetAllRowSize(true);
  std::vector<int> ended;
  g.OnEndRowSize = [&](TObject*, int ARow) { ended.push_back(ARow); };
  g.SetCurrentRow(3);
  s.Drag(5, 39, 5, 59);  // the lower edge of row 1, 20 pixels further: doubled
  EXPECT_EQ(g.RowHeights(1), 40);
  EXPECT_EQ(g.RowHeights(4), 40);
  EXPECT_EQ(g.RowHeights(0), 20);  // the fixed row keeps its height
  EXPECT_EQ(g.Row(), 3);
  EXPECT_EQ(ended, std::vector<int>{1});
}
