/*
 * Allocates an entry on adding and frees it on removal, whichever way the list is emptied.
 */
#include "ui/core/control_list.h"

TQvControlList::~TQvControlList() {
  while (Count() > 0) DeleteItem(0);
}

void TQvControlList::AddControl(int Col, int Row, TControl* Control) {
  Add(new TControlItem(Col, Row, Control));
}

void TQvControlList::DeleteItem(int Index) {
  // Fetched first, because Delete drops the slot holding the pointer.
  TControlItem* item = GetItem(Index);
  Delete(Index);
  delete item;
}

void TQvControlList::ClearControls() {
  while (Count() > 0) DeleteItem(Count() - 1);
}
