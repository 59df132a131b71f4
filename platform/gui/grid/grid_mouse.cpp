// The drawn grid's mouse: button and move handlers, sizing and moving states, the range-select
// scroll timer, the mouse wheel and the grid's own drag.
#include <QEvent>
#include <QObject>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "platform/gui/grid/grids.h"

namespace {
// WMTimer ignores timer messages with a different id, so a descendant can run timers of its own on
// the same handle.
constexpr std::uintptr_t kScrollTimer = 1;
constexpr std::uint32_t kScrollInterval = 60;
// Pixels on either side of a row or column border that start sizing.
constexpr int kSizingZone = 2;

// Keeps the low 16 bits of each coordinate, x in the low word and y in the high one. A point left
// of or above the widget survives as two's complement: (-5, 3) becomes 0x0003FFFB, and a reader
// gets -5 back by casting the low word to int16_t, as WMMouseWheel does.
LPARAM PointParam(int X, int Y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(X) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(Y) & 0xFFFF) << 16));
}

// Buttons are those held down at the time of the event. On a release Qt has already taken the
// released button out, so its flag is missing from the result.
TShiftState ShiftOf(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons) {
  TShiftState s = 0;
  if (Mods & Qt::ShiftModifier) s |= ssShift;
  if (Mods & Qt::ControlModifier) s |= ssCtrl;
  if (Mods & Qt::AltModifier) s |= ssAlt;
  if (Buttons & Qt::LeftButton) s |= ssLeft;
  if (Buttons & Qt::RightButton) s |= ssRight;
  if (Buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Turns the widget's button, move and wheel events into the grid's messages, so a
// descendant's message handlers see them before the base handling.
class GridMouseFilter : public QObject {
public:
  explicit GridMouseFilter(TCustomGrid* Grid) : grid_(Grid), alive_(Grid->LivenessToken()) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // The token is tested before grid_ is touched, because the filter may still be called when the
    // grid is gone. Returning false leaves the event to the widget.
    if (!*alive_ || Watched != grid_->Widget()) return false;
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(Event);
        const bool left = e->button() == Qt::LeftButton;
        const QPoint p = e->position().toPoint();
        const TShiftState keys = ShiftOf(e->modifiers(), e->buttons());
        // Stays 0 for buttons that have no message here, such as back and forward. A double click
        // is told apart for the left button only; with the right or middle one it arrives as a
        // plain press.
        UINT msg = 0;
        // Moves are tested first: a move event carries no button of its own, so the button tests
        // below would leave it without a message.
        if (Event->type() == QEvent::MouseMove)
          msg = WM_MOUSEMOVE;
        else if (Event->type() == QEvent::MouseButtonRelease)
          msg = left                                  ? WM_LBUTTONUP
                : e->button() == Qt::RightButton  ? WM_RBUTTONUP
                : e->button() == Qt::MiddleButton ? WM_MBUTTONUP
                                                  : 0;
        else if (left)
          msg = Event->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (e->button() == Qt::RightButton)
          msg = WM_RBUTTONDOWN;
        else if (e->button() == Qt::MiddleButton)
          msg = WM_MBUTTONDOWN;
        if (msg == 0) return false;
        if (msg == WM_MOUSEMOVE) {
          // The grid chooses its cursor before the move reaches it, as over any control.
          grid_->DispatchSetCursor();
          // Choosing the cursor can run code that destroys the grid. The event then counts as
          // handled, and grid_ must not be used again.
          if (!*alive_) return true;
        }
        grid_->Perform(msg, keys, PointParam(p.x(), p.y()));
        return true;
      }
      case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(Event);
        const int delta = e->angleDelta().y();
        // A purely horizontal turn has no vertical delta and is left to the widget.
        if (delta == 0) return false;
        const QPoint p = e->position().toPoint();
        // Low word: keys and buttons; high word: the signed delta. The cast to 16 bits comes
        // before the widening so that a negative delta can't spill into the upper bits: -120
        // becomes 0xFF88, and with no keys held w is 0xFF880000.
        const WPARAM w = (ShiftOf(e->modifiers(), e->buttons()) & 0xFFFF) |
                         (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
        grid_->Perform(WM_MOUSEWHEEL, w, PointParam(p.x(), p.y()));
        return true;
      }
      default: return false;
    }
  }

private:
  TCustomGrid* grid_;
  // Shared with the grid, so the flag can still be read after grid_ has become dangling.
  std::shared_ptr<const bool> alive_;
};
}  // namespace

void TCustomGrid::InstallWheelFilter() {
  // Besides the wheel, this filter brings the grid its button and move messages, so without it the
  // handlers below get none from the widget.
  wheelFilter_ = std::make_unique<GridMouseFilter>(this);
  Widget()->installEventFilter(wheelFilter_.get());
  // Without tracking Qt reports moves only while a button is held, and the cursor could not change
  // as the mouse passes over a border.
  Widget()->setMouseTracking(true);
}

// --- message handlers

void TCustomGrid::WMLButtonDown(TWMMouse& Message) {
  if (CanFocus() && !Focused()) SetFocus();
  // A double click takes the same path as a press and differs only in the last argument.
  DispatchMouseDown(mbLeft, Message.Keys, Message.XPos, Message.YPos,
                    Message.Msg == WM_LBUTTONDBLCLK);
  // Read after the dispatch, when the press has settled the state. Capture is needed only for
  // sizing, moving or selecting, which must go on when the mouse leaves the widget; MouseUp and
  // WMCancelMode give it back.
  if (gridState_ != gsNormal) SetMouseCapture(true);
  Message.Result = 0;
}

void TCustomGrid::WMLButtonUp(TWMMouse& Message) {
  DispatchMouseUp(mbLeft, Message.Keys, Message.XPos, Message.YPos);
  Message.Result = 0;
}

void TCustomGrid::WMMouseMove(TWMMouse& Message) {
  DispatchMouseMove(Message.Keys, Message.XPos, Message.YPos);
  Message.Result = 0;
}

void TCustomGrid::WMRButtonUp(TWMMouse& Message) {
  DispatchMouseUp(mbRight, Message.Keys, Message.XPos, Message.YPos);
  Message.Result = 0;
}

void TCustomGrid::WMOtherButton(TWMMouse& Message) {
  // Whatever is not WM_RBUTTONDOWN counts as the middle button, and WM_MBUTTONUP is the one
  // release handled here; the right button's release has its own handler.
  const TMouseButton button = Message.Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle;
  if (Message.Msg == WM_MBUTTONUP)
    DispatchMouseUp(mbMiddle, Message.Keys, Message.XPos, Message.YPos);
  else
    DispatchMouseDown(button, Message.Keys, Message.XPos, Message.YPos, false);
  Message.Result = 0;
}

void TCustomGrid::WMCancelMode(TMessage& Message) {
  // Cancelling drops the operation without applying it: no size is set and no row or column moved.
  // The lines are taken away first, while gridState_ still tells which one is showing.
  if (gridState_ == gsColSizing || gridState_ == gsRowSizing)
    DrawSizingLine(gridState_, sizingPos_, false);
  if (gridState_ == gsColMoving || gridState_ == gsRowMoving)
    DrawMoveLine(gridState_, movePos_, false);
  StopTimer();
  gridState_ = gsNormal;
  // With Drop false there is no DragDrop; a drag that had really begun still ends with OnEndDrag
  // and a null target.
  if (dragActive_ || dragPending_) FinishDrag(lastMouse_.X, lastMouse_.Y, false);
  if (MouseCapture()) SetMouseCapture(false);
  Message.Result = 0;
}

void TCustomGrid::WMTimer(TMessage& Message) {
  if (Message.WParam != kScrollTimer) return;
  // The direction is worked out afresh at each tick from the last known mouse position, because a
  // mouse resting outside the cells sends no moves while the view must keep scrolling.
  const TRect client = GridClientRect();
  TGridScrollDirection dir = 0;
  int x = lastMouse_.X;
  // Right to left, x is mirrored so that the tests below can work as if left to right: in a client
  // area from 0 to 200, x = 10 becomes 189.
  if (rightToLeft_) x = client.Left + client.Right - 1 - x;
  if (lastMouse_.Y < client.Top + FixedRowsHeight()) dir |= sdUp;
  if (lastMouse_.Y >= client.Bottom) dir |= sdDown;
  if (x < client.Left + FixedColsWidth()) dir |= sdLeft;
  if (x >= client.Right) dir |= sdRight;
  // A moved row can only go up or down and a moved column only sideways, so the other axis must
  // not scroll.
  if (gridState_ == gsRowMoving) dir &= sdUp | sdDown;
  if (gridState_ == gsColMoving) dir &= sdLeft | sdRight;
  // The mouse is back over the scrolling cells, or beyond them only on the masked axis: nothing is
  // left to scroll.
  if (dir == 0) {
    StopTimer();
    return;
  }
  TimedScroll(dir);
}

void TCustomGrid::StopTimer() {
  // May be called at any time; the flag makes a second call do nothing and must change together
  // with SetTimer and KillTimer.
  if (!timerActive_) return;
  KillTimer(Handle(), kScrollTimer);
  timerActive_ = false;
}

void TCustomGrid::TimedScroll(TGridScrollDirection Direction) {
  int left = LeftCol(), top = TopRow();
  // Going back, NextShown passes over hidden entries; going forward, the step is one entry, held
  // at the last position the view may take.
  if (Direction & sdUp) top = NextShown(false, top, -1);
  if (Direction & sdDown) top = std::min(top + 1, MaxTopRow());
  if (Direction & sdLeft) left = NextShown(true, left, -1);
  if (Direction & sdRight) left = std::min(left + 1, MaxLeftCol());
  MoveTopLeft(left, top);
  if (gridState_ == gsSelecting) {
    // The selection follows the view to its edge. With top 10, 8 visible rows and 15 rows in all,
    // scrolling down gives min(14, 17) = 14. An axis that did not scroll keeps its current index.
    int c = current_.X, r = current_.Y;
    if (Direction & sdUp) r = top;
    if (Direction & sdDown) r = std::min(RowCount() - 1, top + VisibleRowCount() - 1);
    if (Direction & sdLeft) c = left;
    if (Direction & sdRight) c = std::min(ColCount() - 1, left + VisibleColCount() - 1);
    MoveColRow(c, r, !(options_ & goRangeSelect), false);
  } else if (gridState_ == gsRowMoving || gridState_ == gsColMoving) {
    const bool rows = gridState_ == gsRowMoving;
    // WMTimer has masked the other axis, so a direction that is not up (or left) is down (or
    // right), and the target is the last visible entry.
    int target = rows ? ((Direction & sdUp) ? top : std::min(RowCount() - 1, top + VisibleRowCount() - 1))
                      : ((Direction & sdLeft) ? left : std::min(ColCount() - 1, left + VisibleColCount() - 1));
    if (target != movePos_) {
      DrawMoveLine(gridState_, movePos_, false);
      movePos_ = target;
      DrawMoveLine(gridState_, movePos_, true);
    }
  }
}

void TCustomGrid::WMMouseWheel(TMessage& Message) {
  const int delta = static_cast<std::int16_t>((Message.WParam >> 16) & 0xFFFF);
  const TShiftState shift = static_cast<TShiftState>(Message.WParam & 0xFFFF);
  const TPoint pos{static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                   static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF)};
  // Fine wheels and touchpads send parts of a notch, so the rest is carried to the next message.
  // With a notch of 120, three deltas of 50 add up to 150: one step up, and 30 stays.
  wheelAccumulator_ += delta;
  while (wheelAccumulator_ <= -WHEEL_DELTA) {
    wheelAccumulator_ += WHEEL_DELTA;
    DoMouseWheelDown(shift, pos);
  }
  while (wheelAccumulator_ >= WHEEL_DELTA) {
    wheelAccumulator_ -= WHEEL_DELTA;
    DoMouseWheelUp(shift, pos);
  }
  Message.Result = 1;
}

bool TCustomGrid::DoMouseWheelDown(TShiftState, TPoint) {
  // The wheel moves the current cell, not just the view, and passes over hidden rows. Keys and
  // mouse position play no part; an override can use them.
  MoveColRow(current_.X, NextShown(false, current_.Y, 1), true, true);
  return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState, TPoint) {
  MoveColRow(current_.X, NextShown(false, current_.Y, -1), true, true);
  return true;
}

// --- sizing and moving

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                  int& SizingOfs) {
  // The answer when nothing is hit. SizingPos and SizingOfs are set only for a sizing state, so
  // the caller has to initialise them.
  State = gsNormal;
  Index = -1;
  const TRect client = GridClientRect();
  const int x = rightToLeft_ ? client.Left + client.Right - 1 - X : X;
  // The border of an axis entry nearest to the point: (index, border position) or index -1.
  auto border = [](const TGridAxis& Axis, int Pos, const std::function<int(int)>& At,
                   const std::function<int(int)>& StartOf, int Fixed, int First) {
    // Probes from left to right and takes the first border within reach. If column 3 covers 100 to
    // 149, its border is 150; a press at 151 probes 149 first, finds column 3 and returns {3,
    // 150}.
    for (int d = -kSizingZone; d <= kSizingZone; ++d) {
      const int i = At(Pos + d);
      // Candidates: the entry under the probe and the shown entry before it.
      for (int k : {i, i - 1}) {
        // A hidden entry has size 0 and its border lies on that of the entry before it, so it is
        // passed over and the visible one gets sized.
        if (k < 0 || k >= Axis.Count() || Axis.Size(k) == 0) continue;
        // Entries between the fixed ones and the first one in view are scrolled away. With 1 fixed
        // entry and the view starting at 5, entry 4 comes up as the neighbour of 5 but has no
        // border on screen.
        if (k >= Fixed && k < First) continue;
        const int edge = StartOf(k) + Axis.Size(k);
        if (std::abs(Pos - edge) <= kSizingZone) return std::pair<int, int>{k, edge};
      }
    }
    return std::pair<int, int>{-1, 0};
  };
  if ((options_ & goColSizing) && Y >= client.Top && Y < client.Top + FixedRowsHeight()) {
    const auto [k, edge] = border(cols_, x, [this](int p) { return ColumnAt(p); },
                                  [this](int i) { return ColumnLeft(i); }, fixedCols_, topLeft_.X);
    if (k >= 0) {
      State = gsColSizing;
      Index = k;
      SizingPos = x;
      // How far the press was from the border. MouseUp subtracts it, so the border does not jump
      // to the mouse.
      SizingOfs = x - edge;
      return;
    }
  }
  if ((options_ & goRowSizing) && x >= client.Left && x < client.Left + FixedColsWidth()) {
    const auto [k, edge] = border(rows_, Y, [this](int p) { return RowAt(p); },
                                  [this](int i) { return RowTop(i); }, fixedRows_, topLeft_.Y);
    if (k >= 0) {
      State = gsRowSizing;
      Index = k;
      SizingPos = Y;
      SizingOfs = Y - edge;
      return;
    }
  }
  // Moving is tried after sizing, so a press close to a border sizes and one further inside the
  // fixed cell moves. Fixed rows and columns themselves can't be moved.
  const int c = ColumnAt(x), r = RowAt(Y);
  if ((options_ & goColMoving) && r >= 0 && r < fixedRows_ && c >= fixedCols_) {
    State = gsColMoving;
    Index = c;
    return;
  }
  if ((options_ & goRowMoving) && c >= 0 && c < fixedCols_ && r >= fixedRows_) {
    State = gsRowMoving;
    Index = r;
  }
}

// The line shows where the border goes while the mouse drags it; the next paint draws it.
void TCustomGrid::DrawSizingLine(TGridState, int Pos, bool Visible) {
  // -1 stands for no line.
  sizingLine_ = Visible ? Pos : -1;
  Invalidate();
}
void TCustomGrid::DrawMoveLine(TGridState, int, bool) {}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Kept for code that runs without a mouse event at hand: the scroll timer, BeginDrag, EndDrag
  // and WMCancelMode.
  lastMouse_ = {X, Y};
  if (Button == mbLeft) {
    if (editorMode_) {
      // The edit is validated while the editor is still open and the current cell is still the
      // edited one; both change below.
      if (editor_ && editor_->Visible()) editor_->ValidateEdit();
      HideEditor();
    }
    TGridState state = gsNormal;
    int index = -1, pos = 0, ofs = 0;
    CalcSizingState(X, Y, state, index, pos, ofs);
    if (state == gsColSizing || state == gsRowSizing) {
      gridState_ = state;
      sizingIndex_ = index;
      sizingPos_ = pos;
      sizingOfs_ = ofs;
      DrawSizingLine(state, pos, true);
    } else if (state == gsColMoving || state == gsRowMoving) {
      gridState_ = state;
      // Source and target start out equal, so a press and release without a move leaves the order
      // as it is.
      moveIndex_ = movePos_ = index;
      DrawMoveLine(state, index, true);
    } else {
      const TGridCoord cell = MouseCoord(X, Y);
      // A press on a fixed cell or beyond the cells neither moves the current cell nor starts a
      // selection.
      if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
        const bool extend = (Shift & ssShift) && (options_ & goRangeSelect);
        MoveColRow(cell.X, cell.Y, !extend, true);
        gridState_ = gsSelecting;
      }
    }
  }
  // Comes last, so whatever the base handling calls finds the new state and lastMouse_ in place;
  // BeginDrag, for one, starts from that point.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::UpdateSelectDrag(int X, int Y) {
  const TRect client = GridClientRect();
  const int x = rightToLeft_ ? client.Left + client.Right - 1 - X : X;
  // The fixed rows and columns count as outside too: dragging onto them scrolls back towards the
  // first cells.
  const bool outside = Y < client.Top + FixedRowsHeight() || Y >= client.Bottom ||
                       x < client.Left + FixedColsWidth() || x >= client.Right;
  if (outside) {
    if (!timerActive_) {
      SetTimer(Handle(), kScrollTimer, kScrollInterval);
      timerActive_ = true;
    }
    // While the mouse is outside, TimedScroll extends the selection, at the timer's pace and not
    // with each move.
    return;
  }
  StopTimer();
  TGridCoord cell = MouseCoord(X, Y);
  // Inside the client area but past the last column or row there is no cell, so the selection goes
  // to the last one.
  if (cell.X < 0) cell.X = ColCount() - 1;
  if (cell.Y < 0) cell.Y = RowCount() - 1;
  // Moves within the same cell change nothing and are dropped here.
  if (!(cell == current_)) MoveColRow(cell.X, cell.Y, !(options_ & goRangeSelect), false);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  lastMouse_ = {X, Y};
  const TRect client = GridClientRect();
  switch (gridState_) {
    case gsSelecting: UpdateSelectDrag(X, Y); break;
    case gsColSizing:
    case gsRowSizing: {
      const int pos = gridState_ == gsColSizing
                          ? (rightToLeft_ ? client.Left + client.Right - 1 - X : X)
                          : Y;
      if (pos != sizingPos_) {
        DrawSizingLine(gridState_, sizingPos_, false);
        sizingPos_ = pos;
        DrawSizingLine(gridState_, sizingPos_, true);
      }
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      const TGridCoord cell = MouseCoord(X, Y);
      const bool rows = gridState_ == gsRowMoving;
      const int target = rows ? cell.Y : cell.X;
      const int first = rows ? fixedRows_ : fixedCols_;
      const int x = rightToLeft_ ? client.Left + client.Right - 1 - X : X;
      const bool outside = rows ? (Y < client.Top + FixedRowsHeight() || Y >= client.Bottom)
                                : (x < client.Left + FixedColsWidth() || x >= client.Right);
      if (outside) {
        if (!timerActive_) {
          SetTimer(Handle(), kScrollTimer, kScrollInterval);
          timerActive_ = true;
        }
      } else {
        StopTimer();
        // Rejects the fixed entries as well as the negative index of a point beyond the cells; the
        // last good target then stays.
        if (target >= first && target != movePos_) {
          DrawMoveLine(gridState_, movePos_, false);
          movePos_ = target;
          DrawMoveLine(gridState_, movePos_, true);
        }
      }
      break;
    }
    default: break;
  }
  // The distance must exceed the threshold on one axis: from (100, 50) with 8, a move to 108 still
  // waits and 109 starts the drag.
  if (dragPending_ && (std::abs(X - dragStart_.X) > dragThreshold_ ||
                       std::abs(Y - dragStart_.Y) > dragThreshold_)) {
    dragPending_ = false;
    dragActive_ = true;
    // The press may have begun a selection. It ends here, or it would go on selecting and
    // scrolling under the drag.
    gridState_ = gsNormal;
    StopTimer();
    if (OnStartDrag) OnStartDrag(this);
    // This answer is not kept; FinishDrag asks again at the point of the drop.
    bool accept = false;
    DragOver(this, X, Y, dsDragEnter, accept);
  } else if (dragActive_) {
    bool accept = false;
    DragOver(this, X, Y, dsDragMove, accept);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  lastMouse_ = {X, Y};
  if (Button == mbLeft) {
    StopTimer();
    switch (gridState_) {
      case gsColSizing:
      case gsRowSizing: {
        DrawSizingLine(gridState_, sizingPos_, false);
        const bool cols = gridState_ == gsColSizing;
        const int start = cols ? ColumnLeft(sizingIndex_) : RowTop(sizingIndex_);
        // The new size runs from the entry's start to the dragged border. For a column at 100
        // pressed at 151 with its border at 150, a release at 171 gives 171 - 1 - 100 = 70.
        // Dragging past the start gives 0, not a negative size.
        const int size = std::max(0, sizingPos_ - sizingOfs_ - start);
        // Back to normal before the size is set, so code reached from the setter no longer sees a
        // sizing in progress.
        gridState_ = gsNormal;
        if (cols)
          SetColWidths(sizingIndex_, size);
        else
          SetRowHeights(sizingIndex_, size);
        break;
      }
      case gsColMoving:
      case gsRowMoving: {
        const TGridState state = gridState_;
        DrawMoveLine(state, movePos_, false);
        gridState_ = gsNormal;
        if (movePos_ >= 0 && movePos_ != moveIndex_) {
          if (state == gsColMoving)
            MoveColumn(moveIndex_, movePos_);
          else
            MoveRow(moveIndex_, movePos_);
        }
        break;
      }
      default: gridState_ = gsNormal; break;
    }
    if (MouseCapture()) SetMouseCapture(false);
    // A drag that was still pending passes false and ends without any event; an active one is
    // dropped here.
    if (dragActive_ || dragPending_) FinishDrag(X, Y, dragActive_);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- the grid's own drag

void TCustomGrid::BeginDrag(bool Immediate, int Threshold) {
  // A negative threshold asks for the default of 8 pixels; 0 starts the drag with the first pixel
  // moved.
  dragThreshold_ = Threshold < 0 ? 8 : Threshold;
  dragStart_ = lastMouse_;
  if (Immediate) {
    dragPending_ = false;
    dragActive_ = true;
    gridState_ = gsNormal;
    if (OnStartDrag) OnStartDrag(this);
  } else {
    dragPending_ = true;
  }
}

void TCustomGrid::EndDrag(bool Drop) { FinishDrag(lastMouse_.X, lastMouse_.Y, Drop); }

void TCustomGrid::FinishDrag(int X, int Y, bool Drop) {
  const bool wasActive = dragActive_;
  // Both flags are cleared before any handler runs, so a handler that calls EndDrag returns at the
  // test below and can't finish the drag twice.
  dragPending_ = false;
  dragActive_ = false;
  if (!wasActive) return;
  bool accept = false;
  if (Drop) DragOver(this, X, Y, dsDragMove, accept);
  if (Drop && accept) DragDrop(this, X, Y);
  // Each active drag ends with this event; a null target tells that nothing was dropped.
  if (OnEndDrag) OnEndDrag(this, (Drop && accept) ? this : nullptr, X, Y);
}

void TCustomGrid::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // A handler finds Accept already true and has to refuse. Without a handler the caller's false
  // stands, so nothing can be dropped.
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TCustomGrid::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}
