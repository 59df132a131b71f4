// The numeric editor with an up/down button pair at its right edge: integers, floats, dates
// and times kept in the edit's text, read and written under the regional settings, stepped by
// the buttons, the arrow keys and Page Up/Down (dates and times by the part the caret stands
// in), typed keys filtered by kind, and the range checked when the focus leaves. The buttons
// repeat while held: the first repeat after 400 ms, then every 100 ms.
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/gui/buttons.h"
#include "platform/gui/maskedit/maskedit.h"
#include "platform/gui/stdctrls.h"

class TTimer;
class TQsgSpinButton;

enum TQsgSpinType { sptNormal, sptFloat, sptDate, sptTime };
enum TSpinDirection { spVertical, spHorizontal };
enum TEditAlign { eaLeft, eaRight, eaCenter };
enum TTimeBtnDirection { tbLeft, tbRight, tbUp, tbDown };

// One button of the pair: repeats its click while held, paints itself in the pair's colours,
// themed or classic.
class TQvTimerSpeedButton : public TSpeedButton {
public:
  explicit TQvTimerSpeedButton(TComponent* AOwner);
  ~TQvTimerSpeedButton() override;

  TTimeBtnDirection ButtonDirection() const { return direction_; }
  void SetButtonDirection(TTimeBtnDirection Value);
  bool RepeatAllowed() const { return repeatAllowed_; }
  void SetRepeatAllowed(bool Value) { repeatAllowed_ = Value; }
  bool FocusMark() const { return focusMark_; }
  void SetFocusMark(bool Value);
  bool IsWinXP() const { return isWinXP_; }
  void SetIsWinXP(bool Value);
  bool MouseInControl() const { return mouseIn_; }
  // The repeat timer, made at the first press; null before.
  TTimer* RepeatTimer() const { return repeatTimer_; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  void TimerExpired(TObject* Sender);
  TTimeBtnDirection direction_ = tbUp;
  TTimer* repeatTimer_ = nullptr;
  bool repeatAllowed_ = true;
  bool focusMark_ = false;
  bool mouseIn_ = false;
  bool isWinXP_ = false;
};

// The up/down pair: stacked (up over down) or side by side (down left, up right).
class TQsgSpinButton : public TWinControl {
public:
  explicit TQsgSpinButton(TComponent* AOwner);
  ~TQsgSpinButton() override;

  TSpinDirection Direction() const { return direction_; }
  void SetDirection(TSpinDirection Value);
  TBitmap& UpGlyph();
  TBitmap& DownGlyph();
  // A bitmap is copied into the button; null puts the default arrow back.
  void SetUpGlyph(const TBitmap* Value);
  void SetDownGlyph(const TBitmap* Value);
  int UpNumGlyphs() const { return upNumGlyphs_; }
  void SetUpNumGlyphs(int Value) { upNumGlyphs_ = Value; }
  int DownNumGlyphs() const { return downNumGlyphs_; }
  void SetDownNumGlyphs(int Value) { downNumGlyphs_ = Value; }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* Value);

  TColor ButtonColor = clNone;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor ButtonTextColor = clNone;
  TColor ButtonTextColorHot = clNone;
  TColor ButtonTextColorDown = clNone;
  TColor ButtonBorderColor = clBlack;

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

  TQvTimerSpeedButton* UpButton() const { return upButton_; }
  TQvTimerSpeedButton* DownButton() const { return downButton_; }
  TQvTimerSpeedButton* FocusedButton() const { return focusedButton_; }
  void SetIsWinXP(bool Value);
  bool IsWinXP() const { return isWinXP_; }
  void SetFlat(bool Value);
  void SetTransparent(bool Value);
  bool Transparent() const { return transparent_; }

  // --- called by the buttons
  void ButtonPressed(TQvTimerSpeedButton* Button);

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void AdjustButtons();
  void SetFocusedButton(TQvTimerSpeedButton* Button);
  TSpinDirection direction_ = spVertical;
  TQvTimerSpeedButton* upButton_ = nullptr;
  TQvTimerSpeedButton* downButton_ = nullptr;
  TQvTimerSpeedButton* focusedButton_ = nullptr;
  TWinControl* focusControl_ = nullptr;
  int upNumGlyphs_ = 1;
  int downNumGlyphs_ = 1;
  bool isWinXP_ = false;
  bool transparent_ = false;
  bool adjusting_ = false;
};

class TQsgSpinEdit : public TCustomMaskEdit {
public:
  explicit TQsgSpinEdit(TComponent* AOwner);
  ~TQsgSpinEdit() override;

  TQsgSpinType SpinType() const { return spinType_; }
  void SetSpinType(TQsgSpinType Value);

  // The value read from the text, and written back limited and formatted.
  int Value() const;
  void SetValue(int Value);
  double FloatValue() const;
  void SetFloatValue(double Value);
  double DateValue() const;
  void SetDateValue(double Value);
  double TimeValue() const;
  void SetTimeValue(double Value);

  // Equal bounds mean no limit.
  int MinValue() const { return minValue_; }
  void SetMinValue(int Value) { minValue_ = Value; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int Value) { maxValue_ = Value; }
  double MinFloatValue() const { return minFloatValue_; }
  void SetMinFloatValue(double Value) { minFloatValue_ = Value; }
  double MaxFloatValue() const { return maxFloatValue_; }
  void SetMaxFloatValue(double Value) { maxFloatValue_ = Value; }
  // The range of dates and also of times.
  double MinDateValue() const { return minDateValue_; }
  void SetMinDateValue(double Value) { minDateValue_ = Value; }
  double MaxDateValue() const { return maxDateValue_; }
  void SetMaxDateValue(double Value) { maxDateValue_ = Value; }

  int Increment() const { return increment_; }
  void SetIncrement(int Value) { increment_ = Value; }
  double IncrementFloat() const { return incrementFloat_; }
  void SetIncrementFloat(double Value) { incrementFloat_ = Value; }
  double IncrementFloatPage() const { return incrementFloatPage_; }
  void SetIncrementFloatPage(double Value) { incrementFloatPage_ = Value; }
  int IncrementHours() const { return incrementHours_; }
  void SetIncrementHours(int Value) { incrementHours_ = Value; }
  int IncrementMinutes() const { return incrementMinutes_; }
  void SetIncrementMinutes(int Value) { incrementMinutes_ = Value; }
  int IncrementSeconds() const { return incrementSeconds_; }
  void SetIncrementSeconds(int Value) { incrementSeconds_ = Value; }
  // Decimals shown and accepted for floats; 0: general format without a limit.
  int Precision() const { return precision_; }
  void SetPrecision(int Value);
  bool ShowSeconds() const { return showSeconds_; }
  void SetShowSeconds(bool Value) { showSeconds_ = Value; }
  // Off: typing, Delete, paste and cut change nothing; buttons and keys still step.
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool Value) { editorEnabled_ = Value; }
  TSpinDirection Direction() const { return button_->Direction(); }
  void SetDirection(TSpinDirection Value);
  TEditAlign EditAlign() const { return editAlign_; }
  void SetEditAlign(TEditAlign Value);
  bool ReturnIsTab() const { return returnIsTab_; }
  void SetReturnIsTab(bool Value) { returnIsTab_ = Value; }
  // The keypad's decimal key types the regional decimal separator.
  bool ExcelStyleDecimalSeparator() const { return excelStyle_; }
  void SetExcelStyleDecimalSeparator(bool Value) { excelStyle_ = Value; }
  bool SpinFlat() const { return spinFlat_; }
  void SetSpinFlat(bool Value);
  bool SpinTransparent() const { return spinTransparent_; }
  void SetSpinTransparent(bool Value);
  // Kept for the grid's spin editor; the edit itself does not read it.
  bool AllowEmptyValue() const { return allowEmptyValue_; }
  void SetAllowEmptyValue(bool Value) { allowEmptyValue_ = Value; }
  void SetIsWinXP(bool Value);
  bool IsWinXP() const { return isWinXP_; }

  TQsgSpinButton* Button() const { return button_; }
  // The least height the edit keeps.
  int MinHeight() const;

  virtual void StepUp(bool Page);
  virtual void StepDown(bool Page);
  // The key filter; a refused key is dropped with a warning sound.
  virtual bool IsValidChar(char& Key);
  virtual void UpClick(TObject* Sender);
  virtual void DownClick(TObject* Sender);

  void Loaded() override;

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  int LimitInt(int Value) const;
  double LimitFloat(double Value) const;
  double LimitDate(double Value) const;
  void Step(int Sign, bool Page);
  void SetTextKeepingCaret(const std::string& Text);
  void RangeCheck();
  void LayoutButton();
  std::string TimeText(double Value) const;

  TQsgSpinButton* button_ = nullptr;
  TQsgSpinType spinType_ = sptNormal;
  int minValue_ = 0, maxValue_ = 100;
  double minFloatValue_ = 0.0, maxFloatValue_ = 100.0;
  double minDateValue_ = 0.0, maxDateValue_ = 0.0;
  int increment_ = 1;
  double incrementFloat_ = 0.1;
  double incrementFloatPage_ = 1.0;
  int incrementHours_ = 1, incrementMinutes_ = 1, incrementSeconds_ = 1;
  int precision_ = 0;
  bool showSeconds_ = true;
  bool editorEnabled_ = true;
  TEditAlign editAlign_ = eaLeft;
  bool returnIsTab_ = false;
  bool excelStyle_ = false;
  bool spinFlat_ = false;
  bool spinTransparent_ = false;
  bool allowEmptyValue_ = false;
  bool isWinXP_ = false;
  double storedDate_ = 0.0;
  double storedTime_ = 0.0;
  bool monthFirst_ = false;
};
