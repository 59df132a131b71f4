// Keys read once per row for the sorts whose comparisons depend on the cells' texts alone; each
// comparison gives what the grid's cell comparison gives for the same two texts.
#include "ui/grid/data/grid_sort_keys.h"

#include <cmath>
#include <string_view>

#include "platform/base/date_parse.h"
#include "platform/base/datetime.h"
#include "ui/core/cell_text.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

// A NaN is neither greater nor less than anything, so it gives 0 here and ties with every number.
int Sign(double A, double B) { return A > B ? 1 : A < B ? -1 : 0; }

// std::string compares chars as unsigned bytes, so bytes from 0x80 up sort after ASCII. The sign
// is folded to -1, 0 or 1 because the size of compare's result is unspecified.
int ByteCompare(const std::string& A, const std::string& B) {
  const int c = A.compare(B);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool IsNumberKind(int Kind) { return Kind == nkInteger || Kind == nkDecimal || Kind == nkExponent; }

// A style not listed here makes SettingsDecide refuse the column, so a new style stays out until
// CompareByStyle can handle it.
bool FromTexts(TSortStyle Style) {
  switch (Style) {
    case ssAutomatic:
    case ssAlphabetic:
    case ssAlphaNoCase:
    case ssAlphaNumeric:
    case ssAlphaNumericNoCase:
    case ssNumeric:
    case ssDate:
    case ssDateTime:
    case ssTime:
    case ssShortDateEU:
    case ssShortDateUS:
      return true;
    default:
      return false;
  }
}

// The order matters: with automatic format off, ignoring case wins over DefaultFormat, even a
// numeric one. SettingsDecide and the constructor both call this, so the style that was checked is
// the style used.
TSortStyle StartStyle(TSortSettings& Sort) {
  return Sort.AutoFormat() ? ssAutomatic : Sort.IgnoreCase() ? ssAlphaNoCase : Sort.DefaultFormat();
}

// Empty and unreadable texts both give 0 and so tie with each other. The literal 0 is returned on
// failure because Reader may have written to v.
double Read(const std::string& Text, bool (*Reader)(std::string_view, double&)) {
  double v = 0;
  if (Text.empty() || !Reader(Text, v)) return 0;
  return v;
}

}  // namespace

bool TSortKeys::SettingsDecide(TQvStringGrid& Grid, int ACol, bool& CellTypesMatter) {
  TSortSettings& sort = *Grid.SortSettings();
  CellTypesMatter = false;
  // Compare returns 0 for an ignored column without reading a cell, so events and formats cannot
  // matter to it.
  if (Grid.IsIgnoredColumn(ACol)) return true;
  if (Grid.OnGetFormat || Grid.OnCustomCompare || Grid.OnRawCompare) return false;
  if (sort.SortOnVirtualCells() && Grid.OnGetDisplText) return false;
  TSortStyle style = StartStyle(sort);
  if (!FromTexts(style)) return false;
  std::string prefix, suffix;
  const TSortStyle asked = style;
  // DoGetFormat takes style, prefix and suffix by reference; a change to any of them means more
  // than the text shapes the comparison.
  Grid.DoGetFormat(ACol, style, prefix, suffix);
  if (style != asked || !prefix.empty() || !suffix.empty()) return false;
  if (style == ssAutomatic) {
    if (ACol == 0 && Grid.MouseActions()->HotmailRowSelect()) return false;
    CellTypesMatter = true;
  }
  return true;
}

// Settings are copied once, so later changes to them do not reach this object. An ignored column
// gets no slots, which is why Compare and CompactValues must test ignored_ before touching any
// row.
TSortKeys::TSortKeys(TQvStringGrid& Grid, int ACol, int First, int Last) : g_(Grid), col_(ACol), first_(First) {
  TSortSettings& sort = *Grid.SortSettings();
  ignored_ = Grid.IsIgnoredColumn(ACol);
  ignoreCase_ = sort.IgnoreCase();
  ignoreBlanks_ = sort.IgnoreBlanks();
  blanksFirst_ = sort.BlankPos() == blFirst;
  style_ = StartStyle(sort);
  virtualTexts_ = sort.SortOnVirtualCells();
  if (ignored_) return;
  slots_.resize(static_cast<std::size_t>(std::max(0, Last - First + 1)));
}

void TSortKeys::ReadRow(TRowKey& K, int Row) {
  K.text = virtualTexts_ ? g_.GetCells(col_, Row) : g_.GetPlainCell(col_, Row);
  K.numberKind = IsNumberKind(GetNumberKind(K.text));
  K.numberOk = ReadSortNumber(K.text, K.number);
  // Emptiness is judged on the GetCells text even when the key holds the plain text; the extra
  // cell read is spent only on rows that failed as numbers.
  if (!K.numberOk) K.emptyCell = virtualTexts_ ? K.text.empty() : g_.GetCells(col_, Row).empty();
}

double TSortKeys::DateTimeOf(TRowKey& K) {
  // The flag is set after a failed read too, so an unreadable text is parsed only once.
  if (!K.haveDateTime) K.dateTime = Read(K.text, TryStrToDateTime), K.haveDateTime = true;
  return K.dateTime;
}

double TSortKeys::TimeOf(TRowKey& K) {
  if (!K.haveTime) K.time = Read(K.text, TryStrToTime), K.haveTime = true;
  return K.time;
}

// One cached value serves both day and month order. That holds because style_ is fixed for the
// object, so every call passes the same MonthFirst.
double TSortKeys::ShortDateOf(TRowKey& K, bool MonthFirst) {
  if (!K.haveShortDate) {
    double v = 0;
    K.shortDate = !K.text.empty() && TryParseShortDate(K.text, MonthFirst, v) ? v : 0;
    K.haveShortDate = true;
  }
  return K.shortDate;
}

const std::string& TSortKeys::UpperOf(TRowKey& K) {
  if (!K.haveUpper) {
    K.upper = K.text;
    // Only ASCII letters are folded, leaving multibyte characters intact. Folding upwards also
    // puts letters before "_": "a" becomes 0x41, below 0x5F.
    for (char& c : K.upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    K.haveUpper = true;
  }
  return K.upper;
}

int TSortKeys::CompareByStyle(TRowKey& A, TRowKey& B, TSortStyle Style) {
  switch (Style) {
    case ssNumeric: {
      bool ok1 = A.numberOk, ok2 = B.numberOk;
      double v1 = A.number, v2 = B.number;
      // An empty cell is the number 0.
      if (!ok1 && A.emptyCell) ok1 = true, v1 = 0;
      if (!ok2 && B.emptyCell) ok2 = true, v2 = 0;
      // Two non-numbers tie, but one non-number against a number still compares by its valid
      // start: "12abc" against "5" gives Sign(12, 5) = 1.
      if (!ok1 && !ok2) return 0;
      return Sign(v1, v2);
    }
    case ssAlphaNoCase:
      return ByteCompare(UpperOf(A), UpperOf(B));
    case ssDate:
    case ssDateTime:
      return Sign(DateTimeOf(A), DateTimeOf(B));
    case ssTime:
      return Sign(TimeOf(A), TimeOf(B));
    case ssShortDateEU:
    case ssShortDateUS:
      return Sign(ShortDateOf(A, Style == ssShortDateUS), ShortDateOf(B, Style == ssShortDateUS));
    default:
      return ByteCompare(A.text, B.text);
  }
}

int TSortKeys::Compare(int Row1, int Row2, bool Descending) {
  if (ignored_) return 0;
  TRowKey& a = Key(Row1);
  TRowKey& b = Key(Row2);
  TSortStyle style = style_;
  if (style == ssAutomatic) {
    // Row1 alone picks numeric here, so the arguments are not interchangeable: "12" against "abc"
    // compares as numbers, "abc" against "12" does not.
    style = a.numberKind ? ssNumeric : SortDateOrTimeStyle(a.text, b.text, ignoreCase_ ? ssAlphaNoCase : ssAlphabetic);
  } else if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase) {
    style = a.numberKind && b.numberKind ? ssNumeric : style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
  }
  int result = CompareByStyle(a, b, style);
  // Applies only when exactly one text is blank. With blanks first and Descending, a blank Row1
  // gives -1, then 1, so a caller that reverses the result for descending order still gets the
  // blank first.
  if (ignoreBlanks_ && a.text.empty() != b.text.empty()) {
    const int blank1 = blanksFirst_ ? -1 : 1;
    result = a.text.empty() ? blank1 : -blank1;
    if (Descending) result = -result;
  }
  return result;
}

TSortKeys::TValueKind TSortKeys::ValueKind(TRowKey& K) const {
  // A text that fails as a number must not get a value: Compare ties two such texts, while their
  // valid starts could differ.
  const bool number = K.numberOk || K.emptyCell;
  switch (style_) {
    case ssNumeric:
      return number ? TValueKind::Number : TValueKind::None;
    case ssDate:
    case ssDateTime:
      return TValueKind::DateTime;
    case ssTime:
      return TValueKind::Time;
    case ssShortDateEU:
      return TValueKind::ShortDateEU;
    case ssShortDateUS:
      return TValueKind::ShortDateUS;
    case ssAlphaNumeric:
    case ssAlphaNumericNoCase:
      // Requiring number kind of each row guarantees that Compare picks ssNumeric for every pair.
      return K.numberKind && number ? TValueKind::Number : TValueKind::None;
    case ssAutomatic:
      if (K.numberKind) return number ? TValueKind::Number : TValueKind::None;
      // A text of this shape makes the date or time style whenever the other text holds the
      // separator too, as every text of the same kind does.
      switch (SortDateOrTimeStyle(K.text, K.text, ssAlphabetic)) {
        case ssDate:
        case ssDateTime:
          return TValueKind::DateTime;
        case ssTime:
          return TValueKind::Time;
        default:
          return TValueKind::None;
      }
    default:
      return TValueKind::None;
  }
}

double TSortKeys::ValueOf(TRowKey& K, TValueKind Kind) {
  switch (Kind) {
    case TValueKind::Number:
      // An empty cell counts as 0, as in CompareByStyle.
      return K.numberOk ? K.number : 0;
    case TValueKind::DateTime:
      return DateTimeOf(K);
    case TValueKind::Time:
      return TimeOf(K);
    case TValueKind::ShortDateEU:
    case TValueKind::ShortDateUS:
      return ShortDateOf(K, Kind == TValueKind::ShortDateUS);
    default:
      return 0;
  }
}

// Two rows of one kind compare by their numbers alone (Sign), and a blank against a text is
// placed by the sort settings, here by an infinite number; rows of equal numbers (also two
// blanks, or a text whose number is infinite or not a number) are left to Compare.
bool TSortKeys::CompactValues(bool Descending, std::vector<double>& Values) {
  if (ignored_) return false;
  // Matches the sign Compare gives a blank: blanks first with Descending is -1 * -1 = 1, so the
  // blank becomes +infinity.
  const int blankOrder = (blanksFirst_ ? -1 : 1) * (Descending ? -1 : 1);
  const double blank = blankOrder < 0 ? -HUGE_VAL : HUGE_VAL;
  TValueKind kind = TValueKind::None;
  Values.resize(slots_.size());
  // The rows are read here without keeping their keys: only rows of equal numbers need them.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    TRowKey k;
    ReadRow(k, first_ + static_cast<int>(i));
    if (ignoreBlanks_ && k.text.empty()) {
      Values[i] = blank;
      continue;
    }
    const TValueKind rowKind = ValueKind(k);
    // The first non-blank row fixes the kind and a later mismatch gives up, leaving Values partly
    // filled; use it only on true. If all rows are blank the result is true and every pair is a
    // tie.
    if (rowKind == TValueKind::None || (kind != TValueKind::None && rowKind != kind)) return false;
    kind = rowKind;
    Values[i] = ValueOf(k, kind);
  }
  return true;
}

bool TSortKeyColumns::TextsDecide(const std::vector<int>& Columns) {
  std::vector<int> watched;
  for (const int c : Columns) {
    bool cellTypesMatter = false;
    // Settings are checked for every column before any cell type is read, so a refusal here costs
    // no pass over the rows.
    if (!TSortKeys::SettingsDecide(g_, c, cellTypesMatter)) return false;
    if (cellTypesMatter) watched.push_back(c);
  }
  // One pass over the rows for all columns: a row's cells lie together.
  for (int r = first_; !watched.empty() && r <= last_; ++r)
    for (const int c : watched) {
      const TCellType type = g_.GetCellType(c, r);
      if (type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRowCheckBox)
        return false;
    }
  return true;
}

// ACol must not be negative. Growing the vector moves only the pointers, so references returned
// earlier stay valid.
TSortKeys& TSortKeyColumns::Column(int ACol) {
  if (ACol >= static_cast<int>(columns_.size())) columns_.resize(static_cast<std::size_t>(ACol) + 1);
  std::unique_ptr<TSortKeys>& keys = columns_[static_cast<std::size_t>(ACol)];
  if (!keys) keys = std::make_unique<TSortKeys>(g_, ACol, first_, last_);
  return *keys;
}
