// Stands in for the framework's TStrings and TStringList: a list of 8-bit strings, each with an
// object pointer beside it (not owned unless OwnsObjects), comma and line texts, and for the
// string list sorting, duplicate rules, a case flag and change events.
#pragma once

#include "platform/base/exception.h"
#include "platform/base/persistent.h"

#include <string>
#include <string_view>
#include <vector>

class EStringListError : public Exception {
public:
  using Exception::Exception;
};

class TStrings : public TPersistent {
public:
  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int Index) const;
  virtual void PutObject(int Index, TObject* AObject);
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;

  std::string Strings(int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  virtual int Add(const std::string& S);
  int AddObject(const std::string& S, TObject* AObject);
  void InsertObject(int Index, const std::string& S, TObject* AObject);
  void AddStrings(const TStrings& Strings);
  virtual int IndexOf(const std::string& S) const;
  int IndexOfObject(const TObject* AObject) const;

  // Items joined by ","; an item that is empty or holds a blank, a control character, a comma or
  // a double quote is written in double quotes with its quotes doubled.
  std::string CommaText() const;
  // Clear, then one item per element: commas and blanks separate, double quotes group (a doubled
  // quote inside stands for one), a comma at the very end adds an empty item.
  void SetCommaText(std::string_view Text);
  // Items each followed by CR LF.
  std::string Text() const;
  // One item per line; lines end with CR LF, LF or CR.
  void SetText(std::string_view Text);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Copies the strings and objects of another TStrings.
  void Assign(const TPersistent* Source) override;

protected:
  virtual void SetUpdateState(bool /*Updating*/) {}
  // Compares two items as the list does (the string list follows its case flag).
  virtual int CompareStrings(const std::string& A, const std::string& B) const;

private:
  int updateCount_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  // A sorted list takes a new item at its place (Add); Insert raises there.
  int Add(const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  int IndexOf(const std::string& S) const override;
  // Binary search of a sorted list: true and the index of an equal item, else false and the
  // index where the item would go.
  bool Find(const std::string& S, int& Index) const;
  void Sort();
  void Exchange(int Index1, int Index2);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value);
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool Value) { ownsObjects_ = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  void SetUpdateState(bool Updating) override;
  int CompareStrings(const std::string& A, const std::string& B) const override;
  void Changed();
  void Changing();

private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  void CheckIndex(int Index, int Limit) const;
  void InsertItem(int Index, const std::string& S, TObject* AObject);

  std::vector<Item> items_;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
};
