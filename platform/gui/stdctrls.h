// Standard controls: label, button, check box, radio button, edit, group box and list box. Stand
// in for the framework's controls of the same names. Labels draw and measure their text with the
// same font metrics as TCanvas, so an auto-sizing label is exactly as wide as the canvas says its
// caption is.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/gui/controls.h"

class QPainter;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool Value);

  // The caption as drawn ("&" prefixes removed when ShowAccelChar is on).
  std::string DisplayText() const;
  // Size of the caption's text in the label's font (an empty caption measures as a blank).
  TSize TextSize() const;

  void AssignProperties(const TControl& Source) override;
  TColor BackgroundColor() const override { return transparent_ ? clNone : Color(); }

protected:
  void Paint() override;
  void AdjustSize() override;

private:
  std::vector<std::string> Lines(int MaxWidth) const;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool autoSize_ = true;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
  bool adjusting_ = false;
};

class TLabel : public TCustomLabel {
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int Value) { modalResult_ = Value; }
  bool Default() const { return default_; }
  void SetDefault(bool Value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool Value) { cancel_ = Value; }
  // Runs OnClick and, with a modal result, ends the modal form.
  void Click() override;
  bool CustomPainted() const override { return false; }
  void AssignProperties(const TControl& Source) override;

protected:
  void TextChanged() override;

private:
  int modalResult_ = 0;
  bool default_ = false;
  bool cancel_ = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
  explicit TCheckBox(TComponent* AOwner);
  bool Checked() const { return state_ == cbChecked; }
  // Changing the state runs OnClick, as a click does.
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState Value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool Value);
  bool CustomPainted() const override { return false; }
  void AssignProperties(const TControl& Source) override;

protected:
  void TextChanged() override;

private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
};

class TRadioButton : public TWinControl {
public:
  explicit TRadioButton(TComponent* AOwner);
  bool Checked() const { return checked_; }
  // Checking one unchecks the other radio buttons of the same parent; checking runs OnClick.
  void SetChecked(bool Value);
  bool CustomPainted() const override { return false; }

protected:
  void TextChanged() override;

private:
  bool checked_ = false;
};

// Asks an edit where a character stands: WParam the character's index, the answer the client
// position of its left edge, x in the low and y in the high 16 bits; -1 for an index past the
// text.
constexpr UINT EM_POSFROMCHAR = 0x00D6;

class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* AOwner);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  void SelectAll();
  bool CustomPainted() const override { return false; }
  void AssignProperties(const TControl& Source) override;

  // Runs after every change of the text, by the user or by the program.
  TNotifyEvent OnChange;

protected:
  void WndProc(TMessage& Message) override;
  void TextChanged() override;
  void ColorChanged() override;
  void FontChanged() override;

private:
  void ApplyPalette();
  int maxLength_ = 0;
  bool readOnly_ = false;
  char passwordChar_ = '\0';
  TEditCharCase charCase_ = ecNormal;
  TBorderStyle borderStyle_ = bsSingle;
  bool fromWidget_ = false;
};

class TGroupBox : public TCustomControl {
public:
  explicit TGroupBox(TComponent* AOwner);

protected:
  void Paint() override;
  void AdjustClientRect(TRect& R) override;
  void TextChanged() override;
};

// The lines of a list box.
class TListBoxStrings {
public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int Index) const { return lines_.at(static_cast<std::size_t>(Index)); }
  const std::string& operator[](int Index) const { return Strings(Index); }
  void SetStrings(int Index, const std::string& Text);
  int Add(const std::string& Text);
  void Insert(int Index, const std::string& Text);
  void Delete(int Index);
  void Clear();
  int IndexOf(const std::string& Text) const;
  void BeginUpdate();
  void EndUpdate();
  std::function<void()> OnChange;
  // --- platform internals
  std::function<void(int Index, const std::string* Text, int Kind)> OnItem;

private:
  std::deque<std::string> lines_;  // dropping the oldest line costs no shift of the others
};

class TListBox : public TWinControl {
public:
  explicit TListBox(TComponent* AOwner);
  TListBoxStrings& Items() { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int Value);
  int TopIndex() const;
  void SetTopIndex(int Value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int Value);
  void Clear() { items_.Clear(); }
  bool CustomPainted() const override { return false; }

protected:
  void ColorChanged() override;

private:
  // While the list is not on screen its items and selection change only here, at constant
  // cost; the widget catches up in one go when it is shown (a hidden log list that takes a
  // line per received frame would otherwise lay out all its rows each time).
  void SyncWidget();
  bool WidgetShown() const;

  TListBoxStrings items_;
  int itemHeight_ = 13;
  bool widgetStale_ = false;
  int pendingIndex_ = -1;
};
