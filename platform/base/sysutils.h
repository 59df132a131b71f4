// Stands in for the framework's runtime text and number routines: Windows-1252 case mapping and
// case-blind compares, trimming, integer and float texts, and Format. Numbers are read and
// written with the separators of FormatSettings (platform/base/datetime.h), never with the C
// library's locale.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// Windows-1252 upper and lower case (ASCII letters, the accented letters, Š Œ Ž Ÿ); ß and µ
// have no upper-case form and stay.
char AnsiUpperChar(char C);
char AnsiLowerChar(char C);
std::string AnsiUpperCase(std::string_view Text);
std::string AnsiLowerCase(std::string_view Text);
// <0, 0, >0 comparing the upper-cased texts byte by byte.
int AnsiCompareText(std::string_view A, std::string_view B);
bool AnsiSameText(std::string_view A, std::string_view B);
// "a".."z" only.
char UpCase(char C);
// "A".."Z" only.
char LoCase(char C);
// ASCII letters only; every other byte stays (for protocol words, extensions, switches).
std::string UpperCase(std::string_view Text);
std::string LowerCase(std::string_view Text);

// A file name's extension with its dot (".tar" of "a.b/c.tar"), "" when the name part after the
// last "/" or "\\" has no dot. Compared through UpperCase or LowerCase.
std::string ExtractFileExt(std::string_view FileName);

// Drop the characters up to and including blank (controls and blanks) at the ends.
std::string Trim(std::string_view Text);
std::string TrimLeft(std::string_view Text);
std::string TrimRight(std::string_view Text);
// Drop the characters of Blanks (for instance " " or " \t") at both ends; every other character,
// control characters included, stays.
std::string Trim(std::string_view Text, std::string_view Blanks);

std::string IntToStr(long long Value);

// Reads a whole integer text: leading blanks, an optional sign, decimal digits or "$"/"0x"
// followed by hexadecimal digits. Code is 0 on success, else the 1-based position of the first
// character that does not fit (the text's length plus one when it ends too early).
void Val(std::string_view Text, long long& Value, int& Code);
bool TryStrToInt(std::string_view Text, int& Value);
// Raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(std::string_view Text);
int StrToIntDef(std::string_view Text, int Default);

// A float text with the locale's decimal separator (blanks around it allowed, an exponent with
// "E" or "e", no thousand separators).
bool TryStrToFloat(std::string_view Text, double& Value);
bool TryStrToFloat(std::string_view Text, double& Value, char DecimalSeparator);
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view Text);
// 15 significant digits, no trailing zeros, the locale's decimal separator; scientific
// ("1,5E20", "1E-6") when the exponent is 15 or more or the value is below 0.00001.
std::string FloatToStr(double Value);
// The same for an 80-bit value, which may lie beyond the range of a double.
std::string FloatToStr(long double Value);

// One argument of Format.
class TFormatArg {
public:
  TFormatArg(int v) : value_(static_cast<long long>(v)) {}
  TFormatArg(long v) : value_(static_cast<long long>(v)) {}
  TFormatArg(long long v) : value_(v) {}
  TFormatArg(unsigned v) : value_(static_cast<long long>(v)) {}
  TFormatArg(unsigned long v) : value_(static_cast<long long>(v)) {}
  TFormatArg(unsigned long long v) : value_(static_cast<long long>(v)) {}
  TFormatArg(double v) : value_(v) {}
  TFormatArg(const char* v) : value_(std::string(v ? v : "")) {}
  TFormatArg(std::string v) : value_(std::move(v)) {}
  TFormatArg(std::string_view v) : value_(std::string(v)) {}
  const std::variant<long long, double, std::string>& Value() const { return value_; }

private:
  std::variant<long long, double, std::string> value_;
};

// The framework's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with the types
// d u e f g n s x (upper or lower case) and "%%". Width and precision may be "*" (taken from the
// arguments). d and x: precision is the least number of digits; s: the most characters; f, n:
// digits after the separator (2 by default); e, g: significant digits (15 by default). A bad
// format, a missing argument or one of the wrong kind raises EConvertError.
std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args);
