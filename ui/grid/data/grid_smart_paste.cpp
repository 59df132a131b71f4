// The smart paste: a pasted value fills a larger selection, two values start a series of dates,
// times, floats or integers along a single column or row, texts repeat, and a pasted row or
// column is pasted again down or across the selection.
#include <algorithm>
#include <cmath>

#include "platform/base/date_parse.h"
#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// A date value in the short date format, a time value in the long time format.
std::string FormatDateValue(double Value, bool AsDate) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDate(Value, y, m, d);
  DecodeTime(Value, h, n, s, ms);
  const std::string& pattern = AsDate ? FormatSettings.ShortDateFormat : FormatSettings.LongTimeFormat;
  return FillDatePattern(pattern, y, m, d, h, n, s);
}

bool LooksLikeDateOrTime(const std::string& T) {
  const char sep = FormatSettings.DateSeparator;
  // The search starts at the second character, so a leading separator does not count: with '-' as
  // the separator, "-5-3" has one left and is no date, while "1-2-2024" has two.
  const std::size_t first = T.size() > 1 ? T.find(sep, 1) : std::string::npos;
  const bool date = first != std::string::npos && T.find(sep, first + 1) != std::string::npos;
  return date || T.find(FormatSettings.TimeSeparator) != std::string::npos;
}

double AddMonths(double Date, int Months) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Date, y, m, d);
  // Months counted from year 0, with January as 0, let the sum carry into the year: November 2024
  // plus 3 is 24298 + 3 = 24301, which gives 2025 and month 2.
  int total = y * 12 + (m - 1) + Months;
  y = total / 12;
  m = total % 12 + 1;
  // A day the target month lacks becomes its last day, so 31 January plus one month stays in
  // February.
  d = std::min(d, DaysInMonth(y, m));
  double out = 0;
  if (!TryEncodeDate(y, m, d, out)) return Date;
  return out + (Date - std::floor(Date));
}

}  // namespace

void TGridDataFeatures::SmartFillOneValue(const TGridRect& Sel) {
  TQvStringGrid& g = g_;
  const bool always = g.Navigation()->AllowClipboardAlways();
  const int topReal = g.DisplToRealCol(Sel.Left);
  std::string value = g.GetPlainCell(topReal, Sel.Top);
  // The value of such a check box comes from its state, as the text that stands for true or false,
  // not from the plain cell text.
  if (IsCheckBoxCell(topReal, Sel.Top) && !IsDataCheckBoxCell(topReal, Sel.Top)) {
    bool checked = false;
    g.GetCheckBoxState(topReal, Sel.Top, checked);
    if (checked) g.GetCheckTrue(topReal, Sel.Top, value);
    else g.GetCheckFalse(topReal, Sel.Top, value);
  }
  for (int r = Sel.Top; r <= Sel.Bottom; ++r)
    for (int c = Sel.Left; c <= Sel.Right; ++c) {
      if (c == Sel.Left && r == Sel.Top) continue;
      if (!always && !IsCellEditableForPaste(g.DisplToRealCol(c), r)) continue;
      std::string v = value;
      if (!OfferPastedCell(c, r, v)) continue;
      WriteCellWithUndo(c, r, v);
      ReportPastedCell(c, r, v);
      if (g.ShowModified()->Enabled()) g.SetRowModified(g.DisplToRealRow(r), true);
    }
}

// Two values start a series; false for texts, which are repeated instead.
bool TGridDataFeatures::SmartFillSeries(const TGridRect& Sel, int Period) {
  TQvStringGrid& g = g_;
  const bool column = Sel.Left == Sel.Right;
  const std::string a = g.GetPlainCell(g.DisplToRealCol(Sel.Left), Sel.Top);
  const std::string b = column ? g.GetPlainCell(g.DisplToRealCol(Sel.Left), Sel.Top + 1)
                               : g.GetPlainCell(g.DisplToRealCol(Sel.Left + 1), Sel.Top);
  const bool always = g.Navigation()->AllowClipboardAlways();
  // value(i) for the i-th cell; false ends the series.
  std::function<bool(int, std::string&)> value;
  double da = 0, db = 0;
  int ia = 0, ib = 0;
  if (LooksLikeDateOrTime(a) && LooksLikeDateOrTime(b)) {
    if (!TryStrToDateTime(a, da) || !TryStrToDateTime(b, db)) return true;
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(da, y1, m1, d1);
    DecodeDate(db, y2, m2, d2);
    const bool asDate = a.find(FormatSettings.DateSeparator) != std::string::npos;
    const bool sameTime = std::fabs((da - std::floor(da)) - (db - std::floor(db))) < 1e-9;
    // Captured by copy: the lambda runs after this block's locals are gone.
    value = [=](int i, std::string& out) {
      double v;
      // The step follows the calendar unit that differs: 3 and 5 March go on with 7 March, 31
      // January and 31 March with 31 May. Counting from da each time keeps a day cut short in one
      // month from shortening the later ones. Other pairs, such as 08:00 and 08:30, add the plain
      // difference.
      if (sameTime && y1 == y2 && m1 == m2) v = da + double(i) * (d2 - d1);
      else if (sameTime && d1 == d2 && m1 == m2) v = AddMonths(da, 12 * i * (y2 - y1));
      else if (sameTime && d1 == d2 && y1 == y2) v = AddMonths(da, i * (m2 - m1));
      else v = da + i * (db - da);
      out = FormatDateValue(v, asDate);
      return true;
    };
  } else if (a.find(FormatSettings.DecimalSeparator) != std::string::npos ||
             b.find(FormatSettings.DecimalSeparator) != std::string::npos) {
    if (!TryStrToFloat(a, da) || !TryStrToFloat(b, db)) return true;
    const std::string format = g.FloatFormat;
    value = [=](int i, std::string& out) {
      out = Format(format, {da + i * (db - da)});
      return true;
    };
  } else if (TryStrToInt(a, ia) && TryStrToInt(b, ib)) {
    value = [=](int i, std::string& out) {
      // The 64-bit sum avoids int overflow: 2147483646 and 2147483647 go on with 2147483648.
      out = std::to_string((long long)ia + (long long)i * ((long long)ib - ia));
      return true;
    };
  } else {
    // Texts: each cell from Period places after the start takes the text Period places before
    // it, so the pasted values repeat in order.
    const int period = std::max(1, Period);
    const int length = column ? Sel.Bottom - Sel.Top + 1 : Sel.Right - Sel.Left + 1;
    // Going forward matters, since the source is read back from the grid: with period 2 the cell
    // at 4 copies the one at 2, itself just copied from 0. A cell left alone or given another text
    // hands that text on.
    for (int i = period; i < length; ++i) {
      const int c = column ? Sel.Left : Sel.Left + i, r = column ? Sel.Top + i : Sel.Top;
      const int sc = column ? Sel.Left : Sel.Left + i - period, sr = column ? Sel.Top + i - period : Sel.Top;
      if (!always && !IsCellEditableForPaste(g.DisplToRealCol(c), r)) continue;
      std::string v = g.GetPlainCell(g.DisplToRealCol(sc), sr);
      if (!OfferPastedCell(c, r, v)) continue;
      WriteCellWithUndo(c, r, v);
      ReportPastedCell(c, r, v);
      if (g.ShowModified()->Enabled()) g.SetRowModified(g.DisplToRealRow(r), true);
    }
    // False lets SmartPaste go on to its own closing reports.
    return false;
  }
  // Along a single column or row, i is the distance from the first cell. It advances in the loop
  // header, so a skipped cell still uses up its step and the later values keep their places.
  int i = 0;
  for (int c = Sel.Left; c <= Sel.Right; ++c)
    for (int r = Sel.Top; r <= Sel.Bottom; ++r, ++i) {
      std::string v;
      if (!value(i, v)) return true;
      if (!always && !IsCellEditableForPaste(g.DisplToRealCol(c), r)) continue;
      // The first cell is rewritten with its computed value, but neither offered nor reported.
      const bool first = c == Sel.Left && r == Sel.Top;
      if (!first && !OfferPastedCell(c, r, v)) continue;
      WriteCellWithUndo(c, r, v);
      if (!first) ReportPastedCell(c, r, v);
    }
  // True makes SmartPaste return at once, so the changed range is reported here.
  ReportChanged(g.DisplToRealCol(Sel.Left), Sel.Top, g.DisplToRealCol(Sel.Right), Sel.Bottom);
  return true;
}

void TGridDataFeatures::SmartFillDownAndRight(const TGridRect& Sel, int Cols, int Rows) {
  TQvStringGrid& g = g_;
  int cols = 0, rows = 0;
  // The first row or column already holds the paste, so the repeats start one further on. A paste
  // of several rows and several columns is not repeated.
  if (Rows == 1) {
    for (int r = Sel.Top + 1; r <= Sel.Bottom; ++r) {
      g.SetCurrentRow(r);
      PasteAt(Sel.Left, r, cols, rows);
    }
    g.SetSelection(Sel);
  } else if (Cols == 1) {
    for (int c = Sel.Left + 1; c <= Sel.Right; ++c) {
      g.SetCurrentCol(c);
      PasteAt(c, Sel.Top, cols, rows);
    }
    g.SetSelection(Sel);
  }
}

void TGridDataFeatures::SmartPaste(const TGridRect& Sel, int Count, int Cols, int Rows) {
  TQvStringGrid& g = g_;
  const int cells = (Sel.Right - Sel.Left + 1) * (Sel.Bottom - Sel.Top + 1);
  // Only a selection larger than the paste is filled: one row of 3 values on a block 3 wide and 4
  // high gives 3 < 12, and the row is pasted again on the 3 rows below.
  if (Count < cells) {
    BeforePaste();
    const bool column = Sel.Left == Sel.Right, line = column || Sel.Top == Sel.Bottom;
    if (Count == 1) {
      SmartFillOneValue(Sel);
    } else if (Count > 1 && line) {
      // Two values or more: the values along the column or row start a series or repeat.
      AfterPaste();
      if (SmartFillSeries(Sel, column ? Rows : Cols)) return;
    }
    if (Sel.Left != Sel.Right && Sel.Top != Sel.Bottom) SmartFillDownAndRight(Sel, Cols, Rows);
  }
  ReportChanged(g.DisplToRealCol(Sel.Left), Sel.Top, g.DisplToRealCol(Sel.Right), Sel.Bottom);
  if (g.OnClipboardPasteDone) g.OnClipboardPasteDone(&g, Sel);
  g.CalcFooter(-1);
}
