// The string grid's cell kinds: check boxes (plain, data, virtual, row and tri-state), radio
// cells and image cells; hidden columns (kept with their cells under their real index), the
// maps of display rows to real rows while rows are hidden, and suppressed rows.
#include <algorithm>
#include <vector>

#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/core/undo_recorder.h"

namespace {
// Cell methods look up a cell's graphic through CellGraphicRecord and act on its type. The state
// of a box sits in the graphic, in the cell text (data and virtual boxes) or in the row selection
// (row boxes). The Set methods store a state without raising the change event themselves, while
// ToggleCheckBox adds permission checks, group handling and undo. Columns arrive as real indexes
// and are turned into display columns for repainting; rows arrive as display rows. Hidden columns
// are tracked in colStates_, hidden rows through a sorted cache, and kept row heights by real row.
bool IsCheckKind(TCellType T) {
  return T == ctCheckBox || T == ctDataCheckBox || T == ctVirtCheckBox || T == ctRowCheckBox ||
         T == ctTriStateCheckBox;
}
}  // namespace

// --- cell kinds

TBaseCellGraphic* TQvStringGrid::CellGraphicRecord(int ACol, int ARow) {
  // With HotmailRowSelect on, every row of column 0 shares this one graphic, made on first use. It
  // can therefore hold no state of a single row; row boxes read and write the row selection
  // instead.
  if (ACol == 0 && mouseActions_->HotmailRowSelect()) {
    if (!rowCheckGraphic_) {
      rowCheckGraphic_ = std::make_unique<TCellGraphic>();
      rowCheckGraphic_->SetCellType(ctRowCheckBox);
    }
    return rowCheckGraphic_.get();
  }
  if (ACol < 0 || ARow < 0) return nullptr;
  // The cast gives null both for an empty cell and for a cell object of another class, so callers
  // need only one null test.
  return dynamic_cast<TBaseCellGraphic*>(GetCellGraphic(ACol, ARow));
}

// Negative indexes are refused before the row select test, so column 0 with row -1 gives ctEmpty
// here, although CellGraphicRecord would return the shared graphic for it.
TCellType TQvStringGrid::GetCellType(int ACol, int ARow) {
  if (ACol < 0 || ARow < 0) return ctEmpty;
  if (ACol == 0 && mouseActions_->HotmailRowSelect()) return ctRowCheckBox;
  const TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  return g ? g->CellType() : ctEmpty;
}

bool TQvStringGrid::IsPlainCell(int ACol, int ARow) {
  // Reads the stored graphic directly and not through CellGraphicRecord, so the shared row check
  // box does not stop a cell in column 0 from being plain. A comment does, even when the type is
  // ctNone.
  const auto* g = dynamic_cast<const TCellGraphic*>(GetCellGraphic(ACol, ARow));
  return !g || (g->CellType() == ctNone && g->CellComment().empty());
}

bool TQvStringGrid::IsControlCell(int ACol, int ARow) {
  if (ACol < 0 || ARow < 0) return false;
  // The type is taken from the base cell, so a cell that belongs to another base cell answers as
  // that one does.
  const TPoint base = GetBaseCell(ACol, ARow);
  switch (GetCellType(base.X, base.Y)) {
    case ctCheckBox: case ctDataCheckBox: case ctRadio: case ctVirtCheckBox: case ctRowCheckBox:
    case ctRadioButton: case ctTriStateCheckBox:
      return true;
    case ctButton: case ctBitButton: case ctVirtButton:
      // Button cells count as controls only while they cannot be edited; with AllowEditButtonCells
      // they behave as editable cells.
      return !navigation_->AllowEditButtonCells();
    default:
      return false;
  }
}

TIntList* TQvStringGrid::GetCellImages(int ACol, int ARow) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g || g->CellType() != ctImages) return nullptr;
  return SlotObject<TIntList>(g->CellData);
}

// Angle is written only when the result is true; otherwise the caller's value stays as it was.
// GetImageIdx treats Index the same way.
bool TQvStringGrid::GetRotatedAngle(int ACol, int ARow, int& Angle) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g || g->CellType() != ctRotated) return false;
  Angle = g->CellAngle();
  return true;
}

bool TQvStringGrid::GetImageIdx(int ACol, int ARow, int& Index) {
  if (!gridImages_) return false;
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g || g->CellType() != ctImageList) return false;
  Index = g->CellIndex();
  return true;
}

// Changes the index of an image cell that already exists and ignores other cells. AddImageIdx is
// the one that turns a cell into an image cell.
void TQvStringGrid::SetImageIdx(int ACol, int ARow, int Index) {
  if (!gridImages_) return;
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (g && g->CellType() == ctImageList) {
    g->SetCellIndex(Index);
    // The graphic is stored under the real column, but painting goes by display column, so the
    // index has to be translated here.
    RepaintCell(RealToDisplCol(ACol), ARow);
  }
}

void TQvStringGrid::AddImageIdx(int ACol, int ARow, int Index, TCellHAlign HAlign,
                                TCellVAlign VAlign) {
  if (!gridImages_) return;
  NewCellGraphic(ACol, ARow)->SetImageIdx(Index, HAlign, VAlign);
  RepaintCell(RealToDisplCol(ACol), ARow);
}

// --- check boxes

bool TQvStringGrid::GetCheckBoxState(int ACol, int ARow, bool& State) {
  if (HiddenRowCount() > 0 && ACol == 0 && mouseActions_->HotmailRowSelect()) {
    State = GetRowSelected(DisplToSelectionRow(ARow));
    return true;
  }
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g) return false;
  std::string t;
  switch (g->CellType()) {
    case ctCheckBox:
      // During narrow-down State is still set from the graphic, but the result is false.
      State = g->CellBoolean();
      return !NarrowDownActive;
    case ctDataCheckBox:
    case ctVirtCheckBox:
      // While narrow-down is active the graphic's own flag stands in for the cell text, matching
      // what SetCheckBoxState writes in that mode.
      if (NarrowDownActive) {
        State = g->CellBoolean();
        return false;
      }
      GetCheckTrue(ACol, ARow, t);
      // Only an exact match with the cell's true text counts as checked. With "Y" as true text,
      // "Y" reads as checked and "N", "y" or "Yes" as unchecked.
      State = GetCells(ACol, ARow) == t;
      return true;
    case ctRowCheckBox:
      if (ACol != 0) return false;
      State = GetRowSelected(DisplToSelectionRow(ARow));
      return true;
    default:
      return false;
  }
}

// Tri-state boxes are answered here because a bool cannot carry cbGrayed; the other kinds go
// through GetCheckBoxState and share its false results.
bool TQvStringGrid::GetCheckBoxDrawState(int ACol, int ARow, int& State) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g) return false;
  if (g->CellType() == ctTriStateCheckBox) {
    State = g->CellCheckBoxState();
    return true;
  }
  bool b = false;
  if (!GetCheckBoxState(ACol, ARow, b)) return false;
  State = b ? cbChecked : cbUnchecked;
  return true;
}

bool TQvStringGrid::HasCheckBox(int ACol, int ARow) { return DataServices().IsCheckBoxCell(ACol, ARow); }

// Compares with the grid-wide CheckTrueText, not with the text GetCheckTrue may give for this
// cell. Any other text unchecks the box.
void TQvStringGrid::SetCheckBoxByText(int ACol, int ARow, const std::string& Text) {
  SetCheckBoxState(ACol, ARow, Text == CheckTrueText);
}

// Stores the state where the kind keeps it, without asking for permission and without calling
// DoCheckBoxChange; callers that need those steps take them themselves. False means the cell has
// no box this method can set.
bool TQvStringGrid::SetCheckBoxState(int ACol, int ARow, bool State) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g) return false;
  const TCellType t = g->CellType();
  // During narrow-down the state goes to the graphic only, so the text of data and virtual boxes
  // stays untouched.
  if (NarrowDownActive && (t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox)) {
    g->SetCellBoolean(State);
    RepaintCell(RealToDisplCol(ACol), ARow);
    return true;
  }
  std::string text;
  switch (t) {
    case ctCheckBox:
      g->SetCellBoolean(State);
      RepaintCell(RealToDisplCol(ACol), ARow);
      return true;
    case ctTriStateCheckBox:
      g->SetCellCheckBoxState(State ? cbChecked : cbUnchecked);
      RepaintCell(RealToDisplCol(ACol), ARow);
      return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
      if (State)
        GetCheckTrue(ACol, ARow, text);
      else
        GetCheckFalse(ACol, ARow, text);
      // For these kinds the text is the state, so checking a box replaces the cell's content with
      // its true or false text.
      SetCells(ACol, ARow, text);
      return true;
    case ctRowCheckBox:
      if (ACol != 0) return false;
      SetRowSelected(DisplToSelectionRow(ARow), State);
      return true;
    default:
      return false;
  }
}

bool TQvStringGrid::SetTriStateCheckBoxState(int ACol, int ARow, TCheckBoxState State) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g) return false;
  const TCellType t = g->CellType();
  // Two-state boxes are accepted only during narrow-down, where cbGrayed is stored as unchecked
  // because their flag has no third value.
  if (NarrowDownActive && (t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox)) {
    g->SetCellBoolean(State == cbChecked);
    RepaintCell(RealToDisplCol(ACol), ARow);
    return true;
  }
  if (t != ctTriStateCheckBox) return false;
  g->SetCellCheckBoxState(State);
  RepaintCell(RealToDisplCol(ACol), ARow);
  return true;
}

bool TQvStringGrid::ChangeCheckBoxState(int ACol, int ARow, bool State) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g) return false;
  bool old = false;
  switch (g->CellType()) {
    case ctCheckBox:
      // The old state is read before the write, since afterwards there is nothing left to compare
      // with. The event is raised only when the two differ.
      old = g->CellBoolean();
      SetCheckBoxState(ACol, ARow, State);
      if (old != State) DoCheckBoxChange(ACol, ARow, State);
      return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
      // During narrow-down GetCheckBoxState returns false for data and virtual boxes, so they are
      // left unchanged here.
      if (!GetCheckBoxState(ACol, ARow, old)) return false;
      SetCheckBoxState(ACol, ARow, State);
      if (old != State) DoCheckBoxChange(ACol, ARow, State);
      return true;
    case ctTriStateCheckBox:
      g->SetCellCheckBoxState(State ? cbChecked : cbUnchecked);
      RepaintCell(RealToDisplCol(ACol), ARow);
      return false;
    default:
      return false;
  }
}

// Flips a box in a fixed order: read the old state, ask OnCheckBoxCanToggle, find the group, check
// the kind and the editing permission, then store, repaint and carry the change through the group.
// A refusal at any of the early steps returns false before anything has been stored.
bool TQvStringGrid::ToggleCheckBox(int ACol, int ARow, bool Ask) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g) return false;
  const TCellType type = g->CellType();
  std::string trueText, falseText;
  GetCheckTrue(ACol, ARow, trueText);
  GetCheckFalse(ACol, ARow, falseText);
  // The state before the toggle is kept to the end, because the undo entry needs its text after
  // the box has changed.
  bool state = false;
  switch (type) {
    case ctDataCheckBox:
    case ctVirtCheckBox: state = GetCells(ACol, ARow) == trueText; break;
    case ctRowCheckBox: state = GetRowSelected(DisplToSelectionRow(ARow)); break;
    case ctTriStateCheckBox: state = g->CellCheckBoxState() == cbChecked; break;
    default: state = g->CellBoolean(); break;
  }
  bool allow = true;
  if (OnCheckBoxCanToggle) OnCheckBoxCanToggle(this, ACol, ARow, state, allow);
  if (!allow) return false;

  // The group the row belongs to, when checks run through groups.
  int nodeRow = -1, span = 0;
  bool fromNode = false;
  // With AutoCheckGroup a box on a node row drives the rows below it, and a box on an ordinary row
  // updates its node. A nodeRow left at -1 switches the group step off.
  if (grouping_->AutoCheckGroup() && IsGrouped() && ARow >= TBaseGrid::FixedRows()) {
    if (IsNodeRow(ARow)) {
      nodeRow = ARow;
      fromNode = true;
    } else {
      nodeRow = GetParentNodeRow(ARow);
    }
    if (nodeRow >= 0) span = GetNodeSpan(nodeRow);
  }

  if (!IsCheckKind(type)) return false;
  // CheckAlwaysActive lets a box be toggled even where the cell may not be edited. Ask set to
  // false skips the question altogether.
  if (Ask && !controlLook_->CheckAlwaysActive()) {
    bool can = true;
    CanEditCell(ACol, ARow, can);
    if (!can) return false;
  }

  bool newState = false;
  if (type == ctCheckBox) {
    newState = !g->CellBoolean();
    g->SetCellBoolean(newState);
  } else if (type == ctTriStateCheckBox) {
    TCheckBoxState next = cbUnchecked;
    switch (g->CellCheckBoxState()) {
      case cbUnchecked:
        // The usual cycle is unchecked, grayed, checked, unchecked. A node skips grayed, because
        // on a node that state means its rows differ and could not be passed down to them as one
        // value.
        next = fromNode || navigation_->ToggleTriStateCheck() == tsCheckUnCheck ? cbChecked
                                                                                : cbGrayed;
        break;
      case cbGrayed: next = cbChecked; break;
      case cbChecked: next = cbUnchecked; break;
    }
    g->SetCellCheckBoxState(next);
    newState = next == cbChecked;
  } else if (type == ctRowCheckBox) {
    newState = !GetRowSelected(DisplToSelectionRow(ARow));
    SetRowSelected(DisplToSelectionRow(ARow), newState);
  } else {
    // Text that is neither the true nor the false text counts as unchecked, so the first toggle
    // turns it into the true text.
    newState = GetCells(ACol, ARow) != trueText;
    SetCells(ACol, ARow, newState ? trueText : falseText);
  }
  RepaintCell(RealToDisplCol(ACol), ARow);

  if (nodeRow >= 0 && span > 0) {
    if (fromNode) {
      // The span includes the node itself: a node at row 5 with span 4 sets rows 6, 7 and 8. The
      // RowCount test keeps a span that reaches past the end inside the grid.
      for (int r = nodeRow + 1; r < nodeRow + span && r < RowCount(); ++r)
        SetCheckBoxState(ACol, r, newState);
    } else {
      bool first = false, any = false, differ = false;
      // The node's state is worked out from its rows: the first one sets the standard, and one
      // that disagrees makes the node grayed. Checked, checked, unchecked gives cbGrayed; three
      // checked rows give cbChecked.
      for (int r = nodeRow + 1; r < nodeRow + span && r < RowCount(); ++r) {
        bool s = false;
        GetCheckBoxState(ACol, r, s);
        if (!any) {
          first = s;
          any = true;
        } else if (s != first) {
          differ = true;
        }
      }
      SetTriStateCheckBoxState(ACol, nodeRow,
                               differ ? cbGrayed : (first ? cbChecked : cbUnchecked));
      newState = first;
    }
  }
  // Every kind reports the state the box now shows.
  DoCheckBoxChange(ACol, ARow, newState);
  // The row is stored as a real row, since display rows shift when rows are hidden or shown. Check
  // texts are recorded even for kinds whose state is not cell text.
  if (UndoRedo())
    UndoRedo()->AddChange(ACol, DisplToRealRow(ARow), state ? trueText : falseText,
                          newState ? trueText : falseText);
  return true;
}

// --- radio cells

bool TQvStringGrid::SelectRadioButton(int ACol, int ARow, bool Ask) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g || g->CellType() != ctRadioButton) return false;
  if (Ask && !controlLook_->RadioAlwaysActive()) {
    bool can = true;
    CanEditCell(ACol, ARow, can);
    if (!can) return false;
  }
  // Choosing the button that is already on succeeds without touching its neighbours.
  if (g->CellBoolean()) return true;
  g->SetCellBoolean(true);
  RepaintCell(RealToDisplCol(ACol), ARow);
  // Clears one neighbour and tells whether the group goes on. A cell that is not a radio button
  // returns false and so ends the group, while one that is already off returns true and lets the
  // walk continue.
  auto uncheck = [this](int c, int r) {
    auto* other = CellGraphicRecord(c, r);
    if (!other || other->CellType() != ctRadioButton) return false;
    if (other->CellBoolean()) {
      other->SetCellBoolean(false);
      RepaintCell(RealToDisplCol(c), r);
    }
    return true;
  };
  // CellAngle gives the group's direction here: 1 runs along the column, 2 along the row. With
  // buttons in rows 3 to 6, choosing row 5 clears 6 and stops at 7, then clears 4 and 3 and stops
  // at 2. Other values clear no neighbours.
  if (g->CellAngle() == 1) {
    for (int r = ARow + 1; r < RowCount() && uncheck(ACol, r); ++r) {}
    for (int r = ARow - 1; r >= 0 && uncheck(ACol, r); --r) {}
  } else if (g->CellAngle() == 2) {
    for (int c = ACol + 1; c < GetAllColCount() && uncheck(c, ARow); ++c) {}
    for (int c = ACol - 1; c >= 0 && uncheck(c, ARow); --c) {}
  }
  return true;
}

void TQvStringGrid::SelectNextRadio(int ACol, int ARow, bool Ask) {
  TBaseCellGraphic* g = CellGraphicRecord(ACol, ARow);
  if (!g || g->CellType() != ctRadio) return;
  if (Ask && !controlLook_->RadioAlwaysActive()) {
    bool can = true;
    CanEditCell(ACol, ARow, can);
    if (!can) return;
  }
  TStrings* items = SlotObject<TStrings>(g->CellData);
  const int count = items ? items->Count() : 0;
  if (count == 0) return;
  // Without a stored index the choice is found from the cell text. Text that is not in the list
  // gives -1 + 1 = 0, the first item. With three items, index 2 moves to 3 and wraps to 0.
  int index = g->CellIndex() >= 0 ? g->CellIndex() + 1 : items->IndexOf(GetCells(ACol, ARow)) + 1;
  if (index >= count) index = 0;
  // An index below -1 is left alone, so such a cell keeps taking its position from the text every
  // time. An index of -1 is looked up once and then stored.
  if (g->CellIndex() >= -1) g->SetCellIndex(index);
  g->SetCellValue(index);
  SetCells(ACol, ARow, items->Get(index));
}

// --- hidden columns

bool TQvStringGrid::IsHiddenColumn(int ARealCol) const {
  // An index outside the grid counts as not hidden, so UnHideColumns skips it.
  if (ARealCol < 0 || ARealCol >= GetAllColCount()) return false;
  return !ColVisible(ARealCol);
}

void TQvStringGrid::HideColumns(int FromCol, int ToCol) {
  // While this flag is set ReleaseCellObjects does nothing, so lowering the column count does not
  // free the cells of the last display column. The guard clears the flag on every way out,
  // exceptions included.
  hidingColumns_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{hidingColumns_};
  for (int i = FromCol; i <= ToCol; ++i) {
    // The range is in real columns. Columns already hidden are skipped, and the last one still
    // shown is never hidden.
    if (i < 0 || i >= GetAllColCount() || !ColVisible(i) || ColCount() <= 1) continue;
    const int d = RealToDisplCol(i);
    const int width = ColWidths(d);
    // Widths belong to display positions, so those to the right move one place left. Hiding the
    // second of widths 10, 20, 30, 40 leaves 10, 30, 40 once the count drops to 3, and 20 is
    // handed to colStates_.
    for (int c = d; c < ColCount() - 1; ++c) SetColWidths(c, ColWidths(c + 1));
    // Hide comes after the display position and width are read, because it changes the map. It
    // comes before SetColCount so that shown plus hidden stays the same: 4 + 0 becomes 3 + 1,
    // which ResizeCellStore relies on.
    colStates_.Hide(i, width);
    // The current column steps back before the count shrinks, so it never points past the last
    // display column.
    if (Col() == ColCount() - 1 && Col() > 0) SetCurrentCol(Col() - 1);
    TBaseGrid::SetColCount(ColCount() - 1);
  }
  UpdateCellControls(false);
  Invalidate();
}

void TQvStringGrid::UnHideColumns(int FromCol, int ToCol) {
  if (destroying_) return;
  hidingColumns_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{hidingColumns_};
  for (int i = FromCol; i <= ToCol; ++i) {
    if (!IsHiddenColumn(i)) continue;
    // Show comes first: it returns the kept width and makes the column visible again, so that
    // RealToDisplCol can give its place below.
    const int width = colStates_.Show(i);
    TBaseGrid::SetColCount(ColCount() + 1);
    const int d = RealToDisplCol(i);
    // Goes from right to left so no width is overwritten before it is copied. Widths 10, 30, 40
    // with 20 coming back second turn into 10, 20, 30, 40.
    for (int c = ColCount() - 1; c > d; --c) SetColWidths(c, ColWidths(c - 1));
    SetColWidths(d, width);
  }
  UpdateCellControls(false);
  Invalidate();
}

void TQvStringGrid::ReleaseCellObjects(int ALeft, int ATop, int ARight, int ABottom) {
  // Hidden columns keep their cells: hiding drops no column from the store.
  if (hidingColumns_) return;
  // A range that reaches the last display column is widened to the last real one. With 4 columns
  // shown and 2 hidden, a right edge of 3 becomes 5.
  if (ARight >= ColCount() - 1) ARight = std::max(ARight, GetAllColCount() - 1);
  TBaseGrid::ReleaseCellObjects(ALeft, ATop, ARight, ABottom);
}

void TQvStringGrid::MoveCellContents(bool Columns, int FromIndex, int ToIndex) {
  // Every move, by code or by dragging, comes here: what belongs to a row or column follows it.
  if (!Columns) {
    // The units are worked out before the base class moves the rows, since they describe the rows
    // as they stand now; RowContentsMoved then applies them.
    const TRowMoveUnits units = RowMoveUnits(FromIndex, ToIndex);
    TBaseGrid::MoveCellContents(false, FromIndex, ToIndex);
    RowContentsMoved(FromIndex, ToIndex, units);
    return;
  }
  // The display columns as they stood before the move, as real columns.
  const int realFrom = colStates_.HiddenCount() == 0 ? FromIndex : DisplToRealCol(FromIndex);
  // Both ends are translated before colStates_.Move, which changes the map this translation uses.
  const int realTo = colStates_.HiddenCount() == 0 ? ToIndex : DisplToRealCol(ToIndex);
  // The column order list names each real column's initial column.
  if (realFrom < columnOrder_->Count() && realTo < columnOrder_->Count()) {
    // Removing first makes realTo the final position. Moving 0 to 2 in 0, 1, 2, 3 gives 1, 2, 3
    // and then 1, 2, 0, 3.
    const int initial = columnOrder_->Items(realFrom);
    columnOrder_->DeleteAt(realFrom);
    columnOrder_->Insert(realTo, initial);
  }
  // The hidden flags and widths always go with their column, the kept widths when the grid moves
  // the column itself (EnhRowColMove).
  colStates_.Move(realFrom, realTo, EnhRowColMove ? TColStates::csAll : TColStates::csHidden);
  if (colStates_.HiddenCount() == 0) {
    TBaseGrid::MoveCellContents(true, FromIndex, ToIndex);
    ColumnContentsMoved(FromIndex, ToIndex);
    return;
  }
  movedRealFrom_ = realFrom;
  movedRealTo_ = realTo;
  // The store also holds the hidden columns, so the contents move by real index; display indexes
  // would pick the wrong columns.
  TBaseGrid::MoveCellContents(true, realFrom, realTo);
  ColumnContentsMoved(realFrom, realTo);
}

void TQvStringGrid::ResizeCellStore(int Cols, int Rows) {
  // The grid asks for its shown columns only. Adding the hidden ones keeps room for their cells.
  TBaseGrid::ResizeCellStore(Cols + colStates_.HiddenCount(), Rows);
}

// --- hidden rows

int TQvStringGrid::HiddenRowCount() const { return hiddenRows_ ? hiddenRows_->Count() : 0; }

// The cache is rebuilt when its size differs from the number of hidden rows, so a change that
// swaps rows but keeps the count has to clear it. The row maps depend on its ascending order.
const std::vector<int>& TQvStringGrid::HiddenRowCache() const {
  const int n = HiddenRowCount();
  if (static_cast<int>(hiddenRowCache_.size()) != n) {
    hiddenRowCache_.clear();
    hiddenRowCache_.reserve(n);
    for (int i = 0; i < n; ++i) hiddenRowCache_.push_back(hiddenRows_->Items(i)->Idx());
    SortAscendingRuns(hiddenRowCache_);
  }
  return hiddenRowCache_;
}

int TQvStringGrid::DisplToRealRow(int ADisplRow) const {
  if (HiddenRowCount() == 0) return ADisplRow;
  int real = ADisplRow;
  // Each hidden row at or before the running position pushes it one further. With rows 2, 3 and 6
  // hidden, display row 2 goes to 3 and then 4, and stops because 6 is larger.
  for (int hidden : HiddenRowCache()) {
    if (hidden > real) break;
    ++real;
  }
  return real;
}

// Gives the same rows as calling DisplToRealRow for each one, but walks the hidden list once. With
// 2, 3 and 6 hidden, four rows from display row 1 are 1, 4, 5 and 7.
std::vector<int> TQvStringGrid::DisplToRealRows(int AFirstDispl, int Count) const {
  std::vector<int> reals;
  if (Count <= 0) return reals;
  reals.reserve(static_cast<std::size_t>(Count));
  int real = DisplToRealRow(AFirstDispl);
  if (HiddenRowCount() == 0) {
    for (int k = 0; k < Count; ++k) reals.push_back(real + k);
    return reals;
  }
  const std::vector<int>& hidden = HiddenRowCache();
  // The first real row is a shown one, so only hidden rows after it still matter.
  auto next = std::upper_bound(hidden.begin(), hidden.end(), real);
  for (int k = 0; k < Count; ++k) {
    reals.push_back(real++);
    while (next != hidden.end() && *next == real) {
      ++real;
      ++next;
    }
  }
  return reals;
}

int TQvStringGrid::RealToDisplRow(int ARealRow) const {
  if (HiddenRowCount() == 0) return ARealRow;
  const std::vector<int>& v = HiddenRowCache();
  // Subtracts the hidden rows before this one. With 2, 3 and 6 hidden, real row 4 becomes 4 - 2 =
  // 2. A hidden row gets the position of the next shown row: 3 also gives 2.
  return ARealRow - static_cast<int>(std::lower_bound(v.begin(), v.end(), ARealRow) - v.begin());
}

// --- suppressed rows

// The kept heights count real rows: a suppressed row hidden by a filter or a node keeps its
// height for when it comes back, and the rows around it keep theirs.

int TQvStringGrid::KeptRowHeight(int ARealRow) const {
  // Zero stands for nothing kept, also for rows beyond the end of the list.
  return ARealRow >= 0 && ARealRow < static_cast<int>(rowStates_.KeptHeights().size())
             ? rowStates_.KeptHeights()[static_cast<std::size_t>(ARealRow)]
             : 0;
}

void TQvStringGrid::SuppressRows(int FromRow, int ToRow) {
  FromRow = std::max(0, FromRow);
  ToRow = std::min(ToRow, RowCount() - 1);
  if (ToRow < FromRow) return;
  const std::vector<int> reals = DisplToRealRows(FromRow, ToRow - FromRow + 1);
  for (int r = FromRow; r <= ToRow; ++r) {
    // A row already at height 0 is skipped; storing its height again would replace the kept one
    // with 0.
    if (RowHeights(r) <= 0) continue;
    const int real = reals[static_cast<std::size_t>(r - FromRow)];
    // The list grows only when needed, and the gap is filled with 0, which reads as nothing kept.
    if (real >= static_cast<int>(rowStates_.KeptHeights().size())) rowStates_.KeptHeights().resize(static_cast<std::size_t>(real) + 1, 0);
    rowStates_.KeptHeights()[static_cast<std::size_t>(real)] = RowHeights(r);
    SetRowHeights(r, 0);
  }
}

void TQvStringGrid::UnSuppressRows(int FromRow, int ToRow) {
  FromRow = std::max(0, FromRow);
  ToRow = std::min(ToRow, RowCount() - 1);
  if (ToRow < FromRow) return;
  const std::vector<int> reals = DisplToRealRows(FromRow, ToRow - FromRow + 1);
  // Only a suppressed row (height 0) has a height to get back: a shown row keeps its own, whatever
  // its real row kept from an earlier suppression or from the default the grid had then.
  for (int r = FromRow; r <= ToRow; ++r) {
    if (RowHeights(r) != 0) continue;
    const int kept = KeptRowHeight(reals[static_cast<std::size_t>(r - FromRow)]);
    if (kept > 0) SetRowHeights(r, kept);
  }
}

void TQvStringGrid::UnSuppressOpenRows() {
  const int first = TBaseGrid::FixedRows();
  if (first >= RowCount()) return;
  // Most grids suppress nothing: one look at the heights settles it.
  bool anySuppressed = false;
  for (int r = first; r < RowCount() && !anySuppressed; ++r) anySuppressed = RowHeights(r) == 0;
  if (!anySuppressed) return;
  const std::vector<int> reals = DisplToRealRows(first, RowCount() - first);
  for (int r = first; r < RowCount(); ++r) {
    const int kept = KeptRowHeight(reals[static_cast<std::size_t>(r - first)]);
    if (RowHeights(r) == 0 && kept > 0) SetRowHeights(r, kept);
    // A contracted node's own row is open; the rows folded into it stay. Its span counts real
    // rows: a row HideRows took out of the block shortens the shown block.
    if (IsNodeRow(r) && IsNodeContracted(r)) {
      // For a node at real row 10 with span 4 the end is 14, so the rows at 11 to 13 are skipped
      // and keep height 0. The outer loop then goes on with the row after them.
      const int endReal = reals[static_cast<std::size_t>(r - first)] + GetNodeSpan(r);
      while (r + 1 < RowCount() && reals[static_cast<std::size_t>(r + 1 - first)] < endReal) ++r;
    }
  }
}

void TQvStringGrid::UnSuppressAllRows() {
  const std::vector<int> reals = DisplToRealRows(0, RowCount());
  for (int r = 0; r < RowCount(); ++r) {
    const int kept = KeptRowHeight(reals[static_cast<std::size_t>(r)]);
    // Rows folded into contracted nodes come back here too, and so do fixed rows. A row of height
    // 0 with nothing kept stays at 0.
    if (RowHeights(r) == 0 && kept > 0) SetRowHeights(r, kept);
  }
  // Every shown row keeps its height now; a hidden row keeps what it had.
  rowStates_.KeptHeights().resize(static_cast<std::size_t>(RowCount() + HiddenRowCount()), 0);
  for (int r = 0; r < RowCount(); ++r) rowStates_.KeptHeights()[static_cast<std::size_t>(reals[static_cast<std::size_t>(r)])] = RowHeights(r);
}
