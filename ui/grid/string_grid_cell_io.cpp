// The string grid's filter, zoom, fixed-cell editor and hover-button events, the texts its save
// and load routines exchange for every cell, the progress hooks, and the filter row's step from
// typed text to an applied filter.
#include "platform/gui/menus.h"
#include "platform/gui/richedit/richedit.h"
#include "ui/core/cell_text.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

// Event wrappers call their handler only when one is assigned, so without one a by-reference
// argument such as Allow keeps the value the caller gave it. Cell texts pass through a handler in
// both directions: before being stored on load, and after being computed on save. A filter kind
// picked from the popup menu reaches ApplyFilterEdit, which switches filtering off, rebuilds the
// column's condition from the filter row's text, then either switches filtering on again or parks
// the request in the pending fields and posts a message.
void TQvStringGrid::DoScrollCell(int ACol, int ARow, int Pos, int Min, int Max) {
  if (OnScrollCell) OnScrollCell(this, ACol, ARow, Pos, Min, Max);
}

void TQvStringGrid::ClearGridRect(const TGridRect& R) { data_->ClearRect(R.Left, R.Top, R.Right, R.Bottom); }

void TQvStringGrid::DoIntelliZoom() {
  if (OnIntelliZoom) OnIntelliZoom(this);
}
void TQvStringGrid::DoFilterShow(int ACol, bool& Allow) {
  if (OnFilterShow) OnFilterShow(this, ACol, Allow);
}
void TQvStringGrid::DoFilterClose(int ACol) {
  if (OnFilterClose) OnFilterClose(this, ACol);
}
void TQvStringGrid::DoBeforeFilter() {
  if (OnBeforeFilter) OnBeforeFilter(this);
}
void TQvStringGrid::DoFilterDone() {
  if (OnFilterDone) OnFilterDone(this);
}
void TQvStringGrid::DoFixedEdit(int ACol, int ARow, TGridFixedCellEditor& AEditor, TStrings* Values) {
  if (OnFixedEdit) OnFixedEdit(this, ACol, ARow, AEditor, Values);
}
void TQvStringGrid::DoHoverButtonsShow(int X, int Y, bool& Allow) {
  if (OnHoverButtonsShow) OnHoverButtonsShow(this, X, Y, Allow);
}

// The handler runs first, and whatever Value holds afterwards is what gets stored.
void TQvStringGrid::DoLoadCell(int ACol, int ARow, std::string Value) {
  if (OnLoadCell) OnLoadCell(this, ACol, ARow, Value);
  SetPlainCell(ACol, ARow, Value);
}

std::string TQvStringGrid::GetSaveCellText(int ACol, int ARow) {
  std::string value;
  GetFormattedCellText(ACol, ARow, value);
  // Check box states are consulted only when the formatted text is empty, so a cell with its own
  // text keeps it. A grayed tri-state box, for example, yields "-".
  if (value.empty()) {
    TBaseCellGraphic* graphic = CellGraphicRecord(ACol, ARow);
    const TCellType type = graphic != nullptr ? graphic->CellType() : ctNone;
    if (type == ctCheckBox) {
      bool checked = false;
      GetCheckBoxState(ACol, ARow, checked);
      if (checked)
        GetCheckTrue(ACol, ARow, value);
      else
        GetCheckFalse(ACol, ARow, value);
    } else if (type == ctTriStateCheckBox) {
      int state = cbUnchecked;
      GetCheckBoxDrawState(ACol, ARow, state);
      if (state == cbChecked)
        GetCheckTrue(ACol, ARow, value);
      else if (state == cbGrayed)
        value.assign(1, '-');
      else
        GetCheckFalse(ACol, ARow, value);
    }
  }
  // Text of kind 2 is loaded into the rich editor and read back through Text(), which drops the
  // formatting; if there is no editor, the value stays as it was.
  if (GetCellTextKind(value, true) == 2) {
    if (TRichEdit* rich = RichCellEdit()) {
      CellToRichEdit(ACol, ARow, rich);
      value = rich->Text();
    }
  }
  if (OnSaveCell) OnSaveCell(this, ACol, ARow, value);
  return value;
}

void TQvStringGrid::OperationProgress(int, int) {}
void TQvStringGrid::PasteProgress(int, int) {}
bool TQvStringGrid::FooterScrollSuppressed() { return false; }

namespace {
// The data features switch the filter; the grid keeps the state.
void SwitchFilter(TQvStringGrid& Grid, bool On) {
  Grid.DataServices().SetFilterActive(On);
  Grid.FilterActive = On;
}
}  // namespace

void TQvStringGrid::ApplyFilterEdit(int ACol, TFilterType Kind) {
  SwitchFilter(*this, false);
  TFilterEdit& edit = *FilterEdit();
  // Clearing empties the filter cell and falls back to ftContains; the empty text then leaves this
  // column's item disabled further down, while filtering as a whole can still be switched on.
  if (Kind == ftClear) {
    SetCells(ACol, edit.Row(), "");
    Kind = ftContains;
  }
  // Must be asked before GetColumnFilter, because the answer decides whether the item gets the
  // ftContains default. With ftNone, an existing item keeps its type.
  const bool existed = Filter()->HasColumnFilter(ACol);
  TFilterData* item = Filter()->GetColumnFilter(ACol);
  if (!existed) item->FilterType = ftContains;
  item->CaseSensitive = edit.CaseSensitive();
  item->SetColumn(ACol);
  if (Kind != ftNone) item->FilterType = Kind;
  const std::string text = GetCells(ACol, edit.Row());
  item->SetConditionFromType(text);
  item->Enabled = !text.empty();
  // Set before the event so that a handler can reset it to postpone filtering. In that case the
  // column, text and type are saved for later, and the filter stays off on return.
  FilterNow = true;
  DoFilterEditUpdate(ACol, text, item->FilterType);
  if (!FilterNow) {
    pendingFilterEditCol_ = ACol;
    pendingFilterEditText_ = text;
    pendingFilterEditType_ = item->FilterType;
    if (HandleCreated()) PostMessage(Handle(), GridMessages().FilterEditUpdate, static_cast<WPARAM>(ACol), 0);
    return;
  }
  DoBeforeFilter();
  SwitchFilter(*this, true);
  RepaintRow(0);
  DoFilterDone();
}

TPopupMenu* TQvStringGrid::FilterKindMenu(int ACol) {
  auto* menu = new TPopupMenu(this);
  menu->SetTag(ACol);
  menu->SetImages(sortIndicatorGlyphs_);
  menu->SetAutoHotkeys(FilterEdit()->AutoHotKey() ? maAutomatic : maManual);
  TStringList& names = FilterEdit()->TypeNames();
  // The index doubles as image index and tag, and the click handler casts the tag to TFilterType,
  // so the names must follow the order of that enum. At most nine are shown.
  for (int i = 0; i < names.Count() && i < 9; ++i) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(names.Strings(i));
    item->SetTag(i);
    item->SetImageIndex(i);
    item->OnClick = [this](TObject* Sender) { FilterKindMenuClick(Sender); };
    menu->Items()->Add(item);
  }
  return menu;
}

void TQvStringGrid::FilterKindMenuClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item == nullptr) return;
  // The item's owner is the menu, whose tag is the column.
  const TComponent* menu = item->Owner();
  if (menu == nullptr) return;
  ApplyFilterEdit(static_cast<int>(menu->Tag()), static_cast<TFilterType>(item->Tag()));
}
