// The sort's keys read once per row: a column's texts with what the comparisons make of them
// (number, date, time, upper case), so that a sort whose comparisons depend on the texts alone
// compares without reading or converting a cell again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/grid/data_settings.h"

class TQvStringGrid;

// The automatic style's date and time test on the first text (the second must hold the
// separator too): ssDate, ssDateTime, ssTime, or Otherwise.
TSortStyle SortDateOrTimeStyle(const std::string& T1, const std::string& T2, TSortStyle Otherwise);
// A number text as the sort reads it: the decimal separator as ".", the value of the longest
// valid start; false when the text is no number as a whole.
bool ReadSortNumber(std::string Text, double& Value);

class TSortKeys {
public:
  // Whether the comparisons of the real column ACol over rows First..Last depend on the texts
  // alone: no format, text or compare event, no prefix or suffix, no check box, and a style read
  // from the texts (alphabetic, numeric, dates and times, automatic).
  static bool TextsDecide(TQvStringGrid& Grid, int ACol, int First, int Last);
  // Reads the keys of rows First..Last.
  TSortKeys(TQvStringGrid& Grid, int ACol, int First, int Last);
  // As the grid's cell comparison: -1, 0 or 1, blanks placed by the sort settings; rows are the
  // grid rows the keys were read from.
  int Compare(int Row1, int Row2, bool Descending);

private:
  struct TRowKey {
    std::string text;
    bool numberKind = false, numberOk = false, emptyCell = false;
    double number = 0;
    // Read on first use.
    bool haveDateTime = false, haveTime = false, haveShortDate = false, haveUpper = false;
    double dateTime = 0, time = 0, shortDate = 0;
    std::string upper;
  };
  TRowKey& Key(int Row) { return keys_[static_cast<std::size_t>(Row - first_)]; }
  static double DateTimeOf(TRowKey& K);
  static double TimeOf(TRowKey& K);
  static double ShortDateOf(TRowKey& K, bool MonthFirst);
  static const std::string& UpperOf(TRowKey& K);
  int CompareByStyle(TRowKey& A, TRowKey& B, TSortStyle Style);

  int first_ = 0;
  bool ignored_ = false, ignoreCase_ = false, ignoreBlanks_ = false, blanksFirst_ = true;
  TSortStyle style_ = ssAutomatic;
  std::vector<TRowKey> keys_;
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
