#include "ui/core/filter_match.h"

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kMaxGroupDepth = 32;

bool IsOperatorChar(char c) { return c == '&' || c == '|' || c == ';' || c == '^'; }

// --- comparisons

bool ReadNumber(std::string_view text, double& v) {
  if (text.empty()) return false;
  return TryStrToFloat(LocalToDotDecimal(text), v, '.');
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

bool SegmentAt(std::string_view v, std::size_t at, const std::vector<int>& seg) {
  if (at + seg.size() > v.size()) return false;
  for (std::size_t k = 0; k < seg.size(); ++k)
    if (seg[k] != kAny && seg[k] != static_cast<unsigned char>(v[at + k])) return false;
  return true;
}

bool WildcardMatch(const std::vector<int>& pattern, std::string_view v) {
  std::vector<std::vector<int>> segs(1);
  bool star = false;
  for (int e : pattern) {
    if (e == kStar) {
      star = true;
      segs.emplace_back();
    } else {
      segs.back().push_back(e);
    }
  }
  if (!star) return segs[0].size() == v.size() && SegmentAt(v, 0, segs[0]);
  const auto& first = segs.front();
  const auto& last = segs.back();
  if (first.size() + last.size() > v.size()) return false;
  if (!SegmentAt(v, 0, first) || !SegmentAt(v, v.size() - last.size(), last)) return false;
  std::size_t pos = first.size();
  const std::size_t limit = v.size() - last.size();
  for (std::size_t s = 1; s + 1 < segs.size(); ++s) {
    const auto& seg = segs[s];
    bool found = false;
    for (; pos + seg.size() <= limit; ++pos)
      if (SegmentAt(v, pos, seg)) {
        found = true;
        break;
      }
    if (!found) return false;
    pos += seg.size();
  }
  return true;
}

bool PatternMatch(std::string_view p, std::string_view v) {
  const bool quotedStart = !p.empty() && p[0] == '"';
  bool negate = false;
  std::vector<int> pattern;
  pattern.reserve(p.size());
  for (std::size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '!' && !quotedStart) {
      negate = true;
      ++i;
    } else if (c == '"') {
      std::size_t e = i;
      while (e < p.size() && p[e] == '"') ++e;
      for (std::size_t k = i + 1; k < e; ++k) pattern.push_back('"');
      i = e;
    } else if (c == '*') {
      while (i < p.size() && p[i] == '*') ++i;
      pattern.push_back(kStar);
    } else {
      pattern.push_back(c == '?' ? kAny : static_cast<unsigned char>(c));
      ++i;
    }
  }
  const bool matched = WildcardMatch(pattern, v);
  return negate ? !matched : matched;
}

bool Evaluate(std::string expr, std::string_view value, bool cs, int depth) {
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
        expr.erase(0, close);
        if (expr.empty()) return result;
        if (IsOperatorChar(expr[0])) {
          op = expr[0];
          expr.erase(0, 1);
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
    combine(MatchFilterTerm(std::string_view(expr).substr(0, pos), value, cs));
    op = found;
    expr.erase(0, pos + 1);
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
  const std::string fmt = AnsiUpperCase(FormatSettings.ShortDateFormat);
  const std::size_t pd = fmt.find('D'), pm = fmt.find('M'), py = fmt.find('Y');
  if (pd == std::string::npos || pm == std::string::npos || py == std::string::npos) return false;
  const char sep = FormatSettings.DateSeparator;
  const std::size_t s1 = Text.find(sep);
  if (s1 == std::string_view::npos) return false;
  const std::size_t s2 = Text.find(sep, s1 + 1);
  if (s2 == std::string_view::npos) return false;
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
  const std::size_t gtPos = FindCharOutsideQuotes(p, '>');
  const std::size_t ltPos = FindCharOutsideQuotes(p, '<');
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
  if (FindCharOutsideQuotes(p, '!') != std::string_view::npos) {
    if (!hasGt) hasGt = gt = true;
    if (!hasLt) hasLt = lt = true;
  }
  if (FindCharOutsideQuotes(p, '^') != std::string_view::npos && (hasGt || hasLt)) return gt || lt;
  if (FindCharOutsideQuotes(p, '&') != std::string_view::npos && hasGt && hasLt) return gt && lt;
  if ((hasGtChar && gt) || (hasLtChar && lt)) return true;
  return PatternMatch(p, Value);
}

bool MatchFilterTerm(std::string_view Term, std::string_view Value, bool CaseSensitive) {
  if (Term == "\"\"") return Value.empty();
  if (CaseSensitive) return MatchFilterCondition(Term, Value);
  return MatchFilterCondition(AnsiUpperCase(Term), AnsiUpperCase(Value));
}

bool MatchFilterExpression(std::string_view Condition, std::string_view Value, bool CaseSensitive) {
  std::string expr = RemoveBlanksOutsideQuotes(Trim(Condition));
  if (!expr.empty() && expr[0] == '=') expr.erase(0, 1);
  return Evaluate(std::move(expr), Value, CaseSensitive, 0);
}
