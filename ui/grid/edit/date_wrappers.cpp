// The date picker editor of the string grid.
#include "ui/grid/edit/date_wrappers.h"

#include <cmath>

#include "platform/base/date_values.h"
#include "ui/controls/date_texts.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

// Splits at the first space after the date, so the date itself may not contain one, while the time
// may ("10:30 AM"). The result is whole days plus a day fraction: 10:30 adds 0.4375. A missing
// time counts as midnight. Value is written only on success.
bool TryTextToDateTime(const std::string& Text, double& Value) {
  const std::size_t a = Text.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  const std::size_t b = Text.find(' ', a);
  double date = 0;
  if (!TryTextToDate(Text.substr(a, b == std::string::npos ? std::string::npos : b - a), date)) return false;
  double time = 0;
  if (b != std::string::npos) {
    const std::size_t t = Text.find_first_not_of(' ', b);
    if (t != std::string::npos && !TryTextToTime(Text.substr(t), time)) return false;
  }
  Value = date + time;
  return true;
}

TGridDatePicker::TGridDatePicker(TComponent* AOwner) : TGridEditorOf(AOwner) {}

// A bound of 0 means none. With a maximum of 100, 105 becomes 100; OpeningDate gives 99 for the
// same input.
double TGridDatePicker::ClampToRange(double Value, double MinDate, double MaxDate) {
  if (MaxDate != 0 && Value > MaxDate) return MaxDate;
  if (MinDate != 0 && Value < MinDate) return MinDate;
  return Value;
}

double TGridDatePicker::OpeningDate(double Value, double MinDate, double MaxDate) {
  if (MaxDate != 0 && Value > MaxDate) Value = MaxDate - 1;
  if (MinDate != 0 && Value < MinDate) Value = MinDate + 1;
  return Value;
}

void TGridDatePicker::LoadCellDate(const std::string& Text) {
  const double now = NowValue();
  double value = now;
  if (Text.find_first_not_of(' ') != std::string::npos) {
    if (!TryTextToDateTime(Text, value)) value = now;
    else value = OpeningDate(value, MinDate(), MaxDate());
  } else if (MaxDate() != 0 && MaxDate() < now) {
    value = MaxDate();
  } else if (MinDate() != 0 && now < MinDate()) {
    value = MinDate();
  }
  SetDate(value);
}

void TGridDatePicker::LoadCellText(const std::string& Text) {
  double v = 0;
  // A time is not held to the date bounds. Text that cannot be read falls back to the present
  // moment, which for dates is clamped too.
  if (Kind() == dtkTime) {
    if (TryTextToTime(Text, v)) SetTime(v);
    else SetDateTime(NowValue());
  } else if (TryTextToDate(Text, v)) {
    SetDate(ClampToRange(v, MinDate(), MaxDate()));
  } else {
    SetDateTime(ClampToRange(NowValue(), MinDate(), MaxDate()));
  }
}

TGridDatePicker::TParts TGridDatePicker::Parts() const {
  TParts p;
  const double v = DateTime();
  DecodeDate(v, p.Year, p.Month, p.Day);
  // Only the day fraction holds the time: 45000.75 leaves 0.75, which is 18:00.
  DecodeTime(v - std::floor(v), p.Hour, p.Min, p.Sec, p.MSec);
  return p;
}

void TGridDatePicker::DoShiftFocus() {
  const TParts now = Parts();
  bool move = false;
  if (Kind() == dtkTime) {
    move = now.Hour != saved_.Hour || now.Min != saved_.Min || now.Sec != saved_.Sec;
  } else if (!Format().empty()) {
    const bool day = now.Day != saved_.Day, month = now.Month != saved_.Month, year = now.Year != saved_.Year;
    bool lastChanged = false;
    // The format's last letter names the last part, after which there is nowhere to move. With
    // "dd/MM/yyyy" a changed day or month moves on, a changed year does not.
    switch (Format().back()) {
      case 'D':
      case 'd': lastChanged = day; break;
      case 'M':
      case 'm': lastChanged = month; break;
      case 'Y':
      case 'y': lastChanged = year; break;
      default: break;
    }
    move = (day || month || year) && !lastChanged;
  } else {
    move = now.Day != saved_.Day || now.Month != saved_.Month;
  }
  if (move) PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT, 0);
}

void TGridDatePicker::KeyPress(char& Key) {
  if (Key >= '0' && Key <= '9') {
    // The parts are saved before the picker takes the digit. The check is posted, not called, so
    // DoShiftFocus compares them after the digit's own messages have been handled.
    saved_ = Parts();
    TQsgDateTimePicker::KeyPress(Key);
    PostMessage(Handle(), GridMessages().DatePickerShiftFocus, 0, 0);
  } else {
    TQsgDateTimePicker::KeyPress(Key);
  }
  grid_.FireKeyPress(&grid_.Grid(), Key);
}

void TGridDatePicker::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END})) {
    TQsgDateTimePicker::KeyDown(Key, Shift);
    return;
  }
  TQvStringGrid& g = grid_.Grid();
  if (Key == VK_ESCAPE) LoadCellText(g.GetCurrentCellText());
  if (Key == VK_RETURN) {
    // Moving right makes the picker take over the part still being typed. Perform runs at once, so
    // the Text() read below already includes those digits.
    Perform(WM_KEYDOWN, VK_RIGHT, 0);
    Perform(WM_KEYUP, VK_RIGHT, 0);
    if (!grid_.WriteAndValidate(Text())) {
      LoadCellText(grid_.ValidatedValue());
      Repaint();
      Key = 0;
      grid_.SetValidationFailed(true);
      return;
    }
    LoadCellText(g.GetCurrentCellText());
  }
  // A true result means the Tab is dealt with. The callback lets the grid helper put a value back
  // into the picker.
  if (Key == VK_TAB && grid_.WantsTab() && grid_.TabFromEditor(Key, Shift, Text(), [this](const std::string& V) {
        LoadCellText(V);
        Repaint();
      }))
    return;
  // While the calendar is open the key stays with the picker and the grid does not move.
  if (dropped_) return;
  grid_.HandBack(Key, Shift);
  // The grid took the key: it goes no further (not on to the grid's window a second time).
  Key = 0;
}

void TGridDatePicker::WndProc(TMessage& Message) {
  if (Message.Msg == CM_WANTSPECIALKEY) {
    TQsgDateTimePicker::WndProc(Message);
    const auto key = static_cast<std::uint16_t>(Message.WParam);
    if (key == VK_RETURN || key == VK_ESCAPE || (key == VK_TAB && grid_.WantsTab())) Message.Result = 1;
    return;
  }
  if (Message.Msg == CN_NOTIFY) {
    const auto* hdr = reinterpret_cast<const TNMHdr*>(Message.LParam);
    // dropped_ follows the picker's open and close notices; KeyDown relies on it.
    if (hdr != nullptr && hdr->code == DTN_DROPDOWN) dropped_ = true;
    else if (hdr != nullptr && hdr->code == DTN_CLOSEUP) dropped_ = false;
    TQsgDateTimePicker::WndProc(Message);
    Message.Result = 0;
    return;
  }
  TQsgDateTimePicker::WndProc(Message);
  // The message number is compared with 0 as well, since an unset one would otherwise match the
  // null message.
  if (Message.Msg == GridMessages().DatePickerShiftFocus && Message.Msg != 0) DoShiftFocus();
}
