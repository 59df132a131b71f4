/*
 * Stores each integer directly in a pointer slot of the base list, so no separate object is needed
 * per entry and the base class's search and storage serve as they are. The routines that notify do
 * so after the list has changed, handing the column and row given at construction to OnChange. The
 * sorted routines rely on the caller to keep ascending order, and the sort-column list packs its
 * direction flag into the same integer.
 */
#include "ui/core/int_list.h"

#include "platform/base/strings.h"
#include "platform/base/sysutils.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<int> nextTag{0};

// IndexOf compares these pointers, so equal integers must always give the same pointer; widening
// through intptr_t also brings negative values back unchanged.
inline void* ToItem(int v) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(v)); }
inline int FromItem(void* p) { return static_cast<int>(reinterpret_cast<std::intptr_t>(p)); }
}  // namespace

TIntList::TIntList(int Col, int Row) : col_(Col), row_(Row), tag_(nextTag++) {}

void TIntList::Changed() {
  if (OnChange) OnChange(this, col_, row_);
}

int TIntList::GetItem(int Index) const { return FromItem(Get(Index)); }

void TIntList::SetItem(int Index, int Value) {
  Put(Index, ToItem(Value));
  Changed();
}

void TIntList::Add(int Value) {
  TList::Add(ToItem(Value));
  Changed();
}

void TIntList::Insert(int Index, int Value) { TList::Insert(Index, ToItem(Value)); }

void TIntList::DeleteAt(int Index) {
  Delete(Index);
  Changed();
}

void TIntList::DeleteValue(int Value) {
  const int i = IndexOf(ToItem(Value));
  if (i >= 0) DeleteAt(i);
}

bool TIntList::HasValue(int Value) const { return IndexOf(ToItem(Value)) >= 0; }

void TIntList::Clear() {
  TList::Clear();
  Changed();
}

std::string TIntList::GetCommaText() const {
  std::string s;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) s += ',';
    s += std::to_string(GetItem(i));
  }
  return s;
}

void TIntList::SetCommaText(std::string_view Text) {
  TStringList parts;
  parts.SetCommaText(Text);
  // The text is parsed before the old entries go. "3,5,7" raises four notices: one from Clear and
  // one from each Add.
  Clear();
  for (int i = 0; i < parts.Count(); ++i) Add(StrToInt(parts.Strings(i)));
}

int TIntList::IndexOfSorted(int Value) const {
  int lo = 0, hi = Count() - 1;
  while (hi >= lo) {
    const int mid = lo + (hi - lo) / 2;
    const int v = GetItem(mid);
    if (Value < v) hi = mid - 1;
    else if (Value > v) lo = mid + 1;
    else return mid;
  }
  return -1;
}

void TIntList::AddSorted(int Value) {
  if (Count() == 0) {
    Add(Value);
    return;
  }
  int lo = 0, hi = Count() - 1, mid = 0;
  while (hi >= lo) {
    mid = lo + (hi - lo) / 2;
    const int v = GetItem(mid);
    if (Value < v) hi = mid - 1;
    else if (Value > v) lo = mid + 1;
    else break;
  }
  // mid is the last entry probed, so the new value belongs directly before or after it. In 3,5,7
  // the value 6 ends at mid 2 (7) and goes in at 2; the value 4 ends at mid 0 (3) and goes in at
  // 1.
  Insert(GetItem(mid) >= Value ? mid : mid + 1, Value);
}

void TSortIndexList::AddIndex(int Col, bool Ascending) { Add(Ascending ? Col : (Col | kDescending)); }

int TSortIndexList::FindIndex(int Col) const {
  for (int i = 0; i < Count(); ++i)
    if ((GetItem(i) & ~kDescending) == Col) return i;
  return -1;
}

int TSortIndexList::GetIndex(int Position) const { return GetItem(Position) & ~kDescending; }

void TSortIndexList::ToggleIndex(int Col) {
  const int i = FindIndex(Col);
  if (i >= 0) SetItem(i, GetItem(i) ^ kDescending);
}
