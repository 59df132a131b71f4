/*
 * Adds the grid's own behaviour on top of the base grid's storage and geometry. Columns and rows
 * have two numberings, a real one that counts hidden ones and a displayed one that doesn't, and
 * much of the code converts between them or picks the right one. Changes of the counts go to the
 * base grid first and then bring the kept sizes, fixed areas, footer and scroll bars into line. A
 * border drag is recorded in sizing_ when the press finds the border, and the width and height
 * notifications consume that record. Because those notifications can come back through the setters
 * they call, several flags hold off re-entry.
 */
#include "ui/grid/string_grid.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/base/datetime.h"
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "platform/gui/menus.h"
#include "ui/core/cell_text.h"
#include "ui/core/control_list.h"
#include "ui/html/control_tags.h"
#include "ui/html/html_picture.h"
#include "ui/style/theme.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/core/int_list.h"

namespace {
// One byte per part with the major number on top, which the two text functions take apart again by
// shifts: this value reads back as 8.6.14.1.
constexpr unsigned kVersionNumber = (8u << 24) | (6u << 16) | (14u << 8) | 1u;

std::string EscapedNewlinesToCR(std::string Text) {
  // Replaces the two characters backslash and n by one carriage return. The search resumes just
  // behind the inserted character, so the loop moves forward through the shortened text.
  for (std::size_t p = Text.find("\\n"); p != std::string::npos; p = Text.find("\\n", p + 1))
    Text.replace(p, 2, "\r");
  return Text;
}
}  // namespace

void TQvStringGrid::SetFixedFont(const TFont& Value) {
  fixedFont_->Assign(Value);
  Invalidate();
}

// --- typed values

void TQvStringGrid::SetCellInt(int ACol, int ARow, int Value) {
  SetCells(ACol, ARow, IntToStr(Value));
  // ACol is a real column here, so with hidden columns its place on the screen differs and has to
  // be worked out before the repaint.
  if (colStates_.HiddenCount() > 0) RepaintCell(RealToDisplCol(ACol), ARow);
}

int TQvStringGrid::GetCellInt(int ACol, int ARow) {
  std::string s = Trim(GetPlainCellText(ACol, ARow));
  // An empty cell and a lone minus sign, as left by a half-typed number, count as 0 instead of
  // raising an error.
  if (s.empty() || s == "-") return 0;
  if (s.find(FormatSettings.DecimalSeparator) != std::string::npos ||
      s.find(FormatSettings.ThousandSeparator) != std::string::npos) {
    // Read in the locale's number form, like GetCellFloat, then round to the nearest integer.
    double v = 0;
    // The range is tested on the double before rounding, since converting a value too large for
    // int is not defined. With a decimal comma, "2,5" reads as 2.5 and rounds away from zero to 3.
    if (!TryStrToFloat(NormalizeNumberText(s), v, '.') || !std::isfinite(v) ||
        std::fabs(v) > 2147483647.0)
      throw EQvGridError("Cell does not contain integer value");
    return static_cast<int>(std::lround(v));
  }
  long long v = 0;
  int code = 0;
  // Val reports a bad character through code instead of throwing. Reading into a long long lets
  // the next line notice values beyond int before the cast cuts them off.
  Val(s, v, code);
  if (code != 0 || v > 2147483647LL || v < -2147483648LL)
    throw EQvGridError("Cell does not contain integer value");
  return static_cast<int>(v);
}

void TQvStringGrid::SetCellFloat(int ACol, int ARow, double Value) {
  SetCells(ACol, ARow, Format(FloatFormat, {Value}));
}

double TQvStringGrid::GetCellFloat(int ACol, int ARow) {
  // Markup is removed before the number is normalised, so a formatted cell still reads as its
  // number; the parser below then expects a point as decimal separator.
  std::string s = Trim(NormalizeNumberText(StripHTML(GetCells(ACol, ARow))));
  if (s.empty() || s == "-") return 0.0;
  double v = 0;
  if (!TryStrToFloat(s, v, '.')) throw EQvGridError("Cell does not contain a float value");
  return v;
}

double TQvStringGrid::GetAllCellFloat(int ACol, int ARealRow) {
  // Takes a real row, so the values of hidden rows can be read as well; apart from where the text
  // comes from, it follows GetCellFloat.
  std::string s = Trim(NormalizeNumberText(GetAllCellText(ACol, ARealRow)));
  if (s.empty() || s == "-") return 0.0;
  double v = 0;
  if (!TryStrToFloat(s, v, '.')) throw EQvGridError("Cell does not contain a float value");
  return v;
}

std::string TQvStringGrid::GetAllCellText(int ACol, int ARealRow) {
  if (ACol < 0 || ARealRow < 0) return {};
  if (TStrings* items = GetHiddenRowItems(ARealRow)) {
    // A hidden row keeps its texts with its item; a short list grows to the column.
    while (items->Count() <= ACol) items->Add("");
    std::string text = items->Get(ACol);
    GetDisplText(ACol, ARealRow, text);
    return text;
  }
  // A shown row is read through the base numbering, so the real row is converted while the column
  // is passed on unchanged.
  return GetCells(ACol, RealToDisplRow(ARealRow));
}

TCellProperties* TQvStringGrid::GetAllCellProperties(int ACol, int ARealRow) {
  if (ACol < 0 || ARealRow < 0) return nullptr;
  if (TStrings* items = GetHiddenRowItems(ARealRow))
    // Beyond the stored entries the hidden row has no properties for the column.
    return ACol < items->Count() ? AsCellProperties(items->GetObject(ACol)) : nullptr;
  return GetExistingCellProperties(ACol, RealToDisplRow(ARealRow));
}

TStrings* TQvStringGrid::GetHiddenRowItems(int ARealRow) const {
  // A linear search over the hidden rows. The null result doubles as the test for "this row is
  // shown", on which GetAllCellText and GetAllCellProperties choose their source.
  for (int i = 0; i < HiddenRowCount(); ++i)
    if (TGridItem* item = hiddenRows_->Items(i); item->Idx() == ARealRow) return &item->Items();
  return nullptr;
}

void TQvStringGrid::SetCellDate(int ACol, int ARow, TDateTime Value) {
  SetCells(ACol, ARow, DateToStr(Value));
}

// --- dimensions

void TQvStringGrid::SetRowCount(int Value) {
  // Fires before anything changes, so the handler still sees the old grid, and stays silent when
  // the count is the same.
  if (OnRowCountChange && Value != RowCount()) OnRowCountChange(this, RowCount(), Value);
  const int old = RowCount();
  // A shrinking grid loses its last rows: the floating footer row is copied before it goes. Its
  // property objects (the footer's calculation kinds) are taken out and go with it, those of hidden
  // columns too.
  std::vector<std::string> footer;
  std::vector<TObject*> footerObjects;
  const bool moveFooter = floatingFooter_->Visible() && old > 0 && Value > 0 && Value != old;
  if (moveFooter)
    for (int c = 0; c < GetAllColCount(); ++c) {
      footer.push_back(GetPlainCell(c, old - 1));
      footerObjects.push_back(Objects(c, old - 1));
      // Emptying the slot leaves the object in footerObjects alone until it is put into the new
      // last row.
      SetObjects(c, old - 1, nullptr);
    }
  if (RowCount() == TBaseGrid::FixedRows() && FixedRowAlways && selectionHidden_) RestoreSelection();
  if (Col() >= ColCount() || Row() >= Value) {
    // The current cell must lie inside the new size before the base grid shrinks. It goes to the
    // first scrolling row, or to the last row when none is left: with one fixed row and Value 1
    // that is min(1, 0) = 0, and the outer maximum covers Value 0.
    const int r = std::max(0, std::min(TBaseGrid::FixedRows(), Value - 1));
    // Without a fixed column a grid with nodes takes no current cell in column 0 (the nodes'
    // glyphs stand there): column 1 then.
    const int fixedCols = TBaseGrid::FixedCols();
    const int c = fixedCols == 0 && ColCount() > 1 && HasNodes() ? 1 : fixedCols;
    if (fixedCols < ColCount()) SelectSingleCell(c, r);
  }
  TBaseGrid::SetRowCount(Value);
  // Kept heights by real row: rows added at the end keep their heights.
  for (int r = static_cast<int>(rowStates_.KeptHeights().size()); r < RowCount() + HiddenRowCount(); ++r) {
    const int displ = HiddenRowCount() > 0 ? RealToDisplRow(r) : r;
    rowStates_.KeptHeights().push_back(displ < RowCount() ? RowHeights(displ) : DefaultRowHeight());
  }
  // The base grid may be holding fewer fixed rows than were asked for while it was too small; the
  // asked number returns once at least one scrolling row fits below it.
  if (fixedRowsAsked_ < RowCount() && FixedRowAlways) TBaseGrid::SetFixedRows(fixedRowsAsked_);
  maxRowCount_ = std::max(maxRowCount_, Value);
  SetDisplTextRowLimit(Value);
  RepaintFooterPanel();
  UpdateProportionalVScroll();
  UpdateProportionalHScroll();
  UpdateScrollBarVisibility(false);
  if (ScrollType != ssNormal) UpdateFlatScrollBars();
  if (moveFooter) {
    // The old footer row becomes a data row: emptied in every real column.
    if (old < Value)
      for (int c = 0; c < static_cast<int>(footer.size()); ++c) SetPlainCell(c, old - 1, "");
    for (int c = 0; c < static_cast<int>(footer.size()); ++c) {
      TObject* object = footerObjects[static_cast<std::size_t>(c)];
      SetPlainCell(c, Value - 1, footer[c]);
      if (!object) continue;
      // The target cell's own properties are freed before the slot is overwritten, or they would
      // be lost. The moved object also has to learn its new row. Growing from 10 to 12 rows moves
      // the footer from row 9 to row 11 and empties row 9.
      FreeCellProperties(c, Value - 1);
      SetObjects(c, Value - 1, object);
      if (auto* p = AsCellProperties(object)) p->OwnerRow = Value - 1;
    }
    // The set of data rows has changed, so the results in the footer are worked out anew, with -1
    // standing for all columns.
    CalcFooterColumn(-1);
  }
}

void TQvStringGrid::SetColCount(int Value) {
  TBaseGrid::SetColCount(Value);
  // The column states are kept by real column, so the hidden ones are added to the displayed
  // count. This precedes the loop below, which reads hidden flags and widths for the new columns.
  colStates_.SetCount(ColCount() + colStates_.HiddenCount());
  if (fixedColsAsked_ < ColCount() && FixedColAlways) TBaseGrid::SetFixedCols(fixedColsAsked_);
  maxColCount_ = std::max(maxColCount_, Value);
  for (int c = static_cast<int>(colStates_.KeptWidths().size()); c < GetAllColCount(); ++c)
    colStates_.AppendKeptWidth(RealColWidth(c));
  RepaintFooterPanel();
  PlaceSearchFooter();
  // The bounds once more, so that IntegralHeight applies.
  SetBounds(Left(), Top(), Width(), Height());
  UpdateProportionalHScroll();
  UpdateProportionalVScroll();
  UpdateScrollBarVisibility(false);
}

int TQvStringGrid::FixedRows() const {
  const int n = TBaseGrid::FixedRows();
  // With FixedRowAlways the grid reports one fixed row even when the base grid has none. Code that
  // needs the rows really fixed at the moment calls TBaseGrid::FixedRows() instead.
  return n == 0 && FixedRowAlways ? 1 : n;
}

int TQvStringGrid::FixedCols() const {
  const int n = TBaseGrid::FixedCols();
  return n == 0 && FixedColAlways ? 1 : n;
}

void TQvStringGrid::SetFixedRows(int Value) {
  int n = Value;
  // The base grid gets a number that leaves one scrolling row, but the number asked for is
  // remembered unreduced. With one row and a Value of 2, none is fixed now; SetRowCount(5) later
  // finds 2 < 5 and fixes both.
  if (n >= RowCount() && FixedRowAlways) n = RowCount() - 1;
  TBaseGrid::SetFixedRows(std::max(0, n));
  if (!(ComponentState() & csLoading)) fixedRowsAsked_ = Value;
}

void TQvStringGrid::SetFixedCols(int Value) {
  int n = Value;
  if (n >= ColCount() && FixedColAlways) n = ColCount() - 1;
  TBaseGrid::SetFixedCols(std::max(0, n));
  if (!(ComponentState() & csLoading)) fixedColsAsked_ = Value;
}

void TQvStringGrid::SetFixedFooters(int Value) {
  fixedFooters_ = Value;
  Invalidate();
}

void TQvStringGrid::SetFixedRightCols(int Value) {
  fixedRightCols_ = Value;
  Invalidate();
}

void TQvStringGrid::SetFixedRowHeight(int Value) {
  fixedRowHeight_ = Value;
  // While loading the value is just stored, and no row height is touched.
  if (ComponentState() & csLoading) return;
  for (int r = 0; r < TBaseGrid::FixedRows(); ++r) SetRowHeights(r, Value);
}

void TQvStringGrid::SetFixedColWidth(int Value) {
  if ((ComponentState() & csLoading) || Value == DefaultColWidth()) return;
  for (int c = 0; c < TBaseGrid::FixedCols(); ++c) SetColWidths(c, Value);
}

void TQvStringGrid::SetDefaultRowHeight(int Value) {
  TBaseGrid::SetDefaultRowHeight(Value);
  if ((ComponentState() & csDesigning) && !(ComponentState() & csLoading)) fixedRowHeight_ = Value;
  footerHeight_ = Value;
}

void TQvStringGrid::SetDefaultAlignment(TAlignment Value) {
  if (defaultAlignment_ == Value) return;
  defaultAlignment_ = Value;
  Invalidate();
}

void TQvStringGrid::SetWordWrap(bool Value) {
  SetDefaultWordWrap(Value);
  wordWrap_ = Value;
  Invalidate();
}

int TQvStringGrid::GetFixedColsWidth() const {
  int w = 0;
  for (int c = 0; c < TBaseGrid::FixedCols(); ++c) w += ColWidths(c);
  for (int c = std::max(0, ColCount() - fixedRightCols_ - 1); c < ColCount(); ++c)
    w += ColWidths(c);
  return w;
}

// --- headers and version

void TQvStringGrid::SetColumnHeaders(const TStrings& Value) {
  columnHeaders_->Assign(&Value);
  // The old captions go first, since a shorter list would otherwise leave some of them standing
  // behind its end.
  if (TBaseGrid::FixedRows() > 0) ClearHeaderRow();
  ApplyColumnHeaders();
}

void TQvStringGrid::ClearHeaderRow() {
  if (RowCount() == 0) return;
  for (int c = 0; c < TBaseGrid::ColCount(); ++c) SetCells(c, 0, "");
}

void TQvStringGrid::ApplyColumnHeaders() {
  if (TBaseGrid::FixedRows() == 0) return;
  // Captions beyond the last column are ignored, and columns beyond the list's end are not
  // written.
  const int n = std::min(columnHeaders_->Count(), TBaseGrid::ColCount());
  for (int i = 0; i < n; ++i) SetCells(i, 0, EscapedNewlinesToCR(columnHeaders_->Get(i)));
}

void TQvStringGrid::SetRowHeaders(const TStrings& Value) {
  rowHeaders_->Assign(&Value);
  // The column is emptied beforehand at design time alone; at run time rows beyond the end of a
  // shorter list keep their text.
  if ((ComponentState() & csDesigning) && TBaseGrid::FixedCols() > 0) ClearHeaderColumn();
  ApplyRowHeaders();
}

void TQvStringGrid::ClearHeaderColumn() {
  if (TBaseGrid::ColCount() == 0) return;
  for (int r = 0; r < RowCount(); ++r) SetCells(0, r, "");
}

void TQvStringGrid::ApplyRowHeaders() {
  if (TBaseGrid::FixedCols() == 0) return;
  const int n = std::min(rowHeaders_->Count(), RowCount());
  for (int i = 0; i < n; ++i) SetCells(0, i, EscapedNewlinesToCR(rowHeaders_->Get(i)));
}

unsigned TQvStringGrid::GetVersionNumber() { return kVersionNumber; }

std::string TQvStringGrid::VersionText() {
  const unsigned v = GetVersionNumber();
  return IntToStr(v >> 24) + "." + IntToStr((v >> 16) & 0xFF) + "." + IntToStr((v >> 8) & 0xFF) +
         "." + IntToStr(v & 0xFF) + " May, 2022";
}

std::string TQvStringGrid::GetVersion() const {
  const unsigned v = GetVersionNumber();
  return IntToStr(v >> 24) + "." + IntToStr((v >> 16) & 0xFF) + "." + IntToStr((v >> 8) & 0xFF) +
         "." + IntToStr(v & 0xFF);
}

// --- current cell

void TQvStringGrid::SetCurrentCol(int ACol) {
  const int old = Col();
  SetCol(ACol);
  lastSelection_ = Selection();
  // Passing on real changes alone is what ends the exchange between two grids synchronised with
  // each other: the echo finds its column already current and stops.
  if (Col() != old && syncGrid_->SelectionColumn()) SyncPartner(false);
}

void TQvStringGrid::SyncPartner(bool Rows) {
  TStringGrid* partner = syncGrid_->Grid();
  if (!partner) return;
  if (auto* qv = dynamic_cast<TQvStringGrid*>(partner)) {
    // The partner's click handler is taken away while its cell moves, so following this grid does
    // not look like a click by the user. A moved-from std::function has an unspecified state,
    // hence the explicit null.
    TNotifyEvent click = std::move(qv->OnClick);
    qv->OnClick = nullptr;
    if (Rows) qv->SetCurrentRow(Row());
    else qv->SetCurrentCol(Col());
    qv->OnClick = std::move(click);
  } else if (Rows) {
    partner->SetRow(Row());
  } else {
    partner->SetCol(Col());
  }
}

void TQvStringGrid::ReportRowUpdate(int ARow) {
  if (ARow == lastReportedRow_ || !OnRowUpdate) return;
  const int old = lastReportedRow_;
  // Stored before the handler runs: if the handler comes back here with the same row, the test
  // above stops the recursion.
  lastReportedRow_ = ARow;
  OnRowUpdate(this, old, ARow);
}

void TQvStringGrid::SetCurrentRow(int ARow) {
  const int fixedCols = TBaseGrid::FixedCols();
  // With the current column out of range, a selection in the first scrolling column, or across the
  // whole row with goRowSelect, is set up before the row is changed.
  if (Col() < 0 || Col() >= ColCount()) {
    TGridRect r{fixedCols, ARow, fixedCols, ARow};
    if (Options() & goRowSelect) r.Right = ColCount() - 1;
    SetSelection(r);
  }
  // A target inside the fixed rows is moved down to the first scrolling row.
  const int row = std::max(ARow, TBaseGrid::FixedRows());
  const int old = Row();
  SetRow(row);
  if (editing_) editing_->ResetAdvanceStart();
  ReportRowUpdate(Row());
  if (mouseActions_->DisjunctRowSelect()) {
    // The former value is put back instead of false, so a caller that had already suppressed the
    // notifications keeps them suppressed.
    const bool suppressed = SuppressSelectionNotify;
    SuppressSelectionNotify = true;
    SyncRowSelection(false);
    SuppressSelectionNotify = suppressed;
  }
  if (Row() != old && syncGrid_->SelectionRow()) SyncPartner(true);
  lastSelection_ = Selection();
}

// --- hidden columns

bool TQvStringGrid::ColVisible(int ARealCol) const { return !colStates_.Hidden(ARealCol); }

void TQvStringGrid::SetColVisible(int ARealCol, bool Visible) {
  colStates_.SetHidden(ARealCol, !Visible);
}

int TQvStringGrid::HiddenColWidths(int ARealCol) const {
  return colStates_.Hidden(ARealCol) ? colStates_.HiddenWidth(ARealCol) : 0;
}

int TQvStringGrid::RealColWidth(int ARealCol) const {
  // A hidden column has no displayed place to ask, so its width comes from the column states;
  // converting its number would give the width of a neighbour.
  return IsHiddenColumn(ARealCol) ? HiddenColWidths(ARealCol) : ColWidths(RealToDisplCol(ARealCol));
}

int TQvStringGrid::KeptColWidth(int ADisplCol) const {
  return colStates_.KeptWidth(DisplToRealCol(ADisplCol));
}

int TQvStringGrid::RealToDisplCol(int ARealCol) const {
  // Subtracts the hidden columns to the left. With real columns 1 and 3 hidden, real 4 becomes
  // displayed 2. Hidden real 3 also gives 2, the place of the next shown column, so a caller has
  // to test for hidden columns first.
  if (ARealCol >= GetAllColCount() || colStates_.HiddenCount() == 0) return ARealCol;
  int hidden = 0;
  for (int c = 0; c < ARealCol; ++c)
    if (!ColVisible(c)) ++hidden;
  return ARealCol - hidden;
}

int TQvStringGrid::DisplToRealCol(int ADisplCol) const {
  if (ADisplCol >= GetAllColCount() || colStates_.HiddenCount() == 0) return ADisplCol;
  // The inverse walk counts the shown columns: with 1 and 3 hidden, displayed 2 is reached at real
  // 4. A number beyond the last shown column comes back unchanged.
  int seen = 0;
  for (int c = 0; c < GetAllColCount(); ++c) {
    if (!ColVisible(c)) continue;
    if (seen == ADisplCol) return c;
    ++seen;
  }
  return ADisplCol;
}

// --- exchange block

int TQvStringGrid::GetExchangeStartCol() const {
  // Start, end and count of the block must agree, so the six functions test the same switches. Of
  // 10 columns with one fixed on the left and two on the right, the block is 1 to 7, that is 7
  // columns; with a switch on it is 0 to 9.
  return ExchangeFixedCells || ExchangeFixedCols ? 0 : TBaseGrid::FixedCols();
}
int TQvStringGrid::GetExchangeStartRow() const {
  return ExchangeFixedCells || ExchangeFixedRows ? 0 : TBaseGrid::FixedRows();
}
int TQvStringGrid::GetExchangeEndCol() const {
  return ExchangeFixedCells || ExchangeFixedCols ? ColCount() - 1
                                                 : ColCount() - fixedRightCols_ - 1;
}
int TQvStringGrid::GetExchangeEndRow() const {
  return ExchangeFixedCells || ExchangeFixedRows ? RowCount() - 1 : RowCount() - fixedFooters_ - 1;
}
int TQvStringGrid::GetExchangeColCount() const {
  return ExchangeFixedCells || ExchangeFixedCols
             ? ColCount()
             : ColCount() - TBaseGrid::FixedCols() - fixedRightCols_;
}
int TQvStringGrid::GetExchangeRowCount() const {
  return ExchangeFixedCells || ExchangeFixedRows
             ? RowCount()
             : RowCount() - TBaseGrid::FixedRows() - fixedFooters_;
}

// --- rows and content

void TQvStringGrid::GetCellsBoundingRect(TRect& R) {
  // The result holds cell numbers with both ends included. A grid without text gives all zeros,
  // the same as a grid whose only text is in cell 0, 0.
  R = TRect{0, 0, 0, 0};
  bool any = false;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < TBaseGrid::ColCount(); ++c) {
      if (GetPlainCell(c, r).empty()) continue;
      if (!any) {
        R = TRect{c, r, c, r};
        any = true;
      }
      R.Left = std::min(R.Left, c);
      R.Right = std::max(R.Right, c);
      // Rows are visited downwards, so the latest row with text is the bottom one and the first
      // hit has already fixed the top.
      R.Bottom = r;
    }
}

bool TQvStringGrid::IsOnSizingBorder(int X, int Y) const {
  int col = -1, row = -1;
  MouseToCell(X, Y, col, row);
  // The point lies in no cell, so there is no rectangle to measure against.
  if (col < 0 || row < 0) return false;
  const TRect r = CellRect(col, row);
  // A pointer counts as on a border up to 3 pixels to either side, provided the matching sizing
  // option is set.
  const bool onCol = row <= TBaseGrid::FixedRows() && (Options() & goColSizing) &&
                     (std::abs(X - r.Left) < 4 || std::abs(X - r.Right) < 4);
  const bool onRow = col <= TBaseGrid::FixedCols() && (Options() & goRowSizing) &&
                     (std::abs(Y - r.Top) < 4 || std::abs(Y - r.Bottom) < 4);
  return onCol || onRow;
}

// --- floating footer

void TQvStringGrid::CalcFooter(int ACol) {
  if (!floatingFooter_->Visible() || floatingFooter_->FooterStyle() != fsFixedLastRow ||
      !floatingFooter_->EnableCalculation || RowCount() == 0)
    return;
  const int footRow = RowCount() - 1;
  const int first = ACol == -1 ? 0 : ACol;
  const int last = ACol == -1 ? GetAllColCount() - 1 : ACol;
  const int h = floatingFooter_->CalculateHiddenRows ? data_->GetHiddenRowCount() : 0;
  const int fromRow = TBaseGrid::FixedRows();
  // The last data row above the footer, in numbers that include the hidden rows when those are
  // calculated. With 10 rows shown, one fixed and 3 hidden, the range is 1 to 3 + 10 - 2 = 11, and
  // the count of kind 3 below gives 11 as well.
  const int toRow = h + RowCount() - 2;
  TGridDataServices& data = *data_;
  for (int c = first; c <= last && c < GetAllColCount(); ++c) {
    const TCellProperties* p = GetExistingCellProperties(c, footRow);
    if (!p || p->CalcKind == 0) continue;
    // The top bit is masked off, so a kind with 0x80 set is calculated like the same kind without
    // it.
    switch (p->CalcKind & 0x7F) {
      case 1:
        SetCellFloat(c, footRow, data.ColumnSum(c, fromRow, toRow));
        break;
      case 2:
        SetCellFloat(c, footRow, data.ColumnAvg(c, fromRow, toRow));
        break;
      case 3:
        SetCellInt(c, footRow, h + RowCount() - TBaseGrid::FixedRows() - 1);
        break;
      case 4:
        // Without data rows there is no smallest value, so the footer cell is left as it is; the
        // largest value below is treated alike.
        if (toRow >= fromRow) SetCellFloat(c, footRow, data.ColumnMin(c, fromRow, toRow));
        break;
      case 5:
        if (toRow >= fromRow) SetCellFloat(c, footRow, data.ColumnMax(c, fromRow, toRow));
        break;
      case 7: {
        std::string s;
        // The grid's own handler takes precedence over the footer object's. Both get the footer's
        // row number with the calculated hidden rows added, and with neither handler the cell is
        // emptied.
        if (OnFooterCalc) {
          OnFooterCalc(this, c, h + RowCount() - 1, s);
          SetCells(c, footRow, s);
        } else if (floatingFooter_->OnCalcFooter) {
          floatingFooter_->OnCalcFooter(this, c, h + RowCount() - 1, s);
          SetCells(c, footRow, s);
        } else {
          SetCells(c, footRow, "");
        }
        break;
      }
      case 8:
        SetCellInt(c, footRow, data.ColumnDistinctCount(c, fromRow, toRow));
        break;
      case 9:
        SetCellFloat(c, footRow, data.ColumnStdDev(c, fromRow, toRow));
        break;
      default:
        break;
    }
  }
}

// --- column stretching

bool TQvStringGrid::ColumnSizeAllowed(int ACol) {
  bool allow = true;
  if (OnColumnSize) OnColumnSize(this, ACol, allow);
  return allow;
}

void TQvStringGrid::StretchColumns() { StretchColumn(columnSize_->StretchColumn(), -1); }

void TQvStringGrid::StretchColumn(int ACol, int AWidth) {
  if ((ComponentState() & csLoading) || destroying_) return;
  if (ACol < -1 || ACol >= ColCount()) return;
  const TRect client = GridClientRect();
  // A width of -1 stands for the client width and a column of -1 for the last column.
  if (AWidth == -1) AWidth = client.Right - client.Left;
  if (ACol == -1) ACol = ColCount() - 1;
  if (ColCount() == 0 || !columnSize_->Stretch() || stretching_) return;
  // Setting widths below can lead back here through ColWidthsChanged. The two flags hold that off,
  // and the destructor of the local object resets them on whichever return is taken.
  stretching_ = true;
  stretchReady_ = false;
  struct Done {
    TQvStringGrid* g;
    ~Done() {
      g->stretchReady_ = true;
      g->stretching_ = false;
    }
  } done{this};

  if (ColCount() == 1) {
    if (ColumnSizeAllowed(0)) SetColWidths(0, client.Right);
    return;
  }
  const int fixedCols = TBaseGrid::FixedCols();
  if (columnSize_->StretchAll()) {
    const int n = ColCount() - fixedCols - fixedRightCols_;
    if (n <= 0) return;
    int r = AWidth;
    for (int c = 0; c < fixedCols; ++c) r -= ColWidths(c);
    for (int c = ColCount() - fixedRightCols_; c < ColCount(); ++c) r -= ColWidths(c);
    // The remainder is handed out one pixel at a time from the left, so the widths add up exactly:
    // 450 over 4 columns gives 113, 113, 112, 112. A column whose change is refused still uses up
    // its share.
    const int each = r / n;
    int rest = r % n;
    for (int c = fixedCols; c < ColCount() - fixedRightCols_; ++c) {
      const int w = rest > 0 ? each + 1 : each;
      if (rest > 0) --rest;
      if (ColumnSizeAllowed(c)) SetColWidths(c, w);
    }
    return;
  }
  int others = 0;
  for (int c = 0; c < ColCount(); ++c)
    if (c != ACol) others += ColWidths(c);
  // The other columns already fill the client area, so nothing is left to stretch into; the column
  // gets the default width, and that just while the grid isn't scrolled sideways.
  if (client.Right < others) {
    if (LeftCol() == fixedCols && ColumnSizeAllowed(ACol)) SetColWidths(ACol, DefaultColWidth());
  } else if (ColumnSizeAllowed(ACol)) {
    // Takes what the others leave: with a width of 400 and 300 used by them, the column becomes
    // 100 wide.
    SetColWidths(ACol, AWidth - others);
  }
}

void TQvStringGrid::ColWidthsChanged() {
  if (stretchReady_ && Parent()) StretchColumn(columnSize_->StretchColumn(), -1);
  TBaseGrid::ColWidthsChanged();
  if (sizing_.ColSizing && mouseActions_->AllColumnSize() && sizing_.StartWidth > 0 &&
      sizing_.Col >= 0 && sizing_.Col < ColCount()) {
    // Switched off while the other columns are set, because their changes come back to this method
    // and would be scaled again. A column dragged from 100 to 150 gives the ratio 1.5, so one of
    // 80 becomes 120.
    sizing_.ColSizing = false;
    const double ratio = static_cast<double>(ColWidths(sizing_.Col)) / sizing_.StartWidth;
    for (int c = TBaseGrid::FixedCols(); c < ColCount(); ++c)
      if (c != sizing_.Col) SetColWidths(c, static_cast<int>(std::lround(ColWidths(c) * ratio)));
    sizing_.ColSizing = true;
  }
  if (sizing_.ColSizing) {
    const int col = sizing_.Col;
    if (OnEndColumnSize) OnEndColumnSize(this, col);
    if (col >= 0 && col < ColCount()) {
      int w = ColWidths(col);
      // The handler may replace the dragged width. It is applied just when it differs, with the
      // sizing flag off so that the nested notification isn't taken for the end of another drag.
      DoUpdateColumnSize(col, w);
      if (w != ColWidths(col)) {
        sizing_.ColSizing = false;
        SetColWidths(col, w);
      }
    }
    if (sizing_.ColSizing) {
      sizing_.Col = -1;
      sizing_.Row = -1;
    }
  }
  sizing_.ColSizing = false;
  // The cells right of the column moved: the controls in them follow.
  if (cellControls_ && cellControls_->Count() > 0) UpdateCellControls(false);
}

void TQvStringGrid::RowHeightsChanged() {
  if (rowHeightsSuspended_) return;
  TBaseGrid::RowHeightsChanged();
  if (sizing_.RowSizing && mouseActions_->AllRowSize() && sizing_.StartHeight > 0 &&
      sizing_.Row >= 0 && sizing_.Row < RowCount()) {
    sizing_.RowSizing = false;
    const int current = Row();
    const double ratio = static_cast<double>(RowHeights(sizing_.Row)) / sizing_.StartHeight;
    const int fixedRows = TBaseGrid::FixedRows();
    // The fixed rows keep their heights: they are saved before the default height changes and
    // written back afterwards.
    std::vector<int> fixedHeights;
    for (int r = 0; r < fixedRows; ++r) fixedHeights.push_back(RowHeights(r));
    // Turns the notifications of the many height changes below into early returns; the scaling
    // would otherwise start again from inside itself.
    rowHeightsSuspended_ = true;
    for (int r = fixedRows; r < RowCount(); ++r)
      if (r != sizing_.Row) SetRowHeights(r, static_cast<int>(std::lround(RowHeights(r) * ratio)));
    // Calls the base version on purpose, since this class's own setter would also overwrite the
    // footer height.
    if (fixedRows < RowCount()) TBaseGrid::SetDefaultRowHeight(RowHeights(fixedRows));
    for (int r = 0; r < fixedRows; ++r) SetRowHeights(r, fixedHeights[r]);
    rowHeightsSuspended_ = false;
    SetCurrentRow(current);
    sizing_.RowSizing = true;
  }
  if (sizing_.RowSizing) {
    if (OnEndRowSize) OnEndRowSize(this, sizing_.Row);
    sizing_.Col = -1;
    sizing_.Row = -1;
  }
  sizing_.RowSizing = false;
  // The cells below the row moved: the controls in them follow.
  if (cellControls_ && cellControls_->Count() > 0) UpdateCellControls(false);
}

void TQvStringGrid::DoUpdateColumnSize(int ACol, int& AWidth) {
  if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, AWidth);
}

void TQvStringGrid::DoUpdateAutoColumnSize(int ACol, int& AWidth) {
  if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, AWidth);
}

// The handlers may refuse a border of the fixed area: a column border in a fixed row asks
// OnColumnSize, a row border in a fixed column OnRowSize; either refusal ends any sizing the
// framework found, whichever border it was.
void TQvStringGrid::VetoSizingState(int X, int Y, TGridState& State) {
  int col = -1, row = -1;
  // Probing 6 pixels to the left attributes a border to the column it ends: with the border at 100
  // and the pointer at 103, the probe at 97 hits the left column. Rows below are probed 6 pixels
  // higher for the same reason.
  MouseToCell(X - 6, Y, col, row);
  if (row >= 0 && row < FixedRows() && col >= 0) {
    bool allow = true;
    if (OnColumnSize && (Options() & goColSizing)) OnColumnSize(this, col, allow);
    if (!allow) {
      State = gsNormal;
      ColumnSizingDrag = false;
    }
  }
  MouseToCell(X, Y - 6, col, row);
  if (col >= 0 && col < FixedCols()) {
    bool allow = true;
    if (OnRowSize && (Options() & goRowSizing)) OnRowSize(this, row, allow);
    if (!allow) State = gsNormal;
  }
}

void TQvStringGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                    int& SizingOfs) {
  TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs);
  VetoSizingState(X, Y, State);
  // The state is also worked out without a press. The drag record is filled during one alone,
  // after the handlers had their chance to refuse, and the starting size noted here is the divisor
  // of the ratio in ColWidthsChanged and RowHeightsChanged.
  if (!sizingPress_) return;
  sizing_.ColSizing = State == gsColSizing;
  sizing_.RowSizing = State == gsRowSizing;
  sizing_.Col = sizing_.ColSizing ? Index : -1;
  sizing_.Row = sizing_.RowSizing ? Index : -1;
  sizing_.StartWidth = sizing_.ColSizing ? ColWidths(Index) : 0;
  sizing_.StartHeight = sizing_.RowSizing ? RowHeights(Index) : 0;
}

// --- current cell helpers, fonts and notifications

bool TQvStringGrid::IsIgnoredColumn(int ACol) const { return ignoredColumns_->HasValue(ACol); }

void TQvStringGrid::ScreenToCell(TPoint P, int& ACol, int& ARow) const {
  const TPoint client = ScreenToClient(P);
  MouseToCell(client.X, client.Y, ACol, ARow);
}

void TQvStringGrid::SetSelectionRect(const TGridRect& R) {
  SetSelection(R);
  if (ActiveCellShow) Invalidate();
  if (ActiveRowShow()) RepaintCell(Col(), R.Bottom);
}

void TQvStringGrid::GetCellFont(TFont& AFont, bool Fixed, bool Unscaled) {
  // The fixed font is handed out as it is; the unscaling below applies to the grid's own font.
  if (Fixed && UseFixedFont) {
    AFont.Assign(*fixedFont_);
    return;
  }
  AFont.Assign(Font());
  // Undoes the scaling, so a height of -18 at factor 1.5 comes back as -12; the test for zero
  // guards the division.
  if (Unscaled && ScaleFactor != 0)
    AFont.SetHeight(static_cast<int>(std::lround(AFont.Height() / ScaleFactor)));
}

void TQvStringGrid::SetActiveCellFont(const TFont* Value) {
  if (!Value) return;
  activeCellFont_->Assign(*Value);
  Invalidate();
}

void TQvStringGrid::SetPictureContainer(TPictureContainer* Value) {
  if (pictureContainer_ == Value) return;
  // The old container is told to stop reporting its end to this grid, and the new one to report
  // it, so that Notification can drop the pointer in time.
  if (pictureContainer_) pictureContainer_->RemoveFreeNotification(this);
  pictureContainer_ = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TQvStringGrid::SetFixedDropDownMenu(TPopupMenu* Value) {
  fixedDropDownMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TQvStringGrid::SetPopupToolBar(TComponent* Value) {
  popupToolBar_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TQvStringGrid::SetSizeWithForm(bool Value) {
  if (Value == sizeWithForm_) return;
  sizeWithForm_ = Value;
  SetAnchors(akLeft | akTop | akRight | akBottom);
}

void TQvStringGrid::Notification(TComponent* AComponent, TOperation Operation) {
  // A component announces its removal here while it is being destroyed. Each pointer to it held by
  // the grid must be cleared, or the next use would reach freed memory, so a new reference of this
  // kind needs a line here too.
  if (Operation == TOperation::opRemove) {
    if (AComponent == fixedDropDownMenu_) fixedDropDownMenu_ = nullptr;
    if (AComponent == popupToolBar_) popupToolBar_ = nullptr;
  }
  if (Operation == TOperation::opRemove && !destroying_ && syncGrid_ &&
      syncGrid_->Grid() == AComponent)
    syncGrid_->SetGrid(nullptr);
  if (Operation == TOperation::opRemove && AComponent == pictureContainer_) pictureContainer_ = nullptr;
  if (Operation == TOperation::opRemove && AComponent == themeNotifier_) {
    themeNotifier_ = nullptr;
    // The handle belongs to the notifier, so it is reset together with the pointer.
    themeHandle_ = 0;
  }
  TBaseGrid::Notification(AComponent, Operation);
}

void TQvStringGrid::WMCancelMode(TMessage& Message) {
  // A cancelled drag must leave no sizing flag behind, or the next width or height change from
  // code would be treated as the end of a user's drag.
  sizing_.ColSizing = sizing_.RowSizing = false;
  TBaseGrid::WMCancelMode(Message);
}
