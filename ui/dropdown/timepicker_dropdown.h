// The time picker drop-down: an edit showing a time of day as hours, minutes and (optionally)
// seconds with the locale's separator; Up and Down step the part under the caret; the pop-up
// shows the analogue watch, on which the user sets hour and minute, and optionally a platform
// time picker under it.
#pragma once

#include <memory>
#include <string>

#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/watch.h"

class TPanel;
class TDateTimePicker;

class TQvTimePickerDropDown : public TQvCustomDropDown {
public:
  explicit TQvTimePickerDropDown(TComponent* AOwner);
  ~TQvTimePickerDropDown() override;

  double Time() const { return time_; }
  void SetTime(double Value);
  bool ShowSeconds() const { return showSeconds_; }
  void SetShowSeconds(bool Value);
  // The minute step of the watch's clicks and keys; values above 30 are ignored.
  int Resolution() const { return resolution_; }
  void SetResolution(int Value) {
    if (Value <= 30) resolution_ = Value;
  }
  bool ShowTimePicker() const { return showTimePicker_; }
  void SetShowTimePicker(bool Value) { showTimePicker_ = Value; }
  TWatchAppearance& WatchAppearance() { return *watchAppearance_; }
  void SetWatchAppearance(const TWatchAppearance& Value) { watchAppearance_->Assign(&Value); }
  TWatchSettings& WatchSettings() { return *watchSettings_; }
  void SetWatchSettings(const TWatchSettings& Value) { watchSettings_->Assign(&Value); }
  bool ShowWatchAMPM() const { return showWatchAMPM_; }
  void SetShowWatchAMPM(bool Value) { showWatchAMPM_ = Value; }
  bool ShowWatchNumbers() const { return showWatchNumbers_; }
  void SetShowWatchNumbers(bool Value) { showWatchNumbers_ = Value; }
  bool Animation() const { return animation_; }
  void SetAnimation(bool Value) { animation_ = Value; }
  int AnimationFactor() const { return animationFactor_; }
  void SetAnimationFactor(int Value) { animationFactor_ = Value; }

  // The watch of the pop-up (none before the first opening) and the pop-up's time picker.
  TQvWatch* Watch() const { return watch_; }
  TDateTimePicker* PopupTimePicker() const { return popupTimePicker_; }

  void SetText(const std::string& Value) override;
  void DoDropDown() override;
  void DoDropUp(bool Cancel) override;
  void DropDownHidden() override;
  void SetComponentStyle(DERIRerur Style) override;
  // Keys typed while the pop-up has the focus: the watch takes them after the edit.
  void PopupKeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void PopupKeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void PopupKeyPress(char& Key) override;
  // A text that is no time is replaced by the current time; the check always passes.
  void ValidateEdit() override;

  // Raised when Up or Down changed a part, and when the watch moved the pop-up time picker.
  TNotifyEvent OnTimeChange;

protected:
  void Change() override;
  void TextChanged() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void DoExit() override;
  void CreateDropDownForm() override;
  void BeforeDropDown() override;
  void ControlKeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void ControlKeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void ControlKeyPress(char& Key) override;

private:
  std::string ValueText(int Hour, int Minute, int Second) const;
  void WriteInternal(const std::string& Text);
  void SetMask(bool On);
  void StepPart(bool Up);
  void SetPart(int Part, int Value);
  void WatchChanged();
  void PopupPickerChanged();
  double ParsedText(double Fallback) const;

  std::unique_ptr<TWatchAppearance> watchAppearance_;
  std::unique_ptr<TWatchSettings> watchSettings_;
  bool showTimePicker_ = false;
  TQvWatch* watch_ = nullptr;
  TDateTimePicker* popupTimePicker_ = nullptr;
  TPanel* panel_ = nullptr;
  bool showWatchAMPM_ = true, showWatchNumbers_ = true, animation_ = true;
  int animationFactor_ = 10;
  double time_ = 0;
  bool internalText_ = false;
  bool showSeconds_ = true;
  int resolution_ = 0;
};
