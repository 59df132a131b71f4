#include "ui/dropdown/calculator_dropdown.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/gui/key_state.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/style_rows.h"

// The accumulator and the memory compute in 80-bit extended arithmetic.
static_assert(std::numeric_limits<long double>::digits >= 64, "the calculator needs 80-bit extended values");

namespace {
constexpr const char* kError = "Error";

std::string StripThousandSeparators(const std::string& Text) {
  std::string s;
  for (char c : Text)
    if (c != FormatSettings.ThousandSeparator) s.push_back(c);
  return s;
}

// The locale's float text as an 80-bit value; false when it is no number.
bool TryTextToExtended(const std::string& Text, long double& Value) {
  std::string s;
  for (char c : Text) {
    if (c == FormatSettings.DecimalSeparator)
      s.push_back('.');
    else if (c == '.' || c == ',')
      return false;
    else
      s.push_back(c);
  }
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
      return false;
  char* end = nullptr;
  const long double v = std::strtold(s.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

// Groups the integer digits of a formatted number with the thousand separator.
std::string GroupThousands(const std::string& Text) {
  const std::size_t start = (!Text.empty() && Text[0] == '-') ? 1 : 0;
  std::size_t end = Text.find(FormatSettings.DecimalSeparator);
  if (end == std::string::npos) end = Text.size();
  std::string out = Text.substr(0, start);
  for (std::size_t i = start; i < end; ++i) {
    out.push_back(Text[i]);
    const std::size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) out.push_back(FormatSettings.ThousandSeparator);
  }
  return out + Text.substr(end);
}

// The display's one number format: Precision decimals, or with a negative Precision the
// general format of 15 significant digits (as the float-to-text conversion writes it).
std::string FormatExtended(long double Value, int Precision) {
  if (Precision < 0) return FloatToStr(Value);
  const int digits = Precision > 40 ? 40 : Precision;
  const int n = std::snprintf(nullptr, 0, "%.*Lf", digits, Value);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(s.data(), s.size(), "%.*Lf", digits, Value);
  s.pop_back();
  for (char& c : s)
    if (c == '.') c = FormatSettings.DecimalSeparator;
  return s;
}
}  // namespace

TQvCalculatorDropdown::TQvCalculatorDropdown(TComponent* AOwner)
    : TQvCustomDropDown(AOwner), calcButtonAppearance_(std::make_unique<TButtonAppearance>()) {
  DropDownColor = 0xFFFFFF;
  SetDropDownWidth(230);
  DropDownHeader().Visible = false;
  DropDownFooter().Visible = false;
  SetEditKind(ekCharSet);
  AllowedChars = "0123456789,.C+-*/=";
  SetPrecision(2);
  Signed = true;
}

TQvCalculatorDropdown::~TQvCalculatorDropdown() = default;

// --- the display

long double TQvCalculatorDropdown::DisplayValue() const {
  const std::string text = Text();
  if (text.empty() || text == kError) return 0;
  long double v = 0;
  // A display that is no number (a lone sign, a pasted text) reads as 0 rather than raising
  // a conversion error out of a key click.
  return TryTextToExtended(StripThousandSeparators(text), v) ? v : 0;
}

void TQvCalculatorDropdown::SetFloatValue(long double Value) {
  // A value beyond the 80-bit range is no number to show.
  if (!std::isfinite(Value)) {
    SetPlainText(kError);
    return;
  }
  std::string s = FormatExtended(Value, Precision());
  if (showThousandSeparator_) s = GroupThousands(s);
  SetPlainText(s);
}

void TQvCalculatorDropdown::SetShowThousandSeparator(bool Value) {
  if (showThousandSeparator_ == Value) return;
  const long double v = DisplayValue();
  showThousandSeparator_ = Value;
  // From here on the number kinds' own filters take the typed characters; the character set is
  // not restored.
  SetEditKind(Value ? ekCurrency : ekDecimal);
  SetFloatValue(v);
}

bool TQvCalculatorDropdown::DisplayFull() const {
  return MaxLength() > 0 && static_cast<int>(Text().size()) >= MaxLength();
}

// --- arithmetic

void TQvCalculatorDropdown::Calculate() {
  const long double v = DisplayValue();
  long double r = accumulator_;
  switch (pendingOperator_) {
    case 0: r = accumulator_ + v; break;
    case 1: r = accumulator_ * v; break;
    case 2: r = accumulator_ - v; break;
    case 3:
      if (v == 0) {
        accumulator_ = 0;
        SetPlainText(kError);
        return;
      }
      r = accumulator_ / v;
      break;
    default: r = v; break;
  }
  // An overflow or an invalid operation shows "Error", as a division by zero does.
  if (!std::isfinite(r)) {
    accumulator_ = 0;
    SetPlainText(kError);
    return;
  }
  accumulator_ = r;
  SetFloatValue(accumulator_);
  startNewNumber_ = true;
}

// Every operator applies the pending one and starts a new number; an operator right after
// another only replaces it. The chain runs left to right, without precedence.
void TQvCalculatorDropdown::Operator(int Op) {
  if (operatorKeyState_ != 0 || !startNewNumber_) Calculate();
  pendingOperator_ = Op;
  operatorKeyState_ = 0;
}

void TQvCalculatorDropdown::DoPlus() { Operator(0); }
void TQvCalculatorDropdown::DoMultiply() { Operator(1); }
void TQvCalculatorDropdown::DoMinus() { Operator(2); }
void TQvCalculatorDropdown::DoDivide() { Operator(3); }

void TQvCalculatorDropdown::DoEquals() {
  operatorKeyState_ = -1;
  Calculate();
  if (Text().empty()) SetPlainText("0");
  pendingOperator_ = -1;
  if (Text() != kError) accumulator_ = DisplayValue();
}

void TQvCalculatorDropdown::DoPercent() {
  operatorKeyState_ = -1;
  const long double r = accumulator_ * DisplayValue() / 100;
  SetPlainText(std::isfinite(r) ? FormatExtended(r, -1) : kError);
}

void TQvCalculatorDropdown::ClearAll() {
  operatorKeyState_ = -1;
  SetPlainText("0");
  accumulator_ = 0;
  pendingOperator_ = -1;
}

// --- the key panel

void TQvCalculatorDropdown::ButtonClick(TObject*, int Index) {
  if (keyPanel_ == nullptr || Index < 0 || Index >= keyPanel_->Keys().Count()) return;
  BeforeCalcInput();
  const int t = keyPanel_->Keys().Items(Index)->Tag;
  if ((t >= 10 && t <= 14) || (t >= 16 && t <= 18)) decimalDivisor_ = 0;
  if (t < 10 || t > 13) operatorKeyState_ = -1;
  if (((t >= 0 && t <= 9) || t == 14 || t == 15) && DisplayFull()) return;
  // The sign and the decimal key start a new number on an "Error" display.
  if ((t == 14 || t == 15) && Text() == kError) SetPlainText("0");
  if (t >= 0 && t <= 9)
    DigitKey(t);
  else
    ActionKey(t);
  SetModifiedFlag(true);
}

// Digits build the value arithmetically, so the display keeps Precision decimals.
void TQvCalculatorDropdown::DigitKey(int Digit) {
  const long double v = DisplayValue();
  if ((v == 0 && decimalDivisor_ == 0) || startNewNumber_) {
    // A new number starts in its integer part.
    if (startNewNumber_) decimalDivisor_ = 0;
    SetPlainText(std::string(1, static_cast<char>('0' + Digit)));
    startNewNumber_ = false;
    return;
  }
  if (decimalDivisor_ == 0) {
    SetFloatValue(v * 10 + Digit);
  } else {
    SetFloatValue(v + static_cast<long double>(Digit) / decimalDivisor_);
    if (decimalDivisor_ < 1000000000) decimalDivisor_ *= 10;
  }
}

void TQvCalculatorDropdown::ActionKey(int Tag) {
  const int ops[4] = {0, 2, 1, 3};  // + - x / -> operator codes
  switch (Tag) {
    case 10: case 11: case 12: case 13: Operator(ops[Tag - 10]); break;
    case 14: {
      const std::string text = Text();
      if (text.find('-') != std::string::npos)
        SetPlainText(text.substr(1));
      else
        SetPlainText("-" + text);
      break;
    }
    // A new number starts at "0"; the next digit key goes after the separator.
    case 15:
      if (Text().find(FormatSettings.DecimalSeparator) == std::string::npos)
        SetPlainText(Text() + FormatSettings.DecimalSeparator);
      decimalDivisor_ = 10;
      if (startNewNumber_) SetPlainText("0");
      startNewNumber_ = false;
      break;
    case 16: case 30: case 32: ClearAll(); break;
    case 17: DoEquals(); break;
    case 18: DoPercent(); break;
    case 31: BackKey(); break;
    case 33: memory_ = 0; break;
    // The recalled value is a whole number: the next digit starts a new one.
    case 34:
      SetFloatValue(memory_);
      startNewNumber_ = true;
      break;
    case 35: memory_ = DisplayValue(); break;
    case 36: memory_ += DisplayValue(); break;
    case 37: {
      const long double v = DisplayValue();
      if (v < 0)
        SetPlainText(kError);
      else
        SetFloatValue(std::sqrt(v));
      break;
    }
    case 38: {
      const long double v = DisplayValue();
      if (v != 0)
        SetFloatValue(1 / v);
      else
        SetPlainText(kError);
      break;
    }
    default: break;
  }
}

// Without a pending operator: the value's shortest text less its last character.
void TQvCalculatorDropdown::BackKey() {
  if (pendingOperator_ != -1) return;
  std::string s = FloatToStr(DisplayValue());
  if (!s.empty()) s.pop_back();
  SetPlainText(s);
}

// --- typed keys

// The operator characters compute at once; "-" at the start of the text types a sign.
bool TQvCalculatorDropdown::TypedOperator(char& Key) {
  switch (Key) {
    case '=': DoEquals(); return true;
    case '%': DoPercent(); return true;
    case '*': DoMultiply(); return true;
    case '+': DoPlus(); return true;
    case '/': DoDivide(); return true;
    case '-':
      if (SelStart() > 0) {
        DoMinus();
        return true;
      }
      return false;
    case 'C':
    case 'c':
      SetPlainText("0");
      startNewNumber_ = true;
      pendingOperator_ = -1;
      return true;
    default: return false;
  }
}

void TQvCalculatorDropdown::KeyPress(char& Key) {
  static const std::string kAllowed = "0123456789,.C+-*/=";
  const auto c = static_cast<unsigned char>(Key);
  if (c >= 32 && kAllowed.find(Key) == std::string::npos) {
    Key = 0;  // the character filter of the number kind
    return;
  }
  if (c < 32 && Key != '\b') {
    TQvCustomDropDown::KeyPress(Key);
    return;
  }
  const bool typedOperator = Key == '*' || Key == '+' || Key == '/' || (Key == '-' && SelStart() > 0);
  if (!typedOperator) operatorKeyState_ = -1;
  if (TypedOperator(Key)) {
    Key = 0;
    return;
  }
  const bool digit = Key >= '0' && Key <= '9';
  if (!digit && Key != FormatSettings.DecimalSeparator && Key != '\b' && Key != '-') {
    Key = 0;
    return;
  }
  // Typing over "Error" starts from 0; nothing is typed in front of a sign, and one sign is
  // enough: the display stays a number.
  if (Text() == kError) SetPlainText("0");
  const std::string text = Text();
  if (!text.empty() && text[0] == '-' && SelStart() == 0 && SelLength() == 0 && Key != '\b') {
    Key = 0;
    return;
  }
  if (digit && (text == "0" || startNewNumber_) && text != "-") {
    SetPlainText(std::string(1, Key));
    SetSel(1, 1);
    startNewNumber_ = false;
    Key = 0;
    return;
  }
  if (Key == '\b' && text.size() == 1) {
    SetPlainText("0");
    SetSel(1, 1);
    Key = 0;
    return;
  }
  if (Key == FormatSettings.DecimalSeparator && text.find(Key) != std::string::npos) {
    Key = 0;
    return;
  }
  if (Key == '-' && !Signed) {
    Key = 0;
    return;
  }
  TQvCustomDropDown::KeyPress(Key);
}

void TQvCalculatorDropdown::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Delete and Backspace clear an "Error" display to 0 instead of editing the word.
  if ((Key == VK_DELETE || Key == VK_BACK) && Text() == kError) {
    SetPlainText("0");
    SetSel(1, 1);
    Key = 0;
    return;
  }
  const bool del = Key == VK_DELETE;
  TQvCustomDropDown::KeyDown(Key, Shift);
  if (del && (Text().empty() || Text() == kError)) SetPlainText("0");
}

// --- the pop-up

void TQvCalculatorDropdown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  if (keyPanel_ != nullptr) return;
  keyPanel_ = new TCustomButtonPanel(this);
  keyPanel_->SetParent(DropDownForm());
  keyPanel_->OwnerDropDown = this;
  keyPanel_->SetBounds(0, 0, 230, 150);
  keyPanel_->BuildKeys();
  SetControl(keyPanel_);
  keyPanel_->OnKeyClick = [this](TObject* Sender, int Index) { ButtonClick(Sender, Index); };
}

// Each opening starts a new number; the accumulator, the pending operator and the memory stay.
void TQvCalculatorDropdown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  DropDownForm()->CancelOnDeactivate = false;
  keyPanel_->SetKeyAppearance(*calcButtonAppearance_);
  keyPanel_->SetColor(DropDownColor);
  keyPanel_->LayoutKeys();
  Signed = false;
  startNewNumber_ = true;
  decimalDivisor_ = 0;
  operatorKeyState_ = -1;
}

void TQvCalculatorDropdown::DoDropUp(bool Cancel) {
  TQvCustomDropDown::DoDropUp(Cancel);
  Signed = true;
}

// Keys typed while the pop-up form itself has the focus (the base has relayed them to the edit).
void TQvCalculatorDropdown::PopupKeyPress(char& Key) {
  TQvCustomDropDown::PopupKeyPress(Key);
  BeforeCalcInput();
  // A typed separator ends up at the end of a display that has none.
  if (Key == FormatSettings.DecimalSeparator && Text().find(Key) == std::string::npos)
    SetPlainText(Text() + FormatSettings.DecimalSeparator);
  const bool digit = Key >= '0' && Key <= '9';
  if (digit && DisplayFull()) return;
  switch (Key) {
    case '\r':
      DoEquals();
      DoDropUp(false);
      return;
    case '\x1B': DoDropUp(true); return;
    case '%': DoPercent(); return;
    case 'C':
    case 'c':
      SetPlainText("0");
      accumulator_ = 0;
      startNewNumber_ = true;
      pendingOperator_ = -1;
      return;
    default: break;
  }
  if (Key == '&' && GetKeyState(VK_MENU) < 0) {
    DoDropUp(true);
    return;
  }
  if (digit && (Text() == "0" || startNewNumber_)) startNewNumber_ = false;
}

void TQvCalculatorDropdown::PopupKeyDown(std::uint16_t& Key, TShiftState Shift) {
  TQvCustomDropDown::PopupKeyDown(Key, Shift);
  if (Key == VK_TAB || Key == VK_F4) {
    DoDropUp(false);
    return;
  }
  if (Key != VK_BACK) return;
  if (Text() == kError) {
    SetPlainText("0");
    return;
  }
  std::string t = Text();
  if (!t.empty()) t.pop_back();
  SetPlainText(t.empty() ? "0" : t);
}

// --- looks

namespace {
struct CalcStyleRow {
  DERIRerur style;
  TColor border, borderHotDown, color, colorDown, colorHot, glowHot, font, text, special;
};
constexpr CalcStyleRow kCalcStyles[] = {
    {tsOffice2019White, 0xABABAB, 0xF2E1D5, 0xFFFFFF, 0xE3BDA3, 0xF2E1D5, 0xFFFFFF, 0x444648, 0x444648, 0xB0784A},
    {tsOffice2019Gray, 0x808080, 0x969696, 0xD4D4D4, 0x666666, 0x969696, 0xB8BBBE, 0xFFFFFF, 0x232425, 0x1E1F20},
    {tsOffice2019Black, 0x686868, 0xB5B5B5, 0x444444, 0x828282, 0x686868, 0x3B3B3B, 0xFFFFFF, 0xF1F1F1, 0xFFFFFF},
};
}  // namespace

void TQvCalculatorDropdown::SetComponentStyle(DERIRerur Style) {
  TQvCustomDropDown::SetComponentStyle(Style);
  if (Style == tsCustom) return;
  TButtonAppearance& a = *calcButtonAppearance_;
  if (const CalcStyleRow* r = StyleRowOf(kCalcStyles, Style)) {
    a.SetBorderColor(r->border);
    a.SetBorderColorHot(r->borderHotDown);
    a.SetBorderColorDown(r->borderHotDown);
    a.SetColor(r->color);
    a.SetColorTo(r->color);
    a.SetColorDown(r->colorDown);
    a.SetColorDownTo(r->colorDown);
    a.SetColorHot(r->colorHot);
    a.SetColorHotTo(r->colorHot);
    a.SetGlowColorHot(r->glowHot);
    a.SetGlowColorDown(clNone);
    a.SetShineColor(clNone);
    a.Font().SetColor(r->font);
    a.SetTextColor(r->text);
    a.SetSpecialTextColor(r->special);
    return;
  }
  // The other looks take the colours the base has just given the bar buttons for the style.
  const TQvButtonAppearance& b = ButtonAppearance();
  a.SetBorderColor(b.BorderColor());
  a.SetBorderColorHot(b.BorderColorHot());
  a.SetBorderColorDown(b.BorderColorDown());
  a.SetColor(b.Color());
  a.SetColorTo(b.ColorTo());
  a.SetColorDown(b.ColorDown());
  a.SetColorDownTo(b.ColorDownTo());
  a.SetColorHot(b.ColorHot());
  a.SetColorHotTo(b.ColorHotTo());
  a.Font().SetColor(clWindowText);
  a.SetTextColor(0);
  a.SetSpecialTextColor(128);
  a.SetShineColor(0xFFFFFF);
  const bool office2010 = Style == tsOffice2010Blue || Style == tsOffice2010Silver || Style == tsOffice2010Black;
  a.SetGlowColorDown(office2010 ? b.ColorHot() : 0xD5C244);
  a.SetGlowColorHot(office2010 ? b.ColorHot() : b.ColorDownTo());
}
