// The grid's cursor over borders and cells, its cell hint, the double click on header borders,
// node rows, cell buttons and fixed cells, the focus mark of an edit link's pop-up, a held cell
// button on focus loss, and the proportional thumb after a new size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/set_cursor.h"
#include "tests/support/grid_data_scope.h"
#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/edit/grid_cursors.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_rich_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"

namespace {

// A grid whose data features are stand-ins that record what the window handling asks of them.
class ServedGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  std::vector<std::string> calls;
  int nodeRow = -1;
  std::string hint;
  bool IsNodeRow(int ARow) override { return ARow == nodeRow; }
  void AutoSizeColumn(int ACol, int Margin) override {
    calls.push_back("AutoSizeColumn " + std::to_string(ACol) + " " + std::to_string(Margin));
  }
  void ShowFixedCellEditor(int ACol, int ARow, bool AsFilterEdit) override {
    calls.push_back("ShowFixedCellEditor " + std::to_string(ACol) + "," + std::to_string(ARow) +
                    (AsFilterEdit ? " filter" : ""));
  }
  void PrepareCellHint(std::string& HintStr, THintInfo& Info) override {
    HintStr = hint;
    Info.HintPos = ClientToScreen(Point(7, 9));
  }
};

TQvStringGrid* MakeServed(TComponent* Owner) { return new ServedGrid(Owner); }

// The node toggle of the data features, told to the grid's record.
struct NodeData : TGridDataServices {
  explicit NodeData(TBaseGrid& Grid) : TGridDataServices(&Grid) {}
  void ToggleNode(int ARow) override {
    if (auto* served = dynamic_cast<ServedGrid*>(&grid_)) served->calls.push_back("ToggleNode " + std::to_string(ARow));
  }
};

struct NodeDataScope {
  NodeDataScope() {
    RegisterGridDataServices([](TBaseGrid& Grid) { return std::make_unique<NodeData>(Grid); });
  }
  ~NodeDataScope() { RegisterGridDataServices(nullptr); }
  NodeDataScope(const NodeDataScope&) = delete;
  NodeDataScope& operator=(const NodeDataScope&) = delete;
};

struct ServedStage : EditStage {
  ServedStage() : EditStage(5, 6, MakeServed) {
    events.clear();
    Served().OnDblClickCell = [this](TObject*, int ARow, int ACol) {
      Served().calls.push_back("DblClickCell " + std::to_string(ACol) + "," + std::to_string(ARow));
    };
  }
  ServedGrid& Served() const { return static_cast<ServedGrid&>(*grid); }
};

// The pointer moves to a client point of the grid (the screen's pointer goes there too).
void PointerTo(TQvStringGrid* Grid, int X, int Y) {
  const TPoint screen = Grid->ClientToScreen(Point(X, Y));
  QCursor::setPos(screen.X, screen.Y);
  QMouseEvent move(QEvent::MouseMove, QPointF(X, Y), QPointF(screen.X, screen.Y), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Grid->Widget(), &move);
}

TEST(GridCursor, TheSizingStateChoosesTheGridsCursorAndADragTheSplitCursor) {
  struct Case {
    int state;
    bool colDrag, rowDrag;
    TCursor shown;
  };
  const Case cases[] = {
      {1, false, false, crGridColBorder},      {2, false, false, crGridRowBorder},
      {3, false, false, crGridSelectionResize}, {5, false, false, crGridSelectionResize},
      {0, false, false, crDefault},            {0, true, false, crHSplit},
      {1, false, true, crVSplit},
  };
  EditStage stage;
  stage.Show();
  const TRect r = stage.grid->CellRect(2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.colDrag) + std::to_string(c.rowDrag));
    stage.grid->MouseSizingState = c.state;
    stage.grid->ColumnSizingDrag = c.colDrag;
    stage.grid->RowSizingDrag = c.rowDrag;
    PointerTo(stage.grid, r.Left + 5, r.Top + 5);
    EXPECT_EQ(ShownControlCursor(*stage.grid), c.shown);
    EXPECT_EQ(stage.grid->Cursor(), crDefault);
  }
}

TEST(GridCursor, OverACellTheCellsCursorShowsAndOverTheScrollBarNoRowSizingCursor) {
  EditStage stage(5, 40);
  stage.grid->SetScrollBars(ssBoth);
  stage.grid->OnGetCellCursor = [](TObject*, int ACol, int, int, int, int& Cursor) {
    if (ACol == 3) Cursor = crHandPoint;
  };
  stage.Show();
  ASSERT_TRUE(stage.grid->ScrollBarShown(SB_VERT));
  const TRect r = stage.grid->CellRect(3, 2);
  PointerTo(stage.grid, r.Left + 5, r.Top + 5);
  EXPECT_EQ(ShownControlCursor(*stage.grid), crHandPoint);

  // A column border found under the pointer does not hold over the vertical bar; a row border
  // does (only the horizontal bar clears that one).
  stage.grid->MouseSizingState = 1;
  PointerTo(stage.grid, stage.grid->Width() - 5, 30);
  EXPECT_EQ(stage.grid->MouseSizingState, 0);
  stage.grid->MouseSizingState = 2;
  PointerTo(stage.grid, stage.grid->Width() - 5, 30);
  EXPECT_EQ(stage.grid->MouseSizingState, 2);
  EXPECT_EQ(ShownControlCursor(*stage.grid), crGridRowBorder);
}

TEST(GridCursor, ACursorChangeEndsTheSizingStateUnlessTheMouseHandlingMadeIt) {
  EditStage stage;
  stage.Show();
  stage.grid->MouseSizingState = 1;
  stage.grid->OwnCursorChange = true;
  stage.grid->SetCursor(crHandPoint);
  EXPECT_EQ(stage.grid->MouseSizingState, 1);
  stage.grid->OwnCursorChange = false;
  stage.grid->SetCursor(crDefault);
  EXPECT_EQ(stage.grid->MouseSizingState, 0);
}

TEST(GridHint, TheCellHintFillsTheHintInformation) {
  ServedStage stage;
  stage.Served().hint = "cell hint";
  stage.grid->SetShowHint(true);
  stage.grid->SetHint("grid");
  stage.Show();
  THintInfo info;
  ASSERT_TRUE(stage.grid->DispatchHintShow(Point(20, 20), info));
  EXPECT_EQ(info.HintStr, "cell hint");
  EXPECT_EQ(info.HintPos, stage.grid->ClientToScreen(Point(7, 9)));
}

TEST(GridDoubleClick, ANodeRowTogglesItsNodeInsteadOfTheDoubleClick) {
  NodeDataScope data;
  ServedStage stage;
  stage.Served().nodeRow = 3;
  stage.grid->MouseActions()->SetToggleNodeOnDblClick(true);
  stage.Show();
  for (int row : {3, 2}) {
    const TRect r = stage.grid->CellRect(2, row);
    SendDblClick(stage.grid, r.Left + 5, r.Top + 5);
    Application->ProcessMessages();
  }
  EXPECT_EQ(stage.Served().calls, (std::vector<std::string>{"ToggleNode 3", "DblClickCell 2,2"}));
}

// Near a header cell's left border the column left of it is sized, near its right border the
// cell's own column; fixed columns are not sized and OnColumnSize may refuse; elsewhere in the
// header the double click is an ordinary one. The column is sized by its place on screen, also
// with a hidden column before it.
TEST(GridDoubleClick, AHeaderBorderAutoSizesItsColumn) {
  struct Case {
    int col, dx;
    bool allow;
    std::vector<std::string> calls;
    int hidden = -1;  // a real column hidden first
  };
  const std::vector<Case> cases = {
      {3, 2, true, {"AutoSizeColumn 2 0", "EndColumnSize 2"}},
      {3, -2, true, {"AutoSizeColumn 3 0", "EndColumnSize 3"}},
      {3, -2, false, {}},
      {1, 1, true, {}},  // the border of the fixed column
      {3, 20, true, {"DblClickCell 3,0"}},
      {3, -2, true, {"AutoSizeColumn 3 0", "EndColumnSize 3"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + " " + std::to_string(c.dx) + " " + std::to_string(c.allow) + " " +
                 std::to_string(c.hidden));
    ServedStage stage;
    if (c.hidden >= 0) stage.grid->HideColumn(c.hidden);
    stage.grid->SetOptions(stage.grid->Options() | goColSizing);
    stage.grid->OnColumnSize = [&c](TObject*, int, bool& Allow) { Allow = c.allow; };
    stage.grid->OnEndColumnSize = [&stage](TObject*, int ACol) {
      stage.Served().calls.push_back("EndColumnSize " + std::to_string(ACol));
    };
    stage.Show();
    const TRect r = stage.grid->CellRect(c.col, 0);
    SendDblClick(stage.grid, c.dx >= 0 ? r.Left + c.dx : r.Right + c.dx, r.Top + 5);
    Application->ProcessMessages();
    EXPECT_EQ(stage.Served().calls, c.calls);
  }
}

// Left of the border, a column sized down to nothing is sized when it has a width kept to come
// back to, else the one before it; the kept width is its own also with a column hidden before it.
TEST(GridDoubleClick, ALeftBorderSkipsOnlyEmptyColumnsWithoutAKeptWidth) {
  struct Case {
    const char* what;
    int keptZero;  // the real column that has no width kept
    std::string sized;
  };
  const Case cases[] = {
      {"the column left of the border has its width kept", 2, "AutoSizeColumn 2 0"},
      {"it has none: the one before it", 3, "AutoSizeColumn 1 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServedStage stage;
    stage.grid->SetColWidths(c.keptZero, 0);
    ResetGridColumnOrder(*stage.grid);
    stage.grid->HideColumn(1);
    // Displayed columns 1 and 2 (real 2 and 3) are sized down to nothing.
    stage.grid->SetColWidths(1, 0);
    stage.grid->SetColWidths(2, 0);
    stage.grid->SetOptions(stage.grid->Options() | goColSizing);
    stage.Show();
    const TRect r = stage.grid->CellRect(3, 0);
    SendDblClick(stage.grid, r.Left + 2, r.Top + 5);
    Application->ProcessMessages();
    ASSERT_FALSE(stage.Served().calls.empty());
    EXPECT_EQ(stage.Served().calls.front(), c.sized);
  }
}

TEST(GridDoubleClick, AFixedCellOpensItsEditorWhenItsRowsOrColumnsEditOnDoubleClick) {
  ServedStage stage;
  stage.grid->MouseActions()->SetFixedRowsEdit(fceDblClick);
  stage.grid->MouseActions()->SetAutoSizeColOnDblClick(false);
  stage.Show();
  for (const TPoint cell : {Point(2, 0), Point(0, 2)}) {
    const TRect r = stage.grid->CellRect(cell.X, cell.Y);
    SendDblClick(stage.grid, r.Left + 20, r.Top + 5);
    Application->ProcessMessages();
  }
  stage.grid->MouseActions()->SetFixedColsEdit(fceDblClick);
  const TRect r = stage.grid->CellRect(0, 2);
  SendDblClick(stage.grid, r.Left + 20, r.Top + 5);
  Application->ProcessMessages();
  EXPECT_EQ(stage.Served().calls,
            (std::vector<std::string>{"DblClickCell 2,0", "ShowFixedCellEditor 2,0", "DblClickCell 0,2",
                                      "DblClickCell 0,2", "ShowFixedCellEditor 0,2"}));
}

// The program's data features place the buttons of button and expand cells.
GridDataServicesScope RealDataFeatures() {
  return GridDataServicesScope([](TBaseGrid& Grid) -> std::unique_ptr<TGridDataServices> {
    return std::make_unique<TGridDataFeatures>(static_cast<TQvStringGrid&>(Grid));
  });
}

TEST(GridDoubleClick, OnTheButtonOfAButtonCellItEndsBeforeTheDoubleClickEvent) {
  const GridDataServicesScope data = RealDataFeatures();
  ServedStage stage;
  auto* button = new TCellGraphic;
  button->SetCellType(ctButton);
  button->SetCellIndex((16 << 16) | 30);  // 30 wide, 16 high
  stage.grid->SetCellGraphic(2, 2, button);
  stage.Show();
  ControlPicture painted(stage.grid);  // painting places the button
  const TRect r = stage.grid->CellRect(2, 2);
  SendDblClick(stage.grid, r.Left + 4, r.Top + 4);
  Application->ProcessMessages();
  EXPECT_EQ(stage.Served().calls, std::vector<std::string>{});
  SendDblClick(stage.grid, r.Right - 3, r.Bottom - 3);
  Application->ProcessMessages();
  EXPECT_EQ(stage.Served().calls, std::vector<std::string>{"DblClickCell 2,2"});
}

// The expand button is the 11 x 11 square 2 pixels inside the cell's top-right corner.
TEST(GridDoubleClick, OnTheButtonOfAnExpandCellItEndsBeforeTheDoubleClickEvent) {
  const GridDataServicesScope data = RealDataFeatures();
  ServedStage stage;
  auto* expand = new TCellGraphic;
  expand->SetCellType(ctExpand);
  stage.grid->SetCellGraphic(3, 2, expand);
  stage.Show();
  const TRect r = stage.grid->CellRect(3, 2);
  SendDblClick(stage.grid, r.Right - 7, r.Top + 7);
  Application->ProcessMessages();
  EXPECT_EQ(stage.Served().calls, std::vector<std::string>{});
  SendDblClick(stage.grid, r.Right - 7, r.Top + 15);
  Application->ProcessMessages();
  EXPECT_EQ(stage.Served().calls, std::vector<std::string>{"DblClickCell 3,2"});
}

// The focus coming back from an edit link's pop-up passes untouched once: AlwaysEdit opens no
// editor for it; the next time the grid is focused it does.
TEST(GridFocus, TheFocusBackFromAnEditLinksPopupOpensNoEditor) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "x");
  stage.Show();
  stage.Key(VK_F2);  // the text editor exists from now on
  stage.Key(VK_ESCAPE);
  stage.other->SetFocus();
  Application->ProcessMessages();
  stage.grid->Navigation()->SetAlwaysEdit(true);
  stage.grid->EditLinkFocusMark = true;
  stage.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(stage.EditorShown());
  EXPECT_FALSE(stage.grid->EditLinkFocusMark);
  stage.other->SetFocus();
  Application->ProcessMessages();
  stage.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(stage.EditorShown());
}

// The grid taking the focus back from its rich-text editor ends that edit and stores the text.
TEST(GridFocus, TheFocusBackFromTheRichTextEditorCommitsIt) {
  EditStage stage;
  stage.grid->DefaultEditor = edRichEdit;
  stage.grid->SetCells(1, 1, "plain");
  stage.Show();
  stage.Key(VK_F2);
  TQvRichEdit& rich = *stage.Cycle().Editors().GetRichEditEditor();
  ASSERT_TRUE(rich.Visible());
  ASSERT_TRUE(rich.Focused());
  rich.SetText("neu");
  stage.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(rich.Visible());
  EXPECT_FALSE(stage.grid->EditorActive());
  EXPECT_EQ(stage.grid->GetPlainCellText(1, 1), "neu");
}

TEST(GridFocus, LosingTheFocusReleasesAHeldCellButton) {
  EditStage stage;
  stage.Show();
  stage.grid->CellControlDown = true;
  stage.grid->CellControlDownCell = Point(2, 2);
  stage.other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(stage.grid->CellControlDown);
}

TEST(GridSize, AProportionalThumbFollowsTheNewHeight) {
  EditStage stage(5, 100);
  stage.grid->SetScrollBars(ssBoth);
  stage.grid->SetScrollProportional(true);
  stage.Show();
  const int page = stage.grid->ScrollPage(SB_VERT);
  ASSERT_GT(page, 0);
  stage.grid->SetBounds(0, 0, 400, 120);
  EXPECT_LT(stage.grid->ScrollPage(SB_VERT), page);
  stage.grid->SetBounds(0, 0, 400, 240);
  EXPECT_EQ(stage.grid->ScrollPage(SB_VERT), page);
}

// A grid without TabStop takes its proportional vertical thumb on its first paint (its rows may
// have come after its last size); later paints leave the thumb alone, and a grid with TabStop
// gets nothing from painting.
TEST(GridPaint, AGridWithoutTabStopTakesItsProportionalThumbOnItsFirstPaintOnly) {
  for (bool tabStop : {false, true}) {
    SCOPED_TRACE(tabStop);
    EditStage stage(5, 3);
    stage.grid->SetTabStop(tabStop);
    stage.grid->SetScrollBars(ssVertical);
    stage.grid->SetScrollProportional(true);
    // Rows that come without the grid's own setter (which brings the thumb up to date itself).
    stage.grid->TBaseGrid::SetRowCount(100);
    ASSERT_EQ(stage.grid->ScrollPage(SB_VERT), 0);
    stage.Show();
    const ControlPicture first(stage.grid);
    const int page = stage.grid->ScrollPage(SB_VERT);
    if (tabStop) {
      EXPECT_EQ(page, 0);
      continue;
    }
    EXPECT_GT(page, 0);
    stage.grid->TBaseGrid::SetRowCount(400);
    const ControlPicture second(stage.grid);
    EXPECT_EQ(stage.grid->ScrollPage(SB_VERT), page);
  }
}

}  // namespace
