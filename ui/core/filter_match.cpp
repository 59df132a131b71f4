#include "ui/core/filter_match.h"

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxGroupDepth = 32;

bool IsOperatorChar(char c) { return c == '&' || c == '|' || c == ';' || c == '^'; }

// --- comparisons

// The text as a number after LocalToDotDecimal: blanks around it, a sign, digits with "." and an
// exponent. Read from a buffer on the stack; longer texts are no number.
bool ReadNumber(std::string_view text, double& v) {
  char buf[64];
  std::size_t n = 0;
  const char dec = FormatSettings.DecimalSeparator, thou = FormatSettings.ThousandSeparator;
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  if (b == e) return false;
  // Whole numbers of up to 18 digits without the float parser.
  {
    std::size_t i = b;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    if (i < e && e - i <= 18) {
      long long whole = 0;
      std::size_t k = i;
      for (; k < e && text[k] >= '0' && text[k] <= '9'; ++k) whole = whole * 10 + (text[k] - '0');
      if (k == e) {
        v = static_cast<double>(negative ? -whole : whole);
        return true;
      }
    }
  }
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

// <0, 0, >0 of value against operand.
int CompareValue(std::string_view v, std::string_view o) {
  double dv = 0, dop = 0, tv = 0, to = 0;
  const bool vDate = ParseDateTimeLocal(v, tv), oDate = ParseDateTimeLocal(o, to);
  const bool vNum = !vDate && ReadNumber(v, dv), oNum = !oDate && ReadNumber(o, dop);
  if (vNum && oNum) return dv < dop ? -1 : (dv > dop ? 1 : 0);
  if (vDate && oDate) return tv < to ? -1 : (tv > to ? 1 : 0);
  return CompareBytes(v, o);
}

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
bool WildcardMatch(const int* pattern, std::size_t count, Segment* segs, std::string_view v) {
  std::size_t nsegs = 1;
  segs[0] = {0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    if (pattern[i] == kStar) segs[nsegs++] = {i + 1, 0};
    else ++segs[nsegs - 1].size;
  }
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
  std::size_t count = 0;
  const bool quotedStart = !p.empty() && p[0] == '"';
  bool negate = false;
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
  const bool matched = WildcardMatch(pattern, count, segs, v);
  return negate ? !matched : matched;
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
  const std::string_view p = Pattern;
  // The first of each special character outside double quotes, in one pass.
  std::size_t gtPos = std::string_view::npos, ltPos = gtPos, notPos = gtPos, orPos = gtPos, andPos = gtPos;
  bool quoted = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (!quoted) {
      std::size_t* slot = c == '>' ? &gtPos : c == '<' ? &ltPos : c == '!' ? &notPos : c == '^' ? &orPos
                                                                    : c == '&' ? &andPos : nullptr;
      if (slot && *slot == std::string_view::npos) *slot = i;
    }
    if (c == '"') quoted = !quoted;
  }
  const bool hasGtChar = gtPos != std::string_view::npos, hasLtChar = ltPos != std::string_view::npos;
  bool hasGt = hasGtChar, hasLt = hasLtChar, gt = false, lt = false;
  if (hasGtChar) {
    bool orEqual = false;
    const std::string o = Operand(p, gtPos, orEqual, false);
    const int c = CompareValue(Value, o);
    gt = orEqual ? c >= 0 : c > 0;
  }
  if (hasLtChar) {
    bool orEqual = false;
    const std::string o = Operand(p, ltPos, orEqual, true);
    const int c = CompareValue(Value, o);
    lt = orEqual ? c <= 0 : c < 0;
  }
  if (notPos != std::string_view::npos) {
    if (!hasGt) hasGt = gt = true;
    if (!hasLt) hasLt = lt = true;
  }
  if (orPos != std::string_view::npos && (hasGt || hasLt)) return gt || lt;
  if (andPos != std::string_view::npos && hasGt && hasLt) return gt && lt;
  if ((hasGtChar && gt) || (hasLtChar && lt)) return true;
  return PatternMatch(p, Value);
}

bool MatchFilterTerm(std::string_view Term, std::string_view Value, bool CaseSensitive) {
  if (Term == "\"\"") return Value.empty();
  if (CaseSensitive) return MatchFilterCondition(Term, Value);
  std::string term(Term), value(Value);
  for (char& c : term) c = AnsiUpperChar(c);
  for (char& c : value) c = AnsiUpperChar(c);
  return MatchFilterCondition(term, value);
}

bool MatchFilterExpression(std::string_view Condition, std::string_view Value, bool CaseSensitive) {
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
  std::string_view view(expr);
  if (!view.empty() && view[0] == '=') view.remove_prefix(1);
  return Evaluate(view, Value, CaseSensitive, 0);
}
