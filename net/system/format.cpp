#include "net/system/format.h"

#include "platform/base/errors.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

[[noreturn]] void FormatError(std::string_view templ) {
  throw EConvertError("Format '" + std::string(templ) + "' invalid or incompatible with argument");
}

std::string DoubleText(double v, std::chars_format fmt, int precision) {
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
  if (precision < 1 || precision > 18) precision = 15;
  if (v == 0) return "0";
  std::string s = DoubleText(v, std::chars_format::general, precision);
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + exp;
}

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

}  // namespace

std::string FormatEnglish(std::string_view templ, std::initializer_list<TNetFormatArg> args) {
  std::vector<const TNetFormatArg*> list;
  for (const auto& a : args) list.push_back(&a);
  std::string out;
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = templ.size();
  auto nextArg = [&]() -> const TNetFormatArg& {
    if (argIndex >= list.size()) FormatError(templ);
    return *list[argIndex++];
  };
  while (i < n) {
    char c = templ[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= n) FormatError(templ);
    if (templ[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    auto readNumber = [&](int& value) -> bool {
      if (i < n && templ[i] == '*') {
        const TNetFormatArg& a = nextArg();
        if (a.ArgKind() != TNetFormatArg::Kind::Int) FormatError(templ);
        value = static_cast<int>(a.Int());
        ++i;
        return true;
      }
      bool any = false;
      value = 0;
      while (i < n && templ[i] >= '0' && templ[i] <= '9') {
        value = value * 10 + (templ[i] - '0');
        if (value > 100000) FormatError(templ);
        any = true;
        ++i;
      }
      return any;
    };
    int number = 0;
    bool have = readNumber(number);
    if (have && i < n && templ[i] == ':') {
      argIndex = static_cast<size_t>(number);
      ++i;
      have = false;
    }
    bool left = false;
    if (!have && i < n && templ[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1;
    if (have) {
      width = number;
    } else if (readNumber(number)) {
      width = number;
    }
    int prec = -1;
    if (i < n && templ[i] == '.') {
      ++i;
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= n) FormatError(templ);
    char type = static_cast<char>(templ[i] | 0x20);
    ++i;
    const TNetFormatArg& a = nextArg();
    std::string text;
    switch (type) {
      case 'd':
      case 'u': {
        unsigned long long mag;
        bool neg = false;
        if (a.ArgKind() == TNetFormatArg::Kind::Int) {
          long long v = a.Int();
          if (type == 'u') {
            mag = static_cast<unsigned long long>(v) & 0xFFFFFFFFull;
            if (v < -2147483648LL || v > 4294967295LL) mag = static_cast<unsigned long long>(v);
          } else {
            neg = v < 0;
            mag = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
          }
        } else if (a.ArgKind() == TNetFormatArg::Kind::UInt) {
          mag = a.UInt();
        } else {
          FormatError(templ);
        }
        std::string digits = std::to_string(mag);
        if (prec >= 0 && static_cast<int>(digits.size()) < prec)
          digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
        text = (neg ? "-" : "") + digits;
        break;
      }
      case 'x': {
        unsigned long long v;
        if (a.ArgKind() == TNetFormatArg::Kind::Int) {
          long long s = a.Int();
          v = (s >= -2147483648LL && s <= 0xFFFFFFFFLL) ? (static_cast<unsigned long long>(s) & 0xFFFFFFFFull)
                                                         : static_cast<unsigned long long>(s);
        } else if (a.ArgKind() == TNetFormatArg::Kind::UInt) {
          v = a.UInt();
        } else {
          FormatError(templ);
        }
        static const char* hex = "0123456789ABCDEF";
        do {
          text.insert(text.begin(), hex[v & 15]);
          v >>= 4;
        } while (v);
        if (prec >= 0 && static_cast<int>(text.size()) < prec)
          text.insert(0, static_cast<size_t>(prec) - text.size(), '0');
        break;
      }
      case 's': {
        if (a.ArgKind() != TNetFormatArg::Kind::Text) FormatError(templ);
        text = std::string(a.Text());
        if (prec >= 0 && static_cast<int>(text.size()) > prec) text.resize(static_cast<size_t>(prec));
        break;
      }
      case 'f':
      case 'n':
      case 'm':
      case 'e':
      case 'g': {
        double v;
        if (a.ArgKind() == TNetFormatArg::Kind::Float) v = a.Float();
        else FormatError(templ);
        if (std::isnan(v)) text = "NAN";
        else if (std::isinf(v)) text = v > 0 ? "INF" : "-INF";
        else if (type == 'f') text = DoubleText(v, std::chars_format::fixed, prec < 0 ? 2 : prec);
        else if (type == 'n') text = WithThousands(DoubleText(v, std::chars_format::fixed, prec < 0 ? 2 : prec));
        else if (type == 'm') {
          std::string body = WithThousands(DoubleText(std::fabs(v), std::chars_format::fixed, prec < 0 ? 2 : prec));
          text = v < 0 ? "($" + body + ")" : "$" + body;
        } else if (type == 'e') text = ScientificText(v, prec < 0 ? 15 : prec);
        else text = GeneralText(v, prec);
        break;
      }
      case 'p': {
        if (a.ArgKind() != TNetFormatArg::Kind::Pointer) FormatError(templ);
        static const char* hex = "0123456789ABCDEF";
        unsigned long long v = a.UInt();
        for (int k = 15; k >= 0; --k) text += hex[(v >> (k * 4)) & 15];
        break;
      }
      default:
        FormatError(templ);
    }
    if (width > 0 && static_cast<int>(text.size()) < width) {
      std::string pad(static_cast<size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}
