// The string grid's event dispatch: one virtual operation per event or question, so that a
// descendant can answer without a handler; some add decisions before or after their event.
#include <cmath>

#include "platform/gui/forms.h"
#include "ui/core/cell_text.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/style/hint_info.h"

namespace {
// Lets handlers and descendants decide how cells look, edit and behave. A method usually sets a
// default, applies the grid's own settings and then calls the event if it is assigned, so a
// handler sees the grid's answer and may replace it. Some questions narrow this: their handler is
// asked only for cells that pass a first test, or its answer replaces the grid's own rules. The
// Has methods tell which cells show a drop-down, button or spinner, and share CellEditorKind.
bool IsComboKind(TEditorType E) {
  switch (E) {
    case edComboEdit: case edComboList: case edUniComboEdit: case edUniComboList:
    case edDetailDropDown: case edGridDropDown: case edQvGridDropDown:
      return true;
    default:
      return false;
  }
}

// HasSpinEdit uses this to decide whether a cell shows spin buttons, so a new spin editor type has
// to be added here as well.
bool IsSpinKind(TEditorType E) {
  return E == edSpinEdit || E == edFloatSpinEdit || E == edTimeSpinEdit || E == edDateSpinEdit;
}

// Cell types whose property object's brush colour paints the cell.
bool TakesCellBrush(TCellType T) {
  // Kinds missing from this list keep the brush they were given, even when their cell properties
  // name a colour.
  switch (T) {
    case ctIcon: case ctNone: case ctImageList: case ctCheckBox: case ctEmpty: case ctImages:
    case ctComment: case ctRadioButton:
      return true;
    default:
      return false;
  }
}
}  // namespace

// --- plain dispatchers

void TQvStringGrid::DoCanEditCell(int ACol, int ARow, bool& CanEdit) {
  // This event takes the row before the column, the reverse of the method: column 2, row 5 arrives
  // as 5, 2. Several events below do the same while others take the column first, so check each
  // call before copying it.
  if (OnCanEditCell) OnCanEditCell(this, ARow, ACol, CanEdit);
}
void TQvStringGrid::DoCanSort(int ACol, bool& DoSort) {
  if (OnCanSort) OnCanSort(this, ACol, DoSort);
}
void TQvStringGrid::DoSearchFooterAction(const std::string& Value, int ACol, int ARow,
                                         TSearchAction Action) {
  if (OnSearchFooterAction) OnSearchFooterAction(this, Value, ACol, ARow, Action);
}
void TQvStringGrid::DoSearchFooterSearch(const std::string& Value, std::string& Result) {
  // The typed value is the default result, so without a handler the search runs on it unchanged.
  Result = Value;
  if (OnSearchFooterSearch) OnSearchFooterSearch(this, Result);
}
void TQvStringGrid::DoSearchFooterSearchEnd(bool& ContinueFromStart) {
  if (OnSearchFooterSearchEnd) OnSearchFooterSearchEnd(this, ContinueFromStart);
}
void TQvStringGrid::DoButtonClick(int ACol, int ARow) {
  if (OnButtonClick) OnButtonClick(this, ACol, ARow);
}
// Unlike its neighbours, this method itself takes the row first, and so does DoComboDropDown.
void TQvStringGrid::DoComboCloseUp(int ARow, int ACol) {
  if (OnComboCloseUp) OnComboCloseUp(this, ARow, ACol);
}
void TQvStringGrid::DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush& ABrush,
                                        TFont& AFont) {
  if (OnGetCellPrintColor) OnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont);
}
void TQvStringGrid::DoGetCellPrintBorder(int ACol, int ARow, TPen& APen, TCellBorders& Borders) {
  if (OnGetCellPrintBorder) OnGetCellPrintBorder(this, ARow, ACol, APen, Borders);
}
void TQvStringGrid::DoGetFormat(int ACol, TSortStyle& AStyle, std::string& Prefix,
                                std::string& Suffix) {
  if (OnGetFormat) OnGetFormat(this, ACol, AStyle, Prefix, Suffix);
}
void TQvStringGrid::GetEditorType(int ACol, int ARow, TEditorType& AEditor) {
  if (OnGetEditorType) OnGetEditorType(this, ACol, ARow, AEditor);
}
// Raises the same event as GetEditorType, but as a separate virtual method, so a descendant can
// answer the spin button question differently.
void TQvStringGrid::GetEditorTypeForSpin(int ACol, int ARow, TEditorType& AEditor) {
  if (OnGetEditorType) OnGetEditorType(this, ACol, ARow, AEditor);
}
void TQvStringGrid::DoFilterEditUpdate(int ACol, const std::string& Condition, TFilterType Type) {
  if (OnFilterEditUpdate) OnFilterEditUpdate(this, ACol, Condition, Type);
}
void TQvStringGrid::DoIsPasswordCell(int ACol, int ARow, bool& IsPassword) {
  if (OnIsPasswordCell) OnIsPasswordCell(this, ARow, ACol, IsPassword);
}
void TQvStringGrid::DoGetWordWrap(int ACol, int ARow, bool& WordWrap) {
  if (OnGetWordWrap) OnGetWordWrap(this, ACol, ARow, WordWrap);
}
void TQvStringGrid::DoCanAddRow(bool& CanAdd) {
  if (OnCanAddRow) OnCanAddRow(this, CanAdd);
}
void TQvStringGrid::DoCanAddCol(bool& CanAdd) {
  if (OnCanAddCol) OnCanAddCol(this, CanAdd);
}
void TQvStringGrid::DoCanInsertRow(int ARow, bool& CanInsert) {
  if (OnCanInsertRow) OnCanInsertRow(this, ARow, CanInsert);
}
void TQvStringGrid::DoCheckBoxChange(int ACol, int ARow, bool State) {
  if (OnCheckBoxChange) OnCheckBoxChange(this, ACol, ARow, State);
}
bool TQvStringGrid::DoRatingChange(int ACol, int ARow, double NewRate) {
  // A new rating is accepted unless a handler clears the flag.
  bool allow = true;
  if (OnRatingChange) OnRatingChange(this, ACol, ARow, NewRate, allow);
  return allow;
}
void TQvStringGrid::DoImageSelect(int Index) {
  // The event is raised for the current cell, since the caller passes only the image index.
  if (OnImageSelect) OnImageSelect(this, Col(), Row(), Index);
}
void TQvStringGrid::DoColorSelect(TColor Color, const std::string& Value) {
  if (OnColorSelect) OnColorSelect(this, Col(), Row(), Color, Value);
}
void TQvStringGrid::DoRichEditSelectionChange() {
  if (OnRichEditSelectionChange) OnRichEditSelectionChange(this);
}

// --- dispatchers with decisions of their own

bool TQvStringGrid::GetCellReadOnly(int ACol, int ARow) const {
  // Only properties that already exist are looked up, so asking creates none. A cell without any
  // is not read-only.
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  return p && p->ReadOnly;
}

// Colours are laid on in layers, each able to replace the one before: active header, cell
// properties, then the event.
void TQvStringGrid::DoGetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush& ABrush,
                                   TFont& AFont) {
  if (ActiveCellShow) {
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    // The headers meant are the innermost ones. With two fixed columns it is column 1 in the
    // current row, and with one fixed row it is row 0 in the current column.
    const bool rowHeader = fixedCols > 0 && ACol == fixedCols - 1 && ARow == Row();
    const bool colHeader = fixedRows > 0 && ARow == fixedRows - 1 && ACol == Col();
    if (rowHeader || colHeader) {
      AFont.Assign(*activeCellFont_);
      ABrush.SetColor(ActiveCellColor);
    }
  }
  // Cell properties and types are stored by real column, while the header test above and the event
  // below use the display column.
  const int real = ToRealCol(ACol);
  if (const TCellProperties* p = GetExistingCellProperties(real, ARow)) {
    // clNone, a zero and an empty font name mean not set, so those parts keep what the earlier
    // layers gave them.
    if (TakesCellBrush(GetCellType(real, ARow)) && p->BrushColor() != clNone)
      ABrush.SetColor(p->BrushColor());
    if (p->FontColor != clNone) AFont.SetColor(p->FontColor);
    if (p->FontStyle != 0) AFont.SetStyle(p->FontStyle);
    if (p->FontSize != 0) AFont.SetHeight(p->FontSize);
    if (!p->FontName.empty()) AFont.SetName(p->FontName);
  } else {
    AFont.SetHeight(static_cast<int>(std::lround(AFont.Height() * ScaleFactor)));
  }
  if (OnGetCellColor) OnGetCellColor(this, ARow, ACol, AState, ABrush, AFont);
}

void TQvStringGrid::DoGetCellBorder(int ACol, int ARow, TPen& APen, TCellBorders& Borders) {
  // Column 0 gets no group lines. The borders are assigned and not combined, so a row that were
  // both node and summary would end with the summary's top line.
  if (grouping_->HeaderUnderline() && IsNodeRow(ARow) && ACol > 0) {
    Borders = cbBottom;
    APen.SetColor(grouping_->HeaderLineColor());
    APen.SetWidth(grouping_->HeaderLineWidth());
  }
  if (grouping_->SummaryLine() && IsSummaryRow(ARow) && ACol > 0) {
    Borders = cbTop;
    APen.SetColor(grouping_->SummaryLineColor());
    APen.SetWidth(grouping_->SummaryLineWidth());
  }
  if (OnGetCellBorder) OnGetCellBorder(this, ARow, ACol, APen, Borders);
}

void TQvStringGrid::DoGetAlignment(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign) {
  // The row check box is centred by default, and a handler may still align it otherwise.
  if (ACol == 0 && mouseActions_->HotmailRowSelect()) HAlign = taCenter;
  if (OnGetAlignment) OnGetAlignment(this, ARow, ACol, HAlign, VAlign);
}

void TQvStringGrid::DoGridHint(int ACol, int ARow, std::string& Hint, std::u16string& WideHint) {
  if (OnGridHint) {
    // The notes are filled before OnOfficeHint runs, so its handler finds the plain hint text
    // there and can change it.
    OnGridHint(this, ARow, ACol, Hint);
    officeHint_->Notes().SetText(Hint);
  }
  if (OnGridWideHint) {
    OnGridWideHint(this, ARow, ACol, WideHint);
    // A wide hint that is not empty replaces the plain one, in encoded form; an empty one leaves
    // Hint alone.
    if (!WideHint.empty()) Hint = EncodeWideCellText(WideHint);
  }
  if (OnOfficeHint) OnOfficeHint(this, ACol, ARow, *officeHint_);
}

void TQvStringGrid::DoGetCellCursor(int ACol, int ARow, int X, int Y) {
  if (!OnGetCellCursor) return;
  // The handler starts from the screen's cursor, or the default one when there is no Screen.
  int cursor = Screen ? Screen->Cursor() : crDefault;
  OnGetCellCursor(this, ACol, ARow, X, Y, cursor);
  // Calls the base setter on purpose: SetCursor would also overwrite loadedCursor_, and the cursor
  // of a single cell would then pass for the grid's own.
  if (cursor != Cursor()) TControl::SetCursor(cursor);
}

void TQvStringGrid::SetCursor(TCursor Value) {
  TControl::SetCursor(Value);
  // Remembers the cursor set for the grid as a whole, apart from those DoGetCellCursor shows for
  // single cells.
  loadedCursor_ = Value;
}

void TQvStringGrid::DoComboDropDown(int ARow, int ACol) {
  // The combo editor takes the cell's height itself when it drops down.
  if (OnComboDropDown) OnComboDropDown(this, ARow, ACol);
}

void TQvStringGrid::DoExpandClick(int ACol, int ARow, bool Expanded) {
  if (OnExpandClick) OnExpandClick(this, ACol, ARow, Expanded);
  // An expand cell without a graphic is one default row high in either state.
  if (!GetCellGraphic(ACol, ARow)) SetRowHeights(ARow, DefaultRowHeight());
}

TEditorType TQvStringGrid::CellEditorKind(int ACol, int ARow, TEditorType AEditor, bool ForSpin) {
  // A caller that already knows the editor passes it and no event is raised. With edNone the
  // search starts at DefaultEditor, which stays the answer when no handler changes it.
  if (AEditor != edNone) return AEditor;
  TEditorType e = DefaultEditor;
  if (ForSpin)
    GetEditorTypeForSpin(ACol, ARow, e);
  else
    GetEditorType(ACol, ARow, e);
  return e;
}

bool TQvStringGrid::HasComboBox(int ACol, int ARow, TEditorType AEditor) {
  // An assigned handler decides alone: its answer starts as false, and neither the look setting
  // nor the editor type is consulted. HasEditBtn and HasSpinEdit follow the same pattern.
  if (OnHasComboBox) {
    bool has = false;
    OnHasComboBox(this, ACol, ARow, has);
    return has;
  }
  if (!controlLook_->DropDownAlwaysVisible()) return false;
  const TEditorType e = CellEditorKind(ACol, ARow, AEditor, false);
  // The type of a custom editor does not tell whether it drops down, so the link is asked; without
  // one the answer is false.
  if (e == edCustom) return EditLinkDropDown && EditLinkDropDown();
  return IsComboKind(e);
}

bool TQvStringGrid::HasEditBtn(int ACol, int ARow, TEditorType AEditor) {
  if (OnHasEditBtn) {
    bool has = false;
    OnHasEditBtn(this, ACol, ARow, has);
    return has;
  }
  if (!controlLook_->DropDownAlwaysVisible()) return false;
  return CellEditorKind(ACol, ARow, AEditor, false) == edEditBtn;
}

bool TQvStringGrid::HasSpinEdit(int ACol, int ARow, TEditorType AEditor) {
  // Fixed cells are refused before the handler is asked, so it cannot give them spin buttons.
  if (ACol < TBaseGrid::FixedCols() || ARow < TBaseGrid::FixedRows()) return false;
  if (OnHasSpinEdit) {
    bool has = false;
    OnHasSpinEdit(this, ACol, ARow, has);
    return has;
  }
  if (!controlLook_->SpinButtonsAlwaysVisible()) return false;
  return IsSpinKind(CellEditorKind(ACol, ARow, AEditor, true));
}

bool TQvStringGrid::HasFilterEdit(int ACol, int ARow) {
  bool has = filterEdit_->Enabled() && ARow == filterEdit_->Row();
  // In the normal setting fixed columns on both sides are left out. With 8 columns, 1 fixed left
  // and 1 fixed right, columns 1 to 6 have a filter edit.
  if (has && filterEdit_->Columns() == fdNormal)
    has = ACol >= TBaseGrid::FixedCols() && ACol < GetAllColCount() - fixedRightCols_;
  // Asked only for cells that already qualify, so the handler can take a filter edit away but not
  // add one elsewhere.
  if (has && OnHasFilterEdit) OnHasFilterEdit(this, ACol, has);
  return has;
}

bool TQvStringGrid::IsEditorTypeNone(int ACol, int ARow, TEditorType& AEditor) {
  if (!OnGetEditorType) return false;
  // Starts from edNormal and not from DefaultEditor, so the result is true only when the handler
  // itself chooses edNone. Without a handler AEditor is left untouched.
  AEditor = edNormal;
  OnGetEditorType(this, ACol, ARow, AEditor);
  return AEditor == edNone;
}

void TQvStringGrid::IsFixedCell(int ACol, int ARow, bool& IsFixed) {
  IsFixed = IsFixed || (FixedRowAlways && ARow <= fixedRowsAsked_ && RowCount() == fixedRowsAsked_) ||
            (FixedColAlways && ACol < fixedColsAsked_ && ColCount() == fixedColsAsked_) ||
            ACol < FixedCols() || ARow < FixedRows();
  // The handler can make further cells fixed but cannot free one: a true value passed in or found
  // above skips it.
  if (!IsFixed && OnIsFixedCell) OnIsFixedCell(this, ARow, ACol, IsFixed);
}

void TQvStringGrid::CanEditCell(int ACol, int ARow, bool& CanEdit) {
  // Permission is decided for the base cell, so every cell that shares it gets the same answer.
  const TPoint base = GetBaseCell(ACol, ARow);
  bool decided = false;
  // Cell properties are looked at only while editing is still allowed, so they can withdraw the
  // permission but not grant it.
  if (HasCellProperties(base.X, base.Y) && CanEdit) {
    decided = true;
    CanEdit = !GetCellReadOnly(base.X, base.Y);
    // A cell that is not read-only still needs editing switched on, by goEditing, ForceEditing or
    // RangeSelectAndEdit.
    if (!(Options() & goEditing) && !ForceEditing && !mouseActions_->RangeSelectAndEdit())
      CanEdit = false;
  }
  if (base.X < GetAllColCount())
    DoCanEditCell(base.X, base.Y, CanEdit);
  else if (!decided)
    CanEdit = true;
}

void TQvStringGrid::GetCheckTrue(int ACol, int ARow, std::string& Value) {
  // The texts are asked for again on each read, write and toggle. A handler must give the same
  // text for a cell each time, or a box it checked will read as unchecked.
  Value = CheckTrueText;
  if (OnGetCheckTrue) OnGetCheckTrue(this, ACol, ARow, Value);
}

void TQvStringGrid::GetCheckFalse(int ACol, int ARow, std::string& Value) {
  Value = CheckFalseText;
  if (OnGetCheckFalse) OnGetCheckFalse(this, ACol, ARow, Value);
}

void TQvStringGrid::GetFloatFormat(int ACol, int ARow, std::string& Format) {
  Format = FloatFormat;
  if (!OnGetFloatFormat) return;
  bool isFloat = false;
  std::string f;
  OnGetFloatFormat(this, ACol, ARow, isFloat, f);
  // The handler's format counts only when it also sets isFloat; otherwise the grid's FloatFormat
  // stays.
  if (isFloat) Format = f;
}
