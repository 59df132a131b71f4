// The sort's keys read once per row: a column's texts with what the comparisons make of them
// (number, date, time, upper case), so that a sort whose comparisons depend on the texts alone
// compares without reading or converting a cell again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/grid/data_settings.h"

class TQvStringGrid;

// The automatic style's date and time test on the first text (the second must hold the
// separator too): ssDate, ssDateTime, ssTime, or Otherwise.
TSortStyle SortDateOrTimeStyle(const std::string& T1, const std::string& T2, TSortStyle Otherwise);
// A number text as the sort reads it: the decimal separator as ".", the value of the longest
// valid start; false when the text is no number as a whole.
bool ReadSortNumber(std::string_view Text, double& Value);

class TSortKeys {
public:
  // Whether the comparisons of the real column ACol depend on the texts alone as far as the
  // settings tell: no format, text or compare event, no prefix or suffix, and a style read from
  // the texts (alphabetic, numeric, dates and times, automatic). CellTypesMatter: the automatic
  // style, which a check box in one of the column's rows changes.
  static bool SettingsDecide(TQvStringGrid& Grid, int ACol, bool& CellTypesMatter);
  // The keys of rows First..Last, each row's read when a comparison first needs it.
  TSortKeys(TQvStringGrid& Grid, int ACol, int First, int Last);
  // As the grid's cell comparison: -1, 0 or 1, blanks placed by the sort settings; rows are the
  // grid rows the keys were read from.
  int Compare(int Row1, int Row2, bool Descending);
  // One number per row (rows First..Last) whose order is Compare's wherever two numbers differ;
  // rows with equal numbers need Compare itself. True when the column compares numbers, dates or
  // times and every row has one (blanks placed by the sort settings count).
  bool CompactValues(bool Descending, std::vector<double>& Values);

private:
  struct TRowKey {
    std::string text;
    // emptyCell is read only for a text that is no number (the only case that asks for it).
    bool numberKind = false, numberOk = false, emptyCell = false;
    double number = 0;
    // Read on first use.
    bool haveDateTime = false, haveTime = false, haveShortDate = false, haveUpper = false;
    double dateTime = 0, time = 0, shortDate = 0;
    std::string upper;
  };
  TRowKey& Key(int Row) {
    std::uint32_t& slot = slots_[static_cast<std::size_t>(Row - first_)];
    if (slot == 0) {
      if (read_ % BlockSize == 0) blocks_.push_back(std::make_unique<TRowKey[]>(BlockSize));
      ReadRow(blocks_.back()[read_ % BlockSize], Row);
      slot = static_cast<std::uint32_t>(++read_);
    }
    return blocks_[(slot - 1) / BlockSize][(slot - 1) % BlockSize];
  }
  void ReadRow(TRowKey& K, int Row);
  static double DateTimeOf(TRowKey& K);
  static double TimeOf(TRowKey& K);
  static double ShortDateOf(TRowKey& K, bool MonthFirst);
  static const std::string& UpperOf(TRowKey& K);
  int CompareByStyle(TRowKey& A, TRowKey& B, TSortStyle Style);
  // What a row's text is compared as when the comparison starts from it: a number, a date and
  // time, a time of day, a short date (day or month first), or none of these.
  enum class TValueKind { None, Number, DateTime, Time, ShortDateEU, ShortDateUS };
  TValueKind ValueKind(TRowKey& K) const;
  double ValueOf(TRowKey& K, TValueKind Kind);

  TQvStringGrid& g_;
  int col_ = 0, first_ = 0;
  bool virtualTexts_ = false;
  bool ignored_ = false, ignoreCase_ = false, ignoreBlanks_ = false, blanksFirst_ = true;
  TSortStyle style_ = ssAutomatic;
  // Per row the place of its key plus one, 0 while unread: rows that only break ties in a column
  // are few, and only those are read. The keys lie in blocks that stay in place as more come.
  static constexpr std::size_t BlockSize = 1024;
  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<TRowKey[]>> blocks_;
  std::size_t read_ = 0;
};

// The keys of several columns of rows First..Last, each column read when a comparison first
// needs it.
class TSortKeyColumns {
public:
  TSortKeyColumns(TQvStringGrid& Grid, int First, int Last) : g_(Grid), first_(First), last_(Last) {}
  // Whether every listed column's comparisons depend on its texts alone.
  bool TextsDecide(const std::vector<int>& Columns);
  TSortKeys& Column(int ACol);

private:
  TQvStringGrid& g_;
  int first_, last_;
  std::vector<std::unique_ptr<TSortKeys>> columns_;
};
