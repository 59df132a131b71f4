// Finding cells by text: forwards or backwards, by rows or by columns, in all cells, one column
// or the preset one, at the start of a cell or anywhere, in hidden rows too; the search footer's
// actions step through the matches and show which of how many is current.
#include <algorithm>
#include <functional>
#include <string>

#include "platform/base/sysutils.h"
#include "ui/controls/check_box.h"
#include "ui/controls/grid_button.h"
#include "ui/core/int_list.h"
#include "ui/core/text_utils.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"

namespace {

// Bits combined with OR into the flags that FindCell and its helpers take. kHiddenRows also
// changes what a row number means: with it the start row and the scanned rows are real rows,
// without it displayed ones. kPresetColumn relies on presetColumn_ having been set beforehand, as
// FooterFindFlags does.
constexpr unsigned kMatchCase = 0x1, kByRows = 0x8, kMatchStart = 0x10, kCurrentColumn = 0x40, kFixedCells = 0x80,
                   kFocus = 0x100, kStripHTML = 0x200, kBackwards = 0x400, kPresetColumn = 0x1000,
                   kHiddenRows = 0x8000, kNoAccents = 0x10000;

}  // namespace

// Brings the search text into the form MatchCell gives each cell text: upper case unless
// kMatchCase is set, then without accents if asked. Both sides must be folded alike, or equal
// texts would stop matching.
std::string TGridDataFeatures::PrepareFindText(const std::string& Text, unsigned Flags) {
  std::string t = Flags & kMatchCase ? Text : AnsiUpperCase(Text);
  return Flags & kNoAccents ? RemoveAccents(t) : t;
}

// Tests one cell against findText_ under findFlags_, so both must be set first, as FindCell does.
// ACol is a displayed column; ARow is a real row with kHiddenRows and a displayed row otherwise.
bool TGridDataFeatures::MatchCell(int ACol, int ARow) {
  const int col = g_.DisplToRealCol(ACol);
  // The text as the cell shows it: numbers through the float format; with hidden rows searched a
  // hidden row's kept text.
  std::string text;
  if (findFlags_ & kHiddenRows) {
    // The -1 sends a hidden row to the branch that reads its kept text, since it has no displayed
    // row to format.
    const int displ = IsHiddenRowCached(ARow) ? -1 : g_.RealToDisplRow(ARow);
    if (displ >= 0 && displ < g_.RowCount()) g_.GetFormattedCellText(col, displ, text);
    else text = g_.GetAllCellText(col, ARow);
  } else if (ARow < g_.RowCount()) {
    g_.GetFormattedCellText(col, ARow, text);
  }
  if (!(findFlags_ & kMatchCase)) text = AnsiUpperCase(text);
  if (findFlags_ & kStripHTML) text = StripHTML(text);
  if (findFlags_ & kNoAccents) text = RemoveAccents(text);
  // An empty search text, or one of just two quote characters, finds empty cells. This has to come
  // before the tests below, because an empty string is a prefix and a substring of every text.
  if (findText_.empty() || findText_ == "\"\"") return text.empty();
  if (findFlags_ & kMatchStart) return text.compare(0, findText_.size(), findText_) == 0;
  return text.find(findText_) != std::string::npos;
}

// Works out the inclusive cell range and the direction of a scan; false means there is nothing to
// scan. With 6 columns, 1 fixed on the left and 1 on the right, C0..C1 is 1..4; 20 rows with 1
// fixed row and 1 footer give R0..R1 as 1..18.
bool TGridDataFeatures::FindScanRange(unsigned Flags, TFindScan& S) {
  if (g_.ColCount() == 0 || g_.ColCount() <= g_.FixedCols()) return false;
  if (g_.GetRowCountWithHidden() <= g_.FixedRows()) return false;
  S.C0 = g_.FixedCols();
  S.C1 = g_.ColCount() - g_.FixedRightCols() - 1;
  S.R0 = g_.FixedRows();
  S.R1 = g_.RowCount() - g_.FixedFooters() - 1;
  if (Flags & kFixedCells) {
    S.C0 = S.R0 = 0;
    S.C1 = g_.ColCount() - 1;
    S.R1 = g_.RowCount() - 1;
  }
  // Displayed plus hidden rows make up the real rows, so the range above, with 5 hidden rows,
  // grows from 1..18 to 1..23.
  if (Flags & kHiddenRows) S.R1 += g_.HiddenRowCount();
  // A single column replaces the limits set so far, even if it is a fixed one. The preset column
  // comes last and so wins over the current one.
  if (Flags & kCurrentColumn) S.C0 = S.C1 = g_.Col();
  if (Flags & kPresetColumn) S.C0 = S.C1 = presetColumn_;
  S.Step = Flags & kBackwards ? -1 : 1;
  S.ByRows = Flags & kByRows;
  return S.C0 <= S.C1 && S.R0 <= S.R1;
}

// Gives the cell at which a scan goes on after the start cell, which itself is left out. Going
// forwards by rows over columns 1..4 and rows 1..18, a start at column 5 of row 7 gives column 1
// of row 8, and a start in row 19 wraps to the first cell.
void TGridDataFeatures::FindStartAfter(const TFindScan& S, int StartCol, int StartRow, int& Col, int& Row) {
  const bool back = S.Step < 0;
  Col = StartCol;
  Row = StartRow;
  // Inner is the index that changes fastest. As references to the results, these two let the same
  // steps serve both scan orders.
  int& inner = S.ByRows ? Col : Row;
  int& outer = S.ByRows ? Row : Col;
  const int innerNear = S.ByRows ? (back ? S.C1 : S.C0) : (back ? S.R1 : S.R0);
  const int innerFar = S.ByRows ? (back ? S.C0 : S.C1) : (back ? S.R0 : S.R1);
  const int outerFar = S.ByRows ? (back ? S.R0 : S.R1) : (back ? S.C0 : S.C1);
  auto beyond = [&](int Value, int Far) { return back ? Value < Far : Value > Far; };
  if (beyond(outer, outerFar)) {
    Col = back ? S.C1 : S.C0;
    Row = back ? S.R1 : S.R0;
  } else if (beyond(inner, innerFar)) {
    inner = innerNear;
    outer += S.Step;
  } else {
    // This may step one past the range: from column 4 of row 7 to column 5. ScanCells then finds
    // row 7 used up and goes on at column 1 of row 8; after the last cell of the last row it ends
    // without wrapping.
    inner += S.Step;
  }
}

// Visits the cells from Col, Row to the end of the range and stops with true as soon as Visit
// returns true. A visitor that keeps returning false sees the whole rest of the range, which is
// how FindFirstAndCount counts.
bool TGridDataFeatures::ScanCells(const TFindScan& S, int Col, int Row, const std::function<bool(int, int)>& Visit) {
  const bool back = S.Step < 0;
  // Col and Row are this method's own copies, so moving them through the references doesn't touch
  // the caller's values.
  int& inner = S.ByRows ? Col : Row;
  int& outer = S.ByRows ? Row : Col;
  const int innerLo = S.ByRows ? S.C0 : S.R0, innerHi = S.ByRows ? S.C1 : S.R1;
  const int outerLo = S.ByRows ? S.R0 : S.C0, outerHi = S.ByRows ? S.R1 : S.C1;
  const int innerNear = back ? innerHi : innerLo;
  // A start before the range walks into it: a row (column) before it is passed over whole, a
  // cell before the range within the start row (column) is passed over.
  if (back ? outer > outerHi : outer < outerLo) {
    outer = back ? outerHi : outerLo;
    inner = innerNear;
  }
  // Inner goes back to the near edge after each row or column, so only the first one can begin
  // part of the way in.
  for (; back ? outer >= outerLo : outer <= outerHi; outer += S.Step, inner = innerNear) {
    if (back ? inner > innerHi : inner < innerLo) inner = innerNear;
    for (; back ? inner >= innerLo : inner <= innerHi; inner += S.Step) {
      g_.OperationProgress(6, Row);
      if (S.ByRows && g_.IsIgnoredColumn(g_.DisplToRealCol(Col))) continue;
      if (Visit(Col, Row)) return true;
    }
  }
  return false;
}

// Finds the next match after the start cell. A start of -1, -1 means from the first cell of the
// range, that one included; any other start cell is itself passed over. Without a match the
// results stay -1 and the last match is kept.
bool TGridDataFeatures::FindCell(int StartCol, int StartRow, const std::string& Text, int& FoundCol, int& FoundRow,
                                 unsigned Flags) {
  FoundCol = FoundRow = -1;
  const int currentRow = g_.Row();
  // The flags and the unfolded text are kept so that FindNextCell can repeat the search; the
  // folded text is what MatchCell compares with.
  findFlags_ = Flags;
  findRawText_ = Text;
  findText_ = PrepareFindText(Text, Flags);
  TFindScan scan;
  if (!FindScanRange(Flags, scan)) return false;
  int col = scan.Step < 0 ? scan.C1 : scan.C0, row = scan.Step < 0 ? scan.R1 : scan.R0;
  if (StartCol == -1 && StartRow == -1)
    g_.OperationProgress(0, -1);
  else
    FindStartAfter(scan, StartCol, StartRow, col, row);
  const bool found = ScanCells(scan, col, row, [&](int C, int R) {
    if (!MatchCell(C, R)) return false;
    FoundCol = C;
    FoundRow = R;
    return true;
  });
  if (!found) {
    g_.OperationProgress(6, currentRow);
    return false;
  }
  // Stored before FocusMatch, which may turn FoundRow into a displayed row. The last match has to
  // stay in the row numbering of the scan, or the next search with hidden rows would go on from
  // the wrong row.
  lastMatchCol_ = FoundCol;
  lastMatchRow_ = FoundRow;
  if (Flags & kFocus) FocusMatch(FoundCol, FoundRow);
  return true;
}

// Makes the match the current cell. ARow comes in as the scan counts it and, with hidden rows
// searched, goes out as a displayed row, unless the row stays hidden, in which case it is left as
// a real row.
void TGridDataFeatures::FocusMatch(int ACol, int& ARow) {
  if ((findFlags_ & kHiddenRows) && HasNodes()) OpenNodesAround(ARow);
  if ((findFlags_ & kHiddenRows) && IsHiddenRowCached(ARow)) {
    // Still hidden (by a filter): no shown row stands for it, nothing gets the focus.
    return;
  }
  // Converted only after the nodes are opened, as each expansion moves the displayed rows below
  // it.
  if (findFlags_ & kHiddenRows) ARow = g_.RealToDisplRow(ARow);
  if (ARow < 0 || ARow >= g_.RowCount()) return;
  // With disjunct row selection the found row becomes the only selected one, and the current
  // column stays where it is.
  if (g_.MouseActions()->DisjunctRowSelect()) {
    g_.ClearRowSelection();
    g_.SetRowSelected(g_.DisplToSelectionRow(ARow), true);
    g_.SetCurrentRow(ARow);
  } else {
    g_.SetCurrentRow(ARow);
    g_.SetCurrentCol(std::min(ACol, g_.ColCount() - 1));
  }
}

// Expands the contracted nodes around a real row until it is shown. If a node at row 10 holds one
// at row 12 that holds row 13, the first pass opens 10 and the second opens 12.
void TGridDataFeatures::OpenNodesAround(int ARealRow) {
  // Outermost first: each expansion shows the nodes nested in it, down to the row's own.
  while (IsHiddenRowCached(ARealRow)) {
    int holder = -1;
    for (int r = g_.FixedRows(); r < g_.RowCount(); ++r) {
      if (!IsNodeContracted(r)) continue;
      const int real = g_.DisplToRealRow(r);
      // Displayed rows come in rising real order, so a node at or after the row can't hold it, nor
      // can those that follow.
      if (real >= ARealRow) break;
      // The block end is exclusive: a node at real row 10 with end 15 holds rows up to 14.
      if (NodeBlockRealEnd(real, GetNodeSpan(r)) > ARealRow) {
        holder = real;
        break;
      }
    }
    // No contracted node holds the row, so something else hides it and expanding can't help.
    if (holder < 0) return;
    ExpandNode(holder);
    // Without this check a node that stays contracted would be picked again on each pass and the
    // loop would never end.
    if (IsNodeContracted(g_.RealToDisplRow(holder))) return;  // refused
  }
}

// Repeats the last search from its last match. It passes the raw text because FindCell folds it
// again.
bool TGridDataFeatures::FindNextCell(int& FoundCol, int& FoundRow) {
  return FindCell(lastMatchCol_, lastMatchRow_, findRawText_, FoundCol, FoundRow, findFlags_);
}

// Finds the first match and counts all matches in the range. kFocus is held back until the count
// is done, so the current cell moves once, to the first match.
bool TGridDataFeatures::FindFirstAndCount(const std::string& Text, unsigned Flags, int& FoundCol, int& FoundRow,
                                          int& Count) {
  Count = 0;
  if (!FindCell(-1, -1, Text, FoundCol, FoundRow, Flags & ~kFocus)) {
    g_.OperationProgress(2, -1);
    return false;
  }
  const int firstCol = FoundCol, firstRow = FoundRow;
  // One pass over the cells after the first match: each cell is tested at most once, whatever
  // the range holds.
  TFindScan scan;
  // The result can be ignored: FindCell has just succeeded with the same flags, so the range isn't
  // empty.
  FindScanRange(findFlags_, scan);
  int col = 0, row = 0;
  // The first match lies inside the range, so this can't wrap to the beginning and no cell is
  // counted twice. The count starts at 1 for that match; two further ones make it 3.
  FindStartAfter(scan, firstCol, firstRow, col, row);
  Count = 1;
  ScanCells(scan, col, row, [&](int C, int R) {
    if (MatchCell(C, R)) ++Count;
    return false;
  });
  lastMatchCol_ = FoundCol = firstCol;
  lastMatchRow_ = FoundRow = firstRow;
  if (Flags & kFocus) {
    SelectCurrentCell();
    findFlags_ = Flags;
    FocusMatch(FoundCol, FoundRow);
    findFlags_ = Flags & ~kFocus;
    ScrollPastFocusedMatch();
  }
  g_.OperationProgress(4, -1);
  return true;
}

// Wraps FindCell in an update block for the grid. Selecting and scrolling come after EndUpdate and
// work on the current cell, also when nothing was found.
bool TGridDataFeatures::FindCellFrom(int StartCol, int StartRow, const std::string& Text, int& FoundCol,
                                     int& FoundRow, unsigned Flags) {
  g_.BeginUpdate();
  const bool found = FindCell(StartCol, StartRow, Text, FoundCol, FoundRow, Flags);
  g_.EndUpdate();
  if (Flags & kFocus) {
    SelectCurrentCell();
    ScrollPastFocusedMatch();
  }
  g_.OperationProgress(found ? 4 : 2, -1);
  return found;
}

void TGridDataFeatures::SelectCurrentCell() {
  if (g_.MouseActions()->DisjunctCellSelect()) g_.SetCellSelected(g_.Col(), g_.Row(), true);
}

void TGridDataFeatures::ScrollPastFocusedMatch() {
  // The rows the floating footer covers count as out of view.
  const int footer = g_.FloatingFooter()->Visible() ? 2 : 0;
  const int visible = g_.VisibleRowCount();
  // Scrolls only if the current row is near or below the bottom edge and the grid has more rows
  // than fit. With top row 10 and 10 visible rows, row 19 moves the top to 11; under a floating
  // footer, row 17 already moves it to 13.
  if (g_.Row() > g_.TopRow() + visible - 2 - footer && visible + g_.FixedRows() + footer < g_.RowCount())
    g_.SetTopRow(g_.TopRow() + footer + 1);
}

// Returns the first displayed row below the fixed ones whose text in the leading sort column
// begins with Prefix, or -1. Only the cell text is put in upper case, so Prefix must be passed in
// upper case: "BE" finds "berlin", "be" doesn't.
int TGridDataFeatures::FindPrefixInSortColumn(const std::string& Prefix) {
  if (g_.RowCount() < 2) return -1;
  const TSortSettings& sort = *g_.SortSettings();
  // The sort columns are real ones; without them the first scrollable column shown.
  const int firstShown = g_.DisplToRealCol(g_.FixedCols());
  int col = firstShown;
  if (sort.Show()) {
    if (sort.IndexShow()) col = g_.SortIndexes()->Count() > 0 ? g_.SortIndexes()->GetIndex(0) : firstShown;
    else col = sort.Column();
  }
  if (col < 0) return -1;
  for (int r = g_.FixedRows(); r < g_.RowCount(); ++r)
    if (AnsiUpperCase(g_.GetPlainCellText(col, r).substr(0, Prefix.size())) == Prefix) return r;
  return -1;
}

// ==== the search footer's actions

unsigned TGridDataFeatures::FooterFindFlags(bool Backward, bool ForEdit) {
  TSearchFooter& footer = *g_.SearchFooter();
  TSearchPanel& panel = *g_.SearchPanel();
  const bool highlight = panel.HighlightButton()->Down() || footer.AlwaysHighLight();
  unsigned flags = kFocus | (Backward ? kBackwards : 0u);
  if (highlight || (ForEdit && footer.IgnoreHTML())) flags |= kStripHTML;
  if (ForEdit) {
    if (footer.IgnoreAccents()) flags |= kNoAccents;
    if (footer.SearchHiddenRows()) flags |= kHiddenRows;
  }
  if (panel.MatchCaseCheck()->Checked()) flags |= kMatchCase;
  if (footer.SearchActiveColumnOnly()) flags |= kCurrentColumn;
  if (footer.SearchMatchStart()) flags |= kMatchStart;
  if (footer.SearchFixedCells()) flags |= kFixedCells;
  if (footer.SearchDirection() == sdLeftRight) flags |= kByRows;
  if (footer.SearchColumn() >= 0 && footer.SearchColumn() < g_.ColCount()) {
    // SearchColumn is a real column while scans count displayed ones. The converted value has to
    // be stored here, since FindScanRange reads it for kPresetColumn.
    presetColumn_ = g_.RealToDisplCol(footer.SearchColumn());
    flags |= kPresetColumn;
    if (!ForEdit) flags &= ~kByRows;
  }
  return flags;
}

// The search uses the text DoSearchFooterSearch hands back, which may differ from what was typed.
// LastSearch and DoSearchFooterAction work with the typed text.
std::string TGridDataFeatures::FooterSearchText() {
  std::string text;
  g_.DoSearchFooterSearch(g_.SearchPanel()->EditControl()->Text(), text);
  return text;
}

void TGridDataFeatures::ShowFooterResult(bool Found) {
  TSearchFooter& footer = *g_.SearchFooter();
  TSearchPanel& panel = *g_.SearchPanel();
  TRetEdit& edit = *panel.EditControl();
  edit.SetColor(Found ? footer.SearchColor() : footer.SearchErrorColor());
  edit.Font().SetColor(Found ? footer.SearchTextColor() : footer.SearchErrorTextColor());
  ShowResultText();
}

// Shows the position and the count only when both are above zero. A failed search, with LastResult
// -1, or one without counting, with MatchCount 0, therefore leaves the label empty.
void TGridDataFeatures::ShowResultText() {
  TSearchFooter& footer = *g_.SearchFooter();
  TLabel& label = *g_.SearchPanel()->ResultLabel();
  if (footer.ShowResults() && footer.MatchCount > 0 && footer.LastResult > 0)
    label.SetCaption(Format(footer.ResultFormat(), {footer.LastResult, footer.MatchCount}));
  else
    label.SetCaption("");
  g_.SearchPanel()->Invalidate();
}

// Searches anew on each change of the typed text. Narrowing down is handled first and ignores
// defaultSearch, which lets the handler stop only the ordinary search.
void TGridDataFeatures::SearchFooterEditChange(TObject*) {
  TSearchFooter& footer = *g_.SearchFooter();
  TSearchPanel& panel = *g_.SearchPanel();
  const std::string typed = panel.EditControl()->Text();
  bool defaultSearch = true;
  if (g_.OnSearchEditChange) g_.OnSearchEditChange(&g_, typed, defaultSearch);
  if (footer.SearchType() == stNarrowDown) {
    NarrowDownFilter(FooterSearchText(), 2u | (panel.MatchCaseCheck()->Checked() ? 1u : 0u), footer.SearchColumn());
    return;
  }
  if (!defaultSearch || !footer.AutoSearch()) return;
  const unsigned flags = FooterFindFlags(false, true);
  if (panel.HighlightButton()->Down() || footer.AlwaysHighLight()) g_.Invalidate();
  // Cleared before searching, so a count from the previous text can't be shown when this search
  // doesn't count.
  footer.MatchCount = 0;
  if (typed.empty()) {
    panel.EditControl()->SetColor(footer.SearchColor());
    panel.EditControl()->Font().SetColor(footer.SearchTextColor());
    panel.ResultLabel()->SetCaption("");
    return;
  }
  int col = -1, row = -1;
  bool found = false;
  if (footer.ShowResults()) {
    int count = 0;
    found = FindFirstAndCount(FooterSearchText(), flags, col, row, count);
    footer.MatchCount = count;
  } else {
    // With hidden rows searched the scan counts real rows.
    const int focusRow = flags & kHiddenRows ? g_.DisplToRealRow(g_.Row()) : g_.Row();
    found = footer.SearchFromFocusCell() ? FindCellFrom(g_.Col(), focusRow, FooterSearchText(), col, row, flags)
                                         : FindCellFrom(-1, -1, FooterSearchText(), col, row, flags);
  }
  footer.LastSearch = typed;
  // Moving to the match may have taken the focus from the edit the user types in.
  TRetEdit& edit = *panel.EditControl();
  if (!edit.Focused() && edit.Enabled() && edit.CanFocus()) edit.SetFocus();
  g_.DoSearchFooterAction(typed, col, row, saFindFirst);
  // Must be set before ShowFooterResult, which builds the label from it.
  footer.LastResult = found ? 1 : -1;
  ShowFooterResult(found);
  // For a match that is still hidden, row is a real row and can lie beyond the displayed ones:
  // real row 120 in a grid showing 80 rows is limited to 79.
  if (found) g_.ScrollCellInView(col, std::min(row, g_.RowCount() - 1), 1);
}

void TGridDataFeatures::SearchForward(bool Restarted) { SearchStep(false, Restarted); }

void TGridDataFeatures::SearchBackward(bool Restarted) { SearchStep(true, Restarted); }

// Goes one match on from the last one. If there is none, the search-end event decides whether to
// try again through one nested call with Restarted set.
void TGridDataFeatures::SearchStep(bool Backward, bool Restarted) {
  TSearchFooter& footer = *g_.SearchFooter();
  const std::string typed = g_.SearchPanel()->EditControl()->Text();
  if (!footer.AutoSearch()) {
    // Without automatic search nothing has looked for the new text yet, so a changed text drops
    // the old match and starts from the beginning.
    if (typed != footer.LastSearch) lastMatchCol_ = lastMatchRow_ = -1;
    footer.LastSearch = typed;
  }
  if (footer.SearchFromFocusCell()) {
    lastMatchCol_ = g_.Col();
    lastMatchRow_ = g_.Row();
  }
  const unsigned flags = FooterFindFlags(Backward, false);
  int col = -1, row = -1;
  const bool found = FindCellFrom(lastMatchCol_, lastMatchRow_, FooterSearchText(), col, row, flags);
  ScrollAfterStep(Backward);
  if (found) g_.ScrollCellInView(col, std::min(row, g_.RowCount() - 1), 1);
  g_.DoSearchFooterAction(typed, col, row, Backward ? saFindPrevious : saFindNext);
  // A restarted step comes in here even if it finds nothing, so a text without matches can't
  // restart over and over.
  if (found || Restarted) {
    footer.LastResult += Backward ? -1 : 1;
  } else {
    bool continueFromStart = true;
    g_.DoSearchFooterSearchEnd(continueFromStart);
    if (continueFromStart) {
      lastMatchCol_ = lastMatchRow_ = -1;
      Backward ? SearchBackward(true) : SearchForward(true);
      // Overrides the number the nested call has just changed. Stepping forwards past match 3 of
      // 3, that call makes it 4 and this sets it to 1; backwards it becomes the match count.
      footer.LastResult = Backward ? footer.MatchCount : 1;
    }
  }
  ShowResultText();
}

// Moves the top row when the current row is close to the bottom edge and there are more rows than
// fit. Going backwards with top row 10 and 10 visible rows, row 19 moves the top to 12, and with a
// floating footer row 18 does too. Going forwards, only the footer calls for a move, by one row.
void TGridDataFeatures::ScrollAfterStep(bool Backward) {
  const bool footer = g_.FloatingFooter()->Visible();
  const int visible = g_.VisibleRowCount(), top = g_.TopRow(), row = g_.Row();
  if (Backward) {
    if (row > top + visible - (footer ? 3 : 2) && g_.RowCount() > visible + g_.FixedRows()) g_.SetTopRow(top + 2);
  } else if (footer && row > top + visible - 2 && g_.RowCount() > visible + g_.FixedRows() + 1) {
    g_.SetTopRow(top + 1);
  }
}

void TGridDataFeatures::SearchFooterFindNext(TObject*) {
  // An open cell editor is closed before the step moves the current cell.
  if (g_.EditorMode()) g_.HideEditor();
  SearchForward(false);
}

void TGridDataFeatures::SearchFooterFindPrevious(TObject*) {
  if (g_.EditorMode()) g_.HideEditor();
  SearchBackward(false);
}

// Only repaints. The button's state enters the flags when FooterFindFlags next runs.
void TGridDataFeatures::SearchFooterHighlight(TObject*) { g_.Invalidate(); }

// Searches again at once only while highlighting is switched on by the button; otherwise the next
// search picks up the changed check box.
void TGridDataFeatures::SearchFooterMatchCaseClick(TObject* Sender) {
  if (g_.SearchPanel()->HighlightButton()->Down()) SearchFooterEditChange(Sender);
}

void TGridDataFeatures::SearchFooterClose(TObject*) {
  // The handler runs first, while the footer is still visible and its text not yet dropped from
  // the narrowing.
  if (g_.OnSearchFooterClose) g_.OnSearchFooterClose(&g_);
  if (g_.SearchFooter()->SearchType() == stNarrowDown) NarrowDown("", -1);
  g_.SearchFooter()->SetVisible(false);
}
