// The multi-line mode of the edit: the lines box laid over the line widget, positions counted
// with CR LF line breaks, and the line queries.
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

#include "platform/gui/edit_box.h"
#include "platform/kernel/qtext.h"

namespace {

// QPlainTextEdit starts a new block at a line feed, so text on its way into the box carries its
// breaks in this form.
constexpr QChar kBreak(u'\n');

// Raw text read from the document has a paragraph separator between blocks and may hold line
// separators within one, while text prepared by ToBoxBreaks still has line feeds. Accepting all
// three lets EditWeight measure both kinds of text.
bool IsBoxBreak(QChar C) { return C == QChar::ParagraphSeparator || C == QChar::LineSeparator || C == kBreak; }

// CR LF, a lone CR and a lone LF each become one line break of the box.
QString ToBoxBreaks(const QString& Text) {
  QString out;
  out.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c == u'\r') {
      out += kBreak;
      // The LF after a CR is skipped, so "a\r\nb\rc" gives two breaks, not three.
      if (i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// What one character of the box weighs in the edit's positions.
int EditWeight(QChar C) { return IsBoxBreak(C) ? 2 : 1; }

}  // namespace

// ---- QvEditLines

QvEditLines::QvEditLines(QWidget* Parent) {
  setParent(Parent);
  clientRole = true;
  // Tab moves the focus on instead of being typed into the text.
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A word wider than the box is broken inside. This takes effect only while the line wrap mode
  // set by ApplyLinesLook is WidgetWidth.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Without the document's own margin, the frame and the viewport margins from SetTextMargins
  // alone decide the inset of the text.
  document()->setDocumentMargin(0);
}

// Raw text is used because toPlainText would turn no-break spaces into plain ones. It also has one
// character per cursor position, which the position conversions below rely on.
QString QvEditLines::EditText() const {
  const QString raw = document()->toRawText();
  QString out;
  out.reserve(raw.size() + 8);
  for (const QChar c : raw) {
    if (IsBoxBreak(c)) out += QStringLiteral("\r\n");
    else out += c;
  }
  return out;
}

void QvEditLines::SetEditText(const QString& Text) {
  // setPlainText emits textChanged before it returns. The handler connected in SwitchTextBox sees
  // the flag and does not take the text back as a user's edit.
  setting_ = true;
  setPlainText(ToBoxBreaks(Text));
  setting_ = false;
}

// Equals the length of EditText without building it: "ab", a break and "cd" give 2 + 2 + 2 = 6.
int QvEditLines::EditLength() const {
  const QString raw = document()->toRawText();
  int n = 0;
  for (const QChar c : raw) n += EditWeight(c);
  return n;
}

// Sums the weights of the characters before BoxPos, which is first clamped to the text. With "ab",
// a break and "cd", box position 3 (before "c") is edit position 4.
int QvEditLines::ToEdit(int BoxPos) const {
  const QString raw = document()->toRawText();
  const qsizetype end = std::clamp<qsizetype>(BoxPos, 0, raw.size());
  int n = 0;
  for (qsizetype i = 0; i < end; ++i) n += EditWeight(raw[i]);
  return n;
}

// The inverse of ToEdit: it walks on while the next character still ends at or before EditPos. In
// "ab", a break and "cd", 4 gives 3, and 3 gives 2. A negative position gives 0 and one past the
// end gives the end, so the result is a valid cursor position.
int QvEditLines::ToBox(int EditPos) const {
  // A position between the CR and the LF of a line break stands before the break.
  const QString raw = document()->toRawText();
  int edit = 0;
  qsizetype i = 0;
  for (; i < raw.size(); ++i) {
    const int next = edit + EditWeight(raw[i]);
    if (next > EditPos) break;
    edit = next;
  }
  return static_cast<int>(i);
}

int QvEditLines::Anchor() const { return ToEdit(textCursor().anchor()); }

int QvEditLines::Caret() const { return ToEdit(textCursor().position()); }

void QvEditLines::SetSel(int AnchorPos, int CaretPos) {
  QTextCursor c = textCursor();
  // The first call moves both ends of the selection, the second only the caret, so the caret may
  // stand before the anchor.
  c.setPosition(ToBox(std::max(0, AnchorPos)));
  c.setPosition(ToBox(std::max(0, CaretPos)), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void QvEditLines::InsertText(const QString& Text) {
  QString text = ToBoxBreaks(Text);
  QTextCursor c = textCursor();
  TCustomEdit* edit = Edit();
  if (edit != nullptr && edit->MaxLength() > 0) {
    // The selection is about to be replaced, so its length counts as free room. With a limit of
    // 10, a length of 9 and 2 selected, the room is 10 - (9 - 2) = 3.
    const int selected = ToEdit(c.selectionEnd()) - ToEdit(c.selectionStart());
    int room = edit->MaxLength() - (EditLength() - selected);
    qsizetype keep = 0;
    for (; keep < text.size(); ++keep) {
      // A break needs two positions and goes in whole or not at all. With room for 3, "a", a break
      // and "b" leave 2, 0 and -1, so "b" is cut.
      room -= EditWeight(text[keep]);
      if (room < 0) break;
    }
    if (keep == 0 && !text.isEmpty()) return;  // no room: the selection stays too
    text.truncate(keep);
  }
  // insertText removes the cursor's selection first, so empty text simply deletes it. The cursor
  // is a copy and has to be handed back for the caret to follow.
  c.insertText(text);
  setTextCursor(c);
}

namespace {

// The block's layout at the box's width (the box lays blocks out lazily).
QTextLayout* BlockLayout(const QTextDocument* Document, const QTextBlock& Block) {
  if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(Document->documentLayout()))
    layout->ensureBlockLayout(Block);
  return Block.layout();
}

// A block without laid-out rows still counts as one, so that LineCount, LineFromPos and LineStart
// number the rows alike.
int LinesOf(const QTextDocument* Document, const QTextBlock& Block) {
  const QTextLayout* layout = BlockLayout(Document, Block);
  return layout != nullptr ? std::max(1, layout->lineCount()) : 1;
}

}  // namespace

int QvEditLines::LineCount() const {
  int n = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) n += LinesOf(document(), b);
  return std::max(1, n);
}

// Adds the rows of the blocks before the position's block to its row within that block. A position
// past the document's end gives the last line.
int QvEditLines::LineFromPos(int BoxPos) const {
  const QTextBlock block = document()->findBlock(std::max(0, BoxPos));
  if (!block.isValid()) return LineCount() - 1;
  int line = 0;
  for (QTextBlock b = document()->begin(); b.isValid() && b != block; b = b.next()) line += LinesOf(document(), b);
  const QTextLayout* layout = BlockLayout(document(), block);
  if (layout == nullptr || layout->lineCount() == 0) return line;
  // The layout counts from the start of its own block, not of the document.
  const QTextLine in = layout->lineForTextPosition(BoxPos - block.position());
  return line + (in.isValid() ? in.lineNumber() : layout->lineCount() - 1);
}

int QvEditLines::LineStart(int Line) const {
  if (Line < 0) return -1;
  int first = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    const int n = LinesOf(document(), b);
    if (Line < first + n) {
      const QTextLayout* layout = BlockLayout(document(), b);
      const int start = layout != nullptr && layout->lineCount() > 0 ? layout->lineAt(Line - first).textStart() : 0;
      return b.position() + start;
    }
    first += n;
  }
  return -1;
}

// A scroll area gets its mouse events through the viewport. The edit hears them first, then the
// original event goes on to the box, which places the caret and selects.
bool QvEditLines::viewportEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      if (Control() != nullptr) {
        // The edit hears the mouse in its own client coordinates; the box covers it from (0, 0).
        auto* me = static_cast<QMouseEvent*>(e);
        // Frame and margins shift the viewport within the box: with no frame and margins of 2 and
        // 1, its (0, 0) is (2, 1) in the box.
        const QPointF at = viewport()->mapTo(this, me->position().toPoint());
        QMouseEvent mapped(me->type(), at, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        HandleControlEvent(this, *this, &mapped);
        if (Control() == nullptr) return true;  // the handler freed the edit
      }
      break;
    default: break;
  }
  return QvEditBox<QPlainTextEdit>::viewportEvent(e);
}

void QvEditLines::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Line breaks are the edit's to make, from the characters the keys type. Ctrl+Enter types
    // a line feed, as keyboards do.
    e->accept();
    // Ctrl together with Alt is left out, as AltGr can arrive as that pair. Other Enter presses
    // are swallowed here without inserting anything.
    if ((e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier))
      if (TCustomEdit* edit = Edit()) {
        char lf = '\n';
        SafeCall([&] { edit->DispatchKeyPress(lf); });
      }
    return;
  }
  QvEditBox<QPlainTextEdit>::keyPressEvent(e);
}

// Paste and drop both arrive here. Taking only the plain text through InsertText holds them to the
// edit's length limit.
void QvEditLines::insertFromMimeData(const QMimeData* Source) {
  if (Source == nullptr || !Source->hasText() || isReadOnly()) return;
  InsertText(Source->text());
}

// ---- TCustomEdit: the multi-line mode

QvEditLines* TCustomEdit::LinesWidget() const { return LinesWanted() ? lines_ : nullptr; }

void TCustomEdit::SetMultiLine(bool Value) {
  if (multiLine_ == Value) return;
  // Which box is showing has to be read before the flag changes, because LinesWidget depends on
  // LinesWanted.
  const bool before = LinesWidget() != nullptr;
  multiLine_ = Value;
  if (before != LinesWanted()) SwitchTextBox(before);
}

// Carries selection, modified flag and focus from one box to the other. The caller has already
// changed the mode, so FromLines tells which box was showing. The state is read first, then both
// bridges are detached, and they are attached again only when the new box is ready.
void TCustomEdit::SwitchTextBox(bool FromLines) {
  QLineEdit* line = LineWidget();
  // The state as the box shown so far has it.
  int anchor = 0, caret = 0;
  bool modified = false;
  if (FromLines) {
    anchor = lines_->Anchor();
    caret = lines_->Caret();
    modified = lines_->document()->isModified();
  } else {
    caret = line->cursorPosition();
    // QLineEdit reports no anchor, so it is the end of the selection where the caret is not: with
    // 2 to 5 selected and the caret at 2, the anchor is 5.
    anchor = line->hasSelectedText() ? (line->selectionStart() == caret ? line->selectionEnd() : line->selectionStart())
                                     : caret;
    modified = line->isModified();
  }
  const bool focused = Focused();
  auto* lineBridge = dynamic_cast<ControlBridge*>(line);
  // The focus moving between the two widgets stays inside the edit: no focus notices.
  if (lineBridge != nullptr) lineBridge->Detach();
  if (lines_ != nullptr) lines_->Detach();
  const QString shown = ToQString(std::u16string_view(shownText_));
  if (!FromLines) {
    // The lines box is created at the first switch and kept, hidden, for later ones. The line
    // widget is its parent and deletes it.
    if (lines_ == nullptr) {
      lines_ = new QvEditLines(line);
      QObject::connect(lines_, &QPlainTextEdit::textChanged, [this, alive = LivenessToken()] {
        if (*alive && LinesWidget() != nullptr && !lines_->Setting()) SafeCall([this] { TakeWidgetText(); });
      });
    }
    lines_->setReadOnly(readOnly_);
    lines_->setAcceptDrops(line->acceptDrops());
    lines_->setFocusPolicy(line->focusPolicy());
    lines_->SetEditText(shown);
    ApplyLinesLook();
    lines_->show();
    line->setFocusProxy(lines_);
    // SetEditText clears the modified flag, so it is restored only after the text is in.
    lines_->document()->setModified(modified);
  } else {
    // The proxy goes first, or setFocus would lead straight back to the lines box. The focus moves
    // before the hide, as Qt would otherwise pass it on to some other widget.
    line->setFocusProxy(nullptr);
    if (focused) line->setFocus(Qt::OtherFocusReason);
    lines_->hide();
    line->setText(shown);
    line->setModified(modified);
  }
  // Setting the text has moved the caret, so the selection is restored after it.
  SetSel(anchor, caret);
  if (focused) Widget()->setFocus(Qt::OtherFocusReason);
  if (lineBridge != nullptr) lineBridge->Attach(this);
  // lines_ exists on both paths: either it was showing before or it was created above.
  lines_->Attach(this);
}

void TCustomEdit::SetWordWrap(bool Value) {
  wordWrap_ = Value;
  if (lines_ != nullptr) ApplyLinesLook();
}

// Needs lines_ to exist. It runs at each switch to the lines box, so settings changed in
// single-line mode are picked up then.
void TCustomEdit::ApplyLinesLook() {
  lines_->setGeometry(LineWidget()->rect());
  lines_->setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  lines_->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Read after the wrap mode is set and changed only in its alignment, so the wrapping survives
  // when the option is put back.
  QTextOption option = lines_->document()->defaultTextOption();
  option.setAlignment(alignment_ == taRightJustify ? Qt::AlignRight
                      : alignment_ == taCenter     ? Qt::AlignHCenter
                                                   : Qt::AlignLeft);
  lines_->document()->setDefaultTextOption(option);
  if (hasFormatRect_) {
    const TRect c = ClientRect();
    // The margins are the gaps between client area and format rectangle: a client of 200 by 100
    // and a rectangle of (4, 2, 190, 96) give 4, 2, 10 and 4. A rectangle reaching outside gives 0
    // on that side.
    lines_->SetTextMargins(std::max(0, formatRect_.Left - c.Left), std::max(0, formatRect_.Top - c.Top),
                           std::max(0, c.Right - formatRect_.Right), std::max(0, c.Bottom - formatRect_.Bottom));
  } else {
    lines_->SetTextMargins(2, 1, 2, 1);
  }
}

int TCustomEdit::LineCount() const {
  QvEditLines* lines = LinesWidget();
  return lines != nullptr ? lines->LineCount() : 1;
}

int TCustomEdit::LineIndex(int Line) const {
  QvEditLines* lines = LinesWidget();
  if (lines == nullptr) return Line <= 0 ? 0 : -1;
  if (Line < 0) Line = lines->LineFromPos(lines->textCursor().position());
  const int start = lines->LineStart(Line);
  return start < 0 ? -1 : lines->ToEdit(start);
}

int TCustomEdit::LineFromChar(int Index) const {
  QvEditLines* lines = LinesWidget();
  if (lines == nullptr) return 0;
  // A negative index stands for the caret; one past the end is clamped by ToBox and gives the last
  // line.
  const int box = Index < 0 ? lines->textCursor().position() : lines->ToBox(Index);
  return lines->LineFromPos(box);
}
