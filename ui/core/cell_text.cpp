/*
 * Sorts cell text into kinds such as formula, wide, rich text, HTML and URL, and converts URLs,
 * UTF-16 text, numbers and dates between forms. The functions keep no state of their own, but many
 * number and date tests read the global FormatSettings, so the same text can change kind when the
 * separators change. Wide text travels inside ordinary byte strings behind a "|\" prefix, which
 * both the kind test and the decoder look for. The number converters classify their text first and
 * return it untouched unless it is an integer or decimal, and the short-date parsers share one
 * splitter.
 */
#include "ui/core/cell_text.h"

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/errors.h"
#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"

#include <cmath>

namespace {

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }


bool InUrlSet(char c) {
  if (c >= '0' && c <= '9') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  switch (c) {
    case '!': case '%': case '&': case '(': case ')': case '-': case '.': case '/':
    case ':': case '=': case '?': case '@': case '\\': case '_': case '{': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

// --- kinds and URLs

bool IsUrl(std::string_view Text) {
  return Text.find("://") != std::string_view::npos || Text.find("mailto:") != std::string_view::npos;
}

int GetCellTextKind(std::string_view Text, bool CheckHtml) {
  if (Text.empty()) return ctkPlain;
  std::string s(Text);
  // The added space gives the tag scan two characters to look at even when the text ends in "</".
  s += ' ';
  if (s[0] == '=' && s.find("</") == std::string::npos) return ctkFormula;
  // After the prefix, s[2] and s[3] hold the first UTF-16 unit, high byte first, and s[4] is the
  // high byte of the next. Wide "=A" is stored as 00 3D 00 41 and counts as a formula; a lone wide
  // "=" finds the added space at s[4] and stays ctkWide.
  if (StartsWith(s, "|\\")) return s.size() > 4 && s[3] == '=' && s[4] == '\0' ? ctkFormula : ctkWide;
  if (StartsWith(s, "{\\")) return ctkRichText;
  if (CheckHtml) {
    // Two letters after "<" are enough to decide, and "</" counts for every tag. So "<b>x</b>" is
    // recognised by its closing tag, while "<br>" is recognised by its letters. This runs before
    // the URL test, so marked-up text holding a URL is ctkHtml.
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
      if (s[i] != '<') continue;
      const char a = AnsiUpperChar(s[i + 1]), b = AnsiUpperChar(s[i + 2]);
      if (a == '/') return ctkHtml;
      if ((a == 'I' && (b == 'M' || b == 'N')) || (a == 'B' && b == 'R') || (a == 'H' && b == 'R') ||
          (a == 'C' && b == 'O'))
        return ctkHtml;
    }
  }
  return IsUrl(Text) ? ctkUrl : ctkPlain;
}

void StripUrlScheme(std::string& Text) {
  // Whatever stands before the scheme is erased with it, and "mailto:" is looked for only when
  // there is no "://".
  std::size_t p = Text.find("://");
  if (p != std::string::npos) {
    Text.erase(0, p + 3);
    return;
  }
  p = Text.find("mailto:");
  if (p != std::string::npos) Text.erase(0, p + 7);
}

bool WrapUrlInAnchor(std::string_view Text, std::string_view Prefix, std::string& Result) {
  // The search runs on upper-cased text, so Prefix must be given in capitals. On false, Result is
  // left as it was.
  if (Prefix.empty() || AnsiUpperCase(Text).find(Prefix) == std::string::npos) return false;
  std::string esc;
  esc.reserve(Text.size() + 16);
  for (char c : Text) {
    if (c == '<') esc += "&lt;";
    else if (c == '>') esc += "&gt;";
    else esc += c;
  }
  // The position is found again because escaping shifts it: each "<" before the URL adds three
  // characters. An index from the upper-cased copy is used in esc, which relies on both having the
  // same length.
  const std::size_t start = AnsiUpperCase(esc).find(Prefix);
  std::size_t end = start;
  // An escaped bracket ends the URL as the bracket itself would.
  while (end < esc.size() && InUrlSet(esc[end]) && esc.compare(end, 4, "&lt;") != 0 &&
         esc.compare(end, 4, "&gt;") != 0)
    ++end;
  const std::string url = esc.substr(start, end - start);
  Result = esc.substr(0, start) + "<a href=\"" + url + "\">" + url + "</a>" + esc.substr(end);
  return true;
}

// --- wide text

std::string EncodeWideCellText(std::u16string_view Wide) {
  // Each unit is written high byte first, so U+0041 becomes 00 41. The result can hold zero bytes
  // and must be passed with its length, not as a C string.
  std::string s = "|\\";
  s.reserve(2 + Wide.size() * 2);
  for (char16_t u : Wide) {
    s += static_cast<char>(u >> 8);
    s += static_cast<char>(u & 0xFF);
  }
  return s;
}

std::u16string DecodeWideCellText(std::string_view Text) {
  if (!StartsWith(Text, "|\\")) return Cp1252ToUtf16(Text);
  std::u16string w;
  w.reserve((Text.size() - 2) / 2);
  // An odd last byte is dropped. The unsigned casts stop a low byte such as E9 from being
  // sign-extended over the high one.
  for (std::size_t i = 2; i + 1 < Text.size(); i += 2)
    w += static_cast<char16_t>((static_cast<unsigned char>(Text[i]) << 8) | static_cast<unsigned char>(Text[i + 1]));
  return w;
}

const char16_t* WideStrPos(const char16_t* Sub, const char16_t* Text) {
  // An empty Sub finds nothing here, although find would report a match at 0. The pointer returned
  // points into Text and lives no longer than it.
  if (!Sub || !Text || !*Sub) return nullptr;
  const std::u16string_view sub(Sub), text(Text);
  if (sub.size() > text.size()) return nullptr;
  const std::size_t p = text.find(sub);
  return p == std::u16string_view::npos ? nullptr : Text + p;
}

// Positions count from 1 so that 0 can mean not found: "bc" in "abcd" gives 2.
int WidePos(std::u16string_view Sub, std::u16string_view Text) {
  if (Sub.empty() || Sub.size() > Text.size()) return 0;
  const std::size_t p = Text.find(Sub);
  return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// --- number characters

bool IsDigitChar(char C) { return C >= '0' && C <= '9'; }
bool IsDigitOrMinus(char C) { return IsDigitChar(C) || C == '-'; }
bool IsNumberChar(char C) {
  return IsDigitChar(C) || C == FormatSettings.DecimalSeparator || C == FormatSettings.ThousandSeparator ||
         C == 'e' || C == 'E';
}
bool IsSignedNumberChar(char C) { return IsNumberChar(C) || C == '+' || C == '-'; }
bool IsPlainNumberChar(char C) {
  return IsDigitChar(C) || C == '+' || C == '-' || C == '.' || C == 'E' || C == 'e';
}
bool IsNumericKeyChar(char C) {
  return IsDigitChar(C) || C == FormatSettings.DecimalSeparator || C == FormatSettings.ThousandSeparator ||
         C == 8 || C == 9 || C == 13 || C == 27 || C == '-';
}

std::string NormalizeNumberText(std::string_view Text) {
  if (Text.empty()) return std::string();
  bool negative = Text.front() == '(' && Text.back() == ')';
  std::string_view t = Text;
  // Currency signs, spaces and the opening bracket are skipped, but a minus among them is
  // remembered because it is removed too. With "." as decimal and "," as thousand separator,
  // "(1,234.50)" gives "-1234.50".
  while (t.size() >= 2 && !IsNumberChar(t.front())) {
    if (t.front() == '-') negative = true;
    t.remove_prefix(1);
  }
  std::string out;
  for (char c : t) {
    // Thousand separators must go before the plain-character test, which accepts ".". Where "."
    // groups thousands and "," marks decimals, "1.234,5" becomes "1234.5".
    if (c == FormatSettings.ThousandSeparator) continue;
    if (c == FormatSettings.DecimalSeparator) out += '.';
    else if (IsPlainNumberChar(c)) out += c;
    else break;
  }
  return negative ? "-" + out : out;
}

int GetNumberKind(std::string_view Text) {
  return GetNumberKindEx(Text, FormatSettings.DecimalSeparator, FormatSettings.ThousandSeparator);
}

int GetNumberKindEx(std::string_view Text, char DecimalSeparator, char ThousandSeparator) {
  if (Text.empty()) return nkText;
  const char dateSep = FormatSettings.DateSeparator, timeSep = FormatSettings.TimeSeparator;
  // One pass tests all shapes side by side: each flag starts true if its shape is possible and is
  // cleared by the first character that breaks it.
  bool intShaped = true, numShaped = true, hasExp = false, expValid = true;
  const bool dateCandidate = Text.find(dateSep) != std::string_view::npos;
  const bool timeCandidate = Text.find(timeSep) != std::string_view::npos;
  bool dateShaped = dateCandidate && IsDigitChar(Text[0]);
  bool timeShaped = timeCandidate && IsDigitChar(Text[0]);
  int minus = 0, decimals = 0, exps = 0, dateSeps = 0, timeSeps = 0;
  std::size_t lastThousand = 0, lastDateSep = 0, lastTimeSep = 0;  // 1-based, 0 = none
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    const std::size_t pos = i + 1;
    const bool digit = IsDigitChar(c);
    if (!digit && c != '-') intShaped = false;
    if (c == '-') ++minus;
    if (c == DecimalSeparator) ++decimals;
    if (!digit) {
      if (c == '-') {
        if (pos > 1) numShaped = false;
      } else if (c == ThousandSeparator) {
        // Two thousand separators need at least three characters between them: "1,234,567" has
        // them at 2 and 6 and passes, "1,23,4" at 2 and 5 does not.
        if (lastThousand > 0 && pos - lastThousand < 4) numShaped = false;
        lastThousand = pos;
      } else if (c != DecimalSeparator) {
        numShaped = false;
      }
    }
    if (c == 'e' || c == 'E') {
      hasExp = true;
      if (++exps > 1 || pos == 1) expValid = false;
    } else if (!digit && c != DecimalSeparator && c != '+' && c != '-') {
      expValid = false;
    }
    if (c == ThousandSeparator) expValid = false;
    if (dateShaped && !digit) {
      // The counter rises only for a real separator, since a different character ends the test
      // first. A third separator or two in a row rules the date out.
      if (c != dateSep || ++dateSeps > 2 || lastDateSep + 1 == pos) dateShaped = false;
      lastDateSep = pos;
    }
    if (timeShaped && !digit) {
      if (c != timeSep || ++timeSeps > 2 || lastTimeSep + 1 == pos) timeShaped = false;
      lastTimeSep = pos;
    }
  }
  const char last = Text.back();
  // An exponent needs digits after it, so "1e" and "1e-" are not numbers.
  if (last == 'e' || last == 'E' || last == '+' || last == '-') expValid = false;

  int kind = nkText;
  if (intShaped) kind = nkInteger;
  else if (numShaped && !hasExp) kind = nkDecimal;
  else if (hasExp && expValid) kind = nkExponent;
  // Times and dates are decided before the minus and decimal counts, because a date written with
  // "-" or "." holds two of them and would otherwise end as text. A time may have one separator, a
  // date needs two.
  if (timeShaped) return nkTime;
  if (dateShaped && dateSeps == 2) return nkDate;
  if (minus > 1 || decimals > 1) return nkText;
  return kind;
}

std::string NumberToDotDecimal(std::string_view Text) {
  const int kind = GetNumberKind(Text);
  if (kind != nkInteger && kind != nkDecimal) return std::string(Text);
  std::string out;
  for (char c : Text) {
    if (c == FormatSettings.ThousandSeparator) continue;
    out += c == FormatSettings.DecimalSeparator ? '.' : c;
  }
  return out;
}

std::string DotDecimalToLocal(std::string_view Text) {
  // The input uses "." whatever the local settings are, so the separators are fixed here. Dotted
  // dates such as "1.2.2020" are not decimals and keep their dots.
  const int kind = GetNumberKindEx(Text, '.', ',');
  std::string out(Text);
  if (kind != nkInteger && kind != nkDecimal) return out;
  for (char& c : out)
    if (c == '.') c = FormatSettings.DecimalSeparator;
  return out;
}

// --- dates

bool LooksLikeDate(std::string_view Text) {
  const std::size_t first = Text.find(FormatSettings.DateSeparator);
  // Only the separators' places are checked: text must precede the first and stand between the
  // two, but it need not be digits.
  if (first == std::string_view::npos || first < 1) return false;
  const std::size_t second = Text.find(FormatSettings.DateSeparator, first + 1);
  return second != std::string_view::npos && second > first + 1;
}

namespace {

// Day, month and year of a short date; false when a separator is missing or a part is no
// integer.
bool SplitShortDate(std::string_view Text, bool monthFirst, int& Year, int& Month, int& Day) {
  char sep = 0;
  // The separator is the first of these found anywhere in the text, in this order, regardless of
  // FormatSettings.
  for (char c : {'/', '.', '-'})
    if (Text.find(c) != std::string_view::npos) {
      sep = c;
      break;
    }
  if (!sep) return false;
  const std::size_t p1 = Text.find(sep);
  const std::size_t p2 = Text.find(sep, p1 + 1);
  if (p2 == std::string_view::npos) return false;
  int a = 0, b = 0, y = 0;
  const std::string_view yearText = Text.substr(p2 + 1);
  if (!TryStrToInt(Text.substr(0, p1), a) || !TryStrToInt(Text.substr(p1 + 1, p2 - p1 - 1), b) ||
      !TryStrToInt(yearText, y))
    return false;
  std::size_t digits = 0;
  for (char c : yearText)
    if (IsDigitChar(c)) ++digits;
  // Years of one or two digits get a century: 25 becomes 2025 and 26 becomes 1926. Written digits
  // are counted, so "0099" stays 99.
  if (digits <= 2 && y >= 0) y += y < 26 ? 2000 : 1900;
  Year = y;
  Month = monthFirst ? a : b;
  Day = monthFirst ? b : a;
  return true;
}

double ParseShortDate(std::string_view Text, bool monthFirst) {
  int y = 0, m = 0, d = 0;
  // Text that cannot be split gives 0; whether the day exists in that month is left to EncodeDate.
  if (!SplitShortDate(Text, monthFirst, y, m, d)) return 0;
  return EncodeDate(y, m, d);
}

}  // namespace

double ParseDateMDY(std::string_view Text) { return ParseShortDate(Text, true); }
double ParseDateDMY(std::string_view Text) { return ParseShortDate(Text, false); }

bool TryParseShortDate(std::string_view Text, bool MonthFirst, double& Date) {
  int y = 0, m = 0, d = 0;
  return SplitShortDate(Text, MonthFirst, y, m, d) && TryEncodeDate(y, m, d, Date);
}

double StepDate(int Years, int Months, int Days, double Date, double Fraction) {
  const int steps = (Years != 0) + (Months != 0) + (Days != 0);
  // A calendar step applies only when exactly one of the three is non-zero; with none or several,
  // Fraction is added instead.
  if (steps != 1) return Date + Fraction;
  if (Days != 0) return Date + Days;
  int y, m, d;
  DecodeDate(Date, y, m, d);
  const double time = Date - std::trunc(Date);
  // Months are counted from zero across years, so carrying is plain division: January 2024 less
  // one month is 24287, which is year 2023 with remainder 11, December. The wide type keeps large
  // steps from overflowing.
  long long months = static_cast<long long>(y) * 12 + (m - 1) + static_cast<long long>(Years) * 12 + Months;
  // Division truncates toward zero, so negative counts are shifted to round down; the month then
  // stays within 1..12 and the range check sees the right year.
  const long long ny = months >= 0 ? months / 12 : (months - 11) / 12;
  const int nm = static_cast<int>(months - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw EConvertError(kDateEncodeError);
  // The day is cut to the new month's length, so 31 January plus one month lands on the last day
  // of February, with the time of day added back.
  const int nd = std::min(d, DaysInMonth(static_cast<int>(ny), nm));
  return EncodeDate(static_cast<int>(ny), nm, nd) + time;
}
