// Edits that keep UTF-16 text: the text lives in the window, the 8-bit key handlers see
// character 255 for any character above 255 (and may still drop or replace it), an
// input-method commit arrives as one WM_CHAR per character, and the text survives any change
// of the window's style. TQsgUniEditBtn is the edit with the embedded button on a wide edit.
#pragma once

#include <string>

#include "platform/gui/memo.h"
#include "platform/gui/stdctrls.h"
#include "ui/controls/edit_button.h"

class TCustomUNIEdit : public TCustomEdit {
public:
  explicit TCustomUNIEdit(TComponent* AOwner);

  std::u16string Text() const;
  void SetText(const std::u16string& Value);
  // The 8-bit form of the text (characters outside Windows-1252 as "?").
  std::string AnsiText() const { return TCustomEdit::Text(); }

  bool WantsWideChars() const override { return true; }
};

class TQsgUniEdit : public TCustomUNIEdit {
public:
  explicit TQsgUniEdit(TComponent* AOwner) : TCustomUNIEdit(AOwner) {}
};

class TQsgUniEditBtn : public TCustomUNIEdit {
public:
  explicit TQsgUniEditBtn(TComponent* AOwner);
  ~TQsgUniEditBtn() override;

  // Sets the button's width without a new layout.
  int ButtonWidth() const { return button_->Width(); }
  void SetButtonWidth(int Value) { button_->SetWidth(Value); }
  const std::string& ButtonCaption() const { return button_->ButtonCaption(); }
  void SetButtonCaption(const std::string& Value) { button_->SetButtonCaption(Value); }
  TBitmap& Glyph() { return button_->Glyph(); }
  void SetGlyph(const TBitmap& Value) { button_->SetGlyph(Value); }
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool Value) { editorEnabled_ = Value; }
  bool IsWinXP() const { return isWinXP_; }
  void SetIsWinXP(bool Value);
  bool RightAlign() const { return rightAlign_; }
  void SetRightAlign(bool Value);
  TQsgEditButton* Button() const { return button_; }
  int MinHeight() const;

  virtual void ClickButton(TObject* Sender);
  TNotifyEvent OnClickBtn;

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void LayoutButton();
  TQsgEditButton* button_ = nullptr;
  bool editorEnabled_ = true;
  bool isWinXP_ = false;
  bool rightAlign_ = false;
  int unitWidth_ = 0;
};

// The multi-line wide edit; Enter and Tab go in only when the grid's memo editor asks for them.
class TQsgUniCustomMemo : public TCustomMemo {
public:
  explicit TQsgUniCustomMemo(TComponent* AOwner);
  std::u16string Text() const { return WidgetText(); }
  void SetText(const std::u16string& Value);
  bool WantsWideChars() const override { return true; }
};

class TQsgUniMemo : public TQsgUniCustomMemo {
public:
  explicit TQsgUniMemo(TComponent* AOwner) : TQsgUniCustomMemo(AOwner) {}
};
