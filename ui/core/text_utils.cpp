/*
 * Byte-string helpers that mostly scan for one character or a delimiter and keep no state between
 * calls. Positions handed out count from 1, with 0 for absent, so the searches add 1 to the
 * zero-based find result. Routines that take a std::string reference change the caller's text,
 * while those that take a view leave it alone. Line breaks are masked and unmasked by a matching
 * pair of routines, and unmasking uses the first-line cutter when only one line is wanted.
 */
#include "ui/core/text_utils.h"

#include "platform/base/fold_string.h"
#include "platform/base/oem_text.h"
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"

int ClampInt(int Value, int Low, int High) {
  if (Value > High) return High;
  if (Value < Low) return Low;
  return Value;
}

int ClampToLimits(int Value, int Low, int High) {
  // Equal bounds mean no limits at all, so this test has to come first: with 5 and 5 a value of 9
  // stays 9 instead of becoming 5.
  if (Low == High) return Value;
  if (High > 0 && Value > High) return High;
  if (Low > 0 && Value < Low) return Low;
  return Value;
}

int MaxInteger(int A, int B) { return A > B ? A : B; }
int MinInteger(int A, int B) { return A < B ? A : B; }

bool PointInGridRect(const TRect& Rect, int Col, int Row) {
  return Col >= Rect.Left && Col <= Rect.Right && Row >= Rect.Top && Row <= Rect.Bottom;
}

int CharPos(char C, std::string_view Text) {
  const std::size_t p = Text.find(C);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int CharPosVar(char C, std::string_view Text, int& Pos) {
  const int p = CharPos(C, Text);
  // Unlike PosVar, which stores 0 for a missing text, this leaves Pos as it was when C is absent.
  if (p > 0) Pos = p;
  return p;
}

int PosVar(std::string_view Sub, std::string_view Text, int& Pos) {
  // An empty Sub would be found at index 0 and reported as position 1, so it is turned into
  // "absent" here.
  const std::size_t p = Sub.empty() ? std::string_view::npos : Text.find(Sub);
  Pos = p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
  return Pos;
}

int UpperPos(std::string_view Sub, std::string_view Text) {
  if (Sub.empty()) return 0;
  // Only Text is folded, so a Sub holding a lower-case letter such as "a" finds nothing; callers
  // pass it in upper case.
  const std::size_t p = AnsiUpperCase(Text).find(Sub);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string SplitOffToken(std::string& Text, std::string_view Delimiter) {
  const std::size_t p = Delimiter.empty() ? std::string::npos : Text.find(Delimiter);
  if (p == std::string::npos) return std::string();
  std::string token = Text.substr(0, p);
  Text.erase(0, p + 1);
  return token;
}

void SplitToQuotedList(std::string_view Delimiter, std::string_view Text, TStrings& List) {
  auto add = [&](std::string_view piece) {
    if (piece.find(' ') != std::string_view::npos) List.Add("\"" + std::string(piece) + "\"");
    else List.Add(std::string(piece));
  };
  if (!Delimiter.empty()) {
    std::size_t p;
    while ((p = Text.find(Delimiter)) != std::string_view::npos) {
      add(Text.substr(0, p));
      Text.remove_prefix(p + 1);
    }
  }
  // What follows the last delimiter is added even when empty, so an empty Text still yields one
  // empty entry and "a;" yields "a" and an empty one.
  add(Text);
}

std::string RemoveQuotes(std::string_view Text) {
  // The length test leaves a bare pair of quotes as it is, and also keeps a single quote character
  // from counting as both the opening and the closing one.
  if (Text.size() > 2 && Text.front() == '"' && Text.back() == '"')
    return std::string(Text.substr(1, Text.size() - 2));
  return std::string(Text);
}

std::string RemoveAccents(std::string_view Text) {
  const std::u16string folded = FoldComposite(Cp1252ToUtf16(Text));
  std::string out;
  out.reserve(folded.size());
  for (char16_t u : folded)
    if (u < 256) out += static_cast<char>(u);
  return out;
}

std::string EscapedNewlinesToCR(std::string_view Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // The length check comes before the look ahead, so a backslash at the very end is copied as an
    // ordinary character.
    if (Text[i] == '\\' && i + 1 < Text.size() && Text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += Text[i];
    }
  }
  return out;
}

void FillString(std::string& Text, char C) { Text.assign(Text.size(), C); }

void OemToAnsiString(std::string& Text) { Text = OemToAnsi(Text); }

std::string UndoubleChar(char C, std::string_view Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    out += Text[i];
    // Skips one partner per character written, so pairs are consumed from the left: three in a row
    // become two, and four become two.
    if (Text[i] == C && i + 1 < Text.size() && Text[i + 1] == C) ++i;
  }
  return out;
}

namespace {
// Copies the stretches between matches and continues after each match in the source, so text put
// in by a replacement is not searched again. from must not be empty: the search would then match
// at the same place forever.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t p = 0, q;
  while ((q = text.find(from, p)) != std::string_view::npos) {
    out.append(text.substr(p, q - p));
    out.append(to);
    p = q + from.size();
  }
  out.append(text.substr(p));
  return out;
}
}  // namespace

void QuoteMultiLine(std::string& Text) { Text = "\"" + ReplaceAll(Text, "\r\n", "\x0B") + "\""; }

void VerticalTabsToCRLF(std::string& Text) {
  if (Text.find('\x0B') != std::string::npos) Text = ReplaceAll(Text, "\x0B", "\r\n");
}

void TildesToCRLF(std::string& Text) {
  Text = ReplaceAll(Text, "~", "\r\n");
  // Tested after the replacement, so only a text that was exactly "^" is cleared; "^~" becomes "^"
  // plus a line break and stays.
  if (Text == "^") Text.clear();
}

std::string CRToLF(std::string_view Text) {
  std::string out(Text);
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

std::string MaskLineBreaks(std::string_view Text) {
  std::string out(Text);
  // A text without a CR comes back untouched, including any LF or NUL it holds.
  if (out.find('\r') == std::string::npos) return out;
  for (char& c : out) {
    if (c == '\r') c = '\x09';
    else if (c == '\n') c = '\x08';
    else if (c == '\0') c = '\x01';
  }
  return out;
}

std::string UnmaskLineBreaks(std::string_view Text, bool Whole) {
  std::string out(Text);
  // Character 8 is the sign that a text was masked. Without it, tabs are taken as real tabs and
  // are not turned into carriage returns.
  if (out.find('\x08') != std::string::npos) {
    for (char& c : out) {
      if (c == '\x09') c = '\r';
      else if (c == '\x08') c = '\n';
      else if (c == '\x01') c = '\0';
    }
  }
  // out is a local copy, so it does not matter that the cutter empties it.
  if (!Whole) return CutFirstLine(out, false);
  return out;
}

std::string CutFirstLine(std::string& Text, bool KeepRest) {
  const std::size_t p = Text.find('\r');
  if (p == std::string::npos) {
    std::string line;
    line.swap(Text);
    return line;
  }
  std::string line = Text.substr(0, p);
  if (KeepRest) {
    std::size_t rest = p + 1;
    // The bounds test covers a CR that ends the text, where there is no following character to
    // look at.
    if (rest < Text.size() && Text[rest] == '\n') ++rest;
    Text.erase(0, rest);
  } else {
    Text.clear();
  }
  return line;
}

int CountLines(std::string_view Text, bool MultiLine) {
  if (!MultiLine) return 1;
  int lines = 1;
  std::size_t p;
  while ((p = Text.find('\r')) != std::string_view::npos) {
    // Steps over the CR and its LF; the minimum keeps the step within the text. A break at the
    // very end adds no line: "a\r\nb\r\n" counts as 2.
    Text.remove_prefix(std::min(Text.size(), p + 2));
    if (!Text.empty()) ++lines;
  }
  return lines;
}

int PosSingleChar(char C, std::string_view Text, int& Pos) {
  Pos = 0;
  std::size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] != C) {
      ++i;
      continue;
    }
    // Measures the whole run from i to e, since its length decides whether the character stands
    // alone or is doubled. With C as a quote in a""b"c, the first run has length 2 and is passed
    // over; the second has length 1 and gives position 5.
    std::size_t e = i;
    while (e < Text.size() && Text[e] == C) ++e;
    if (e == Text.size()) {
      Pos = static_cast<int>(Text.size());
      return Pos;
    }
    if ((e - i) % 2 == 1) {
      Pos = static_cast<int>(e);  // 1-based position of the run's last character
      return Pos;
    }
    i = e;
  }
  return Pos;
}

int CountCharOutsideQuotes(char C, std::string_view Text) {
  int outside = 0, inside = 0;
  char quote = 0;
  for (char c : Text) {
    // Inside a quoted stretch only the same kind of quote closes it, so an apostrophe between
    // double quotes is ordinary text.
    if (quote) {
      if (c == quote) quote = 0;
      else if (c == C) ++inside;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == C) {
      ++outside;
    }
  }
  // The inside count matters only when the last quote never closes. For commas in a,"b,c the
  // outside count is 1 and the inside count 1, giving 2.
  return quote ? outside + inside : outside;
}

int CountChar(char C, std::string_view Text) {
  int n = 0;
  for (char c : Text)
    if (c == C) ++n;
  return n;
}

int CountCharOccurrences(char C, std::string_view Text) { return CountChar(C, Text); }

bool IsWordBreakChar(char C) { return C == ' ' || C == '\'' || C == ',' || C == '-' || C == '.'; }

char LowerCaseChar(char C) { return LoCase(C); }

std::string ToMixedCase(std::string_view Text) {
  std::string out(Text);
  // The character before is read from Text, not from the partly changed copy; both have the same
  // length, so the index fits either.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = (i == 0 || IsWordBreakChar(Text[i - 1])) ? UpCase(Text[i]) : LowerCaseChar(Text[i]);
  if (out.size() > 2 && out.compare(0, 2, "Mc") == 0) out[2] = UpCase(out[2]);
  // Handles the first " Mc" only; a later one in the same text keeps its lower-case third letter.
  const std::size_t mc = out.find(" Mc");
  if (mc != std::string::npos && mc + 3 < out.size()) out[mc + 3] = UpCase(out[mc + 3]);
  // A closing roman numeral of up to three I's ("Henry II", "Louis III").
  const std::size_t lastBlank = out.rfind(' ');
  // Lets through a last word of one to three characters. "Henry Ii" has its blank at 5 and a
  // length of 8, so the word has two.
  if (lastBlank != std::string::npos && out.size() - lastBlank - 1 <= 3 && out.size() - lastBlank > 1) {
    bool roman = true;
    for (std::size_t i = lastBlank + 1; i < out.size(); ++i)
      if (out[i] != 'I' && out[i] != 'i') roman = false;
    if (roman)
      for (std::size_t i = lastBlank + 1; i < out.size(); ++i) out[i] = 'I';
  }
  return out;
}

bool ParseRowColRef(std::string_view Text, TPoint& Point) {
  const std::string s = AnsiUpperCase(Text);
  // The shortest reference is four characters, as in "R1C1".
  if (s.size() <= 3 || s[0] != 'R') return false;
  const std::size_t c = s.find('C', 1);
  // Rejects a missing C, no digits before it and no digits after it.
  if (c == std::string::npos || c == 1 || c + 1 >= s.size()) return false;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (i != c && (s[i] < '0' || s[i] > '9')) return false;
  int row = 0, col = 0;
  // Both numbers go to locals first, so Point keeps its old value when either conversion fails.
  // "R12C3" has its C at index 3 and gives row 12 and column 3.
  if (!TryStrToInt(s.substr(1, c - 1), row) || !TryStrToInt(s.substr(c + 1), col)) return false;
  Point.X = col;
  Point.Y = row;
  return true;
}
