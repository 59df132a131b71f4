// The date-time picker: a date, a time, or both side by side (the control edits the date and
// hosts a second picker of time kind, its time half, in its right part); a caption label at one
// of fifteen places around it; a null date shown with a format of its own (today while the
// control has the focus, back to the null date when it is left unedited); time limits; and
// events for the check box, the label and the time half.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/stdctrls.h"
#include "ui/controls/combo_box.h"
#include "ui/dropdown/custom_datetime_picker.h"

class TQvToolTip;

// The parts the drop-down date-time picker shows; named apart from the platform picker's kind so
// that both pickers can be used in one source file.
enum TQvDateTimeKind { dkDate, dkTime, dkDateTime };

class TQvDateTimePicker : public TCustomDateTimePicker {
public:
  explicit TQvDateTimePicker(TComponent* AOwner);
  ~TQvDateTimePicker() override;

  // The value; the time half's time is part of it (GetDateTime).
  virtual void SetDateTime(double Value);
  // Copies the time half's time into the control first.
  virtual double GetDateTime();
  // Sets the date and keeps the time of day (to the second).
  virtual void SetDate(double Value);
  double GetDate() const { return TDateTimePicker::DateTime(); }
  double GetTime() const;
  // Only on a date other than 0.
  void SetTime(double Value);

  TQvDateTimeKind Kind() const { return kind_; }
  virtual void SetKind(TQvDateTimeKind Value);
  std::string Format() const { return TDateTimePicker::Format(); }
  void SetFormat(const std::string& Value);
  const std::string& TimeFormat() const { return timeFormat_; }
  void SetTimeFormat(const std::string& Value);
  void SetBorderStyle(TBorderStyle Value) override;
  void SetAutoTab(bool Value) override;
  void SetAutoTabToNext(bool Value) override;
  void SetTabStop(bool Value);
  // With the check box, the time half is usable only while the box is checked.
  void SetChecked(bool Value) override;
  // The end of loading: the normal formats are taken, the time half is made and laid out, an
  // unchecked value disables it, the label is placed.
  void Loaded() override;

  // Time limits of the time half (and of the control in dkTime); equal values: no limit.
  double MinTime() const { return minTime_; }
  void SetMinTime(double Value) { minTime_ = Value; }
  double MaxTime() const { return maxTime_; }
  void SetMaxTime(double Value) { maxTime_ = Value; }
  // While the value equals NullDateDate the control shows NullDateFormat (empty: no null display).
  const std::string& NullDateFormat() const { return nullDateFormat_; }
  void SetNullDateFormat(const std::string& Value);
  double NullDateDate() const { return nullDateDate_; }
  void SetNullDateDate(double Value);

  TQvToolTip* ToolTip() const { return toolTip_; }
  void SetToolTip(TQvToolTip* Value);

  const std::string& LabelCaption() const;
  void SetLabelCaption(const std::string& Value);
  TLabelPosition LabelPosition() const { return labelPosition_; }
  void SetLabelPosition(TLabelPosition Value);
  int LabelMargin() const { return labelMargin_; }
  void SetLabelMargin(int Value);
  bool LabelTransparent() const { return labelTransparent_; }
  void SetLabelTransparent(bool Value);
  bool FocusLabel() const { return focusLabel_; }
  void SetFocusLabel(bool Value);
  bool LabelAlwaysEnabled() const { return labelAlwaysEnabled_; }
  void SetLabelAlwaysEnabled(bool Value);
  TFont& LabelFont() { return labelFont_; }
  void SetLabelFont(const TFont& Value);
  TLabel* Label() const { return label_; }

  // The time half (none outside dkDateTime).
  TCustomDateTimePicker* TimePicker() const { return timePicker_; }
  TWinControl* TimePart() const { return timePicker_; }
  // Negative: the grid's editor keeps the cell's width.
  int MinimumWidth = 0;

  std::string Version() const { return "1.3.6.5"; }
  void SetVersion(const std::string&) {}
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // M the new pixels per inch, D the old.
  void ChangeScale(int M, int D);

  TNotifyEvent OnTimePickerChange;
  TNotifyEvent OnCheckClick;
  TNotifyEvent OnLabelClick;
  TNotifyEvent OnLabelDblClick;

protected:
  void ShiftFocus() override;
  void SaveBeforeDigit() override;
  bool MsgSetDateTime(double Value) override;
  void DoEnter() override;
  void DoExit() override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;
  // DTN_USERSTRING: the typed text read into the notice's value and flags.
  void UserStringNotice(TNMDateTimeString& Notice);
  void Resize() override;
  void EnabledChanged() override;
  void ColorChanged() override;
  void VisibleChanged() override;
  // Placed on a parent: the kind is applied again (a date and time picker gets its time half
  // and its value once more), the check box state is taken and the label follows.
  void ParentChanged() override;
  void FontChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoCheckClick();
  virtual void DoChange();
  virtual void DoClick();
  // The time half's key-press hook; does nothing.
  virtual void TimePickerKeyPress(char& Key);

private:
  void ApplyValue(double Value);
  void MakeTimeHalf();
  void LayoutTimeHalf();
  void TimeHalfChanged();
  void ControlChanged();
  void NullDateCheck();
  void ApplyFormats(const std::string& DateFormat, const std::string& TimeFormat);
  void CheckBoxNotice(const TNMDateTimeChange* Change);
  void MakeLabel();
  void UpdateLabel();
  void PlaceLabel();
  double LabelScale() const;

  TQvDateTimeKind kind_ = dkDateTime;
  std::string timeFormat_;
  int savedYear_ = 0, savedMonth_ = 0, savedDay_ = 0;
  TLabel* label_ = nullptr;
  TFont labelFont_;
  TLabelPosition labelPosition_ = lpLeftTop;
  int labelMargin_ = 4;
  bool labelTransparent_ = false, focusLabel_ = false, labelAlwaysEnabled_ = false;
  std::string nullDateFormat_;
  double nullDateDate_ = 0;
  std::string normalDateFormat_, normalTimeFormat_;
  bool pendingNull_ = false;
  bool lastChecked_ = true;
  double maxTime_ = 0, minTime_ = 0;
  TQvToolTip* toolTip_ = nullptr;
  TCustomDateTimePicker* timePicker_ = nullptr;
  double layoutScale_ = 1.0;
  bool changingHalf_ = false;
};
