// The owner grid of an in-cell editor and the steps every editor takes with it: the cell being
// edited, the state the grid keeps for the open edit, writing and validating the editor's text,
// leaving by Tab, handing a key back, and the grid events the editors fire.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/gui/controls.h"
#include "ui/grid/grid_types.h"

class TQvStringGrid;

class TWrapperGrid {
public:
  // The owner must be a string grid (EInvalidCast otherwise).
  explicit TWrapperGrid(TComponent* Owner);
  // Any owner; a grid is remembered when it is one (null otherwise).
  static TWrapperGrid Unchecked(TComponent* Owner);

  TQvStringGrid& Grid() const { return *grid_; }
  TQvStringGrid* GridOrNull() const { return grid_; }

  // The cell being edited: the current display column, its real column and the current row.
  int Col() const;
  int RealCol() const;
  int Row() const;

  // --- the state the grid keeps for the open edit
  // The cell text when editing started (Esc brings it back).
  std::string SavedText() const;
  // The text the last validation left to show.
  std::string ValidatedValue() const;
  void SetValidatedValue(const std::string& Value);
  void SetValidationFailed(bool Value);
  bool OpenedByClick() const;
  void ClearOpenedByClick();
  TEditorType EditorType() const;
  void SetEditorType(TEditorType Value);
  void SetWideEditValue(const std::u16string& Value);
  void SetEditorActive(bool Value);
  // The date-time value kept when a date-time edit started.
  double DateTimeEditValue() const;

  // --- steps
  // Writes the text into the current cell and validates it; false when it was refused.
  bool WriteAndValidate(const std::string& Text);
  bool Validate(const std::string& Text);
  bool ValidateWide(const std::u16string& Text);
  // The wide text of the current cell, and writing it.
  std::u16string CellWideText() const;
  void SetCellWideText(const std::u16string& Value);
  // The grid takes the focus when it can.
  void FocusGrid();
  bool TabsOn() const;
  bool WantsTab() const;
  // Ends editing, focuses the grid and moves on by Tab (backward with Shift).
  void LeaveByTab(TShiftState Shift);
  // Posts Tab to the grid as a key press.
  void PostTabKey();
  // Tab in an editor when the grid wants it: the text is written and validated; refused,
  // ShowRefused shows the validated value and the key is taken (Key 0); accepted, the editor is
  // left by Tab with goTabs, else Tab is posted to the grid. True when the key ended here.
  template <class ShowRefused>
  bool TabFromEditor(std::uint16_t& Key, TShiftState Shift, const std::string& Text, ShowRefused Show) {
    if (!WriteAndValidate(Text)) {
      Show(ValidatedValue());
      Key = 0;
      return true;
    }
    if (TabsOn()) {
      LeaveByTab(Shift);
      return true;
    }
    PostTabKey();
    return false;
  }
  // Hands the key back to the grid; then, when Enter advances into an editor, opens the editor on
  // the new cell (through the posted "GridEditShow" with PostShow).
  void HandBack(std::uint16_t Key, TShiftState Shift, bool PostShow = false);
  // Moves as after Enter from the current cell.
  void AdvanceAfterEnter(bool Forward, bool Force, bool Edit);
  void TabAdvance(bool Backward);
  void CloseCellEditor();
  void StartCellEdit();
  void PostEditShow();
  // Writes the saved text back into the current cell.
  void RestoreEditText();
  // Stores the last validated value into the current cell as the commit does.
  void StoreValidatedValue();
  // The caret walk out of an editor into the neighbour cell (Right: forward), after the editor's
  // own checks passed; Validated says whether the text must pass validation first.
  void WalkOut(bool Right, const std::string& Text, bool Validated, bool ForceLeftRight);

  // --- events the editors fire for the current cell
  void FireEditChange(const std::string& Value);
  void FireKeyDown(std::uint16_t& Key, TShiftState Shift);
  void FireKeyUp(std::uint16_t& Key, TShiftState Shift);
  void FireKeyPress(TObject* Sender, char& Key);
  void FireDblClickCell();
  // The text after the grid's ellipsis-click handling.
  std::string EllipsClick(const std::string& Text);

private:
  TWrapperGrid() = default;
  TQvStringGrid* grid_ = nullptr;
};

// What every in-cell editor shares: its owner grid, nothing to re-create before the grid places
// it (Qt widgets keep their settings), and the edit ending when it loses the focus. Base is the
// control the editor wraps.
template <class Base>
class TGridEditorOf : public Base {
public:
  // The owner must be a string grid.
  explicit TGridEditorOf(TComponent* AOwner) : TGridEditorOf(AOwner, TWrapperGrid(AOwner)) {}
  // Any owner, with the grid the editor works for (TWrapperGrid::Unchecked: none when the owner
  // is no grid).
  TGridEditorOf(TComponent* AOwner, TWrapperGrid Grid) : Base(AOwner), grid_(Grid) {}
  void RecreateWindow() {}

protected:
  // Ends the grid's edit, then the control's own exit.
  void DoExit() override {
    if (grid_.GridOrNull()) grid_.CloseCellEditor();
    Base::DoExit();
  }

  TWrapperGrid grid_;
};

// Navigation keys are compared by their code; a key in a set.
inline bool KeyIn(std::uint16_t Key, std::initializer_list<std::uint16_t> Keys) {
  for (std::uint16_t k : Keys)
    if (k == Key) return true;
  return false;
}

// Whether a typed character may go into a numeric (Float false) or a float editor: the filters of
// the edit-with-button editors. Beep is set when the refusal sounds; the text, caret and selection
// decide where "-" and a decimal separator may go.
bool NumericEditorCharAllowed(char Key, bool Float, const std::string& Text, int SelStart,
                              const std::string& SelText, bool CtrlDown, bool& Beep);

// The first of Items beginning with Prefix (compared without case unless CaseSensitive); -1
// when none.
class TStrings;
int FindLookupItem(const TStrings& Items, const std::string& Prefix, bool CaseSensitive);
// The typed prefix followed by the rest of the item, at most 255 characters of that rest.
std::string CompleteLookup(const std::string& Prefix, const std::string& Item);
