// The edit on a Qt line edit (and, showing lines, the lines box over it): typed characters,
// clipboard commands and text changes pass through the window procedure first.
#include "platform/gui/stdctrls.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

#include "platform/base/textconv.h"
#include "platform/gui/clipboard_keys.h"
#include "platform/gui/edit_box.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/gui/hint_windows.h"
#include "platform/kernel/application.h"
#include "platform/kernel/qtext.h"


namespace {

// The selected lines go to the clipboard with CR LF between them, as the edit's text has them.
void CopyLines(const QvEditLines& Lines) {
  const QTextCursor c = Lines.textCursor();
  if (!c.hasSelection()) return;
  // A line break is one position in the document but two characters, CR LF, in EditText(), so both
  // ends are converted before cutting. With the lines "ab" and "cd", document position 3 is edit
  // position 4.
  const int from = Lines.ToEdit(c.selectionStart()), to = Lines.ToEdit(c.selectionEnd());
  QGuiApplication::clipboard()->setText(Lines.EditText().mid(from, to - from));
}

// The lines box's caret point before the character at box position Pos, in the box's coordinates.
TPoint BoxCaretPoint(const QvEditLines& Lines, int Pos) {
  QTextCursor c(Lines.document());
  c.setPosition(Pos);
  const QPoint p = Lines.viewport()->mapTo(&Lines, Lines.cursorRect(c).topLeft());
  return {p.x(), p.y()};
}

}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner, new QvLineEdit()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
  auto* edit = LineWidget();
  // Qt emits textEdited for edits by the user but not for setText(), so text that TextChanged
  // writes into the widget does not come back this way.
  QObject::connect(edit, &QLineEdit::textEdited, [this](const QString&) { SafeCall([this] { TakeWidgetText(); }); });
}

TCustomEdit::~TCustomEdit() { delete balloon_; }

QLineEdit* TCustomEdit::LineWidget() const { return static_cast<QLineEdit*>(Widget()); }

bool TCustomEdit::LeftButtonDown() { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }

// Makes the widget's text the control's: applies the letter case, compares with shownText_ and, on
// a difference, passes the text on through SetCaption or TextChanged. InsertTypedChar, SetSelText
// and the clipboard commands call it after editing the widget.
void TCustomEdit::TakeWidgetText() {
  QvEditLines* lines = LinesWidget();
  const QString text = lines ? lines->EditText() : LineWidget()->text();
  QString t = text;
  if (charCase_ == ecUpperCase) t = t.toUpper();
  if (charCase_ == ecLowerCase) t = t.toLower();
  if (t != text) {
    if (lines) {
      // Replacing the whole text can disturb caret, selection and modified mark, so they are saved
      // first and put back afterwards.
      const int anchor = lines->Anchor(), caret = lines->Caret();
      const bool modified = lines->document()->isModified();
      lines->SetEditText(t);
      lines->SetSel(anchor, caret);
      lines->document()->setModified(modified);
    } else {
      auto* edit = LineWidget();
      const int pos = edit->cursorPosition();
      const bool modified = edit->isModified();
      edit->setText(t);
      edit->setCursorPosition(pos);
      edit->setModified(modified);
    }
  }
  // While this is set, TextChanged leaves the widget alone; otherwise it would clear the modified
  // mark of what was just typed. The Reset object clears the flag on each way out, the early
  // return and exceptions included.
  fromWidget_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{fromWidget_};
  const std::u16string wide = FromQStringWide(t);
  // One edit can lead here twice, from textEdited and from the method that made it; the second
  // call finds its text already noted and reports nothing.
  if (wide == shownText_) return;
  shownText_ = wide;
  const std::string ansi = FromQString(t);
  // Wide characters outside Windows-1252 leave the 8-bit text alike ("?"): the change is
  // reported all the same.
  if (ansi == Caption()) TextChanged();
  else SetCaption(ansi);
}

std::u16string TCustomEdit::WidgetText() const {
  if (QvEditLines* lines = LinesWidget()) return FromQStringWide(lines->EditText());
  return FromQStringWide(LineWidget()->text());
}

void TCustomEdit::SetWidgetText(const std::u16string& Value) {
  const QString text = ToQString(std::u16string_view(Value));
  if (QvEditLines* lines = LinesWidget()) lines->SetEditText(text);
  else LineWidget()->setText(text);
  TakeWidgetText();
}

std::string TCustomEdit::ShownText() const {
  if (QvEditLines* lines = LinesWidget()) return FromQString(lines->EditText());
  return FromQString(LineWidget()->text());
}

void TCustomEdit::ReplaceShownText(const std::string& Value) {
  if (QvEditLines* lines = LinesWidget()) lines->SetEditText(ToQString(Value));
  else LineWidget()->setText(ToQString(Value));
}

void TCustomEdit::SetWidgetLimits(int Limit, bool AcceptDrops) {
  LineWidget()->setMaxLength(Limit > 0 ? Limit : 32767);
  LineWidget()->setAcceptDrops(AcceptDrops);
  if (lines_ != nullptr) lines_->setAcceptDrops(AcceptDrops);
}

void TCustomEdit::InsertTypedChar(char16_t Char) {
  // Qt's read-only mode stops the user's keys, not calls such as insert(), so the test has to be
  // made here.
  if (readOnly_) return;
  if (QvEditLines* lines = LinesWidget()) {
    if (Char == 8) {
      QTextCursor c = lines->textCursor();
      c.deletePreviousChar();
      lines->setTextCursor(c);
    } else {
      // Values up to 255 are Windows-1252 codes: 0x80 becomes U+20AC, the euro sign. Larger ones
      // are already UTF-16 and pass unchanged.
      const char32_t code = Char <= 255 ? Cp1252ToCodePoint(static_cast<unsigned char>(Char)) : Char;
      lines->InsertText(code <= 0xFFFF ? QString(QChar(static_cast<char16_t>(code))) : QString());
    }
    lines->document()->setModified(true);
    TakeWidgetText();
    return;
  }
  auto* edit = LineWidget();
  if (Char == 8) {
    edit->backspace();
  } else {
    // A character of the edit's code page (at most 255) stands for its Windows-1252 meaning.
    const char32_t code = Char <= 255 ? Cp1252ToCodePoint(static_cast<unsigned char>(Char)) : Char;
    QString s;
    if (code <= 0xFFFF) s = QString(QChar(static_cast<char16_t>(code)));
    edit->insert(s);
    edit->setModified(true);
  }
  TakeWidgetText();
}

void TCustomEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) { TWinControl::KeyDown(Key, Shift); }

void TCustomEdit::WndProc(TMessage& Message) {
  auto* edit = LineWidget();
  QvEditLines* lines = LinesWidget();
  switch (Message.Msg) {
    case WM_CHAR: {
      TWinControl::WndProc(Message);
      // Read after the base class has run, so a WParam changed there counts; a zero fails the
      // tests below and inserts nothing.
      const auto ch = static_cast<char16_t>(Message.WParam & 0xFFFF);
      // Backspace and codes from the blank up are taken as input. In the lines box a line feed is
      // inserted whatever wantReturns_ says, a carriage return only with it.
      if (ch == 8 || ch >= 32 || (lines && (ch == '\n' || (ch == '\r' && wantReturns_)))) {
        InsertTypedChar(ch);
        // Taken: the window system must not insert the key's own text as well.
        Message.WParam = 0;
        Message.Result = 1;
      } else if (lines && ch == '\r') {
        Message.WParam = 0;  // no line break without WantReturns
        Message.Result = 1;
      }
      return;
    }
    case WM_PASTE:
      if (!readOnly_) {
        if (lines) lines->InsertText(QGuiApplication::clipboard()->text());
        else edit->paste();
        TakeWidgetText();
      }
      return;
    case WM_CUT:
      // A password edit does not cut, as this would put the hidden text on the clipboard.
      if (!readOnly_ && passwordChar_ == '\0') {
        if (lines) {
          CopyLines(*lines);
          lines->textCursor().removeSelectedText();
        } else {
          edit->cut();
        }
        TakeWidgetText();
      }
      return;
    case WM_COPY:
      if (lines) CopyLines(*lines);
      else if (passwordChar_ == '\0') edit->copy();
      return;
    case WM_CLEAR:
      if (!readOnly_ && lines && lines->textCursor().hasSelection()) {
        lines->textCursor().removeSelectedText();
        TakeWidgetText();
      } else if (!readOnly_ && !lines && edit->hasSelectedText()) {
        // del() without a selection would delete the character after the caret, which is why the
        // branch asks for selected text first.
        edit->del();
        TakeWidgetText();
      }
      return;
    case WM_UNDO:
      if (!readOnly_) {
        if (lines) lines->undo();
        else edit->undo();
        TakeWidgetText();
      }
      return;
    case CM_ENTER:
      // A click places the caret itself; selecting everything while the button is down would work
      // against it.
      if (autoSelect_ && !LeftButtonDown()) SelectAll();
      TWinControl::WndProc(Message);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      HideBalloonTip();
      TWinControl::WndProc(Message);
      // A clipboard key that no key handler took becomes its command.
      PerformClipboardKey(*this, Message);
      return;
    }
    case EM_POSFROMCHAR: {
      const TPoint p = PosFromChar(static_cast<int>(Message.WParam));
      // Y goes into the high 16 bits, X into the low ones: X 5 and Y 3 give 0x30005. The {-1, -1}
      // that PosFromChar returns for an index without a character becomes -1.
      Message.Result = p.X < 0 ? -1
                               : static_cast<LRESULT>((static_cast<std::uint32_t>(p.Y) << 16) |
                                                      (static_cast<std::uint32_t>(p.X) & 0xFFFF));
      return;
    }
    case EM_CHARFROMPOS:
      // The signed 16-bit casts keep points left of or above the control negative: a low word of
      // 0xFFFE is X -2, not 65534.
      Message.Result = CharFromPos({static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                                    static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF)});
      return;
    case EM_GETLINECOUNT: Message.Result = LineCount(); return;
    case EM_LINEINDEX: Message.Result = LineIndex(static_cast<int>(Message.WParam)); return;
    case EM_LINEFROMCHAR: Message.Result = LineFromChar(static_cast<int>(Message.WParam)); return;
    default:
      TWinControl::WndProc(Message);
  }
}

void TCustomEdit::TextChanged() {
  // Only text that came from outside the widget is written into it, and only if it differs, since
  // setting the same text again would move the caret. Such text counts as unmodified.
  if (!fromWidget_) {
    const QString text = ToQString(Caption());
    if (QvEditLines* lines = LinesWidget()) {
      if (lines->EditText() != text) lines->SetEditText(text);
      lines->document()->setModified(false);
    } else {
      auto* edit = LineWidget();
      if (edit->text() != text) edit->setText(text);
      edit->setModified(false);
    }
    shownText_ = FromQStringWide(text);
  }
  TWinControl::TextChanged();
  if (TWinControl* parent = Parent())
    parent->Perform(WM_COMMAND, MakeWParam(0, EN_CHANGE), static_cast<LPARAM>(Handle()));
  if (OnChange) SafeCall([this] { OnChange(this); });
}

bool TCustomEdit::Modified() const {
  if (QvEditLines* lines = LinesWidget()) return lines->document()->isModified();
  return LineWidget()->isModified();
}

void TCustomEdit::SetModified(bool Value) {
  if (QvEditLines* lines = LinesWidget()) lines->document()->setModified(Value);
  else LineWidget()->setModified(Value);
}

bool TCustomEdit::CanUndo() const {
  if (QvEditLines* lines = LinesWidget()) return lines->document()->isUndoAvailable();
  return LineWidget()->isUndoAvailable();
}

void TCustomEdit::SetMaxLength(int Value) {
  maxLength_ = Value < 0 ? 0 : Value;
  LineWidget()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TCustomEdit::SetReadOnly(bool Value) {
  readOnly_ = Value;
  LineWidget()->setReadOnly(Value);
  if (lines_ != nullptr) lines_->setReadOnly(Value);
}

void TCustomEdit::SetPasswordChar(char Value) {
  // Read before passwordChar_ changes, because the new value can change what LinesWanted()
  // answers; a difference calls for the switch below.
  const bool before = LinesWidget() != nullptr;
  passwordChar_ = Value;
  LineWidget()->setEchoMode(Value != '\0' ? QLineEdit::Password : QLineEdit::Normal);
  if (before != LinesWanted()) SwitchTextBox(before);
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  charCase_ = Value;
  // Text already present is converted at once; later input gets its case in TakeWidgetText. Other
  // values leave the text as it is.
  if (Value == ecUpperCase) SetCaption(FromQString(ToQString(Caption()).toUpper()));
  if (Value == ecLowerCase) SetCaption(FromQString(ToQString(Caption()).toLower()));
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  borderStyle_ = Value;
  LineWidget()->setFrame(Value != bsNone);
  if (lines_ != nullptr) ApplyLinesLook();
}

void TCustomEdit::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  const Qt::Alignment h = Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  LineWidget()->setAlignment(h | Qt::AlignVCenter);
  if (lines_ != nullptr) ApplyLinesLook();
}

int TCustomEdit::SelStart() const {
  // The caret may stand before the anchor: anchor 7 and caret 3 give start 3 here and length 4 in
  // SelLength.
  if (QvEditLines* lines = LinesWidget()) return std::min(lines->Anchor(), lines->Caret());
  auto* edit = LineWidget();
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

// Collapses the selection to a caret, so SetSelLength has to come after it.
void TCustomEdit::SetSelStart(int Value) {
  if (QvEditLines* lines = LinesWidget()) {
    lines->SetSel(Value, Value);
    return;
  }
  auto* edit = LineWidget();
  edit->setCursorPosition(std::clamp(Value, 0, static_cast<int>(edit->text().size())));
}

int TCustomEdit::SelLength() const {
  if (QvEditLines* lines = LinesWidget()) return std::abs(lines->Caret() - lines->Anchor());
  return static_cast<int>(LineWidget()->selectionLength());
}

void TCustomEdit::SetSelLength(int Value) {
  const int start = SelStart();
  const int len = static_cast<int>(WidgetText().size());
  // Clamped to the text: with 10 characters and start 8, a length of 5 ends at 10. A negative
  // length selects backwards: start 4 with -3 puts the caret at 1.
  SetSel(start, std::clamp(start + Value, 0, len));
}

std::string TCustomEdit::SelText() const {
  if (QvEditLines* lines = LinesWidget()) {
    const int a = SelStart();
    return FromQString(lines->EditText().mid(a, SelLength()));
  }
  return FromQString(LineWidget()->selectedText());
}

void TCustomEdit::SetSelText(const std::string& Value) {
  if (QvEditLines* lines = LinesWidget()) lines->InsertText(ToQString(Value));
  else LineWidget()->insert(ToQString(Value));
  TakeWidgetText();
}

void TCustomEdit::SetSel(int Anchor, int Caret) {
  if (QvEditLines* lines = LinesWidget()) {
    lines->SetSel(Anchor, Caret);
    return;
  }
  auto* edit = LineWidget();
  const int len = static_cast<int>(edit->text().size());
  Anchor = std::clamp(Anchor, 0, len);
  Caret = std::clamp(Caret, 0, len);
  // setSelection() takes a start and a signed length and leaves the caret at the far end: anchor 5
  // and caret 2 become (5, -3), which selects 2 to 5 with the caret at 2.
  if (Anchor == Caret) edit->setCursorPosition(Caret);
  else edit->setSelection(Anchor, Caret - Anchor);
}

int TCustomEdit::CaretPos() const {
  if (QvEditLines* lines = LinesWidget()) return lines->Caret();
  return LineWidget()->cursorPosition();
}

void TCustomEdit::SelectAll() {
  if (QvEditLines* lines = LinesWidget()) lines->SetSel(0, lines->EditLength());
  else LineWidget()->selectAll();
}

// Goes through the window procedure, where WM_CLEAR checks readOnly_ and whether there is a
// selection.
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR); }

int TCustomEdit::CharFromPos(TPoint P) {
  if (QvEditLines* lines = LinesWidget()) {
    const QPoint inView = lines->viewport()->mapFrom(lines, QPoint(P.X, P.Y));
    return lines->ToEdit(lines->cursorForPosition(inView).position());
  }
  return LineWidget()->cursorPositionAt(QPoint(P.X, P.Y));
}

TPoint TCustomEdit::PosFromChar(int Index) {
  if (QvEditLines* lines = LinesWidget()) {
    if (Index < 0 || Index >= lines->EditLength()) return {-1, -1};
    return BoxCaretPoint(*lines, lines->ToBox(Index));
  }
  auto* edit = LineWidget();
  // The position after the last character counts as outside: for "abc", 3 gives {-1, -1}.
  // ShowBalloonTip relies on this mark.
  if (Index < 0 || Index >= edit->text().size()) return {-1, -1};
  return LineCaretPoint(Index);
}

TPoint TCustomEdit::TextOrigin() {
  if (QvEditLines* lines = LinesWidget()) {
    return BoxCaretPoint(*lines, 0);
  }
  // From the caret where it stands, back over the text before it: the caret is not moved, so
  // asking while painting schedules no paint of its own.
  const QLineEdit* edit = LineWidget();
  const QRect r = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // displayText() and not text(), as a password edit shows masks with widths of their own. With a
  // rectangle at x 30, 9 wide, and 28 pixels of text before the caret, the origin is 30 + 4 - 28 =
  // 6.
  const int before = edit->fontMetrics().horizontalAdvance(edit->displayText().left(edit->cursorPosition()));
  return {r.x() + r.width() / 2 - before, r.y()};
}

TPoint TCustomEdit::LineCaretPoint(int Index) {
  auto* edit = LineWidget();
  // The caret's rectangle with the caret before that character.
  const int saved = edit->cursorPosition();
  // Caret and selection are read before setCursorPosition(), which drops the selection.
  const int selStart = edit->selectionStart();
  const int selLen = static_cast<int>(edit->selectionLength());
  const bool caretAtStart = selLen > 0 && saved == selStart;
  edit->setCursorPosition(Index);
  const QRect r = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // Puts the caret back on its side of the selection. A selection from 2 to 6 with the caret at 2
  // returns as setSelection(6, -4), with the caret at 6 as setSelection(2, 4).
  if (selLen > 0) edit->setSelection(caretAtStart ? selStart + selLen : selStart, caretAtStart ? -selLen : selLen);
  else edit->setCursorPosition(saved);
  return {r.x() + r.width() / 2, r.y()};  // the rectangle stands centred on the caret
}

TRect TCustomEdit::FormatRect() const { return hasFormatRect_ ? formatRect_ : ClientRect(); }

void TCustomEdit::SetFormatRect(const TRect& R) {
  formatRect_ = R;
  hasFormatRect_ = true;
  ApplyFormatRect();
}

void TCustomEdit::ApplyFormatRect() {
  // Stands before the test below, so the lines box follows a resize even without a format
  // rectangle.
  if (lines_ != nullptr) ApplyLinesLook();
  if (!hasFormatRect_) return;
  const TRect c = ClientRect();
  // Margins are the distances between the two rectangles: client 0 to 100 and format 3 to 90 give
  // left 3 and right 10. Where the format rectangle reaches beyond the client area, the margin is
  // 0 instead of negative.
  LineWidget()->setTextMargins(std::max(0, formatRect_.Left - c.Left), std::max(0, formatRect_.Top - c.Top),
                             std::max(0, c.Right - formatRect_.Right), std::max(0, c.Bottom - formatRect_.Bottom));
}

void TCustomEdit::Resize() {
  ApplyFormatRect();
  TWinControl::Resize();
}

void TCustomEdit::ShowBalloonTip(const std::string& Title, const std::string& Text, int Icon) {
  if (balloon_ == nullptr) balloon_ = new TBalloonTip();
  // The tip points at the character before the caret, since at the end of the text none follows:
  // in "abc" with the caret at 3 it asks for 2. An empty text answers -1 and takes the fixed
  // point.
  TPoint caret = PosFromChar(std::max(0, CaretPos() - 1));
  if (caret.X < 0) caret = {2, 0};
  const TPoint tip = ClientToScreen({caret.X, Height() - 2});
  balloon_->Show(tip, Title, Text, Icon);
}

void TCustomEdit::HideBalloonTip() {
  if (balloon_ != nullptr) balloon_->Hide();
}

void TCustomEdit::ApplyPalette() {
  QPalette pal = Widget()->palette();
  pal.setColor(QPalette::Base, ToQColor(Color()));
  pal.setColor(QPalette::Text, ToQColor(Font().Color()));
  Widget()->setPalette(pal);
}

void TCustomEdit::ColorChanged() {
  ApplyPalette();
  TWinControl::ColorChanged();
}

void TCustomEdit::FontChanged() {
  // The text colour comes from the font but is held in the widget's palette, so a font change has
  // to refresh the palette too.
  ApplyPalette();
  TWinControl::FontChanged();
}

void TCustomEdit::AssignProperties(const TControl& Source) {
  TWinControl::AssignProperties(Source);
  // A source that is not an edit gives only the base class's properties. Setters are used where
  // the widget has to follow the value.
  if (auto* e = dynamic_cast<const TCustomEdit*>(&Source)) {
    SetMaxLength(e->maxLength_);
    SetReadOnly(e->readOnly_);
    SetPasswordChar(e->passwordChar_);
    SetCharCase(e->charCase_);
    SetBorderStyle(e->borderStyle_);
    SetAlignment(e->alignment_);
    SetWordWrap(e->wordWrap_);
    SetWantReturns(e->wantReturns_);
    SetMultiLine(e->multiLine_);
    autoSelect_ = e->autoSelect_;
    // Copied after SetCharCase, which can change the text and so run OnChange: the copied handler
    // is not called for that change.
    OnChange = e->OnChange;
  }
}
