// A cell move from one grid to another while rows of the source are hidden: the block is the
// one the user sees, and only a drop the target takes empties it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data_grid.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "ui/core/drag_drop.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_options.h"

namespace {

// The screen point in the middle of a cell.
TPoint ScreenAt(TQvStringGrid& G, int ACol, int ARow) {
  const TRect r = G.CellRect(ACol, ARow);
  return G.ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

}  // namespace

// A move of cells from a grid whose rows 2 and 3 are hidden (HideRows, a contracted node) to
// another grid: the block the user dragged is displayed rows 2..3, real rows 4 and 5. A drop the
// target takes clears those two rows' cells in the source; a refused one leaves the source whole.
// The hidden rows keep their cells either way.
TEST(GridDragMove, AMoveToAnotherGridTakesTheShownRowsOfASourceWithRowsHidden) {
  struct Case {
    const char* what;
    bool node, editing;
  };
  const Case cases[] = {{"HideRows, taken", false, true},
                        {"HideRows, refused", false, false},
                        {"contracted node, taken", true, true},
                        {"contracted node, refused", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid source(10, 5), target(10, 5);
    TQvStringGrid& a = source.g();
    a.SetOptions(a.Options() | goEditing);
    if (c.node) {
      source.data().AddNode(1, 3);
      source.data().ContractNode(1);
    } else {
      source.data().HideRows(2, 3);
    }
    ASSERT_EQ(a.GetPlainCell(1, 2), "r4");
    TQvStringGrid& b = target.g();
    b.SetOptions(c.editing ? b.Options() | goEditing : b.Options() & ~goEditing);
    a.SetSelection(TGridRect{2, 2, 3, 3});
    a.DataServices().BeginCellDrag();
    TMemoryStream cells;
    source.data().SaveCellsToStream(TRect{2, 2, 3, 3}, cells, false);
    const auto data = std::make_shared<TSourceDataObject>(source.data().GetRectText(TRect{2, 2, 3, 3}, false),
                                                          &cells, -1, std::string());
    TGridDropTarget drop(&b);
    const TPoint at = ScreenAt(b, 2, 6);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    drop.DragEnter(data, MK_LBUTTON, POINTL{at.X, at.Y}, effect);
    effect = DROPEFFECT_MOVE;
    drop.Drop(data, 0, POINTL{at.X, at.Y}, effect);
    a.DataServices().EndCellDrag(int(effect));
    EXPECT_EQ(b.GetPlainCell(2, 6), c.editing ? "2,4" : "2,6");
    EXPECT_EQ(b.GetPlainCell(3, 7), c.editing ? "3,5" : "3,7");
    if (c.node) {
      source.data().ExpandNode(1);
    } else {
      source.data().UnHideRows(2, 3);
    }
    for (int r = 1; r < a.RowCount(); ++r) {
      SCOPED_TRACE("real row " + std::to_string(r));
      EXPECT_EQ(a.GetPlainCell(1, r), "r" + std::to_string(r));
      const bool moved = c.editing && (r == 4 || r == 5);
      EXPECT_EQ(a.GetPlainCell(2, r), moved ? "" : "2," + std::to_string(r));
      EXPECT_EQ(a.GetPlainCell(3, r), moved ? "" : "3," + std::to_string(r));
    }
  }
}
