/*
 * Keeps a table of columns and items and paints it on the control's own canvas. Columns and items
 * hold a back pointer to the list view and report edits through Changed(), which invalidates the
 * control so that the next Paint() reads the new state. Paint() and MouseDown() both measure with
 * RowHeight() and HeaderHeight(), so a click maps to the row drawn there. The lists own their
 * entries through unique_ptr: a pointer from Add() survives growth of the list and ends with
 * Delete() or Clear().
 */
#include "platform/gui/listview.h"

#include <algorithm>

namespace {

// Throws outside 0..Count - 1, so an empty list rejects every index. Callers run it before their
// cast to size_t, which would turn -1 into a huge value.
void CheckIndex(int Index, int Count) {
  if (Index < 0 || Index >= Count) throw EComponentError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace

// ---- TListColumn, TListColumns

void TListColumn::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  owner_->Changed();
}

void TListColumn::SetWidth(int Value) {
  if (Value == width_) return;
  width_ = Value;
  owner_->Changed();
}

void TListColumn::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  owner_->Changed();
}

// Searched for on each call instead of stored, so it stays right when an earlier column is
// deleted.
int TListColumn::Index() const { return owner_->Columns().IndexOf(this); }

TListColumn* TListColumns::Items(int Index) const {
  CheckIndex(Index, Count());
  return columns_[static_cast<std::size_t>(Index)].get();
}

TListColumn* TListColumns::Add() {
  columns_.push_back(std::make_unique<TListColumn>(owner_));
  owner_->Changed();
  return columns_.back().get();
}

void TListColumns::Delete(int Index) {
  CheckIndex(Index, Count());
  columns_.erase(columns_.begin() + Index);
  owner_->Changed();
}

void TListColumns::Clear() {
  columns_.clear();
  owner_->Changed();
}

int TListColumns::IndexOf(const TListColumn* Column) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].get() == Column) return static_cast<int>(i);
  return -1;
}

// ---- TListItem, TListItems

void TListItem::SetCaption(const std::string& Value) {
  caption_ = Value;
  owner_->Changed();
}

void TListItem::AddSubItem(const std::string& Text) {
  subItems_.push_back(Text);
  owner_->Changed();
}

void TListItem::SetSubItem(int Index, const std::string& Text) {
  CheckIndex(Index, static_cast<int>(subItems_.size()));
  subItems_[static_cast<std::size_t>(Index)] = Text;
  owner_->Changed();
}

void TListItem::ClearSubItems() {
  subItems_.clear();
  owner_->Changed();
}

std::string TListItem::ColumnText(int Column) const {
  if (Column == 0) return caption_;
  // Sub-items count from 0 but columns from the caption, so column 2 reads subItems_[1]. A row
  // with fewer sub-items than columns gives empty cells instead of throwing.
  if (Column >= 1 && Column <= static_cast<int>(subItems_.size())) return subItems_[static_cast<std::size_t>(Column - 1)];
  return {};
}

TListItem* TListItems::Item(int Index) const {
  CheckIndex(Index, Count());
  return items_[static_cast<std::size_t>(Index)].get();
}

TListItem* TListItems::Add() {
  items_.push_back(std::make_unique<TListItem>(owner_));
  owner_->Changed();
  return items_.back().get();
}

void TListItems::Delete(int Index) {
  CheckIndex(Index, Count());
  items_.erase(items_.begin() + Index);
  // Runs after the erase, so Count() is the new count: with row 2 of three selected, a deletion
  // gives 2 >= 2 and selects row 1; deleting the only row gives -1.
  if (owner_->ItemIndex() >= Count()) owner_->SetItemIndex(Count() - 1);
  owner_->Changed();
}

void TListItems::Clear() {
  items_.clear();
  owner_->SetItemIndex(-1);
  owner_->Changed();
}

// ---- TListView

TListView::TListView(TComponent* AOwner) : TCustomControl(AOwner), columns_(this), items_(this) {
  SetBounds(0, 0, 250, 150);
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
}

TListView::~TListView() = default;

void TListView::SetViewStyle(TViewStyle Value) {
  viewStyle_ = Value;
  Invalidate();
}

void TListView::SetGridLines(bool Value) {
  gridLines_ = Value;
  Invalidate();
}

void TListView::SetShowColumnHeaders(bool Value) {
  showColumnHeaders_ = Value;
  Invalidate();
}

void TListView::SetItemIndex(int Value) {
  itemIndex_ = Value < -1 || Value >= items_.Count() ? -1 : Value;
  Invalidate();
}

int TListView::RowHeight() {
  Canvas().Font().Assign(Font());
  // TextHeight measures with the canvas font, so the control's font must be assigned first.
  return Canvas().TextHeight("Wg") + 3;
}

int TListView::HeaderHeight() { return showColumnHeaders_ && viewStyle_ == vsReport ? RowHeight() + 3 : 0; }

void TListView::Paint() {
  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  const int rowHeight = RowHeight();
  const int headerHeight = HeaderHeight();
  const TRect all = ClientRect();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(Color());
  c.FillRect(all);

  // In the other styles the captions stand one under the other.
  const int columnCount = viewStyle_ == vsReport ? columns_.Count() : 1;
  // Outside the report style there is one column as wide as the client area, and columns_ is not
  // read, so it may be empty there.
  auto columnWidth = [&](int col) { return viewStyle_ == vsReport ? columns_[col]->Width() : all.Width(); };
  auto textIn = [&](const TRect& cell, const std::string& text, TAlignment alignment) {
    const int w = c.TextWidth(text);
    int x = cell.Left + 4;
    if (alignment == taRightJustify) x = cell.Right - 4 - w;
    if (alignment == taCenter) x = cell.Left + (cell.Width() - w) / 2;
    // A clear brush keeps the highlight or header fill visible behind the text; solid is restored
    // for the next FillRect.
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.TextRect(cell, x, cell.Top + (cell.Height() - c.TextHeight(text)) / 2, text);
    c.Brush().SetStyle(TBrushStyle::bsSolid);
  };

  if (headerHeight > 0) {
    int x = 0;
    c.Brush().SetColor(clBtnFace);
    c.FillRect(Rect(0, 0, all.Right, headerHeight));
    for (int col = 0; col < columnCount; ++col) {
      const TRect cell = Bounds(x, 0, columnWidth(col), headerHeight);
      c.Font().SetColor(clBtnText);
      textIn(cell, columns_[col]->Caption(), columns_[col]->Alignment());
      c.Pen().SetColor(clBtnShadow);
      c.MoveTo(cell.Right - 1, 0);
      c.LineTo(cell.Right - 1, headerHeight);
      x = cell.Right;
    }
    c.MoveTo(0, headerHeight - 1);
    c.LineTo(all.Right, headerHeight - 1);
  }

  int y = headerHeight;
  // Stops at the first row that starts at or below the bottom edge; a row cut by the edge is still
  // drawn.
  for (int i = 0; i < items_.Count() && y < all.Bottom; ++i, y += rowHeight) {
    const TListItem* item = items_[i];
    if (i == itemIndex_) {
      c.Brush().SetColor(clHighlight);
      c.FillRect(Rect(0, y, rowSelect_ ? all.Right : columnWidth(0), y + rowHeight));
    }
    int x = 0;
    for (int col = 0; col < columnCount; ++col) {
      const TRect cell = Bounds(x, y, columnWidth(col), rowHeight);
      // The text colour follows the fill above: the whole row with rowSelect_, otherwise the first
      // column alone.
      c.Font().SetColor(i == itemIndex_ && (rowSelect_ || col == 0) ? clHighlightText : Font().Color());
      const TAlignment alignment = viewStyle_ == vsReport ? columns_[col]->Alignment() : taLeftJustify;
      textIn(cell, item->ColumnText(col), alignment);
      x = cell.Right;
    }
  }

  // Drawn last so that the lines stay visible across the highlighted row.
  if (gridLines_ && viewStyle_ == vsReport) {
    c.Pen().SetColor(clSilver);
    int x = 0;
    for (int col = 0; col < columnCount; ++col) {
      x += columnWidth(col);
      c.MoveTo(x - 1, headerHeight);
      c.LineTo(x - 1, all.Bottom);
    }
    // Lines lie on the last pixel row of each item: with a header of 19 and rows of 16, the first
    // is at 19 + 16 - 1 = 34.
    for (int line = headerHeight + rowHeight - 1; line < all.Bottom; line += rowHeight) {
      c.MoveTo(0, line);
      c.LineTo(all.Right, line);
    }
  }
}

void TListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const int headerHeight = HeaderHeight();
  if (Button == mbLeft && Y >= headerHeight) {
    // With a header of 19 and rows of 16, Y = 40 gives 21 / 16 = row 1. The max keeps the divisor
    // above zero. A click below the last row clears the selection.
    const int row = (Y - headerHeight) / std::max(1, RowHeight());
    SetItemIndex(row < items_.Count() ? row : -1);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}
