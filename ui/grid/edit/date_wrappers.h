// The date picker editor of the string grid (dates, dates with up-down arrows, times): field
// advance after a typed field, Enter finishing the field being typed, and the cell's text read as
// the picker's value within its date range.
#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/date_picker.h"
#include "ui/grid/edit/wrapper_grid.h"

class TGridDatePicker : public TGridEditorOf<TQsgDateTimePicker> {
public:
  explicit TGridDatePicker(TComponent* AOwner);
  bool Weeknumbers = false;
  bool ShowToday = true;
  bool ShowTodayCircle = true;
  // The calendar is open (as the picker's own notices reported).
  bool CalendarDropped() const { return dropped_; }

  // A date (days since 30 December 1899) held within MinDate..MaxDate; a bound of 0 is no bound.
  static double ClampToRange(double Value, double MinDate, double MaxDate);
  // A cell's date outside MinDate..MaxDate (a bound of 0 is no bound) opens one day inside the
  // range: a date after MaxDate on the day before it, one before MinDate on the day after it. A
  // date on a bound stays as it is.
  static double OpeningDate(double Value, double MinDate, double MaxDate);
  // Shows a cell's text as the picker's date: a text that reads as a date (and time) within the
  // range, a date outside the range one day inside it (OpeningDate); an empty text the current
  // date held within the range; a text that does not read the current date and time.
  void LoadCellDate(const std::string& Text);
  // Shows a cell's text in the picker as Esc does: a time for a time picker, else a date; the
  // current date and time when the text does not read.
  void LoadCellText(const std::string& Text);
  // After a typed digit: moves to the next field when the digit completed one.
  virtual void DoShiftFocus();

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WndProc(TMessage& Message) override;

private:
  struct TParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
  };
  TParts Parts() const;
  bool dropped_ = false;
  TParts saved_;
};

// A date and an optional time after it ("date time", parted by blanks) under the regional
// settings; false when it does not read.
bool TryTextToDateTime(const std::string& Text, double& Value);
