// The masked edit: an edit whose text follows an edit mask (edit_mask.h). With a mask, every
// position of the edit text is either a literal or an input position showing a character or the
// mask's empty mark; typing overwrites the character under the caret (shown as a one-character
// selection) and skips the literals, Backspace and Delete empty positions instead of closing
// them up, and pasted or assigned text goes through the mask character by character. Without a
// mask it is a plain edit. The selection (SelStart, SelLength) counts characters of the edit
// text; a one-character selection is the caret of a masked edit.
#pragma once

#include <string>

#include "platform/base/exception.h"
#include "platform/gui/maskedit/edit_mask.h"
#include "platform/gui/stdctrls.h"

// A masked edit's text misses a required character (ValidateEdit).
class EDBEditError : public Exception {
public:
  using Exception::Exception;
};

class TCustomMaskEdit : public TCustomEdit {
public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  const std::string& EditMask() const { return mask_.Mask(); }
  // The current value (Text) is kept through the new mask.
  void SetEditMask(const std::string& Value);
  bool IsMasked() const { return mask_.IsMasked(); }
  const TEditMask& Mask() const { return mask_; }

  // The text as it shows: literals and empty marks included.
  const std::string& EditText() const { return Caption(); }
  // Laid over the mask position by position.
  void SetEditText(const std::string& Value);
  // The value: see TEditMask::StripText. Without a mask the plain text.
  std::string Text() const;
  // See TEditMask::FormatText.
  void SetText(const std::string& Value);

  // True when every required position of the edit text Value holds a character; else Pos is the
  // first one that does not.
  virtual bool Validate(const std::string& Value, int& Pos) const;
  // A masked edit that the user changed must pass Validate: else the caret goes to the missing
  // position, the edit takes the focus back and EDBEditError is raised. Runs when the edit loses
  // the focus.
  virtual void ValidateEdit();

  void AssignProperties(const TControl& Source) override;

protected:
  // With a mask: WM_PASTE, WM_CUT and WM_CLEAR go through the mask; WM_UNDO does nothing.
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void InsertTypedChar(char16_t Char) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoEnter() override;
  void DoExit() override;
  void TextChanged() override;

private:
  // The edit text and selection as the widget has them.
  TMaskEditBuffer Pull() const;
  // Shows the buffer's text and selection; a changed text counts as the user's change.
  void Push(const TMaskEditBuffer& Buffer);
  void ApplyMaskToWidget();
  // Sets the caption without laying it over the mask again.
  void LayCaption(const std::string& Value);
  void ShowSelection(int Start, int Length);

  TEditMask mask_;
  bool laying_ = false;
};

class TMaskEdit : public TCustomMaskEdit {
public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};
