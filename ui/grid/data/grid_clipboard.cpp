// Copy, cut and paste: the clipboard text, the first cell's rich text and the cell stream go on
// the clipboard together; paste takes the cell stream, else the rich text, else the text.
#include <algorithm>
#include <limits>
#include <memory>

#include "platform/base/streams.h"
#include "platform/base/textconv.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/gui/qt/clipboard_formats.h"
#include "ui/core/cell_text.h"
#include "ui/core/int_list.h"
#include "ui/core/undo_recorder.h"
#include "ui/grid/data/grid_cell_stream.h"
#include "ui/grid/data/grid_csv.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/pasted_text.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

namespace {

std::vector<std::uint8_t> StreamBytes(TMemoryStream& Stream) { return Stream.Bytes(); }

// One undo group around a multi-cell change, closed however the change ends.
class TUndoGroup {
public:
  explicit TUndoGroup(TQvGridUndoRedo* Undo) : undo_(Undo) {
    if (undo_) undo_->StartSequence();
  }
  ~TUndoGroup() {
    if (undo_) undo_->StopSequence();
  }
  TUndoGroup(const TUndoGroup&) = delete;
  TUndoGroup& operator=(const TUndoGroup&) = delete;

private:
  TQvGridUndoRedo* undo_;
};

}  // namespace

// --- copy and cut

bool TGridDataFeatures::GetAllowFmtClipboard() { return g_.Navigation()->AllowFmtClipboard(); }

void TGridDataFeatures::ExtendSelectionToMerges() {
  TQvStringGrid& g = g_;
  TGridRect sel = g.Selection();
  const TGridRect before = sel;
  // Merges are kept by real column, the selection by shown column: the corners are looked up at
  // their real columns and the merge's edges come back as the shown columns they reach.
  const int left = g.DisplToRealCol(sel.Left), right = g.DisplToRealCol(sel.Right);
  if (g.IsMergedCell(left, sel.Top)) {
    const TPoint base = g.GetBaseCell(left, sel.Top);
    sel.Left = std::min(sel.Left, g.RealToDisplCol(base.X));
    sel.Top = std::min(sel.Top, base.Y);
  }
  if (g.IsMergedCell(right, sel.Bottom)) {
    const TPoint base = g.GetBaseCell(right, sel.Bottom);
    const TPoint span = g.GetCellSpan(base.X, base.Y);
    sel.Right = std::max(sel.Right, g.ShownMergeLast(base.X, span.X));
    sel.Bottom = std::max(sel.Bottom, base.Y + span.Y);
  }
  if (sel.Left != before.Left || sel.Top != before.Top || sel.Right != before.Right || sel.Bottom != before.Bottom)
    g.SetSelection(sel);
}

void TGridDataFeatures::CopyCellRTFToClipboard(int ACol, int ARow, TClipboardTransaction& Clip) {
  const std::string text = g_.GetPlainCell(g_.DisplToRealCol(ACol), ARow);
  if (text.find("{\\") != std::string::npos) Clip.SetRichText(text);
}

void TGridDataFeatures::CopyCellsToClipboardFormat(const TRect& Rect, TClipboardTransaction& Clip) {
  TMemoryStream stream;
  SaveCellsToStream(Rect, stream, false);
  Clip.SetFormatData(GridMessages().CellsClipboardFormat, StreamBytes(stream));
}

void TGridDataFeatures::CopyRectToClipboard(const TRect& Rect, bool SelectedOnly) {
  const TNavigation& nav = *g_.Navigation();
  // The formats join in one transaction: the text, the first cell's rich text, the cells.
  TClipboardTransaction clip;
  clip.SetTextUtf8(RectText(Rect, SelectedOnly, true));
  if (nav.AllowRTFClipboard()) CopyCellRTFToClipboard(Rect.Left, Rect.Top, clip);
  if (nav.AllowFmtClipboard()) CopyCellsToClipboardFormat(Rect, clip);
  clip.Commit();
}

void TGridDataFeatures::CopySelectionToClipboard() {
  TQvStringGrid& g = g_;
  ExtendSelectionToMerges();
  const TMouseActions& mouse = *g.MouseActions();
  const bool fmt = g.Navigation()->AllowFmtClipboard();
  const TGridRect sel = g.Selection();
  TRect block{sel.Left, sel.Top, sel.Right, sel.Bottom};
  bool selectedOnly = false;
  if (mouse.DisjunctRowSelect() && !fmt) {
    block = TRect{g.FixedCols(), g.GetExchangeStartRow(), g.ColCount() - g.FixedRightCols() - 1, g.GetExchangeEndRow()};
    selectedOnly = true;
  } else if (mouse.DisjunctColSelect() && !mouse.DisjunctRowSelect() && !fmt) {
    block = TRect{g.GetExchangeStartCol(), g.GetExchangeStartRow(), g.GetExchangeEndCol(), g.GetExchangeEndRow()};
    selectedOnly = true;
  }
  CopyRectToClipboard(block, selectedOnly);
  lastActionCopy_ = true;
}

void TGridDataFeatures::ClearSelectionForCut(const TGridRect& Sel) {
  TQvStringGrid& g = g_;
  const TMouseActions& mouse = *g.MouseActions();
  const bool modified = g.ShowModified()->Enabled();
  if (mouse.DisjunctRowSelect()) {
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
      if (g.GetRowSelected(mouse.RowSelectPersistent() ? g.ToRealRow(r) : r)) {
        ClearRows(r, 1);
        if (modified) g.SetRowModified(g.DisplToRealRow(r), true);
      }
    return;
  }
  if (mouse.DisjunctColSelect()) {
    for (int c = g.FixedCols(); c < g.ColCount(); ++c)
      if (g.GetColSelected(c)) ClearCols(g.DisplToRealCol(c), 1);
    return;
  }
  const bool always = g.Navigation()->AllowClipboardAlways();
  TQvGridUndoRedo* undo = g.UndoRedo();
  {
    const TUndoGroup group(undo);
    for (int r = Sel.Top; r <= Sel.Bottom; ++r)
      for (int c = Sel.Left; c <= Sel.Right; ++c) {
        const int real = g.DisplToRealCol(c);
        if (!always && !IsCellEditableForPaste(real, r)) continue;
        if (undo) undo->AddChange(real, g.DisplToRealRow(r), g.GetPlainCell(real, r), std::string());
        g.SetCells(real, r, std::string());
      }
  }
  if (modified)
    for (int r = Sel.Top; r <= Sel.Bottom; ++r) g.SetRowModified(g.DisplToRealRow(r), true);
  // The cut cells' properties go with them; a hidden column between them keeps its own.
  if (g.Navigation()->AllowFmtClipboard())
    for (int c = Sel.Left; c <= Sel.Right; ++c) {
      const int real = g.DisplToRealCol(c);
      g.FreeCellPropertiesRange(real, Sel.Top, real, Sel.Bottom);
    }
}

void TGridDataFeatures::RemoveCutRows(const TGridRect& Sel) {
  TQvStringGrid& g = g_;
  const TMouseActions& mouse = *g.MouseActions();
  if (!mouse.DisjunctRowSelect()) {
    RemoveRows(Sel.Top, Sel.Bottom - Sel.Top + 1);
    return;
  }
  TIntList rows(0, 0);
  for (int r = g.FixedRows(); r < g.RowCount(); ++r)
    if (g.GetRowSelected(mouse.RowSelectPersistent() ? g.ToRealRow(r) : r)) rows.Add(r);
  g.ClearRowSelection();
  RemoveRowList(rows);
}

void TGridDataFeatures::CutSelectionToClipboard() {
  TQvStringGrid& g = g_;
  const TGridRect sel = g.Selection();
  CopySelectionToClipboard();
  ClearSelectionForCut(sel);
  lastActionCopy_ = false;
  if (g.OnCellsChanged) g.OnCellsChanged(&g, TRect{sel.Left, sel.Top, sel.Right, sel.Bottom});
  if (g.Navigation()->ClipboardCutAction() == caRemove && (g.Options() & goRowSelect)) RemoveCutRows(sel);
  if (g.GetHiddenColCount() > 0) g.Invalidate();
}

// --- writing pasted values

bool TGridDataFeatures::IsCellEditableForPaste(int ARealCol, int ARow) {
  return CellTakesPastedText(g_, ARealCol, ARow);
}

void TGridDataFeatures::WriteCellWithUndo(int ACol, int ARow, const std::string& Value) {
  TQvStringGrid& g = g_;
  const int real = g.DisplToRealCol(ACol);
  if (TQvGridUndoRedo* undo = g.UndoRedo())
    undo->AddChange(real, g.DisplToRealRow(ARow), g.GetPlainCell(real, ARow), Value);
  if (!IsCheckBoxCell(real, ARow) || IsDataCheckBoxCell(real, ARow)) {
    g.SetCells(real, ARow, Value);
  } else {
    std::string checkTrue;
    g.GetCheckTrue(real, ARow, checkTrue);
    g.ChangeCheckBoxState(real, ARow, Value == checkTrue);
  }
  if (real != ACol) g.RepaintCell(ACol, ARow);
}

void TGridDataFeatures::MarkRowsModified(const TPoint&, const TGridRect& Block, bool) {
  TQvStringGrid& g = g_;
  if (!g.ShowModified()->Enabled()) return;
  for (int r = std::max(0, Block.Top); r <= Block.Bottom && r < g.RowCount(); ++r) g.SetRowModified(g.DisplToRealRow(r), true);
}

// The before-paste events (wide for an encoded wide text); false when the cell is to be skipped.
bool TGridDataFeatures::OfferPastedCell(int ACol, int ARow, std::string& Value) {
  TQvStringGrid& g = g_;
  bool allow = true;
  if (GetCellTextKind(Value, false) == ctkWide) {
    std::u16string wide = DecodeWideCellText(Value);
    if (g.OnClipboardBeforePasteWideCell) g.OnClipboardBeforePasteWideCell(&g, ACol, ARow, wide, allow);
    Value = EncodeWideCellText(wide);
  } else if (g.OnClipboardBeforePasteCell) {
    g.OnClipboardBeforePasteCell(&g, ACol, ARow, Value, allow);
  }
  return allow;
}

// --- pasting

bool TGridDataFeatures::PasteAllowed() {
  return (g_.Options() & goEditing) || g_.Navigation()->AllowClipboardAlways() || g_.MouseActions()->RangeSelectAndEdit();
}

// The after-paste event (wide for an encoded wide text).
void TGridDataFeatures::ReportPastedCell(int ACol, int ARow, const std::string& Value) {
  TQvStringGrid& g = g_;
  if (GetCellTextKind(Value, false) == ctkWide) {
    if (g.OnClipboardAfterPasteWideCell) g.OnClipboardAfterPasteWideCell(&g, ACol, ARow, DecodeWideCellText(Value));
  } else if (g.OnClipboardAfterPasteCell) {
    g.OnClipboardAfterPasteCell(&g, ACol, ARow, Value);
  }
}

void TGridDataFeatures::PasteTextAt(int ACol, int ARow, const std::string& Text) {
  int cols = 0, rows = 0;
  PasteTextAt(ACol, ARow, Text, cols, rows);
}

int TGridDataFeatures::PasteTextAt(int ACol, int ARow, const std::string& Text, int& Cols, int& Rows) {
  Cols = Rows = 0;
  if (ACol < 0 || ARow < 0 || !PasteAllowed()) return 0;
  return PasteLinesAt(ACol, ARow, SplitPastedText(Text), Cols, Rows);
}

int TGridDataFeatures::PasteLinesAt(int ACol, int ARow, const TPastedLines& Lines, int& Cols, int& Rows) {
  TQvStringGrid& g = g_;
  // The written cells' block; Bottom stays below Top while nothing is written.
  TGridRect written{std::numeric_limits<int>::max(), ARow, -1, -1};
  int count = 0, row = ARow;
  {
    const TUndoGroup group(g.UndoRedo());
    for (std::size_t li = 0; li < Lines.size(); ++li) {
      if (g.Navigation()->ClipboardPasteAction() == paInsert && !IsEmptyPastedLine(Lines[li]) && row < g.RowCount())
        InsertRows(row, 1, true);
      count += PasteLine(ACol, row, Lines[li], li + 1 == Lines.size(), written);
      // The row moves on when text follows: more lines, or a last line with content.
      if (li + 2 < Lines.size() || (li + 2 == Lines.size() && !IsEmptyPastedLine(Lines.back()))) row = NextPasteRow(row);
    }
  }
  // Rows: the lines, without the empty part after a final line end; Cols: the fields of the
  // last line with content.
  Rows = int(Lines.size()) - (IsEmptyPastedLine(Lines.back()) ? 1 : 0);
  for (auto it = Lines.rbegin(); it != Lines.rend(); ++it)
    if (!IsEmptyPastedLine(*it)) {
      Cols = int(it->size());
      break;
    }
  if (written.Bottom >= written.Top) {
    MarkRowsModified(copyOrigin_, written, lastActionCopy_);
    ReportChanged(g.DisplToRealCol(written.Left), written.Top, g.DisplToRealCol(written.Right), written.Bottom);
  }
  return count;
}

// One line's fields from ACol on; the count of fields seen. The empty field after the text's
// final line end is counted but not written.
int TGridDataFeatures::PasteLine(int ACol, int ARow, const std::vector<std::string>& Fields, bool LastLine,
                                 TGridRect& Written) {
  TQvStringGrid& g = g_;
  const TNavigation& nav = *g.Navigation();
  int count = 0, col = ACol;
  for (std::size_t fi = 0; fi < Fields.size(); ++fi, ++col) {
    ++count;
    if (fi + 1 == Fields.size() && Fields[fi].empty() && LastLine) break;
    if (ARow >= g.RowCount()) continue;
    // The column just past the last one is added for the field, and kept only when it is written.
    const bool grown = col == g.ColCount() && nav.AllowClipboardColGrow();
    if (grown) g.SetColCount(col + 1);
    if (!PasteField(col, ARow, Fields[fi])) {
      if (grown) g.SetColCount(col);
      continue;
    }
    Written.Left = std::min(Written.Left, col);
    Written.Right = std::max(Written.Right, col);
    if (Written.Bottom < Written.Top) Written.Top = ARow;
    Written.Bottom = ARow;
  }
  return count;
}

// One field into its cell when the cell lies in the grid, takes pasted text and the before-paste
// event allows it; true when it was written.
bool TGridDataFeatures::PasteField(int ACol, int ARow, const std::string& Field) {
  TQvStringGrid& g = g_;
  if (ACol >= g.ColCount()) return false;
  if (!g.Navigation()->AllowClipboardAlways() && !IsCellEditableForPaste(g.DisplToRealCol(ACol), ARow)) return false;
  std::string value = Field;
  if (!OfferPastedCell(ACol, ARow, value)) return false;
  WriteCellWithUndo(ACol, ARow, value);
  ReportPastedCell(ACol, ARow, value);
  return true;
}

// Adds rows at the end of the data rows (before the floating footer's row, which stays last)
// until the data rows reach Rows.
void TGridDataFeatures::GrowDataRowsForPaste(int Rows) {
  TQvStringGrid& g = g_;
  const bool footerRow = g.FloatingFooter()->Visible() && g.FloatingFooter()->FooterStyle() == fsFixedLastRow;
  const int dataRows = g.RowCount() - (footerRow ? 1 : 0);
  if (Rows <= dataRows) return;
  if (footerRow)
    InsertRows(g.RowCount() - 1, Rows - dataRows, true);
  else
    g.SetRowCount(Rows);
}

// The next row of a paste; at the end of the grid (before the floating footer's row) the grid
// grows by one row when the clipboard may grow it.
int TGridDataFeatures::NextPasteRow(int ARow) {
  const int row = ARow + 1;
  if (g_.Navigation()->AllowClipboardRowGrow()) GrowDataRowsForPaste(row + 1);
  return row;
}

int TGridDataFeatures::PasteCellStream(int ACol, int ARow, int& Cols, int& Rows) {
  TQvStringGrid& g = g_;
  if (!PasteAllowed()) return 0;
  BeforePaste();
  const std::vector<std::uint8_t> data = GetClipboardFormatData(GridMessages().CellsClipboardFormat);
  TMemoryStream stream;
  if (!data.empty()) stream.WriteBuffer(data.data(), std::int64_t(data.size()));
  stream.SetPosition(0);
  const TCellStreamHeader h = ReadCellStreamHeader(stream, true);
  const TNavigation& nav = *g.Navigation();
  CheckLoadSize((long long)ACol + h.ColCount, (long long)ARow + h.RowCount);
  if (nav.AllowClipboardColGrow() && ACol + h.ColCount >= g.ColCount()) g.SetColCount(ACol + h.ColCount);
  // The data rows grow for the block as for a pasted text: before a footer row, which stays last.
  if (nav.AllowClipboardRowGrow()) GrowDataRowsForPaste(ARow + h.RowCount);
  if (nav.ClipboardPasteAction() == paInsert && h.RowCount > 0) InsertRows(ARow, h.RowCount, true);
  LoadCellBlock(stream, ACol, ARow, false);
  AfterPaste();
  Cols = h.ColCount;
  Rows = h.RowCount;
  const bool own = h.ID == std::int32_t(static_cast<std::intptr_t>(g.Handle()));
  MarkRowsModified(own ? copyOrigin_ : TPoint{-1, -1}, TGridRect{ACol, ARow, ACol + Cols - 1, ARow + Rows - 1}, lastActionCopy_);
  return h.ColCount * h.RowCount;
}

int TGridDataFeatures::PasteAt(int ACol, int ARow, int& Cols, int& Rows) {
  TQvStringGrid& g = g_;
  Cols = Rows = 0;
  if (GetAllowFmtClipboard() && ClipboardHasFormat(GridMessages().CellsClipboardFormat))
    return PasteCellStream(ACol, ARow, Cols, Rows);
  if (g.Navigation()->AllowRTFClipboard() && ClipboardHasRichText()) {
    const int real = g.DisplToRealCol(ACol);
    if (real >= 0 && ARow >= 0 && real < g.GetAllColCount() && ARow < g.RowCount() &&
        (g.Navigation()->AllowClipboardAlways() || IsCellEditableForPaste(real, ARow)))
      WriteCellWithUndo(ACol, ARow, GetClipboardRichText());
    Cols = Rows = 1;
    return 0;
  }
  if (!ClipboardHasText() || ACol < 0 || ARow < 0 || !PasteAllowed()) return 0;
  // Another program's text is split as it came and each field made the grid's text: Windows-1252
  // where that holds it, else wide cell text.
  TPastedLines lines = SplitPastedText(GetClipboardTextUtf8());
  for (std::vector<std::string>& line : lines)
    for (std::string& field : line) field = Utf8ToCellText(field);
  return PasteLinesAt(ACol, ARow, lines, Cols, Rows);
}

void TGridDataFeatures::PasteFromClipboard() {
  TQvStringGrid& g = g_;
  ExtendSelectionToMerges();
  const TGridRect sel = g.Selection();
  const int col = (g.Options() & goRowSelect) ? g.FixedCols() : sel.Left;
  int cols = 0, rows = 0;
  const int count = PasteAt(col, sel.Top, cols, rows);
  if (!g.Navigation()->AllowSmartClipboard()) {
    if (cols > 0 && rows > 0) {
      if (g.OnClipboardPasteDone) g.OnClipboardPasteDone(&g, TGridRect{sel.Left, sel.Top, sel.Left + cols - 1, sel.Top + rows - 1});
      g.CalcFooter(-1);
    }
    return;
  }
  SmartPaste(sel, count, cols, rows);
}
