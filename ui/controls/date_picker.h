// The grid's date-time picker: the platform picker with an optional flat look of its own (the
// Metro look) in which it draws its drop-down button (custom colours, themed or classic) and
// one-colour borders over the platform's picture. A time-only picker keeps its up-down arrows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/datepicker/datepicker.h"

class TPaintOverlay;

class TQsgDateTimePicker : public TDateTimePicker {
public:
  explicit TQsgDateTimePicker(TComponent* AOwner);
  ~TQsgDateTimePicker() override;

  // Always "1.0.0.0"; assigning does nothing.
  std::string Version() const { return "1.0.0.0"; }
  void SetVersion(const std::string&) {}

  bool MetroLook() const { return metro_; }
  void SetMetroLook(bool Value);
  std::uint8_t BorderStyleValue() const { return borderStyle_; }
  virtual void SetBorderStyleValue(std::uint8_t Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TColor FocusBorderColor = clNone;
  bool FocusBorder = false;
  bool DisabledBorder = false;
  int ButtonWidth;
  TColor ButtonColor = clNone;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor ButtonTextColor = clNone;
  TColor ButtonTextColorHot = clNone;
  TColor ButtonTextColorDown = clNone;
  TColor ButtonBorderColor = clNone;
  bool IsXP = true;
  bool Themed = true;

  bool MouseInControl() const { return mouseIn_; }
  bool ButtonHot() const { return buttonHover_; }
  // Paints the look again.
  void Redraw();

protected:
  void WndProc(TMessage& Message) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

private:
  bool MetroActive() const { return metro_ && !HasState(csDesigning); }
  void PaintLook(TCanvas& C);
  void DrawBorders(TCanvas& C);
  bool metro_ = false;
  std::uint8_t borderStyle_ = 0;
  TColor borderColor_ = clNone;
  bool mouseIn_ = false;
  bool buttonHover_ = false;
  bool hasFocus_ = false;
  std::unique_ptr<TPaintOverlay> overlay_;
};
