/*
 * Keeps an ordered list of untyped pointers and reports changes of its contents through Notify.
 * Indexes are checked before the vector is touched, and Notify runs after the change, so it meets
 * the list in its new state. Exchange, Move and Sort only reorder and send no notification.
 */
#include "platform/base/list.h"

#include <algorithm>
#include <string>

void TList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit)
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void* TList::Get(int Index) const {
  CheckIndex(Index, Count());
  return items_[static_cast<std::size_t>(Index)];
}

void TList::Put(int Index, void* Item) {
  CheckIndex(Index, Count());
  void* old = items_[static_cast<std::size_t>(Index)];
  // Putting the same pointer back must not report it as deleted, since it stays in the list.
  if (old == Item) return;
  items_[static_cast<std::size_t>(Index)] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

int TList::Add(void* Item) {
  items_.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // The limit is one above Count(), so Index == Count() appends.
  CheckIndex(Index, Count() + 1);
  items_.insert(items_.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(int Index) {
  CheckIndex(Index, Count());
  void* old = items_[static_cast<std::size_t>(Index)];
  items_.erase(items_.begin() + Index);
  if (old) Notify(old, lnDeleted);
}

void* TList::Extract(void* Item) {
  const int i = IndexOf(Item);
  if (i < 0) return nullptr;
  items_.erase(items_.begin() + i);
  // lnExtracted instead of lnDeleted lets Notify tell an item handed back to the caller from a
  // dropped one.
  Notify(Item, lnExtracted);
  return Item;
}

int TList::IndexOf(const void* Item) const {
  const auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// With duplicates only the first match goes. The result is its former index, or -1.
int TList::Remove(void* Item) {
  const int i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

// Going through Delete reports each non-null item, and working from the back shifts no others.
void TList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  std::swap(items_[static_cast<std::size_t>(Index1)], items_[static_cast<std::size_t>(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex, Count());
  CheckIndex(NewIndex, Count());
  void* item = items_[static_cast<std::size_t>(CurIndex)];
  items_.erase(items_.begin() + CurIndex);
  // NewIndex counts after the removal: moving 0 to 2 in A, B, C gives B, C, A.
  items_.insert(items_.begin() + NewIndex, item);
}

void TList::Sort(const std::function<int(void*, void*)>& Compare) {
  // The sort is stable, so items that compare equal keep their order.
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return Compare(a, b) < 0; });
}
