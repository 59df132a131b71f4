/*
 * Keeps an ordered list of items that it deletes itself, and reports changes to it. Each link has
 * two sides, the pointer in items_ and the item's collection_, which InsertItem and RemoveItem set
 * and clear together. An item leaves its collection in its own destructor, so deleting the item is
 * enough to shrink the list. While updateCount_ is above zero reports are held back, and the
 * closing EndUpdate sends one for the whole collection.
 */
#include "platform/base/collection.h"

#include "platform/base/list.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

// Joining happens while only the base part of the item is built, so a cnAdded handler must not use
// members of the derived class.
TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == collection_) return;
  if (collection_) collection_->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  const auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int cur = Index();
  if (cur < 0 || Value == cur) return;
  auto& items = collection_->items_;
  if (Value < 0 || Value >= static_cast<int>(items.size()))
    throw EListError("List index out of bounds (" + std::to_string(Value) + ")");
  // Value is the place after the move: with A B C D, moving A to 2 leaves B C D and then gives B C
  // A D. Any Value below the old size still fits after the erase.
  items.erase(items.begin() + cur);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

std::string TCollectionItem::DisplayName() const { return typeid(*this).name(); }

void TCollectionItem::Changed(bool AllItems) {
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory Factory) : factory_(std::move(Factory)) {}

TCollection::~TCollection() {
  destroying_ = true;
  // Both settings are needed: destroying_ silences TCollection::Changed, while the item's Changed
  // looks at updateCount_ alone.
  updateCount_ = 1;
  while (!items_.empty()) delete items_.back();
}

void TCollection::ThrowIndexError(int Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = factory_(this);
  // Covers a factory that returns an item not yet joined; a joined one is not added twice.
  if (item->Collection() != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  BeginUpdate();
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  EndUpdate();
  return item;
}

void TCollection::Delete(int Index) {
  // The item is reported twice, as cnDeleting here and as cnExtracting from its destructor. A bad
  // index throws before either.
  Notify(Items(Index), cnDeleting);
  delete Items(Index);
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (auto* item : items_)
    if (item->id_ == ID) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  // A surplus EndUpdate does nothing, so the count cannot go negative.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TCollection*>(Source)) {
    // Assigning to itself would otherwise clear the items before they are copied.
    if (src == this) return;
    BeginUpdate();
    Clear();
    for (auto* item : src->items_) Add()->Assign(item);
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

void TCollection::Update(TCollectionItem* Item) {
  if (OnUpdate) OnUpdate(Item);
}

void TCollection::Changed() {
  if (updateCount_ == 0 && !destroying_) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  items_.push_back(Item);
  Item->collection_ = this;
  // Numbers keep rising and Clear does not reset them, so copies made by Assign get new IDs, as
  // does an item that changes collection.
  Item->id_ = nextId_++;
  Notify(Item, cnAdded);
  Changed();
}

// Leaves items_ to the caller. With collection_ null, deleting the item later no longer reaches
// back into this collection.
void TCollection::Detach(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  Item->collection_ = nullptr;
}

std::vector<TCollectionItem*> TCollection::ExtractAll() {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    Notify(*it, cnExtracting);
    (*it)->collection_ = nullptr;
  }
  std::vector<TCollectionItem*> items;
  items.swap(items_);
  if (!items.empty()) Changed();
  return items;
}

void TCollection::Reorder(const std::vector<int>& Order) {
  const std::size_t n = items_.size();
  if (Order.size() != n) throw EListError("Reorder needs every item once");
  // A byte per place (no bit masking per item), and the new list written once.
  std::vector<unsigned char> seen(n, 0);
  std::vector<TCollectionItem*> reordered;
  reordered.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto from = static_cast<std::size_t>(Order[i]);
    // With n entries, all in range and none repeated, every place is named once. Order 2, 0, 1
    // turns A B C into C A B. The list is swapped only after the loop, so a throw changes nothing.
    if (Order[i] < 0 || from >= n || seen[from]) throw EListError("Reorder needs every item once");
    seen[from] = 1;
    reordered.push_back(items_[from]);
  }
  items_.swap(reordered);
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  // From the end: items are mostly freed in the reverse order of their making.
  const auto it = std::find(items_.rbegin(), items_.rend(), Item);
  // The base of a reverse iterator points one element further on, hence the step by next to erase
  // the item found.
  if (it != items_.rend()) items_.erase(std::next(it).base());
  Item->collection_ = nullptr;
  Changed();
}
