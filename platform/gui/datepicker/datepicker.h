// The date-time picker: a date or a time in fields that the keyboard edits one by one (digits
// type into the current field, Up and Down step it, Left and Right move between fields), with a
// calendar that drops down (the button, F4 or Alt+Down) in the combo-box mode, or arrows that
// step the current field in the up-down mode. An optional check box in front says whether there
// is a value at all. MinDate and MaxDate bound the date: the user cannot leave the range and the
// program gets EDateTimeError when it tries. Values are the framework's floating date values
// (days since 30 December 1899, the time of day as the fraction).
//
// The picker reports to its parent with WM_NOTIFY (LParam a TNMHdr*, for DTN_DATETIMECHANGE a
// TNMDateTimeChange*) and to itself with CN_NOTIFY, which fires OnChange, OnDropDown and
// OnCloseUp; the program setting a value reports nothing. A date chosen in the calendar reports
// DTN_DATETIMECHANGE before DTN_CLOSEUP.
#pragma once

#include <functional>
#include <string>

#include "platform/base/exception.h"
#include "platform/gui/controls.h"

class QWidget;
class PickerWidget;

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };
enum TDTDateFormat { dfShort, dfLong };

// Notices of the picker (TNMHdr::code).
constexpr int DTN_CLOSEUP = -753;
constexpr int DTN_DROPDOWN = -754;
constexpr int DTN_DATETIMECHANGE = -759;
// TNMDateTimeChange::Flags.
constexpr unsigned GDT_VALID = 0;
constexpr unsigned GDT_NONE = 1;
// The text typed into the picker's text line (ParseInput), to be read into a value.
constexpr int DTN_USERSTRING = -758;
constexpr unsigned GDT_ERROR = static_cast<unsigned>(-1);
// A control's own notices, reflected to it after its parent saw them.
constexpr UINT CN_NOTIFY = 0xBC00 + WM_NOTIFY;

struct TNMDateTimeChange {
  TNMHdr hdr;
  unsigned Flags = GDT_VALID;  // GDT_NONE: the check box is off
  double DateTime = 0;
};

// DTN_USERSTRING: the typed text; the handlers set the value and the flags (GDT_VALID takes the
// value, GDT_NONE clears the check box, GDT_ERROR keeps the value as it was).
struct TNMDateTimeString {
  TNMHdr hdr;
  std::string UserString;
  double DateTime = 0;
  unsigned Flags = GDT_ERROR;
};

// Reads a typed text: DateAndTime comes in as the picker's value; AllowChange (preset true) false
// keeps the value as it was.
using TDTParseInputEvent =
    std::function<void(TObject* Sender, const std::string& UserString, double& DateAndTime, bool& AllowChange)>;

class EDateTimeError : public Exception {
public:
  using Exception::Exception;
};

class TDateTimePicker : public TWinControl {
public:
  explicit TDateTimePicker(TComponent* AOwner);
  ~TDateTimePicker() override;

  TDateTimeKind Kind() const { return kind_; }
  void SetKind(TDateTimeKind Value);
  TDTDateMode DateMode() const { return dateMode_; }
  void SetDateMode(TDTDateMode Value);
  // Without a Format: the short or long date format of FormatSettings (dtkDate), the long time
  // format (dtkTime).
  TDTDateFormat DateFormat() const { return dateFormat_; }
  void SetDateFormat(TDTDateFormat Value);
  // The picker's own format: d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy, h hh (12 hours), H HH,
  // m mm, s ss, t tt (AM/PM), text between single quotes; empty uses DateFormat.
  const std::string& Format() const { return format_; }
  void SetFormat(const std::string& Value);

  double DateTime() const;
  // Raises EDateTimeError when the date lies outside MinDate and MaxDate.
  void SetDateTime(double Value);
  // The date part (its time of day kept) and the time of day (its date kept).
  double Date() const;
  void SetDate(double Value);
  double Time() const;
  void SetTime(double Value);
  // 0: no bound. A bound that excludes the value moves the value to it; MinDate above MaxDate
  // raises EDateTimeError.
  double MinDate() const { return minDate_; }
  void SetMinDate(double Value);
  double MaxDate() const { return maxDate_; }
  void SetMaxDate(double Value);

  bool ShowCheckbox() const { return showCheckbox_; }
  void SetShowCheckbox(bool Value);
  // Off: the picker holds no value (its fields are greyed and take no keys; Space checks it).
  bool Checked() const { return checked_; }
  virtual void SetChecked(bool Value);

  // Free text: with ParseInput on, F2 opens a line over the fields holding the shown text; Enter
  // or the focus leaving it reports the text (DTN_USERSTRING) and takes the value its handlers
  // give; Esc drops it.
  bool ParseInput() const { return parseInput_; }
  void SetParseInput(bool Value);
  bool EditingText() const;
  // Opens the text line (as F2 does); false when ParseInput is off or there is no value.
  bool BeginTextInput();
  // Closes the text line: Accept reports its text, else it is dropped.
  void EndTextInput(bool Accept);
  TDTParseInputEvent OnUserInput;

  bool DroppedDown() const { return droppedDown_; }
  // Opens or closes the calendar (combo-box mode, date kind only).
  void DropDown();
  void CloseUp();

  // The text the picker shows.
  std::string Text() const;
  // Selects the first field (as a click on the left end of the fields does).
  void SelectFirstField();
  // The index of the selected field, 0 the first.
  int SelectedField() const;

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

  bool CustomPainted() const override { return false; }

  // --- platform internals
  QWidget* CalendarWindow() const;
  void ChooseCalendarDate(int Year, int Month, int Day);

protected:
  // Shows a value already checked against the limits (the value setter's last step).
  virtual bool MsgSetDateTime(double Value);
  void WndProc(TMessage& Message) override;
  void KeyPress(char& Key) override;
  void FontChanged() override;
  void ColorChanged() override;

private:
  friend class PickerWidget;
  PickerWidget* Picker() const;
  void ApplyKind();
  void ApplyFormat();
  void ApplyRange();
  void ApplyChecked();
  void Notify(int Code);
  void UserChanged();
  void PopupHidden();
  void ShowValue(double Value);
  void CheckRange(double Value) const;
  void TakeUserString(const TNMDateTimeString& Notice);
  // F2, F4, Alt+Up/Down and the field moves, after the key handlers left the key standing.
  void PickerKeyDown(std::uint16_t& Key, TShiftState Shift);

  TDateTimeKind kind_ = dtkDate;
  TDTDateMode dateMode_ = dmComboBox;
  TDTDateFormat dateFormat_ = dfShort;
  std::string format_;
  double minDate_ = 0;
  double maxDate_ = 0;
  bool showCheckbox_ = false;
  bool checked_ = true;
  bool droppedDown_ = false;
  bool parseInput_ = false;
  bool endingText_ = false;
  int settingValue_ = 0;
  QWidget* popup_ = nullptr;
  class QLineEdit* textLine_ = nullptr;
};

// The picker's format as a format of the window system's date-time edit; and the same for a
// format of FormatSettings (d, m or M for months, n for minutes, h, s, y, AMPM, "/" and ":" for
// the separators, quoted text).
std::string PickerFormatToQt(const std::string& Format);
std::string SettingsFormatToQt(const std::string& Format);
