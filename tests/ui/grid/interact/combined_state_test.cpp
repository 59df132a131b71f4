// The grid's features two at a time, as a library user meets them: a row's state (texts, modified
// mark, disabled flag) and a column's (sort column, in-cell controls) stay with their row or column
// while other rows are hidden, nodes are contracted or columns are hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/input.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/gui/stdctrls.h"
#include "tests/support/ui_rig.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "tests/ui/grid/paint_stage.h"
#include "ui/core/control_list.h"
#include "ui/core/drag_drop.h"
#include "ui/core/undo_recorder.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"

namespace {

using Names = std::vector<std::string>;

// Column 1 names each row ("r3"); column 2 holds a text per row that sorts differently.
void Name(TQvStringGrid& G) {
  for (int r = 1; r < G.RowCount(); ++r) {
    G.SetCells(1, r, "r" + std::to_string(r));
    G.SetCells(2, r, std::string(1, static_cast<char>('a' + (r * 7) % 26)));
  }
}

Names Column(TQvStringGrid& G, int ACol) {
  Names v;
  for (int r = G.FixedRows(); r < G.RowCount(); ++r) v.push_back(G.Cells(ACol, r));
  return v;
}

// Each cell names its column and row ("2:5"), so a cell that lands in another row or column shows it.
void NameCells(TQvStringGrid& G) {
  for (int r = G.FixedRows(); r < G.RowCount(); ++r)
    for (int c = 0; c < G.ColCount(); ++c) G.SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
}

TGridDataFeatures& Data(TQvStringGrid& G) { return *GridDataFeatures(G); }

// A key with its text pressed and released on the focused control, as the keyboard sends it.
void Press(TQvStringGrid& G, int QtKey, const QString& Text) {
  QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : G.Widget();
  QKeyEvent press(QEvent::KeyPress, QtKey, Qt::NoModifier, Text);
  QApplication::sendEvent(w, &press);
  QWidget* after = QApplication::focusWidget() ? QApplication::focusWidget() : G.Widget();
  QKeyEvent release(QEvent::KeyRelease, QtKey, Qt::NoModifier, Text);
  QApplication::sendEvent(after, &release);
  Application->ProcessMessages();
}

struct KeyCase {
  const char* what;
  std::uint16_t key;
  TInsertPosition position;
  Names after;  // column 1 with the node expanded again
};

}  // namespace

// A node at row 1 over rows 1..3, contracted: the cursor on real row 5 is displayed row 3. The
// keys act on the row the user sees there.
TEST(CombinedState, DeleteAndInsertKeysActOnTheRowShownUnderAContractedNode) {
  const KeyCase cases[] = {
      {"Delete removes real row 5", VK_DELETE, pInsertBefore, {"r1", "r2", "r3", "r4", "r6", "r7", "r8", "r9"}},
      {"Insert puts a row before real row 5", VK_INSERT, pInsertBefore,
       {"r1", "r2", "r3", "r4", "", "r5", "r6", "r7", "r8", "r9"}},
      {"Insert after puts it after real row 5", VK_INSERT, pInsertAfter,
       {"r1", "r2", "r3", "r4", "r5", "", "r6", "r7", "r8", "r9"}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(4, 10);
    TQvStringGrid& g = *s.grid;
    Name(g);
    g.Navigation()->SetAllowDeleteRow(true);
    g.Navigation()->SetAllowInsertRow(true);
    g.Navigation()->SetInsertPosition(c.position);
    std::vector<int> asked;
    g.OnCanDeleteRow = [&](TObject*, int ARow, bool&) { asked.push_back(ARow); };
    g.OnAutoInsertRow = [&](TObject*, int ARow) { asked.push_back(ARow); };
    Data(g).AddNode(1, 3);
    Data(g).ContractNode(1);
    ASSERT_EQ(g.Cells(1, 3), "r5");
    g.MoveColRow(1, 3, true, true);
    SendKey(&g, c.key);
    Data(g).ExpandNode(1);
    EXPECT_EQ(Column(g, 1), c.after);
    // The events name real rows.
    const int real = c.key == VK_DELETE ? 5 : c.position == pInsertBefore ? 5 : 6;
    EXPECT_EQ(asked, (std::vector<int>{real}));
  }
}

// A node over rows 1..3 with its row 3 hidden: displayed row 3 is real row 4, outside the node.
// Delete there removes that row alone and leaves the node's block whole.
TEST(CombinedState, DeleteBelowANodeWithAHiddenRowLeavesTheNodeWhole) {
  MouseStage s(4, 8);
  TQvStringGrid& g = *s.grid;
  Name(g);
  g.Navigation()->SetAllowDeleteRow(true);
  Data(g).AddNode(1, 3);
  Data(g).HideRows(3, 3);
  ASSERT_EQ(g.Cells(1, 3), "r4");
  EXPECT_EQ(g.GetParentNodeRow(3), -1);
  EXPECT_EQ(g.GetParentNodeRow(2), 1);
  g.MoveColRow(1, 3, true, true);
  SendKey(&g, VK_DELETE);
  EXPECT_EQ(g.GetNodeSpan(1), 3);
  Data(g).UnHideRows(3, 3);
  EXPECT_EQ(Column(g, 1), (Names{"r1", "r2", "r3", "r5", "r6", "r7"}));
  EXPECT_EQ(g.GetNodeSpan(1), 3);
}

// Without a fixed column a grid with nodes takes no current cell in column 0, where the nodes'
// glyphs stand. Removing the current last row, by the Delete key or by the API, puts the current
// cell on the new last row, in column 1, never on the first row.
TEST(CombinedState, RemovingTheLastRowOfAGridWithNodesAndNoFixedColumnKeepsTheCurrentRowAtTheEnd) {
  struct Case {
    const char* what;
    std::function<void(TQvStringGrid&)> remove;
  };
  const Case cases[] = {
      {"the Delete key", [](TQvStringGrid& G) { SendKey(&G, VK_DELETE); }},
      {"RemoveRows", [](TQvStringGrid& G) { Data(G).RemoveRows(G.RowCount() - 1, 1); }},
      {"RemoveRowsWithControls", [](TQvStringGrid& G) { Data(G).RemoveRowsWithControls(G.RowCount() - 1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(4, 8);
    TQvStringGrid& g = *s.grid;
    g.SetFixedCols(0);
    Name(g);
    g.Navigation()->SetAllowDeleteRow(true);
    Data(g).AddNode(1, 3);
    g.MoveColRow(1, 7, true, true);
    ASSERT_EQ(g.Row(), 7);
    c.remove(g);
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Row(), 6);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(Column(g, 1), (Names{"r1", "r2", "r3", "r4", "r5", "r6"}));
  }
}

// With column 1 hidden, the header of real column 2 (displayed 1) sorts up, down and back; the
// sort column and OnClickSort name the real column. With IndexShow the same column is sorted.
TEST(CombinedState, HeaderClicksWithAHiddenColumnSortTheClickedColumnUpDownAndBack) {
  for (const bool index : {false, true}) {
    SCOPED_TRACE(index ? "IndexShow" : "one column");
    MouseStage s(5, 6);
    TQvStringGrid& g = *s.grid;
    TSortSettings& ss = *g.SortSettings();
    ss.SetShow(true);
    ss.SetUndoSort(true);
    ss.SetIndexShow(index);
    const Names start{"c", "a", "e", "b", "d"};
    for (int r = 1; r < 6; ++r) {
      g.SetCells(1, r, std::string(1, static_cast<char>('f' - r)));  // e d c b a: a different order
      g.SetCells(2, r, start[static_cast<std::size_t>(r - 1)]);
    }
    std::vector<int> clicked;
    g.OnClickSort = [&](TObject*, int ACol) { clicked.push_back(ACol); };
    g.HideColumn(1);
    s.Click(s.Middle(1, 0));
    EXPECT_EQ(Column(g, 2), (Names{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(ss.Column(), 2);
    s.Click(s.Middle(1, 0));
    EXPECT_EQ(Column(g, 2), (Names{"e", "d", "c", "b", "a"}));
    if (!index) {
      s.Click(s.Middle(1, 0));
      EXPECT_EQ(Column(g, 2), start);
      EXPECT_EQ(ss.Column(), -1);
      EXPECT_EQ(clicked, (std::vector<int>{2, 2, -1}));
    } else {
      EXPECT_EQ(clicked, (std::vector<int>{2, 2}));
    }
  }
}

// A control placed in a cell of a column that is then hidden hides; shown again the column takes
// it back to its cell, also after the list is built anew.
TEST(CombinedState, AControlInAHiddenColumnHidesAndComesBackToItsCell) {
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuilt" : "placed");
    MouseStage s(5, 6);
    TQvStringGrid& g = *s.grid;
    auto* edit = new TEdit(s.form.get());
    edit->SetParent(&g);
    g.CellControls()->AddControl(2, 2, edit);
    g.UpdateCellControls(false);
    ASSERT_TRUE(edit->Visible());
    g.HideColumn(2);
    if (rebuild) g.UpdateCellControls(false);
    EXPECT_FALSE(edit->Visible());
    g.HideColumn(1);
    g.UnHideColumn(2);
    // Column 1 still hidden: real column 2 is displayed at 1.
    const TRect cell = g.CellRect(1, 2);
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(edit->Left(), cell.Left);
    EXPECT_EQ(edit->Top(), cell.Top);
  }
}

// Moving a column right of a hidden one reports the real columns.
TEST(CombinedState, OnColumnMovedNamesRealColumnsRightOfAHiddenColumn) {
  MouseStage s(6, 4);
  TQvStringGrid& g = *s.grid;
  for (int c = 0; c < 6; ++c) g.SetCells(c, 0, "H" + std::to_string(c));
  std::vector<int> moved;
  g.OnColumnMoved = [&](TObject*, int From, int To) {
    moved.push_back(From);
    moved.push_back(To);
  };
  g.HideColumn(1);
  g.MoveColumn(2, 4);  // displayed 2..4 are real 3..5
  EXPECT_EQ(moved, (std::vector<int>{3, 5}));
  EXPECT_EQ(g.Cells(5, 0), "H3");
}

// Switching a shown floating footer to the last-row style makes the last row a fixed footer at
// once: a sort leaves it where it is.
TEST(CombinedState, AShownFooterSwitchedToTheLastRowStyleIsAFixedFooterAtOnce) {
  MouseStage s(4, 6);
  TQvStringGrid& g = *s.grid;
  TFloatingFooter& footer = *g.FloatingFooter();
  footer.SetFooterStyle(fsColumnPreview);
  footer.SetVisible(true);
  EXPECT_EQ(g.FixedFooters(), 0);
  footer.SetFooterStyle(fsFixedLastRow);
  EXPECT_EQ(g.FixedFooters(), 1);
  const int last = g.RowCount() - 1;
  for (int r = 1; r < last; ++r) g.SetCells(1, r, std::string(1, static_cast<char>('z' - r)));
  g.SetCells(1, last, "0 total");
  Data(g).SortByColumn(1);
  EXPECT_EQ(g.Cells(1, last), "0 total");
  footer.SetFooterStyle(fsColumnPreview);
  EXPECT_EQ(g.FixedFooters(), 0);
}

// With HotmailRowSelect a click on the row check box in column 0 selects the row and a second
// click takes it out again; the box in the header row selects every row and then none. A row
// hidden above changes nothing about which row the user gets.
TEST(CombinedState, ARowCheckBoxClickSelectsTheClickedRowAndTheHeaderBoxEveryRow) {
  for (const bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "persistent" : "not persistent");
    MouseStage s(4, 8);
    TQvStringGrid& g = *s.grid;
    Name(g);
    g.MouseActions()->SetHotmailRowSelect(true);
    g.MouseActions()->SetRowSelectPersistent(persistent);
    Data(g).HideRows(1, 1);
    std::vector<std::string> clicks;
    g.OnCheckBoxClick = [&](TObject*, int ACol, int ARow, bool State) {
      clicks.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + (State ? " on" : " off"));
    };
    auto selected = [&] {
      Names v;
      for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        if (g.GetRowSelected(g.DisplToSelectionRow(r))) v.push_back(g.Cells(1, r));
      return v;
    };
    struct Step {
      int row;  // displayed row clicked in column 0
      Names selected;
    };
    const Step steps[] = {
        {3, {"r4"}},
        {5, {"r4", "r6"}},
        {3, {"r6"}},
        {0, {"r2", "r3", "r4", "r5", "r6", "r7"}},
        {0, {}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE("row " + std::to_string(step.row));
      s.Click(s.Middle(0, step.row));
      EXPECT_EQ(selected(), step.selected);
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"0,3 on", "0,5 on", "0,3 off", "0,0 on", "0,0 off"}));
  }
}

// Setting a check box's state repaints the box the user sees at that displayed row, read from
// the window's pixels with a row hidden above it (the row the real numbering would name shows
// the same box as before and tells nothing).
TEST(CombinedState, ASetCheckBoxStateRepaintsItsOwnRowWithARowHiddenAbove) {
  struct Case {
    const char* what;
    TCellType kind;
    std::function<void(TQvStringGrid&, int ACol, int ARow)> check;
  };
  const Case cases[] = {
      {"plain box", ctCheckBox, [](TQvStringGrid& G, int C, int R) { G.SetCheckBoxState(C, R, true); }},
      {"tri-state box", ctTriStateCheckBox, [](TQvStringGrid& G, int C, int R) { G.SetCheckBoxState(C, R, true); }},
      {"tri-state box by its state", ctTriStateCheckBox,
       [](TQvStringGrid& G, int C, int R) { G.SetTriStateCheckBoxState(C, R, cbChecked); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(4, 8);
    TQvStringGrid& g = *s.grid;
    g.SetColor(clWhite);
    for (int r = 1; r < g.RowCount(); ++r) g.NewCellGraphic(2, r)->SetCellType(c.kind);
    Data(g).HideRows(1, 1);
    g.Invalidate();
    Application->ProcessMessages();
    const ShownPicture before(&g);
    c.check(g, 2, 3);
    Application->ProcessMessages();
    const ShownPicture after(&g);
    auto changed = [&](int ARow) {
      const TRect cell = g.CellRect(2, ARow);
      int n = 0;
      for (int y = cell.Top; y < cell.Bottom; ++y)
        for (int x = cell.Left; x < cell.Right; ++x) n += after.Pixel(x, y) != before.Pixel(x, y);
      return n;
    };
    EXPECT_GT(changed(3), 0);
    for (const int row : {1, 2, 4}) EXPECT_EQ(changed(row), 0) << row;
    // The window shows what the grid paints now.
    const ControlPicture painted(&g);
    const TRect cell = g.CellRect(2, 3);
    int stale = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = cell.Left; x < cell.Right; ++x) stale += after.Pixel(x, y) != painted.Pixel(x, y);
    EXPECT_EQ(stale, 0);
  }
}

// The node column moved away from column 0 and another column moved there: the nodes go with their
// column, fold and open their rows, and every cell keeps its row, whether the node was folded
// during the move or not.
TEST(CombinedState, MovingTheNodeColumnKeepsTheNodesAndTheirRows) {
  for (const bool contracted : {false, true}) {
    SCOPED_TRACE(contracted ? "contracted" : "expanded");
    MouseStage s(5, 8);
    TQvStringGrid& g = *s.grid;
    g.SetFixedCols(0);
    NameCells(g);
    Data(g).AddNode(1, 3);
    if (contracted) Data(g).ContractNode(1);
    g.MoveColumn(0, 2);
    EXPECT_TRUE(g.IsNodeRow(1));
    Data(g).ExpandNode(1);
    EXPECT_EQ(g.RowCount(), 8);
    Data(g).ContractNode(1);
    EXPECT_EQ(g.RowCount(), 6);
    Data(g).ExpandNode(1);
    for (int r = 2; r < 8; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(g.Cells(0, r), "1:" + std::to_string(r));
      EXPECT_EQ(g.Cells(2, r), "0:" + std::to_string(r));
      EXPECT_EQ(g.Cells(3, r), "3:" + std::to_string(r));
    }
    g.MoveColumn(3, 0);
    Data(g).ContractNode(1);
    Data(g).ExpandNode(1);
    for (int r = 2; r < 8; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(g.Cells(0, r), "3:" + std::to_string(r));
      EXPECT_EQ(g.Cells(1, r), "1:" + std::to_string(r));
    }
  }
}

// A narrow-down over one column of a grouped grid shows the matching row, and taking the text away
// gives every row back, group rows included; ungrouping then leaves every data row.
TEST(CombinedState, ANarrowDownOnAGroupedGridGivesEveryRowBack) {
  MouseStage s(4, 9);
  TQvStringGrid& g = *s.grid;
  for (int r = 1; r < 9; ++r) {
    g.SetCells(1, r, r % 2 ? "odd" : "even");
    g.SetCells(2, r, "n" + std::to_string(r));
    g.SetCells(3, r, "m" + std::to_string(r));
  }
  Data(g).Group(1);
  const int rows = g.RowCount();
  std::vector<Names> all;
  for (int c = 0; c < g.ColCount(); ++c) all.push_back(Column(g, c));
  Data(g).NarrowDownFilter("n3", 0, 1);
  int shown = 0;
  for (int r = 1; r < g.RowCount(); ++r) shown += g.Cells(1, r) == "n3";
  EXPECT_EQ(shown, 1);
  Data(g).NarrowDownFilter("", 0, 1);
  EXPECT_EQ(g.RowCount(), rows);
  for (int c = 0; c < g.ColCount(); ++c) EXPECT_EQ(Column(g, c), all[static_cast<std::size_t>(c)]) << c;
  Data(g).UnGroup();
  EXPECT_EQ(g.RowCount(), 9);
  Names ns;
  for (int r = 1; r < 9; ++r) ns.push_back(g.Cells(2, r));
  std::sort(ns.begin(), ns.end());
  EXPECT_EQ(ns, (Names{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}));
}

// A search footer narrowing down on its search column, with the grid grouped by column 2: the
// typed text is matched in the column the user named, whether named before the grouping or while
// grouped, and ungrouping names that column again. A grouped-out search column searches every
// column while it is out. Columns: 1 "k3", 2 "odd"/"even", 3 "n3", 4 "m3".
TEST(CombinedState, TheSearchColumnFollowsItsColumnThroughGrouping) {
  struct Case {
    const char* what;
    int before;  // set before grouping (-1: none)
    int during;  // set while grouped (-1: none)
    int grouped; // read while grouped
    const char* typed;
    int after;   // read after ungrouping
  };
  const Case cases[] = {
      {"right of the grouped column", 3, -1, 2, "n3", 3},
      {"set while grouped", -1, 2, 2, "n3", 3},
      {"the grouped column", 2, -1, -1, "n3", 2},
      {"left of the grouped column", 1, -1, 1, "k3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(5, 9);
    TQvStringGrid& g = *s.grid;
    for (int r = 1; r < 9; ++r) {
      g.SetCells(1, r, "k" + std::to_string(r));
      g.SetCells(2, r, r % 2 ? "odd" : "even");
      g.SetCells(3, r, "n" + std::to_string(r));
      g.SetCells(4, r, "m" + std::to_string(r));
    }
    TSearchFooter& footer = *g.SearchFooter();
    footer.SetSearchType(stNarrowDown);
    footer.SetVisible(true);
    Application->ProcessMessages();
    if (c.before >= 0) footer.SetSearchColumn(c.before);
    Data(g).Group(2);
    if (c.during >= 0) footer.SetSearchColumn(c.during);
    EXPECT_EQ(footer.SearchColumn(), c.grouped);
    g.SearchPanel()->EditControl()->SetText(c.typed);
    Application->ProcessMessages();
    Names shown;
    for (int r = 1; r < g.RowCount(); ++r)
      if (!g.IsNodeRow(r)) shown.push_back(g.Cells(1, r) + " " + g.Cells(2, r));
    EXPECT_EQ(shown, (Names{"k3 n3"}));
    g.SearchPanel()->EditControl()->SetText("");
    Application->ProcessMessages();
    Data(g).UnGroup();
    EXPECT_EQ(footer.SearchColumn(), c.after);
  }
}

namespace {
// Each data row's name, enabled and modified state, by real row with every hidden row shown.
Names RowStates(TQvStringGrid& G) {
  Names v;
  for (int r = G.FixedRows(); r < G.RowCount(); ++r) {
    const int real = G.DisplToRealRow(r);
    v.push_back(G.Cells(1, r) + (G.GetRowEnabled(real) ? "" : " off") + (G.GetRowModified(real) ? " mod" : ""));
  }
  return v;
}
}  // namespace

// Tab on the last shown cell appends a row while the grid's last row is hidden: the hidden row
// keeps its place and flags, the new row comes after it with none.
TEST(CombinedState, TabAppendsARowPastAHiddenLastRow) {
  MouseStage s(3, 8);
  TQvStringGrid& g = *s.grid;
  Name(g);
  g.ShowModified()->SetEnabled(true);
  g.SetOptions(g.Options() | goEditing | goTabs);
  g.Navigation()->SetAdvanceInsert(true);
  g.SetRowEnabled(7, false);
  g.SetRowModified(6, true);
  Data(g).HideRows(7, 7);
  g.MoveColRow(2, g.RowCount() - 1, true, true);
  ASSERT_EQ(g.Cells(1, g.Row()), "r6");
  SendKey(&g, VK_TAB);
  ASSERT_EQ(g.RowCount(), 8);
  EXPECT_EQ(g.Row(), 7);
  g.SetCells(1, 7, "new");
  Data(g).UnHideRows(7, 7);
  EXPECT_EQ(RowStates(g), (Names{"r1", "r2", "r3", "r4", "r5", "r6 mod", "r7 off", "new"}));
}

// A text dropped with OleInsertRows onto a row with rows hidden above inserts its rows before the
// row the user dropped on; the rows' flags stay with their rows (the dropped ones are written, so
// modified).
TEST(CombinedState, ADroppedTextInsertsItsRowsWhereDroppedWithRowsHiddenAbove) {
  RegisterDragFormats();
  MouseStage s(3, 9);
  TQvStringGrid& g = *s.grid;
  Name(g);
  g.ShowModified()->SetEnabled(true);
  g.SetOptions(g.Options() | goEditing);
  g.DragDropSettings()->SetOleDropTarget(true);
  g.DragDropSettings()->SetOleInsertRows(true);
  g.SetRowEnabled(6, false);
  g.SetRowModified(5, true);
  Data(g).HideRows(2, 3);
  ASSERT_EQ(g.Cells(1, 3), "r5");
  QMimeData mime;
  mime.setText("A\r\nB");
  const TRect cell = g.CellRect(1, 3);
  const QPoint p((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(p, possible, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.Widget(), &enter);
  QDragMoveEvent move(p, possible, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.Widget(), &move);
  QDropEvent drop(QPointF(p), possible, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(g.Widget(), &drop);
  Data(g).UnHideRows(2, 3);
  EXPECT_EQ(RowStates(g), (Names{"r1", "r2", "r3", "r4", "A mod", "B mod", "r5 mod", "r6 off", "r7", "r8"}));
}

// A grid grouped down to its node column alone (a fixed column or none, and the grouped column):
// Delete on a group row removes that group's header and keeps the current cell on the row the user
// pointed at, now the row that moved up into its place, not on the first data row.
TEST(CombinedState, DeleteOnAGroupRowOfAGridGroupedDownToItsNodeColumnKeepsTheCurrentRow) {
  struct Case {
    const char* what;
    int fixedCols;
  };
  const Case cases[] = {{"a fixed column", 1}, {"no fixed column", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(c.fixedCols + 2, 9);
    TQvStringGrid& g = *s.grid;
    g.SetFixedCols(c.fixedCols);
    const int key = c.fixedCols, value = c.fixedCols + 1;
    for (int r = 1; r < 9; ++r) {
      g.SetCells(key, r, r <= 4 ? "a" : "b");
      g.SetCells(value, r, "v" + std::to_string(r));
    }
    g.Navigation()->SetAllowDeleteRow(true);
    Data(g).Group(key);
    ASSERT_EQ(g.ColCount(), c.fixedCols + 1);
    // The second group's header row.
    int header = -1;
    for (int r = g.FixedRows() + 1; r < g.RowCount() && header < 0; ++r)
      if (g.IsNodeRow(r)) header = r;
    ASSERT_GT(header, 1);
    g.MoveColRow(c.fixedCols, header, true, true);
    ASSERT_EQ(g.Row(), header);
    const int rows = g.RowCount();
    SendKey(&g, VK_DELETE);
    ASSERT_EQ(g.RowCount(), rows - 1);
    EXPECT_EQ(g.Row(), header);
  }
}

namespace {

// Column 3 of the given rows reads "out"; a filter level on it hides them.
void FilterAway(TQvStringGrid& G, std::initializer_list<int> Rows) {
  for (const int r : Rows) G.SetCells(3, r, "out");
  TFilterData* f = G.Filter()->Add();
  f->SetColumn(3);
  f->SetCondition("!out");
  Data(G).SetFilterActive(true);
}

// Rows 2 and 3 leave the shown rows, so that displayed row 3 is real row 5.
struct HideAbove {
  const char* what;
  std::function<void(TQvStringGrid&)> hide, show;
};

const HideAbove kHideAbove[] = {
    {"HideRows", [](TQvStringGrid& G) { Data(G).HideRows(2, 3); },
     [](TQvStringGrid& G) { Data(G).UnHideRows(2, 3); }},
    {"a filter level", [](TQvStringGrid& G) { FilterAway(G, {2, 3}); },
     [](TQvStringGrid& G) { Data(G).RemoveAllFilters(); }},
    {"a contracted node", [](TQvStringGrid& G) { Data(G).AddNode(1, 3); Data(G).ContractNode(1); },
     [](TQvStringGrid& G) { Data(G).ExpandNode(1); }},
};

}  // namespace

// The Delete key on displayed row 3 while real rows 2 and 3 are hidden, however they are hidden,
// removes real row 5 alone; once they show again every other row is there, and the current cell
// stays on the row that moved up into the removed one's place.
TEST(CombinedState, TheDeleteKeyRemovesTheShownRowWhateverHidesTheRowsAbove) {
  for (const HideAbove& h : kHideAbove) {
    SCOPED_TRACE(h.what);
    MouseStage s(4, 10);
    TQvStringGrid& g = *s.grid;
    Name(g);
    g.Navigation()->SetAllowDeleteRow(true);
    h.hide(g);
    ASSERT_EQ(g.Cells(1, 3), "r5");
    g.MoveColRow(1, 3, true, true);
    SendKey(&g, VK_DELETE);
    EXPECT_EQ(g.Cells(1, g.Row()), "r6");
    h.show(g);
    EXPECT_EQ(Column(g, 1), (Names{"r1", "r2", "r3", "r4", "r6", "r7", "r8", "r9"}));
  }
}

// The modified bar and the disabled colour read from the pixels, with the rows above hidden
// (HideRows, a filter level, a contracted node): each is painted on its own row, and both stay
// with their rows when the rows above show again.
TEST(CombinedState, ModifiedAndDisabledRowsArePaintedWhereTheyStandWithRowsHiddenAbove) {
  for (const HideAbove& h : kHideAbove) {
    SCOPED_TRACE(h.what);
    MouseStage s(4, 9);
    TQvStringGrid& g = *s.grid;
    g.SetColor(clWhite);
    Name(g);
    g.ShowModified()->SetEnabled(true);
    g.ShowModified()->SetColor(clRed);
    g.DisabledFontColor = clBlue;
    g.SetOptions(g.Options() | goEditing);
    h.hide(g);
    ASSERT_EQ(g.Cells(1, 3), "r5");
    g.SetRowEnabled(6, false);  // displayed 4
    g.MoveColRow(1, 3, true, true);
    Press(g, Qt::Key_X, "X");
    Press(g, Qt::Key_Return, "\r");
    ASSERT_EQ(g.Cells(1, 3), "X");
    g.Invalidate();
    const ControlPicture p(&g);
    for (int row = 1; row < g.RowCount(); ++row) {
      SCOPED_TRACE("displayed row " + std::to_string(row));
      const TRect bar = g.CellRect(0, row);
      EXPECT_EQ(CountNear(p, TRect{bar.Right - 4, bar.Top, bar.Right, bar.Bottom}, clRed, 20) > 0, row == 3);
      EXPECT_EQ(CountNear(p, g.CellRect(1, row), clBlue, 80) > 0, row == 4);
    }
    h.show(g);
    for (int r = 1; r < g.RowCount(); ++r) {
      SCOPED_TRACE("real row " + std::to_string(r));
      EXPECT_EQ(g.GetRowModified(r), r == 5);
      EXPECT_EQ(g.GetRowEnabled(r), r != 6);
    }
    EXPECT_EQ(g.Cells(1, 6), "r6");
  }
}

// A disabled row that a filter hides and gives back is still disabled, and the Down key steps
// over it with rows hidden above it: from real row 4 (displayed 2) past disabled real row 5 to
// real row 6.
TEST(CombinedState, ADisabledRowStaysDisabledThroughAFilterAndTheKeysStepOverIt) {
  MouseStage s(4, 9);
  TQvStringGrid& g = *s.grid;
  Name(g);
  g.SetRowEnabled(5, false);
  FilterAway(g, {2, 5});
  EXPECT_FALSE(g.GetRowEnabled(5));
  Data(g).RemoveAllFilters();
  EXPECT_FALSE(g.GetRowEnabled(5));
  for (int r = 1; r < g.RowCount(); ++r) EXPECT_EQ(g.GetRowEnabled(r), r != 5) << r;
  FilterAway(g, {2, 3});
  ASSERT_EQ(g.Cells(1, 2), "r4");
  g.MoveColRow(1, 2, true, true);
  SendKey(&g, VK_DOWN);
  EXPECT_EQ(g.Cells(1, g.Row()), "r6");
  SendKey(&g, VK_UP);
  EXPECT_EQ(g.Cells(1, g.Row()), "r4");
  // State set on rows while the filter hides them is theirs when they come back.
  g.SetRowEnabled(3, false);
  g.SetRowModified(2, true);
  EXPECT_EQ(g.Cells(1, g.Row()), "r4");
  Data(g).RemoveAllFilters();
  EXPECT_FALSE(g.GetRowEnabled(3));
  EXPECT_TRUE(g.GetRowModified(2));
  EXPECT_TRUE(g.GetRowEnabled(2));
  EXPECT_FALSE(g.GetRowModified(3));
}

// Header clicks on a column with two hidden columns left of it, or with a column moved and one
// hidden: the clicked column sorts up, down and back, and the sort column names it.
TEST(CombinedState, HeaderClicksSortTheClickedColumnPastHiddenAndMovedColumns) {
  struct Case {
    const char* what;
    std::function<void(TQvStringGrid&)> shape;
    int shownAt;  // where the data column is displayed
    int real;     // its real column then
  };
  const Case cases[] = {
      {"two hidden columns left", [](TQvStringGrid& G) { G.HideColumn(1); G.HideColumn(2); }, 1, 3},
      {"moved left past a hidden one",
       [](TQvStringGrid& G) { G.HideColumn(2); G.MoveColumn(2, 1); }, 1, 1},
      {"hidden then moved right",
       [](TQvStringGrid& G) { G.HideColumn(1); G.MoveColumn(2, 3); }, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(6, 6);
    TQvStringGrid& g = *s.grid;
    TSortSettings& ss = *g.SortSettings();
    ss.SetShow(true);
    ss.SetUndoSort(true);
    const Names start{"c", "a", "e", "b", "d"};
    for (int r = 1; r < 6; ++r) {
      for (int col = 1; col < 6; ++col) g.SetCells(col, r, std::string(1, static_cast<char>('f' - r)));
      g.SetCells(3, r, start[static_cast<std::size_t>(r - 1)]);
    }
    c.shape(g);
    ASSERT_EQ(Column(g, c.real), start);
    s.Click(s.Middle(c.shownAt, 0));
    EXPECT_EQ(Column(g, c.real), (Names{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(ss.Column(), c.real);
    s.Click(s.Middle(c.shownAt, 0));
    EXPECT_EQ(Column(g, c.real), (Names{"e", "d", "c", "b", "a"}));
    s.Click(s.Middle(c.shownAt, 0));
    EXPECT_EQ(Column(g, c.real), start);
    EXPECT_EQ(ss.Column(), -1);
  }
}

// Rows hidden (HideRows, a filter level, a contracted node) while the shown rows are sorted by a
// header click, the click taken back, and the rows inserted and removed by the keys: every row's
// modified mark and disabled flag stay with it, hidden rows' included, and the hidden rows come
// back at their places.
TEST(CombinedState, RowStateFollowsItsRowThroughSortsAndKeysWhileRowsAreHidden) {
  for (const HideAbove& h : kHideAbove) {
    SCOPED_TRACE(h.what);
    MouseStage s(4, 9);
    TQvStringGrid& g = *s.grid;
    Name(g);
    g.ShowModified()->SetEnabled(true);
    TSortSettings& ss = *g.SortSettings();
    ss.SetShow(true);
    ss.SetUndoSort(true);
    g.Navigation()->SetAllowDeleteRow(true);
    g.Navigation()->SetAllowInsertRow(true);
    g.SetRowModified(3, true);  // hidden
    g.SetRowEnabled(2, false);  // hidden
    g.SetRowModified(5, true);
    g.SetRowEnabled(7, false);
    h.hide(g);
    ASSERT_EQ(g.Cells(1, 3), "r5");
    // Column 2 holds h o v c j q x e: the shown rows r1 r4..r8 sort to r4 r8 r1 r5 r6 r7. A grid
    // with nodes sorts within its expanded nodes only, so that part is left to the node tests.
    const bool nodes = std::string(h.what) == "a contracted node";
    if (!nodes) {
      s.Click(s.Middle(2, 0));
      EXPECT_EQ(Column(g, 1), (Names{"r4", "r8", "r1", "r5", "r6", "r7"}));
      h.show(g);
      EXPECT_EQ(RowStates(g), (Names{"r4", "r2 off", "r3 mod", "r8", "r1", "r5 mod", "r6", "r7 off"}))
          << "after the sort";
      h.hide(g);
      s.Click(s.Middle(2, 0));
      s.Click(s.Middle(2, 0));
    }
    h.show(g);
    EXPECT_EQ(RowStates(g), (Names{"r1", "r2 off", "r3 mod", "r4", "r5 mod", "r6", "r7 off", "r8"}))
        << "after the sort was taken back";
    h.hide(g);
    g.MoveColRow(1, 2, true, true);  // r4
    SendKey(&g, VK_DELETE);
    g.MoveColRow(1, 3, true, true);  // r6
    SendKey(&g, VK_INSERT);
    h.show(g);
    EXPECT_EQ(RowStates(g), (Names{"r1", "r2 off", "r3 mod", "r5 mod", "", "r6", "r7 off", "r8"}))
        << "after Delete and Insert";
  }
}

// In a grid that scrolls, with real rows 2 and 3 hidden and the disjunct row selection on: the
// Delete key (or RemoveRows) on a row in the middle of the view removes that row alone, the Insert
// key puts an empty row there; the view stays where it was (a filter switched off and on for the
// step included), the current cell stays on the row that took the place (the row that moved up,
// the new row) with the selection rectangle on it alone, and the selected rows stay selected,
// hidden ones included.
TEST(CombinedState, RowsRemovedAndInsertedKeepTheViewCurrentRowAndSelectionWithRowsHidden) {
  enum Step { DeleteKey, RemoveRows, InsertKey };
  for (const Step step : {DeleteKey, RemoveRows, InsertKey}) {
    for (const HideAbove& h : kHideAbove) {
      SCOPED_TRACE(std::string(h.what) + (step == DeleteKey ? ", the Delete key" : step == RemoveRows ? ", RemoveRows" : ", the Insert key"));
      MouseStage s(4, 40);
      TQvStringGrid& g = *s.grid;
      Name(g);
      g.Navigation()->SetAllowDeleteRow(true);
      g.Navigation()->SetAllowInsertRow(true);
      g.MouseActions()->SetDisjunctRowSelect(true);
      g.MouseActions()->SetRowSelectPersistent(true);
      g.SetRowSelected(3, true);   // hidden
      g.SetRowSelected(20, true);  // shown
      h.hide(g);
      ASSERT_EQ(g.Cells(1, 3), "r5");
      g.SetTopRow(10);
      g.MoveColRow(1, 15, true, false);
      ASSERT_EQ(g.Cells(1, 15), "r17");
      ASSERT_EQ(g.TopRow(), 10);
      if (step == DeleteKey) SendKey(&g, VK_DELETE);
      else if (step == RemoveRows) Data(g).RemoveRows(15, 1);
      else SendKey(&g, VK_INSERT);
      EXPECT_EQ(g.TopRow(), 10);
      EXPECT_EQ(g.Row(), 15);
      EXPECT_EQ(g.Cells(1, 15), step == InsertKey ? "" : "r18");
      EXPECT_EQ(g.Selection().Top, 15);
      EXPECT_EQ(g.Selection().Bottom, 15);
      h.show(g);
      Names selected;
      for (int r = 1; r < g.RowCount(); ++r)
        if (g.GetRowSelected(r)) selected.push_back(g.Cells(1, r));
      EXPECT_EQ(selected, (Names{"r3", "r20"}));
      EXPECT_EQ(g.RowCount(), step == InsertKey ? 41 : 39);
    }
  }
}

namespace {
// On displayed cells: X typed into 1,3, "p" pasted into 2,4 and 3,2 cut (cleared); the undo
// records of cells as "column,row old>new".
Names TypePasteAndCut(TQvStringGrid& G, TQvGridUndoRedo& Undo) {
  G.MoveColRow(1, 3, true, true);
  Press(G, Qt::Key_X, "X");
  Press(G, Qt::Key_Return, "\r");
  SetClipboardText("p");
  G.SetSelection(TGridRect{2, 4, 2, 4});
  Data(G).PasteFromClipboard();
  G.Navigation()->SetClipboardCutAction(caClear);
  G.SetSelection(TGridRect{3, 2, 3, 2});
  Data(G).CutSelectionToClipboard();
  Names records;
  for (int i = 0; i < Undo.Items().Count(); ++i) {
    const TUndoRedoItem& it = *Undo.Items().Items(i);
    if (it.Row() >= 0)
      records.push_back(std::to_string(it.Col()) + "," + std::to_string(it.Row()) + " " + it.OrigValue() + ">" +
                        it.Value());
  }
  return records;
}
}  // namespace

// With rows hidden above (HideRows, a filter level, a contracted node) the undo recorder gets the
// real row of each changed cell, as the check boxes give it: a typed text on displayed row 3 (real
// 5), a pasted one on displayed row 4 (real 6) and a cut cell on displayed row 2 (real 4), each
// with the text the cell had, so an application playing the records back writes the right rows.
TEST(CombinedState, UndoRecordsNameTheRealRowWithRowsHiddenAbove) {
  for (const HideAbove& h : kHideAbove) {
    SCOPED_TRACE(h.what);
    MouseStage s(4, 9);
    TQvStringGrid& g = *s.grid;
    NameCells(g);
    g.SetOptions(g.Options() | goEditing);
    TQvGridUndoRedo undo(nullptr);
    g.SetUndoRedo(&undo);
    h.hide(g);
    ASSERT_EQ(g.Cells(1, 3), "1:5");
    const Names records = TypePasteAndCut(g, undo);
    EXPECT_EQ(g.Cells(1, 3), "X");
    EXPECT_EQ(g.Cells(2, 4), "p");
    EXPECT_EQ(g.Cells(3, 2), "");
    EXPECT_EQ(records, (Names{"1,5 1:5>X", "2,6 2:6>p", "3,4 3:4>"}));
    g.SetUndoRedo(nullptr);
  }
}

// With a column hidden left of the changed cells the undo records name their real columns: a typed
// text in displayed column 1 (real 2), a pasted one in displayed column 2 (real 3) and a cut cell
// in displayed column 3 (real 4).
TEST(CombinedState, UndoRecordsNameTheRealColumnWithAColumnHiddenLeft) {
  MouseStage s(5, 6);
  TQvStringGrid& g = *s.grid;
  NameCells(g);
  g.SetOptions(g.Options() | goEditing);
  TQvGridUndoRedo undo(nullptr);
  g.SetUndoRedo(&undo);
  g.HideColumn(1);
  const Names records = TypePasteAndCut(g, undo);
  EXPECT_EQ(g.GetPlainCell(2, 3), "X");
  EXPECT_EQ(g.GetPlainCell(3, 4), "p");
  EXPECT_EQ(g.GetPlainCell(4, 2), "");
  EXPECT_EQ(records, (Names{"2,3 2:3>X", "3,4 3:4>p", "4,2 4:2>"}));
  g.SetUndoRedo(nullptr);
}

// Every data row out of sight, hidden or removed while others are hidden, leaves the header row
// alone in the grid; once rows come back it is the header again: fixed, and left where it is by a
// sort.
TEST(CombinedState, TheHeaderRowStaysFixedThroughATimeWithNoDataRowShown) {
  struct Case {
    const char* what;
    std::function<void(TQvStringGrid&)> empty, back;
  };
  const Case cases[] = {
      {"every data row hidden", [](TQvStringGrid& G) { Data(G).HideRows(1, 8); },
       [](TQvStringGrid& G) { Data(G).UnHideRows(1, 8); }},
      {"the shown rows removed while the others are hidden",
       [](TQvStringGrid& G) {
         Data(G).HideRows(1, 6);
         Data(G).RemoveRows(1, 2);
       },
       [](TQvStringGrid& G) { Data(G).UnHideRows(1, 6); }},
      {"every data row removed, then rows added", [](TQvStringGrid& G) { Data(G).RemoveRows(1, 8); },
       [](TQvStringGrid& G) {
         for (int i = 0; i < 3; ++i) {
           G.AddRow();
           G.SetCells(1, G.RowCount() - 1, "n" + std::to_string(i));
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(4, 9);
    TQvStringGrid& g = *s.grid;
    Name(g);
    g.SetCells(1, 0, "header");
    c.empty(g);
    EXPECT_EQ(g.RowCount(), 1);
    c.back(g);
    EXPECT_EQ(g.FixedRows(), 1);
    Data(g).SortByColumn(1);
    EXPECT_EQ(g.Cells(1, 0), "header");
    EXPECT_GT(g.RowCount(), 1);
    for (int r = 1; r < g.RowCount(); ++r) EXPECT_NE(g.Cells(1, r), "header") << r;
  }
}

// The header check box with CheckAllCheck sets the boxes of its real column in the rows the user
// sees: with a column hidden before it the click reaches the box's own column, and a row a filter
// level or a contracted node holds keeps its box, also once it is back.
TEST(CombinedState, TheHeaderCheckBoxSetsItsOwnColumnInTheShownRowsOnly) {
  const struct {
    const char* what;
    int shownCol;
    std::function<void(TQvStringGrid&)> away, back;
    std::vector<int> untouched;  // real rows
  } cases[] = {
      {"a column hidden before it", 2, [](TQvStringGrid& G) { G.HideColumn(2); },
       [](TQvStringGrid& G) { G.UnHideColumn(2); }, {}},
      {"a filtered row", 3,
       [](TQvStringGrid& G) {
         G.SetCells(4, 3, "out");
         TFilterData* f = G.Filter()->Add();
         f->SetColumn(4);
         f->SetCondition("!out");
         Data(G).SetFilterActive(true);
       },
       [](TQvStringGrid& G) { Data(G).RemoveAllFilters(); }, {3}},
      {"a contracted node", 3,
       [](TQvStringGrid& G) {
         Data(G).AddNode(2, 3);
         Data(G).ContractNode(2);
       },
       [](TQvStringGrid& G) { Data(G).ExpandNode(2); }, {3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MouseStage s(5, 8);
    TQvStringGrid& g = *s.grid;
    g.SetOptions(g.Options() | goEditing);
    g.MouseActions()->SetCheckAllCheck(true);
    for (int r = 0; r < g.RowCount(); ++r) {
      g.SetCells(1, r, "r" + std::to_string(r));
      g.NewCellGraphic(3, r)->SetCellType(ctCheckBox);
    }
    c.away(g);
    s.Click(s.Middle(c.shownCol, 0));
    c.back(g);
    ASSERT_EQ(g.RowCount(), 8);
    for (int r = 1; r < g.RowCount(); ++r) {
      ASSERT_EQ(g.Cells(1, r), "r" + std::to_string(r));
      bool state = false;
      g.GetCheckBoxState(3, r, state);
      EXPECT_EQ(state, std::count(c.untouched.begin(), c.untouched.end(), r) == 0) << "row " << r;
    }
  }
}
