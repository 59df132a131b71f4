// The string grid's in-place editing as a part of its own. The grid hands its editing hooks
// (selecting a cell, showing the editor, making the editor, keys and characters, focus, its
// window messages) to one TGridEditing object that each grid makes at construction through the
// maker registered at start-up. Without a registered maker the object gives the grid base's and
// the engine's own answers. The editing library above ui/grid (ui/grid/edit) registers the full
// editor cycle; ui/grid never links it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/controls.h"
#include "ui/style/style_if.h"

class TEditLink;
class TInplaceEdit;
class TQvStringGrid;

class TGridEditing {
public:
  explicit TGridEditing(TQvStringGrid& Grid) : grid_(Grid) {}
  TGridEditing(const TGridEditing&) = delete;
  TGridEditing& operator=(const TGridEditing&) = delete;
  virtual ~TGridEditing() = default;

  TQvStringGrid& Grid() const { return grid_; }
  // The phase of blinking text; off while nothing drives it.
  virtual bool BlinkPhase() const { return false; }

  // --- the grid's hooks; each default runs the grid's inherited step
  virtual bool SelectCell(int ACol, int ARow) { return InheritedSelectCell(ACol, ARow); }
  virtual bool CanEditShow() { return InheritedCanEditShow(); }
  virtual TInplaceEdit* CreateEditor() { return InheritedCreateEditor(); }
  virtual int GetEditLimit() { return InheritedGetEditLimit(); }
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift) { InheritedKeyDown(Key, Shift); }
  virtual void KeyUp(std::uint16_t& Key, TShiftState Shift) { InheritedKeyUp(Key, Shift); }
  virtual void KeyPress(char& Key) { InheritedKeyPress(Key); }
  virtual void Click() { InheritedClick(); }
  virtual void DblClick() { InheritedDblClick(); }
  virtual void RightButtonDown(TShiftState Shift, int X, int Y) { InheritedMouseDown(mbRight, Shift, X, Y); }
  // The control-level mouse-down step the window's presses run (the right button's through
  // RightButtonDown).
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbRight)
      RightButtonDown(Shift, X, Y);
    else
      InheritedMouseDown(Button, Shift, X, Y);
  }
  // The control-level mouse-up step the window's release runs (both buttons).
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    InheritedMouseUp(Button, Shift, X, Y);
  }
  // The control-level wheel step of one notch toward the user (Down) or away; true: handled.
  virtual bool MouseWheelStep(bool Down, TShiftState Shift, TPoint MousePos) {
    return InheritedMouseWheel(Down, Shift, MousePos);
  }
  virtual void DoEnter() { InheritedDoEnter(); }
  virtual void DoExit() { InheritedDoExit(); }
  // The grid's window procedure offers every message here first; true when it was taken (the
  // grid's own handling then does not run).
  virtual bool WndProc(TMessage&) { return false; }

  // --- editing operations the grid's other parts call (neutral: nothing is being edited)
  // Whether an edit is open (the text editor or a special editor).
  virtual bool EditorActive() const { return false; }
  // Whether the open editor stays open while the view scrolls (the plain text kinds); others are
  // committed and closed.
  virtual bool EditorScrollsAlong() const { return true; }
  // An edit link is being freed: the grid stops using it.
  virtual void ForgetEditLink(TEditLink*) {}
  // Ends an open edit, committing its value.
  virtual void CloseCellEditor() {}
  // Opens the editor on the current cell.
  virtual void StartCellEdit() { InheritedShowEditor(); }
  // The editing-done step for a cell (display column, row).
  virtual void EditorDone(int, int) {}
  // Continues a key an in-cell editor hands back.
  virtual void EditorKeyHandback(std::uint16_t& Key, TShiftState Shift) { InheritedKeyDown(Key, Shift); }
  // Clicks a cell as the mouse would (press and, with Release, release) without firing the
  // grid's mouse events.
  virtual void SimulateCellClick(int, int, bool) {}
  // Takes a key an edit link hands to the grid (one the link does not want); false leaves the
  // link's own plain routing to run.
  virtual bool EditLinkKey(TEditLink&, std::uint16_t&, TShiftState) { return false; }
  // Tab left an in-cell control's editor: the grid advances as after Enter, or the next in-cell
  // control of the current cell after the one just left takes the input.
  virtual void AdvanceFromCellControl() {}
  virtual void EditNextCellControl() {}
  // Forgets where the last Enter advance started (the current row was set).
  virtual void ResetAdvanceStart() {}
  // Looks: the drop-down editors made so far take a style; the in-place editors (edit button,
  // combo, spin, date picker) and the drop-down editors take a metro colour record.
  virtual void SetEditorsUIStyle(DERIRerur) {}
  virtual void ApplyEditorsMetroColors(const TMetroColors&) {}
  virtual void ApplyDropDownsMetroColors(const TMetroColors&) {}
  // The date picker editor, made on first use; none without editors.
  virtual TWinControl* DatePickerControl() { return nullptr; }
  // The picture of the cells a drag from the grid carries: placed with its top left corner at a
  // screen point (false when there is none), and freed when the drag stops.
  virtual bool PlaceDragImage(TPoint) { return false; }
  virtual void FreeDragImage() {}

protected:
  // The grid's own steps, for the hooks above and their replacements.
  bool InheritedSelectCell(int ACol, int ARow);
  bool InheritedCanEditShow();
  TInplaceEdit* InheritedCreateEditor();
  int InheritedGetEditLimit();
  void InheritedKeyDown(std::uint16_t& Key, TShiftState Shift);
  void InheritedKeyUp(std::uint16_t& Key, TShiftState Shift);
  void InheritedKeyPress(char& Key);
  void InheritedClick();
  void InheritedDblClick();
  void InheritedDoEnter();
  void InheritedDoExit();
  void InheritedWndProc(TMessage& Message);
  void InheritedShowEditor();
  void InheritedMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void InheritedMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool InheritedMouseWheel(bool Down, TShiftState Shift, TPoint MousePos);
  // The grid's edit-text steps: the text an editor gets for a cell and the text it gives back
  // (display column; the framework's edit-text events fire).
  std::string GridGetEditText(int ACol, int ARow);
  void GridSetEditText(int ACol, int ARow, const std::string& Value);

  TQvStringGrid& grid_;
};

using TGridEditingMaker = std::function<std::unique_ptr<TGridEditing>(TQvStringGrid& Grid)>;

// Sets the maker every string grid made from now on takes its editing from (empty: the neutral
// editing).
void RegisterGridEditing(TGridEditingMaker Maker);
// The editing a new grid gets: the registered maker's, else the neutral one.
std::unique_ptr<TGridEditing> MakeGridEditing(TQvStringGrid& Grid);
