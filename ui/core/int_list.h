// Integer lists that the grid keeps beside its cells (selected rows and columns, hidden columns,
// modified rows, merge and sort columns), with a change notice that names the row or column the
// list belongs to, and the sort-column list whose entries carry the descending flag in bit 31.
#pragma once

#include "platform/base/list.h"

#include <functional>
#include <string>
#include <string_view>

class TIntList;

using TIntListChangeEvent = std::function<void(TIntList* Sender, int Col, int Row)>;

class TIntList : public TList {
public:
  // Col and Row go with every OnChange; Tag is the next process-wide running number.
  TIntList(int Col, int Row);

  int GetItem(int Index) const;
  void SetItem(int Index, int Value);  // notifies
  int Items(int Index) const { return GetItem(Index); }
  void Add(int Value);                 // notifies
  void Insert(int Index, int Value);   // no notice
  void DeleteAt(int Index);            // notifies
  // Removes the first equal entry and notifies when there is one.
  void DeleteValue(int Value);
  bool HasValue(int Value) const;
  void Clear() override;               // notifies

  // "3,5,7" (no blanks); empty for an empty list.
  std::string GetCommaText() const;
  // Clear, then every element of the comma text through StrToInt and Add (a bad element raises
  // EConvertError after the elements before it were added).
  void SetCommaText(std::string_view Text);

  // Binary search in an ascending list: the index of an equal entry or -1.
  int IndexOfSorted(int Value) const;
  // Inserts at its place in an ascending list (duplicates allowed); notifies only when the list
  // was empty.
  void AddSorted(int Value);

  int Col() const { return col_; }
  int Row() const { return row_; }
  int Tag() const { return tag_; }

  TIntListChangeEvent OnChange;

protected:
  void Changed();

private:
  int col_, row_, tag_;
};

class TSortIndexList : public TIntList {
public:
  using TIntList::TIntList;
  static constexpr int kDescending = static_cast<int>(0x80000000u);

  // Appends Col, with bit 31 set when Ascending is false.
  void AddIndex(int Col, bool Ascending);
  // The position of Col's entry (bit 31 ignored), or -1.
  int FindIndex(int Col) const;
  // The entry at the position without bit 31.
  int GetIndex(int Position) const;
  // Whether the entry at the position sorts ascending (bit 31 clear).
  bool IsAscending(int Position) const { return (GetItem(Position) & kDescending) == 0; }
  // Flips bit 31 of Col's first entry (notifies); nothing when Col is absent.
  void ToggleIndex(int Col);
};
