// What a grid cell's text holds and how wide text lives in the 8-bit cell store; number texts
// (classification, normalisation, separators) and short-date texts. The separators are those of
// the regional settings (FormatSettings) unless given. Every function is free of state and
// raises nothing unless it says so.
#pragma once

#include <string>
#include <string_view>

// Cell text kinds (GetCellTextKind).
enum TCellTextKind {
  ctkPlain = 0,
  ctkHtml = 1,
  ctkRichText = 2,
  ctkFormula = 3,
  ctkUrl = 4,
  ctkWide = 5,
};

// Number kinds (GetNumberKind).
enum TNumberKind {
  nkInteger = 0,
  nkDecimal = 1,
  nkText = 2,
  nkDate = 3,
  nkTime = 4,
  nkExponent = 5,
};

// Plain, mini-HTML (only with CheckHtml), rich text ("{\"), formula ("=" without "</"), URL, or
// encoded wide text ("|\").
int GetCellTextKind(std::string_view Text, bool CheckHtml);
// The text holds "://" or "mailto:" (case-sensitive).
bool IsUrl(std::string_view Text);
// Drops everything up to and including the first "://", else the first "mailto:".
void StripUrlScheme(std::string& Text);
// Prefix is an upper-case scheme such as "HTTP://". When the text holds it (in any case), the
// text's "<" and ">" are escaped and the URL that starts at the prefix is wrapped in an anchor
// tag; false, and Result untouched, otherwise.
bool WrapUrlInAnchor(std::string_view Text, std::string_view Prefix, std::string& Result);

// "|\" followed by the high and the low byte of every UTF-16 unit.
std::string EncodeWideCellText(std::u16string_view Wide);
// The reverse of EncodeWideCellText (a last unpaired byte is dropped); any other text is
// widened from Windows-1252.
std::u16string DecodeWideCellText(std::string_view Text);
// The first occurrence of Sub in Text (both zero-terminated); nullptr when either is null, Sub is
// empty, longer than Text or absent.
const char16_t* WideStrPos(const char16_t* Sub, const char16_t* Text);
// 1-based index of the first occurrence, 0 when absent or Sub is empty.
int WidePos(std::u16string_view Sub, std::u16string_view Text);

bool IsDigitChar(char C);
bool IsDigitOrMinus(char C);
// A digit, the decimal or thousand separator, "e" or "E".
bool IsNumberChar(char C);
bool IsSignedNumberChar(char C);
// A digit, "+", "-", ".", "E" or "e".
bool IsPlainNumberChar(char C);
// The in-cell editors' key filter: a digit, either separator, backspace, tab, return, escape
// or "-".
bool IsNumericKeyChar(char C);

// A displayed number in the plain form the float parser reads ("(1,234.50)" -> "-1234.50").
std::string NormalizeNumberText(std::string_view Text);
int GetNumberKind(std::string_view Text);
int GetNumberKindEx(std::string_view Text, char DecimalSeparator, char ThousandSeparator);
// An integer or decimal text without thousand separators and with "." as decimal separator.
std::string NumberToDotDecimal(std::string_view Text);
// An integer or decimal text written with "." shown with the locale's decimal separator.
std::string DotDecimalToLocal(std::string_view Text);

// The first date separator stands at position 2 or later and another, not adjacent, follows.
bool LooksLikeDate(std::string_view Text);
// Short dates "m/d/y" and "d/m/y" ("/", else ".", else "-" as separator). A year of one or two
// digits below 26 is 20xx, other one- or two-digit years 19xx; longer years stay as written.
// 0 when a separator is missing or a part is no integer; an impossible date raises
// EConvertError.
double ParseDateMDY(std::string_view Text);
double ParseDateDMY(std::string_view Text);
// The same reading that reports every failure (missing parts and impossible dates alike).
bool TryParseShortDate(std::string_view Text, bool MonthFirst, double& Date);
// Exactly one of Years, Months, Days steps the date (a month or year step keeps the day, or
// takes the last day of a shorter month, and the time of day); otherwise Fraction is added.
double StepDate(int Years, int Months, int Days, double Date, double Fraction);
