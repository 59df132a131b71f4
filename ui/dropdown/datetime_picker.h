// The drop-down date-time picker.
#pragma once

#include "platform/base/persistent.h"
#include "platform/gui/controls.h"

// The parts the drop-down date-time picker shows; named apart from the platform picker's kind so
// that both pickers can be used in one source file.
enum TQvDateTimeKind { dkDate, dkTime, dkDateTime };

class TQvDateTimePicker : public TWinControl {
public:
  explicit TQvDateTimePicker(TComponent* AOwner);
  double DateTime() const { return dateTime_; }
  virtual void SetDateTime(double Value) { dateTime_ = Value; }
  // The value, with the time of day taken from the time part.
  virtual double GetDateTime() const { return dateTime_; }
  // Sets the date and keeps the time of day.
  virtual void SetDate(double Value);
  TQvDateTimeKind Kind() const { return kind_; }
  virtual void SetKind(TQvDateTimeKind Value) { kind_ = Value; }
  TBorderStyle BorderStyle = bsSingle;
  int MinimumWidth = 0;
  bool Checked = true;
  bool AutoTab = false;
  // Tab and Shift+Tab move between the date part and the time part.
  bool TabBetweenParts = false;
  TWinControl* TimePart() const { return timePart_; }
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnChange;

protected:
  void DoExit() override;

private:
  double dateTime_ = 0;
  TQvDateTimeKind kind_ = dkDateTime;
  TWinControl* timePart_ = nullptr;
  bool pendingEmptyDate_ = false;
};
