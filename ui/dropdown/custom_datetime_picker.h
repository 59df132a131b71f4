// The date-time picker's first layer over the platform picker: automatic tabbing from field to
// field (and on to the next control) while digits are typed, a one-colour frame, the hot state
// of the drop-down button zone, and the Tab rule of an editor inside a grid cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/datepicker/datepicker.h"

// The message a picker posts to itself after each digit typed with AutoTab ("DTPShiftFocus").
UINT DatePickerShiftFocusMessage();

class TPaintOverlay;

class TCustomDateTimePicker : public TDateTimePicker {
public:
  explicit TCustomDateTimePicker(TComponent* AOwner);
  ~TCustomDateTimePicker() override;

  TBorderStyle BorderStyle() const { return borderStyle_; }
  virtual void SetBorderStyle(TBorderStyle Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  // Off (after creation): a flat frame of one colour instead of the sunken one (the parent's
  // colour without a border style, else the themed frame colour or BorderColor).
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  // The flat frame's lines, on a canvas of the control's size.
  void PaintFlatFrame(TCanvas& ACanvas);
  // The drop-down button zone at the right edge.
  int ButtonWidth() const { return buttonWidth_; }
  bool ButtonHot() const { return buttonHot_; }
  // Moves on to the next field (or control) once a field is typed in full.
  bool AutoTab() const { return autoTab_; }
  virtual void SetAutoTab(bool Value) { autoTab_ = Value; }
  // For the time kind: after the last field the focus leaves the control.
  bool AutoTabToNext() const { return autoTabToNext_; }
  virtual void SetAutoTabToNext(bool Value) { autoTabToNext_ = Value; }
  // This picker is the time half of a date-and-time picker.
  bool IsTimeHalf = false;
  // The Tab rule of a grid cell editor: Tab leaving the time half forward and Shift+Tab leaving
  // the date half backward reach the key handlers instead of moving the focus.
  bool CaptureEndTabs = false;

protected:
  // Runs when the posted shift-focus message arrives after a digit.
  virtual void ShiftFocus();
  // Remembers what the digit may change before the platform picker takes it.
  virtual void SaveBeforeDigit();
  void KeyPress(char& Key) override;
  void WndProc(TMessage& Message) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  // Hands the focus to the next control of the form.
  void SelectNextField();
  void PostRight();
  // Digits typed since the control got the focus: one buffer cleared after two digits, one after
  // four.
  std::string twoDigits_;
  std::string fourDigits_;

private:
  void SetButtonHot(bool Value);

  TBorderStyle borderStyle_ = bsNone;
  TColor borderColor_ = clNone;
  int buttonWidth_ = 0;
  bool buttonHot_ = false;
  bool autoTab_ = false;
  bool autoTabToNext_ = true;
  bool ctl3D_ = true;
  std::unique_ptr<TPaintOverlay> frame_;
  int savedHour_ = 0, savedMinute_ = 0, savedSecond_ = 0;
};
