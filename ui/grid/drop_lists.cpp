/*
 * Runs the popup lists of a column filter and the editors of in-cell controls. For the lists, a
 * cancel-mode message leads from WndProc through ClosesAt to CloseOnCancelMode, which the two list
 * types share; keys and clicks go straight to the OnSelect and OnClose handlers. The cell editors
 * first claim Tab in WndProc, so that KeyPress receives it as a character, then run DoExit and
 * leave the next focus to AfterCellControlEditor. Column ties a list to its grid column and must
 * still hold that column when the grid is told of the close.
 */
#include "ui/grid/drop_lists.h"

#include "platform/gui/cursor_pos.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

bool TDropList::ClosesAt(TPoint ScreenPoint) const {
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  // Right and bottom are exclusive. With the origin at y 200 and a height of 80, a press at y 180
  // keeps the list open and one at y 280 closes it.
  const TRect area = Rect(origin.X, origin.Y - 20, origin.X + Width(), origin.Y + Height());
  return !(ScreenPoint.X >= area.Left && ScreenPoint.X < area.Right && ScreenPoint.Y >= area.Top &&
           ScreenPoint.Y < area.Bottom);
}

namespace {
// The grid's cancel-mode notice: a press outside the list closes it and tells the grid.
void CloseOnCancelMode(TControl& List, int& Column, bool Outside) {
  if (!Outside) return;
  // The grid gets the column before it is reset to -1 on the next line. A list whose owner is no
  // such grid is still hidden.
  if (auto* grid = dynamic_cast<TQvStringGrid*>(List.Owner())) grid->DoFilterClose(Column);
  Column = -1;
  List.Hide();
}
}  // namespace

void TDropList::WndProc(TMessage& Message) {
  if (Message.Msg == CM_CANCELMODE) {
    CloseOnCancelMode(*this, Column, ClosesAt(GetCursorPos()));
    return;
  }
  TListBox::WndProc(Message);
}

void TDropList::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    Hide();
    if (OnSelect) OnSelect(this, ItemIndex());
    return;
  }
  if (Key == VK_ESCAPE) {
    Hide();
    if (OnClose) OnClose(this);
    return;
  }
  TListBox::KeyDown(Key, Shift);
}

void TDropList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TListBox::MouseUp(Button, Shift, X, Y);
  Hide();
  if (OnSelect) OnSelect(this, ItemIndex());
}

TDropCheckList::TDropCheckList(TComponent* AOwner) : TCheckListBox(AOwner) {
  // OnSelect is looked up at each tick, so it may be assigned after construction. Replacing
  // OnClickCheck cuts this route.
  OnClickCheck = [this](TObject*) {
    if (OnSelect) OnSelect(this, ItemIndex());
  };
}

bool TDropCheckList::ClosesAt(TPoint ScreenPoint) const {
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  return !(ScreenPoint.X >= origin.X && ScreenPoint.X < origin.X + Width() && ScreenPoint.Y >= origin.Y &&
           ScreenPoint.Y < origin.Y + Height());
}

void TDropCheckList::WndProc(TMessage& Message) {
  if (Message.Msg == CM_CANCELMODE) {
    CloseOnCancelMode(*this, Column, ClosesAt(GetCursorPos()));
    return;
  }
  TCheckListBox::WndProc(Message);
}

void TDropCheckList::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    Hide();
    if (OnClose) OnClose(this);
    return;
  }
  TCheckListBox::KeyDown(Key, Shift);
}

namespace {
// After an in-cell control's editor ran its exit handling: Enter gives the grid the focus, Tab
// advances (Navigation.AdvanceAuto) or moves to the cell's next control.
void AfterCellControlEditor(TQvStringGrid& Grid, bool Tab) {
  if (!Tab) {
    if (Grid.CanFocus()) Grid.SetFocus();
  } else if (Grid.Navigation()->AdvanceAuto()) {
    Grid.AdvanceFromCellControl();
  } else {
    Grid.EditNextCellControl();
  }
}
}  // namespace

void TControlEdit::WndProc(TMessage& Message) {
  if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_RETURN || Message.WParam == VK_TAB)) {
    Message.Result = Message.WParam == VK_TAB ? 1 : 0;
    return;
  }
  TMaskEdit::WndProc(Message);
}

void TControlEdit::KeyPress(char& Key) {
  auto* grid = dynamic_cast<TQvStringGrid*>(Parent());
  if (grid != nullptr && (Key == '\r' || Key == '\t')) {
    const bool tab = Key == '\t';
    Key = 0;
    // The exit handling runs before the focus moves or the next control opens.
    DoExit();
    AfterCellControlEditor(*grid, tab);
    return;
  }
  TMaskEdit::KeyPress(Key);
}

void TControlCombo::WndProc(TMessage& Message) {
  if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_TAB) {
    Message.Result = 1;
    return;
  }
  TQsgComboBox::WndProc(Message);
}

void TControlCombo::KeyPress(char& Key) {
  if (Key == '\r' || Key == '\t') {
    const bool tab = Key == '\t';
    Key = 0;
    DoExit();
    // Without a grid as parent the key is still used up here, whereas TControlEdit passes it on to
    // its base.
    if (auto* grid = dynamic_cast<TQvStringGrid*>(Parent())) AfterCellControlEditor(*grid, tab);
    return;
  }
  TQsgComboBox::KeyPress(Key);
}
