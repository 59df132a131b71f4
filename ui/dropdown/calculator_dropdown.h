// The calculator drop-down: a number edit whose pop-up is a pocket calculator. The edit text is
// the calculator's display; clicked keys and typed characters compute on 80-bit values with the
// pending operator, the memory register, percent, square root and reciprocal, and show "Error"
// for a division by zero, the root of a negative value and 1/x of zero.
#pragma once

#include <memory>

#include "ui/dropdown/calc_key_panel.h"
#include "ui/dropdown/dropdown.h"

class TQvCalculatorDropdown : public TQvCustomDropDown {
public:
  explicit TQvCalculatorDropdown(TComponent* AOwner);
  ~TQvCalculatorDropdown() override;

  // Completes a pending calculation and shows its result (Enter in the grid's editor).
  virtual void CalcResult() { DoEquals(); }

  TButtonAppearance& CalcButtonAppearance() { return *calcButtonAppearance_; }
  void SetCalcButtonAppearance(const TButtonAppearance& Value) { calcButtonAppearance_->Assign(&Value); }
  bool ShowThousandSeparator() const { return showThousandSeparator_; }
  void SetShowThousandSeparator(bool Value);

  TCustomButtonPanel* KeyPanel() const { return keyPanel_; }
  long double Accumulator() const { return accumulator_; }
  long double Memory() const { return memory_; }
  int PendingOperator() const { return pendingOperator_; }
  bool StartNewNumber() const { return startNewNumber_; }
  // 0 while the panel's digit keys go to the integer part; 10, 100, ... after the separator.
  int DecimalDivisor() const { return decimalDivisor_; }
  // 0 right after an operator key (clicked or typed), -1 after any other key and at each opening:
  // a second operator key in a row only replaces the pending operator.
  int OperatorKeyState() const { return operatorKeyState_; }

  // The key panel's click: the action of the key's Tag.
  void ButtonClick(TObject* Sender, int Index);
  void DoPlus();
  void DoMinus();
  void DoMultiply();
  void DoDivide();
  void DoEquals();
  void DoPercent();

  void DoDropUp(bool Cancel) override;
  void SetComponentStyle(DERIRerur Style) override;
  void PopupKeyPress(char& Key) override;
  void PopupKeyDown(std::uint16_t& Key, TShiftState Shift) override;

  // The display as a number (empty, "Error" and other texts that are no number read as 0).
  long double DisplayValue() const;
  // Writes a value into the display in the display's format.
  void SetFloatValue(long double Value);

protected:
  virtual void BeforeCalcInput() {}
  void KeyPress(char& Key) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void CreateDropDownForm() override;
  void BeforeDropDown() override;

private:
  void Calculate();
  void Operator(int Op);
  void DigitKey(int Digit);
  void ActionKey(int Tag);
  void BackKey();
  void ClearAll();
  bool DisplayFull() const;
  bool TypedOperator(char& Key);

  std::unique_ptr<TButtonAppearance> calcButtonAppearance_;
  TCustomButtonPanel* keyPanel_ = nullptr;
  int decimalDivisor_ = 0;
  bool startNewNumber_ = false;
  long double accumulator_ = 0;
  int pendingOperator_ = -1;
  int operatorKeyState_ = -1;
  long double memory_ = 0;
  bool showThousandSeparator_ = false;
};
