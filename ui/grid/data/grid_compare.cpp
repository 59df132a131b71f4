// Comparing two cells of a column for the sort: the sort style (asked anew for every comparison),
// the automatic style's choice, the conversions of each style (a failed conversion counts as 0)
// and the place of blank cells.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/base/date_parse.h"
#include "platform/base/datetime.h"
#include "platform/base/logical_compare.h"
#include "platform/kernel/collation.h"
#include "ui/core/cell_text.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data/grid_sort_keys.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"
#include "platform/base/sysutils.h"

namespace {

int Sign(double A, double B) { return A > B ? 1 : A < B ? -1 : 0; }

// Brings the compare result down to -1, 0 or 1, since string::compare promises only a sign.
// CompareRowsByIndex negates results, which is then exact.
int ByteCompare(const std::string& A, const std::string& B) {
  const int c = A.compare(B);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Takes out the first occurrence wherever it stands, not just at the start or end: with Part "a",
// "banana" becomes "bnana".
void RemoveFirst(std::string& Text, const std::string& Part) {
  if (Part.empty()) return;
  const std::size_t at = Text.find(Part);
  if (at != std::string::npos) Text.erase(at, Part.size());
}

bool IsNumberKind(int Kind) { return Kind == nkInteger || Kind == nkDecimal || Kind == nkExponent; }

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

using TDateReader = bool (*)(std::string_view, double&);

// Empty and unreadable texts both give 0, so they tie with each other and sort before any date
// with a positive value.
double DateValue(const std::string& Text, TDateReader Read) {
  double v = 0;
  if (Text.empty() || !Read(Text, v)) return 0;
  return v;
}

bool ReadDmy(std::string_view Text, double& Value) { return TryParseShortDate(Text, false, Value); }
bool ReadMdy(std::string_view Text, double& Value) { return TryParseShortDate(Text, true, Value); }

}  // namespace

// The automatic style's date and time tests on the first text (the second must hold the
// separator too).
TSortStyle SortDateOrTimeStyle(const std::string& T1, const std::string& T2, TSortStyle Otherwise) {
  const char ds = FormatSettings.DateSeparator, ts = FormatSettings.TimeSeparator;
  const std::size_t d = T1.find(ds);
  const std::size_t n = T1.size();
  // The lengths fit a two-digit day or month in front: "12/05/24" has 8 characters, "12/05/2024"
  // 10 and "12/05/2024 10:30:00" 19. "5/12/2024" has its separator at 1 and goes on to the time
  // test.
  if (d == 2 && (n == 8 || n == 10 || n == 19)) {
    if (IsDigit(T1[1]) && d + 1 < n && IsDigit(T1[d + 1]) && T2.find(ds) != std::string::npos)
      return T1.find(ts) != std::string::npos ? ssDateTime : ssDate;
    return Otherwise;
  }
  const std::size_t t = T1.find(ts);
  // Accepts one or two characters before the separator, as in "9:30" or "09:30", with a digit on
  // each side of it.
  if ((t == 1 || t == 2) && t + 1 < n && IsDigit(T1[t - 1]) && IsDigit(T1[t + 1]) &&
      T2.find(ts) != std::string::npos)
    return ssTime;
  return Otherwise;
}

// A number text as the sort reads it: "." as decimal separator, the value of the longest valid
// start; false when the text is no number as a whole.
bool ReadSortNumber(std::string_view Text, double& Value) {
  Value = 0;
  // Declared outside the block because Text becomes a view of it and is read until the end.
  std::string swapped;
  const char dec = FormatSettings.DecimalSeparator;
  if (dec != '.') {
    const std::size_t at = Text.find(dec);
    if (at != std::string_view::npos) {
      swapped.assign(Text);
      // Only the first separator is replaced. With "," as separator, "1.234,5" becomes "1.234.5",
      // which reads as 1.234 and returns false because a rest remains.
      swapped[at] = '.';
      Text = swapped;
    }
  }
  const char* b = Text.data();
  const char* e = b + Text.size();
  while (b < e && static_cast<unsigned char>(*b) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(e[-1]) <= ' ') --e;
  // std::from_chars skips no blanks and accepts no leading plus, so both are removed before the
  // call.
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  const auto r = std::from_chars(b, e, Value);
  if (r.ec != std::errc()) {
    Value = 0;
    return false;
  }
  // Value keeps the number read even when this is false: "12 kg" leaves 12, which CompareNumbers
  // still uses if the other text is a number.
  return r.ptr == e;
}

// Strips prefix and suffix from the caller's own strings, so CompareCells makes its blank test on
// the stripped texts: a cell holding just the prefix counts as blank there.
int TGridDataFeatures::CompareNumbers(int ACol, int Row1, int Row2, std::string& T1, std::string& T2,
                                      TSortStyle Style, const std::string& Prefix, const std::string& Suffix) {
  RemoveFirst(T1, Prefix);
  RemoveFirst(T2, Prefix);
  RemoveFirst(T1, Suffix);
  RemoveFirst(T2, Suffix);
  // The financial clean-up works on copies, so that currency and thousands marks don't affect the
  // caller's blank test.
  std::string n1 = T1, n2 = T2;
  if (Style == ssFinancial) {
    for (std::string* t : {&n1, &n2}) {
      const std::string& money = FormatSettings.CurrencyString;
      for (std::size_t at; !money.empty() && (at = t->find(money)) != std::string::npos;) {
        t->erase(at, money.size());
        *t = Trim(*t);
      }
      // With "," between thousands, "1,234.50" becomes "1234.50" before it is read.
      std::erase(*t, FormatSettings.ThousandSeparator);
    }
  }
  double v1 = 0, v2 = 0;
  bool ok1 = ReadSortNumber(n1, v1), ok2 = ReadSortNumber(n2, v2);
  // An empty cell is the number 0.
  if (!ok1 && g_.GetCells(ACol, Row1).empty()) ok1 = true, v1 = 0;
  // The flag matters here, as the value is already 0: an empty cell against "12 kg" compares 0
  // with 12 instead of ending in the tie below.
  if (!ok2 && g_.GetCells(ACol, Row2).empty()) ok2 = true, v2 = 0;
  if (!ok1 && !ok2) return 0;
  return Sign(v1, v2);
}

// Gives the ascending result for a style that ResolveStyle has already settled. Some styles edit
// T1 and T2, others ignore them and read the grid by row.
int TGridDataFeatures::CompareByStyle(int ACol, int Row1, int Row2, std::string& T1, std::string& T2,
                                      TSortStyle Style, const std::string& Prefix, const std::string& Suffix) {
  switch (Style) {
    case ssNumeric:
    case ssFinancial:
      return CompareNumbers(ACol, Row1, Row2, T1, T2, Style, Prefix, Suffix);
    case ssAlphaNoCase:
      return ByteCompare(UpperCase(T1), UpperCase(T2));
    case ssDate:
      RemoveFirst(T1, Prefix), RemoveFirst(T2, Prefix), RemoveFirst(T1, Suffix), RemoveFirst(T2, Suffix);
      return Sign(DateValue(T1, TryStrToDateTime), DateValue(T2, TryStrToDateTime));
    case ssShortDateEU:
      return Sign(DateValue(T1, ReadDmy), DateValue(T2, ReadDmy));
    case ssShortDateUS:
      return Sign(DateValue(T1, ReadMdy), DateValue(T2, ReadMdy));
    case ssDateTime:
      return Sign(DateValue(T1, TryStrToDateTime), DateValue(T2, TryStrToDateTime));
    case ssTime:
      return Sign(DateValue(T1, TryStrToTime), DateValue(T2, TryStrToTime));
    case ssVarDate:
      return Sign(DateValue(T1, VarDateFromStr), DateValue(T2, VarDateFromStr));
    case ssCustom: {
      int res = 0;
      // Without a handler the result stays 0 and all cells tie. A handler's value is passed on as
      // it is, not reduced to -1, 0 or 1.
      if (g_.OnCustomCompare) g_.OnCustomCompare(&g_, T1, T2, res);
      return res;
    }
    case ssRaw: {
      int res = 0;
      if (g_.OnRawCompare) g_.OnRawCompare(&g_, ACol, Row1, Row2, res);
      return res;
    }
    case ssAnsiAlphaCase:
    case ssAnsiAlphaNoCase:
      return CompareLocaleText(T1, T2, Style == ssAnsiAlphaNoCase);
    case ssHTML:
      return ByteCompare(g_.GetPlainCellText(ACol, Row1), g_.GetPlainCellText(ACol, Row2));
    case ssImages:
      return Sign(static_cast<double>(g_.GetGraphicSortValue(ACol, Row1)),
                  static_cast<double>(g_.GetGraphicSortValue(ACol, Row2)));
    case ssCheckBox: {
      bool a = false, b = false;
      g_.GetCheckBoxState(ACol, Row1, a);
      g_.GetCheckBoxState(ACol, Row2, b);
      // Unchecked sorts before checked.
      return a == b ? 0 : (a ? 1 : -1);
    }
    case ssUnicode:
      return CompareLocaleText(DecodeWideCellText(T1), DecodeWideCellText(T2), true);
    case ssNatural: {
      std::u16string a = DecodeWideCellText(T1), b = DecodeWideCellText(T2);
      // Only the first 2047 UTF-16 units count; longer texts that differ after them tie.
      if (a.size() > 2047) a.resize(2047);
      if (b.size() > 2047) b.resize(2047);
      return StrCmpLogicalW(a, b);
    }
    default:
      return ByteCompare(T1, T2);
  }
}

// Turns the automatic and alphanumeric styles into concrete ones for this one pair, so a mixed
// column can use several styles within one sort.
TSortStyle TGridDataFeatures::ResolveStyle(int ACol, int Row1, const std::string& T1, const std::string& T2,
                                           TSortStyle Style) {
  if (Style == ssAutomatic) {
    const TCellType type = g_.GetCellType(ACol, Row1);
    if (type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRowCheckBox ||
        (ACol == 0 && g_.MouseActions()->HotmailRowSelect()))
      return ssCheckBox;
    // Only the first text decides here, while the alphanumeric styles below need a number in both.
    if (IsNumberKind(GetNumberKind(T1))) return ssNumeric;
    return SortDateOrTimeStyle(T1, T2, g_.SortSettings()->IgnoreCase() ? ssAlphaNoCase : ssAlphabetic);
  }
  if (Style == ssAlphaNumeric || Style == ssAlphaNumericNoCase) {
    if (IsNumberKind(GetNumberKind(T1)) && IsNumberKind(GetNumberKind(T2))) return ssNumeric;
    return Style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
  }
  return Style;
}

// The result is in ascending order whatever Descending says; the flag only affects the placing of
// blanks.
int TGridDataFeatures::CompareCells(int ACol, int Row1, int Row2, bool Descending) {
  TSortSettings& sort = *g_.SortSettings();
  TSortStyle style = sort.AutoFormat() ? ssAutomatic : sort.IgnoreCase() ? ssAlphaNoCase : sort.DefaultFormat();
  std::string prefix, suffix;
  g_.DoGetFormat(ACol, style, prefix, suffix);
  // Copies, because the style comparison may strip them.
  std::string t1 = sort.SortOnVirtualCells() ? g_.GetCells(ACol, Row1) : g_.GetPlainCell(ACol, Row1);
  std::string t2 = sort.SortOnVirtualCells() ? g_.GetCells(ACol, Row2) : g_.GetPlainCell(ACol, Row2);
  style = ResolveStyle(ACol, Row1, t1, t2, style);
  int result = CompareByStyle(ACol, Row1, Row2, t1, t2, style, prefix, suffix);
  // Applies when exactly one text is blank, and replaces the style's result. Two blanks keep it.
  if (sort.IgnoreBlanks() && t1.empty() != t2.empty()) {
    // Blanks stay first (blFirst) or last (blLast) in both directions.
    const bool first = sort.BlankPos() == blFirst;
    const int blank1 = first ? -1 : 1;
    result = t1.empty() ? blank1 : -blank1;
    // Cancels the caller's later negation. With blFirst, a blank first row and descending order,
    // -1 becomes 1 here and CompareRowsByIndex turns it back to -1.
    if (Descending) result = -result;
  }
  return result;
}

int TGridDataFeatures::CompareRows(int ACol, int Row1, int Row2) {
  TSortSettings& sort = *g_.SortSettings();
  const bool full = sort.Full();
  // With 5 columns this is 3, so the loop still compares column 4 and then returns.
  const int last = g_.GetAllColCount() - 2;
  for (int col = ACol;; ++col) {
    // An ignored column counts as a tie, so a full sort moves on to the next column.
    const int r = g_.IsIgnoredColumn(col) ? 0 : CompareCells(col, Row1, Row2, sort.Direction() == sdDescending);
    if (r != 0 || !full || col > last) return r;
  }
}

// Compares by the sort list from Position on, each column with its own direction, and applies that
// direction itself, unlike CompareRows.
int TGridDataFeatures::CompareRowsByIndex(int Position, int Row1, int Row2) {
  TSortIndexList& list = *g_.SortIndexes();
  const bool full = g_.SortSettings()->Full();
  for (int p = Position; p < list.Count(); ++p) {
    const int col = list.GetIndex(p);
    const bool descending = !list.IsAscending(p);
    const int r = g_.IsIgnoredColumn(col) ? 0 : CompareCells(col, Row1, Row2, descending);
    if (r != 0) return descending ? -r : r;
    // Without a full sort, only the column at Position decides, even when it ties or is ignored.
    if (!full) return 0;
  }
  return 0;
}
