// The string grid's text editor: the engine's in-place editor with the cell's colours and font,
// a character filter and length limit per text editor type, a paste under the same rules,
// autocomplete from the grid's lookup list, validation before the cell is left, the caret walk
// into the neighbouring cells and the end of the edit when the focus leaves.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/grid/grids.h"
#include "ui/grid/grid_types.h"

class TGridEditCycle;
class TQvStringGrid;

class TQvInplaceEdit : public TInplaceEdit {
public:
  explicit TQvInplaceEdit(TQvStringGrid* AGrid);

  // The most characters the editor takes: the grid's MaxEditLength as it is now; 0 or less: no
  // limit.
  int LengthLimit() const;
  void SetLengthLimit(int Value);
  bool VAlign() const { return vAlign_; }
  void SetVAlign(bool Value);
  bool WordWrap() const { return wordWrap_; }
  // The editor's lines wrap at the cell's width.
  void SetWordWrap(bool Value) {
    wordWrap_ = Value;
    TInplaceEdit::SetWordWrap(Value);
  }
  // Set while the grid loads a text into the editor (no OnEditChange then).
  bool Loading() const { return loading_; }

  void UpdateContents() override;
  // Whether a text may stand in a cell of the editor type as a paste gives it (the character
  // rules applied to a whole text); Text may be converted (case).
  bool AcceptPastedText(std::string& Text) const;
  // The character filter of the current editor type: false when the character is refused (it
  // may be converted, Ch becomes 0 when dropped silently).
  bool FilterChar(char& Ch);
  // A refused text: the validated value shown, all selected or the caret at the end, the
  // previous value put back for the next validation.
  void ShowRefused(const std::string& Previous);
  // An accepted text: the validated value (as the checker and the handler left it) shown.
  void LoadValidatedValue();

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void TextChanged() override;
  void Resize() override;
  void DblClick() override;

private:
  TQvStringGrid& Grid() const { return *qvGrid_; }
  TGridEditCycle& Cycle() const;
  TEditorType EditorType() const;
  // Returns true when the message was taken.
  bool WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMPaste();
  void WMKillFocus(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  bool PlaceCaretAtClick();
  void ApplyLooks();
  void PlaceEditor();
  void DoLookup();
  // Validates the typed text: a refused one is shown as ShowRefused does (false), an accepted
  // one is put in as the cell will keep it (true).
  bool AcceptTyped(const std::string& Previous);
  // Puts a text in without it counting as typed.
  void LoadText(const std::string& Value);
  bool WalkToCell(bool Left);
  void WMKeyUp();
  // Size while typing: the current column wide enough for the editor's widest line; the current
  // row as high as Lines lines of the grid font, or its tallest other cell's lines.
  void SizeColumnToText();
  void SizeRowToLines(int Lines);

  TQvStringGrid* qvGrid_;
  bool vAlign_ = false;
  bool wordWrap_ = false;
  bool loading_ = false;
  bool autoComplete_ = true;
  bool focusedSinceShown_ = false;
  bool killFocusSuspended_ = false;
  bool endingOnFocusLoss_ = false;
  bool placing_ = false;
  bool appendPending_ = false;
  int keyDownSelStart_ = 0;
  int keyDownSelLength_ = 0;
  int keyDownCaret_ = 0;
  std::uint16_t lastKey_ = 0;
  int editCol_ = -1;
  int editRealCol_ = -1;
  int editRow_ = -1;
};
