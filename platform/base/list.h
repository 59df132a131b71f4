// Stands in for the framework's TList: an ordered list of pointer-sized items. Derived lists
// keep other pointer-sized values in it (integers, owned records) and hear every change through
// Notify. An index outside the list raises EListError.
#pragma once

#include "platform/base/exception.h"
#include "platform/base/object.h"

#include <functional>
#include <vector>

class EListError : public Exception {
public:
  using Exception::Exception;
};

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
public:
  TList() = default;
  ~TList() override = default;

  int Count() const { return static_cast<int>(items_.size()); }
  void* Get(int Index) const;
  void Put(int Index, void* Item);
  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  // The item leaves the list without lnDeleted (lnExtracted); nullptr when absent.
  void* Extract(void* Item);
  int IndexOf(const void* Item) const;
  // Deletes the first equal item; its former index, or -1.
  int Remove(void* Item);
  virtual void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  // Compare returns <0, 0, >0.
  void Sort(const std::function<int(void*, void*)>& Compare);

protected:
  virtual void Notify(void* /*Ptr*/, TListNotification /*Action*/) {}
  void CheckIndex(int Index, int Limit) const;

private:
  std::vector<void*> items_;
};
