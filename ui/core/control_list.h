// Controls placed in grid cells: each entry names a cell (column, row) and the control there. The
// list owns its entries, never the controls.
#pragma once

#include "platform/base/list.h"

class TControl;

class TControlItem : public TObject {
public:
  TControlItem(int Column, int RowIndex, TControl* Control)
      : Column(Column), RowIndex(RowIndex), Control(Control) {}
  int Column;
  int RowIndex;
  TControl* Control;  // not owned
};

class TQvControlList : public TList {
public:
  TQvControlList() = default;
  ~TQvControlList() override;

  void AddControl(int Col, int Row, TControl* Control);
  TControlItem* GetItem(int Index) const { return static_cast<TControlItem*>(Get(Index)); }
  // Frees the entry and removes it.
  void DeleteItem(int Index);
  void ClearControls();
};
