// Owned collections of items with creation-order identifiers: the shape behind a server's
// bindings, reply-text tables, command-handler tables and user-account lists.
//
// A collection owns its items. Every item gets an identifier from its collection when it is
// made (0, 1, 2, ... in creation order, never reused) and keeps a back pointer to it; an item
// made without a collection stands alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TNetCollection;

class TNetCollectionItem {
public:
  explicit TNetCollectionItem(TNetCollection* collection);
  virtual ~TNetCollectionItem() = default;

  TNetCollectionItem(const TNetCollectionItem&) = delete;
  TNetCollectionItem& operator=(const TNetCollectionItem&) = delete;

  TNetCollection* Collection() const { return collection_; }
  int ID() const { return id_; }
  // Position in the collection, -1 when standing alone.
  int Index() const;
  virtual std::string DisplayName() const { return {}; }

private:
  friend class TNetCollection;
  TNetCollection* collection_;
  int id_ = 0;
};

class TNetCollection {
public:
  // The component that owns the collection (may be null).
  explicit TNetCollection(void* owner = nullptr) : owner_(owner) {}
  virtual ~TNetCollection() = default;

  TNetCollection(const TNetCollection&) = delete;
  TNetCollection& operator=(const TNetCollection&) = delete;

  void* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TNetCollectionItem* ItemAt(int index) const;
  int IndexOf(const TNetCollectionItem* item) const;
  // Makes a new item of the collection's item class and appends it.
  TNetCollectionItem* AddItem();
  void Delete(int index);
  void Clear();

protected:
  // Creates one item of the collection's class, bound to this collection (not yet listed).
  virtual std::unique_ptr<TNetCollectionItem> NewItem() = 0;

private:
  friend class TNetCollectionItem;
  int TakeNextID() { return nextId_++; }

  void* owner_;
  int nextId_ = 0;
  std::vector<std::unique_ptr<TNetCollectionItem>> items_;
};

// Typed access for collections whose items are all of class T (or derived).
template <class T>
class TNetCollectionOf : public TNetCollection {
public:
  using TNetCollection::TNetCollection;
  T* Items(int index) const { return static_cast<T*>(ItemAt(index)); }
  T* Add() { return static_cast<T*>(AddItem()); }
};
