// The lists that drop down from a column header to pick a filter value, and the editor of in-cell
// edit controls.
#pragma once

#include <functional>

#include "platform/gui/maskedit/maskedit.h"
#include "platform/gui/stdctrls.h"
#include "ui/controls/combo_box.h"

using TDropSelectEvent = std::function<void(TObject* Sender, int ItemIndex)>;

// Closes on a pick (Enter or a click) with OnSelect, on Esc with OnClose, and when the mouse is
// pressed outside it (the header cell just above it excepted) with the grid's filter-closed
// notice for its column.
class TDropList : public TListBox {
public:
  explicit TDropList(TComponent* AOwner) : TListBox(AOwner) {}
  TDropSelectEvent OnSelect;
  TNotifyEvent OnClose;
  // The column whose filter the list shows; -1 when none.
  int Column = -1;
  // Whether a mouse press at the screen point closes the list: outside its rectangle extended
  // 20 pixels upwards.
  bool ClosesAt(TPoint ScreenPoint) const;

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

// The check list of a filter: ticking an item fires OnSelect with the item index; Esc closes it
// with OnClose; a press outside it (no allowance above) closes it with the grid's filter-closed
// notice; picks by mouse or Enter keep it open.
class TDropCheckList : public TCheckListBox {
public:
  explicit TDropCheckList(TComponent* AOwner);
  TDropSelectEvent OnSelect;
  TNotifyEvent OnClose;
  int Column = -1;
  bool ClosesAt(TPoint ScreenPoint) const;

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
};

// The editor of an in-cell edit control. Tab is its own key (the dialog keys leave it alone):
// Enter and Tab run its exit handling; Enter then gives the grid the focus, Tab advances the grid
// (Navigation.AdvanceAuto) or moves to the next in-cell control of the cell.
class TControlEdit : public TMaskEdit {
public:
  explicit TControlEdit(TComponent* AOwner) : TMaskEdit(AOwner) {}

protected:
  void WndProc(TMessage& Message) override;
  void KeyPress(char& Key) override;
};

// The editor of an in-cell combo control: Enter and Tab as in TControlEdit.
class TControlCombo : public TQsgComboBox {
public:
  explicit TControlCombo(TComponent* AOwner) : TQsgComboBox(AOwner) {}

protected:
  void WndProc(TMessage& Message) override;
  void KeyPress(char& Key) override;
};
