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
// Asks an edit which character stands at a client point (LParam: x low, y high 16 bits); the
// answer is the character's index (the text's length behind its end).
constexpr UINT EM_CHARFROMPOS = 0x00D7;
// Line queries of an edit (see TCustomEdit::LineCount, LineIndex, LineFromChar): the number of
// lines; the index of a line's first character (WParam the line, -1 the caret's); the line of a
// character (WParam its index, -1 the caret).
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;

class QLineEdit;
class QvEditLines;
class TBalloonTip;

// A single-line edit. Typed characters arrive as WM_CHAR and are inserted by the edit itself
// after KeyPress and OnKeyPress had their say, so a handler that replaces the character decides
// what goes in and one that sets it to #0 drops it. Paste, cut, copy, clear and undo run through
// the window procedure as WM_PASTE, WM_CUT, WM_COPY, WM_CLEAR and WM_UNDO from the keys
// (Ctrl+V, Shift+Ins, Ctrl+X, Shift+Del, Ctrl+C, Ctrl+Ins, Ctrl+Z) and the context menu alike, so
// a derived edit can refuse them. Every change of the text sends WM_COMMAND with EN_CHANGE to the
// parent and runs OnChange.
//
// A multi-line edit (MultiLine) shows its text in lines, CR LF between them in the text; with
// WordWrap the lines wrap at the edit's width, else they run on to the right. A typed Enter
// (the character 13) makes a line break only with WantReturns; a line feed (the character 10,
// Ctrl+Enter) always does. Up, Down, Home and End move the caret within the lines. Positions
// (SelStart, CaretPos, the line queries) count a line break as its two characters. An edit
// with a password character shows one line whatever MultiLine says.
class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;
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
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  // Entering the edit by the keyboard selects the whole text (default on).
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool Value) { autoSelect_ = Value; }
  // Set by every change the user makes; cleared when the program sets the text.
  bool Modified() const;
  void SetModified(bool Value);

  // Selection: SelStart is its first character, SelLength its length. SetSel puts the anchor at
  // Anchor and the caret at Caret, so the caret may stand at either end.
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  std::string SelText() const;
  // Replaces the selection (respecting MaxLength).
  void SetSelText(const std::string& Value);
  void SetSel(int Anchor, int Caret);
  int CaretPos() const;
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard() { Perform(WM_COPY); }
  void CutToClipboard() { Perform(WM_CUT); }
  void PasteFromClipboard() { Perform(WM_PASTE); }
  // The index of the character at a client point, and the client point of a character's left
  // edge (-1, -1 past the text).
  int CharFromPos(TPoint P);
  TPoint PosFromChar(int Index);
  // The client point where the text starts: the left edge of the first character and the top of
  // its line, also while the edit is empty (the line's top follows the vertical centring).
  TPoint TextOrigin();
  // The rectangle (client coordinates) the text is laid out in; the edit's client rectangle until
  // one is set.
  TRect FormatRect() const;
  void SetFormatRect(const TRect& R);

  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool Value) { wantReturns_ = Value; }
  // Lines as shown: a wrapped line counts once per row it takes; a one-line edit has one line.
  int LineCount() const;
  // The index of a line's first character (-1: the caret's line); -1 past the last line.
  int LineIndex(int Line = -1) const;
  // The line a character stands on (-1: the caret).
  int LineFromChar(int Index = -1) const;

  // A balloon pointing at the caret; it does not take the focus and goes on the next key.
  void ShowBalloonTip(const std::string& Title, const std::string& Text, int Icon = 1);
  void HideBalloonTip();
  TBalloonTip* BalloonTip() const { return balloon_; }

  bool CustomPainted() const override { return false; }
  void AssignProperties(const TControl& Source) override;

  // Runs after every change of the text, by the user or by the program.
  TNotifyEvent OnChange;

  // --- platform internals
  QLineEdit* LineWidget() const;
  // The lines box while the edit shows lines, else null.
  QvEditLines* LinesWidget() const;
  // The context menu asks which of its entries can run.
  bool CanUndo() const;

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void TextChanged() override;
  void ColorChanged() override;
  void FontChanged() override;
  void Resize() override;
  // Inserts a typed character that KeyPress left standing (Backspace deletes); wide characters
  // above 255 come as their UTF-16 code.
  virtual void InsertTypedChar(char16_t Char);
  // Takes the widget's text after the user changed it.
  void TakeWidgetText();
  // The text as the widget holds it (UTF-16), and setting it there (the 8-bit text follows).
  std::u16string WidgetText() const;
  void SetWidgetText(const std::u16string& Value);
  // Whether the left mouse button is down now.
  static bool LeftButtonDown();
  // The text as the widget shows it (CR LF between lines), and replacing it there without a
  // change report (the caption stays).
  std::string ShownText() const;
  void ReplaceShownText(const std::string& Value);
  // The widget's own length limit (0: none) and whether it takes dropped text.
  void SetWidgetLimits(int Limit, bool AcceptDrops);

private:
  void ApplyPalette();
  void ApplyFormatRect();
  // The line widget's caret point before the character at Index (0 also in an empty text).
  TPoint LineCaretPoint(int Index);
  // Whether MultiLine and PasswordChar ask for the lines box.
  bool LinesWanted() const { return multiLine_ && passwordChar_ == '\0'; }
  // Shows the other of the two widgets (the lines box, or the line widget when FromLines), the
  // text, selection, modified mark and focus carried over.
  void SwitchTextBox(bool FromLines);
  void ApplyLinesLook();
  int maxLength_ = 0;
  bool readOnly_ = false;
  char passwordChar_ = '\0';
  TEditCharCase charCase_ = ecNormal;
  TBorderStyle borderStyle_ = bsSingle;
  TAlignment alignment_ = taLeftJustify;
  bool autoSelect_ = true;
  bool fromWidget_ = false;
  bool hasFormatRect_ = false;
  TRect formatRect_;
  std::u16string shownText_;  // the widget's text as last reported
  TBalloonTip* balloon_ = nullptr;
  bool multiLine_ = false;
  bool wordWrap_ = false;
  bool wantReturns_ = false;
  QvEditLines* lines_ = nullptr;  // made on the first switch to lines; a child of the line widget
};

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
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
  // An object reference kept with each line (null by default; not owned).
  TObject* Objects(int Index) const { return objects_.at(static_cast<std::size_t>(Index)); }
  void SetObjects(int Index, TObject* Object) { objects_.at(static_cast<std::size_t>(Index)) = Object; }
  int AddObject(const std::string& Text, TObject* Object);
  int IndexOfObject(const TObject* Object) const;
  void BeginUpdate();
  void EndUpdate();
  std::function<void()> OnChange;
  // --- platform internals
  std::function<void(int Index, const std::string* Text, int Kind)> OnItem;

private:
  std::deque<std::string> lines_;  // dropping the oldest line costs no shift of the others
  std::deque<TObject*> objects_;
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
  // The widget's rows were made again or one of them changed (Index -1: all of them).
  virtual void WidgetRowsChanged(int /*Index*/) {}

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

// A list box whose items carry check boxes. The states move with their items; the user's
// toggling runs OnClickCheck.
class TCheckListBox : public TListBox {
public:
  explicit TCheckListBox(TComponent* AOwner);
  bool Checked(int Index) const { return State(Index) == cbChecked; }
  void SetChecked(int Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State(int Index) const;
  void SetState(int Index, TCheckBoxState Value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
  TNotifyEvent OnClickCheck;

  // --- platform internals: the user toggled the check box of a row.
  void UserToggled(int Index);

protected:
  void WidgetRowsChanged(int Index) override;

private:
  void ShowState(int Index);
  std::deque<TCheckBoxState> states_;
  bool allowGrayed_ = false;
  bool showing_ = false;
};
