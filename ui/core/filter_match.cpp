#include "ui/core/filter_match.h"

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxGroupDepth = 32;

bool IsOperatorChar(char c) { return c == '&' || c == '|' || c == ';' || c == '^'; }

// --- comparisons

// A sign and up to 18 digits, nothing else: read without the float parser.
bool WholeNumber(std::string_view text, double& v) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  if (i == text.size() || text.size() - i > 18) return false;
  long long whole = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return false;
    whole = whole * 10 + digit;
  }
  v = static_cast<double>(negative ? -whole : whole);
  return true;
}

// False when the text cannot read as a number: behind leading blanks and a sign stands neither a
// digit nor a separator (most texts end here). Whether it reads as a date is left open.
bool MayBeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i == text.size()) return false;
  const char c = text[i];
  return (c >= '0' && c <= '9') || c == FormatSettings.DecimalSeparator || c == FormatSettings.ThousandSeparator;
}

// The text as a number after LocalToDotDecimal: blanks around it, a sign, digits with "." and an
// exponent. Read from a buffer on the stack; longer texts are no number.
bool ReadNumber(std::string_view text, double& v) {
  char buf[64];
  std::size_t n = 0;
  const char dec = FormatSettings.DecimalSeparator, thou = FormatSettings.ThousandSeparator;
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  if (!MayBeNumber(text)) return false;
  if (WholeNumber(text.substr(b, e - b), v)) return true;
  for (std::size_t i = b; i < e; ++i) {
    char c = text[i];
    if (c == dec) c = '.';
    else if (c == thou) continue;
    if (n == sizeof buf) return false;
    buf[n++] = c;
  }
  std::size_t i = 0;
  if (i < n && (buf[i] == '+' || buf[i] == '-')) ++i;
  if (i < n && buf[i] == '+') return false;
  const char* first = buf + (buf[0] == '+' ? 1 : 0);
  bool digits = false;
  for (std::size_t k = i; k < n && buf[k] != 'e' && buf[k] != 'E'; ++k)
    if (buf[k] >= '0' && buf[k] <= '9') digits = true;
  if (!digits) return false;
  const auto r = std::from_chars(first, buf + n, v);
  return r.ec == std::errc() && r.ptr == buf + n;
}

int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min<std::size_t>(255, std::max(a.size(), b.size()));
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : -1;
    const int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : -1;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca < 0) return 0;
  }
  return 0;
}

// What a text reads as for a comparison: a date (first), else a number, else only bytes.
struct ValueKind {
  bool date = false, number = false;
  double dateTime = 0, value = 0;
};

// Fills K in place (a returned copy would be read back wider than it was written, which stalls
// the matching loop).
void Classify(std::string_view text, ValueKind& k) {
  // A sign and digits are never a date (unless the date separator were one of them), so the
  // common whole number skips the date parser.
  const char sep = FormatSettings.DateSeparator;
  if ((sep < '0' || sep > '9') && sep != '-' && sep != '+' && !text.empty() &&
      static_cast<unsigned char>(text.front()) > ' ' && static_cast<unsigned char>(text.back()) > ' ' &&
      WholeNumber(text, k.value)) {
    k.number = true;
    return;
  }
  k.date = ParseDateTimeLocal(text, k.dateTime);
  k.number = !k.date && ReadNumber(text, k.value);
}

ValueKind Classify(std::string_view text) {
  ValueKind k;
  Classify(text, k);
  return k;
}

// <0, 0, >0 of value against operand, both already classified.
int CompareClassified(std::string_view v, const ValueKind& vk, std::string_view o, const ValueKind& ok) {
  if (vk.number && ok.number) return vk.value < ok.value ? -1 : (vk.value > ok.value ? 1 : 0);
  if (vk.date && ok.date) return vk.dateTime < ok.dateTime ? -1 : (vk.dateTime > ok.dateTime ? 1 : 0);
  return CompareBytes(v, o);
}

int CompareValue(std::string_view v, std::string_view o) { return CompareClassified(v, Classify(v), o, Classify(o)); }

// The operand after the operator at Pos (which is '>' or '<').
std::string Operand(std::string_view p, std::size_t pos, bool& orEqual, bool anyBlankEnds) {
  std::size_t i = pos + 1;
  orEqual = i < p.size() && p[i] == '=';
  if (orEqual) ++i;
  while (i < p.size() && p[i] == ' ') ++i;
  bool quoted = false;
  if (i < p.size() && p[i] == '"') {
    quoted = true;
    ++i;
  }
  std::string out;
  for (; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '"') quoted = !quoted;
    if (c == ' ' && (anyBlankEnds || !quoted)) break;
    if (!quoted && (c == '&' || c == '|' || c == ')')) break;
    out += c;
  }
  if (!out.empty() && out.back() == '"') out.pop_back();
  return out;
}

// The first of each special character of a term outside double quotes, found in one pass.
struct TermShape {
  std::size_t gtPos = std::string_view::npos, ltPos = gtPos, notPos = gtPos, orPos = gtPos, andPos = gtPos;
};

TermShape ScanTerm(std::string_view p) {
  TermShape t;
  bool quoted = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (!quoted) {
      std::size_t* slot = c == '>' ? &t.gtPos : c == '<' ? &t.ltPos : c == '!' ? &t.notPos : c == '^' ? &t.orPos
                                                                        : c == '&' ? &t.andPos : nullptr;
      if (slot && *slot == std::string_view::npos) *slot = i;
    }
    if (c == '"') quoted = !quoted;
  }
  return t;
}

bool GreaterOutcome(int compared, bool orEqual) { return orEqual ? compared >= 0 : compared > 0; }
bool LessOutcome(int compared, bool orEqual) { return orEqual ? compared <= 0 : compared < 0; }

// What the comparisons of a term decide given their results: 1 match, 0 no match, -1 the wildcard
// pattern decides. A "!" stands in for a missing side as true; "^" joins the sides with or, "&"
// with and.
int ComparisonOutcome(const TermShape& t, bool gt, bool lt) {
  constexpr std::size_t npos = std::string_view::npos;
  const bool hasGtChar = t.gtPos != npos, hasLtChar = t.ltPos != npos;
  bool hasGt = hasGtChar, hasLt = hasLtChar;
  if (t.notPos != npos) {
    if (!hasGt) hasGt = gt = true;
    if (!hasLt) hasLt = lt = true;
  }
  if (t.orPos != npos && (hasGt || hasLt)) return gt || lt;
  if (t.andPos != npos && hasGt && hasLt) return gt && lt;
  if ((hasGtChar && gt) || (hasLtChar && lt)) return 1;
  return -1;
}

// --- wildcards

constexpr int kAny = -1;   // "?"
constexpr int kStar = -2;  // "*"

struct Segment {
  std::size_t begin, size;  // in the element list
};

bool SegmentAt(std::string_view v, std::size_t at, const int* seg, std::size_t size) {
  if (at + size > v.size()) return false;
  for (std::size_t k = 0; k < size; ++k)
    if (seg[k] != kAny && seg[k] != static_cast<unsigned char>(v[at + k])) return false;
  return true;
}

// Segments between stars: the first must start the value, the last end it, the others are
// found leftmost in between (which is always a right choice), so the time is bounded by the
// value's length times the pattern's length.
// The segments between the stars of Pattern into Segs (room for count + 1); their number.
std::size_t SplitAtStars(const int* pattern, std::size_t count, Segment* segs) {
  std::size_t nsegs = 1;
  segs[0] = {0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    if (pattern[i] == kStar) segs[nsegs++] = {i + 1, 0};
    else ++segs[nsegs - 1].size;
  }
  return nsegs;
}

bool SegmentsMatch(const int* pattern, const Segment* segs, std::size_t nsegs, std::string_view v) {
  if (nsegs == 1) return segs[0].size == v.size() && SegmentAt(v, 0, pattern, segs[0].size);
  const Segment first = segs[0], last = segs[nsegs - 1];
  if (first.size + last.size > v.size()) return false;
  if (!SegmentAt(v, 0, pattern + first.begin, first.size) ||
      !SegmentAt(v, v.size() - last.size, pattern + last.begin, last.size))
    return false;
  std::size_t pos = first.size;
  const std::size_t limit = v.size() - last.size;
  for (std::size_t s = 1; s + 1 < nsegs; ++s) {
    const Segment seg = segs[s];
    bool found = false;
    for (; pos + seg.size <= limit; ++pos)
      if (SegmentAt(v, pos, pattern + seg.begin, seg.size)) {
        found = true;
        break;
      }
    if (!found) return false;
    pos += seg.size;
  }
  return true;
}

std::size_t PatternElements(std::string_view p, int* pattern, bool& negate);

bool PatternMatch(std::string_view p, std::string_view v) {
  // Elements and segments on the stack for typed patterns, on the heap for long ones.
  constexpr std::size_t kStack = 128;
  int stackPattern[kStack];
  Segment stackSegs[kStack + 1];
  std::vector<int> heapPattern;
  std::vector<Segment> heapSegs;
  int* pattern = stackPattern;
  Segment* segs = stackSegs;
  if (p.size() > kStack) {
    heapPattern.resize(p.size());
    heapSegs.resize(p.size() + 1);
    pattern = heapPattern.data();
    segs = heapSegs.data();
  }
  bool negate = false;
  const std::size_t count = PatternElements(p, pattern, negate);
  const bool matched = SegmentsMatch(pattern, segs, SplitAtStars(pattern, count, segs), v);
  return negate ? !matched : matched;
}

// The elements of a typed pattern into Pattern (room for p.size()): characters, "?" and runs of
// "*"; a "!" (unless the pattern starts with a double quote) negates; "" stands for one quote.
std::size_t PatternElements(std::string_view p, int* pattern, bool& negate) {
  std::size_t count = 0;
  const bool quotedStart = !p.empty() && p[0] == '"';
  negate = false;
  for (std::size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '!' && !quotedStart) {
      negate = true;
      ++i;
    } else if (c == '"') {
      std::size_t e = i;
      while (e < p.size() && p[e] == '"') ++e;
      for (std::size_t k = i + 1; k < e; ++k) pattern[count++] = '"';
      i = e;
    } else if (c == '*') {
      while (i < p.size() && p[i] == '*') ++i;
      pattern[count++] = kStar;
    } else {
      pattern[count++] = c == '?' ? kAny : static_cast<unsigned char>(c);
      ++i;
    }
  }
  return count;
}

bool Evaluate(std::string_view expr, std::string_view value, bool cs, int depth) {
  bool result = false, have = false;
  char op = 0;
  auto combine = [&](bool r) {
    if (!have) result = r;
    else if (op == '&') result = result && r;
    else result = result || r;
    have = true;
  };
  for (;;) {
    if (!expr.empty() && expr[0] == '(' && depth < kMaxGroupDepth) {
      const std::size_t close = MatchingParenPos(expr);
      if (close > 0) {
        combine(Evaluate(expr.substr(1, close - 2), value, cs, depth + 1));
        expr.remove_prefix(close);
        if (expr.empty()) return result;
        if (IsOperatorChar(expr[0])) {
          op = expr[0];
          expr.remove_prefix(1);
        } else {
          op = '&';  // text right after a group joins it as "and"
        }
        continue;
      }
    }
    std::size_t pos = 0;
    const char found = FindFilterOperator(expr, pos);
    if (!found) {
      combine(MatchFilterTerm(expr, value, cs));
      return result;
    }
    combine(MatchFilterTerm(expr.substr(0, pos), value, cs));
    op = found;
    expr.remove_prefix(pos + 1);
  }
}

}  // namespace

std::string RemoveBlanksOutsideQuotes(std::string_view Text) {
  std::string out;
  bool quoted = false;
  for (char c : Text) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) continue;
    out += c;
  }
  return out;
}

std::size_t FindCharOutsideQuotes(std::string_view Text, char C) {
  bool quoted = false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == C && !quoted) return i;
    if (Text[i] == '"') quoted = !quoted;
  }
  return std::string_view::npos;
}

char FindFilterOperator(std::string_view Expression, std::size_t& Position) {
  bool quoted = false;
  int depth = 0;
  for (std::size_t i = 0; i < Expression.size(); ++i) {
    const char c = Expression[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && IsOperatorChar(c)) {
      Position = i;
      return c;
    }
  }
  return 0;
}

std::size_t MatchingParenPos(std::string_view Text) {
  int open = 0, close = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '(') ++open;
    else if (Text[i] == ')') {
      ++close;
      if (open == close) return i + 1;
    }
  }
  return 0;
}

std::string LocalToDotDecimal(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    if (c == FormatSettings.DecimalSeparator) out += '.';
    else if (c != FormatSettings.ThousandSeparator) out += c;
  }
  return out;
}

bool ParseDateTimeLocal(std::string_view Text, double& DateTime) {
  const char sep = FormatSettings.DateSeparator;
  const std::size_t s1 = Text.find(sep);
  if (s1 == std::string_view::npos) return false;
  const std::size_t s2 = Text.find(sep, s1 + 1);
  if (s2 == std::string_view::npos) return false;
  const std::string fmt = AnsiUpperCase(FormatSettings.ShortDateFormat);
  const std::size_t pd = fmt.find('D'), pm = fmt.find('M'), py = fmt.find('Y');
  if (pd == std::string::npos || pm == std::string::npos || py == std::string::npos) return false;
  const std::string rest = Trim(Text.substr(s2 + 1));
  const std::size_t blank = rest.find(' ');
  int f[3];
  if (!TryStrToInt(Text.substr(0, s1), f[0]) || !TryStrToInt(Text.substr(s1 + 1, s2 - s1 - 1), f[1]) ||
      !TryStrToInt(std::string_view(rest).substr(0, blank), f[2]))
    return false;
  // Field order from the positions of D, M and Y in the format.
  auto rank = [&](std::size_t p) { return (p > pd) + (p > pm) + (p > py); };
  const int day = f[rank(pd)], month = f[rank(pm)], year = f[rank(py)];
  if (day >= 32 || month > 12) return false;
  double date = 0;
  if (!TryEncodeDate(year, month, day, date)) return false;
  if (blank == std::string::npos) {
    DateTime = date;
    return true;
  }
  const std::string timeText = Trim(std::string_view(rest).substr(blank + 1));
  if (timeText.empty()) {
    DateTime = date;
    return true;
  }
  const char tsep = FormatSettings.TimeSeparator;
  const std::size_t t1 = timeText.find(tsep);
  if (t1 == std::string::npos) return false;
  const std::size_t t2 = timeText.find(tsep, t1 + 1);
  int h = 0, m = 0, s = 0;
  if (!TryStrToInt(std::string_view(timeText).substr(0, t1), h)) return false;
  if (t2 == std::string::npos) {
    if (!TryStrToInt(std::string_view(timeText).substr(t1 + 1), m)) return false;
  } else if (!TryStrToInt(std::string_view(timeText).substr(t1 + 1, t2 - t1 - 1), m) ||
             !TryStrToInt(std::string_view(timeText).substr(t2 + 1), s)) {
    return false;
  }
  if (h > 23 || m >= 60 || s > 60) return false;
  double time = 0;
  if (!TryEncodeTime(h, m, s, 0, time)) return false;
  DateTime = date + time;
  return true;
}

bool MatchFilterCondition(std::string_view Pattern, std::string_view Value) {
  const TermShape shape = ScanTerm(Pattern);
  bool gt = false, lt = false;
  if (shape.gtPos != std::string_view::npos) {
    bool orEqual = false;
    const std::string o = Operand(Pattern, shape.gtPos, orEqual, false);
    gt = GreaterOutcome(CompareValue(Value, o), orEqual);
  }
  if (shape.ltPos != std::string_view::npos) {
    bool orEqual = false;
    const std::string o = Operand(Pattern, shape.ltPos, orEqual, true);
    lt = LessOutcome(CompareValue(Value, o), orEqual);
  }
  const int outcome = ComparisonOutcome(shape, gt, lt);
  if (outcome >= 0) return outcome != 0;
  return PatternMatch(Pattern, Value);
}

bool MatchFilterTerm(std::string_view Term, std::string_view Value, bool CaseSensitive) {
  if (Term == "\"\"") return Value.empty();
  if (CaseSensitive) return MatchFilterCondition(Term, Value);
  std::string term(Term), value(Value);
  for (char& c : term) c = AnsiUpperChar(c);
  for (char& c : value) c = AnsiUpperChar(c);
  return MatchFilterCondition(term, value);
}

namespace {

// The condition as the evaluator reads it: trimmed, blanks outside quotes gone. A leading "=" is
// left for the caller to drop.
std::string PrepareCondition(std::string_view Condition) {
  std::size_t b = 0, e = Condition.size();
  while (b < e && static_cast<unsigned char>(Condition[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(Condition[e - 1]) <= ' ') --e;
  std::string expr;
  expr.reserve(e - b);
  bool quoted = false;
  for (std::size_t i = b; i < e; ++i) {
    const char c = Condition[i];
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) continue;
    expr += c;
  }
  return expr;
}

std::string_view WithoutEqualsSign(std::string_view expr) {
  if (!expr.empty() && expr[0] == '=') expr.remove_prefix(1);
  return expr;
}

}  // namespace

bool MatchFilterExpression(std::string_view Condition, std::string_view Value, bool CaseSensitive) {
  const std::string expr = PrepareCondition(Condition);
  return Evaluate(WithoutEqualsSign(expr), Value, CaseSensitive, 0);
}

// --- the compiled form

namespace {

// How an operand reads, decided when the filter is compiled; a value is read only as far as the
// comparison with it needs.
enum class OperandKind : unsigned char { Bytes, Number, Date };

// The order CompareBytes gives (-1, 0 or 1; the first 255 bytes count), the first byte tried
// inline: it decides nearly every comparison of unlike texts.
int CompareBytesFast(std::string_view a, std::string_view b) {
  const std::size_t na = std::min<std::size_t>(a.size(), 255), nb = std::min<std::size_t>(b.size(), 255);
  const std::size_t n = std::min(na, nb);
  if (n > 0) {
    const unsigned char ca = static_cast<unsigned char>(a[0]), cb = static_cast<unsigned char>(b[0]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (const int c = std::memcmp(a.data() + 1, b.data() + 1, n - 1)) return c < 0 ? -1 : 1;
  }
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

// One side of a term's comparison (">", ">=", "<" or "<=") against an operand read as a number,
// a date and time, or only bytes.
struct Side {
  OperandKind kind = OperandKind::Bytes;
  bool holds[3] = {};  // whether the side holds for a value below, equal to or above the operand
  double operand = 0;  // the number or date and time, by Kind
  std::string text;
};

struct Term {
  // What decides the term: "" matches only the empty value; most terms without ">" and "<" are
  // only their wildcard pattern; the comparisons (if any) may leave the decision to the pattern.
  enum class Form : unsigned char { EmptyOnly, Pattern, Compare };
  Form form = Form::Pattern;
  char op = 0;  // joins the term to what stands before it in its group: "&" and, else or
  bool hasGt = false, hasLt = false;
  // ComparisonOutcome for the comparisons' results, indexed by gt + 2 * lt (a missing side
  // counts as false): 1 match, 0 no match, -1 the pattern decides.
  signed char outcome[4] = {-1, -1, -1, -1};
  Side gt, lt;
  bool negate = false;   // the pattern's "!"
  bool literal = false;  // the pattern has no "*" and no "?": the value must equal LiteralText
  std::string literalText;
  std::vector<int> pattern;
  std::vector<Segment> segments;
};

// A term (Term >= 0) or a group, joined to what stands before it by Op ("&" and, else or).
struct Node {
  char op = 0;
  int term = -1;
  std::vector<Node> group;
};

// The value being matched (already upper-cased when the filter ignores case), read as a number
// or a date only when a comparison first needs it, and as a number no further than telling that
// it is none when its first characters already tell.
class MatchedValue {
 public:
  explicit MatchedValue(std::string_view text) : text_(text) {}
  MatchedValue(const MatchedValue&) = delete;
  MatchedValue& operator=(const MatchedValue&) = delete;
  std::string_view Text() const { return text_; }
  // The value as a number, nullptr when it reads as none (a date reads as none).
  const double* Number() {
    if (read_ == Read::Nothing) ReadNumber();
    return kind_.number ? &kind_.value : nullptr;
  }
  // The value as a date and time, nullptr when it reads as none.
  const double* DateTime() {
    if (read_ != Read::All) ReadAll();
    return kind_.date ? &kind_.dateTime : nullptr;
  }

 private:
  enum class Read : unsigned char { Nothing, NoNumber, All };
  // As Classify reads a number; the common unsigned whole number is read here, and a text that
  // cannot be a number is left at that.
  void ReadNumber() {
    const std::size_t n = text_.size();
    const char sep = FormatSettings.DateSeparator;
    if (n - 1 < 18 && (sep < '0' || sep > '9') && sep != '-' && sep != '+') {
      long long whole = 0;
      std::size_t i = 0;
      for (; i < n; ++i) {
        const unsigned digit = static_cast<unsigned char>(text_[i]) - unsigned{'0'};
        if (digit > 9) break;
        whole = whole * 10 + digit;
      }
      if (i == n) {
        kind_.number = true;
        kind_.value = static_cast<double>(whole);
        read_ = Read::All;
        return;
      }
    }
    if (MayBeNumber(text_)) ReadAll();
    else read_ = Read::NoNumber;
  }
  void ReadAll() {
    kind_ = ValueKind();
    Classify(text_, kind_);
    read_ = Read::All;
  }

  std::string_view text_;
  ValueKind kind_;
  Read read_ = Read::Nothing;
};

Side CompileSide(std::string_view p, std::size_t pos, bool greater) {
  Side s;
  bool orEqual = false;
  // The operand of "<" ends at any blank, that of ">" only at one outside quotes.
  s.text = Operand(p, pos, orEqual, !greater);
  s.holds[0] = !greater;
  s.holds[1] = orEqual;
  s.holds[2] = greater;
  const ValueKind k = Classify(s.text);
  if (k.date) {
    s.kind = OperandKind::Date;
    s.operand = k.dateTime;
  } else if (k.number) {
    s.kind = OperandKind::Number;
    s.operand = k.value;
  }
  return s;
}

Term CompileTerm(std::string_view text, bool caseSensitive) {
  Term t;
  std::string p(text);
  if (!caseSensitive)
    for (char& c : p) c = AnsiUpperChar(c);
  const TermShape shape = ScanTerm(p);
  t.hasGt = shape.gtPos != std::string_view::npos;
  t.hasLt = shape.ltPos != std::string_view::npos;
  if (t.hasGt) t.gt = CompileSide(p, shape.gtPos, true);
  if (t.hasLt) t.lt = CompileSide(p, shape.ltPos, false);
  for (int i = 0; i < 4; ++i)
    t.outcome[i] = static_cast<signed char>(ComparisonOutcome(shape, (i & 1) != 0, (i & 2) != 0));
  // A "!" with a stray "&" or "^" decides a term even without a comparison.
  const bool decides = t.hasGt || t.hasLt || t.outcome[0] >= 0;
  t.form = text == "\"\"" ? Term::Form::EmptyOnly : decides ? Term::Form::Compare : Term::Form::Pattern;
  t.pattern.resize(p.size());
  t.pattern.resize(PatternElements(p, t.pattern.data(), t.negate));
  t.segments.resize(t.pattern.size() + 1);
  t.segments.resize(SplitAtStars(t.pattern.data(), t.pattern.size(), t.segments.data()));
  t.literal = true;
  for (const int e : t.pattern) {
    if (e < 0) t.literal = false;
    else t.literalText += static_cast<char>(e);
  }
  return t;
}

// Mirrors the evaluator's walk: groups first (up to the nesting bound), then terms split at the
// first operator outside quotes and groups.
void CompileGroup(std::vector<Term>& terms, bool caseSensitive, std::string_view expr, int depth,
                  std::vector<Node>& out) {
  char op = 0;
  for (;;) {
    if (!expr.empty() && expr[0] == '(' && depth < kMaxGroupDepth) {
      const std::size_t close = MatchingParenPos(expr);
      if (close > 0) {
        Node group;
        group.op = op;
        CompileGroup(terms, caseSensitive, expr.substr(1, close - 2), depth + 1, group.group);
        out.push_back(std::move(group));
        expr.remove_prefix(close);
        if (expr.empty()) return;
        if (IsOperatorChar(expr[0])) {
          op = expr[0];
          expr.remove_prefix(1);
        } else {
          op = '&';
        }
        continue;
      }
    }
    std::size_t pos = 0;
    const char found = FindFilterOperator(expr, pos);
    Node term;
    term.op = op;
    term.term = static_cast<int>(terms.size());
    terms.push_back(CompileTerm(found ? expr.substr(0, pos) : expr, caseSensitive));
    terms.back().op = op;
    out.push_back(std::move(term));
    if (!found) return;
    op = found;
    expr.remove_prefix(pos + 1);
  }
}

inline bool SideHolds(const Side& s, MatchedValue& value) {
  const double* v = s.kind == OperandKind::Number ? value.Number()
                    : s.kind == OperandKind::Date ? value.DateTime()
                                                  : nullptr;
  const int order = v ? (*v >= s.operand) + (*v > s.operand) : CompareBytesFast(value.Text(), s.text) + 1;
  return s.holds[order];
}

inline bool TermMatches(const Term& t, MatchedValue& value) {
  switch (t.form) {
    case Term::Form::EmptyOnly:
      return value.Text().empty();
    case Term::Form::Compare: {
      unsigned index = 0;
      if (t.hasGt) index = SideHolds(t.gt, value);
      if (t.hasLt) index |= unsigned{SideHolds(t.lt, value)} << 1;
      const int outcome = t.outcome[index];
      if (outcome >= 0) return outcome != 0;
      break;
    }
    case Term::Form::Pattern:
      break;
  }
  const std::string_view v = value.Text();
  const bool matched = t.literal ? v == t.literalText
                                 : SegmentsMatch(t.pattern.data(), t.segments.data(), t.segments.size(), v);
  return matched != t.negate;
}

// Left to right: an "and" after a miss and an "or" after a hit cannot change the result.
bool RunTerms(const std::vector<Term>& terms, MatchedValue& value) {
  bool result = TermMatches(terms[0], value);
  for (std::size_t i = 1; i < terms.size(); ++i)
    if ((terms[i].op == '&') == result) result = TermMatches(terms[i], value);
  return result;
}

bool RunGroup(const std::vector<Term>& terms, const std::vector<Node>& nodes, MatchedValue& value) {
  bool result = false;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (i > 0 && (n.op == '&') != result) continue;
    result = n.term >= 0 ? TermMatches(terms[static_cast<std::size_t>(n.term)], value)
                         : RunGroup(terms, n.group, value);
  }
  return result;
}

}  // namespace

struct CompiledFilter::Program {
  bool caseSensitive = false;
  bool flat = false;  // no groups: the terms in order are the nodes
  std::vector<Term> terms;
  std::vector<Node> nodes;

  bool Run(MatchedValue& value) const { return flat ? RunTerms(terms, value) : RunGroup(terms, nodes, value); }
};

CompiledFilter::CompiledFilter(std::string_view Condition, bool CaseSensitive) {
  auto program = std::make_shared<Program>();
  program->caseSensitive = CaseSensitive;
  const std::string expr = PrepareCondition(Condition);
  CompileGroup(program->terms, CaseSensitive, WithoutEqualsSign(expr), 0, program->nodes);
  program->flat = true;
  for (const Node& n : program->nodes) program->flat = program->flat && n.term >= 0;
  program_ = std::move(program);
}

bool CompiledFilter::Matches(std::string_view Value) const {
  const Program& program = *program_;
  if (program.caseSensitive) {
    MatchedValue value(Value);
    return program.Run(value);
  }
  // Upper-cased once for all terms, on the stack unless the value is long.
  char stack[256];
  std::string heap;
  char* upper = Value.size() <= sizeof stack ? stack : (heap.resize(Value.size()), heap.data());
  for (std::size_t i = 0; i < Value.size(); ++i) upper[i] = AnsiUpperChar(Value[i]);
  MatchedValue value(std::string_view(upper, Value.size()));
  return program.Run(value);
}
