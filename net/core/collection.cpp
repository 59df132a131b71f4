/*
 * Implements the owning list. An item is numbered through its back pointer while being
 * constructed, before AddItem lists it; removal takes items off the list first and destroys them
 * afterwards.
 */
#include "net/core/collection.h"

#include <algorithm>

TNetCollectionItem::TNetCollectionItem(TNetCollection* collection) : collection_(collection) {
  if (collection_ != nullptr) id_ = collection_->TakeNextID();
}

int TNetCollectionItem::Index() const {
  return collection_ != nullptr ? collection_->IndexOf(this) : -1;
}

TNetCollectionItem* TNetCollection::ItemAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

int TNetCollection::IndexOf(const TNetCollectionItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

TNetCollectionItem* TNetCollection::AddItem() {
  auto item = NewItem();
  TNetCollectionItem* raw = item.get();
  items_.push_back(std::move(item));
  return raw;
}

void TNetCollection::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  auto item = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  // freed after it left the list, so its destructor sees a consistent collection
}

void TNetCollection::Clear() {
  // The items die with this local, when the list is already empty. nextId_ keeps counting: after
  // items 0, 1 and 2 are cleared, the next one gets 3.
  auto items = std::move(items_);
  items_.clear();
}
