// The track-bar drop-down: a whole number between Min and Max, set with a track bar in the
// pop-up, with Up and Down on a non-editable edit, or by dragging the mouse over the edit. A click
// outside the open pop-up keeps the value.
#pragma once

#include "ui/dropdown/dropdown.h"

class TTrackBar;

class TQvTrackBarDropDown : public TQvCustomDropDown {
public:
  explicit TQvTrackBarDropDown(TComponent* AOwner);
  int Position() const { return position_; }
  // Stores the position; with the pop-up's track bar the bar's own (clamped) position is kept.
  virtual void SetPosition(int Value);
  int Min() const { return min_; }
  void SetMin(int Value);
  int Max() const { return max_; }
  void SetMax(int Value);
  // The tick frequency and the key step.
  int Frequency() const { return frequency_; }
  void SetFrequency(int Value);
  // The track bar's page and the divisor of a mouse drag over the edit.
  int PageSize() const { return pageSize_; }
  void SetPageSize(int Value);
  TTrackBar* TrackBar() const { return trackBar_; }
  TNotifyEvent OnTrackChange;

protected:
  void CreateDropDownForm() override;
  void BeforeDropDown() override;
  int GetEmptyIntValue() override { return min_; }
  void TextChanged() override;
  void Change() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void TrackChanged();
  // Up and Down on a non-editable edit step by Frequency within Min .. Max.
  void StepKey(std::uint16_t Key);
  TTrackBar* trackBar_ = nullptr;
  int min_ = 0;
  int frequency_ = 1;
  int pageSize_ = 2;
  int max_ = 10;
  int position_ = 0;
  bool dragging_ = false;
  int lastX_ = 0;
};
