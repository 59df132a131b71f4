// The grid drop-down's inner grid.
#include <algorithm>
#include <cmath>

#include "platform/graphics/image_list.h"
#include "platform/gui/forms.h"
#include "platform/gui/grid/grid_scrollbars.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/grid_dropdown.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_services.h"

namespace grid_dropdown {

namespace {

// Copies the drop-down's columns and look into the pop-up's grid, fills the cells from its items,
// fits columns and rows to their content and reports the chosen row. Row 0 is the header, so item
// j is filled into row j + 1. The grid works on its own copy of the columns, and automatic sizing
// writes the measured widths into that copy. Enter and a left click both end in DoSelectRow, which
// fires OnSelect. Sizing by items works only while the grid's parent is the pop-up form.
int Round(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

TQvColGrid::TQvColGrid(TComponent* AOwner) : TQvStringGrid(AOwner), columns_(this) {
  FixedRowAlways = true;
  SetFixedRows(1);
  SetFixedCols(0);
  SetOptions((Options() | goHorzLine | goRowSelect) & ~goRangeSelect);
  BorderStyle = bsNone;
}

void TQvColGrid::SetOwnLineWidth(int Value) {
  lineWidth_ = Value;
  SetGridLineWidth(0);
  Invalidate();
}

// The free notification follows the pointer, so Notification can clear it when the list is
// destroyed first.
void TQvColGrid::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
}

void TQvColGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TQvStringGrid::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove || (ComponentState() & csDestroying)) return;
  if (AComponent == images_) images_ = nullptr;
}

bool TQvColGrid::ColumnsFittedByOwner() const { return owner_ != nullptr && owner_->ColumnSizeWithDropDown; }

// The Parent test matters before the comparison: without it, a grid with no parent would match a
// drop-down with no form yet.
bool TQvColGrid::InPopup() const {
  return owner_ != nullptr && Parent() != nullptr && Parent() == owner_->DropDownForm();
}

void TQvColGrid::CopyFromDropDown(TCustomQvGridDropDown* Dropdown) {
  if (Dropdown == nullptr) return;
  owner_ = Dropdown;
  columns_.Assign(&Dropdown->Columns());
  if (GetAllColCount() < columns_.Count()) MatchColumnCount(columns_.Count());
  // One row more than the items, for the header: 5 items give 6 rows. Without UseItems the rows
  // belong to the grid's own cells and stay.
  if (Dropdown->UseItems) SetRowCount(Dropdown->Items().Count() + 1);
  for (int i = 0; i < columns_.Count(); ++i) SetItemColumnWidth(i, columns_.Items(i)->Width);
  LineColor = Dropdown->LineColor;
  FixedLineColor = Dropdown->FixedLineColor;
  HeaderColor = Dropdown->HeaderColor;
  HeaderColorTo = Dropdown->HeaderColorTo;
  HeaderHeight = Dropdown->HeaderHeight;
  headerFont_.Assign(Dropdown->HeaderFont());
  SetHoverRow(Dropdown->HoverRow);
  SetHoverRowColor(Dropdown->HoverRowColor);
  SetHoverRowColorTo(Dropdown->HoverRowColorTo);
  SetImages(Dropdown->Images());
  const double scale = Dropdown->ScaleFactor();
  // A half rounds to the even number in the default rounding mode: 22 at scale 1.75 is 38.5 and
  // becomes 38.
  SetDefaultRowHeight(Round(Dropdown->DropDownRowHeight() * scale));
  SetRowHeights(0, Round(Dropdown->HeaderHeight * scale));
  // All four bits are cleared first, so a flag switched off since the last opening is switched off
  // here too.
  TGridOptions options = Options() & ~(goColSizing | goColMoving | goRowSizing | goRowMoving);
  if (Dropdown->ColumnSizing) options |= goColSizing;
  if (Dropdown->ColumnMoving) options |= goColMoving;
  if (Dropdown->RowSizing) options |= goRowSizing;
  if (Dropdown->RowMoving) options |= goRowMoving;
  SetOptions(options);
  if (Dropdown->AutoSizeColumns) {
    if (Dropdown->UseItems) AutoSizeItemColumns();
    else DataServices().AutoSizeColumns(true, 4);
  }
  // Comes last because wrapped heights depend on the column widths set above.
  SizeWordWrapRows();
}

void TQvColGrid::FillFromItems() {
  if (owner_ == nullptr) return;
  if (GetAllColCount() != columns_.Count() && columns_.Count() > 0) MatchColumnCount(columns_.Count());
  for (int i = 0; i < columns_.Count(); ++i) {
    SetCells(i, 0, columns_.Items(i)->Header);
    // No item index is -1, so the header can't be taken for an item.
    SetCellObject(i, 0, -1);
  }
  TDropDownItems& items = owner_->Items();
  if (items.Count() > 0) SetRowCount(items.Count() + FixedRows());
  for (int j = 0; j < items.Count() && j + 1 < RowCount(); ++j) {
    const TDropDownItem* item = items.Items(j);
    for (int i = 0; i < columns_.Count(); ++i) {
      SetCells(i, j + 1, item->TextOf(i));
      if (columns_.Items(i)->ColumnType == ctImage && GridImages() != nullptr)
        AddImageIdx(i, j + 1, item->ImageIndex, haLeft, vaCenter);
    }
    // Row 5 gets 4 here, and the number moves with the row when it is sorted.
    SetCellObject(0, j + 1, j);
  }
}

void TQvColGrid::AutoSizeItemColumns() {
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_.Items(i)->AutoSize) AutoSizeItemColumn(i);
}

void TQvColGrid::AutoSizeItemColumn(int Col) {
  // InPopup also guarantees that owner_ is set before it is used below.
  if (!InPopup() || Col < 0 || Col >= columns_.Count() || !columns_.Items(Col)->AutoSize) return;
  TDropDownColumn* c = columns_.Items(Col);
  TDropDownItems& items = owner_->Items();
  int widest = 0;
  for (int r = 1; r < RowCount() && r - 1 < items.Count(); ++r) {
    // A picture counts only for an item with a string for the column.
    const TDropDownItem* item = items.Items(r - 1);
    const int imageWidth = images_ != nullptr && item->Text().Count() > Col ? images_->Width() : 0;
    widest = std::max(widest, ItemCellWidth(*c, *item, Col, imageWidth));
  }
  // Kept in the entry even when the column is hidden; SizeWordWrapRows falls back on it then.
  c->Width = widest;
  SetItemColumnWidth(Col, widest);
}

// SetColCount takes shown columns only: 5 entries with 2 hidden give 3. At least one column always
// remains.
void TQvColGrid::MatchColumnCount(int Count) { SetColCount(std::max(1, Count - HiddenColCount())); }

void TQvColGrid::SetItemColumnWidth(int RealCol, int Width) {
  // A hidden column has no display position. With real column 1 hidden, real column 2 is display
  // column 1.
  if (ShowsItemColumn(RealCol)) SetColWidths(RealToDisplCol(RealCol), Width);
}

// Takes item r - 1 for row r, so the rows must still stand in item order.
void TQvColGrid::SizeWordWrapRows() {
  if (!AnyWordwrap(columns_) || !InPopup()) return;
  TDropDownItems& items = owner_->Items();
  for (int r = FixedRows(); r < RowCount(); ++r) {
    const TDropDownItem* item = r - 1 < items.Count() ? items.Items(r - 1) : nullptr;
    // The least height of a row, also used when it has no item. Wrapped cells needing 30 and 40
    // make it 40.
    int h = 24;
    for (int i = 0; i < columns_.Count() && item != nullptr; ++i) {
      const TDropDownColumn* c = columns_.Items(i);
      if (!c->Wordwrap) continue;
      const int imageHeight = images_ != nullptr && item->Text().Count() > i ? images_->Height() : 0;
      const int width = ShowsItemColumn(i) ? ColWidths(RealToDisplCol(i)) : c->Width;
      h = std::max(h, ItemCellHeight(*c, *item, i, imageHeight, width));
    }
    SetRowHeights(r, h);
  }
}

int TQvColGrid::GetContentWidth() const {
  int width = 0;
  for (int i = 0; i < ColCount(); ++i) width += ColWidths(i);
  // With 10 rows, one of them fixed, 9 visible rows need no scroll bar; 6 visible rows add its
  // width.
  if (VisibleRowCount() + FixedRows() != RowCount()) width += ScrollBarExtent();
  return width;
}

void TQvColGrid::DoSelectRow() {
  if (OnSelect) OnSelect(this);
}

// ---- keys and mouse

void TQvColGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  UserNavigated = true;
  // Alt+Up and Alt+Down go to the drop-down, and the return keeps the grid from moving its row as
  // well.
  if ((Key == VK_UP || Key == VK_DOWN) && (Shift & ssAlt)) {
    if (owner_ != nullptr) owner_->Perform(WM_KEYDOWN, Key, 0);
    return;
  }
  if (Key == VK_RETURN) {
    // Cleared before the base call, so the string grid does not act on Enter itself; the row is
    // reported afterwards.
    Key = 0;
    TQvStringGrid::KeyDown(Key, Shift);
    DoSelectRow();
    return;
  }
  TQvStringGrid::KeyDown(Key, Shift);
}

void TQvColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  UserNavigated = true;
  TQvStringGrid::MouseDown(Button, Shift, X, Y);
}

// A left release clears the pop-up's keep-open flag; on a data cell that is not a check box it
// chooses the row.
void TQvColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQvStringGrid::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Cleared before DoSelectRow, so handlers of the choice already find the flag off.
  if (owner_ != nullptr && owner_->DropDownForm() != nullptr) owner_->DropDownForm()->KeepOpen = false;
  int col = 0, row = 0;
  MouseToCell(X, Y, col, row);
  // The range test drops clicks on the header and outside the rows.
  if (row >= FixedRows() && row < RowCount() && !DataServices().IsCheckBoxCell(col, row)) DoSelectRow();
}

bool TQvColGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Cleared before the base call, so whatever the scrolling triggers no longer sees a key or mouse
  // choice.
  UserNavigated = false;
  return TQvStringGrid::DoMouseWheelDown(Shift, MousePos);
}

bool TQvColGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  UserNavigated = false;
  return TQvStringGrid::DoMouseWheelUp(Shift, MousePos);
}

// Tab stays out of the grid; Enter is not typed into it; the arrows and Tab are its own keys.
void TQvColGrid::WndProc(TMessage& Message) {
  // Tab arrives here because WM_GETDLGCODE claims it below, which stops dialog navigation from
  // moving the focus; it is then dropped.
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_TAB) return;
  // KeyDown has already handled Enter; this is the character message that follows it.
  if (Message.Msg == WM_CHAR && Message.WParam == '\r') {
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
    return;
  }
  TQvStringGrid::WndProc(Message);
}

}  // namespace grid_dropdown
