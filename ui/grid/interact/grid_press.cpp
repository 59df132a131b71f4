// The left button's press: the click sorted by zone and cell kind (the selection resizer's grip,
// touch scrolling, sizing borders, fixed buttons, nodes, radio groups, ratings, cell and expand
// buttons, links, in-cell controls, the all-select corner, headers, disjunct selection, drag
// candidates) and the start of editing.
#include <cmath>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/gui/forms.h"
#include "platform/gui/key_state.h"
#include "platform/kernel/tickcount.h"
#include "platform/os/shell.h"
#include "ui/core/cell_text.h"
#include "ui/core/text_utils.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/cell_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Under the default rounding mode halves go to the even neighbour: 7.5 becomes 8, but 10.5 becomes
// 10.
int Round(double V) { return static_cast<int>(std::nearbyint(V)); }

// GetKeyState sets the top bit of a signed 16-bit value while the key is down, so the value is
// negative. The toggle bit at the bottom does not affect the test.
bool Held(int VirtualKey) { return GetKeyState(VirtualKey) < 0; }

// The right and bottom edges are outside: a grip from 94 to 100 reacts from 94 to 99.
bool Inside(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

// Null when the data services are not of this class, so callers test the result before use.
TGridDataFeatures* TGridInteraction::Data() const { return dynamic_cast<TGridDataFeatures*>(&grid_.DataServices()); }

TCellType TGridInteraction::CellKind(int ARealCol, int ARow) const {
  // Through the grid's graphic hook: column 0 with HotmailRowSelect holds the shared row check
  // box, which no cell owns.
  const TCellGraphic* graphic = grid_.GetCellGraphicObject(ARealCol, ARow);
  // A cell without a graphic counts as ctNone and so fails the button and check box tests below.
  return graphic ? graphic->CellType() : ctNone;
}

// Takes a real column, not a displayed one, like the other kind tests.
bool TGridInteraction::IsButtonKind(int ARealCol, int ARow) const {
  const TCellType t = CellKind(ARealCol, ARow);
  return t == ctButton || t == ctBitButton || t == ctVirtButton;
}

bool TGridInteraction::IsCheckKind(int ARealCol, int ARow) const {
  const TCellType t = CellKind(ARealCol, ARow);
  return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox ||
         t == ctTriStateCheckBox;
}

// For steps that end the press without the inherited handler, which would otherwise raise the
// event. It reports pressPoint_, so it must not be called before PressProbe has set that.
void TGridInteraction::FireMouseDown(TShiftState Shift) {
  if (grid_.OnMouseDown) grid_.OnMouseDown(&grid_, mbLeft, Shift, pressPoint_.X, pressPoint_.Y);
}

void TGridInteraction::FocusGrid() {
  if (grid_.CanFocus() && !grid_.Focused()) grid_.SetFocus();
}

void TGridInteraction::BasePress(TMessage& Message) { InheritedWndProc(Message); }

// The grip is a square of 6 scaled pixels in the last cell of the selection: at the bottom right,
// or at the bottom left when the grid runs right to left. For a cell ending at 100 and 40, at
// scale 1, it covers 94 to 99 across and 34 to 39 down.
TRect TGridInteraction::GripRect() {
  const TGridRect sel = grid_.Selection();
  // If the selection ends inside a merged area, the grip belongs to the corner of the whole area.
  // The base cell is looked up by real column, hence the way there and back.
  const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(sel.Right), sel.Bottom);
  const TRect cell = grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y);
  const int side = Round(6 * grid_.GetScaleFactor());
  if (grid_.UseRightToLeftAlignment()) return TRect{cell.Left, cell.Bottom - side, cell.Left + side, cell.Bottom};
  return TRect{cell.Right - side, cell.Bottom - side, cell.Right, cell.Bottom};
}

// ---- the press, step by step

void TGridInteraction::WMLButtonDown(TMessage& Message) {
  const int x = static_cast<std::int16_t>(Message.LParam & 0xFFFF);
  const int y = static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF);
  // The context carries what one step finds to the later ones. A step that returns true has dealt
  // with the press, and the rest do not run, so the order below is also the priority.
  TPressContext p{Message, x, y};
  PressBegin(p);
  // This first test of the grip uses its rectangle and comes before OnCanClickCell, so that
  // handler has no say in it. The second one, further down, goes by the zone that the last move
  // found, which includes the grip shifted beside a drop-down button.
  if (PressResizerGrip(p, false) || PressTouchScroll(p)) return;
  PressPrepare(p);
  bool allow = true;
  if (grid_.OnCanClickCell) grid_.OnCanClickCell(&grid_, p.Row, p.Col, allow);
  if (!allow) return;
  if (hoverZone_ == THoverZone::ResizerGrip && PressResizerGrip(p, true)) return;
  // Has to come before the steps that call FireMouseDown, and before sizing and offsets use the
  // probe.
  PressProbe(p);
  if (PressOutside(p)) return;
  // From here on the steps work with the base cell of a merged area. A false result ends the
  // press.
  if (!PressMergedBase(p)) return;
  // The editor this press opens puts its caret at the character under the pointer.
  if (grid_.MouseActions()->CaretPositioning()) Editors().OpenedByClick = true;
  if (PressSizing(p)) return;
  // Also fills in NodeRow and SpecialFixed, and the next two steps depend on NodeRow.
  PressFixedButton(p);
  if (PressDisjunctRowDrag(p)) return;
  if (PressCellKinds(p)) return;
  if (PressControlCells(p)) return;
  if (PressBaseChecks(p)) return;
  // The selection of separate rows and columns is prepared twice, before and after the links, with
  // a different column test each time.
  PressDisjunct(p, false);
  if (PressLinks(p)) return;
  PressDisjunct(p, true);
  if (PressHeaders(p)) return;
  if (PressCheckBoxes(p)) return;
  if (PressEllipsis(p)) return;
  PressEditing(p);
}

// Clears what the last press left and records where this one landed, with the shift state and the
// selection, before any step can change them.
void TGridInteraction::PressBegin(TPressContext& P) {
  clickFixedPending_ = keepLeftCol_ = rangeEditPress_ = true;
  spinUpPressed_ = spinDownPressed_ = swallowRelease_ = false;
  grid_.MouseToCell(P.X, P.Y, P.Col, P.Row);
  pressColumn_ = P.Col;
  pressRow_ = P.Row;
  pressShift_ = PressShiftState();
  // A grid on a form that is not an ordinary window (child window, frame, stay-on-top) does not
  // select the cell for editing before the base press.
  const auto* form = dynamic_cast<const TForm*>(grid_.GetParentForm());
  P.DirectEditAllowed = !form || form->FormStyle() == fsNormal;
  // Kept because the inherited press collapses the selection, while a Shift press in PressDisjunct
  // still needs the old one to extend from.
  selectionAtPress_ = grid_.Selection();
  // With separate row selection the grid's own rectangle can sit on a row that is not selected.
  // Such a rectangle is no starting point, and -1 marks it as missing.
  if (grid_.MouseActions()->DisjunctRowSelect() && selectionAtPress_.Top >= 0 &&
      selectionAtPress_.Top < grid_.RowCount() && !grid_.GetRowSelected(grid_.DisplToSelectionRow(selectionAtPress_.Top)))
    selectionAtPress_ = TGridRect{-1, -1, -1, -1};
}

// Starts dragging the selection's grip. It is called with FromZone false to test the rectangle
// itself, and with true when the hover zone has already settled that the grip was hit.
bool TGridInteraction::PressResizerGrip(TPressContext& P, bool FromZone) {
  if (!grid_.SelectionResizer || !grid_.SelectionRectangle) return false;
  if (!FromZone && (P.Col < 0 || P.Row < 0 || !Inside(GripRect(), P.X, P.Y))) return false;
  grid_.SetGridState(gsSelecting);
  // The original extent and its content are saved before the drag changes the selection.
  resizeOrigin_ = grid_.Selection();
  grid_.DataServices().CopySelectionToClipboard();
  selectionResizeActive_ = true;
  const int col = grid_.Col(), row = grid_.Row();
  const TGridRect sel = grid_.Selection();
  const bool editing = grid_.Options() & goEditing;
  // The inherited press is held back while editing is on, where it could open the cell editor
  // instead of starting a selection.
  if (FromZone ? !editing : (!editing && !grid_.MouseActions()->RangeSelectAndEdit())) BasePress(P.Message);
  // The inherited press and MoveColRow both disturb the selection, so the current cell is set back
  // with the selection check bypassed, and then the saved rectangle is restored. The bypass goes
  // back to its earlier value, not simply to false.
  const bool bypass = SelectionBypass();
  SetSelectionBypass(true);
  grid_.MoveColRow(col, row, false, false);
  SetSelectionBypass(bypass);
  grid_.SetSelection(sel);
  // Sends a move at the same point, so that the hover state and the rectangle are brought up to
  // date without waiting for the mouse.
  grid_.Perform(WM_MOUSEMOVE, 0, P.Message.LParam);
  if (!FromZone) P.Message.Result = 1;
  return true;
}

// A press on the current cell is not taken for scrolling, so a second tap can go on to edit it.
// Fixed cells, a Shift press and an open editor keep the ordinary press as well.
bool TGridInteraction::PressTouchScroll(TPressContext& P) {
  if (!grid_.MouseActions()->TouchScroll() || EditorActive()) return false;
  if (P.Col == grid_.Col() && P.Row == grid_.Row()) return false;
  if (P.Row < grid_.FixedRows() || P.Col < grid_.FixedCols() || pressShift_ == ssShift) return false;
  grid_.DoClickCell(P.Col, P.Row);
  // MoveTouch measures from this point and from these first visible cells. They are stored before
  // the inherited press, which may scroll.
  touch_.Active = true;
  touch_.Tick = GetTickCount();
  touch_.Point = TPoint{P.X, P.Y};
  touch_.TopRow = grid_.TopRow();
  touch_.LeftCol = grid_.LeftCol();
  touch_.Speed = 0;
  P.Message.Result = 1;
  if (grid_.Options() & goRowSelect) {
    if (pressShift_ == ssCtrl) {
      // The row selection has its own numbering, so the displayed row is converted first. Ctrl
      // toggles this row and keeps the others; a plain press clears them all.
      const int listed = grid_.DisplToSelectionRow(P.Row);
      grid_.SetRowSelected(listed, !grid_.GetRowSelected(listed));
    } else {
      grid_.ClearRowSelection();
      if (!grid_.MouseActions()->DisjunctRowSelect()) grid_.HideSelection();
      grid_.Invalidate();
      grid_.SetCurrentRow(P.Row);
    }
  }
  BasePress(P.Message);
  // With the capture the grid goes on getting moves, and the release, when the finger slides
  // outside it.
  grid_.SetMouseCapture(true);
  return true;
}

void TGridInteraction::PressPrepare(TPressContext& P) {
  TMouseActions& ma = *grid_.MouseActions();
  if ((grid_.Options() & goEditing) && ma.RangeSelectAndEdit()) {
    const TGridRect sel = grid_.Selection();
    // A press outside the selection turns editing off so that a drag can select a new range. A
    // press inside leaves it on, so the cell can still be edited.
    if (P.Col < sel.Left || P.Col > sel.Right || P.Row < sel.Top || P.Row > sel.Bottom)
      grid_.SetOptions(grid_.Options() & ~goEditing);
  }
  ClearGotoPrefix();
  // These resets keep a candidate or a pressed button of the last click from being taken for this
  // one's.
  grid_.MovingColumn = -1;
  dragCandidate_ = false;
  pressedCell_ = TPoint{-1, -1};
  pressTopRow_ = grid_.TopRow();
  pressLeftCol_ = grid_.LeftCol();
}

void TGridInteraction::PressProbe(TPressContext& P) {
  TMouseActions& ma = *grid_.MouseActions();
  // A press without Ctrl on a body cell starts a new choice of separate cells. Fixed cells are
  // left out, so pressing a header does not lose the choice.
  if (ma.DisjunctCellSelect() && pressShift_ != ssCtrl && P.Col >= 0 && P.Row >= 0 && !grid_.IsFixedCellAt(P.Col, P.Row)) {
    grid_.SelectedCells()->Clear();
    grid_.Invalidate();
  }
  int col = -1, row = -1;
  // Looks up the cell a little left of and above the press, because a border is sized by the cell
  // before it. With a border at 160, a press at 162 probes 157 and finds the left column, just as
  // a press at 158 does. In row 0 the upward shift is left out, and in column 0 the one to the
  // left, as they could leave the grid.
  if (P.Row == 0)
    grid_.MouseToCell(P.X - 5, P.Y, col, row);
  else if (P.Col != 0)
    grid_.MouseToCell(P.X - 5, P.Y - 4, col, row);
  else
    grid_.MouseToCell(P.X, P.Y - 4, col, row);
  probe_ = {col, row, 0, 0};
  if (col >= 0 && row >= 0) {
    probe_.Width = grid_.ColWidths(col);
    probe_.Height = grid_.RowHeights(row);
  }
  // The header cell drawn hot goes back to its pressed look.
  const TPoint hot = listViewHover_;
  if (grid_.Look == glListView && hot.X >= 0 && hot.Y >= 0 && (hot.X < grid_.FixedCols() || hot.Y < grid_.FixedRows()))
    grid_.RepaintCell(hot.X, hot.Y);
  pressPoint_ = TPoint{P.X, P.Y};
  // Goes by the fixed counts alone. Cells declared fixed elsewhere in the grid are recognised in
  // PressFixedButton.
  P.PositionalFixed = P.Col >= 0 && P.Row >= 0 && (P.Row < grid_.FixedRows() || P.Col < grid_.FixedCols());
}

// Handles a press beyond the last cell. The editor is closed first, and the press ends here in
// either case, so the later steps can rely on a valid cell.
bool TGridInteraction::PressOutside(TPressContext& P) {
  if (P.Col >= 0 && P.Row >= 0) return false;
  CloseCellEditor();
  if (grid_.FixedRowAlways) {
    FireMouseDown(pressShift_);
    // A grid whose only rows are fixed (header and footer rows) has nothing for the base press
    // to select.
    if (grid_.Enabled() && grid_.RowCount() - grid_.FixedFooters() > grid_.FixedRows()) BasePress(P.Message);
  } else {
    BasePress(P.Message);
  }
  return true;
}

// Replaces the pressed cell by the base cell of its merged area and keeps the real one in
// PressedCol and PressedRow. If columns 2 to 4 are merged, a press on 3 gives Col 2 and PressedCol
// 3. X and Y still name the point pressed.
bool TGridInteraction::PressMergedBase(TPressContext& P) {
  const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(P.Col), P.Row);
  P.PressedCol = P.Col;
  P.PressedRow = P.Row;
  P.Col = grid_.RealToDisplCol(base.X);
  P.Row = base.Y;
  P.Cell = grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y);
  P.RealCol = base.X;
  // False when the grid has nothing but fixed columns and the press is on the first of them: there
  // is no cell to select.
  return !(grid_.FixedColAlways && P.Col == 0 && grid_.ColCount() == grid_.FixedCols());
}

// Takes up the border armed by the last move. It returns true so that the inherited press does not
// start a selection under the sizing line.
bool TGridInteraction::PressSizing(TPressContext& P) {
  const bool designing = grid_.ComponentState() & csDesigning;
  if (colSizingArmed_) {
    colSizingActive_ = true;
    // The next move draws at this position first, so it must match the line drawn here.
    colSizingLine_ = P.X;
    grid_.DrawColSizingLine(P.X);
    // The border the move armed: the same test as there, so that a press on either side of it
    // finds its column.
    int sum = 0;
    for (int c = 0; c < grid_.FixedCols() && !designing; ++c) {
      if (std::abs(sum + grid_.ColWidths(c) - P.X) < 3) {
        colSizingIndex_ = c;
        break;
      }
      sum += grid_.ColWidths(c) + 1;
    }
    return true;
  }
  if (rowSizingArmed_) {
    rowSizingActive_ = true;
    rowSizingLine_ = P.Y;
    grid_.DrawRowSizingLine(P.Y);
    int sum = 0;
    for (int r = 0; r < grid_.FixedRows() && !designing; ++r) {
      if (std::abs(sum + grid_.RowHeights(r) - P.Y) < 3) {
        rowSizingIndex_ = r;
        break;
      }
      sum += grid_.RowHeights(r) + 1;
    }
    return true;
  }
  return false;
}

void TGridInteraction::PressFixedButton(TPressContext& P) {
  const bool fixed = grid_.IsFixedCellAt(P.Col, P.Row);
  if (P.PositionalFixed || fixed) CloseCellEditor();
  // A cell that is fixed by its own setting though it lies in the body. It is pressed like a
  // header cell below.
  P.SpecialFixed = fixed && !P.PositionalFixed;
  P.NodeRow = grid_.IsNodeRow(P.Row);
  const TGridOptions o = grid_.Options();
  // The button look needs the fixed lines in both directions; without them fixed cells do not sink
  // when pressed.
  if (!grid_.FixedAsButtons || !(o & goFixedVertLine) || !(o & goFixedHorzLine)) return;
  if (!P.PositionalFixed && !P.SpecialFixed) return;
  if (P.NodeRow && grid_.DataServices().IsNodeGlyphHit(P.Row, P.X)) return;
  fixedButtonPressed_ = true;
  fixedButtonRect_ = P.Cell;
  grid_.FixedCellPressed = true;
  grid_.FixedButtonCell = TPoint{P.Col, P.Row};
  grid_.InvalidateRect(P.Cell);
  // The press now belongs to the button, so the later steps must not treat it as a press on a
  // node.
  P.NodeRow = false;
}

// A press on a row that is already selected may be the start of dragging all selected rows, so it
// must not reach the steps that clear the selection. Ctrl is left out because it toggles the row.
bool TGridInteraction::PressDisjunctRowDrag(TPressContext& P) {
  TMouseActions& ma = *grid_.MouseActions();
  if (!ma.DisjunctRowSelect() || !ma.DisjunctRowSelectDrag() || pressShift_ == ssCtrl) return false;
  if (!grid_.GetRowSelected(grid_.DisplToSelectionRow(P.Row)) || (P.NodeRow && P.Col == 0)) return false;
  FireMouseDown(pressShift_);
  bool allow = true;
  if (grid_.OnCanDisjunctRowSelectDrag) grid_.OnCanDisjunctRowSelectDrag(&grid_, P.Row, allow);
  // False with a threshold of 8 makes the drag begin after the mouse has moved that many pixels,
  // so a plain click does not drag.
  if (allow) grid_.BeginDrag(false, 8);
  return true;
}

bool TGridInteraction::PressCellKinds(TPressContext& P) {
  if (grid_.ComponentState() & csDesigning) {
    P.SkipToLinks = true;
    return false;
  }
  if (P.Col < 0 || P.Row < 0) return false;
  TGridDataServices& data = grid_.DataServices();
  // Always-visible spin buttons: which half was pressed.
  if (grid_.ControlLook()->SpinButtonsAlwaysVisible() && grid_.HasSpinEdit(P.RealCol, P.Row, edNone) &&
      P.X > P.Cell.Right - 18) {
    if (P.Y > (P.Cell.Bottom - P.Cell.Top) / 2 + P.Cell.Top)
      spinDownPressed_ = true;
    else
      spinUpPressed_ = true;
  }
  // The node column is a real column: hit where it shows, with columns hidden left of it.
  const bool nodeColumn = P.RealCol == grid_.CellNode()->NodeColumn();
  const bool glyph = P.NodeRow && data.IsNodeGlyphHit(P.Row, P.X);
  // A node in the header opens or closes all nodes together. The state is read before the call,
  // because its opposite is stored afterwards.
  if (P.Row < grid_.FixedRows() && nodeColumn && glyph && grid_.MouseActions()->NodeAllExpandContract()) {
    const bool contracted = grid_.IsNodeContracted(P.Row);
    if (contracted)
      data.ExpandAllNodes();
    else
      data.ContractAllNodes();
    // The header node keeps its own state (the walks over all nodes leave the fixed rows alone),
    // so that the next press does the other.
    if (auto* node = dynamic_cast<TCellGraphic*>(grid_.GetCellGraphic(P.RealCol, P.Row))) node->SetCellBoolean(!contracted);
  }
  // The glyph of a body node uses up the press: it neither selects the cell nor starts editing.
  if (P.Row >= grid_.FixedRows() && nodeColumn && glyph) {
    PressNode(P);
    return true;
  }
  if (CellKind(P.RealCol, P.Row) == ctRadio &&
      (IsCellEditable(P.RealCol, P.Row) || grid_.ControlLook()->RadioAlwaysActive())) {
    CloseCellEditor();
    // The point is passed relative to the cell's corner, which is how ClickRadioGroup measures its
    // items.
    ClickRadioGroup(P.RealCol, P.Row, P.X - P.Cell.Left, P.Y - P.Cell.Top);
    FocusGrid();
    return true;
  }
  // In a grid with nodes the first column just reports the click, and the cell is not selected.
  // Buttons and ratings are excluded so that they reach PressControlCells.
  if (P.Col == 0 && P.Row >= grid_.FixedRows() && grid_.HasNodes() && !grid_.MouseActions()->RowSelect() &&
      !(grid_.Options() & goRowSizing) && !IsButtonKind(P.RealCol, P.Row) && CellKind(P.RealCol, P.Row) != ctRating) {
    FireMouseDown(pressShift_);
    grid_.DoClickCell(P.Col, P.Row);
    return true;
  }
  return PressDragCandidate(P);
}

// Opens a closed node and closes an open one. The handler before the change can refuse it, and the
// handler after it runs only when it took place.
void TGridInteraction::PressNode(TPressContext& P) {
  FireMouseDown(pressShift_);
  grid_.DoClickCell(P.Col, P.Row);
  // The data services count real rows, while the state test uses the displayed one; the handlers
  // get both.
  const int real = grid_.DisplToRealRow(P.Row);
  bool allow = true;
  if (grid_.IsNodeContracted(P.Row)) {
    if (grid_.OnBeforeExpandNode) grid_.OnBeforeExpandNode(&grid_, P.Row, real, allow);
    if (allow) {
      grid_.DataServices().ExpandNode(real);
      if (grid_.OnExpandNode) grid_.OnExpandNode(&grid_, P.Row, real);
    }
  } else {
    if (grid_.OnBeforeContractNode) grid_.OnBeforeContractNode(&grid_, P.Row, real, allow);
    if (allow) {
      grid_.DataServices().ContractNode(real);
      if (grid_.OnContractNode) grid_.OnContractNode(&grid_, P.Row, real);
    }
  }
  if (grid_.MouseActions()->MoveRowOnNodeClick()) grid_.SetCurrentRow(P.Row);
}

// Holds a press on a selected cell back, because the inherited press would collapse the selection
// before it is known whether a drag follows. MoveDragStart makes the decision on a later move.
bool TGridInteraction::PressDragCandidate(TPressContext& P) {
  TDragDropSettings& dd = *grid_.DragDropSettings();
  const bool selected = grid_.DataServices().IsCellSelected(P.Col, P.Row);
  if (!(selected || (P.Row < grid_.FixedRows() && !grid_.EnhRowColMove))) return false;
  if (IsButtonKind(P.RealCol, P.Row) || IsCheckKind(P.RealCol, P.Row) || !dd.OleDropSource()) return false;
  TMouseActions& ma = *grid_.MouseActions();
  if ((ma.ColSelect() || ma.AllSelect()) && P.Row < grid_.FixedRows()) return false;
  // Where columns can be sized, the 3 pixels at each edge stay free for it: in a cell from 100 to
  // 160 a drag can start from 104 to 156.
  const bool inner = (P.X - P.Cell.Left > 3 && P.Cell.Right - P.X > 3) || !(grid_.Options() & goColSizing);
  if (P.Col < grid_.FixedCols() || !inner) return false;
  FocusGrid();
  FireMouseDown(pressShift_);
  dragCandidate_ = true;
  // While editing is on, the candidate is noted but the press carries on, so that the cell can
  // still be opened.
  if (grid_.Options() & goEditing) return false;
  grid_.DoClickCell(P.Col, P.Row);
  return true;
}

bool TGridInteraction::PressControlCells(TPressContext& P) {
  if (P.SkipToLinks || P.Col < 0 || P.Row < 0) return false;
  const TCellType kind = CellKind(P.RealCol, P.Row);
  TGridDataFeatures* data = Data();
  if (kind == ctRating && IsCellEditable(P.RealCol, P.Row)) {
    CloseCellEditor();
    // Each 9 pixels from the cell's left edge are worth half a point: 31 pixels in, 31 / 9 = 3 and
    // the rate is 1.5. The integer division comes first, so the rate moves in halves.
    const double rate = static_cast<int>((P.X - P.Cell.Left) / 9) / 2.0;
    bool allow = true;
    if (grid_.OnRatingChange) grid_.OnRatingChange(&grid_, P.RealCol, P.Row, rate, allow);
    if (allow) {
      grid_.SetCellFloat(P.RealCol, P.Row, rate);
      grid_.RepaintCell(P.Col, P.Row);
    }
    return true;
  }
  const bool button = IsButtonKind(P.RealCol, P.Row);
  if (!button && kind != ctExpand) return false;
  CloseCellEditor();
  // Body cells become current before their button acts, so a click handler finds the right cell
  // selected. Buttons in fixed cells leave the current cell as it is.
  if (!grid_.IsFixedCellAt(P.Col, P.Row) && P.Col >= grid_.FixedCols() && P.Row >= grid_.FixedRows())
    SelectForClick(P.Col, P.Row);
  const TRect hit = button ? grid_.DataServices().GetCellButtonRect(P.Col, P.Row)
                           : grid_.DataServices().GetExpandButtonRect(P.RealCol, P.Row);
  if (Inside(hit, P.X, P.Y)) {
    if (data) data->SetCellButtonDown(P.Col, P.Row, true);
    pressedCell_ = TPoint{P.Col, P.Row};
    // The capture brings the release to the grid even when the mouse has left the button. A push
    // button captures before its click event, an expand button after it.
    if (button) grid_.SetMouseCapture(true);
    grid_.DoClickCell(P.Col, P.Row);
    if (!button) grid_.SetMouseCapture(true);
    return true;
  }
  if (button && grid_.DoubleBuffered() && !grid_.MouseActions()->DisjunctRowSelect()) {
    bool allow = true;
    DoCellChanging(P.Col, P.Row, allow);
    grid_.SelectSingleCell(P.Col, P.Row);
    FocusGrid();
    if (grid_.Options() & goEditing) return true;
  }
  return false;
}

// clickSelecting_ is true just during SelectCell, which tells the code run from there that the
// selection comes from a click. The bypass is restored because that call may change it.
void TGridInteraction::SelectForClick(int ACol, int ARow) {
  const bool keep = SelectionBypass();
  clickSelecting_ = true;
  SelectCell(ACol, ARow);
  clickSelecting_ = false;
  SetSelectionBypass(keep);
}

bool TGridInteraction::PressBaseChecks(TPressContext& P) {
  if (P.SkipToLinks) return false;
  P.HasDropDown = grid_.ControlLook()->DropDownAlwaysVisible() && P.Col >= grid_.FixedCols() &&
                  P.Row >= grid_.FixedRows() && grid_.HasComboBox(P.RealCol, P.Row, edNone);
  const bool merged = grid_.IsMergedCell(P.RealCol, P.Row) && !grid_.IsFixedCellAt(P.Col, P.Row) &&
                      P.Col >= grid_.FixedCols() && P.Row >= grid_.FixedRows();
  // Skipped when OnMouseDown is assigned, since the handler would be given the shifted point, and
  // for drop-down cells.
  if (merged && !grid_.OnMouseDown && !P.HasDropDown) {
    // The base press selects the merged area's base cell; the steps after it still test the
    // point that was pressed (links, check boxes, the cell's edges).
    const int x = P.Cell.Left + 2, y = P.Cell.Top + 2;
    // Both halves are masked to 16 bits: a negative x would otherwise spread its sign bits over y.
    P.Message.LParam = (static_cast<LPARAM>(y & 0xFFFF) << 16) | (x & 0xFFFF);
  }
  if (P.Col >= grid_.ColCount() || P.Row >= grid_.RowCount() || P.Col < 0 || P.Row < 0) {
    BasePress(P.Message);
    return true;
  }
  // The distance from the right or bottom border of the probed cell to the press, negative before
  // the border. MoveSizingFeedback subtracts it, so the size does not jump by those pixels.
  pressOffset_ = TPoint{P.X - (probe_.Col >= 0 ? grid_.CellRect(probe_.Col, std::max(probe_.Row, 0)).Right : 0),
                        P.Y - (probe_.Row >= 0 ? grid_.CellRect(std::max(probe_.Col, 0), probe_.Row).Bottom : 0)};
  selectionHidden_ = false;
  return false;
}

// Prepares the selection of separate rows and columns before the inherited press. The first pass
// takes body columns; the second takes each column but the first, fixed ones included.
void TGridInteraction::PressDisjunct(TPressContext& P, bool Second) {
  // At design time the press goes from the cell kinds straight to the links.
  if (!Second && P.SkipToLinks) return;
  TMouseActions& ma = *grid_.MouseActions();
  const bool colOk = Second ? P.Col != 0 : P.Col >= grid_.FixedCols();
  if (ma.DisjunctRowSelect() && P.Row >= grid_.FixedRows() && (colOk || (!ma.HotmailRowSelect() && !ma.RowSelect()))) {
    if (Held(VK_SHIFT)) {
      // A copy of the selection at the press, since the inherited press replaces the current one.
      // The new range runs from the pressed cell to the old top left cell.
      const TGridRect before = selectionAtPress_;
      BasePress(P.Message);
      grid_.SetSelection(TGridRect{P.Col, P.Row, before.Left, before.Top});
      P.Stop = true;
      return;
    }
    if (Held(VK_CONTROL) || ma.DisjunctRowSelectNoCtrl()) {
      // The state before the click is remembered here, as the later steps may change it; Ctrl, or
      // the setting that does without it, turns the click into a toggle.
      clickedRowSelected_ = grid_.GetRowSelected(grid_.DisplToSelectionRow(P.Row));
    } else {
      plainDisjunctClick_ = true;
      // A plain click drops the other rows, but holding Alt keeps them.
      if (!Held(VK_MENU)) grid_.ClearRowSelection();
    }
  }
  const bool colOk2 = Second ? P.Col != 0 : P.Col >= grid_.FixedCols();
  if (ma.DisjunctColSelect() && colOk2) {
    if (Held(VK_CONTROL) || ma.DisjunctColSelectNoCtrl()) {
      clickedColSelected_ = grid_.GetColSelected(P.Col);
    } else {
      plainDisjunctClick_ = true;
      grid_.ClearColSelection();
    }
  }
}

// Finds the item under the point by walking the items with the same measures in sequence, then
// stores it as index, as cell text and in the data. Takes a real column; X and Y are relative to
// the cell.
void TGridInteraction::ClickRadioGroup(int ACol, int ARow, int X, int Y) {
  auto* graphic = dynamic_cast<TBaseCellGraphic*>(grid_.GetCellGraphic(ACol, ARow));
  TStrings* items = grid_.DataServices().GetRadioGroupItems(ACol, ARow);
  if (!graphic || !items) return;
  const TPoint base = grid_.GetBaseCell(ACol, ARow);
  const int displ = grid_.RealToDisplCol(base.X);
  if (!grid_.IsFixedCellAt(displ, base.Y)) grid_.SelectSingleCell(displ, base.Y);
  TCanvas& canvas = grid_.Canvas();
  TFont font;
  grid_.GetCellFont(font, false, false);
  // The item widths depend on the font, so the cell's font must be on the canvas before measuring.
  canvas.Font().Assign(font);
  const int size = grid_.ControlLook()->ControlStyle() > 1 ? 16 : grid_.ControlLook()->RadioSize();
  int chosen = -1;
  // CellBoolean set means the items stand side by side, each as wide as its text plus the button.
  // With texts of 40 and 50 and a size of 16 the items cover 0 to 56 and 56 to 122, so X = 60
  // picks index 1.
  if (graphic->CellBoolean() && items->Count() > 0) {
    int right = 0;
    for (int i = 0; i < items->Count(); ++i) {
      const int left = right;
      right += canvas.TextWidth(items->Strings(i)) + size;
      if (right > X && left < X) {
        chosen = i;
        break;
      }
    }
  } else {
    // Stacked items have one height, the larger of button and text. With 16 and a Y of 35 the
    // bottoms are 16, 32 and 48, so index 2 is picked. Below the last item nothing is chosen.
    const int h = std::max(size, canvas.TextHeight("gh"));
    int bottom = 0;
    for (int i = 0; i < items->Count(); ++i) {
      bottom += h;
      if (bottom > Y) {
        chosen = i;
        break;
      }
    }
  }
  if (chosen >= 0) {
    // An index of -1 is left as it is; the text and the radio index in the data are stored all the
    // same.
    if (graphic->CellIndex() != -1) graphic->SetCellIndex(chosen);
    grid_.SetCells(ACol, ARow, items->Strings(chosen));
    if (TGridDataFeatures* data = Data()) data->SetRadioIndex(ACol, ARow, chosen);
    if (grid_.OnRadioClick) grid_.OnRadioClick(&grid_, grid_.RealToDisplCol(ACol), ARow, chosen);
  }
  // Covers the whole merged area, and runs even when no item was hit.
  grid_.InvalidateRect(grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y));
}
