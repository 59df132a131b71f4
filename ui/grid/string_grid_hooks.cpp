// The string grid's event hooks of editing and keys, row insertion and removal at a row, and
// the display text with wrapped links and group counts.
#include <algorithm>

#include "platform/base/sysutils.h"
#include "ui/core/cell_text.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

// The handler edits a copy, and the edited copy is the result; without a handler the text comes
// back unchanged. The event gets the real column.
std::string TQvStringGrid::DoEllipsClick(const std::string& Text) {
  std::string s = Text;
  if (OnEllipsClick) OnEllipsClick(this, DisplToRealCol(Col()), Row(), s);
  return s;
}
void TQvStringGrid::DoUnitChanged(const std::string& NewUnit) {
  if (OnUnitChanged) OnUnitChanged(this, Col(), Row(), NewUnit);
}
// The event takes the row before the column, the reverse of this method's own order.
void TQvStringGrid::DoClickCell(int ACol, int ARow) {
  if (OnClickCell) OnClickCell(this, ARow, ACol);
}
void TQvStringGrid::DoClickSort(int ACol) {
  if (OnClickSort) OnClickSort(this, ACol);
}
void TQvStringGrid::DoCheckBoxClick(int ACol, int ARow, bool State) {
  if (OnCheckBoxClick) OnCheckBoxClick(this, ACol, ARow, State);
}
void TQvStringGrid::DoClipboardPasteDone(TGridRect CellRect) {
  if (OnClipboardPasteDone) OnClipboardPasteDone(this, CellRect);
}
// The hook runs after the event and also when no event is assigned, so it sees what the handler
// has set up.
void TQvStringGrid::DoGetEditorProp(int ACol, int ARow, TEditLink* AEditLink) {
  if (OnGetEditorProp) OnGetEditorProp(this, ACol, ARow, AEditLink);
  if (EditorPropHook) EditorPropHook(ACol, ARow);
}
void TQvStringGrid::DoPrintGetPageNum(int PageNum, int PageColNum, std::string& PageNumString) {
  if (OnPrintGetPageNum) OnPrintGetPageNum(this, PageNum, PageColNum, PageNumString);
}
// Without a handler the drop-down is allowed; a handler has to clear the flag to forbid it.
bool TQvStringGrid::DoCanShowFixedDropDown(int ACol) {
  bool can = true;
  if (OnCanShowFixedDropDown) OnCanShowFixedDropDown(this, ACol, can);
  return can;
}
void TQvStringGrid::DoProgressColor(int ACol, int ARow, TColor& ColorFG, TColor& ColorBK,
                                    TColor& TextColorFG, TColor& TextColorBK) {
  if (OnProgressColor) OnProgressColor(this, ACol, ARow, ColorFG, ColorBK, TextColorFG, TextColorBK);
}

void TQvStringGrid::DoHoverButtonClick(TControl* Button) {
  if (!OnHoverButtonClick || !Button) return;
  THoverButtonsCollection& buttons = hoverButtons_->Buttons();
  // The button's tag is its index in the collection. It is checked against the current count, so a
  // button whose item no longer exists raises no event.
  const int index = Button->Tag();
  if (index < 0 || index >= buttons.Count()) return;
  OnHoverButtonClick(this, HoverButtonRow, buttons.Items(index));
}

// These looks repaint the whole grid on a new selection. The pending flag and the saved selection
// are set before the event, so a handler already finds the new state.
void TQvStringGrid::DoSelectionChanged(int ALeft, int ATop, int ARight, int ABottom) {
  if (Look == glVista || Look == glWin7 || Look == glOffice2007) Invalidate();
  SelectionChangePending = true;
  lastSelection_ = Selection();
  if (OnSelectionChanged) OnSelectionChanged(this, ALeft, ATop, ARight, ABottom);
}

void TQvStringGrid::DoDragBegin() {
  if (DragBeginHook) DragBeginHook();
}
void TQvStringGrid::DoDragEnd() {
  if (DragEndHook) DragEndHook();
}

// Switched-off selection or the colour clNone hides it in any case; with AutoHideSelection it
// shows only while the grid has the focus.
bool TQvStringGrid::SelectionVisible() {
  if (!ShowSelection() || SelectionColor == clNone) return false;
  if (!AutoHideSelection) return true;
  return Focused();
}

bool TQvStringGrid::GetDesigning(bool& Designing) {
  Designing = (ComponentState() & csDesigning) != 0;
  return Designing;
}

// An attached validation handler is enough to claim the Tab key, even without goTabs.
bool TQvStringGrid::WantsTabFromEditor() {
  return (Options() & goTabs) || OnCellValidate || OnCellValidateWide;
}

// Listeners are told first, then the event, and the footer is calculated last, so that it takes in
// values which either of them changed.
void TQvStringGrid::CellsChanged(const TRect& R) {
  if (HasState(csDestroying)) return;
  // Told from a copy: a listener may remove itself, or another, while it is told; one that was
  // removed meanwhile is not told.
  const std::vector<IGridCellsListener*> listeners = cellsListeners_;
  // The copy keeps the loop valid while the list changes, and the search in the live list prevents
  // a call through a removed pointer. A listener added meanwhile is first told of the next change.
  for (IGridCellsListener* listener : listeners)
    if (std::find(cellsListeners_.begin(), cellsListeners_.end(), listener) != cellsListeners_.end())
      listener->CellsChanged(*this, R);
  if (OnCellsChanged) OnCellsChanged(this, R);
  CalcFooterColumn(-1);
}

void TQvStringGrid::AddRow() { data_->AddRow(); }

// Without nodes a plain insert does. With nodes, a row that has a parent node is inserted inside
// that node, any other outside the nodes.
void TQvStringGrid::InsertRowAt(int ARow) {
  if (!HasNodes()) {
    data_->InsertRows(ARow, 1, true);
  } else if (GetParentNodeRow(ARow) >= 0) {
    // The node operations take real rows.
    data_->InsertRowInNode(DisplToRealRow(ARow), 1);
  } else {
    // A row at or past the shown count means the end of all rows: with 10 shown and 3 hidden, row
    // 10 becomes 13.
    data_->InsertRowOutsideNodes(ARow < RowCount() ? DisplToRealRow(ARow) : GetRowCountWithHidden());
  }
}

void TQvStringGrid::DeleteRowAt(int ARow) {
  if (ARow < 0 || ARow >= RowCount()) return;
  if (HasNodes()) {
    if (GetParentNodeRow(ARow) >= 0)
      data_->RemoveRowInNode(DisplToRealRow(ARow));
    else
      data_->RemoveRowOutsideNodes(ARow);
  } else {
    // The last data row is emptied instead of removed, unless FixedRowAlways allows a grid of
    // fixed rows alone. With 3 rows, 1 fixed and 1 footer, dataRows is 1.
    const int dataRows = RowCount() - TBaseGrid::FixedRows() - fixedFooters_;
    if (dataRows == 1 && !FixedRowAlways && ARow >= TBaseGrid::FixedRows())
      data_->ClearRows(ARow, 1);
    else
      data_->RemoveRowsWithControls(ARow, 1);
  }
  // Told after the fact, and also when the row was only cleared: ARow is the position the row had,
  // so a handler can no longer read its cells there.
  if (OnAutoDeleteRow) OnAutoDeleteRow(this, ARow);
}

void TQvStringGrid::GetDisplText(int ACol, int ARow, std::string& Value) {
  TBaseGrid::GetDisplText(ACol, ARow, Value);
  if (URLShowInText) {
    static const char* const kPrefixes[] = {"HTTP://", "WWW.",    "MAILTO:", "HTTPS://",
                                            "NNTP://", "FILE://", "FTP://"};
    // The first prefix that wraps something ends the search; going on would look for links inside
    // the anchor just made.
    for (const char* prefix : kPrefixes) {
      std::string wrapped;
      if (WrapUrlInAnchor(Value, prefix, wrapped)) {
        Value = wrapped;
        break;
      }
    }
  }
  if (grouping_->ShowGroupCount() && ACol == 1 && IsNodeRow(ARow)) {
    // The node's own row and its added rows are not counted: a span of 6 with 1 added row gives 4,
    // shown as " (4)" without a format.
    const int count = GetNodeSpan(ARow) - GetNodeAddedRowCount(ARow, 0) - 1;
    if (!grouping_->GroupCountFormat().empty())
      Value += Format(grouping_->GroupCountFormat(), {count});
    else
      Value += " (" + IntToStr(count) + ")";
  }
}
