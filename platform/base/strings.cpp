/*
 * Keeps ordered lists of strings with an object pointer beside each, and converts them to and from
 * comma and line texts. The base class builds on a few virtual operations, so parsing and copying
 * end in Add, which the string list redirects to the sorted place. Find, Sort and Add rely on the
 * same CompareStrings, so the order of a sorted list must match its current case flag. Edits of
 * the string list report through Changed, which stays silent while an update block is open.
 */
#include "platform/base/strings.h"

#include "platform/base/sysutils.h"

#include <algorithm>

namespace {
// NUL is no blank here, so CommaText tests for it separately.
bool IsBlank(char c) { return c >= 1 && c <= ' '; }
}  // namespace

void TStrings::Put(int Index, const std::string& S) {
  // Fetched before Delete, which takes the object pointer away with the item.
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

TObject* TStrings::GetObject(int /*Index*/) const { return nullptr; }
void TStrings::PutObject(int /*Index*/, TObject* /*AObject*/) {}

int TStrings::Add(const std::string& S) {
  const int i = Count();
  Insert(i, S);
  return i;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  const int i = Add(S);
  // Uses the index Add returned, since a sorted list may place the string anywhere; with dupIgnore
  // that can be an existing equal item, whose object is then replaced.
  PutObject(i, AObject);
  return i;
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings& Strings) {
  BeginUpdate();
  for (int i = 0; i < Strings.Count(); ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  EndUpdate();
}

int TStrings::CompareStrings(const std::string& A, const std::string& B) const {
  return AnsiCompareText(A, B);
}

int TStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

// The four items a, b c, an empty one and x"y give a,"b c","","x""y". An empty list gives an empty
// text.
std::string TStrings::CommaText() const {
  const int n = Count();
  if (n == 1 && Get(0).empty()) return "\"\"";
  std::string out;
  for (int i = 0; i < n; ++i) {
    const std::string s = Get(i);
    bool quote = s.empty();
    for (char c : s)
      if (IsBlank(c) || c == ',' || c == '"' || c == '\0') quote = true;
    if (i > 0) out += ',';
    if (!quote) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// The text a, "b ""c""" d, gives four items: a, b "c", d and an empty one for the final comma. Two
// commas in a row also enclose an empty item.
void TStrings::SetCommaText(std::string_view Text) {
  BeginUpdate();
  Clear();
  std::size_t p = 0;
  const std::size_t n = Text.size();
  auto skipBlanks = [&] {
    while (p < n && IsBlank(Text[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    std::string s;
    if (Text[p] == '"') {
      ++p;
      // A quote that is never closed takes the rest of the text as its item.
      while (p < n) {
        if (Text[p] == '"') {
          if (p + 1 < n && Text[p + 1] == '"') {
            s += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += Text[p++];
      }
    } else {
      const std::size_t start = p;
      while (p < n && static_cast<unsigned char>(Text[p]) > ' ' && Text[p] != ',') ++p;
      s.assign(Text.substr(start, p - start));
    }
    Add(s);
    skipBlanks();
    if (p < n && Text[p] == ',') {
      if (p + 1 == n) Add("");
      ++p;
      skipBlanks();
    }
  }
  EndUpdate();
}

std::string TStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) out += Get(i) + "\r\n";
  return out;
}

// A line end closes a line and does not open a new one: a CR LF CR LF b gives a, an empty item and
// b, while a final line end adds nothing.
void TStrings::SetText(std::string_view Text) {
  BeginUpdate();
  Clear();
  std::size_t p = 0;
  while (p < Text.size()) {
    std::size_t e = p;
    while (e < Text.size() && Text[e] != '\r' && Text[e] != '\n') ++e;
    Add(std::string(Text.substr(p, e - p)));
    if (e < Text.size() && Text[e] == '\r') ++e;
    if (e < Text.size() && Text[e] == '\n') ++e;
    p = e;
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // The count reaches 0 before SetUpdateState runs, so the string list's Changed lets OnChange
  // through; an unmatched call does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TStrings*>(Source)) {
    // Clear would empty the source as well.
    if (src == this) return;
    BeginUpdate();
    Clear();
    AddStrings(*src);
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// --- TStringList

TStringList::~TStringList() {
  // The handlers go first, so that Clear does not call out to them during destruction.
  OnChange = nullptr;
  OnChanging = nullptr;
  Clear();
}

// Limit is exclusive; Insert passes Count() + 1 so that the index after the last item is accepted.
void TStringList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit)
    throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

std::string TStringList::Get(int Index) const {
  CheckIndex(Index, Count());
  return items_[static_cast<std::size_t>(Index)].text;
}

void TStringList::Put(int Index, const std::string& S) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(Index, Count());
  Changing();
  items_[static_cast<std::size_t>(Index)].text = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index, Count());
  return items_[static_cast<std::size_t>(Index)].object;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index, Count());
  Changing();
  auto& item = items_[static_cast<std::size_t>(Index)];
  // Putting the same pointer again must not delete it, or the item would keep a dead object.
  if (ownsObjects_ && item.object != AObject) delete item.object;
  item.object = AObject;
  Changed();
}

int TStringList::Add(const std::string& S) {
  if (!sorted_) {
    InsertItem(Count(), S, nullptr);
    return Count() - 1;
  }
  int index = 0;
  // The duplicate rule counts only in a sorted list; dupAccept inserts the new item before the
  // first equal one.
  if (Find(S, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, S, nullptr);
  return index;
}

void TStringList::Insert(int Index, const std::string& S) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(Index, Count() + 1);
  InsertItem(Index, S, nullptr);
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  Changing();
  items_.insert(items_.begin() + Index, Item{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count());
  Changing();
  TObject* obj = items_[static_cast<std::size_t>(Index)].object;
  items_.erase(items_.begin() + Index);
  if (ownsObjects_) delete obj;
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  // The items leave the list before their owned objects are deleted, so a destructor that looks at
  // the list finds it empty.
  std::vector<Item> old;
  old.swap(items_);
  if (ownsObjects_)
    for (auto& item : old) delete item.object;
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  if (!sorted_) return TStrings::IndexOf(S);
  int index = 0;
  return Find(S, index) ? index : -1;
}

// Needs items in CompareStrings order. With dupAccept the search goes on to the left after a
// match: for b in a, b, b, c it hits index 1, then 0, and ends with Index 1, the first b.
// Otherwise lo = mid ends the loop at the match. An empty list gives false and 0.
bool TStringList::Find(const std::string& S, int& Index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

// Equal items keep their relative order.
void TStringList::Sort() {
  Changing();
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  Changing();
  std::swap(items_[static_cast<std::size_t>(Index1)], items_[static_cast<std::size_t>(Index2)]);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (Value == sorted_) return;
  if (Value) Sort();
  sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == caseSensitive_) return;
  caseSensitive_ = Value;
  // Find's binary search needs the order of the new comparison; the flag is set first because Sort
  // reads it through CompareStrings.
  if (sorted_) Sort();
}

int TStringList::CompareStrings(const std::string& A, const std::string& B) const {
  if (!caseSensitive_) return AnsiCompareText(A, B);
  const int c = A.compare(B);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating) Changing();
  else Changed();
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// Inside an update block single edits stay silent; the outermost EndUpdate raises OnChange once,
// even when nothing changed.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}
