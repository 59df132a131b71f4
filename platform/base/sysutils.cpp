/*
 * Works on 8-bit strings: maps case in Windows-1252 and ASCII, trims, parses and prints numbers,
 * and fills format strings. Integer parsing runs through Val, whose 64-bit result TryStrToInt
 * narrows to int; StrToInt and StrToIntDef turn a failure into an exception or a default. Float
 * parsing rewrites the text into the form std::from_chars reads, and float output starts from
 * std::to_chars, so the separators come from FormatSettings and not from the C locale. Format
 * walks its format string once, takes arguments in sequence and hands floats to General, Fixed or
 * Scientific; General also serves FloatToStr.
 */
#include "platform/base/sysutils.h"

#include "platform/base/datetime.h"
#include "platform/base/errors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

char AnsiUpperChar(char C) {
  // Where char is signed, a byte such as 0xE9 would be negative and miss the ranges below.
  const auto c = static_cast<unsigned char>(C);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  // 0xF7 is the division sign and would turn into the multiplication sign 0xD7. 0xFF stays out
  // because 32 less is ß; its capital is 0x9F, set in the switch.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return C;
  }
}

char AnsiLowerChar(char C) {
  const auto c = static_cast<unsigned char>(C);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  // 0xD7 is a sign, not a letter, and 0xDF (ß) lies just past the range, so both stay.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return C;
  }
}

std::string AnsiUpperCase(std::string_view Text) {
  std::string s(Text);
  for (char& c : s) c = AnsiUpperChar(c);
  return s;
}

std::string AnsiLowerCase(std::string_view Text) {
  std::string s(Text);
  for (char& c : s) c = AnsiLowerChar(c);
  return s;
}

// Folds both texts byte by byte without copying them and stops at the first difference. If one is
// a prefix of the other, the shorter sorts first: "ab" against "ABC" gives -1.
int AnsiCompareText(std::string_view A, std::string_view B) {
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(AnsiUpperChar(A[i]));
    const auto b = static_cast<unsigned char>(AnsiUpperChar(B[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool AnsiSameText(std::string_view A, std::string_view B) { return AnsiCompareText(A, B) == 0; }

char UpCase(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }
char LoCase(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; }

std::string UpperCase(std::string_view Text) {
  std::string out(Text);
  for (char& c : out) c = UpCase(c);
  return out;
}

std::string LowerCase(std::string_view Text) {
  std::string out(Text);
  for (char& c : out) c = LoCase(c);
  return out;
}

std::string ExtractFileExt(std::string_view FileName) {
  const std::size_t slash = FileName.find_last_of("/\\");
  const std::size_t dot = FileName.rfind('.');
  // The last dot counts only behind the last separator: in "a.b/c" the dot at 1 lies before the
  // slash at 3, so the result is empty. A name such as ".profile" is returned whole.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(FileName.substr(dot));
}

namespace {
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view Text) {
  std::size_t i = 0;
  while (i < Text.size() && IsTrimmed(Text[i])) ++i;
  return std::string(Text.substr(i));
}

std::string TrimRight(std::string_view Text) {
  std::size_t n = Text.size();
  while (n > 0 && IsTrimmed(Text[n - 1])) --n;
  return std::string(Text.substr(0, n));
}

std::string Trim(std::string_view Text) { return TrimRight(TrimLeft(Text)); }

std::string Trim(std::string_view Text, std::string_view Blanks) {
  const std::size_t first = Text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  // Some character outside Blanks exists here, so find_last_not_of finds one too and the length is
  // at least 1.
  return std::string(Text.substr(first, Text.find_last_not_of(Blanks) - first + 1));
}

std::string IntToStr(long long Value) { return std::to_string(Value); }

// Value stays 0 on failure, so only Code tells an error from a real zero. "12x" stops at index 2
// and gives Code 3; a trailing blank fails the same way.
void Val(std::string_view Text, long long& Value, int& Code) {
  Value = 0;
  std::size_t i = 0;
  const std::size_t n = Text.size();
  while (i < n && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  int base = 10;
  if (i < n && Text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // No digit can follow any more: "" gives Code 1, "-" gives 2 and "0x" gives 3.
  if (i >= n) {
    Code = static_cast<int>(i) + 1;
    return;
  }
  unsigned long long v = 0;
  // The magnitude is gathered unsigned; a negative number may reach 2^63, one more than a positive
  // one.
  const unsigned long long limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
  for (; i < n; ++i) {
    const char c = Text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // Tested before multiplying, so v cannot wrap. For 9223372036854775808 the last digit 8 makes
    // the bound 922337203685477579, below the v of 922337203685477580, and the text is refused;
    // with a minus sign the bound is one higher and it passes.
    if (digit < 0 || v > (limit - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) {
      Code = static_cast<int>(i) + 1;
      return;
    }
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  // Negating while still unsigned also covers 2^63, which has no positive long long.
  Value = negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
  Code = 0;
}

bool TryStrToInt(std::string_view Text, int& Value) {
  long long v = 0;
  int code = 0;
  Val(Text, v, code);
  // Val accepts 64-bit numbers, so the int range is enforced here. Value is written only on
  // success.
  if (code != 0 || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return false;
  Value = static_cast<int>(v);
  return true;
}

int StrToInt(std::string_view Text) {
  int v = 0;
  if (!TryStrToInt(Text, v))
    throw EConvertError("'" + std::string(Text) + "' is not a valid integer value");
  return v;
}

int StrToIntDef(std::string_view Text, int Default) {
  int v = 0;
  return TryStrToInt(Text, v) ? v : Default;
}

// Checks the grammar while building plain, a copy with '.' as its separator. With ',' as
// DecimalSeparator, "+1,5E3" becomes "1.5e3" and gives 1500. Value keeps its old content on
// failure.
bool TryStrToFloat(std::string_view Text, double& Value, char DecimalSeparator) {
  const std::string t = Trim(Text);
  if (t.empty()) return false;
  std::string plain;
  plain.reserve(t.size());
  std::size_t i = 0;
  // std::from_chars refuses a leading plus, so only a minus is carried over.
  if (t[0] == '+' || t[0] == '-') {
    if (t[0] == '-') plain += '-';
    i = 1;
  }
  bool digits = false, point = false, exponent = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      plain += c;
    } else if (c == DecimalSeparator && !point && !exponent) {
      point = true;
      plain += '.';
    } else if ((c == 'e' || c == 'E') && digits && !exponent) {
      exponent = true;
      plain += 'e';
      if (i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-')) plain += t[++i];
      // An exponent without digits, as in "1e" or "1e+", ends here.
      if (i + 1 >= t.size()) return false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  double v = 0;
  const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // A number beyond the range of double shows in ec; comparing ptr makes sure the whole text was
  // used.
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) return false;
  Value = v;
  return true;
}

bool TryStrToFloat(std::string_view Text, double& Value) {
  return TryStrToFloat(Text, Value, FormatSettings.DecimalSeparator);
}

double StrToFloat(std::string_view Text) {
  double v = 0;
  if (!TryStrToFloat(Text, v))
    throw EConvertError("'" + std::string(Text) + "' is not a valid floating point value");
  return v;
}

namespace {

// Significant digits (without trailing zeros) and the decimal exponent of the first digit.
template <typename Float>
void Digits(Float v, int precision, std::string& digits, int& exponent) {
  // At precision 15, 1500 prints as "1.50000000000000e+03", leaving digits "15" and exponent 3.
  // General's callers keep the precision at 18 or less, which fits the buffer.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                               precision - 1);
  const std::string s(buf, r.ptr);
  const std::size_t e = s.find('e');
  digits.clear();
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = std::atoi(s.c_str() + e + 1);
}

template <typename Float>
std::string General(Float v, int precision) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  // Negative zero ends here too and loses its sign.
  if (v == 0) return "0";
  std::string digits;
  int exp = 0;
  Digits(v, precision, digits, exp);
  const char sep = FormatSettings.DecimalSeparator;
  std::string out = v < 0 ? "-" : "";
  // The exponent is the one after rounding: 999999999999999.9 rounds to 1 with exponent 15 at 15
  // digits and prints as "1E15".
  if (exp >= precision || std::fabs(v) < 0.00001) {
    out += digits[0];
    if (digits.size() > 1) out += sep + digits.substr(1);
    out += 'E' + std::to_string(exp);
    return out;
  }
  // 0.05 has digits "5" and exponent -2, so one zero goes between the separator and the digits.
  if (exp < 0) {
    out += '0';
    out += sep;
    out += std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    return out;
  }
  // For 1500 the digits "15" are filled up with two zeros to four places; for 12.5 the digits
  // "125" are split after the second.
  const auto intLen = static_cast<std::size_t>(exp + 1);
  if (digits.size() <= intLen) return out + digits + std::string(intLen - digits.size(), '0');
  return out + digits.substr(0, intLen) + sep + digits.substr(intLen);
}

std::string Fixed(double v, int decimals, bool thousands) {
  // The largest double has 309 integer digits; with the 18 decimals Format allows at most, the
  // text stays below 400 characters.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  std::string intPart = s.substr(0, s.find('.'));
  std::string frac = decimals > 0 ? s.substr(s.find('.') + 1) : std::string();
  if (thousands) {
    std::string grouped;
    const std::size_t n = intPart.size();
    for (std::size_t i = 0; i < n; ++i) {
      // A separator goes before a digit when a multiple of three digits is left: 1234567 gets one
      // at i = 1 and at i = 4.
      if (i > 0 && (n - i) % 3 == 0) grouped += FormatSettings.ThousandSeparator;
      grouped += intPart[i];
    }
    intPart = grouped;
  }
  // A negative value that rounds to zero prints without its sign: -0.004 with two decimals becomes
  // zero, not minus zero.
  bool zero = true;
  for (char c : s)
    if (c >= '1' && c <= '9') zero = false;
  std::string out = (v < 0 && !zero) ? "-" : "";
  out += intPart;
  if (decimals > 0) out += FormatSettings.DecimalSeparator + frac;
  return out;
}

std::string Scientific(double v, int precision) {
  if (precision < 1) precision = 1;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                               precision - 1);
  const std::string s(buf, r.ptr);
  const std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  for (char& c : mantissa)
    if (c == '.') c = FormatSettings.DecimalSeparator;
  const int exp = std::atoi(s.c_str() + e + 1);
  // std::to_chars may give only two exponent digits, while this form has a sign and at least
  // three: 1500 at precision 3 ends in "E+003".
  std::string expDigits = std::to_string(std::abs(exp));
  while (expDigits.size() < 3) expDigits.insert(expDigits.begin(), '0');
  return std::string(v < 0 ? "-" : "") + mantissa + 'E' + (exp < 0 ? '-' : '+') + expDigits;
}

// Being noreturn, it lets Format use a pointer or index straight after the check that calls this.
[[noreturn]] void BadFormat(std::string_view fmt) {
  throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

}  // namespace

std::string FloatToStr(double Value) { return General(Value, 15); }

std::string FloatToStr(long double Value) { return General(Value, 15); }

std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
  std::string out;
  // The argument the next specifier or star takes. An explicit index moves it and counting goes on
  // from there: "%1:s %s" uses arguments 1 and 2, counted from 0.
  std::size_t next = 0;
  const std::size_t n = Fmt.size();
  auto argAt = [&](std::size_t index) -> const TFormatArg& {
    if (index >= Args.size()) BadFormat(Fmt);
    return *(Args.begin() + index);
  };
  // Reads digits at i or, for a star, the next integer argument. Without either it returns false
  // and leaves value alone, so -1 keeps marking an absent width or precision.
  auto number = [&](std::size_t& i, int& value, bool star = true) -> bool {
    if (star && i < n && Fmt[i] == '*') {
      const auto* v = std::get_if<long long>(&argAt(next++).Value());
      if (!v) BadFormat(Fmt);
      value = static_cast<int>(*v);
      ++i;
      return true;
    }
    if (i >= n || Fmt[i] < '0' || Fmt[i] > '9') return false;
    value = 0;
    while (i < n && Fmt[i] >= '0' && Fmt[i] <= '9') {
      value = value * 10 + (Fmt[i] - '0');
      // Checked after each digit, so a long run of digits cannot overflow int.
      if (value > 100000) BadFormat(Fmt);
      ++i;
    }
    return true;
  };
  for (std::size_t i = 0; i < n;) {
    if (Fmt[i] != '%') {
      out += Fmt[i++];
      continue;
    }
    ++i;
    if (i < n && Fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    int first = -1;
    // Digits here may be an index or already the width, and only a colon tells. Without one i goes
    // back, so "%5d" reads its 5 again as the width.
    std::size_t save = i;
    if (number(i, first, false) && i < n && Fmt[i] == ':') {
      if (first < 0) BadFormat(Fmt);
      next = static_cast<std::size_t>(first);
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < n && Fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1, precision = -1;
    // Stars consume their arguments before the value does: "%*.*f" takes width, precision and
    // number in that order.
    number(i, width);
    if (i < n && Fmt[i] == '.') {
      ++i;
      if (!number(i, precision)) BadFormat(Fmt);
    }
    if (i >= n) BadFormat(Fmt);
    // Setting bit 0x20 lower-cases an ASCII letter, so "%D" works as "%d".
    const char type = static_cast<char>(Fmt[i] | 0x20);
    ++i;
    const auto& value = argAt(next++).Value();
    std::string piece;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        const auto* v = std::get_if<long long>(&value);
        if (!v) BadFormat(Fmt);
        long long x = *v;
        // Keeps the low 32 bits, so -1 prints as 4294967295.
        if (type == 'u') x = static_cast<long long>(static_cast<std::uint32_t>(x));
        std::string digits;
        bool negative = false;
        if (type == 'x') {
          char buf[32];
          const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(x), 16);
          digits.assign(buf, r.ptr);
          for (char& c : digits) c = UpCase(c);
        } else {
          negative = x < 0;
          digits = std::to_string(x);
          // The sign is set aside so that the zeros of the precision go behind it: "%.3d" of -5
          // gives "-005".
          if (negative) digits.erase(0, 1);
        }
        if (precision > 0 && static_cast<int>(digits.size()) < precision)
          digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        piece = (negative ? "-" : "") + digits;
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n': {
        double x = 0;
        if (const auto* d = std::get_if<double>(&value)) x = *d;
        else if (const auto* l = std::get_if<long long>(&value)) x = static_cast<double>(*l);
        else BadFormat(Fmt);
        if (type == 'e') piece = Scientific(x, precision < 0 ? 15 : precision);
        else if (type == 'g') piece = General(x, precision < 0 || precision > 18 ? 15 : std::max(precision, 1));
        else piece = Fixed(x, precision < 0 ? 2 : std::min(precision, 18), type == 'n');
        break;
      }
      case 's': {
        const auto* s = std::get_if<std::string>(&value);
        if (!s) BadFormat(Fmt);
        piece = precision >= 0 ? s->substr(0, static_cast<std::size_t>(precision)) : *s;
        break;
      }
      default:
        BadFormat(Fmt);
    }
    // A width pads but never cuts; a star width of zero or less has no effect.
    if (width > 0 && static_cast<int>(piece.size()) < width) {
      const std::string pad(static_cast<std::size_t>(width) - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}
