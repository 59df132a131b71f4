#include "ui/dropdown/datetime_picker.h"

#include <cmath>

TQvDateTimePicker::TQvDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {}

void TQvDateTimePicker::SetDate(double Value) {
  const double timeOfDay = dateTime_ - std::floor(dateTime_);
  dateTime_ = std::floor(Value) + timeOfDay;
}

void TQvDateTimePicker::DoExit() {
  pendingEmptyDate_ = false;
  TWinControl::DoExit();
}
