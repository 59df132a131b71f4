/*
 * Turns a mask string into a list of positions and edits a fixed-length text against it. TEditMask
 * parses once, in its constructor; after that Accept() decides what an input position may store,
 * and formatting, laying out, typing and pasting all go through it. TMaskEditBuffer adds the text
 * and selection. Its text has one character per mask position, so one index serves both, and
 * editing empties a position instead of shifting its neighbours. SetCaret() moves the caret on
 * over literals after a change.
 */
#include "platform/gui/maskedit/edit_mask.h"

#include <algorithm>
#include <utility>

#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Windows-1252 letters: ASCII, the accented letters, and the letters of 0x80..0xBF.
bool IsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // 0xD7 and 0xF7 are the multiplication and division signs, which stand among the accented
  // letters.
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return false;
  }
}

}  // namespace

TEditMask::TEditMask(std::string_view Mask) : mask_(Mask) {
  TCaseRule rule = crNone;
  std::size_t i = 0;
  for (; i < Mask.size(); ++i) {
    const char c = Mask[i];
    if (c == ';') break;
    TPosition p;
    // A continue in this switch goes on to the next mask character, so directives add no position;
    // the cases that break reach push_back.
    switch (c) {
      case '\\':
        if (i + 1 >= Mask.size()) continue;  // a lone escape at the end stands for nothing
        // Consuming the character here keeps an escaped ';' from ending the mask and an escaped
        // '0' from becoming a digit position.
        p.Literal = Mask[++i];
        break;
      case '!':
        leadingBlanks_ = true;
        continue;
      case '>':
        rule = crUpper;
        continue;
      case '<':
        // Looks one character ahead, since "<>" read singly would set lower and then upper case.
        if (i + 1 < Mask.size() && Mask[i + 1] == '>') {
          ++i;
          rule = crNone;
        } else {
          rule = crLower;
        }
        continue;
      case '0': p.Class = ccDigit; p.Required = true; break;
      case '9': p.Class = ccDigit; break;
      case '#': p.Class = ccDigitOrSign; break;
      case 'L': p.Class = ccLetter; p.Required = true; break;
      case 'l': p.Class = ccLetter; break;
      case 'A': p.Class = ccLetterOrDigit; p.Required = true; break;
      case 'a': p.Class = ccLetterOrDigit; break;
      case 'C': p.Class = ccAny; p.Required = true; break;
      case 'c': p.Class = ccAny; break;
      case ':': p.Literal = FormatSettings.TimeSeparator; break;
      case '/': p.Literal = FormatSettings.DateSeparator; break;
      case '_': p.Literal = ' '; break;
      default: p.Literal = c; break;
    }
    if (p.Class != ccLiteral) p.Case = rule;
    positions_.push_back(p);
  }
  if (i >= Mask.size()) return;
  // The fields after the mask: keep-literals, then the empty mark.
  const std::string_view rest = Mask.substr(i + 1);
  // For "00;0;*" the rest is "0;*": keep is "0" and the blank '*'. Without a second ';', keep
  // takes the whole rest and the blank stays '_'.
  const std::size_t sep = rest.find(';');
  const std::string_view keep = rest.substr(0, sep);
  keepLiterals_ = keep.empty() || keep[0] != '0';
  if (sep != std::string_view::npos && sep + 1 < rest.size()) blank_ = rest[sep + 1];
}

bool TEditMask::Accept(int Index, char C, char& Stored) const {
  if (Index < 0 || Index >= Length()) return false;
  const TPosition& p = Position(Index);
  if (p.Class == ccLiteral) return false;
  // Tested before the class, so a blank can empty even a required position; FirstMissing() reports
  // those.
  if (C == ' ' || C == blank_) {
    Stored = blank_;
    return true;
  }
  // Where char is signed, bytes from 0x80 up are negative and would be rejected below as control
  // characters.
  const auto c = static_cast<unsigned char>(C);
  if (c < 0x20 || c == 0x7F) return false;
  bool fits = false;
  switch (p.Class) {
    case ccDigit: fits = IsDigit(c); break;
    case ccDigitOrSign: fits = IsDigit(c) || c == '+' || c == '-'; break;
    case ccLetter: fits = IsLetter(c); break;
    case ccLetterOrDigit: fits = IsLetter(c) || IsDigit(c); break;
    case ccAny: fits = true; break;
    case ccLiteral: break;
  }
  if (!fits) return false;
  Stored = p.Case == crUpper ? AnsiUpperChar(C) : p.Case == crLower ? AnsiLowerChar(C) : C;
  return true;
}

int TEditMask::NextInput(int Index) const {
  for (int i = std::max(Index, 0); i < Length(); ++i)
    if (!IsLiteral(i)) return i;
  return Length();
}

int TEditMask::PrevInput(int Index) const {
  for (int i = std::min(Index, Length()) - 1; i >= 0; --i)
    if (!IsLiteral(i)) return i;
  return -1;
}

int TEditMask::NextLiteral(int Index) const {
  for (int i = std::max(Index + 1, 0); i < Length(); ++i)
    if (IsLiteral(i)) return i;
  return -1;
}

std::string TEditMask::EmptyText() const {
  std::string s;
  s.reserve(positions_.size());
  for (const TPosition& p : positions_) s += p.Class == ccLiteral ? p.Literal : blank_;
  return s;
}

std::string TEditMask::FormatText(std::string_view Value) const {
  std::string s = EmptyText();
  const int n = Length();
  const int len = static_cast<int>(Value.size());
  // One step of the walk: position i takes value character j or not.
  auto step = [&](int i, int& j, int dir) {
    const bool has = dir > 0 ? j < len : j >= 0;
    if (IsLiteral(i)) {
      // A literal uses up a value character only when they are equal, so under "00-00" both
      // "12-34" and "1234" become "12-34".
      if (keepLiterals_ && has && Value[static_cast<std::size_t>(j)] == Position(i).Literal) j += dir;
      return;
    }
    if (!has) return;
    char stored;
    if (Accept(i, Value[static_cast<std::size_t>(j)], stored)) s[static_cast<std::size_t>(i)] = stored;
    // Moves on even when the character did not fit, so that one bad character leaves one gap and
    // the rest keep their places.
    j += dir;
  };
  // Filling from the right leaves the gaps at the start: "12" under "!999" becomes "_12", and
  // "12_" without the '!'.
  if (leadingBlanks_) {
    int j = len - 1;
    for (int i = n - 1; i >= 0; --i) step(i, j, -1);
  } else {
    int j = 0;
    for (int i = 0; i < n; ++i) step(i, j, 1);
  }
  return s;
}

std::string TEditMask::LayText(std::string_view Edit) const {
  std::string s = EmptyText();
  const int n = std::min(Length(), static_cast<int>(Edit.size()));
  for (int i = 0; i < n; ++i) {
    char stored;
    if (Accept(i, Edit[static_cast<std::size_t>(i)], stored)) s[static_cast<std::size_t>(i)] = stored;
  }
  return s;
}

std::string TEditMask::StripText(std::string_view Edit) const {
  // Laying the text out first gives exactly Length() characters, which the unchecked indexing
  // below relies on.
  const std::string laid = LayText(Edit);
  std::string s;
  if (keepLiterals_) {
    for (int i = 0; i < Length(); ++i) {
      const char c = laid[static_cast<std::size_t>(i)];
      s += !IsLiteral(i) && c == blank_ ? ' ' : c;
    }
    return s;
  }
  for (int i = 0; i < Length(); ++i)
    if (!IsLiteral(i)) s += laid[static_cast<std::size_t>(i)];
  if (leadingBlanks_) {
    const std::size_t first = s.find_first_not_of(blank_);
    s.erase(0, first == std::string::npos ? s.size() : first);
  } else {
    // Only the outer marks go: under "999;0", "1__" gives "1" but "1_3" gives "1 3". When all
    // positions are empty, last is npos and everything is erased.
    const std::size_t last = s.find_last_not_of(blank_);
    s.erase(last == std::string::npos ? 0 : last + 1);
  }
  std::replace(s.begin(), s.end(), blank_, ' ');
  return s;
}

int TEditMask::FirstMissing(std::string_view Edit) const {
  // After laying out, a character that does not fit counts as missing: "1x" under "00" gives 1.
  const std::string laid = LayText(Edit);
  for (int i = 0; i < Length(); ++i)
    if (Position(i).Required && laid[static_cast<std::size_t>(i)] == blank_) return i;
  return -1;
}

// ---- TMaskEditBuffer

TMaskEditBuffer::TMaskEditBuffer(TEditMask Mask) : mask_(std::move(Mask)), text_(mask_.EmptyText()) {
  SetCaret(0);
}

void TMaskEditBuffer::SetText(std::string_view Edit) {
  text_ = mask_.LayText(Edit);
  SetCaret(0);
}

void TMaskEditBuffer::SetSel(int Start, int Length) {
  const int n = static_cast<int>(text_.size());
  Start = std::clamp(Start, 0, n);
  // Needs the clamped Start: in a text of 4, start 3 and length 5 become length 1.
  Length = std::clamp(Length, 0, n - Start);
  selStart_ = Start;
  selLength_ = Length;
}

void TMaskEditBuffer::SetCaret(int Pos) {
  const int p = mask_.NextInput(Pos);
  SetSel(p, p < mask_.Length() ? 1 : 0);
}

void TMaskEditBuffer::ClearRange(int Start, int Length) {
  const int end = std::min(Start + Length, static_cast<int>(text_.size()));
  for (int i = std::max(Start, 0); i < end; ++i)
    if (!mask_.IsLiteral(i)) text_[static_cast<std::size_t>(i)] = mask_.Blank();
}

void TMaskEditBuffer::ClearSelection() {
  ClearRange(selStart_, selLength_);
  SetCaret(selStart_);
}

bool TMaskEditBuffer::TypeChar(char C) {
  // A length of 1 is the caret and is simply overwritten. Clearing moves the caret, so selStart_
  // is read afterwards.
  if (selLength_ > 1) ClearSelection();
  int p = selStart_;
  const int n = mask_.Length();
  if (p >= n) return false;
  if (mask_.IsLiteral(p)) {
    if (C == mask_.Position(p).Literal) {
      SetCaret(p + 1);
      return true;
    }
    p = mask_.NextInput(p);
    if (p >= n) return false;
  }
  char stored;
  if (mask_.Accept(p, C, stored)) {
    text_[static_cast<std::size_t>(p)] = stored;
    SetCaret(p + 1);
    return true;
  }
  // Must come before the search for the next literal: under "00-00-00", after two digits the caret
  // is already at 3, and a typed '-' would otherwise jump to 6.
  if (JustPassed(p, C)) return true;
  const int lit = mask_.NextLiteral(p);
  if (lit >= 0 && mask_.Position(lit).Literal == C) {
    SetCaret(lit + 1);
    return true;
  }
  return false;
}

bool TMaskEditBuffer::JustPassed(int Pos, char C) const {
  // Looks only at the unbroken run of literals right before Pos and stops at the first input
  // position.
  for (int i = std::min(Pos, mask_.Length()) - 1; i >= 0 && mask_.IsLiteral(i); --i)
    if (mask_.Position(i).Literal == C) return true;
  return false;
}

void TMaskEditBuffer::Backspace() {
  if (selLength_ > 1) {
    ClearSelection();
    return;
  }
  // Steps back over literals: under "00-00" with the caret at 3, position 1 is emptied and gets
  // the caret.
  const int p = mask_.PrevInput(selStart_);
  if (p < 0) {
    SetCaret(selStart_);
    return;
  }
  text_[static_cast<std::size_t>(p)] = mask_.Blank();
  SetCaret(p);
}

void TMaskEditBuffer::Delete() {
  if (selLength_ > 1) {
    ClearSelection();
    return;
  }
  const int p = mask_.NextInput(selStart_);
  if (p < mask_.Length()) text_[static_cast<std::size_t>(p)] = mask_.Blank();
  SetCaret(p);
}

void TMaskEditBuffer::Paste(std::string_view Clip) {
  if (selLength_ > 1) ClearSelection();
  const int n = mask_.Length();
  // Follows the same order of tests as TypeChar() but on a local position, placing the caret once
  // at the end. Pasting "1-2" into an empty "99-99" gives "1_-2_".
  int p = selStart_;
  for (const char c : Clip) {
    if (c == '\r' || c == '\n') break;
    if (p >= n) break;
    if (mask_.IsLiteral(p)) {
      if (c == mask_.Position(p).Literal) {
        p = mask_.NextInput(p + 1);
        continue;
      }
      p = mask_.NextInput(p);
      if (p >= n) break;
    }
    char stored;
    if (mask_.Accept(p, c, stored)) {
      text_[static_cast<std::size_t>(p)] = stored;
      p = mask_.NextInput(p + 1);
      continue;
    }
    if (JustPassed(p, c)) continue;
    const int lit = mask_.NextLiteral(p);
    if (lit >= 0 && mask_.Position(lit).Literal == c) p = mask_.NextInput(lit + 1);
  }
  SetCaret(p);
}

void TMaskEditBuffer::MoveLeft() {
  if (selLength_ > 1) {
    SetCaret(selStart_);
    return;
  }
  const int p = mask_.PrevInput(selStart_);
  SetCaret(p < 0 ? selStart_ : p);
}

void TMaskEditBuffer::MoveRight() {
  if (selLength_ > 1) {
    SetCaret(selStart_ + selLength_);
    return;
  }
  if (selStart_ >= mask_.Length()) return;
  // The added 1 leaves the current position and SetCaret() skips literals: under "00-00", 1 leads
  // to 3, and 4 to the end with an empty selection.
  SetCaret(mask_.NextInput(selStart_) + 1);
}

void TMaskEditBuffer::MoveHome() { SetCaret(0); }

// Uses SetSel() to stand behind the last character with nothing selected; TypeChar() returns false
// there, while Backspace() empties the last input position.
void TMaskEditBuffer::MoveEnd() { SetSel(static_cast<int>(text_.size()), 0); }
