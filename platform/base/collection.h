// Stands in for the framework's TCollection, TCollectionItem and TOwnedCollection: a list of
// items of one class that the collection makes and frees. Changes are reported through Update
// (the item that changed, or nullptr for the whole collection), held back while BeginUpdate
// calls outnumber EndUpdate calls and reported once by the last EndUpdate.
#pragma once

#include "platform/base/persistent.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
public:
  // Joins the collection (when given) at its end.
  explicit TCollectionItem(TCollection* Collection);
  // Leaves its collection.
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  void SetCollection(TCollection* Value);
  int Index() const;
  void SetIndex(int Value);
  int ID() const { return id_; }
  virtual std::string DisplayName() const;

protected:
  // Reports the change of this item (or of all items) to the collection.
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
public:
  using TItemFactory = std::function<TCollectionItem*(TCollection*)>;
  // The factory makes one item of the collection's item class (joined to the collection).
  explicit TCollection(TItemFactory Factory);
  ~TCollection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int Index) const {
    if (Index < 0 || Index >= Count()) ThrowIndexError(Index);
    return items_[static_cast<std::size_t>(Index)];
  }
  // The items in their order, for a walk over many of them without a check per item; valid
  // until the collection changes.
  const std::vector<TCollectionItem*>& ItemList() const { return items_; }
  // A hint for a walk over many items: the item is read soon (nothing outside the list).
  void PrefetchItem(int Index) const {
    // One unsigned comparison: GCC drops the prefetch behind the two signed ones.
    if (static_cast<std::size_t>(Index) < items_.size()) __builtin_prefetch(items_[static_cast<std::size_t>(Index)]);
  }
  TCollectionItem* Add();
  // Room for Count items in all: adding up to that many moves the list no more (nothing else
  // changes).
  void Reserve(int Count) {
    if (Count > 0) items_.reserve(static_cast<std::size_t>(Count));
  }
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem* FindItemID(int ID) const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Replaces the items by copies of the source's items (each through the item's Assign).
  void Assign(const TPersistent* Source) override;

  // Takes every item the predicate names out of the collection in one pass (each reported as
  // extracted, the change once); the items are left to the caller, no longer in a collection.
  // The predicate is called directly, once per item, in the items' order.
  template <class Pred>
  void ExtractIf(Pred Extracts) {
    std::size_t removed = 0;
    std::erase_if(items_, [&](TCollectionItem* Item) {
      if (!Extracts(static_cast<const TCollectionItem*>(Item))) return false;
      Detach(Item);
      ++removed;
      return true;
    });
    if (removed > 0) Changed();
  }
  // Takes every item out of the collection at once (each reported as extracted, from the last,
  // the change once); the items, in their order, are left to the caller.
  std::vector<TCollectionItem*> ExtractAll();
  // Takes every item out of the collection and hands each, in order and no longer in the
  // collection, to Visit, which owns it from then on (each reported as extracted just before its
  // visit, the change once, first): a walk over the items that empties the collection touches
  // each item once. Should a visit throw, the item visited is the visitor's, and those not yet
  // visited stay in the collection.
  template <class Visitor>
  void ExtractEach(Visitor Visit) {
    std::vector<TCollectionItem*> items;
    items.swap(items_);
    if (items.empty()) return;
    Changed();
    std::size_t i = 0;
    try {
      for (; i < items.size(); ++i) {
        Detach(items[i]);
        Visit(items[i]);
      }
    } catch (...) {
      items_.insert(items_.end(), items.begin() + static_cast<std::ptrdiff_t>(i + 1), items.end());
      for (std::size_t k = i + 1; k < items.size(); ++k) items[k]->collection_ = this;
      throw;
    }
  }
  // ExtractEach in two halves, for a caller whose own walk lets the items go in its order: every
  // item leaves the collection's list at once, unvisited (the change reported once, first), and
  // the caller hands each one to ReleaseTaken (reported as extracted there), after which it is the
  // caller's. Every item taken is to be handed over before the collection is used again.
  std::vector<TCollectionItem*> TakeAll() {
    std::vector<TCollectionItem*> items;
    items.swap(items_);
    if (!items.empty()) Changed();
    return items;
  }
  void ReleaseTaken(TCollectionItem* Item) { Detach(Item); }
  // Items [0, Mid) and [Mid, Count) each in the order Less gives become one run in that order
  // (stable: equal items keep their order, the first run's first).
  template <class Less>
  void MergeRuns(int Mid, Less LessThan) {
    if (Mid <= 0 || Mid >= Count()) return;
    std::inplace_merge(items_.begin(), items_.begin() + Mid, items_.end(), LessThan);
  }

  // The items take the order given: the item at Order[i] comes to place i. Order names every
  // place once (else EListError and nothing moves); no change is reported.
  void Reorder(const std::vector<int>& Order);

  // Runs for every reported change while no update is open; nullptr stands for all items.
  std::function<void(TCollectionItem* Item)> OnUpdate;

protected:
  virtual void Update(TCollectionItem* Item);
  virtual void Notify(TCollectionItem* /*Item*/, TCollectionNotification /*Action*/) {}
  void Changed();

private:
  friend class TCollectionItem;
  [[noreturn]] static void ThrowIndexError(int Index);
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  // Reports the item as extracted and takes it out of the collection's hands (not the list).
  void Detach(TCollectionItem* Item);

  TItemFactory factory_;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
  bool destroying_ = false;
};

// A collection that knows the object it belongs to.
class TOwnedCollection : public TCollection {
public:
  TOwnedCollection(TPersistent* AOwner, TItemFactory Factory)
      : TCollection(std::move(Factory)), owner_(AOwner) {}
  TPersistent* Owner() const { return owner_; }

private:
  TPersistent* owner_;
};
