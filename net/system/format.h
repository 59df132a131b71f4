// Message formatting of the internet library with fixed English settings: the templates use the
// original runtime's format syntax ("%d", "%s", "%x", "%.2f", "%4d", "%0:s", "%*d", "%%"), and
// numbers are always written with "." as decimal and "," as thousand separator, whatever locale
// the process runs in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// One argument of FormatEnglish: an integer, an unsigned integer, a floating-point number, an
// 8-bit text or a pointer.
class TNetFormatArg {
public:
  enum class Kind { Int, UInt, Float, Text, Pointer };

  TNetFormatArg(int v) : kind_(Kind::Int), i_(v) {}
  TNetFormatArg(long v) : kind_(Kind::Int), i_(v) {}
  TNetFormatArg(long long v) : kind_(Kind::Int), i_(v) {}
  TNetFormatArg(unsigned v) : kind_(Kind::UInt), u_(v) {}
  TNetFormatArg(unsigned long v) : kind_(Kind::UInt), u_(v) {}
  TNetFormatArg(unsigned long long v) : kind_(Kind::UInt), u_(v) {}
  TNetFormatArg(unsigned short v) : kind_(Kind::Int), i_(v) {}
  TNetFormatArg(short v) : kind_(Kind::Int), i_(v) {}
  TNetFormatArg(unsigned char v) : kind_(Kind::Int), i_(v) {}
  TNetFormatArg(double v) : kind_(Kind::Float), f_(v) {}
  TNetFormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "") {}
  TNetFormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
  TNetFormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
  TNetFormatArg(const void* v) : kind_(Kind::Pointer), u_(reinterpret_cast<std::uintptr_t>(v)) {}

  Kind ArgKind() const { return kind_; }
  long long Int() const { return i_; }
  unsigned long long UInt() const { return u_; }
  double Float() const { return f_; }
  std::string_view Text() const { return s_; }

private:
  Kind kind_;
  long long i_ = 0;
  unsigned long long u_ = 0;
  double f_ = 0;
  std::string_view s_;
};

// Fills the template. A directive that does not match its argument, or a missing argument,
// raises EConvertError ("Format '%s' invalid or incompatible with argument").
std::string FormatEnglish(std::string_view templ, std::initializer_list<TNetFormatArg> args = {});
