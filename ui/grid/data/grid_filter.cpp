// Filtering: the rows that fail the grid's filter conditions leave the grid as one level of the
// hidden-row store (or keep their place with height 0 when suppressed); levels stack, so an
// incremental narrow-down adds one per typed character and drops it on backspace. Each level
// keeps the conditions it was applied with, so taking a level off brings back the conditions of
// the level below. Values picked in the filter drop-down lists match literally.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"
#include "ui/core/cell_text.h"
#include "ui/core/filter_match.h"
#include "ui/core/text_utils.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"

// ==== literal conditions

namespace {

// A literal condition: alternatives split at "|" outside double quotes; an alternative in
// double quotes stands for its content (doubled quotes inside are one), so a quoted literal may
// hold "|" and any other character.
std::vector<std::string> LiteralAlternatives(const std::string& Condition, std::vector<bool>& Quoted) {
  std::vector<std::string> parts;
  std::string cur;
  bool inQuotes = false;
  for (char c : Condition) {
    if (c == '"') inQuotes = !inQuotes;
    if (c == '|' && !inQuotes) {
      parts.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  parts.push_back(cur);
  Quoted.clear();
  for (std::string& p : parts) {
    const bool q = p.size() >= 2 && p.front() == '"' && p.back() == '"';
    Quoted.push_back(q);
    if (!q) continue;
    std::string inner;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
      inner += p[i];
      if (p[i] == '"' && i + 2 < p.size() && p[i + 1] == '"') ++i;
    }
    p = inner;
  }
  return parts;
}

// The condition "*Text*" as CompiledFilter reads it, for a text of letters and digits only: the
// text anywhere in the value, both cased alike (upper-cased by AnsiUpperChar unless
// CaseSensitive). A plain search through a table of cased characters, without the copy and the
// pattern walk of the compiled condition; any other character may mean more than itself to the
// filter, and such a text is left to CompiledFilter.
class TContainsMatcher {
public:
  // False (and no matcher) for a text the plain search cannot stand for.
  bool Set(std::string_view Text, bool CaseSensitive) {
    ready_ = false;
    if (Text.empty()) return false;
    for (char c : Text) {
      const auto u = static_cast<unsigned char>(c);
      const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
      if (!plain) return false;
    }
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      fold_[static_cast<std::size_t>(i)] = static_cast<unsigned char>(CaseSensitive ? c : AnsiUpperChar(c));
    }
    needle_.clear();
    for (char c : Text) needle_.push_back(static_cast<char>(fold_[static_cast<unsigned char>(c)]));
    // The stored text is searched untrimmed: no character the trim takes off may stand for one
    // of the text's.
    for (int c = 0; c <= ' '; ++c)
      if (needle_.find(static_cast<char>(fold_[static_cast<std::size_t>(c)])) != std::string::npos) return false;
    SetMarks();
    SetWordSearch();
    ready_ = true;
    return true;
  }
  bool Ready() const { return ready_; }
  // The stored text as it lies (blanks and control characters at its ends included) in one
  // walk: Wide tells whether it holds the wide mark "|\\" (the answer then means nothing), else
  // the answer is whether the trimmed text holds the text. A character the trim takes off never
  // stands for one of the text's, so the ends need not be cut first.
  // Inlined by force: the filter walks call it once per row.
  [[gnu::always_inline]] bool MatchesStored(std::string_view Stored, bool& Wide) const {
    const std::size_t n = Stored.size(), m = needle_.size();
    const auto* v = reinterpret_cast<const unsigned char*>(Stored.data());
    // A text of one character searched eight bytes at a time: a text without the bar has no
    // wide mark, and holds the character where one of its bytes is one of those that fold to it.
    if (wordSearch_ && n <= 16) {
      // A short text (most cells) in two words, the second one ending with the text's last
      // byte: they overlap, or the first is filled up with zeros, which neither the bar nor a
      // byte folding to the text's character is. No loop and no byte-wise tail.
      std::uint64_t head = 0, tail = 0;
      if (n >= 8) {
        std::memcpy(&head, v, 8);
      } else {
        for (std::size_t i = 0; i < n; ++i) head |= std::uint64_t{v[i]} << (8 * i);
      }
      if (n > 8) std::memcpy(&tail, v + n - 8, 8);
      if (!HasPattern(head, barWord_) && !HasPattern(tail, barWord_)) {
        Wide = false;
        return HasPattern(head, firstWord_) || HasPattern(head, secondWord_) || HasPattern(tail, firstWord_) ||
               HasPattern(tail, secondWord_);
      }
    } else if (wordSearch_) {
      bool bar = false, hit = false;
      std::size_t i = 0;
      for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, v + i, 8);
        bar |= HasByte(word, '|');
        const bool first = HasByte(word, folding_[0]), second = HasByte(word, folding_[1]);
        hit |= first || second;
      }
      // The last few bytes one by one, through the marks.
      for (; i < n; ++i) {
        const unsigned char mark = marks_[v[i]];
        bar |= (mark & kBar) != 0;
        hit |= (mark & kFirst) != 0;
      }
      if (!bar) {
        Wide = false;
        return hit;
      }
    }
    const auto* k = reinterpret_cast<const unsigned char*>(needle_.data());
    bool found = false;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char mark = marks_[v[i]];
      if (mark == 0) continue;
      if ((mark & kBar) != 0 && i + 1 < n && v[i + 1] == '\\') {
        Wide = true;
        return false;
      }
      if (found || (mark & kFirst) == 0 || i + m > n) continue;
      std::size_t j = 1;
      while (j < m && fold_[v[i + j]] == k[j]) ++j;
      found = j == m;
    }
    Wide = false;
    return found;
  }

private:
  static constexpr unsigned char kFirst = 1, kBar = 2;
  // Per character: whether it folds to the text's first one, whether it is the wide mark's bar.
  void SetMarks() {
    for (int i = 0; i < 256; ++i) {
      const auto c = static_cast<std::size_t>(i);
      marks_[c] = static_cast<unsigned char>((fold_[c] == static_cast<unsigned char>(needle_[0]) ? kFirst : 0) |
                                             (i == '|' ? kBar : 0));
    }
  }
  // Whether the word holds the byte (none searched for is 0).
  static constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  static bool HasByte(std::uint64_t Word, unsigned char Byte) { return HasPattern(Word, kOnes * Byte); }
  // Whether the word holds the byte that Pattern repeats eight times.
  static bool HasPattern(std::uint64_t Word, std::uint64_t Pattern) {
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t x = Word ^ Pattern;
    return ((x - kOnes) & ~x & highs) != 0;
  }
  // A text of one character that at most two bytes fold to is searched a word at a time.
  void SetWordSearch() {
    wordSearch_ = false;
    if (needle_.size() != 1) return;
    int count = 0;
    for (int i = 1; i < 256; ++i) {
      if (fold_[static_cast<std::size_t>(i)] != static_cast<unsigned char>(needle_[0])) continue;
      if (count == 2) return;
      folding_[static_cast<std::size_t>(count++)] = static_cast<unsigned char>(i);
    }
    if (count == 0 || fold_[0] == static_cast<unsigned char>(needle_[0])) return;
    if (count == 1) folding_[1] = folding_[0];
    firstWord_ = kOnes * folding_[0];
    secondWord_ = kOnes * folding_[1];
    wordSearch_ = true;
  }
  std::array<unsigned char, 256> fold_{};
  std::array<unsigned char, 256> marks_{};
  std::array<unsigned char, 2> folding_{};
  // The bar and the two bytes of folding_, each repeated through a word.
  static constexpr std::uint64_t barWord_ = kOnes * '|';
  std::uint64_t firstWord_ = 0, secondWord_ = 0;
  std::string needle_;
  bool wordSearch_ = false;
  bool ready_ = false;
};

// The text between the stars of a condition "*Text*" (empty when the condition is not of that
// form).
std::string_view ContainedText(std::string_view Condition) {
  if (Condition.size() < 3 || Condition.front() != '*' || Condition.back() != '*') return {};
  return Condition.substr(1, Condition.size() - 2);
}

}  // namespace

std::string QuoteFilterLiteral(const std::string& Value) {
  std::string quoted = "\"";
  for (char c : Value) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// One condition read once for the rows of a filter pass.
struct TGridDataFeatures::TPreparedCondition {
  TFilterData* Item = nullptr;
  std::string Condition;
  std::string UpperCondition;
  std::optional<CompiledFilter> Compiled;
  // Set for a "*text*" condition the plain search reads as the compiled one does.
  TContainsMatcher Contains;
  bool Broken = false;
  std::vector<std::string> Alternatives;
  std::vector<bool> Quoted;
};

std::vector<TGridDataFeatures::TPreparedCondition> TGridDataFeatures::PrepareConditions() {
  std::vector<TPreparedCondition> out;
  TFilter& filter = *g_.Filter();
  for (int i = 0; i < filter.Count(); ++i) {
    TFilterData* item = filter.Items(i);
    if (!item->Enabled) continue;
    TPreparedCondition p;
    p.Item = item;
    p.Condition = item->RemoveAccented ? RemoveAccents(item->Condition()) : item->Condition();
    if (item->Data == fcRow) {
      p.UpperCondition = AnsiUpperCase(p.Condition);
    } else if (!p.Condition.empty() && item->Method == fmExpression) {
      try {
        p.Compiled.emplace(p.Condition, item->CaseSensitive);
        p.Contains.Set(ContainedText(p.Condition), item->CaseSensitive);
      } catch (const std::exception&) {
        p.Broken = true;  // a condition that cannot be read matches nothing
      }
    } else if (!p.Condition.empty()) {
      p.Alternatives = LiteralAlternatives(p.Condition, p.Quoted);
    }
    out.push_back(std::move(p));
  }
  return out;
}

// ==== the text a condition tests

std::string TGridDataFeatures::FilterCellText(const TFilterData& Item, int ARow, std::string& Prefix,
                                              std::string& Suffix) {
  const int col = Item.Column();
  const bool inGrid = col >= 0 && col < g_.GetAllColCount();
  switch (Item.Data) {
    case fcRow: {
      // The shown columns: a hidden column keeps its place in the store, so the real column of
      // each shown one is read.
      std::string all;
      const bool ignoring = g_.IgnoredColumns()->Count() > 0;
      for (int d = 0; d < g_.ColCount(); ++d) {
        const int c = g_.DisplToRealCol(d);
        if (!ignoring) {
          all += g_.GetCells(c, ARow);
          all += "\r\n";
        } else if (!g_.IsIgnoredColumn(c)) {
          all += ',';
          all += g_.GetPlainCell(c, ARow);
        }
      }
      return all;
    }
    case fcNormal:
      return inGrid ? g_.GetPlainCell(col, ARow) : std::string();
    case fcStripHTML:
      return inGrid ? g_.GetPlainCellText(col, ARow) : std::string();
    case fcCalculated:
      return inGrid ? g_.GetCells(col, ARow) : std::string();
    case fcVirtual:
      break;
  }
  if (!inGrid) return {};
  std::string text = g_.GetCells(col, ARow);
  if (text.find("</") != std::string::npos) text = StripHTML(text);
  if (text.empty() && g_.OnGetFormat) {
    TSortStyle style = ssAutomatic;
    g_.OnGetFormat(&g_, col, style, Prefix, Suffix);
    if (style == ssImages) {
      int index = -1;
      text = g_.GetImageIdx(col, ARow, index) ? IntToStr(index) : "-1";
    }
  }
  return text;
}

namespace {

// The text without the control characters and blanks at its ends, as Trim gives it.
std::string_view TrimmedView(std::string_view Text) {
  std::size_t first = 0, last = Text.size();
  while (first < last && static_cast<unsigned char>(Text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(Text[last - 1]) <= ' ') --last;
  return Text.substr(first, last - first);
}

// Whether the stored text is a wide one ("|\\" in it): a short walk, no call per cell.
bool HoldsWideMark(std::string_view Text) {
  for (std::size_t i = 0; i + 1 < Text.size(); ++i)
    if (Text[i] == '|' && Text[i + 1] == '\\') return true;
  return false;
}

}  // namespace

// A plain cell's stored text matched in place: no copy of the text, the trimmed characters
// handed to the compiled condition as they lie in the store. Only for what the general path
// would hand over unchanged: a cell of the grid read as it stands, without accents to remove,
// prefix, suffix or wide characters; the answer is false when the fast path cannot decide.
bool TGridDataFeatures::MatchStoredText(const TPreparedCondition& P, int ARow, bool& Result) {
  const TFilterData& item = *P.Item;
  if (item.Data != fcNormal || item.RemoveAccented || !P.Compiled || !item.Prefix.empty() || !item.Suffix.empty())
    return false;
  const int col = item.Column();
  if (col < 0 || col >= g_.GetAllColCount()) return false;
  if (P.Contains.Ready()) {
    bool wide = false;
    Result = P.Contains.MatchesStored(g_.PlainCellView(col, ARow), wide);
    return !wide;
  }
  const std::string_view text = TrimmedView(g_.PlainCellView(col, ARow));
  if (HoldsWideMark(text)) return false;
  Result = P.Compiled->Matches(text);
  return true;
}

bool TGridDataFeatures::MatchPrepared(const TPreparedCondition& P, int ARow) {
  const TFilterData& item = *P.Item;
  if (bool stored = false; !P.Condition.empty() && !P.Broken && MatchStoredText(P, ARow, stored)) return stored;
  std::string prefix = item.Prefix, suffix = item.Suffix;
  std::string text = FilterCellText(item, ARow, prefix, suffix);
  text = item.RemoveAccented ? RemoveAccents(Trim(text)) : Trim(text);
  if (text.find("|\\") != std::string::npos) text = Utf16ToCp1252(DecodeWideCellText(text));
  if (item.Data == fcRow) return AnsiUpperCase(text).find(P.UpperCondition) != std::string::npos;
  if (!prefix.empty() && text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
  if (!suffix.empty()) {
    const std::size_t at = text.find(suffix);
    if (at != std::string::npos && at + suffix.size() == text.size()) text.erase(at);
  }
  if (P.Condition.empty()) return true;
  if (P.Broken) return false;
  if (P.Compiled) return P.Compiled->Matches(text);
  if (P.Condition == "\"\"") return text.empty();
  for (std::size_t i = 0; i < P.Alternatives.size(); ++i) {
    if (P.Quoted[i] && !item.CaseSensitive ? AnsiUpperCase(P.Alternatives[i]) == AnsiUpperCase(text)
                                            : P.Alternatives[i] == text)
      return true;
  }
  return false;
}

bool TGridDataFeatures::MatchRow(const std::vector<TPreparedCondition>& Conditions, int ARow) {
  bool result = true;
  for (const TPreparedCondition& p : Conditions) {
    bool match = false;
    try {
      match = MatchPrepared(p, ARow);
    } catch (const std::exception&) {
      match = false;  // a failing test counts as no match
    }
    switch (p.Item->Operation) {
      case foSHORT:
        result = match;
        break;
      case foNONE:
        result = match;
        break;
      case foAND:
        result = result && match;
        break;
      case foXOR:
        result = result != match;
        break;
      case foOR:
        result = result || match;
        break;
    }
    if (p.Item->Operation == foSHORT && !match) break;
  }
  if (g_.OnCustomFilter) g_.OnCustomFilter(&g_, ARow, result);
  return result;
}

bool TGridDataFeatures::MatchFilter(int ARow) { return MatchRow(PrepareConditions(), ARow); }

// ==== levels

void TGridDataFeatures::ApplyFilterLevel() {
  // A header row left alone (every data row hidden below it) is no longer fixed, yet it is no
  // data row: it is neither judged nor hidden, and no level is taken.
  const int first = g_.HeaderRows();
  savedFixedRows_ = first;
  int last = g_.RowCount() - g_.FixedFooters() - 1;
  // The footer's own row is counted by FixedFooters; the row a preview panel added to lie under
  // it holds no data and stays.
  if (g_.FloatingFooter()->RowAdded()) --last;
  const int total = last - first + 1;
  if (total <= 0) return;
  const std::vector<TPreparedCondition> conditions = PrepareConditions();
  // One "*text*" condition on a column's stored texts (a narrow-down) decides alone: its plain
  // search reads the stored text in place; a row it cannot decide (a wide text) goes the general
  // way.
  const TPreparedCondition* plain = conditions.size() == 1 ? &conditions.front() : nullptr;
  if (plain) {
    const TFilterData& item = *plain->Item;
    const bool decides = item.Operation == foNONE || item.Operation == foSHORT || item.Operation == foAND;
    if (!decides || g_.OnCustomFilter || !plain->Contains.Ready() || plain->Condition.empty() || plain->Broken ||
        item.Data != fcNormal || item.RemoveAccented || !plain->Compiled || !item.Prefix.empty() ||
        !item.Suffix.empty() || item.Column() < 0 || item.Column() >= g_.GetAllColCount())
      plain = nullptr;
  }
  auto passes = [&](int Row) {
    if (!plain) return MatchRow(conditions, Row);
    bool wide = false;
    const bool found = plain->Contains.MatchesStored(g_.PlainCellView(plain->Item->Column(), Row), wide);
    return wide ? MatchRow(conditions, Row) : found;
  };
  std::vector<int> failing;
  int processed = 0;
  // The texts lie apart in memory: the walk asks for those a few rows ahead while it matches.
  constexpr int ahead = 16;
  for (int r = first; r <= last; ++r) {
    g_.PrefetchRowCells(r + ahead);
    if (g_.FilterNormalCellsOnly && (IsNodeRow(r) || IsSummaryRow(r))) continue;
    if (!passes(r)) failing.push_back(r);
    ++processed;
    if (g_.OnFilterProgress)
      g_.OnFilterProgress(&g_, static_cast<std::int16_t>(std::lround(processed * 100.0 / total)));
  }
  if (g_.OnFilterProgress) g_.OnFilterProgress(&g_, 100);
  levelConditions_.push_back(SnapshotConditions());
  if (g_.FilterType == ftSuppress) {
    for (int r : failing) g_.SuppressRow(r);
    return;
  }
  const int below = filterLevels_;
  HideFilteredRows(failing);
  // A level that hid nothing still counts as one, so that taking it off takes no other level's
  // rows (those of HideFilteredRows called by the caller) back.
  if (filterLevels_ == below) ++filterLevels_;
}

void TGridDataFeatures::PutTopLevelBack() {
  if (g_.FilterType == ftSuppress) {
    // Rows of contracted nodes stay folded.
    g_.UnSuppressOpenRows();
  } else {
    g_.SetRestoringFilteredRows(true);
    try {
      UnHideFilteredRows();
    } catch (...) {
      g_.SetRestoringFilteredRows(false);
      throw;
    }
    g_.SetRestoringFilteredRows(false);
  }
  // The level count went down with the level's rows; levels below that the caller's
  // HideFilteredRows made, without conditions, still count.
  if (!levelConditions_.empty()) levelConditions_.pop_back();
  if (savedFixedRows_ >= 0 && savedFixedRows_ < g_.RowCount() && g_.FixedRows() != savedFixedRows_)
    g_.SetFixedRows(savedFixedRows_);
  if (g_.SelectionHidden()) g_.RestoreSelection();
}

void TGridDataFeatures::SetFilterActive(bool Value) {
  if (g_.ComponentState() & csLoading) return;
  if (Value != g_.FilterActive) {
    g_.FilterActive = Value;
    if (Value) {
      if (g_.Row() >= g_.RowCount() || g_.Col() >= g_.ColCount())
        g_.SelectSingleCell(g_.FixedCols(), g_.FixedRows());
      g_.BeginUpdate();
      try {
        ApplyFilterLevel();
      } catch (...) {
        g_.EndUpdate();
        throw;
      }
      g_.EndUpdate();
    } else {
      PutTopLevelBack();
    }
    SetTopRowInRange(g_.FixedRows());
  }
  g_.CalcFooter(-1);
}

bool TGridDataFeatures::RemoveLastFilter() {
  if (!levelConditions_.empty()) {
    PutTopLevelBack();
    g_.CalcFooter(-1);
    // The conditions of the level below come back; none when no level is left.
    RestoreConditions(levelConditions_.empty() ? std::vector<TConditionCopy>{} : levelConditions_.back());
  }
  g_.NarrowDownActive = false;
  return levelConditions_.size() > 1;
}

void TGridDataFeatures::RemoveAllFilters() {
  if (levelConditions_.empty()) {
    g_.Filter()->Clear();
  } else {
    while (!levelConditions_.empty()) RemoveLastFilter();
  }
  g_.FilterActive = false;
  g_.NarrowDownActive = false;
}

void TGridDataFeatures::FilterColumnMoved(int RealFrom, int RealTo) {
  for (std::vector<TConditionCopy>& level : levelConditions_)
    for (TConditionCopy& c : level) {
      if (c.Column == RealFrom)
        c.Column = RealTo;
      else if (RealFrom < c.Column && c.Column <= RealTo)
        --c.Column;
      else if (RealTo <= c.Column && c.Column < RealFrom)
        ++c.Column;
    }
}

void TGridDataFeatures::FilterColumnsShifted(int At, int Count) {
  // Conditions left of the change (the whole row's and a grouped-out column's among them) stay.
  const auto gone = [At, Count](int Column) { return Column >= At && FollowColumnShift(Column, At, Count) < 0; };
  TFilter& filter = *g_.Filter();
  for (int i = filter.Count() - 1; i >= 0; --i) {
    TFilterData* item = filter.Items(i);
    if (gone(item->Column()))
      filter.Delete(i);
    else if (const int column = FollowColumnShift(item->Column(), At, Count); column != item->Column())
      item->SetColumn(column);
  }
  for (std::vector<TConditionCopy>& level : levelConditions_) {
    std::erase_if(level, [&gone](const TConditionCopy& C) { return gone(C.Column); });
    for (TConditionCopy& c : level) c.Column = FollowColumnShift(c.Column, At, Count);
  }
}

// ==== condition copies kept per level

TGridDataFeatures::TConditionCopy TGridDataFeatures::CopyCondition(const TFilterData& Item) {
  return TConditionCopy{Item.Column(), Item.Condition(), Item.CaseSensitive, Item.Suffix, Item.Prefix,
                        Item.Operation, Item.Data, Item.Method, Item.Enabled, Item.RemoveAccented,
                        Item.FilterType, Item.DisplayText};
}

std::vector<TGridDataFeatures::TConditionCopy> TGridDataFeatures::SnapshotConditions() {
  std::vector<TConditionCopy> out;
  for (int i = 0; i < g_.Filter()->Count(); ++i) out.push_back(CopyCondition(*g_.Filter()->Items(i)));
  return out;
}

void TGridDataFeatures::RestoreConditions(const std::vector<TConditionCopy>& Copies) {
  TFilter& filter = *g_.Filter();
  filter.Clear();
  for (const TConditionCopy& c : Copies) {
    TFilterData* item = filter.Add();
    item->SetColumn(c.Column);
    item->SetCondition(c.Condition);
    item->CaseSensitive = c.CaseSensitive;
    item->Suffix = c.Suffix;
    item->Prefix = c.Prefix;
    item->Operation = c.Operation;
    item->Data = c.Data;
    item->Method = c.Method;
    item->Enabled = c.Enabled;
    item->RemoveAccented = c.RemoveAccented;
    item->FilterType = c.FilterType;
    item->DisplayText = c.DisplayText;
  }
}

// ==== narrow-down

void TGridDataFeatures::SetNarrowDownCondition(const std::string& Text, unsigned Options, int Column,
                                               bool FirstLevel) {
  TFilter& filter = *g_.Filter();
  filter.Clear();
  TFilterData* item = filter.Add();
  item->SetColumn(Column);
  item->CaseSensitive = (Options & 1) != 0;
  item->RemoveAccented = FirstLevel && (Options & 2) != 0;
  if (Column == -1) {
    item->Data = fcRow;
    item->SetCondition(Text);
    return;
  }
  item->Data = fcNormal;
  std::string condition = "*" + Text + "*";
  if (!FirstLevel && Text.find(' ') != std::string::npos) condition = "\"" + condition + "\"";
  item->SetCondition(condition);
}

void TGridDataFeatures::NarrowDownFilter(const std::string& Text, unsigned Options, int Column) {
  g_.NarrowDownActive = !Text.empty();
  if (g_.FixedRows() > 0) g_.FixedRowAlways = true;
  const std::string last = lastNarrowText_;
  const bool suppress = g_.FilterType == ftSuppress;
  if (Text.empty()) {
    // Every narrowed level comes back at once; contracted nodes stay contracted.
    RemoveAllFilters();
  } else if (!last.empty() && Text.size() == last.size() + 1 && Text.compare(0, last.size(), last) == 0) {
    SetNarrowDownCondition(Text, Options, Column, false);
    ApplyNarrowLevel();
  } else if (!last.empty() && Text.size() + 1 == last.size() && last.compare(0, Text.size(), Text) == 0 &&
             levelConditions_.size() > 1 && !suppress) {
    RemoveLastFilter();
  } else {
    g_.UnSuppressOpenRows();
    if (ReplaceNarrowLevel(Text, Options, Column)) {
      lastNarrowText_ = Text;
      g_.NarrowDownActive = true;
      return;
    }
    RemoveAllFilters();
    if (!Text.empty()) {
      SetNarrowDownCondition(Text, Options, Column, true);
      ApplyNarrowLevel();
    }
  }
  lastNarrowText_ = Text;
  g_.NarrowDownActive = !Text.empty();
}

namespace {

bool IsSummaryItem(const TGridItem& Item) {
  // A caller's object of another kind in the cell is no mark.
  return CellGraphicOfType(Item.CellObject(0), ctSummary) != nullptr;
}

// One walk over a filter level's items, all of the hidden rows: each item's real row goes to
// Hidden and, where Judge passes the item's stored text in Column (1), the item's place to
// Passing. False (the walk then means nothing) for an item of another level or one without its
// record, rows out of order, or a text Judge cannot decide (-1). A walk of its own, with few
// values live, so the per-item steps stay in registers; the results are written without a
// check of room per item.
template <class Judge>
bool WalkLevelItems(const std::vector<TCollectionItem*>& Items, int Column, Judge JudgeText, std::vector<int>& Hidden,
                    std::vector<int>& Passing) {
  const std::size_t count = Items.size();
  Hidden.resize(count);
  Passing.resize(count);
  int* hidden = Hidden.data();
  int* passing = Passing.data();
  // The texts lie apart in memory: the item two steps ahead, and the texts of the one a step
  // ahead (its item arrived by now).
  constexpr std::size_t ahead = 16;
  int previous = std::numeric_limits<int>::min();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 2 * ahead < count) __builtin_prefetch(Items[i + 2 * ahead]);
    if (i + ahead < count) static_cast<const TGridItem*>(Items[i + ahead])->PrefetchRow();
    const auto* item = static_cast<const TGridItem*>(Items[i]);
    std::string_view text;
    if (item->Level() != 1 || !item->CellView(Column, text)) return false;
    const int real = item->Idx();
    if (real <= previous) return false;
    previous = real;
    *hidden++ = real;
    const int judged = JudgeText(*item, text);
    if (judged < 0) return false;
    *passing = static_cast<int>(i);
    passing += judged;
  }
  Passing.resize(static_cast<std::size_t>(passing - Passing.data()));
  return true;
}

}  // namespace

// A text that replaces the narrowed one (neither its extension nor its shortening) would take the
// level off, bringing every hidden row back, and hide most of them again. Judged over the shown
// rows and the level's hidden rows at once, only the rows whose answer changes move: the hidden
// ones that now match come back, the shown ones that no longer match leave. The grid ends as the
// two steps leave it (rows, their order and state, the current cell, the conditions and the level
// list); the path is taken only where nothing sees the steps between: one level of ftHide and no
// other hidden rows, a column condition read from the stored texts, no OnCustomFilter,
// OnFilterProgress or OnRowCountChange, no nodes, footers or hidden selection.
bool TGridDataFeatures::ReplaceNarrowLevel(const std::string& Text, unsigned Options, int Column) {
  if (Text.empty() || g_.FilterType == ftSuppress || levelConditions_.size() != 1 || filterLevels_ != 1 ||
      nodeCount_ > 0 || Column < 0 || Column >= g_.GetAllColCount() || (Options & 2) != 0 || g_.OnCustomFilter ||
      g_.OnFilterProgress || g_.OnRowCountChange || g_.FixedFooters() > 0 || g_.FloatingFooter()->Visible() ||
      g_.FloatingFooter()->RowAdded() || g_.SelectionHidden() || savedFixedRows_ != g_.FixedRows())
    return false;
  TGridItems& store = *g_.HiddenRowItems();
  // The condition SetNarrowDownCondition makes for a first level, read as MatchStoredText reads it.
  std::optional<CompiledFilter> compiled;
  TContainsMatcher contains;
  try {
    if (!contains.Set(Text, (Options & 1) != 0)) compiled.emplace("*" + Text + "*", (Options & 1) != 0);
  } catch (const std::exception&) {
    return false;
  }
  bool decided = true;
  // Inlined by force: the walks below call it once per row and item.
  auto matches = [&](std::string_view Stored) __attribute__((always_inline)) {
    if (contains.Ready()) {
      bool wide = false;
      const bool found = contains.MatchesStored(Stored, wide);
      if (wide) decided = false;
      return decided && found;
    }
    const std::string_view text = TrimmedView(Stored);
    if (HoldsWideMark(text)) decided = false;
    return decided && compiled->Matches(text);
  };
  const int first = g_.FixedRows(), last = g_.RowCount() - 1;
  // Summary rows pass when only normal cells are filtered; only a grid with property objects has
  // any, and none while no summary graphic exists.
  const bool summaries =
      g_.FilterNormalCellsOnly && g_.HasPropertyObjects() && TBaseCellGraphic::SummaryCount() > 0;
  std::vector<int> failing;
  // A summary row is looked for only where the text fails: it passes either way.
  // The texts lie apart in memory: each walk asks for those a few rows ahead while it matches.
  constexpr int ahead = 16;
  for (int r = first; r <= last && decided; ++r) {
    g_.PrefetchRowCells(r + ahead);
    if (!matches(g_.PlainCellView(Column, r)) && !(summaries && IsSummaryRow(r))) failing.push_back(r);
  }
  if (!decided) return false;
  // The places in the store of the items that come back, and the hidden rows' real rows, read on
  // the way: the level's items are all the hidden rows, in the order of their rows (every
  // level's items are).
  std::vector<int> passing, hidden;
  auto judge = [&](const TGridItem& Item, std::string_view Stored) __attribute__((always_inline)) {
    const bool found = matches(Stored);
    if (!decided) return -1;
    return found || (summaries && IsSummaryItem(Item)) ? 1 : 0;
  };
  if (!WalkLevelItems(store.ItemList(), Column, judge, hidden, passing)) return false;
  // Nothing left to show and no fixed row: the rule that one row stays keeps the first real row.
  if (first == 0 && passing.empty() && static_cast<int>(failing.size()) == g_.RowCount()) return false;
  SetNarrowDownCondition(Text, Options, Column, true);
  g_.BeginUpdate();
  try {
    // A text that shows the same rows moves none: the store and the rows stay as they stand.
    if (!passing.empty() || !failing.empty()) MoveChangedLevelRows(passing, failing, RealRowsAmong(failing, hidden), hidden);
  } catch (...) {
    g_.EndUpdate();
    throw;
  }
  g_.EndUpdate();
  levelConditions_.back() = SnapshotConditions();
  filterLevels_ = 1;
  g_.FilterActive = true;
  g_.CalcFooter(-1);
  return true;
}

void TGridDataFeatures::ApplyNarrowLevel() {
  g_.BeginUpdate();
  try {
    ApplyFilterLevel();
  } catch (...) {
    g_.EndUpdate();
    throw;
  }
  g_.EndUpdate();
  g_.FilterActive = true;
  g_.CalcFooter(-1);
}

// ==== the filter drop-down lists

namespace {

// The part of a list entry shown to the user: up to the first TAB.
std::string FriendlyName(const std::string& Entry) { return Entry.substr(0, Entry.find('\t')); }

// The condition a list entry stands for: after its TAB when it has one.
std::string EntryCondition(const std::string& Entry) {
  const std::size_t tab = Entry.find('\t');
  return tab == std::string::npos ? Entry : Entry.substr(tab + 1);
}

}  // namespace

void TGridDataFeatures::MapCheckTexts(bool CheckColumn, const std::string& Entry) {
  if (!CheckColumn) return;
  if (Entry == g_.FilterDropDown()->TextChecked()) g_.CheckTrueText = Entry;
  if (Entry == g_.FilterDropDown()->TextUnChecked()) g_.CheckFalseText = Entry;
}

void TGridDataFeatures::FilterListSelect(TObject*, int ItemIndex) {
  g_.FocusGrid(&g_);
  TDropList& list = *g_.FilterList();
  const int col = list.Column;
  list.Column = -1;
  if (col < 0 || col >= g_.GetAllColCount() || ItemIndex < 0 || ItemIndex >= list.Items().Count()) return;
  const bool checkColumn = IsCheckBoxColumn(col);
  g_.GetColumnFilterList(col, false, false);
  TStringList& values = *g_.FilterValues();
  if (ItemIndex >= values.Count()) return;
  const std::string entry = values.Get(ItemIndex);
  const std::string friendly = FriendlyName(entry);
  MapCheckTexts(checkColumn, entry);
  if (g_.AutoFilterUpdate) SetFilterActive(false);
  std::string condition = entry == g_.FilterDropDownClear ? std::string() : RemoveQuotes(EntryCondition(entry));
  // What was picked is one value and matches as it stands, whatever characters it holds.
  const std::string picked = condition;
  if (g_.OnFilterSelect) g_.OnFilterSelect(&g_, col, ItemIndex, friendly, condition);
  const bool literal = condition == picked && entry != g_.FilterDropDownClear;
  if (!literal && g_.FilterDropDown()->Method() == fmExpression &&
      condition.find_first_of("<>=!") == std::string::npos && (condition.empty() || condition[0] != '"') &&
      condition.find_first_of("& ") != std::string::npos)
    condition = "\"" + condition + "\"";
  if (!g_.FilterDropDownMultiCol) g_.Filter()->Clear();
  if (condition.empty() && !literal) {
    g_.Filter()->RemoveColumnFilter(col);
  } else {
    TFilterData* item = g_.Filter()->GetColumnFilter(col);
    item->SetCondition(literal ? (condition == "\"\"" ? condition : QuoteFilterLiteral(condition)) : condition);
    item->Method = literal ? fmLiteral : g_.FilterDropDown()->Method();
    item->CaseSensitive = literal ? g_.FilterDropDown()->CaseSensitive() : item->CaseSensitive;
    item->DisplayText = friendly;
  }
  if (g_.AutoFilterUpdate) RefilterAfterChoice(true);
}

void TGridDataFeatures::RefilterAfterChoice(bool MoveToFirstRow) {
  g_.DoBeforeFilter();
  g_.FixedRowAlways = true;
  SetFilterActive(true);
  if (MoveToFirstRow && g_.RowCount() != g_.FixedRows() && !(g_.RowCount() == 1 && g_.FixedRowAlways))
    g_.SetCurrentRow(g_.FixedRows());
  g_.DoFilterDone();
}

void TGridDataFeatures::FilterCheckListClick(TObject*, int ItemIndex) {
  TDropCheckList& list = *g_.FilterCheckList();
  const int col = list.Column;
  const int count = list.Items().Count();
  if (ItemIndex < 0 || ItemIndex >= count || col < 0 || col >= g_.GetAllColCount()) return;
  if (g_.OnFilterCheckMouseDown) g_.OnFilterCheckMouseDown(&g_, col, ItemIndex, list.Checked(ItemIndex), &list);
  const bool checkColumn = IsCheckBoxColumn(col);
  g_.GetColumnFilterList(col, false, false);
  if (g_.AutoFilterUpdate) SetFilterActive(false);
  if (g_.FilterDropDownMultiCol) g_.Filter()->RemoveColumnFilter(col);
  else g_.Filter()->Clear();
  const std::string& all = g_.FilterDropDownCheckUnCheckAll;
  bool allChecked = false;
  if (g_.FilterDropDownAuto()) {
    const bool withAll = !all.empty();
    if (withAll && ItemIndex > 0 && !list.Checked(ItemIndex)) list.SetChecked(0, false);
    allChecked = true;
    for (int i = withAll ? 1 : 0; i < count; ++i) allChecked = allChecked && list.Checked(i);
  }
  if (list.ItemIndex() == 0 && ItemIndex == 0 && !all.empty() && list.Items().Strings(0) == all)
    for (int i = 1; i < count; ++i) list.SetChecked(i, list.Checked(0));
  if (g_.OnFilterCheckClick) g_.OnFilterCheckClick(&g_, col, ItemIndex, list.Checked(ItemIndex), &list);
  if (!allChecked) AddCheckedCondition(col, checkColumn);
  if (g_.Filter()->Count() > 0) g_.DoBeforeFilter();
  SetFilterActive(g_.Filter()->Count() > 0);
  g_.DoFilterDone();
  list.Invalidate();
}

void TGridDataFeatures::AddCheckedCondition(int Col, bool CheckColumn) {
  TDropCheckList& list = *g_.FilterCheckList();
  TStringList& values = *g_.FilterValues();
  std::string joined, names;
  bool literal = true;
  std::vector<std::string> conditions;
  for (int i = 0; i < list.Items().Count() && i < values.Count(); ++i) {
    if (!list.Checked(i)) continue;
    const std::string entry = values.Get(i);
    MapCheckTexts(CheckColumn, entry);
    const std::string friendly = FriendlyName(entry);
    std::string condition;
    if (entry == g_.FilterDropDownClear || entry == g_.FilterDropDownCheckUnCheckAll) condition.clear();
    else if (entry.empty() || entry == " ") condition = "\"\"";
    else condition = RemoveQuotes(EntryCondition(entry));
    const std::string picked = condition;
    if (g_.OnFilterCheck) g_.OnFilterCheck(&g_, Col, i, friendly, condition, &list);
    if (condition.empty()) continue;
    if (condition != picked) literal = false;
    conditions.push_back(condition);
    names += (names.empty() ? "" : "|") + friendly;
  }
  for (const std::string& c : conditions) {
    std::string part = c;
    // Picked values match literally; a condition a handler gave keeps its own reading.
    if (literal) part = c == "\"\"" ? c : QuoteFilterLiteral(c);
    else if (g_.FilterDropDown()->Method() == fmExpression && c.find_first_of("&() ") != std::string::npos &&
             c.front() != '"')
      part = "\"" + c + "\"";
    joined += (joined.empty() ? "" : "|") + part;
  }
  if (joined.empty()) return;
  TFilterData* item = g_.Filter()->Add();
  item->SetColumn(Col);
  item->SetCondition(joined);
  item->DisplayText = names;
  item->CaseSensitive = g_.FilterDropDown()->CaseSensitive();
  item->Method = literal || joined.find("</") != std::string::npos || g_.FilterDropDown()->Method() == fmLiteral
                     ? fmLiteral
                     : fmExpression;
  item->Operation = g_.Filter()->Count() == 1 ? foNONE : foAND;
}

void TGridDataFeatures::SetFilterDropDownRow(int Value) {
  if (Value < 0 || Value >= g_.FixedRows()) return;
  g_.FilterDropDownRow = Value;
  g_.Invalidate();
}
