// The editors of fixed cells and of the filter row: where the header edit and combo open, what
// they show, how they commit, refuse and leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/gui/forms.h"
#include "platform/gui/hint_windows.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// 5 columns 64 wide, 5 rows 22 high, one fixed row and column, shown and focused; the grid's
// events log into `events`.
struct FixedEditStage {
  // The grid is created with the form as its owner, so it stays a plain pointer that is valid as
  // long as the form lives.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  std::vector<std::string> events;
  FixedEditStage() {
    form->SetBounds(0, 0, 420, 300);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 240);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(5);
    grid->SetRowCount(5);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(22);
    grid->SetCells(2, 0, "Name");
    // The handlers capture this, so a stage must stay where it was built; copying or moving it
    // would leave them logging into the old object.
    grid->OnEditCellDone = [this](TObject*, int ACol, int ARow) { Log("done", ACol, ARow); };
    grid->OnEditingDone = [this](TObject*) { events.push_back("editing done"); };
    grid->OnEditChange = [this](TObject*, int ACol, int ARow, const std::string& V) { Log("change " + V, ACol, ARow); };
    // The form must be visible and the grid focused before a test opens an editor, because the
    // tests check Visible() and Focused() on the editors and expect focus to come back to the
    // grid.
    form->Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  // Entries read "what col,row", for example "change City 2,0"; the tests compare these strings
  // exactly, so the format must not change alone.
  void Log(const std::string& What, int ACol, int ARow) {
    events.push_back(What + " " + std::to_string(ACol) + "," + std::to_string(ARow));
  }
  // Header cells and the filter row share this one edit, and likewise the one combo below; the
  // accessors are named after the filter row but serve both.
  TGridTransEdit& Edit() const { return *grid->FilterRowEdit(); }
  TGridTransCombo& Combo() const { return *grid->FilterRowCombo(); }
  // The key goes straight to the given control whether or not it has the focus, unlike Escape
  // below. Messages are then processed so that work put off by the commit is done before the test
  // looks.
  void Enter(TWinControl* Control) {
    char key = '\r';
    Control->DispatchKeyPress(key);
    Application->ProcessMessages();
  }
  // Esc as the keyboard sends it to the control that has the focus.
  void Escape() {
    // With no focused widget the key goes to the grid, so the helper also works when no editor is
    // open.
    QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : grid->Widget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(w, &press);
    // The press may close the editor and move the focus, so the receiver is looked up again: the
    // release goes to whichever widget has the focus by then, as it would from a real keyboard.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &release);
    Application->ProcessMessages();
  }
};

}  // namespace

TEST(FixedCellEditor, TheHeaderEditOpensOverTheCellWithItsTextAndEnterStoresWhatWasTyped) {
  FixedEditStage s;
  // The last argument chooses the mode: false edits the header cell itself, true opens the
  // column's filter editor.
  s.grid->ShowFixedCellEditor(2, 0, false);
  TGridTransEdit& edit = s.Edit();
  ASSERT_TRUE(edit.Visible());
  const TRect cell = s.grid->CellRect(2, 0);
  // The cell shrunk by one pixel, its top two further down.
  EXPECT_EQ(edit.BoundsRect(), (TRect{cell.Left + 1, cell.Top + 3, cell.Right - 1, cell.Bottom - 1}));
  EXPECT_EQ(edit.Text(), "Name");
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(s.grid->FixedEditCell(), (TPoint{2, 0}));
  edit.SetText("City");
  s.Enter(&edit);
  EXPECT_FALSE(edit.Visible());
  EXPECT_EQ(s.grid->Cells(2, 0), "City");
  // The order is checked too: the change comes first, then OnEditingDone, and OnEditCellDone with
  // the cell comes last.
  EXPECT_EQ(s.events, (std::vector<std::string>{"change City 2,0", "editing done", "done 2,0"}));
}

// Each case commits twice on one open edit: "x" is refused and the cell keeps "Name", then "y" is
// accepted, which shows that a refusal leaves the edit usable.
TEST(FixedCellEditor, ARefusedValueKeepsTheEditOpenWithABalloonOnlyWhenATextOrTitleIsSet) {
  struct Case {
    const char* title;
    const char* text;
    bool balloon;
  } cases[] = {{"", "", false}, {"Wrong", "", true}, {"", "Only digits", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + "/" + c.text);
    FixedEditStage s;
    s.grid->InvalidEntryTitle = c.title;
    s.grid->InvalidEntryText = c.text;
    s.grid->OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) { Valid = Value != "x"; };
    s.grid->ShowFixedCellEditor(2, 0, false);
    s.Edit().SetText("x");
    // False means the value was refused; the edit must then stay visible and focused so that the
    // user can correct the entry.
    EXPECT_FALSE(s.Edit().CommitEdit());
    EXPECT_TRUE(s.Edit().Visible());
    EXPECT_TRUE(s.Edit().Focused());
    EXPECT_EQ(s.grid->Cells(2, 0), "Name");
    // The balloon may not exist when neither title nor text is set, so the pointer is tested
    // before it is asked whether it shows.
    const bool shown = s.Edit().BalloonTip() && s.Edit().BalloonTip()->Showing();
    EXPECT_EQ(shown, c.balloon);
    s.Edit().SetText("y");
    EXPECT_TRUE(s.Edit().CommitEdit());
    EXPECT_EQ(s.grid->Cells(2, 0), "y");
  }
}

TEST(FixedCellEditor, AFilterRowEditOpensRightOfTheFilterIconAndAppliesTheColumnsFilter) {
  FixedEditStage s;
  s.grid->FilterEdit()->SetEnabled(true);
  s.grid->FilterEdit()->SetColor(clYellow);
  std::vector<std::string> applied;
  // The filtering itself is put off: the test sees what the commit applied.
  s.grid->OnFilterEditUpdate = [&](TObject*, int ACol, const std::string& Text, TFilterType) {
    applied.push_back(std::to_string(ACol) + " " + Text);
    s.grid->FilterNow = false;
  };
  s.grid->ShowFixedCellEditor(3, 0, true);
  const TRect cell = s.grid->CellRect(3, 0);
  // One pixel is the same inset as in the header edit; the other 19 leave the filter icon
  // uncovered, so the edit starts 20 pixels right of the cell's edge.
  EXPECT_EQ(s.Edit().Left(), cell.Left + 1 + 19);
  EXPECT_EQ(s.Edit().Color(), clYellow);
  s.Edit().SetText("abc");
  s.Enter(&s.Edit());
  EXPECT_FALSE(s.Edit().Visible());
  EXPECT_EQ(applied, (std::vector<std::string>{"3 abc"}));
  // No OnEditCellDone for the filter row.
  EXPECT_EQ(s.events, (std::vector<std::string>{"change abc 3,0", "editing done"}));
}

TEST(FixedCellEditor, TheHeaderComboShowsTheFixedValuesAndCommitsOnlyWhileItShows) {
  FixedEditStage s;
  TMouseActions& ma = *s.grid->MouseActions();
  ma.SetFixedRowsEditor(fceComboList);
  TStringList values;
  for (const char* v : {"Name", "City", "Zip"}) values.Add(v);
  ma.SetFixedComboValues(values);
  // The handler adds to the list made from the fixed values, so the combo offers three plus one
  // items and "Phone" gets index 3.
  s.grid->OnFixedEdit = [](TObject*, int, int, TGridFixedCellEditor&, TStrings* Values) { Values->Add("Phone"); };
  s.grid->ShowFixedCellEditor(2, 0, false);
  TGridTransCombo& combo = s.Combo();
  ASSERT_TRUE(combo.Visible());
  EXPECT_FALSE(s.Edit().Visible());
  EXPECT_EQ(combo.Style(), csDropDownList);
  EXPECT_EQ(combo.Items().Count(), 4);
  // The cell holds "Name", which is the first value, so the combo opens with that item chosen.
  EXPECT_EQ(combo.ItemIndex(), 0);
  combo.SetItemIndex(3);
  EXPECT_TRUE(combo.CommitEdit());
  EXPECT_FALSE(combo.Visible());
  EXPECT_EQ(s.grid->Cells(2, 0), "Phone");
  // Closed, it stores nothing.
  combo.SetItemIndex(1);
  // The hidden combo still answers true, so the result alone does not tell whether a value was
  // stored; the cell has to be checked.
  EXPECT_TRUE(combo.CommitEdit());
  EXPECT_EQ(s.grid->Cells(2, 0), "Phone");
}

TEST(FixedCellEditor, NothingOpensWhenTheCellMayNotBeEditedOrForColumnZeroWithHotmailRowSelect) {
  FixedEditStage s;
  // This event passes the row before the column, the reverse of the order in the other handlers
  // here. Reading the first number as the column would test row 0 and never refuse column 3.
  s.grid->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 3; };
  s.grid->ShowFixedCellEditor(3, 0, false);
  EXPECT_FALSE(s.Edit().Visible());
  s.grid->MouseActions()->SetHotmailRowSelect(true);
  // The handler above allows column 0, so this refusal comes from the row selection setting. The
  // header cell opened last shows that neither rule blocks the other cells.
  s.grid->ShowFixedCellEditor(0, 2, false);
  EXPECT_FALSE(s.Edit().Visible());
  s.grid->ShowFixedCellEditor(2, 0, false);
  EXPECT_TRUE(s.Edit().Visible());
}

// In both checks the list's width follows from the widest item, not from the combo: the text plus
// 8 pixels, or plus 25 once the list has to scroll.
TEST(FixedCellEditor, TheDropDownListWidensToItsWidestItem) {
  FixedEditStage s;
  TGridTransCombo& combo = s.Combo();
  combo.SetBounds(0, 0, 60, 22);
  combo.SetDropDownCount(8);
  const std::string wide = "A rather long item";
  const int width = s.grid->Canvas().TextWidth(wide);
  // With a text 100 pixels wide the combo becomes 95; less a margin of 5 that leaves 90, which is
  // 10 short of the item. The list is then expected at 108.
  combo.SetWidth(width - 10 + 5);  // the item is 10 pixels wider than the combo less its margin
  combo.Items().Add("a");
  combo.Items().Add(wide);
  combo.Items().Add("b");
  combo.AdjustDropDownWidth();
  EXPECT_EQ(combo.DroppedWidth(), width + 8);
  // Three items and eight more make eleven, above the drop-down count of eight; the scrolling list
  // needs 17 pixels more than before.
  for (int i = 0; i < 8; ++i) combo.Items().Add("x");  // more items than the list shows: it scrolls
  combo.SetWidth(60);
  combo.AdjustDropDownWidth();
  EXPECT_EQ(combo.DroppedWidth(), width + 25);
}

TEST(FixedCellEditor, TheHeaderComboReportsTheChosenItemOrNothing) {
  // OnComboChange carries the item index and that item's text; a typed text that is no item
  // gives -1 and an empty selection.
  FixedEditStage s;
  TMouseActions& ma = *s.grid->MouseActions();
  // This kind lets the user type freely, which the list kind does not, so a text that matches no
  // item can occur.
  ma.SetFixedRowsEditor(fceComboEdit);
  TStringList values;
  for (const char* v : {"Name", "City"}) values.Add(v);
  ma.SetFixedComboValues(values);
  std::vector<std::string> changes;
  s.grid->OnComboChange = [&](TObject*, int ACol, int ARow, int AItemIndex, const std::string& ASelection) {
    changes.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(AItemIndex) + " " +
                      ASelection);
  };
  s.grid->ShowFixedCellEditor(2, 0, false);
  TGridTransCombo& combo = s.Combo();
  ASSERT_TRUE(combo.Visible());
  combo.SetItemIndex(1);
  // The handler is called directly, since the test sets the index in code instead of choosing from
  // the open list.
  s.grid->FixedComboChange(combo);
  combo.SetItemIndex(-1);
  combo.SetText("Zip");
  s.grid->FixedComboChange(combo);
  // The second entry ends in a space because the selection after it is empty: the typed "Zip" is
  // not passed on.
  EXPECT_EQ(changes, (std::vector<std::string>{"2,0 1 City", "2,0 -1 "}));
}

TEST(FixedCellEditor, EscLeavesTheHeaderAndFilterEditorsWithoutStoringAnything) {
  struct Case {
    const char* name;
    TGridFixedCellEditor kind;
    bool filterRow;
  };
  const Case cases[] = {{"header edit", fceEdit, false}, {"filter-row edit", fceEdit, true},
                        {"header combo", fceComboEdit, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedEditStage s;
    s.grid->MouseActions()->SetFixedRowsEditor(c.kind);
    s.grid->FilterEdit()->SetEnabled(c.filterRow);
    bool filtered = false;
    s.grid->OnFilterEditUpdate = [&](TObject*, int, const std::string&, TFilterType) { filtered = true; };
    // Read after the filter row is switched on, so that the later comparison shows only what Esc
    // did to the cell.
    const std::string before = s.grid->Cells(2, 0);
    s.grid->ShowFixedCellEditor(2, 0, c.filterRow);
    TWinControl& editor = c.kind == fceEdit ? static_cast<TWinControl&>(s.Edit()) : s.Combo();
    ASSERT_TRUE(editor.Visible());
    ASSERT_TRUE(editor.Focused());
    if (c.kind == fceEdit) s.Edit().SetText("typed");
    else s.Combo().SetText("typed");
    // Setting the text above may itself log a change; emptying the log here makes the last check
    // cover only what Esc brings about.
    s.events.clear();
    s.Escape();
    EXPECT_FALSE(editor.Visible());
    EXPECT_TRUE(s.grid->Focused());
    EXPECT_EQ(s.grid->Cells(2, 0), before);
    EXPECT_FALSE(filtered);
    // The message is evaluated only when the check fails, and then the log has at least one entry,
    // so front() is valid there.
    EXPECT_TRUE(s.events.empty()) << s.events.front();
  }
}

// Right of a hidden column the header's real column differs from its shown one: the edit stands
// over the header shown and stores into its real column.
TEST(FixedCellEditor, TheHeaderEditRightOfAHiddenColumnStandsOverItsCell) {
  FixedEditStage s;
  // Cells counts real columns, while ShowFixedCellEditor and CellRect count shown ones. With
  // column 1 hidden, shown column 2 is real column 3, so the edit must show "City" and not the
  // "Name" of real column 2.
  s.grid->SetCells(3, 0, "City");
  s.grid->HideColumn(1);
  s.grid->ShowFixedCellEditor(2, 0, false);
  TGridTransEdit& edit = s.Edit();
  ASSERT_TRUE(edit.Visible());
  const TRect cell = s.grid->CellRect(2, 0);
  EXPECT_EQ(edit.Left(), cell.Left + 1);
  EXPECT_EQ(edit.Text(), "City");
  edit.SetText("Town");
  s.Enter(&edit);
  EXPECT_EQ(s.grid->Cells(3, 0), "Town");
}
