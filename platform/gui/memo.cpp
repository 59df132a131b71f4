/*
 * Runs a multi-line edit on a QPlainTextEdit and keeps two copies of its text in step: the
 * widget's, with LF line breaks, and the caption, with CR LF. Edits in the widget raise
 * textChanged and reach the caption through TakeWidgetText; a caption set by the program goes the
 * other way in TextChanged. The flag fromWidget_ tells the two directions apart and stops them
 * from calling each other in a loop. Typing, clipboard commands and undo arrive as window
 * messages, which WndProc applies to the widget.
 */
#include "platform/gui/memo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

#include "platform/base/textconv.h"
#include "platform/gui/clipboard_keys.h"
#include "platform/gui/ime_commit.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/kernel/application.h"
#include "platform/kernel/qtext.h"

namespace {

// The memo's text with CR LF line breaks, as the program keeps it.
QString WithCrLf(const QString& Text) {
  QString out = Text;
  // Qt separates the lines of a cursor's selectedText with U+2029; turning it into a line feed
  // first lets the next step handle both kinds of break. The input must not hold CR LF already, or
  // it would end up with a doubled CR.
  out.replace(QChar(0x2029), QStringLiteral("\n"));
  out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return out;
}

QString WithoutCr(const QString& Text) {
  QString out = Text;
  // Pairs go before single CRs: "a\r\nb\rc" becomes "a\nb\nc". The other way round, a pair would
  // turn into two line breaks.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QChar('\r'), QChar('\n'));
  return out;
}

}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TWinControl(AOwner, new QvImeCommits<QPlainTextEdit>()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
  auto* edit = TextWidget();
  edit->setTabChangesFocus(true);
  SetScrollBars(ssNone);
  QObject::connect(edit, &QPlainTextEdit::textChanged, [this] {
    // Set while the memo itself fills the widget; the code that does so updates the caption and
    // shownText_ on its own.
    if (fromWidget_) return;
    SafeCall([this] { TakeWidgetText(); });
  });
}

QPlainTextEdit* TCustomMemo::TextWidget() const { return static_cast<QPlainTextEdit*>(Widget()); }

std::u16string TCustomMemo::WidgetText() const { return FromQStringWide(WithCrLf(TextWidget()->toPlainText())); }

void TCustomMemo::SetWidgetText(const std::u16string& Value) {
  // Holds back the signal while the text is replaced. TakeWidgetText then runs once by hand, after
  // modified_ is cleared, so that an OnChange handler already sees the memo as unmodified.
  fromWidget_ = true;
  TextWidget()->setPlainText(WithoutCr(ToQString(std::u16string_view(Value))));
  fromWidget_ = false;
  modified_ = false;
  TakeWidgetText();
}

void TCustomMemo::TakeWidgetText() {
  const QString text = WithCrLf(TextWidget()->toPlainText());
  const std::u16string wide = FromQStringWide(text);
  // Qt also raises textChanged when only formatting changes; equal text ends here without an
  // OnChange.
  if (wide == shownText_) return;
  shownText_ = wide;
  const std::string ansi = FromQString(text);
  fromWidget_ = true;
  // Lowers the flag even when a change handler throws; left up, it would make the memo ignore
  // later edits in the widget.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{fromWidget_};
  // Different wide texts can convert to the same narrow caption. SetCaption would then have no new
  // value to set, so the change is reported directly.
  if (ansi == Caption()) TextChanged();
  else SetCaption(ansi);
}

void TCustomMemo::TextChanged() {
  // With the flag down the caption was set by the program and the widget must be refilled. With it
  // up the text came from the widget, and setting it again would lose the caret and the undo
  // history.
  if (!fromWidget_) {
    fromWidget_ = true;
    TextWidget()->setPlainText(WithoutCr(ToQString(Caption())));
    fromWidget_ = false;
    modified_ = false;
    // Read back from the widget, not taken from the caption, so that TakeWidgetText later compares
    // like with like.
    shownText_ = FromQStringWide(WithCrLf(TextWidget()->toPlainText()));
  }
  TWinControl::TextChanged();
  if (TWinControl* parent = Parent())
    parent->Perform(WM_COMMAND, MakeWParam(0, EN_CHANGE), static_cast<LPARAM>(Handle()));
  if (OnChange) SafeCall([this] { OnChange(this); });
}

void TCustomMemo::SetWordWrap(bool Value) {
  wordWrap_ = Value;
  TextWidget()->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetBorderStyle(TBorderStyle Value) {
  borderStyle_ = Value;
  TextWidget()->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  scrollBars_ = Value;
  auto* edit = TextWidget();
  // A bar is either permanently on or off: with ssNone, long text brings up no scroll bar.
  edit->setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                             : Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetReadOnly(bool Value) {
  readOnly_ = Value;
  TextWidget()->setReadOnly(Value);
}

void TCustomMemo::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  // The option is copied, changed and set back, which keeps its other settings, such as the wrap
  // mode.
  QTextOption option = TextWidget()->document()->defaultTextOption();
  option.setAlignment(Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
  TextWidget()->document()->setDefaultTextOption(option);
}

// Widget positions count a line break as one character, while the caption holds two. In "a",
// break, "b" the "b" is at position 2 here but at index 3 of the caption.
int TCustomMemo::SelStart() const { return TextWidget()->textCursor().selectionStart(); }

int TCustomMemo::SelLength() const {
  const QTextCursor c = TextWidget()->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

std::string TCustomMemo::SelText() const {
  return FromQString(WithCrLf(TextWidget()->textCursor().selectedText()));
}

void TCustomMemo::SetSel(int Anchor, int Caret) {
  auto* edit = TextWidget();
  QTextCursor c = edit->textCursor();
  // characterCount includes the final paragraph separator, so an empty document counts 1 and len
  // is 0.
  const int len = static_cast<int>(edit->document()->characterCount()) - 1;
  c.setPosition(std::clamp(Anchor, 0, len));
  // KeepAnchor leaves the first position as the anchor; a Caret smaller than Anchor gives a
  // selection with the caret at its start.
  c.setPosition(std::clamp(Caret, 0, len), QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
}

int TCustomMemo::CaretPos() const { return TextWidget()->textCursor().position(); }

void TCustomMemo::SelectAll() { TextWidget()->selectAll(); }

int TCustomMemo::LineCount() const {
  const QString text = TextWidget()->toPlainText();
  // An empty memo has 0 lines, and a trailing break opens one more: "a\n" counts 2.
  return text.isEmpty() ? 0 : static_cast<int>(text.count(QChar('\n'))) + 1;
}

std::string TCustomMemo::Lines(int Index) const {
  // An Index outside the text finds an invalid block, whose text is empty.
  return FromQString(TextWidget()->document()->findBlockByNumber(Index).text());
}

void TCustomMemo::InsertTypedChar(char16_t Char) {
  if (readOnly_) return;
  auto* edit = TextWidget();
  QTextCursor c = edit->textCursor();
  if (Char == 8) {
    // With a selection this removes the selection instead of the character before the caret.
    c.deletePreviousChar();
  } else {
    const int length = static_cast<int>(edit->document()->characterCount()) - 1;
    // The selection is subtracted because the new character replaces it: with a limit of 5, 5
    // characters and 2 of them selected, 5 - 2 = 3 leaves room.
    if (maxLength_ > 0 && length - (c.selectionEnd() - c.selectionStart()) >= maxLength_) return;
    // Codes up to 255 are read as Windows-1252, so 0x80 becomes U+20AC, the euro sign; larger ones
    // are already UTF-16.
    const char32_t code = Char == '\r' ? U'\n' : Char <= 255 ? Cp1252ToCodePoint(static_cast<unsigned char>(Char)) : Char;
    c.insertText(QString(QChar(static_cast<char16_t>(code))));
  }
  // textCursor returned a copy; setting it back moves the visible caret past the edit.
  edit->setTextCursor(c);
  modified_ = true;
}

void TCustomMemo::WndProc(TMessage& Message) {
  auto* edit = TextWidget();
  switch (Message.Msg) {
    case WM_CHAR: {
      // Key handlers run in here, so the character is read from WParam only afterwards; a zero
      // left there inserts nothing.
      TWinControl::WndProc(Message);
      const auto ch = static_cast<char16_t>(Message.WParam & 0xFFFF);
      if (ch == 8 || ch >= 32 || (ch == '\r' && wantReturns_) || (ch == '\t' && wantTabs_)) {
        InsertTypedChar(ch);
        Message.WParam = 0;
        Message.Result = 1;
      } else if (ch == '\r' || ch == '\t') {
        Message.WParam = 0;  // not the memo's: no line break, no tab
        Message.Result = 1;
      }
      return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      TWinControl::WndProc(Message);
      // A clipboard key that no key handler took becomes its command.
      PerformClipboardKey(*this, Message);
      return;
    }
    case WM_GETDLGCODE:
      // Enter never moves the focus here; Tab does unless the memo wants it.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (wantTabs_ ? DLGC_WANTTAB : 0);
      return;
    case WM_PASTE:
      if (!readOnly_) {
        edit->paste();
        modified_ = true;
      }
      return;
    case WM_CUT:
      if (!readOnly_) {
        edit->cut();
        modified_ = true;
      }
      return;
    case WM_COPY: edit->copy(); return;
    case WM_CLEAR:
      if (!readOnly_) edit->textCursor().removeSelectedText();
      return;
    case WM_UNDO:
      if (!readOnly_) edit->undo();
      return;
    default: TWinControl::WndProc(Message);
  }
}
