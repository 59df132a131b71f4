// The string grid's in-place editing: the editor cycle (selecting a cell, showing the editor,
// committing and validating its value), the default text editor, the special editors and their
// placement, the keys, Enter and Tab navigation, focus. RegisterGridEditingWithGrid hands it to
// every string grid made afterwards; the program calls it once at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/grid/grids.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_types.h"

class TEditLink;
class TGridEditors;
class TQvInplaceEdit;

void RegisterGridEditingWithGrid();

// The text kinds: edited in the grid's text editor, which applies the kind's character rules.
bool IsTextEditorType(TEditorType Type);
// The spin editors: whole numbers, floats, times and dates.
bool IsSpinEditorType(TEditorType Type);

// The colour and font of an editor over a cell (display column): the cell's as the painting
// resolves them for the focused current cell.
void GetEditorLooks(TQvStringGrid& Grid, int ACol, int ARow, TColor& Color, TFont& Font);

class TGridEditCycle : public TGridEditing {
public:
  explicit TGridEditCycle(TQvStringGrid& Grid);
  ~TGridEditCycle() override;

  // The special editors the grid owns (grid_editors.h).
  TGridEditors& Editors() const { return *editors_; }
  // The grid's text editor; null until the grid first showed it.
  TQvInplaceEdit* TextEditor() const;

  // ==== the grid's hooks (edit_cycle.cpp, grid_keys.cpp, enter_advance.cpp)
  bool SelectCell(int ACol, int ARow) override;
  bool CanEditShow() override;
  TInplaceEdit* CreateEditor() override;
  int GetEditLimit() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Click() override;
  bool WndProc(TMessage& Message) override;
  // ==== focus, the tick timer and the double click (grid_window.cpp)
  // The double click: OnDblClickCell, then editing with EditOnDblClickOnly or
  // RangeSelectAndEdit.
  void WMLButtonDblClk(TMessage& Message);
  // A double click within 3 pixels of a header cell's border (display column ACol, client X)
  // auto-sizes the column left of the border; false when X lies on no border.
  bool AutoSizeAtBorder(int ACol, int ARow, int X);
  // Whether (X, Y) lies on the button of a button cell or of an expand cell (display column), as
  // the data features place them.
  bool OnCellButton(int ACol, int ARow, int X, int Y);
  // The right button's press: with SelectOnRightClick the cell becomes current first; then
  // OnRightClickCell.
  void RightButtonDown(TShiftState Shift, int X, int Y) override;
  void WMSetFocus(TMessage& Message);
  // A merged current cell repaints when the focus goes; nothing while a commit runs.
  void WMKillFocus(TMessage& Message);
  // Entering selects the current cell again (the editing start of goEditing) and remembers its
  // text; nothing while an editor hands a key back or an edit link is open.
  void DoEnter() override;
  // Leaving brings a disjunct row selection in line with a changed selection rectangle.
  void DoExit() override;
  // One tick of the grid's 500 ms timer: hovering and blinking.
  void TickTimer();
  // The range selection's scroll timer: NoAutoRangeScroll stops the selection at the client's
  // bottom, NoScrollOnPartialRow keeps the top and current row.
  void RangeSelectTimer(TMessage& Message);
  // The other window and component messages the grid handles here: the cursor (WM_SETCURSOR),
  // the cell hint, enabled, colour and cursor changes; false for the rest.
  bool WindowMessage(TMessage& Message);
  // The cursor over the grid: the grid's own cursors over a sizing border or the selection
  // resizer, else the grid's Cursor (OnGetCellCursor over a cell); the split cursors while a
  // border is dragged.
  void WMSetCursor(TMessage& Message);
  int TickCount() const { return tickCount_; }
  bool BlinkPhase() const override { return blinkPhase_; }

  // ==== editing operations (edit_cycle.cpp)
  bool EditorActive() const override { return editorActive_; }
  bool EditorScrollsAlong() const override;
  // The special editors set and clear the flag themselves when they hand the focus on.
  void SetEditorActive(bool Value) { editorActive_ = Value; }
  void CloseCellEditor() override;
  // Commits the open editor's value into the current cell and closes it, as ending the edit
  // does, but leaves the validation to the caller (the cell is not selected again).
  void CommitOpenEditor();
  void StartCellEdit() override;
  void EditorDone(int ACol, int ARow) override;
  void EditorKeyHandback(std::uint16_t& Key, TShiftState Shift) override;
  void SimulateCellClick(int ACol, int ARow, bool Release) override;
  // The keys an edit link hands back (edit_link_keys.cpp).
  bool EditLinkKey(TEditLink& Link, std::uint16_t& Key, TShiftState Shift) override;
  void AdvanceFromCellControl() override;
  void EditNextCellControl() override;
  void SetEditorsUIStyle(DERIRerur Style) override;
  void ApplyEditorsMetroColors(const TMetroColors& Colors) override;
  TWinControl* DatePickerControl() override;
  void ApplyDropDownsMetroColors(const TMetroColors& Colors) override;

  // --- queries and small steps of the cycle
  // Cells are display columns unless the name says real.
  bool IsFixedCellAt(int ACol, int ARow);
  bool DoBeforeEdit(int ACol, int ARow);
  bool IsPasswordCell(int ACol, int ARow);
  void RestoreEditText();
  // Real column.
  void RememberEditStart(int ACol, int ARow);
  // Real column: editing is possible at all and the cell allows it.
  bool IsCellEditable(int ACol, int ARow);
  bool CellAllowsEdit(int ACol, int ARow);
  void DoCellChanging(int ACol, int ARow, bool& Allow);
  // The fixed cells of column Col1 in every fixed row and of row Row1 in every fixed column, then
  // those of Col2 and Row2.
  void RepaintHeaderCells(int Col1, int Row1, int Col2, int Row2);
  TEditorType CurrentEditorType() const { return editorType_; }
  void SetCurrentEditorType(TEditorType Value) { editorType_ = Value; }
  bool EditStarted() const { return editStarted_; }
  bool EditingSuspended() const { return editingSuspended_; }
  bool InvalidPending() const { return invalidPending_; }
  const std::string& RestoreText() const { return restoreText_; }
  const std::string& EditStartText() const { return startText_; }
  const std::string& LastSelectedText() const { return lastSelectedText_; }
  char TypedChar() const { return typedChar_; }
  void SetTypedChar(char Value) { typedChar_ = Value; }
  // While set, SelectCell accepts every cell at once (code that moves the current cell itself).
  bool SelectionBypass() const { return selectionBypass_; }
  void SetSelectionBypass(bool Value) { selectionBypass_ = Value; }
  TControl* ActiveEditorControl() const { return activeEditor_; }
  // A click on a cell's always-visible spin button: the spin editor steps once (Up, else down)
  // as it opens.
  void RequestSpinStep(bool Up) { (Up ? spinUpRequest_ : spinDownRequest_) = true; }

  // Wide cells: the cell's text in the wide-cell form (real column).
  std::u16string WideCellText(int ACol, int ARow);
  // The cell's wide text as a wide editor opens on it (display column), after OnGetEditWideText.
  std::u16string EditorWideText(int ACol, int ARow);
  void SetWideCellText(int ACol, int ARow, const std::u16string& Value);
  bool IsWideCell(int ACol, int ARow);

  // The application's editor for edCustom cells (null: such cells open no editor). The link
  // must outlive its use by the grid or be reset to null first.
  TEditLink* EditLink() const { return editLink_; }
  void SetEditLink(TEditLink* Value);
  void ForgetEditLink(TEditLink* Link) override;
  // ==== placement of the special editors (edit_placement.cpp)
  // Fills, places and focuses the special editor of the current editor type over the cell
  // (display column).
  void ShowCellEditor(int ACol, int ARow);
  struct TEditorShow;  // ShowCellEditor's steps: the cell's place and look, one step per editor
  // The edit link's part of ShowCellEditor: in place over the cell or in its pop-up form.
  void ShowEditLink(TEditLink& Link, int ACol, int ARow);

  // ==== commit and validation (edit_commit.cpp)
  // Display column.
  void CommitCellEditor(int ACol, int ARow);
  // Real column.
  virtual void StoreEditValue(int ACol, int ARow, const std::string& Value);
  virtual bool ValidateEditText(const std::string& Value);
  virtual bool ValidateEditWideText(const std::u16string& Value);
  virtual void DoCellsChanged(const TRect& R);
  bool Committing() const { return committing_; }
  bool EditingDoneRunning() const { return editingDoneRunning_; }
  // The text last validated, as the checker and the event left it.
  const std::string& ValidatedValue() const { return validatedValue_; }
  // How many texts ValidateEditText refused so far: a step that ends an edit tells by it whether
  // the text was refused on the way (the editor is then back on its cell).
  int Refusals() const { return refusals_; }
  // A combo that hands a key back stores its text as the value to commit.
  void SetValidatedValue(const std::string& Value) { validatedValue_ = Value; }
  // Validates even an unchanged text (set by the mouse handling).
  void SetForceValidation(bool Value) { forceValidation_ = Value; }
  bool ForceValidation() const { return forceValidation_; }
  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }
  // The next validation accepts without running (a multi-line Enter).
  void DropPendingValidation() { editStarted_ = false; }
  // Puts the start text back as the value a later validation compares against.
  void SetEditStartText(const std::string& Value) { startText_ = Value; }
  // The invalid-entry balloon at the editor.
  void ShowInvalidEntryBalloon();

  // ==== Enter and incremental goto (enter_advance.cpp)
  void AdvanceAfterEnter(int ACol, int ARow, bool Force, bool AutoEdit, bool Forward,
                         bool Repeated, bool Edit);
  // The goto prefix and its age in ticks of the grid's 500 ms timer.
  const std::string& GotoPrefix() const { return gotoPrefix_; }
  // A press forgets the typed prefix.
  void ClearGotoPrefix() {
    gotoPrefix_.clear();
    gotoAge_ = 0;
  }
  // One tick of the grid's timer: the prefix goes after four ticks without a key.
  void GotoTick();
  // Forgets the start cell of an Enter advance (a single cell was selected).
  void ResetAdvanceStart() override { advanceStart_ = {-1, -1}; }
  // Opens the editor of the in-cell control after ControlId (the first one when empty) that
  // takes text; without one the grid takes the focus. Display column.
  void EditNextCellControl(int ACol, int ARow, const std::string& ControlId);
  // The in-cell control whose editor was opened last (empty: none).
  const std::string& CellControlId() const { return cellControlId_; }

  // ==== Tab advance and navigation queries (tab_advance.cpp)
  bool TabAdvance(bool Backward);
  bool CanEnterCell(int ACol, int ARow);
  int FirstEnterableCol(int ARow);
  int LastEnterableCol(int ARow);
  int GetFirstColumn();
  int GetVisibleRightFixedCols();
  int FirstVisibleRow();
  int FirstVisibleCol();
  int LastVisibleRow();
  int LastVisibleCol();
  int ClampVisibleCol(int ACol);
  int NextVisibleCol(int ACol, bool Forward);
  int NextVisibleRow(int ARow);
  void NextEditableCell(int ACol, int ARow, TPoint& Cell);
  void MoveToCell(int ACol, int ARow);
  // Tab in a fixed-cell editor: in the filter row the filter editor of the previous or next
  // column opens; elsewhere the Enter advance moves on. Display column.
  virtual void FilterRowTab(int ACol, int ARow, bool Forward);

  // ==== keys (grid_keys.cpp)
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  // Alt+letter on the grid: the search footer's find-next, find-previous and highlight buttons by
  // their captions' accelerators; true when one of them took the character.
  bool CMDialogChar(TMessage& Message);
  bool IsLastDataRow();
  void AppendRowAtEnd();
  void NotifySelectionChange();
  // Set while Ctrl+A selects everything.
  bool SelectingAll() const { return selectingAll_; }
  // The current cell (display column) when the last key went down.
  TPoint KeyDownCell() const { return keyDownCell_; }
  // The row indicator's cells (column 0) of two rows, while the grid shows one.
  void RepaintRowIndicators(int OldRow, int NewRow);

private:
  // A partner grid that follows the selection takes the current column and the row.
  void TellSyncGrid(int ARow);
  void EditInvalidMessage(int ACol, int ARow);
  void EditDoneMessage(int ACol, int ARow);
  void MoveBackToEditCell();
  // A refused value reopens the editor on it (the cell keeps its start text) when the edit's
  // editor is a special one that closed as it committed (no editor is open any more).
  bool ReopensShowingRefused() const;
  void CommitSpecialEditor(int ARealCol, int ARow);
  bool ConsumeKey(TMessage& Message, std::uint16_t Key, TShiftState Shift);
  void SelectAllByKey();
  // The steps of a key going down on the grid (grid_keys.cpp), in the order they run.
  struct TKeyPress;
  bool ScrollOnlyKey(TMessage& Message, const TKeyPress& K);
  bool EditKeyTaken(TMessage& Message, const TKeyPress& K);
  void ControlCellKey(const TKeyPress& K);
  bool HomeEndByNavigation(TMessage& Message, const TKeyPress& K);
  bool HomeEndOverRows(TMessage& Message, const TKeyPress& K);
  bool NodeRowKey(TMessage& Message, const TKeyPress& K);
  bool RowSelectSideScroll(TMessage& Message, const TKeyPress& K, bool& SideScrolled);
  bool TabKey(TMessage& Message, const TKeyPress& K);
  std::uint16_t SkipCellsByKey(const TKeyPress& K, std::uint16_t Key);
  bool RunEngineKey(TMessage& Message, const TKeyPress& K, std::uint16_t Key);
  bool ClipboardKey(const TKeyPress& K);
  bool InsertRowByKey(const TKeyPress& K);
  void DisjunctSelectionByKey(const TKeyPress& K);
  bool DeleteByKey(const TKeyPress& K);
  void KeysAfterEngine(const TKeyPress& K);
  // The steps of the key-down and key-up hooks (grid_keys.cpp).
  struct TKeyTargets;
  TKeyTargets KeyTargets(std::uint16_t Key, TShiftState Shift);
  int KeyTargetCol(bool Forward);
  int KeyTargetRow(bool Down);
  bool ModifierAloneAtFooter(std::uint16_t Key);
  void ApplyKeyTargets(const TKeyTargets& Targets);
  bool IsRowMoveKey(std::uint16_t Key, TShiftState Shift);
  void MoveRowsByKey(std::uint16_t Key);
  void AdvanceAtGridEdge(std::uint16_t Key);
  void SkipDisabledRowsByKey(std::uint16_t Key, int RowBefore);
  void SyncGridByKey();
  void EditOnArrival(std::uint16_t Key);
  void DisjunctCellsByKey(std::uint16_t Key, TShiftState Shift, const TGridRect& Before);
  void DisjunctCellBySpace(TShiftState Shift);
  // Scrolls until the current cell's bottom is above the search footer, as far as the grid
  // scrolls.
  void ShowCurrentAboveSearchFooter();
  bool AllowTabMove(int OldCol, int OldRow, int NewCol, int NewRow);
  void MoveWithBypass(int ACol, int ARow);
  bool TabForwardRowWise();
  bool TabForwardColumnWise();
  void TabBackwardRowWise();
  void TabBackwardColumnWise();
  bool PassTabToParent();
  int LastDataRow();

  // ==== the cell selection's steps (edit_cycle.cpp)
  bool KeepCellAboveFooter(int ACol, int ARow);
  bool MoveFromMergedCell(int ARealCol, int ARow);
  void ChooseEditingForCell(int ARealCol, int ARow, std::string& Text);
  bool ConfirmCellChange(int ACol, int ARow, bool EditorFocused);
  void RepaintAfterCellChange(int ACol, int ARow, int OldCol, int OldRow, const TGridRect& OldSelection);

  // ==== the Enter advance's steps (enter_advance.cpp)
  struct TAdvanceStep;
  bool StepAdvanceAcross(TAdvanceStep& S);
  bool StepAdvanceDown(TAdvanceStep& S);
  bool StepAdvanceBack(TAdvanceStep& S);
  bool CorrectAdvanceColumn(TAdvanceStep& S);
  bool AddRowForAdvance(TAdvanceStep& S);
  bool RowHasEditableCell(int ARow);
  bool LandAdvance(int ACol, int ARow, TAdvanceStep& S, bool Force, bool AutoEdit, bool Forward, bool Edit);
  void EditAfterAdvance(int ACol, int ARow, const TAdvanceStep& S, bool AutoEdit);

  std::unique_ptr<TGridEditors> editors_;

  // The cycle's state.
  TEditorType editorType_ = edNormal;
  bool editorActive_ = false;
  bool editStarted_ = false;
  bool specialShown_ = false;
  bool editingDonePending_ = false;
  bool validating_ = false;
  bool selectionBypass_ = false;
  bool editingSuspended_ = false;
  bool invalidPending_ = false;
  bool textEditorChosen_ = false;
  bool editorShown_ = false;
  bool endingEdit_ = false;
  bool keyFromEditor_ = false;
  bool enterHandling_ = false;
  bool advanceMoving_ = false;
  bool spinUpRequest_ = false;
  bool spinDownRequest_ = false;
  std::string restoreText_;
  std::string lastSelectedText_;
  std::string invalidText_;
  int editCol_ = -1;
  int editRow_ = -1;
  std::string startText_;
  std::u16string wideStartText_;
  char typedChar_ = 0;
  TControl* activeEditor_ = nullptr;
  TEditLink* editLink_ = nullptr;

  // Commit and validation.
  bool committing_ = false;
  bool editingDoneRunning_ = false;
  bool forceValidation_ = false;
  bool modified_ = false;
  bool dblClickOnlyMemory_ = false;
  bool dblClickOnlyPending_ = false;
  std::string validatedValue_;
  int refusals_ = 0;

  // Enter, goto and Tab.
  TPoint advanceStart_{-1, -1};
  std::string gotoPrefix_;
  std::string cellControlId_;
  int gotoAge_ = 0;
  TPoint tabGuard_{-1, -1};
  bool tabAgain_ = false;
  TGridRect lastNotified_{};
  bool selectingAll_ = false;
  TPoint keyDownCell_{-1, -1};

  // Focus and timer.
  int tickCount_ = 0;
  bool blinkPhase_ = false;
};
