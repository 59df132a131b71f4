/*
 * Turns drags over the grid into scrolling, drop arrows and an accept answer, and turns drops into
 * cell changes. Each drop starts from a screen point that becomes a display cell. Text and cell
 * blocks may then be moved to an appended row, get rows inserted for them and be written through
 * the data services, in that order, because inserting can shift the target row. The grid's events
 * can veto texts, URLs and file imports before anything is written. DragStartRow and DragOffset in
 * the settings tie a drop to a drag running from the same grid, so its origin follows inserted
 * rows.
 */
#include "ui/grid/grid_drop_target.h"

#include <algorithm>
#include <cctype>

#include "platform/base/sysutils.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "platform/kernel/tickcount.h"
#include "ui/core/arrow_window.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/pasted_text.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

// Rows is one less than the lines counted, so DropText adds 1 again. "A TAB B", CR LF, "C", CR LF
// gives two counted lines, hence Columns 2 and Rows 1. Empty text gives 0 and 0, the same Rows as
// a single line.
void GetTextDimensions(const std::string& Text, int& Columns, int& Rows) {
  // The lines as the paste reads them (quoted fields may hold TABs and line breaks); an empty line
  // counts only when it is the first or no earlier line counted, the empty part after a final
  // line end not at all.
  Columns = Rows = 0;
  if (Text.empty()) return;
  const TPastedLines lines = SplitPastedText(Text);
  int counted = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool empty = IsEmptyPastedLine(lines[i]);
    if (empty && i > 0 && i + 1 == lines.size()) break;
    if (!empty || i == 0 || counted == 0) {
      ++counted;
      Columns = std::max(Columns, int(lines[i].size()));
    }
  }
  Rows = std::max(0, counted - 1);
}

bool CellTakesPastedText(TQvStringGrid& Grid, int ARealCol, int ARow) {
  if (!(Grid.Options() & goEditing) && !Grid.MouseActions()->RangeSelectAndEdit()) return false;
  TPoint cell{ARealCol, ARow};
  // The covered cells of a merge answer through their base cell, so editing rights and fixedness
  // are asked there and not at the cell passed in.
  if (Grid.IsMergedCell(ARealCol, ARow) && !Grid.IsBaseCell(ARealCol, ARow)) cell = Grid.GetBaseCell(ARealCol, ARow);
  // These starting values stand when the calls below leave them alone: editable and not fixed.
  bool canEdit = true, fixed = false;
  Grid.CanEditCell(cell.X, cell.Y, canEdit);
  Grid.IsFixedCell(cell.X, cell.Y, fixed);
  return canEdit && !fixed;
}

namespace {

// The arrows: the row arrow points right at a row's left edge; the column pair points down from
// above a column's top and up from its bottom.
constexpr int kRowArrow = 2;
constexpr int kUpperColArrow = 1;
constexpr int kLowerColArrow = 0;

void HideArrow(TQvStringGrid& Grid, int Direction) {
  if (TArrowWindow* arrow = Grid.ArrowWindow(Direction)) arrow->Hide();
}

void ShowArrow(TQvStringGrid& Grid, int Direction, int X, int Y) {
  TArrowWindow* arrow = Grid.ArrowWindow(Direction);
  if (arrow == nullptr) return;
  // The arrow is placed in screen coordinates, while callers pass a point in the grid's client
  // area.
  const TPoint at = Grid.ClientToScreen(TPoint{X, Y});
  arrow->SetBounds(at.X, at.Y, 11, 11);
  arrow->Show();
}

void HideHeaderDragButton(TQvStringGrid& Grid) {
  if (THeaderDragButton* button = Grid.HeaderDragButton()) button->Hide();
}

// Whether a dropped block may be written at all: as for a paste, the grid edits, pastes always
// or selects and edits in ranges.
bool TakesDroppedCells(TQvStringGrid& Grid) {
  return (Grid.Options() & goEditing) || Grid.Navigation()->AllowClipboardAlways() ||
         Grid.MouseActions()->RangeSelectAndEdit();
}

}  // namespace

// Callers get the client point as well because a cell of -1 does not tell on which side of the
// cells the point lies; AppendAt needs its Y for that.
void TGridDropTarget::CellAt(TPoint Screen, int& ACol, int& ARow, TPoint& Client) const {
  Client = grid_->ScreenToClient(Screen);
  grid_->MouseToCell(Client.X, Client.Y, ACol, ARow);
}

// On true, ACol and ARow name the last existing row and not a new one. With 10 rows and one fixed
// column, a point below row 9 gives column 1, row 9, and InsertRowsFor then steps to row 10. On
// false both stay as they were.
bool TGridDropTarget::AppendAt(const TPoint& Client, bool Column, int& ACol, int& ARow) const {
  const TDragDropSettings& settings = *grid_->DragDropSettings();
  if (ARow != -1 || Column || !settings.OleEntireRows() || !settings.OleAppendRows()) return false;
  const int last = grid_->RowCount() - 1;
  // A point beside the rows also has row -1, so only one at or below the last row's bottom counts
  // as appending.
  if (last < 0 || Client.Y < grid_->CellRect(grid_->FixedCols(), last).Bottom) return false;
  ACol = grid_->FixedCols();
  ARow = last;
  return true;
}

// ARow comes back as the first row to write. Appending 3 rows to a grid of 10 makes 13 and moves
// ARow from 9 to 10; inserting before a row leaves ARow as it is, since the new rows take its
// place.
void TGridDropTarget::InsertRowsFor(bool Append, int& ARow, int Count) {
  TDragDropSettings& settings = *grid_->DragDropSettings();
  if (!settings.OleInsertRows() || Count <= 0) return;
  // Read before the row count changes, as the view is set from it at the end.
  const int top = grid_->TopRow();
  if (Append) {
    grid_->SetRowCount(grid_->RowCount() + Count);
    ++ARow;
  } else {
    grid_->InsertRows(ARow, Count, true);
    // Only inserted rows move a running drag's origin: a drop that wrote over rows moves nothing.
    if (settings.DragStartRow >= 0 && settings.DragStartRow + settings.DragOffset >= ARow)
      settings.DragOffset += Count;
  }
  grid_->DataServices().SetTopRowInRange(top > grid_->FixedRows() ? top + 1 : top);
}

namespace {
// Tells a running drag from the grid which block a drop wrote.
void NoteDroppedBlock(TQvStringGrid& Grid, const TGridRect& Block) {
  if (Grid.DragDropSettings()->DragStartRow < 0) return;
  Grid.DataServices().NoteDroppedBlock(Block);
}

// The heights of a cell stream's RowHeights list for Count rows from ARow; an item that is no
// number leaves its row as it is.
void SetDroppedRowHeights(TQvStringGrid& Grid, int ARow, int Count, const std::string& Heights) {
  std::size_t pos = 0;
  // For ARow 5, Count 3 and the list "20,x,30", row 5 becomes 20, row 6 keeps its height and row 7
  // becomes 30. A shorter list ends the loop early, and negative heights or rows beyond the grid
  // are passed over.
  for (int i = 0; i < Count && pos <= Heights.size(); ++i) {
    const std::size_t comma = Heights.find(',', pos);
    const std::size_t end = comma == std::string::npos ? Heights.size() : comma;
    int height = 0;
    if (ARow + i < Grid.RowCount() && TryStrToInt(std::string_view(Heights).substr(pos, end - pos), height) &&
        height >= 0)
      Grid.SetRowHeights(ARow + i, height);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
}
}  // namespace

void TGridDropTarget::HideRowArrows() {
  HideArrow(*grid_, kRowArrow);
  HideArrow(*grid_, kUpperColArrow);
}

bool TGridDropTarget::DropText(TPoint Pt, const std::string& Text) {
  TQvStringGrid& g = *grid_;
  const TDragDropSettings& settings = *g.DragDropSettings();
  int col = -1, row = -1;
  TPoint client;
  CellAt(Pt, col, row, client);
  const bool append = AppendAt(client, false, col, row);
  // Must follow AppendAt, which sets the column to the first data column when it appends.
  if (settings.OleEntireRows()) col = 0;
  int columns = 0, rows = 0;
  GetTextDimensions(Text, columns, rows);
  const int count = rows + 1;
  const bool rowSelect = (g.Options() & goRowSelect) != 0;
  if (rowSelect) col = settings.OleEntireRows() ? 0 : g.FixedCols();
  bool allow = true;
  // The event sees the target before any rows are inserted, so for an append its row is still the
  // last existing one.
  if (g.OnOleDrop) g.OnOleDrop(&g, row, col, Text, allow);
  // A grid that takes no pasted text writes none of the dropped text: refused like a veto.
  if (!allow || !TakesDroppedCells(g)) {
    HideRowArrows();
    HideHeaderDragButton(g);
    return false;
  }
  // When the always fixed row is the only row, a drop on it goes below it, to row 1.
  if (row == 0 && g.FixedRowAlways && g.RowCount() == 1) row = 1;
  // Has to run before the paste: it makes the room and may move row, and both the paste and the
  // block below use the moved value.
  InsertRowsFor(append, row, count);
  g.DataServices().PasteTextAt(col, row, Text);
  TGridRect block;
  // Without row selection, 2 lines of 3 fields dropped at column 2, row 3 with one fixed column
  // give columns 2 to 4 and rows 3 to 4.
  block.Left = std::max(col, g.FixedCols());
  block.Top = row;
  block.Bottom = row + count - 1;
  block.Right = rowSelect ? block.Left + columns - g.FixedCols() : block.Left + columns - 1;
  // A drop outside the cells can leave the row at -1, and empty text has no columns, which puts
  // Right before Left; neither selects anything.
  if (block.Top >= 0 && block.Right >= block.Left) {
    // The selection and the note to a running drag use the part inside the grid, while
    // OnOleDropped gets the full block.
    TGridRect shown = block;
    shown.Right = std::min(shown.Right, g.ColCount() - 1);
    shown.Bottom = std::min(shown.Bottom, g.RowCount() - 1);
    if (shown.Right >= shown.Left && shown.Bottom >= shown.Top) {
      g.SetSelection(shown);
      NoteDroppedBlock(g, shown);
    }
  }
  HideRowArrows();
  HideHeaderDragButton(g);
  if (g.OnOleDropped) g.OnOleDropped(&g, block);
  return true;
}

bool TGridDropTarget::DropCells(TPoint Pt, TMemoryStream& Stream) {
  TQvStringGrid& g = *grid_;
  // A grid that takes no pasted cell writes none of the dropped ones: the drop is refused, so the
  // source of a move keeps its cells.
  if (!TakesDroppedCells(g)) {
    HideRowArrows();
    HideHeaderDragButton(g);
    return false;
  }
  // The stream may arrive at any position, so it is rewound before its size is read.
  Stream.Seek(0, TSeekOrigin::soBeginning);
  int col = -1, row = -1;
  TPoint client;
  CellAt(Pt, col, row, client);
  if (g.DragDropSettings()->OleEntireRows()) col = 0;
  const bool append = AppendAt(client, false, col, row);
  int cols = 0, rows = 0;
  std::string heights;
  g.DataServices().CellStreamSize(Stream, cols, rows, heights);
  // Decides two later steps: nodes under the drop are opened only when no rows were inserted, and
  // the stream's row heights are applied only when some were, so rows that are written over keep
  // their own heights.
  const bool inserted = g.DragDropSettings()->OleInsertRows() && rows > 0;
  InsertRowsFor(append, row, rows);
  if (!inserted) g.DataServices().OpenNodesUnderDrop(row, rows);
  g.DataServices().LoadCellsFromStream(Stream, col, row);
  if (inserted) SetDroppedRowHeights(g, row, rows, heights);
  if (cols > 0 && rows > 0) NoteDroppedBlock(g, TGridRect{col, row, col + cols - 1, row + rows - 1});
  HideRowArrows();
  HideHeaderDragButton(g);
  if (g.OnOleDropped) g.OnOleDropped(&g, g.Selection());
  return true;
}

void TGridDropTarget::DropCol(TPoint Pt, int Index) {
  TQvStringGrid& g = *grid_;
  int col = -1, row = -1;
  TPoint client;
  CellAt(Pt, col, row, client);
  // Outside the cells means behind the last column. In a grid of 5 columns that is 5, which the
  // reorder below limits to 4.
  if (col == -1) col = g.ColCount();
  HideArrow(g, kUpperColArrow);
  HideArrow(g, kLowerColArrow);
  HideHeaderDragButton(g);
  if (g.DragDropSettings()->OleColumnReorder()) {
    col = std::min(col, g.ColCount() - 1);
    if (Index >= 0 && Index < g.ColCount() && Index != col) {
      // EnhRowColMove is switched on for this one move and then put back to the grid's own
      // setting.
      const bool enhanced = g.EnhRowColMove;
      g.EnhRowColMove = true;
      g.MoveColumn(Index, col);
      g.EnhRowColMove = enhanced;
    }
  }
  // Fires whether or not a column moved; col is the limited value only when reordering is on.
  if (g.OnOleDropCol) g.OnOleDropCol(&g, row, col, Index);
}

namespace {
// A dropped text may be written where a pasted one may.
bool CellTakesDrop(TQvStringGrid& Grid, int ARealCol, int ARow) {
  // With AllowClipboardAlways the cell itself is not asked.
  return Grid.Navigation()->AllowClipboardAlways() || CellTakesPastedText(Grid, ARealCol, ARow);
}

// Rich text and URLs become the text of the cell under the point.
void DropAsCellText(TQvStringGrid& Grid, TPoint Screen, const std::string& Text, bool Url) {
  const TPoint client = Grid.ScreenToClient(Screen);
  int col = -1, row = -1;
  Grid.MouseToCell(client.X, client.Y, col, row);
  bool allow = true;
  if (Url) {
    if (Grid.OnOleDropURL) Grid.OnOleDropURL(&Grid, row, col, Text, allow);
  } else if (Grid.OnOleDrop) {
    Grid.OnOleDrop(&Grid, row, col, Text, allow);
  }
  // The events above fire even for a point outside the cells, with -1 for the column or row, but
  // text is written only into an actual cell.
  if (!allow || col < 0 || row < 0) return;
  // The mouse gives a display column, while the cell test and SetCells take the real one.
  const int real = Grid.DisplToRealCol(col);
  if (CellTakesDrop(Grid, real, row)) Grid.SetCells(real, row, Text);
}

}  // namespace

void TGridDropTarget::DropRTF(TPoint Pt, const std::string& Text) {
  DropAsCellText(*grid_, Pt, Text, false);
  HideRowArrows();
}

void TGridDropTarget::DropURL(TPoint Pt, const std::string& URL) {
  DropAsCellText(*grid_, Pt, URL, true);
  HideRowArrows();
}

// A single file can be imported after two events have let it through: OnOleDropFile for the file,
// then OnOleDrop with cell -1, -1 for the import. Any other number of files only goes to
// OnOleDropFiles.
void TGridDropTarget::DropFiles(TPoint Pt, TStrings& Files) {
  TQvStringGrid& g = *grid_;
  int col = -1, row = -1;
  TPoint client;
  CellAt(Pt, col, row, client);
  if (Files.Count() == 1) {
    const std::string name = Files.Strings(0);
    bool allow = true;
    if (g.OnOleDropFile) g.OnOleDropFile(&g, row, col, name, allow);
    // One import by the file's extension.
    const std::string ext = allow ? UpperCase(ExtractFileExt(name)) : std::string();
    const bool csv = ext == ".CSV", book = ext == ".XLS" || ext == ".XLSX";
    if (csv || book) {
      bool import = true;
      if (g.OnOleDrop) g.OnOleDrop(&g, -1, -1, name, import);
      if (import && csv) g.DataServices().ImportCSV(name);
      if (import && book) g.DataServices().ImportWorkbook(name);
    }
  } else if (g.OnOleDropFiles) {
    g.OnOleDropFiles(&g, row, col, &Files);
  }
  HideRowArrows();
}

// Works in a fixed order: find the cell, scroll at the edges, settle Allow, then draw the arrows.
// The later acceptance rules override the earlier ones, so their order matters.
void TGridDropTarget::DragMouseMove(TPoint Pt, bool& Allow, std::uint8_t Formats) {
  TQSGDropTarget::DragMouseMove(Pt, Allow, Formats);
  TQvStringGrid& g = *grid_;
  const TDragDropSettings& settings = *g.DragDropSettings();
  const bool column = (Formats & dfCol) != 0;
  int col = -1, row = -1;
  TPoint client;
  CellAt(Pt, col, row, client);
  const bool append = AppendAt(client, column, col, row);
  Allow = col >= 0 && row >= 0;

  if (Allow && !column) {
    // Over header row 0, or within the top 8 pixels when there is no fixed row, the view moves up
    // one row per call. The row just after the fully visible ones moves it down: with top row 5
    // and 10 visible rows, that is row 15.
    if ((row == 0 && g.TopRow() > g.FixedRows()) || (client.Y < 8 && g.FixedRows() == 0 && g.TopRow() > 0))
      g.DataServices().SetTopRowInRange(g.TopRow() - 1);
    else if (row == g.TopRow() + g.VisibleRowCount())
      g.DataServices().SetTopRowInRange(g.TopRow() + 1);
    // Sideways at most once per tick of the grid's timer.
    const std::uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps around to zero.
    if (now - lastSideScroll_ >= TQvStringGrid::kTickTimerPeriod) {
      if (col == 0 && g.LeftCol() > g.FixedCols()) {
        g.SetLeftCol(g.LeftCol() - 1);
        lastSideScroll_ = now;
      } else if (col == g.LeftCol() + g.VisibleColCount() && col < g.ColCount()) {
        g.SetLeftCol(g.LeftCol() + 1);
        lastSideScroll_ = now;
      }
    }
  }

  if (!column) {
    // Fixed rows refuse a drop, except where the always fixed row is the only one; DropText then
    // writes to row 1.
    if (row >= 0 && row < g.FixedRows() && !(g.RowCount() == 1 && g.FixedRowAlways)) Allow = false;
  } else if (col < 0 || row < 0) {
    // A dragged column outside the cells is taken as a move behind the last column, and these
    // values also let it pass the cell check below.
    col = g.ColCount();
    row = 0;
    Allow = true;
  } else {
    Allow = row < g.FixedRows() && col >= g.FixedCols();
  }
  if (Formats & (dfFiles | dfCells)) Allow = true;
  // Takes back the blanket yes above for cell blocks outside the cells; files keep it.
  if (!(Formats & dfFiles) && (col < 0 || row < 0)) Allow = false;
  if ((Formats & (dfURL | dfURL2)) && settings.OleAcceptURLs()) Allow = true;
  // Comes after the built-in rules, so a handler sees their answer and has the last word on it.
  if (g.OnOleDragOver) g.OnOleDragOver(&g, row, col, Allow);

  // All arrows go first, so a refused position does not keep those of the previous one.
  HideArrow(g, kRowArrow);
  HideArrow(g, kUpperColArrow);
  HideArrow(g, kLowerColArrow);
  if (!Allow) return;
  if (column) {
    // A column index equal to ColCount has no cell, so the last column's rectangle is used and the
    // arrows go to its right edge instead of a left one.
    const TRect r = g.CellRect(std::min(col, g.ColCount() - 1), row);
    const int x = col >= g.ColCount() ? r.Right : r.Left;
    ShowArrow(g, kUpperColArrow, x, r.Top - 8);
    ShowArrow(g, kLowerColArrow, x, r.Bottom);
  } else if (row >= 0) {
    int target = row;
    if (target == 0 && g.FixedRowAlways) target = 1;
    const TRect r = g.CellRect(settings.OleEntireRows() ? g.FixedCols() : std::max(col, 0), target);
    // When appending, row is the last existing row, so the arrow marks its bottom edge, where the
    // new rows will start.
    ShowArrow(g, kRowArrow, r.Left - 10, append ? r.Bottom : r.Top);
  }
}

void TGridDropTarget::DragMouseLeave() {
  HideArrow(*grid_, kRowArrow);
  HideArrow(*grid_, kUpperColArrow);
  HideArrow(*grid_, kLowerColArrow);
}

// --- the grid's side

bool TQvStringGrid::RegisterDropTarget() {
  // Each call makes a new target and gives it the accept flags as the settings hold them now. The
  // grid keeps a shared reference beside the one it passes on.
  dropTarget_ = std::make_shared<TGridDropTarget>(this);
  const TDragDropSettings& settings = *DragDropSettings();
  dropTarget_->SetAcceptText(settings.OleAcceptText());
  dropTarget_->SetAcceptFiles(settings.OleAcceptFiles());
  dropTarget_->SetAcceptURLs(settings.OleAcceptURLs());
  return RegisterDragDrop(this, dropTarget_) == S_OK;
}

void TQvStringGrid::RevokeDropTarget() { RevokeDragDrop(this); }

void TQvStringGrid::InsertRows(int ARow, int Count, bool MoveControls) {
  data_->InsertRows(ARow, Count, MoveControls);
}
