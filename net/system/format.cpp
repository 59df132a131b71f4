/*
 * Fills message templates from a list of typed arguments. TFormatReader walks the template once,
 * copying literal text and parsing each directive into a TDirective, while one argument cursor
 * moves on with each value taken, those for '*' included. DirectiveText then picks the writer by
 * type letter, and PaddedToWidth brings the result to its column width. A malformed template or a
 * mismatched argument ends in FormatError, so the caller gets an exception and no partial text.
 */
#include "net/system/format.h"

#include "platform/base/errors.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Being noreturn, it lets the branches of DecimalText and HexText that call it leave their number
// unset.
[[noreturn]] void FormatError(std::string_view templ) {
  throw EConvertError("Format '" + std::string(templ) + "' invalid or incompatible with argument");
}

std::string DoubleText(double v, std::chars_format fmt, int precision) {
  // The largest double has 309 digits before the point, so the default two decimals fit well.
  // std::to_chars ignores the locale, which keeps the decimal point a ".".
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, fmt, precision);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

// "1.50000000000000E+003": mantissa with precision-1 decimals, exponent with sign and at least
// three digits.
std::string ScientificText(double v, int precision) {
  if (precision < 1) precision = 1;
  std::string s = DoubleText(v, std::chars_format::scientific, precision - 1);
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  // For 1500 the exponent arrives as "+03": the sign is split off and the digits are padded to
  // "003".
  char sign = '+';
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    sign = exp[0];
    exp.erase(0, 1);
  }
  while (exp.size() < 3) exp.insert(exp.begin(), '0');
  return mant + "E" + sign + exp;
}

// General form: the shorter of fixed and scientific with the given significant digits,
// trailing zeros removed ("1E20", "0.5").
std::string GeneralText(double v, int precision) {
  // An absent precision arrives as -1 and so becomes 15 significant digits.
  if (precision < 1 || precision > 18) precision = 15;
  // Negative zero compares equal to zero too, so it is written without a sign.
  if (v == 0) return "0";
  std::string s = DoubleText(v, std::chars_format::general, precision);
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  // A plus sign and leading zeros of the exponent are dropped: "1e-05" becomes "1E-5".
  return mant + "E" + (neg ? "-" : "") + exp;
}

// Puts a comma wherever a multiple of three integer digits is still to come. The minus sign is set
// aside first so that it does not count as a digit: "-1234567.50" has seven digits, gets commas
// with six and three left, and becomes "-1,234,567.50".
std::string WithThousands(const std::string& fixed) {
  size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
  size_t dot = fixed.find('.');
  size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
  std::string out = fixed.substr(0, start);
  std::string digits = fixed.substr(start, intEnd - start);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  out += fixed.substr(intEnd);
  return out;
}

// One "%[index:][-][width][.prec]type" directive: its place in the template and its parts.
struct TDirective {
  bool Left = false;
  // -1 means not given, which differs from 0 for the precision: "%f" writes two decimals, "%.0f"
  // none.
  int Width = -1;
  int Prec = -1;
  char Type = 0;
};

// Walks the template: its literal text and the arguments its directives take in turn.
class TFormatReader {
public:
  // Keeps pointers into the argument list, so the reader must not outlive it; in FormatEnglish
  // both last for the whole call.
  TFormatReader(std::string_view Templ, std::initializer_list<TNetFormatArg> Args) : templ_(Templ) {
    for (const auto& a : Args) list_.push_back(&a);
  }
  bool AtEnd() const { return i_ >= templ_.size(); }
  std::string_view Templ() const { return templ_; }

  // The literal text up to the next directive, "%%" giving one '%'; false when the template ended.
  bool CopyLiteralTo(std::string& Out) {
    while (i_ < templ_.size()) {
      if (templ_[i_] != '%') {
        Out += templ_[i_++];
        continue;
      }
      ++i_;
      if (i_ >= templ_.size()) FormatError(templ_);
      if (templ_[i_] != '%') return true;
      Out += '%';
      ++i_;
    }
    return false;
  }

  // The directive after its '%': index, alignment, width, precision and type letter.
  TDirective ReadDirective() {
    TDirective d;
    // A leading number may be an argument index or a width, and the character after it decides. In
    // "%0:4d" the ':' makes 0 the index and 4 is read afterwards as the width; in "%4d" the first
    // number is itself the width.
    int number = 0;
    bool have = ReadNumber(number);
    if (have && i_ < templ_.size() && templ_[i_] == ':') {
      // Moves the shared cursor, so later directives go on from here: "%1:s %s" takes arguments 1
      // and 2.
      argIndex_ = static_cast<size_t>(number);
      ++i_;
      have = false;
    }
    if (!have && i_ < templ_.size() && templ_[i_] == '-') {
      d.Left = true;
      ++i_;
    }
    if (have) d.Width = number;
    else if (ReadNumber(number)) d.Width = number;
    if (i_ < templ_.size() && templ_[i_] == '.') {
      ++i_;
      if (!ReadNumber(d.Prec)) d.Prec = 0;
    }
    if (i_ >= templ_.size()) FormatError(templ_);
    // Setting this bit turns an ASCII capital into its small letter, so "%D" works as "%d".
    d.Type = static_cast<char>(templ_[i_] | 0x20);
    ++i_;
    return d;
  }

  const TNetFormatArg& NextArg() {
    if (argIndex_ >= list_.size()) FormatError(templ_);
    return *list_[argIndex_++];
  }

private:
  // Digits (at most 100000) or '*' taking an integer argument; false when neither stands here.
  bool ReadNumber(int& Value) {
    if (i_ < templ_.size() && templ_[i_] == '*') {
      // The '*' value comes from the same cursor, ahead of the value to print: "%*d" with 5 and 42
      // gives 42 in five columns. A negative one later acts as no width or no precision.
      const TNetFormatArg& a = NextArg();
      if (a.ArgKind() != TNetFormatArg::Kind::Int) FormatError(templ_);
      Value = static_cast<int>(a.Int());
      ++i_;
      return true;
    }
    bool any = false;
    Value = 0;
    while (i_ < templ_.size() && templ_[i_] >= '0' && templ_[i_] <= '9') {
      Value = Value * 10 + (templ_[i_] - '0');
      // Checked after each digit, so the multiplication by ten cannot overflow an int.
      if (Value > 100000) FormatError(templ_);
      any = true;
      ++i_;
    }
    return any;
  }

  std::string_view templ_;
  std::vector<const TNetFormatArg*> list_;
  size_t argIndex_ = 0;
  size_t i_ = 0;
};

void PadWithZeros(std::string& Text, int Prec) {
  // Works on digits without a sign; DecimalText adds the minus afterwards, so "%.4d" of -7 gives
  // "-0007".
  if (Prec >= 0 && static_cast<int>(Text.size()) < Prec) Text.insert(0, static_cast<size_t>(Prec) - Text.size(), '0');
}

// "%d" and "%u": a signed value, or an unsigned one that keeps a negative 32-bit value's bits.
std::string DecimalText(const TNetFormatArg& a, const TDirective& d, std::string_view templ) {
  unsigned long long mag;
  bool neg = false;
  if (a.ArgKind() == TNetFormatArg::Kind::Int) {
    long long v = a.Int();
    if (d.Type == 'u') {
      mag = static_cast<unsigned long long>(v) & 0xFFFFFFFFull;
      if (v < -2147483648LL || v > 4294967295LL) mag = static_cast<unsigned long long>(v);
    } else {
      neg = v < 0;
      // Negating as unsigned also works for the smallest long long, whose positive counterpart
      // does not fit the signed type.
      mag = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    }
  } else if (a.ArgKind() == TNetFormatArg::Kind::UInt) {
    mag = a.UInt();
  } else {
    FormatError(templ);
  }
  std::string digits = std::to_string(mag);
  PadWithZeros(digits, d.Prec);
  return (neg ? "-" : "") + digits;
}

std::string HexText(const TNetFormatArg& a, const TDirective& d, std::string_view templ) {
  unsigned long long v;
  if (a.ArgKind() == TNetFormatArg::Kind::Int) {
    long long s = a.Int();
    // Values in the 32-bit range are cut to 32 bits, so -1 gives "FFFFFFFF" and not sixteen
    // digits.
    v = (s >= -2147483648LL && s <= 0xFFFFFFFFLL) ? (static_cast<unsigned long long>(s) & 0xFFFFFFFFull)
                                                   : static_cast<unsigned long long>(s);
  } else if (a.ArgKind() == TNetFormatArg::Kind::UInt) {
    v = a.UInt();
  } else {
    FormatError(templ);
  }
  static const char* hex = "0123456789ABCDEF";
  std::string text;
  // The body runs before the test so that zero still gives one digit.
  do {
    text.insert(text.begin(), hex[v & 15]);
    v >>= 4;
  } while (v);
  PadWithZeros(text, d.Prec);
  return text;
}

std::string StringText(const TNetFormatArg& a, const TDirective& d, std::string_view templ) {
  if (a.ArgKind() != TNetFormatArg::Kind::Text) FormatError(templ);
  std::string text(a.Text());
  if (d.Prec >= 0 && static_cast<int>(text.size()) > d.Prec) text.resize(static_cast<size_t>(d.Prec));
  return text;
}

// "%f", "%n" (thousands), "%m" (money), "%e" and "%g".
std::string FloatText(const TNetFormatArg& a, const TDirective& d, std::string_view templ) {
  if (a.ArgKind() != TNetFormatArg::Kind::Float) FormatError(templ);
  const double v = a.Float();
  const int prec = d.Prec;
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  switch (d.Type) {
    case 'f': return DoubleText(v, std::chars_format::fixed, prec < 0 ? 2 : prec);
    case 'n': return WithThousands(DoubleText(v, std::chars_format::fixed, prec < 0 ? 2 : prec));
    case 'm': {
      // The sign is shown by parentheses, so the absolute value is formatted: -1234.5 gives
      // "($1,234.50)".
      std::string body = WithThousands(DoubleText(std::fabs(v), std::chars_format::fixed, prec < 0 ? 2 : prec));
      return v < 0 ? "($" + body + ")" : "$" + body;
    }
    case 'e': return ScientificText(v, prec < 0 ? 15 : prec);
    default: return GeneralText(v, prec);
  }
}

std::string PointerText(const TNetFormatArg& a, std::string_view templ) {
  if (a.ArgKind() != TNetFormatArg::Kind::Pointer) FormatError(templ);
  static const char* hex = "0123456789ABCDEF";
  unsigned long long v = a.UInt();
  std::string text;
  for (int k = 15; k >= 0; --k) text += hex[(v >> (k * 4)) & 15];
  return text;
}

// The argument's text for the directive's type letter.
std::string DirectiveText(const TNetFormatArg& a, const TDirective& d, std::string_view templ) {
  switch (d.Type) {
    case 'd':
    case 'u': return DecimalText(a, d, templ);
    case 'x': return HexText(a, d, templ);
    case 's': return StringText(a, d, templ);
    case 'f':
    case 'n':
    case 'm':
    case 'e':
    case 'g': return FloatText(a, d, templ);
    case 'p': return PointerText(a, templ);
    default: FormatError(templ);
  }
}

std::string PaddedToWidth(std::string Text, const TDirective& d) {
  // Width is a minimum counted in bytes: longer text is left whole, and 42 under "%4d" gets two
  // leading spaces.
  if (d.Width <= 0 || static_cast<int>(Text.size()) >= d.Width) return Text;
  std::string pad(static_cast<size_t>(d.Width) - Text.size(), ' ');
  return d.Left ? Text + pad : pad + Text;
}

}  // namespace

std::string FormatEnglish(std::string_view templ, std::initializer_list<TNetFormatArg> args) {
  TFormatReader reader(templ, args);
  std::string out;
  while (reader.CopyLiteralTo(out)) {
    const TDirective d = reader.ReadDirective();
    // Must follow ReadDirective, because an index or '*' in the directive moves the cursor first.
    // Arguments left over at the end are ignored.
    const TNetFormatArg& a = reader.NextArg();
    out += PaddedToWidth(DirectiveText(a, d, templ), d);
  }
  return out;
}
