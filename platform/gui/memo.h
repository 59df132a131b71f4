// The multi-line edit: lines with optional word wrap and scroll bars, typed characters inserted
// by the memo itself after the key handlers (Enter only with WantReturns, Tab only with
// WantTabs), clipboard commands through the window procedure, a selection whose caret may
// stand at either end, and WM_COMMAND with EN_CHANGE to the parent on every change.
#pragma once

#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/stdctrls.h"

class QPlainTextEdit;

class TCustomMemo : public TWinControl {
public:
  explicit TCustomMemo(TComponent* AOwner);

  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool Value) { wantReturns_ = Value; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool Value) { wantTabs_ = Value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // 0: no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value) { maxLength_ = Value < 0 ? 0 : Value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  // bsNone: no frame around the lines.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }

  int SelStart() const;
  int SelLength() const;
  std::string SelText() const;
  void SetSel(int Anchor, int Caret);
  int CaretPos() const;
  void SelectAll();

  // Lines of the text (CR LF between them in Text()).
  int LineCount() const;
  std::string Lines(int Index) const;

  bool CustomPainted() const override { return false; }
  TNotifyEvent OnChange;

  // --- platform internals
  QPlainTextEdit* TextWidget() const;

protected:
  void WndProc(TMessage& Message) override;
  void TextChanged() override;
  virtual void InsertTypedChar(char16_t Char);
  void TakeWidgetText();
  std::u16string WidgetText() const;
  void SetWidgetText(const std::u16string& Value);

private:
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssNone;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool readOnly_ = false;
  int maxLength_ = 0;
  TAlignment alignment_ = taLeftJustify;
  TBorderStyle borderStyle_ = bsSingle;
  bool modified_ = false;
  bool fromWidget_ = false;
  std::u16string shownText_;
};

class TMemo : public TCustomMemo {
public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};
