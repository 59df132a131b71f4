// The multi-column drop-down's list grid.
#include <algorithm>

#include "platform/graphics/draw_text.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/grid/grid_scrollbars.h"
#include "platform/gui/key_state.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/multicolumn_dropdown.h"

namespace multicolumn_dropdown {

TQvColGrid::TQvColGrid(TComponent* AOwner) : TStringGrid(AOwner), columns_(this) {
  SetFixedRows(1);
  SetFixedCols(0);
  // Row 0 is the header, so item i is shown in row i + 1 throughout this class. The line flags
  // still matter with a platform line width of 0, because DrawGridLines asks them before it draws.
  SetOptions((Options() & ~(goRangeSelect | goDrawFocusSelected)) | goHorzLine | goTabs | goRowSelect);
  SetGridLineWidth(0);
}

void TQvColGrid::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  // The image list belongs to someone else: the free notification lets Notification clear images_
  // when the list is destroyed, and the old list is released first so that it no longer reports to
  // this grid.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
}

void TQvColGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TStringGrid::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == images_) images_ = nullptr;
}

void TQvColGrid::SetOwnLineWidth(int Value) {
  lineWidth_ = Value;
  SetGridLineWidth(0);
  Invalidate();
}

// The order of the steps counts. Images must be set before the columns are measured, since a
// picture adds to a cell's width; column widths must be final before AutoRowHeights wraps texts to
// them; and the default row height comes before the heights of single rows, so that these stand on
// top of it.
void TQvColGrid::LoadFromDropDown(TQvMultiColumnDropDown* Owner) {
  if (Owner == nullptr) return;
  owner_ = Owner;
  columns_.Assign(&Owner->Columns());
  SetColCount(std::max(1, columns_.Count()));
  const int rows = Owner->Items().Count() + 1;
  // The platform grid needs a row below its fixed one. Without items the count is raised from 1 to
  // 2, and row 1 then has no item for DrawCell to read; five items give 6 rows.
  SetRowCount(std::max(2, rows));
  SetFixedRows(1);
  SetRow(1);
  for (int i = 0; i < columns_.Count(); ++i) SetColWidths(i, columns_.Items(i)->Width);
  LineColor = Owner->LineColor;
  FixedLineColor = Owner->FixedLineColor;
  HeaderColor = Owner->HeaderColor;
  HeaderColorTo = Owner->HeaderColorTo;
  HeaderHeight = Owner->HeaderHeight;
  headerFont_.Assign(Owner->HeaderFont());
  SetImages(Owner->Images());
  SetOptions(Owner->ColumnSizing ? Options() | goColSizing : Options() & ~goColSizing);
  SizeAutoColumns();
  SetDefaultRowHeight(Owner->DropDownRowHeight());
  AutoRowHeights();
  SetRowHeights(0, std::max(1, HeaderHeight));
}

int TQvColGrid::TotalWidth() const {
  int width = 0;
  for (int i = 0; i < ColCount(); ++i) width += ColWidths(i);
  if (VisibleRowCount() + FixedRows() != RowCount()) width += ScrollBarExtent();
  return width;
}

TRect TQvColGrid::CellRectOf(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0) return TRect{};
  TRect r = CellRect(ACol, ARow);
  r.Right = r.Left + ColWidths(ACol);
  r.Bottom = r.Top + RowHeights(ARow);
  return r;
}

bool TQvColGrid::InPopup() const { return owner_ != nullptr && Parent() != nullptr && Parent() == owner_->DropDownForm(); }

void TQvColGrid::SizeAutoColumns() {
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_.Items(i)->AutoSize) AutoSizeColumn(i);
}

void TQvColGrid::AutoSizeColumn(int Index) {
  if (Index < 0 || Index >= columns_.Count() || !columns_.Items(Index)->AutoSize || !InPopup()) return;
  TDropDownColumn* c = columns_.Items(Index);
  // The widest content wins. A header text of 40 gives 46, and items needing 30 and 72 then raise
  // the column to 72. With neither header text nor items the width becomes 0.
  int width = c->Header.empty() ? 0 : DropDownTextWidth(c->Font(), c->Header) + 6;
  // Pictures count when both the owner and the grid have an image list.
  TCustomImageList* ownerImages = images_ != nullptr ? owner_->Images() : nullptr;
  const int imageWidth = ownerImages != nullptr ? ownerImages->Width() : 0;
  for (int i = 0; i < owner_->Items().Count(); ++i)
    width = std::max(width, ItemCellWidth(*c, *owner_->Items().Items(i), Index, imageWidth));
  c->Width = width;
  if (Index < ColCount()) SetColWidths(Index, width);
}

void TQvColGrid::AutoRowHeights() {
  if (!AnyWordwrap(columns_) || !InPopup()) return;
  TCustomImageList* ownerImages = images_ != nullptr ? owner_->Images() : nullptr;
  const int imageHeight = ownerImages != nullptr ? ownerImages->Height() : 0;
  for (int r = 1; r < RowCount() && r - 1 < owner_->Items().Count(); ++r) {
    const TDropDownItem* item = owner_->Items().Items(r - 1);
    int h = 24;
    for (int i = 0; i < columns_.Count(); ++i) {
      const TDropDownColumn* c = columns_.Items(i);
      if (c->Wordwrap) h = std::max(h, ItemCellHeight(*c, *item, i, imageHeight, c->Width));
    }
    const int rowHeight = owner_->DropDownRowHeight();
    // Rows are raised here, not lowered. With a row height of 22 even short texts give 24, the
    // floor above; with 30, a row needing 26 keeps its 30.
    if (rowHeight > 0 && rowHeight < h) SetRowHeights(r, h);
  }
}

// ---- painting

void TQvColGrid::DrawGridLines(const TRect& R, bool Header) {
  TCanvas& canvas = Canvas();
  const int width = Header ? 1 : lineWidth_;
  // Places the pen's centre so that the line stays inside the cell: width 1 gives offset 1, the
  // last pixel row; width 3 gives 2, covering the last three.
  const int c = Header ? 1 : (lineWidth_ + 1) / 2;
  if (width <= 0) return;
  canvas.Pen().SetColor(Header ? FixedLineColor : LineColor);
  canvas.Pen().SetWidth(width);
  if (Options() & (Header ? goFixedHorzLine : goHorzLine)) {
    canvas.MoveTo(R.Left - c + 1, R.Bottom - c);
    canvas.LineTo(R.Right - c + 1, R.Bottom - c);
  }
  if (Options() & (Header ? goFixedVertLine : goVertLine)) {
    const int x = UseRightToLeftAlignment() ? R.Right - c + 1 : R.Right - c;
    canvas.MoveTo(x, R.Bottom - c);
    canvas.LineTo(x, R.Top - c);
  }
  canvas.Pen().SetWidth(1);
}

void TQvColGrid::DrawCellText(const TRect& R, const std::string& Text, const TDropDownColumn* Column,
                              int ImageIndex, bool Header, bool Selected) {
  TCanvas& canvas = Canvas();
  TRect area = R;
  area.Left += 2;
  if (images_ != nullptr && ImageIndex >= 0) {
    const int top = images_->Height() < R.Height() ? R.Top + (R.Height() - images_->Height()) / 2 : R.Top;
    images_->Draw(canvas, area.Left, top, ImageIndex);
    // A 16-pixel picture moves the text start to 2 + 16 + 4 = 22 from the cell's left. The picture
    // is drawn before the test for empty text, so a cell may show just its picture.
    area.Left += images_->Width() + 4;
  }
  if (Text.empty()) return;
  const bool wrap = Column != nullptr && Column->Wordwrap;
  unsigned flags = DT_NOPREFIX | DT_EXPANDTABS | DT_VCENTER;
  const TAlignment alignment = Column != nullptr ? Column->Alignment : taLeftJustify;
  flags |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
  // Vertical centring works for single-line text only, so wrapped text begins at the top of the
  // area.
  flags |= wrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE;
  if (Column != nullptr && Column->Ellipsis) flags |= DT_END_ELLIPSIS;
  canvas.Font().Assign(Header || Column == nullptr ? headerFont_ : Column->Font());
  if (Selected && owner_ != nullptr) canvas.Font().SetColor(owner_->SelectionTextColor);
  // A clear brush keeps the text from painting a background box over the gradient or selection
  // already drawn; the solid style is put back for later fills.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  DrawTextEx(canvas, Text, area, flags);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TQvColGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas& canvas = Canvas();
  if (owner_ != nullptr && owner_->OnDropDownDrawItem) {
    owner_->OnDropDownDrawItem(owner_, ACol, ARow, canvas, ARect);
    return;
  }
  const int last = ColCount() - 1;
  // Position of the cell within its row: 0 for a sole column, 1 first, 2 last, 3 between, so three
  // columns get 1, 3, 2. DrawSelection receives it.
  const int part = ACol == 0 && ACol == last ? 0 : ACol == 0 ? 1 : ACol == last ? 2 : 3;
  TRect r = CellRectOf(ACol, ARow);
  const bool header = (AState & gdFixed) != 0;
  const TDropDownColumn* column = ACol < columns_.Count() && ACol >= FixedCols() ? columns_.Items(ACol) : nullptr;
  TColor colour = column != nullptr ? column->Color : Color();
  std::string text;
  int image = -1;
  if (column != nullptr && !header && owner_ != nullptr && ARow - 1 < owner_->Items().Count() && ARow >= 1) {
    const TDropDownItem* item = owner_->Items().Items(ARow - 1);
    text = item->TextOf(ACol);
    if (column->ColumnType == ctImage) image = item->ImageIndex;
  }
  if (owner_ != nullptr && owner_->OnDropDownGetItemText) owner_->OnDropDownGetItemText(owner_, ACol, ARow, text);
  const bool selected = !header && (AState & gdSelected) != 0;
  if (header) {
    text = column != nullptr ? column->Header : std::string();
    image = -1;
    if (HeaderColor == clNone || HeaderColorTo == clNone) {
      canvas.Brush().SetColor(HeaderColor);
      canvas.FillRect(r);
    } else if (owner_ != nullptr) {
      owner_->DrawGradient(canvas, HeaderColor, HeaderColorTo, 80, r, false);
    } else {
      DrawStepGradient(canvas, HeaderColor, HeaderColorTo, false, r, 80);
    }
  } else if (selected) {
    if (owner_ != nullptr) {
      owner_->DrawSelection(canvas, r, part, colour);
    } else {
      canvas.Brush().SetColor(clHighlight);
      canvas.FillRect(r);
    }
  } else {
    canvas.Pen().SetColor(colour);
    canvas.Brush().SetColor(colour);
    canvas.Rectangle(r);
  }
  // Background, lines, text in that order: a later fill would cover the lines, and the text area
  // is reduced by the line width on all sides to keep off them.
  DrawGridLines(r, header);
  const int shrink = lineWidth_;
  r = TRect{r.Left + shrink, r.Top + shrink, r.Right - shrink, r.Bottom - shrink};
  DrawCellText(r, text, column, image, header, selected);
}

// ---- mouse and keys

void TQvColGrid::SelectNotify() {
  if (OnSelect) OnSelect(this);
}

void TQvColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Set before the platform grid moves the row, so a handler run by that move can already tell a
  // click from a wheel turn.
  rowChosen_ = true;
  TStringGrid::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  int col = 0, row = 0;
  MouseToCell(X, Y, col, row);
  const bool partRow = row >= TopRow() + VisibleRowCount();
  const bool partCol = col >= LeftCol() + VisibleColCount();
  const bool leftCol = col == LeftCol() && LeftCol() > FixedCols();
  // The grid does not scroll while the button is held on a partly visible cell.
  if ((partRow || partCol || leftCol) && gridState_ == gsSelecting) gridState_ = gsNormal;
}

void TQvColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TStringGrid::MouseUp(Button, Shift, X, Y);
  int col = 0, row = 0;
  MouseToCell(X, Y, col, row);
  // The header row and positions outside the cells report no choice, so sizing a column by its
  // header does not end in a selection.
  if (row >= FixedRows() && row < RowCount()) SelectNotify();
}

void TQvColGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TStringGrid::MouseMove(Shift, X, Y);
  if (!HoverSelect) return;
  int col = 0, row = 0;
  MouseToCell(X, Y, col, row);
  if (row >= FixedRows() && row < RowCount() && row != Row()) SetRow(row);
}

bool TQvColGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // wheelMoving_ holds just while the platform handles the turn, whereas rowChosen_ is left false
  // afterwards.
  wheelMoving_ = true;
  rowChosen_ = false;
  const bool handled = TStringGrid::DoMouseWheelDown(Shift, MousePos);
  wheelMoving_ = false;
  return handled;
}

bool TQvColGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  wheelMoving_ = true;
  rowChosen_ = false;
  const bool handled = TStringGrid::DoMouseWheelUp(Shift, MousePos);
  wheelMoving_ = false;
  return handled;
}

void TQvColGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  rowChosen_ = true;
  if ((Key == VK_UP || Key == VK_DOWN) && (Shift & ssAlt)) {
    if (owner_ != nullptr) owner_->Perform(WM_KEYDOWN, Key, 0);
    return;
  }
  // The key is passed by reference and may be cleared on the way, so Enter is recognised from a
  // copy. OnSelect comes after the platform's handling.
  const std::uint16_t key = Key;
  TStringGrid::KeyDown(Key, Shift);
  if (key == VK_RETURN) SelectNotify();
}

void TQvColGrid::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asks for arrows and Tab as ordinary key messages; otherwise dialog navigation would use them
    // to move the focus.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
    return;
  }
  TStringGrid::WndProc(Message);
}

}  // namespace multicolumn_dropdown
