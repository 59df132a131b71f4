// The multi-column drop-down.
#pragma once

#include "ui/dropdown/dropdown.h"

// Two different tables carry the name TQvColGrid: the multi-column drop-down's table (a platform
// string grid drawn from the drop-down's items) and the grid drop-down's grid (a string grid of
// ui/grid). Each lives in its own namespace.
namespace multicolumn_dropdown {
class TQvColGrid;
}

// The lookup operations the multi-column and grid drop-downs share.
class TQvMultiColumnDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  virtual void RefreshLookupList() {}
  virtual int IndexOfLookupText(const std::string&) { return -1; }
  virtual void FindLookupMatch(const std::string&, bool& Found, int& Index) {
    Found = false;
    Index = -1;
  }
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int Value) { itemIndex_ = Value; }
  bool UseItems = true;
  void EmptyHook() {}

protected:
  int itemIndex_ = -1;
};
