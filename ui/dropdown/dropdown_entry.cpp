// Text entry of the drop-down edit: the value between prefix and suffix, the input kinds' rules
// for typed and pasted text, number formatting and reading, and the caret rules around prefix and
// suffix.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/gui/key_state.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/kernel/messages.h"
#include "ui/core/text_utils.h"
#include "ui/dropdown/dropdown.h"

namespace {

char Dec() { return FormatSettings.DecimalSeparator; }
char Thou() { return FormatSettings.ThousandSeparator; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHexLetter(char C) { return (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }
bool IsAsciiLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }
bool NumericKind(TDropDownEditKind K) { return K == ekInteger || K == ekDecimal || K == ekCurrency; }

// The number text of a value in the regional notation.
double TextToFloat(const std::string& Text) {
  double v = 0;
  if (!TryStrToFloat(RemoveThousandSeparators(Text), v, Dec())) return 0;
  return std::isfinite(v) ? v : 0;
}

std::string HexText(long long Value) {
  char buf[32];
  if (Value < 0) std::snprintf(buf, sizeof buf, "-%llX", -static_cast<unsigned long long>(Value));
  else std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(Value));
  return buf;
}

// Whole numbers the formats take without overflowing.
long long Truncated(double V) {
  if (!(V > -9.2e18 && V < 9.2e18)) return 0;
  return static_cast<long long>(V);
}

// A NUL cannot stand in the one-line edit: the shown text would end there, and the suffix with it.
std::string WithoutNul(const std::string& Text) {
  std::string r = Text;
  r.erase(std::remove(r.begin(), r.end(), '\0'), r.end());
  return r;
}

}  // namespace

// ---- routines without an object

int ClassifyNumber(const std::string& Text) {
  if (Text.empty()) return ncOther;
  bool isInt = true, isFloat = true, isHex = true;
  int decimals = 0, minus = 0;
  // Position of the last thousand separator (-1 none) and whether its group has ended.
  int lastThousand = -1;
  auto groupTooShort = [&](int End) { return lastThousand >= 0 && End - lastThousand - 1 < 3; };
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    const int pos = static_cast<int>(i);
    if (c != '-' && !IsDigit(c)) isInt = false;
    if (c != ',' && c != '-' && c != '.' && !IsDigit(c)) isFloat = false;
    if (c != '-' && !IsDigit(c) && !IsHexLetter(c)) isHex = false;
    if (c == Thou()) {
      // Three digits stand between two thousand separators.
      if (groupTooShort(pos)) isFloat = false;
      lastThousand = pos;
    }
    if (c == Dec()) {
      ++decimals;
      if (groupTooShort(pos)) isFloat = false;
      lastThousand = -1;
    }
    if (c == '-') ++minus;
  }
  // The last group before the end holds three digits as well.
  if (groupTooShort(static_cast<int>(Text.size()))) isFloat = false;
  int result = ncOther;
  if (isHex && !isInt) result = ncHex;
  if (isInt) result = ncInteger;
  else if (isFloat) result = ncDecimal;
  if (minus > 1 || decimals > 1) result = ncOther;
  return result;
}

std::string RemoveThousandSeparators(const std::string& Text) {
  std::string r;
  for (char c : Text)
    if (c != Thou()) r += c;
  return r;
}

int HexDigitValue(char C) {
  if (IsDigit(C)) return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return 0;
}

long long HexToInt(const std::string& Text) {
  unsigned long long sum = 0, weight = 1;
  for (auto it = Text.rbegin(); it != Text.rend(); ++it) {
    sum += static_cast<unsigned long long>(HexDigitValue(*it)) * weight;
    weight *= 16;
  }
  return static_cast<long long>(sum);
}

bool IsListSeparator(char C) { return C == ',' || C == '-' || C == ';'; }

// ---- value

std::string TQvCustomDropDown::GetText() const {
  std::string t = TCustomMaskEdit::Text();
  if (!prefix_.empty() && t.compare(0, prefix_.size(), prefix_) == 0) t.erase(0, prefix_.size());
  // Only a suffix the text really ends with is taken off.
  if (!suffix_.empty() && t.size() >= suffix_.size() && t.compare(t.size() - suffix_.size(), suffix_.size(), suffix_) == 0)
    t.erase(t.size() - suffix_.size());
  return t;
}

std::string TQvCustomDropDown::FormatForKind(const std::string& Value) const {
  std::string v = WithoutNul(Value);
  if (v.empty() && (editKind_ == ekInteger || editKind_ == ekDecimal || editKind_ == ekCurrency || editKind_ == ekHex))
    v = "0";
  if (precision_ > 0 && !v.empty() && v != "Error") {
    if (editKind_ == ekCurrency) v = Format("%.*n", {precision_, TextToFloat(v)});
    else if (editKind_ == ekDecimal) v = Format("%.*f", {precision_, TextToFloat(v)});
  }
  if (editKind_ == ekHex) v = AnsiUpperCase(v);
  return v;
}

// A caret or selection reaching into the prefix or suffix (left there by the program or the
// window system) is pulled back into the value, so typing never changes prefix or suffix.
void TQvCustomDropDown::KeepSelectionInValue() {
  if (prefix_.empty() && suffix_.empty()) return;
  const int first = PrefixLength(), last = first + static_cast<int>(GetText().size());
  const int start = SelStart(), end = SelStart() + SelLength();
  const int a = std::clamp(start, first, last), b = std::clamp(end, first, last);
  if (a != start || b != end) SetSel(a, b);
}

void TQvCustomDropDown::SetText(const std::string& Value) {
  const std::string v = FormatForKind(Value);
  TCustomMaskEdit::SetText(prefix_ + v + suffix_);
  // The caret stands at the value's end, not behind the suffix.
  if (!suffix_.empty()) SetSel(PrefixLength() + static_cast<int>(v.size()), PrefixLength() + static_cast<int>(v.size()));
  dropText_ = v;
  valueModified_ = false;
  SetModifiedFlag(false);
}

void TQvCustomDropDown::SetPrefix(const std::string& Value) {
  const std::string v = GetText();
  prefix_ = WithoutNul(Value);
  TCustomMaskEdit::SetText(prefix_ + v + suffix_);
}

void TQvCustomDropDown::SetSuffix(const std::string& Value) {
  const std::string v = GetText();
  suffix_ = WithoutNul(Value);
  TCustomMaskEdit::SetText(prefix_ + v + suffix_);
}

double TQvCustomDropDown::GetFloatValue() const {
  const std::string v = GetText();
  switch (editKind_) {
    case ekText: {
      double d = 0;
      return TryStrToFloat(v, d, '.') && std::isfinite(d) ? d : 0;
    }
    case ekInteger:
    case ekDecimal:
    case ekCharSet: return v.empty() || v == "Error" || v == "-" ? 0 : TextToFloat(v);
    case ekCurrency: {
      std::string s = RemoveThousandSeparators(v);
      if (!s.empty() && s.back() == Dec()) s.pop_back();
      return s.empty() || s == "-" ? 0 : TextToFloat(s);
    }
    case ekHex: return v.empty() ? 0 : static_cast<double>(HexToInt(v));
    default: return 0;
  }
}

void TQvCustomDropDown::SetFloatValue(double Value) {
  if (!std::isfinite(Value)) Value = 0;
  switch (editKind_) {
    case ekText:
    case ekDecimal:
    case ekCharSet: SetText(precision_ < 0 ? Format("%g", {Value}) : Format("%.*f", {precision_, Value})); break;
    case ekInteger: SetText(precision_ < 0 ? Format("%g", {Value}) : Format("%.*n", {precision_, Value})); break;
    case ekCurrency:
      SetText(precision_ < 0 ? Format("%g", {Value}) : Format("%.*f", {precision_, Value}));
      RegroupThousands();
      break;
    case ekHex: SetText(HexText(Truncated(Value))); break;
    default: return;
  }
  SetModifiedFlag(true);
}

void TQvCustomDropDown::SetIntValue(long long Value) {
  switch (editKind_) {
    case ekInteger:
    case ekDecimal: SetText(std::to_string(Value)); break;
    case ekCurrency:
      SetText(std::to_string(Value));
      RegroupThousands();
      break;
    case ekHex: SetText(HexText(Value)); break;
    default: return;
  }
  SetModifiedFlag(true);
}

// The integer part of a value with its thousands grouped anew, its leading zeros and minus
// dropped. Typed digits are grouped as they stand: read as a number they would lose those beyond
// a double's precision (17 and more digits changed what the user typed).
std::string TQvCustomDropDown::GroupedIntegerPart(const std::string& Integer) const {
  std::string digits;
  for (char c : Integer)
    if (c != Thou() && !(c == '-' && digits.empty())) digits += c;
  if (!std::all_of(digits.begin(), digits.end(), IsDigit)) {
    // Not a typed number (text set by the program): the whole number read from the value.
    const double whole = std::trunc(std::fabs(GetFloatValue()));
    std::string r = thousandSeparators_ ? Format("%n", {whole}) : Format("%f", {whole});
    if (const std::size_t d = r.find(Dec()); d != std::string::npos) r.erase(d);
    return r;
  }
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - (digits.empty() ? 0 : 1));
  digits.erase(0, first);
  if (digits.empty()) digits = "0";
  if (!thousandSeparators_) return digits;
  std::string r;
  r.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) r += Thou();
    r += digits[i];
  }
  return r;
}

void TQvCustomDropDown::RegroupThousands() {
  const std::string value = GetText();
  if (value.empty()) return;
  const bool negative = value[0] == '-';
  const std::size_t dec = value.find(Dec());
  const std::string fraction = dec == std::string::npos ? std::string() : value.substr(dec, 256);
  std::string integer = GroupedIntegerPart(value.substr(0, dec));
  const int caret = CaretPos();
  const std::string before = TCustomMaskEdit::Text();
  const std::string now = prefix_ + (negative ? "-" : "") + integer + fraction + suffix_;
  if (now == before) return;
  changeSuppressed_ = true;
  TCustomMaskEdit::SetText(now);
  const int moved = static_cast<int>(now.size()) - static_cast<int>(before.size());
  const int at = std::clamp(caret + moved, 0, static_cast<int>(now.size()));
  SetSel(at, at);
}

void TQvCustomDropDown::SetEditKind(TDropDownEditKind Value) {
  if (Value == editKind_) return;
  editKind_ = Value;
  if (Value == ekPassword) {
    SetPasswordChar('*');
    escapeHandling_ = false;
  } else {
    SetPasswordChar('\0');
  }
  const int cls = ClassifyNumber(GetText());
  if (Value == ekInteger && cls != ncInteger) SetIntValue(0);
  if ((Value == ekDecimal || Value == ekCurrency) && (cls == ncOther || cls == ncHex)) SetFloatValue(0);
  if (Value == ekHex && cls != ncInteger && cls != ncHex) SetIntValue(0);
}

void TQvCustomDropDown::SetPrecision(int Value) {
  if (Value == precision_) return;
  if (editKind_ != ekText && editKind_ != ekDecimal && editKind_ != ekCurrency && editKind_ != ekCharSet) return;
  precision_ = Value;
  const int cls = ClassifyNumber(GetText());
  if (cls == ncOther || cls == ncHex) SetFloatValue(0);
  else SetFloatValue(GetFloatValue());
}

void TQvCustomDropDown::SelectValue() {
  SetSel(PrefixLength(), PrefixLength() + static_cast<int>(GetText().size()));
}

void TQvCustomDropDown::SetModifiedFlag(bool Value) {
  if (!editorEnabled_ || ReadOnly()) return;
  SetModified(Value);
  valueModified_ = Value;
}

// ---- value positions

int TQvCustomDropDown::IntegerPartLength(const std::string& Value) const {
  const std::string plain = RemoveThousandSeparators(Value);
  const std::size_t d = plain.find(Dec());
  int n = d == std::string::npos ? static_cast<int>(plain.size()) + 1 : static_cast<int>(d) + 1;
  if (Signed && NumericKind(editKind_) && plain.find('-') != std::string::npos) --n;
  return n;
}

int TQvCustomDropDown::DecimalCaretPos() const {
  const std::string v = GetText();
  const std::size_t d = v.find(Dec());
  if (d == std::string::npos) return static_cast<int>(v.size() + prefix_.size() + suffix_.size()) + 1;
  return PrefixLength() + static_cast<int>(d) + 1;
}

void TQvCustomDropDown::CaretBeforeDecimal() {
  const std::size_t d = GetText().find(Dec());
  const int at = d == std::string::npos ? PrefixLength() : PrefixLength() + static_cast<int>(d);
  SetSel(at, at);
}

void TQvCustomDropDown::CaretAfterDecimal() {
  const std::size_t d = GetText().find(Dec());
  const int at = d == std::string::npos ? PrefixLength() : PrefixLength() + static_cast<int>(d) + 1;
  SetSel(at, at);
}

// Replaces the value (prefix and suffix stay) and puts the caret into it.
void TQvCustomDropDown::ReplaceValue(const std::string& Value, int CaretInValue) {
  TCustomMaskEdit::SetText(prefix_ + Value + suffix_);
  const int at = PrefixLength() + std::clamp(CaretInValue, 0, static_cast<int>(Value.size()));
  SetSel(at, at);
  valueModified_ = true;
  SetModified(true);
}

void TQvCustomDropDown::ToggleMinus() {
  std::string v = GetText();
  const int caret = CaretPos() - PrefixLength();
  if (SelLength() > 0 && SelLength() >= static_cast<int>(v.size())) {
    ReplaceValue("-", 1);
    return;
  }
  if (!v.empty() && v[0] == '-') ReplaceValue(v.substr(1), caret - 1);
  else ReplaceValue("-" + v, caret + 1);
}

// ---- typing

void TQvCustomDropDown::CharMessage(TMessage& Message) {
  auto swallow = [&] {
    Message.WParam = 0;
    Message.Result = 1;
  };
  if (!editorEnabled_) return swallow();
  KeepSelectionInValue();
  char key = static_cast<char>(Message.WParam & 0xFF);
  const bool ctrl = CtrlHeld();
  const std::string value = GetText();
  if (key == '\r') {
    if (!ctrl) KeyPress(key);
    return swallow();
  }
  if (key == '\x1B' && !escapeHandling_) return TCustomMaskEdit::WndProc(Message);
  if (ctrl && (key == 3 || key == 22 || key == 24)) return TCustomMaskEdit::WndProc(Message);
  const int caret = CaretPos();
  const bool selection = SelLength() > 0;
  if (!prefix_.empty() && key == '\b' && caret <= PrefixLength() && !selection) return swallow();
  if (MaxIntegerDigits > 0 && IntegerPartLength(value) > MaxIntegerDigits && !selection && caret < DecimalCaretPos() &&
      key != '\b' && key != Dec() && !(key == '-' && Signed && NumericKind(editKind_)))
    return swallow();
  if (key == '\b') {
    // The edit's own change notice reports this deletion, also of the whole value (typing over a
    // selected value never swallows the notice here), so the kinds hear Change once, through it.
    TCustomMaskEdit::WndProc(Message);
    valueModified_ = true;
    return;
  }
  if (ctrl && key == '\n') return swallow();
  if (key == '-' && NumericKind(editKind_) && !Signed) return swallow();
  if (!TypedByKind(key)) return swallow();
  Message.WParam = static_cast<unsigned char>(key);
  if (key == 0) return swallow();
  TCustomMaskEdit::WndProc(Message);
  if (Modified()) valueModified_ = true;
  if (editKind_ == ekMixedCase) {
    const int at = CaretPos() - PrefixLength();
    ReplaceValue(ToMixedCase(GetText()), at);
  }
  if (editKind_ == ekCurrency && key != Dec()) {
    const std::string v = GetText();
    if (!v.empty() && v != "-") RegroupThousands();
  }
}

// The kind's rule for a typed character; false refuses it. The key may be rewritten (cases) or
// taken (a minus toggle done here: the key becomes 0).
bool TQvCustomDropDown::TypedByKind(char& Key) {
  const unsigned char u = static_cast<unsigned char>(Key);
  // Nothing goes in front of a number's minus.
  if (NumericKind(editKind_) && Key != '-' && SelLength() == 0 && CaretPos() == PrefixLength() &&
      GetText().rfind('-', 0) == 0)
    return false;
  switch (editKind_) {
    case ekText:
    case ekPassword: return true;
    case ekInteger:
      if (Key == '\t' || IsDigit(Key)) return true;
      if (Key == '-') {
        ToggleMinus();
        Key = 0;
        return true;
      }
      return CtrlHeld();
    case ekDecimal: return TypedDecimal(Key, false);
    case ekCurrency: return TypedDecimal(Key, true);
    case ekUpper: Key = AnsiUpperCase(std::string(1, Key))[0]; return true;
    case ekLower: Key = AnsiLowerCase(std::string(1, Key))[0]; return true;
    case ekMixedCase: return true;
    case ekNumberList: return TypedNumberList(Key);
    case ekHex: return Key == '\t' || Key == '-' || IsDigit(Key) || IsHexLetter(Key);
    case ekLetterDigit: return Key == '\t' || IsDigit(Key) || IsAsciiLetter(Key);
    case ekCharSet: return u >= 32 && AllowedChars.find(Key) != std::string::npos;
  }
  return false;
}

bool TQvCustomDropDown::TypedNumberList(char Key) const {
  if (!(Key == '\t' || IsDigit(Key) || IsListSeparator(Key))) return false;
  if (!IsListSeparator(Key)) return true;
  const std::string text = TCustomMaskEdit::Text();
  const int caret = CaretPos();
  if (caret <= PrefixLength()) return false;
  if (caret > 0 && caret - 1 < static_cast<int>(text.size()) && IsListSeparator(text[static_cast<std::size_t>(caret - 1)]))
    return false;
  if (caret < static_cast<int>(text.size()) - static_cast<int>(suffix_.size()) &&
      IsListSeparator(text[static_cast<std::size_t>(caret)]))
    return false;
  return true;
}

bool TQvCustomDropDown::TypedDecimal(char& Key, bool Currency) {
  const std::string value = GetText();
  if (!Currency && (Key == ',' || Key == '.') && Key != Dec() && Key != Thou()) return false;
  const bool considered = Key == '\t' || Key == '-' || IsDigit(Key) || Key == Dec() ||
                          (!Currency && (Key == ',' || Key == '.'));
  if (!considered) return false;
  // Thousands are grouped in the whole part only: never in the fraction or an exponent.
  if (Key == Thou() && Key != Dec()) {
    const std::string head = value.substr(0, static_cast<std::size_t>(std::clamp(SelStart() - PrefixLength(), 0, static_cast<int>(value.size()))));
    if (head.find_first_of(std::string(1, Dec()) + "Ee") != std::string::npos) return false;
  }
  const bool selHasDec = SelText().find(Dec()) != std::string::npos;
  if (Key == Dec() && !selHasDec && (value.find(Dec()) != std::string::npos || precision_ == 0)) {
    if (Currency && precision_ > 0 && SelLength() >= static_cast<int>(value.size()) && !value.empty())
      SetText(std::string("0") + Dec() + "0");
    if (precision_ > 0) CaretAfterDecimal();
    return false;
  }
  if (!Currency && Key == ',' && value.find(',') != std::string::npos && !selHasDec && Thou() != ',') return false;
  if (!DecimalSeparatorRules(Key)) return false;
  if (!FullFractionRule(Key)) return false;
  if (Key == Dec() && value.empty() && CaretPos() == PrefixLength()) {
    ReplaceValue(std::string("0") + Dec(), 2);
    Key = 0;
    return true;
  }
  // A minus over a selection that begins the value replaces it as the number's sign; anywhere
  // else it toggles the sign, as without a selection.
  if (Key == '-' && (SelLength() == 0 || SelStart() > PrefixLength())) {
    ToggleMinus();
    Key = 0;
  }
  return true;
}

// Separators keep three digits between thousand separators.
bool TQvCustomDropDown::DecimalSeparatorRules(char Key) {
  if (Key != Dec() && Key != Thou()) return true;
  const std::string value = GetText();
  if (value.find(Thou()) == std::string::npos) return true;
  const int caret = CaretPos() - PrefixLength();
  int nearest = 1 << 30;
  bool beyondAll = true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != Thou()) continue;
    const int distance = std::abs(caret - static_cast<int>(i) - 1);
    nearest = std::min(nearest, distance);
    if (distance <= 3) beyondAll = false;
  }
  return !(nearest < 3 || beyondAll);
}

// In a full fraction a digit overwrites the next one; at its end nothing more goes in.
bool TQvCustomDropDown::FullFractionRule(char Key) {
  if (precision_ <= 0) return true;
  const std::string value = GetText();
  const std::size_t d = value.find(Dec());
  if (d == std::string::npos) return true;
  const int caret = CaretPos() - PrefixLength();
  if (caret <= static_cast<int>(d)) return true;
  if (static_cast<int>(value.size() - d - 1) < precision_) return true;
  if (!(IsDigit(Key) || Key == Dec())) return false;
  if (SelLength() > 0) return true;
  if (caret >= static_cast<int>(value.size())) return false;
  SetSel(PrefixLength() + caret, PrefixLength() + caret + 1);
  return true;
}

// ---- caret rules of key-down

bool TQvCustomDropDown::CaretKeyDown(std::uint16_t Key, TShiftState Shift) {
  if (Key == VK_DELETE || Key == VK_BACK) KeepSelectionInValue();
  const std::string value = GetText();
  const int valueLength = static_cast<int>(value.size());
  const int selEnd = SelStart() + SelLength();
  const int pre = PrefixLength();
  const bool hasSuffix = !suffix_.empty(), hasPrefix = !prefix_.empty();
  if (Key == VK_RIGHT && hasSuffix && selEnd >= pre + valueLength) return true;
  if (Key == VK_DELETE && hasSuffix && selEnd >= pre + valueLength && SelLength() == 0) return true;
  // The moving end of the selection (the caret) never enters the prefix, also with Shift: a
  // selection over the prefix would let typing replace it.
  if (Key == VK_LEFT && hasPrefix && (selEnd <= pre || CaretPos() <= pre)) return true;
  // A Backspace key that the window system would carry out itself stops at the prefix as the
  // typed Backspace does.
  if (Key == VK_BACK && hasPrefix && CaretPos() <= pre && SelLength() == 0) return true;
  if (Key == VK_END && hasSuffix) {
    if (Shift & ssShift) SetSel(SelStart(), pre + valueLength);
    else SetSel(pre + valueLength, pre + valueLength);
    return true;
  }
  if (Key == VK_HOME && hasPrefix) {
    if (Shift & ssShift) SetSel(pre + valueLength, pre);
    else SetSel(pre, pre);
    return true;
  }
  if (Key == VK_DELETE && CaretPos() >= pre) {
    std::string after = value;
    const int at = SelStart() - pre;
    if (at >= 0 && at <= valueLength) after.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(std::max(1, SelLength())));
    if (MaxIntegerDigits > 0 && IntegerPartLength(after) - 1 > MaxIntegerDigits) return true;
    valueModified_ = true;
  }
  return false;
}

// The Delete key: the selection, or the character behind the caret, goes out of the value.
void TQvCustomDropDown::DeleteInValue() {
  const std::string value = GetText();
  const int size = static_cast<int>(value.size());
  const int start = std::clamp(SelStart() - PrefixLength(), 0, size);
  const int length = SelLength() > 0 ? std::clamp(SelLength(), 0, size - start) : (start < size ? 1 : 0);
  if (length == 0) return;
  ReplaceValue(value.substr(0, static_cast<std::size_t>(start)) + value.substr(static_cast<std::size_t>(start + length)),
               start);
}

// ---- paste

bool TQvCustomDropDown::PasteAcceptedByKind(const std::string& Clip, std::string& Value) const {
  // A number's minus leads it: the number class alone would let "5-2" in.
  if (NumericKind(editKind_) && Value.find('-', 1) != std::string::npos) return false;
  switch (editKind_) {
    case ekText:
    case ekPassword: return true;
    case ekInteger: return ClassifyNumber(Value) == ncInteger && (Signed || Value.find('-') == std::string::npos);
    case ekDecimal:
    case ekCurrency: {
      const int cls = ClassifyNumber(Value);
      if (cls == ncOther || cls == ncHex) return false;
      if (precision_ == 0 && Clip.find(Dec()) != std::string::npos) return false;
      return Signed || Value.find('-') == std::string::npos;
    }
    case ekUpper: Value = AnsiUpperCase(Value); return true;
    case ekLower: Value = AnsiLowerCase(Value); return true;
    case ekMixedCase: Value = ToMixedCase(Value); return true;
    case ekLetterDigit:
      return std::all_of(Clip.begin(), Clip.end(), [](char c) { return IsDigit(c) || IsAsciiLetter(c); });
    case ekCharSet:
      return std::all_of(Clip.begin(), Clip.end(), [this](char c) { return AllowedChars.find(c) != std::string::npos; });
    case ekNumberList:
    case ekHex: return false;
  }
  return false;
}

void TQvCustomDropDown::PasteMessage(TMessage&) {
  if (ReadOnly() || !editorEnabled_ || !ClipboardHasText()) return;
  const std::string clip = WithoutNul(GetClipboardText());
  const std::string value = GetText();
  const int pre = PrefixLength();
  const int start = std::clamp(SelStart() - pre, 0, static_cast<int>(value.size()));
  const int length = std::clamp(SelLength(), 0, static_cast<int>(value.size()) - start);
  if (MaxLength() > 0 && static_cast<int>(clip.size() + value.size()) - length > MaxLength()) return;
  std::string now = value.substr(0, static_cast<std::size_t>(start)) + clip +
                    value.substr(static_cast<std::size_t>(start + length));
  if (PasteAcceptedByKind(clip, now)) {
    SetText(now);
    if (editKind_ == ekDecimal || editKind_ == ekCurrency) SetFloatValue(GetFloatValue());
    SetModifiedFlag(true);
  }
  if (editKind_ == ekCurrency && GetText().size() > 3) {
    SelectValue();
  } else {
    const int len = static_cast<int>(GetText().size());
    const int from = std::min(pre + start, pre + len), to = std::min(pre + start + static_cast<int>(clip.size()), pre + len);
    if (length > 0) SetSel(from, to);
    else SetSel(to, to);
  }
}

// ---- change notification

void TQvCustomDropDown::TextChanged() {
  if (!changeSuppressed_) {
    TCustomMaskEdit::TextChanged();
    return;
  }
  // An internal rewrite (the regrouping after a typed digit) does not report a change of its own.
  changeSuppressed_ = false;
  TNotifyEvent change = std::move(OnChange);
  OnChange = nullptr;
  TCustomMaskEdit::TextChanged();
  OnChange = std::move(change);
}
