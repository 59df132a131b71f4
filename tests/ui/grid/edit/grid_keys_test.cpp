// The grid's keys that hand work to its data features, the node rows, the disjunct selection,
// the search footer and the in-cell controls: a grid whose data operations write into a log
// shows which of them ran and in which order.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <set>

#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/search_panel.h"

namespace {

// Callers pass the edges as left, top, right, bottom, so the one cell in column 2, row 3 becomes
// "2,3,2,3". Operations, events and expected lists share this format, which lets them be compared
// as plain strings.
std::string Rect4(int A, int B, int C, int D) {
  return std::to_string(A) + "," + std::to_string(B) + "," + std::to_string(C) + "," + std::to_string(D);
}

// The log of the data operations and the editors of fixed cells and in-cell controls; it outlives
// the grid, whose destruction still hands cells to its data features.
struct CallLog {
  // Data operations, grid overrides and event handlers append here in the order they run, so
  // comparing the whole vector checks the order and also that nothing extra ran.
  std::vector<std::string> calls;
};

// The overrides write an entry and do not call the base class, so a logged cut, clear or filter
// change alters neither cells nor clipboard. The log is held by reference and has to outlive this
// object.
struct LoggingData : TGridDataServices {
  LoggingData(TBaseGrid& Grid, CallLog& Log) : TGridDataServices(&Grid), log(Log) {}
  CallLog& log;
  void Push(const std::string& S) { log.calls.push_back(S); }
  void ExpandNode(int ARow) override { Push("expand " + std::to_string(ARow)); }
  void ContractNode(int ARow) override { Push("contract " + std::to_string(ARow)); }
  void CutSelectionToClipboard() override { Push("cut"); }
  void CopySelectionToClipboard() override { Push("copy"); }
  void PasteFromClipboard() override { Push("paste"); }
  void ClearRect(int L, int T, int R, int B) override { Push("clear " + Rect4(L, T, R, B)); }
  // The entry is the first row and the number of rows, so deleting row 3 alone reads "clear rows
  // 3+1".
  void ClearRows(int ARow, int Count) override {
    Push("clear rows " + std::to_string(ARow) + "+" + std::to_string(Count));
  }
  void SelectCellRange(int L, int T, int R, int B) override { Push("select cells " + Rect4(L, T, R, B)); }
  void SetFilterActive(bool Value) override { Push(Value ? "filter on" : "filter off"); }
};

// Both editor overrides log the request in place of opening anything, so a test that needs a
// visible, focused control editor has to show it itself.
struct LoggingGrid : TQvStringGrid {
  LoggingGrid(TComponent* AOwner, CallLog& Log) : TQvStringGrid(AOwner), log(Log) {}
  CallLog& log;
  // Empty until a test fills it, so no row counts as a node row by default.
  std::set<int> nodeRows;
  // Kept out of the log text because it holds pixel positions; tests compare it with the cell's
  // rectangle or with an earlier control's rectangle.
  TRect lastControlRect{};

  bool IsNodeRow(int ARow) override { return nodeRows.count(ARow) > 0; }
  void ShowFixedCellEditor(int ACol, int ARow, bool FilterRow) override {
    log.calls.push_back("fixed editor " + std::to_string(ACol) + "," + std::to_string(ARow) +
                        (FilterRow ? " filter" : ""));
  }
  // The entry ends in ACol/ARealCol,ARow, so "at 2/2,2" means that column and real column are both
  // 2 in row 2.
  void ShowCellControlEditor(const std::string&, const std::string& Type, const std::string& Id,
                             const std::string& Value, const TRect& R, int ACol, int ARealCol, int ARow) override {
    log.calls.push_back("control " + Type + " " + Id + " " + Value + " at " + std::to_string(ACol) + "/" +
                        std::to_string(ARealCol) + "," + std::to_string(ARow));
    lastControlRect = R;
  }
};

// The grids made while it lives log into it; the data features it registered go with it.
struct LoggingScope : CallLog {
  // MakeLoggingGrid is a plain function and cannot capture a log, so the log reaches it through
  // this pointer. It is returned by reference so that constructor and destructor can assign it. A
  // second scope replaces the value, but grids made earlier keep the reference to their own log.
  static CallLog*& Current() {
    static CallLog* current = nullptr;
    return current;
  }
  // The pointer and the registration both have to be in place before a grid is created, so a scope
  // must be constructed ahead of its grid.
  LoggingScope() {
    Current() = this;
    RegisterGridDataServices([this](TBaseGrid& Grid) { return std::make_unique<LoggingData>(Grid, *this); });
  }
  // The registered factory holds this object's address, so it is withdrawn before the log goes
  // away.
  ~LoggingScope() {
    RegisterGridDataServices(nullptr);
    Current() = nullptr;
  }
  // A copy would have its own log while the factory and the pointer still named the original, so
  // copying is ruled out.
  LoggingScope(const LoggingScope&) = delete;
  LoggingScope& operator=(const LoggingScope&) = delete;
};

// Dereferences the current log without a check: a LoggingScope must be alive whenever a grid is
// made this way.
TQvStringGrid* MakeLoggingGrid(TComponent* AOwner) { return new LoggingGrid(AOwner, *LoggingScope::Current()); }

// 5 columns, 6 rows, one fixed each, editing off; the grid's events log into the same list.
struct KeyStage : LoggingScope, EditStage {
  // Points to the same object as grid, typed so that tests reach nodeRows and lastControlRect. The
  // logged entries themselves are in calls.
  LoggingGrid* log;
  // The order of the base classes matters. LoggingScope is built first, so its log is ready when
  // EditStage calls MakeLoggingGrid, and it is destroyed last, so the grid can still write to the
  // log while it is being destroyed.
  explicit KeyStage(int Rows = 6) : EditStage(5, Rows, MakeLoggingGrid) {
    log = static_cast<LoggingGrid*>(grid);
    grid->SetOptions((grid->Options() & ~goEditing) | goRangeSelect);
    // The handlers below copy this lambda, so they stay valid after the constructor returns. It
    // holds the stage's address, which therefore must not change.
    auto push = [this](const std::string& S) { calls.push_back(S); };
    // This handler and the other asking ones leave their bool argument untouched, so an operation
    // is refused only where a test installs its own handler.
    grid->OnClipboardCut = [push](TObject*, bool&) { push("on cut"); };
    grid->OnClipboardCopy = [push](TObject*, bool&) { push("on copy"); };
    grid->OnClipboardPaste = [push](TObject*, bool&) { push("on paste"); };
    grid->OnClipboardCutDone = [push](TObject*, TGridRect R) { push("cut done " + Rect4(R.Left, R.Top, R.Right, R.Bottom)); };
    grid->OnClipboardCopyDone = [push](TObject*, TGridRect R) { push("copy done " + Rect4(R.Left, R.Top, R.Right, R.Bottom)); };
    grid->OnCanDeleteRow = [push](TObject*, int ARow, bool&) { push("can delete " + std::to_string(ARow)); };
    grid->OnCanInsertRow = [push](TObject*, int ARow, bool&) { push("can insert " + std::to_string(ARow)); };
    grid->OnAutoInsertRow = [push](TObject*, int ARow) { push("inserted " + std::to_string(ARow)); };
    // Key is logged as a number and left unchanged, so the grid goes on handling it: VK_RIGHT
    // gives "key 39".
    grid->OnKeyDown = [push](TObject*, std::uint16_t& Key, TShiftState) { push("key " + std::to_string(Key)); };
  }
};

// One key press on a fresh grid of 6 rows. The list of calls is the complete expected log, and
// rowCount shows whether the grid really gained or lost a row: 7 after an insert, 5 after a
// delete, otherwise 6.
struct DataKeyCase {
  const char* name;
  std::uint16_t key;
  TShiftState shift;
  std::function<void(KeyStage&)> setUp;
  std::vector<std::string> calls;
  int rowCount;
};

}  // namespace

TEST(GridKeys, DataKeysCallTheDataOperationsInTheirOrderAndAHandlerCanRefuse) {
  auto clipboard = [](KeyStage& S) { S.grid->Navigation()->SetAllowClipboardShortCuts(true); };
  // The keys are sent with (2,3) as the current cell and no wider selection, hence the rectangle
  // 2,3,2,3 in the cut, copy and clear entries. Columns 1 to 4 and rows 1 to 5 are the data area,
  // hence 1,1,4,5 for Ctrl+A.
  const DataKeyCase cases[] = {
      {"copy", 'C', ssCtrl, clipboard, {"on copy", "copy", "copy done 2,3,2,3"}, 6},
      {"copy with Ctrl+Insert", VK_INSERT, ssCtrl, clipboard, {"on copy", "copy", "copy done 2,3,2,3"}, 6},
      {"cut", 'X', ssCtrl, clipboard, {"on cut", "cut", "cut done 2,3,2,3"}, 6},
      {"paste with Shift+Insert", VK_INSERT, ssShift, clipboard, {"on paste", "paste"}, 6},
      {"refused copy",
       'C',
       ssCtrl,
       [](KeyStage& S) {
         S.grid->Navigation()->SetAllowClipboardShortCuts(true);
         // Replaces the stage's logging handler, so it has to log "on copy" itself. Neither "copy"
         // nor "copy done" may follow the refusal.
         S.grid->OnClipboardCopy = [&S](TObject*, bool& Allow) {
           S.calls.push_back("on copy");
           Allow = false;
         };
       },
       {"on copy"},
       6},
      {"Shift+Delete cuts and deletes no row",
       VK_DELETE,
       ssShift,
       [](KeyStage& S) {
         // Both settings claim the Delete key. With Shift held the clipboard shortcut wins, and
         // the unchanged count of 6 rows shows that the row deletion did not run as well.
         S.grid->Navigation()->SetAllowClipboardShortCuts(true);
         S.grid->Navigation()->SetAllowDeleteRow(true);
       },
       {"on cut", "cut", "cut done 2,3,2,3"},
       6},
      {"Delete clears the selected cells",
       VK_DELETE,
       0,
       [](KeyStage& S) {
         S.grid->Navigation()->SetAllowDeleteCells(true);
       },
       {"clear 2,3,2,3"},
       6},
      {"Delete removes the row with the filter off around it",
       VK_DELETE,
       0,
       [](KeyStage& S) {
         // The filter must be off before the handler is asked and must come back after the row is
         // gone; the log fixes that order. LoggingData clears nothing, so the drop to 5 rows is
         // the grid's own work.
         S.grid->Navigation()->SetAllowDeleteRow(true);
         S.grid->FilterActive = true;
       },
       {"filter off", "can delete 3", "clear rows 3+1", "filter on"},
       5},
      {"a refused delete puts the filter back",
       VK_DELETE,
       0,
       [](KeyStage& S) {
         S.grid->Navigation()->SetAllowDeleteRow(true);
         S.grid->FilterActive = true;
         // The filter is already off when this question is asked, so a refusal has to switch it on
         // again, or the user would be left with an unfiltered grid.
         S.grid->OnCanDeleteRow = [&S](TObject*, int, bool& Allow) {
           S.calls.push_back("can delete");
           Allow = false;
         };
       },
       {"filter off", "can delete", "filter on"},
       6},
      {"Insert adds a row with the filter off",
       VK_INSERT,
       0,
       [](KeyStage& S) {
         // Unlike deletion, insertion asks first and switches the filter off afterwards.
         // OnAutoInsertRow fires once the filter is back on, and the new row takes the current
         // index 3.
         S.grid->Navigation()->SetAllowInsertRow(true);
         S.grid->FilterActive = true;
       },
       {"can insert 3", "filter off", "filter on", "inserted 3"},
       7},
      {"Ctrl+A with disjunct cells selects the data cells",
       'A',
       ssCtrl,
       [](KeyStage& S) { S.grid->MouseActions()->SetDisjunctCellSelect(true); },
       {"select cells 1,1,4,5"},
       6},
  };
  for (const DataKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for each case keeps settings, replaced handlers and row counts from leaking into
    // the next one.
    KeyStage stage;
    c.setUp(stage);
    stage.Show();
    stage.grid->MoveColRow(2, 3, true, true);
    // Drops whatever setting up, showing and moving have logged, so that the comparison covers the
    // key press alone.
    stage.calls.clear();
    // The stage's key handler would put a "key" entry at the front of the expected lists, so it is
    // removed here.
    stage.grid->OnKeyDown = nullptr;
    stage.Key(c.key, c.shift);
    EXPECT_EQ(stage.calls, c.calls);
    EXPECT_EQ(stage.grid->RowCount(), c.rowCount);
    EXPECT_FALSE(stage.EditorShown());
  }
}

TEST(GridKeys, RightAndLeftExpandAndContractANodeRowThatSpansTheGrid) {
  KeyStage stage;
  // Both rows are nodes, so the merge below is what makes the difference between them.
  stage.log->nodeRows = {2, 4};
  stage.grid->MergeCells(1, 2, 4, 1);  // row 2 spans the data columns; row 4 does not
  stage.Show();
  stage.grid->MoveColRow(1, 2, true, true);
  stage.calls.clear();
  stage.Key(VK_RIGHT);
  stage.Key(VK_LEFT);
  // Right reaches OnKeyDown before the node expands, whereas Left contracts it without a key
  // entry. The current cell must not move in either case.
  EXPECT_EQ(stage.calls, (std::vector<std::string>{"key 39", "expand 2", "contract 2"}));
  EXPECT_EQ(stage.grid->Col(), 1);
  EXPECT_EQ(stage.grid->Row(), 2);

  stage.grid->MoveColRow(1, 4, true, true);
  stage.calls.clear();
  stage.Key(VK_RIGHT);
  // Row 4 is a node too, but its cells are separate, so Right is an ordinary step from column 1 to
  // column 2 and nothing expands.
  EXPECT_EQ(stage.calls, (std::vector<std::string>{"key 39"}));
  EXPECT_EQ(stage.grid->Col(), 2);
}

TEST(GridKeys, CtrlAWithoutDisjunctSelectionSelectsTheDataAreaOnceAndEndsOnItsLastCell) {
  KeyStage stage;
  // Turns row 5 into a footer, so the data area ends at row 4 and the expected selection is
  // 1,1,4,4.
  stage.grid->SetFixedFooters(1);
  std::vector<std::string> changes;
  stage.grid->OnSelectionChanged = [&](TObject*, int L, int T, int R, int B) { changes.push_back(Rect4(L, T, R, B)); };
  stage.Show();
  stage.grid->MoveColRow(2, 2, true, true);
  changes.clear();
  stage.Key('A', ssCtrl);
  EXPECT_EQ(stage.grid->Selection(), (TGridRect{1, 1, 4, 4}));
  // A single notification: selecting everything also moves the current cell to (4,4), and that
  // move must not be reported as a selection of its own.
  EXPECT_EQ(changes, (std::vector<std::string>{"1,1,4,4"}));
  EXPECT_EQ(stage.grid->Col(), 4);
  EXPECT_EQ(stage.grid->Row(), 4);
  // The select-all state has to be cleared when the key is done, not carried into later selection
  // changes.
  EXPECT_FALSE(stage.Cycle().SelectingAll());

  // With disjunct rows every data row is selected, the footer row not.
  stage.grid->MouseActions()->SetDisjunctRowSelect(true);
  stage.Key('A', ssCtrl);
  for (int r = 1; r <= 4; ++r) EXPECT_TRUE(stage.grid->GetRowSelected(r)) << r;
  EXPECT_FALSE(stage.grid->GetRowSelected(5));
}

TEST(GridKeys, ArrowKeysKeepTheDisjunctRowAndColumnSelectionInStep) {
  KeyStage stage(8);
  std::vector<std::string> changes;
  stage.grid->OnSelectionChanged = [&](TObject*, int L, int T, int R, int B) { changes.push_back(Rect4(L, T, R, B)); };
  stage.grid->MouseActions()->SetDisjunctRowSelect(true);
  stage.Show();
  stage.grid->MoveColRow(2, 2, true, true);
  // Row 5 lies away from the current row 2, so a plain arrow key has to clear it actively and
  // cannot merely overwrite it.
  stage.grid->SetRowSelected(5, true);
  changes.clear();

  stage.Key(VK_DOWN);  // the new row alone
  EXPECT_TRUE(stage.grid->GetRowSelected(3));
  EXPECT_FALSE(stage.grid->GetRowSelected(5));
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), "2,3,2,3");

  // Shift extends from row 3 to row 4. A count of 2 shows that exactly those rows are selected.
  stage.Key(VK_DOWN, ssShift);  // the rows of the range
  EXPECT_TRUE(stage.grid->GetRowSelected(3));
  EXPECT_TRUE(stage.grid->GetRowSelected(4));
  EXPECT_EQ(stage.grid->GetSelectedRowCount(), 2);

  stage.grid->MoveColRow(2, 6, true, true);
  stage.grid->ClearRowSelection();
  stage.grid->SetRowSelected(2, true);
  stage.Key(VK_UP, ssCtrl);  // added to the rows selected before
  EXPECT_TRUE(stage.grid->GetRowSelected(2));
  EXPECT_TRUE(stage.grid->GetRowSelected(stage.grid->Row()));

  // Row selection is switched off first, so the same arrow keys now act on columns. Column 4 plays
  // the part row 5 had above: plain Right clears it, while Ctrl+Right keeps column 2 and adds the
  // column it reaches.
  stage.grid->MouseActions()->SetDisjunctRowSelect(false);
  stage.grid->MouseActions()->SetDisjunctColSelect(true);
  stage.grid->MoveColRow(1, 2, true, true);
  stage.grid->SetColSelected(4, true);
  stage.Key(VK_RIGHT);
  EXPECT_TRUE(stage.grid->GetColSelected(2));
  EXPECT_FALSE(stage.grid->GetColSelected(4));
  stage.Key(VK_RIGHT, ssCtrl);
  EXPECT_TRUE(stage.grid->GetColSelected(2));
  EXPECT_TRUE(stage.grid->GetColSelected(stage.grid->Col()));
}

TEST(GridKeys, CtrlFPutsTheInputIntoTheShownSearchFootersEdit) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "footer shown" : "footer hidden");
    KeyStage stage;
    stage.grid->SearchFooter()->SetVisible(shown);
    // Called in both rounds, so the panel exists even while the footer is hidden. What decides
    // where Ctrl+F puts the focus is therefore the footer's visibility, not whether there is a
    // panel.
    stage.grid->ShowSearchPanelForWindow();
    stage.Show();
    stage.Key('F', ssCtrl);
    TSearchPanel* panel = stage.grid->SearchPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->EditControl()->Focused(), shown);
    EXPECT_EQ(stage.grid->Focused(), !shown);
  }
}

TEST(GridKeys, WithTheSearchFooterShownAtTheEndMovesPastTheLastRowAreTakenByTheGrid) {
  KeyStage stage(30);
  stage.grid->SearchFooter()->SetVisible(true);
  stage.grid->ShowSearchPanelForWindow();
  stage.Show();
  stage.grid->MoveColRow(4, 29, true, true);
  // A precondition of the test: the view must already be scrolled to the end, since the keys below
  // are expected to be taken in that state.
  ASSERT_GE(stage.grid->TopRow(), stage.grid->RowCount() - stage.grid->VisibleRowCount());
  for (const std::uint16_t key : {VK_DOWN, VK_RIGHT}) {
    stage.calls.clear();
    // Perform is used because its result matters: 1 means that the grid took the message itself.
    // OnKeyDown must still have seen the key once.
    EXPECT_EQ(stage.grid->Perform(WM_KEYDOWN, key, 0), 1) << key;
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"key " + std::to_string(key)}));
  }
  stage.grid->MoveColRow(1, 29, true, true);
  EXPECT_EQ(stage.grid->Perform(WM_KEYDOWN, VK_LEFT, 0), 1);
  EXPECT_EQ(stage.grid->Row(), 29);

  // Up is the engine's as always.
  stage.Key(VK_UP);
  EXPECT_EQ(stage.grid->Row(), 28);
}

// Cell (2,2) holds a button, an edit, a check and a second edit control.
TEST(CellControls, EnterGoesToTheNextEditControlOfTheCellAndAfterTheLastOneToTheGrid) {
  KeyStage stage;
  // Wide enough for all four controls to stand side by side, so their left edges can be compared.
  stage.grid->SetColWidths(2, 300);
  stage.grid->SetCells(2, 2,
                       "<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\"> <CONTROL TYPE=\"EDIT\" ID=\"e1\" "
                       "VALUE=\"one\" WIDTH=\"40\"> <CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\"> <CONTROL "
                       "TYPE=\"EDIT\" ID=\"e2\" VALUE=\"two\" WIDTH=\"40\">");
  stage.Show();
  TGridEditCycle& cycle = stage.Cycle();
  const TRect cell = stage.grid->CellRect(2, 2);

  // An empty id starts from the beginning of the cell. The button comes first in the text but is
  // passed over, as is the check box between e1 and e2 further down.
  cycle.EditNextCellControl(2, 2, "");
  ASSERT_EQ(stage.calls, (std::vector<std::string>{"control EDIT e1 one at 2/2,2"}));
  const TRect first = stage.log->lastControlRect;
  EXPECT_GT(first.Left, cell.Left + 3);  // after the button and the text offset
  EXPECT_GE(first.Top, cell.Top);
  EXPECT_LE(first.Right, cell.Right);

  cycle.EditNextCellControl(2, 2, "e1");
  ASSERT_EQ(stage.calls.size(), 2u);
  EXPECT_EQ(stage.calls[1], "control EDIT e2 two at 2/2,2");
  EXPECT_GE(stage.log->lastControlRect.Left, first.Right);

  // Takes the focus away from the grid first; otherwise finding it there at the end would prove
  // nothing about the call.
  stage.other->SetFocus();
  Application->ProcessMessages();
  cycle.EditNextCellControl(2, 2, "e2");
  Application->ProcessMessages();
  EXPECT_EQ(stage.calls.size(), 2u);
  EXPECT_TRUE(stage.grid->Focused());

  // A check box before the text moves the controls right by its size.
  TCellGraphic* check = stage.grid->NewCellGraphic(2, 2);
  check->SetCellType(ctCheckBox);
  // Starting again at e1 with unchanged text isolates the effect of the check box: the new left
  // edge must equal the old one plus CheckSize exactly.
  cycle.EditNextCellControl(2, 2, "");
  EXPECT_EQ(stage.log->lastControlRect.Left, first.Left + stage.grid->ControlLook()->CheckSize());
}

// Tab in the in-cell control editor moves on from the control that was opened last; with
// Navigation.AdvanceAuto the grid advances as after Enter instead.
TEST(CellControls, TabInTheControlEditorGoesToTheNextControlOrAdvancesTheGrid) {
  KeyStage stage;
  stage.grid->SetColWidths(2, 300);
  stage.grid->SetCells(2, 2,
                       "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"one\" WIDTH=\"40\"> <CONTROL TYPE=\"EDIT\" "
                       "ID=\"e2\" VALUE=\"two\" WIDTH=\"40\">");
  stage.grid->MoveColRow(2, 2, true, true);
  stage.Show();
  TControlEdit* edit = stage.grid->ControlEditor();
  ASSERT_NE(edit, nullptr);
  // LoggingGrid only logs the request to open a control, so the editor is enabled, shown and
  // focused by hand before Tab is sent.
  auto tabInEditor = [&] {
    edit->SetEnabled(true);
    edit->Show();
    edit->SetFocus();
    Application->ProcessMessages();
    stage.Key(VK_TAB);
  };
  stage.Cycle().EditNextCellControl(2, 2, "");
  ASSERT_EQ(stage.calls, (std::vector<std::string>{"control EDIT e1 one at 2/2,2"}));
  tabInEditor();
  ASSERT_EQ(stage.calls.size(), 2u);
  EXPECT_EQ(stage.calls[1], "control EDIT e2 two at 2/2,2");
  tabInEditor();  // after the last one the grid takes the focus
  EXPECT_EQ(stage.calls.size(), 2u);
  EXPECT_TRUE(stage.grid->Focused());

  // The last control opened is still e2. With this setting Tab opens no control and moves the grid
  // from (2,2) to (3,2).
  stage.grid->Navigation()->SetAdvanceAuto(true);
  tabInEditor();
  EXPECT_EQ(stage.calls.size(), 2u);
  EXPECT_EQ(stage.grid->Col(), 3);
  EXPECT_EQ(stage.grid->Row(), 2);
}

TEST(FilterRowTab, TabInTheFilterRowOpensTheNeighbourColumnsFilterEditorElsewhereTheAdvanceMoves) {
  KeyStage stage;
  stage.grid->FilterEdit()->SetEnabled(true);
  stage.grid->FilterEdit()->SetRow(0);
  stage.Show();
  TGridEditCycle& cycle = stage.Cycle();
  stage.calls.clear();
  // From column 2 the neighbours are 3 and 1. Going back from column 0 wraps round to the last
  // column, 4.
  cycle.FilterRowTab(2, 0, true);
  cycle.FilterRowTab(2, 0, false);
  cycle.FilterRowTab(0, 0, false);
  EXPECT_EQ(stage.calls,
            (std::vector<std::string>{"fixed editor 3,0 filter", "fixed editor 1,0 filter", "fixed editor 4,0 filter"}));

  // Outside the filter row Tab moves on as Enter does, in either direction.
  stage.calls.clear();
  stage.grid->MoveColRow(2, 3, true, true);
  cycle.FilterRowTab(2, 3, true);
  EXPECT_EQ(stage.grid->Col(), 3);
  cycle.FilterRowTab(3, 3, false);
  EXPECT_EQ(stage.grid->Col(), 2);
  // With filter editing disabled the call still steps from column 2 to 3, and the empty log shows
  // that no filter editor was asked for along the way.
  stage.grid->FilterEdit()->SetEnabled(false);
  cycle.FilterRowTab(2, 3, true);
  EXPECT_EQ(stage.grid->Col(), 3);
  EXPECT_TRUE(stage.calls.empty());
}

TEST(GridKeys, HomeAndEndOverRowsClearADisjunctRowSelectionAndKeepTheLeftColumnInRowSelectMode) {
  KeyStage stage;
  stage.grid->Navigation()->SetHomeEndKey(heFirstLastRow);
  stage.grid->MouseActions()->SetDisjunctRowSelect(true);
  stage.Show();
  stage.grid->MoveColRow(2, 3, true, true);
  stage.grid->SetRowSelected(3, true);
  stage.grid->SetRowSelected(4, true);
  // Home goes from row 3 to row 1, the first data row, and must drop both selected rows, including
  // the one it started from.
  stage.Key(VK_HOME);
  EXPECT_EQ(stage.grid->Row(), 1);
  EXPECT_FALSE(stage.grid->GetRowSelected(3));
  EXPECT_FALSE(stage.grid->GetRowSelected(4));

  KeyStage wide(20);
  wide.grid->SetColCount(12);
  wide.grid->SetOptions(wide.grid->Options() | goRowSelect);
  wide.grid->Navigation()->SetKeepHorizScroll(true);
  wide.Show();
  wide.grid->MoveColRow(5, 3, true, true);
  // Set after MoveColRow, because moving the current cell can itself scroll the view. End then
  // goes to row 19, the last of 20, with column 4 still leftmost.
  wide.grid->SetLeftCol(4);
  wide.Key(VK_END);
  EXPECT_EQ(wide.grid->Row(), 19);
  EXPECT_EQ(wide.grid->LeftCol(), 4);
}

namespace {

// In range-select-and-edit mode a typed character clicks its cell before it opens the editor: a
// range selected with the keys collapses onto the current cell, and the grid is not left selecting
// (a later mouse move over other cells leaves the selection alone).
TEST(GridChar, ARangeSelectAndEditStartClicksTheCurrentCell) {
  EditStage stage;
  // Editing starts switched off, so finding goEditing set after typing shows that the character
  // itself turned it on.
  stage.grid->SetOptions((stage.grid->Options() & ~goEditing) | goRangeSelect);
  stage.grid->MouseActions()->SetRangeSelectAndEdit(true);
  stage.Show();
  stage.grid->SetCurrentCol(2);
  stage.grid->SetCurrentRow(2);
  // Shift with Right and Down stretches the selection from (2,2) to (3,3), which gives the typed
  // character a range to collapse.
  stage.Key(VK_RIGHT, ssShift);
  stage.Key(VK_DOWN, ssShift);
  ASSERT_EQ(stage.grid->Selection().Right, 3);
  stage.Type("x");
  EXPECT_TRUE(stage.grid->Options() & goEditing);
  ASSERT_TRUE(stage.EditorShown());
  EXPECT_EQ(stage.Editor()->Text(), "x");
  const TGridRect sel = stage.grid->Selection();
  EXPECT_EQ(sel.Left, stage.grid->Col());
  EXPECT_EQ(sel.Right, stage.grid->Col());
  EXPECT_EQ(sel.Top, stage.grid->Row());
  EXPECT_EQ(sel.Bottom, stage.grid->Row());
  const TRect far = stage.grid->CellRect(4, 4);
  // The move carries no mouse button and goes to (4,4), outside the selection. A grid still in its
  // selecting state would stretch the selection to that cell.
  QMouseEvent move(QEvent::MouseMove, QPointF(far.Left + 5, far.Top + 5), QPointF(far.Left + 5, far.Top + 5),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(stage.grid->Widget(), &move);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Selection().Right, sel.Right);
  EXPECT_EQ(stage.grid->Selection().Bottom, sel.Bottom);
}

}  // namespace
