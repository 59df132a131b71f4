// Column statistics over a row range: sum, average, minimum, maximum, population standard
// deviation and the number of distinct texts. Ranges that reach past the shown rows count the
// hidden rows too. A cell that holds no number takes no part in any of them (the footer
// recalculates while the user types). Auto-size of every column to its content.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "platform/base/sysutils.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"

struct TGridDataFeatures::TStatRange {
  int From = 0, To = -1;
  bool Hidden = false;  // real rows, hidden ones included
  int Count() const { return To - From + 1; }
};

TGridDataFeatures::TStatRange TGridDataFeatures::StatRange(int FromRow, int ToRow) {
  TStatRange r;
  if (FromRow == -1 || ToRow == -1) {
    r.From = g_.FixedRows();
    r.To = g_.RowCount() - g_.FixedFooters() - 1;
    return r;
  }
  r.From = FromRow;
  r.To = ToRow;
  const bool footer = g_.FloatingFooter()->Visible();
  r.Hidden = footer ? ToRow > g_.RowCount() - 1 : ToRow > g_.RowCount();
  // While rows are hidden, a range past the shown data rows (the footer row is none) reaches into
  // the real rows, a single hidden row's included: read as shown rows it would end on the footer
  // row, or past the grid, in place of the hidden row.
  const int lastData = g_.RowCount() - 1 - (footer ? 1 : 0);
  if (g_.HiddenRowCount() > 0 && ToRow > lastData) r.Hidden = true;
  return r;
}

std::optional<double> TGridDataFeatures::StatValue(int ACol, int ARow, bool Hidden) {
  try {
    return Hidden ? g_.GetAllCellFloat(ACol, ARow) : g_.GetCellFloat(ACol, ARow);
  } catch (const std::exception&) {
    return std::nullopt;  // not a number: skipped
  }
}

bool TGridDataFeatures::StatCounted(int ACol, int ARow, bool Hidden) {
  int displ = ARow;
  if (Hidden) {
    if (IsHiddenRowCached(ARow)) return true;
    displ = g_.RealToDisplRow(ARow);
  }
  if (displ < 0 || displ >= g_.RowCount()) return false;
  if (const TCellProperties* p = g_.GetExistingCellProperties(ACol, displ))
    if (!p->IsBaseCell) return false;
  if (IsGrouped() && (IsNodeRow(displ) || IsSummaryRow(displ))) return false;
  return true;
}

double TGridDataFeatures::ColumnSum(int ACol, int FromRow, int ToRow) {
  const TStatRange range = StatRange(FromRow, ToRow);
  double sum = 0;
  for (int r = range.From; r <= range.To; ++r)
    if (StatCounted(ACol, r, range.Hidden))
      if (const auto v = StatValue(ACol, r, range.Hidden)) sum += *v;
  return sum;
}

double TGridDataFeatures::ColumnAvg(int ACol, int FromRow, int ToRow) {
  const TStatRange range = StatRange(FromRow, ToRow);
  if (range.Count() <= 0) return 0;
  return ColumnSum(ACol, FromRow, ToRow) / range.Count();
}

double TGridDataFeatures::ColumnExtreme(int ACol, int FromRow, int ToRow, bool Maximum) {
  const TStatRange range = StatRange(FromRow, ToRow);
  // The start value is the cell of FromRow as shown, also when the range counts real rows.
  std::optional<double> best;
  if (range.From <= range.To && range.From >= 0 && range.From < g_.RowCount())
    best = StatValue(ACol, range.From, false);
  for (int r = range.From; r <= range.To; ++r) {
    if (!StatCounted(ACol, r, range.Hidden)) continue;
    const auto v = StatValue(ACol, r, range.Hidden);
    if (!v) continue;
    if (!best || (Maximum ? *v > *best : *v < *best)) best = v;
  }
  return best.value_or(0);
}

double TGridDataFeatures::ColumnMin(int ACol, int FromRow, int ToRow) { return ColumnExtreme(ACol, FromRow, ToRow, false); }
double TGridDataFeatures::ColumnMax(int ACol, int FromRow, int ToRow) { return ColumnExtreme(ACol, FromRow, ToRow, true); }

double TGridDataFeatures::ColumnStdDev(int ACol, int FromRow, int ToRow) {
  const TStatRange range = StatRange(FromRow, ToRow);
  if (range.Count() <= 0) return 0;
  const double avg = ColumnAvg(ACol, FromRow, ToRow);
  double squares = 0;
  for (int r = range.From; r <= range.To; ++r)
    if (const auto v = StatValue(ACol, r, range.Hidden)) squares += (*v - avg) * (*v - avg);
  return std::sqrt(squares / range.Count());
}

int TGridDataFeatures::ColumnDistinctCount(int ACol, int FromRow, int ToRow) {
  const TStatRange range = StatRange(FromRow, ToRow);
  std::set<std::string> texts;
  for (int r = range.From; r <= range.To; ++r) {
    const std::string text = range.Hidden ? g_.GetAllCellText(ACol, r)
                                          : (r >= 0 && r < g_.RowCount() ? g_.GetPlainCell(ACol, r) : std::string());
    texts.insert(AnsiUpperCase(text));
  }
  return static_cast<int>(texts.size());
}

void TGridDataFeatures::AutoSizeColumns(bool AllColumns, int Extra) {
  const int first = AllColumns ? 0 : g_.FixedCols();
  const int last = AllColumns ? g_.ColCount() - 1 : g_.ColCount() - g_.FixedRightCols() - 1;
  const int minWidth = g_.MinColWidth, maxWidth = g_.MaxColWidth;
  const bool limits = minWidth != maxWidth;
  for (int c = first; c <= last; ++c) {
    g_.AutoSizeColumn(c, 0);
    if (Extra == 0) continue;
    int w = g_.ColWidths(c) + Extra;
    if (limits && maxWidth > 0) w = std::min(w, maxWidth);
    if (limits && minWidth > 0) w = std::max(w, minWidth);
    g_.SetColWidths(c, w);
  }
}
