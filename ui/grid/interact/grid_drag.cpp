// Drags that start from mouse moves: a drag of cells, a column or rows to other programs and
// grids (with a half-transparent picture of what is dragged), and the feedback of a column or row
// being moved inside the grid (the picture or the header button, the insertion arrows,
// auto-scroll, the drag cursors).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/layered_window.h"
#include "platform/base/streams.h"
#include "ui/core/drag_drop.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/string_grid.h"

// Handles two kinds of drag. MoveDragStart turns a mouse move into a drag and drop that may leave
// the grid: it checks that a drag may begin, builds the picture and hands over to DragColumn or
// DragCells, which return when the drop is over. MoveColumnRowFeedback serves a column or row move
// inside the grid and is called again for each mouse move, placing the picture, then the arrows,
// then scrolling. Both share dragImage_ and dragPicture_, created by CreateDragImage and released
// by FreeDragImage, and moving_ tells whether the move is currently allowed.
bool TGridInteraction::MoveDragStart(int ACol, int ARow, int X, int Y, bool OverGrip) {
  TDragDropSettings& dd = *grid_.DragDropSettings();
  if (!dragCandidate_ || ACol < 0 || ARow < 0 || !IsLeftButtonDown()) return false;
  // The mouse must travel more than 3 pixels on one axis, so that a slightly shaky click does not
  // drag: after a press at (100, 50), (103, 47) does nothing and (104, 50) starts.
  if (std::abs(X - pressPoint_.X) <= 3 && std::abs(Y - pressPoint_.Y) <= 3) return false;
  if (!dd.OleDropSource() || grid_.GridState() == gsColSizing || OverGrip) return false;
  // Cleared before the handlers and the drag run, so that mouse moves arriving meanwhile do not
  // start a second drag.
  dragCandidate_ = false;
  const int real = grid_.DisplToRealCol(ACol);
  bool allow = true;
  if (dd.OleColumnsOnly() && ARow >= grid_.FixedRows())
    allow = false;
  else if (grid_.OnOleDrag)
    grid_.OnOleDrag(&grid_, ARow, real, grid_.Cells(real, ARow), allow);
  if (!allow) {
    // A refused drag goes on as an ordinary selection with the button still held.
    if (grid_.GridState() == gsNormal) grid_.SetGridState(gsSelecting);
    return false;
  }
  auto source = std::make_shared<TGridDropSource>(&grid_);
  if (grid_.OnOleDragStart) grid_.OnOleDragStart(&grid_, ARow, real);
  grid_.DoDragBegin();
  if (dd.ShowCells() && !dragImage_) {
    // The selection is hidden while the grid is copied, so that the picture shows the cells
    // without it.
    grid_.SetShowSelection(false);
    TGridRect area;
    if (dd.OleColumnPicker())
      area = TGridRect{ACol, 0, ACol, 0};
    else if (dd.OleColumnDragDrop() && ARow < grid_.FixedRows())
      area = TGridRect{ACol, 0, ACol, grid_.VisibleRowCount()};
    else {
      // Only the visible part of the selection can be pictured: rows 2 to 50 with TopRow 5 and 20
      // visible rows become 5 to 24.
      const TGridRect sel = grid_.Selection();
      area = TGridRect{std::max(grid_.LeftCol(), sel.Left), std::max(grid_.TopRow(), sel.Top),
                       std::min(sel.Right, grid_.LeftCol() + grid_.VisibleColCount() - 1),
                       std::min(sel.Bottom, grid_.TopRow() + grid_.VisibleRowCount() - 1)};
    }
    CreateDragImage(area);
    grid_.SetShowSelection(true);
    PlaceDragImage(grid_.ClientToScreen(TPoint{X, Y}));
  }
  if (ARow < grid_.FixedRows() && dd.OleColumnDragDrop())
    DragColumn(source, ACol, X, Y);
  else
    DragCells(source, ACol, ARow);
  FreeDragImage();
  return false;
}

void TGridInteraction::DragColumn(const std::shared_ptr<TGridDropSource>& Source, int ACol, int X, int Y) {
  THeaderDragButton* button = grid_.HeaderDragButton();
  if (!grid_.DragDropSettings()->ShowCells() && button) {
    const TRect cell = grid_.CellRect(ACol, 0);
    const TPoint at = grid_.ClientToScreen(TPoint{X, Y});
    button->SetCaption(grid_.Cells(grid_.DisplToRealCol(ACol), 0));
    button->SetBounds(at.X, at.Y, cell.Width(), cell.Height());
    button->Show();
  }
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = StartColumnDragDrop(Source, grid_.DisplToRealCol(ACol), DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
  // A cancelled drag is not reported, but the button and the arrows are hidden below in either
  // case.
  if (result != DRAGDROP_S_CANCEL && grid_.OnOleDragStop) grid_.OnOleDragStop(&grid_, static_cast<int>(effect));
  if (button) button->Hide();
  HideMoveArrows();
}

void TGridInteraction::DragCells(const std::shared_ptr<TGridDropSource>& Source, int ACol, int ARow) {
  TDragDropSettings& dd = *grid_.DragDropSettings();
  TGridDataServices& data = grid_.DataServices();
  const TGridRect origin = grid_.Selection();
  // Opens a bracket that EndCellDrag closes on every outcome; a cancelled drag is passed on as
  // DROPEFFECT_NONE so that the origin is not taken as moved.
  data.BeginCellDrag();
  std::unique_ptr<TMemoryStream> stream;
  // Without the formatted clipboard the stream stays null and only the texts are offered. The
  // stream is owned here and outlives the drag, which gets a bare pointer to it.
  if (data.GetAllowFmtClipboard()) {
    stream = std::make_unique<TMemoryStream>();
    // With OleEntireRows the block keeps the selected rows but spans from column 0 to the last
    // column.
    const TRect block = dd.OleEntireRows() ? TRect{0, origin.Top, grid_.ColCount() - 1, origin.Bottom}
                                           : TRect{origin.Left, origin.Top, origin.Right, origin.Bottom};
    data.SaveCellsToStream(block, *stream, false);
  }
  const std::string text = data.GetSelectionText();
  const std::string rtf = grid_.Cells(grid_.DisplToRealCol(ACol), ARow);
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result =
      StartTextDragDrop(Source, text, rtf, effect, DROPEFFECT_COPY | DROPEFFECT_MOVE, stream.get());
  // The data features remove a moved origin as one operation with the drop into this grid.
  data.EndCellDrag(result == DRAGDROP_S_CANCEL ? int(DROPEFFECT_NONE) : int(effect));
  if (result == DRAGDROP_S_CANCEL) return;
  if (grid_.OnOleDragStop) grid_.OnOleDragStop(&grid_, static_cast<int>(effect));
}

// Copies the wanted cells out of a picture of the whole grid. An existing image is not released
// here, so callers first check that dragImage_ is null.
void TGridInteraction::CreateDragImage(const TGridRect& Area) {
  TBitmap whole;
  GrabControl(&grid_, whole);
  const int left = std::min(Area.Left, Area.Right), right = std::max(Area.Left, Area.Right);
  const int top = std::min(Area.Top, Area.Bottom), bottom = std::max(Area.Top, Area.Bottom);
  const TRect a = grid_.CellRect(left, top), b = grid_.CellRect(right, bottom);
  // The part is shifted one pixel right and down from the cells' corner; cells from x = 40 to 100
  // give 41 to 101. The std::max calls keep it at least 1 pixel wide and high when a cell's
  // rectangle is empty.
  const TRect part{a.Left + 1, a.Top + 1, std::max(a.Left + 2, b.Right + 1), std::max(a.Top + 2, b.Bottom + 1)};
  TBitmap picture;
  picture.SetSize(part.Width(), part.Height());
  picture.Canvas().CopyRect(TRect{0, 0, part.Width(), part.Height()}, whole.Canvas(), part);
  if (left == 0 && grid_.FixedCols() > 0 && (grid_.Options() & goFixedHorzLine)) {
    picture.Canvas().Pen().SetColor(grid_.GridLineColor());
    picture.Canvas().MoveTo(0, 0);
    picture.Canvas().LineTo(0, part.Height());
  }
  if (top == 0 && grid_.FixedRows() > 0 && (grid_.Options() & goFixedVertLine)) {
    picture.Canvas().Pen().SetColor(grid_.GridLineColor());
    picture.Canvas().MoveTo(0, 0);
    picture.Canvas().LineTo(part.Width(), 0);
  }
  // The form has no owner, so it lives until FreeDragImage deletes it.
  dragImage_ = new TNoActiveForm(nullptr);
  dragImage_->SetBorderStyle(bsNone);
  dragImage_->SetFormStyle(fsStayOnTop);
  MakeLayeredPopup(dragImage_);
  // The picture is kept beside the form because PlaceDragImage passes it on again at each new
  // position.
  dragPicture_ = std::make_unique<TBitmap>();
  dragPicture_->Assign(picture);
}

bool TGridInteraction::PlaceDragImage(TPoint ScreenPoint) {
  if (!dragImage_ || !dragPicture_) return false;
  int x = ScreenPoint.X;
  // Right to left, the picture is aligned by its right edge with the width of column 0: with a
  // column of 80 and a picture of 200, x moves 120 to the left.
  if (grid_.UseRightToLeftAlignment()) x += grid_.ColWidths(0) - dragPicture_->Width();
  UpdateLayeredPicture(dragImage_, *dragPicture_, TPoint{x, ScreenPoint.Y}, 192);
  return true;
}

// May be called with no image present, as MoveDragStart does after each drag, whether or not cells
// were pictured.
void TGridInteraction::FreeDragImage() {
  delete dragImage_;
  dragImage_ = nullptr;
  dragPicture_.reset();
}

void TGridInteraction::HideMoveArrows() {
  for (int i = 0; i < 4; ++i)
    if (TControl* arrow = reinterpret_cast<TControl*>(grid_.ArrowWindow(i))) arrow->Hide();
}

void TGridInteraction::MoveColumnRowFeedback(int ACol, int ARow, int X, int Y) {
  const TGridState state = grid_.GridState();
  if (state == gsColMoving && !moveAsked_) {
    // The handler is asked once per move, not at each mouse move; the flag is cleared below as
    // soon as the grid is back in gsNormal, which is also the state a refusal leaves.
    moveAsked_ = true;
    bool allow = true;
    // When the filter row is row 0, a column cannot be moved from it, and OnColumnMove is not
    // asked.
    if (grid_.FilterEdit()->Enabled() && ARow == grid_.FilterEdit()->Row() && ARow == 0) allow = false;
    else if (grid_.OnColumnMove) grid_.OnColumnMove(&grid_, clickedHeader_, allow);
    if (!allow) CancelMove();
  } else if (state == gsRowMoving && !moveAsked_) {
    moveAsked_ = true;
    bool allow = true;
    if (grid_.OnRowMove) grid_.OnRowMove(&grid_, clickedHeader_, allow);
    if (!allow) CancelMove();
  }
  if (grid_.GridState() == gsNormal) moveAsked_ = false;
  const bool movingState = grid_.GridState() == gsRowMoving || grid_.GridState() == gsColMoving;
  // Decided afresh at each call: the move counts only once the mouse has left the press point and
  // no column or row is being sized.
  moving_ = false;
  if (movingState && grid_.RowCount() > 1 && (X != pressPoint_.X || Y != pressPoint_.Y) && grid_.EnhRowColMove &&
      !colSizingActive_ && !rowSizingActive_) {
    moving_ = true;
    grid_.DoDragBegin();
    MoveFeedbackPicture(ACol, ARow, X, Y);
    MoveArrows(ACol, ARow);
    MoveAutoScroll(X, Y);
  }
  // MoveArrows may have cleared moving_ because a handler refused the target, and the cursor then
  // shows that no drop is possible here.
  if (movingState && grid_.EnhRowColMove)
    Screen->SetCursor(moving_ ? crDrag : crNoDrop);
  else if (!moving_ && Screen->Cursor() == crDrag)
    Screen->SetCursor(crDefault);
}

// The inherited window procedure gets the cancel message first, to end its own mouse tracking, and
// the grid state is reset after it.
void TGridInteraction::CancelMove() {
  TMessage cancel{WM_CANCELMODE, 0, 0, 0};
  InheritedWndProc(cancel);
  grid_.SetGridState(gsNormal);
}

void TGridInteraction::MoveFeedbackPicture(int ACol, int ARow, int X, int Y) {
  TDragDropSettings& dd = *grid_.DragDropSettings();
  const bool columns = grid_.GridState() == gsColMoving;
  // The picture is made once per move and then only placed again. None is made for a fixed column
  // or row, and the missing picture cancels the move further down.
  if (dd.ShowCells() && !dragImage_) {
    if (columns && clickedHeader_ >= grid_.FixedCols())
      CreateDragImage(TGridRect{clickedHeader_, 0, clickedHeader_, grid_.TopRow() + grid_.VisibleRowCount() - grid_.FixedRows()});
    else if (!columns && clickedHeader_ >= grid_.FixedRows())
      CreateDragImage(TGridRect{0, clickedHeader_, grid_.LeftCol() + grid_.VisibleColCount() - grid_.FixedCols(), clickedHeader_});
  }
  // Taking off pressInCell_ keeps the picture at the same offset from the mouse: X = 250 with an
  // offset of 12 puts its left edge at 238.
  const TPoint at = grid_.ClientToScreen(TPoint{X - pressInCell_.X, Y - pressInCell_.Y});
  if (dd.ShowCells()) {
    if (!dragImage_) {
      CancelMove();
      return;
    }
    PlaceDragImage(at);
    return;
  }
  if (THeaderDragButton* button = grid_.HeaderDragButton()) {
    if (columns && clickedHeader_ >= 0) {
      button->SetCaption(grid_.Cells(grid_.DisplToRealCol(clickedHeader_), 0));
      // ARow can be negative when the mouse is outside the cells, so the height of row 0 is used
      // then.
      button->SetBounds(at.X, at.Y, grid_.ColWidths(clickedHeader_), grid_.RowHeights(std::max(ARow, 0)));
    } else if (clickedHeader_ >= 0) {
      button->SetCaption(grid_.Cells(0, clickedHeader_));
      button->SetBounds(at.X, at.Y, grid_.ColWidths(std::max(ACol, 0)), grid_.RowHeights(clickedHeader_));
    }
    button->Show();
  }
}

void TGridInteraction::MoveArrows(int ACol, int ARow) {
  const bool columns = grid_.GridState() == gsColMoving;
  bool allow = moving_;
  if (columns && ACol >= 0) {
    // The arrows are placed for the target stored by the call before; the new one is stored after
    // that.
    const int indicator = moveIndicator_;
    const bool shown = indicator >= grid_.LeftCol() && indicator < grid_.LeftCol() + grid_.VisibleColCount();
    if (indicator >= grid_.FixedCols() && ARow >= 0) {
      const TRect r = grid_.CellRect(indicator, 0);
      // The arrows mark the edge where the column will land: moving column 5 to 2 marks the left
      // edge of 2, moving it to 7 the right edge of 7.
      const int border = indicator < clickedHeader_ ? r.Left : r.Right;
      const TPoint low = grid_.ClientToScreen(TPoint{border - 5, r.Bottom});
      const TPoint high = grid_.ClientToScreen(TPoint{border - 5, r.Top - 8});
      PlaceArrow(0, low, shown);
      PlaceArrow(1, high, shown);
    }
    moveIndicator_ = ACol;
    grid_.MovingColumn = ACol;
    if (grid_.OnColumnMoving) grid_.OnColumnMoving(&grid_, ACol, allow);
  } else if (!columns && ARow >= 0) {
    const int indicator = moveIndicator_;
    // The last row is the footer's while the floating footer is visible, so no arrows are placed
    // at it.
    const bool footer = grid_.FloatingFooter()->Visible() && indicator == grid_.RowCount() - 1;
    const bool shown = indicator >= grid_.TopRow() && indicator < grid_.TopRow() + grid_.VisibleRowCount();
    if (!footer && indicator >= grid_.FixedRows()) {
      const TRect r = grid_.CellRect(0, indicator);
      const int border = indicator < clickedHeader_ ? r.Top : r.Bottom;
      PlaceArrow(2, grid_.ClientToScreen(TPoint{r.Left - 10, border - 5}), shown);
      PlaceArrow(3, grid_.ClientToScreen(TPoint{r.Right, border - 5}), shown);
    }
    moveIndicator_ = ARow;
    if (grid_.OnRowMoving) grid_.OnRowMoving(&grid_, ARow, allow);
  }
  // The handler's answer goes back through moving_ to MoveColumnRowFeedback, which picks the
  // cursor by it.
  moving_ = allow;
}

void TGridInteraction::PlaceArrow(int Index, TPoint ScreenPoint, bool Visible) {
  auto* arrow = reinterpret_cast<TWinControl*>(grid_.ArrowWindow(Index));
  if (!arrow) return;
  // Only the position changes; the arrow keeps its own size.
  arrow->SetBounds(ScreenPoint.X, ScreenPoint.Y, arrow->Width(), arrow->Height());
  if (Visible)
    arrow->Show();
  else
    arrow->Hide();
}

void TGridInteraction::MoveAutoScroll(int X, int Y) {
  // Scrolls one column per call, and only when some columns do not fit: 1 fixed and 8 visible out
  // of 20 can scroll, and the last step leads to LeftCol 12, where 12 + 8 reaches the end.
  if (grid_.GridState() == gsColMoving && grid_.VisibleColCount() + grid_.FixedCols() < grid_.ColCount()) {
    int fixedWidth = 0;
    for (int c = 0; c < grid_.FixedCols(); ++c) fixedWidth += grid_.ColWidths(c);
    if (X < fixedWidth && grid_.LeftCol() > grid_.FixedCols()) grid_.SetLeftCol(grid_.LeftCol() - 1);
    if (X > grid_.Width() && grid_.LeftCol() + grid_.VisibleColCount() < grid_.ColCount())
      grid_.SetLeftCol(grid_.LeftCol() + 1);
  }
  if (grid_.GridState() == gsRowMoving && grid_.VisibleRowCount() + grid_.FixedRows() < grid_.RowCount()) {
    int fixedHeight = 0;
    for (int r = 0; r < grid_.FixedRows(); ++r) fixedHeight += grid_.RowHeights(r);
    // Over the fixed rows the view moves up until the first row below them is on top; past the
    // lower edge it moves down until the last row is visible.
    if (Y < fixedHeight && grid_.TopRow() > grid_.FixedRows()) grid_.SetTopRow(grid_.TopRow() - 1);
    if (Y > grid_.Height() && grid_.TopRow() + grid_.VisibleRowCount() < grid_.RowCount())
      grid_.SetTopRow(grid_.TopRow() + 1);
  }
}
