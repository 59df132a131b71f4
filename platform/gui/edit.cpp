// The single-line edit on a Qt line edit: typed characters, clipboard commands and text changes
// pass through the window procedure first.
#include "platform/gui/stdctrls.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <algorithm>

#include "platform/base/textconv.h"
#include "platform/gui/clipboard_keys.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/qt_controls.h"
#include "platform/kernel/application.h"
#include "platform/kernel/qtext.h"

namespace {

// The line edit whose context menu entries for the clipboard go through the control's window
// procedure, as the keys do.
class QvLineEdit : public QvWidget<QLineEdit> {
protected:
  // A committed input-method string arrives as one WM_CHAR per character, so the key handlers
  // see (and may drop) each of them; the composition in progress stays the widget's own.
  void inputMethodEvent(QInputMethodEvent* e) override {
    auto* edit = dynamic_cast<TCustomEdit*>(Control());
    if (edit == nullptr || e->commitString().isEmpty()) {
      QLineEdit::inputMethodEvent(e);
      return;
    }
    const QString commit = e->commitString();
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    rest.setCommitString(QString(), e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&rest);
    const std::shared_ptr<const bool> alive = edit->LivenessToken();
    for (const QChar c : commit) {
      if (!*alive) return;
      const int cp1252 = CodePointToCp1252(c.unicode());
      if (cp1252 < 0 && edit->WantsWideChars()) {
        char16_t wide = c.unicode();
        edit->DispatchWideKeyPress(wide);
      } else {
        char ch = cp1252 < 0 ? '?' : static_cast<char>(cp1252);
        edit->DispatchKeyPress(ch);
      }
    }
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    auto* edit = dynamic_cast<TCustomEdit*>(Control());
    if (edit == nullptr) {
      QLineEdit::contextMenuEvent(e);
      return;
    }
    QPointer<QMenu> menu = createStandardContextMenu();
    const std::shared_ptr<const bool> alive = edit->LivenessToken();
    // The standard menu lists undo, redo, cut, copy, paste, delete and select all (separators
    // aside); the clipboard entries are sent to the control instead.
    const struct {
      const char* name;
      UINT msg;
    } routes[] = {{"edit-undo", WM_UNDO}, {"edit-redo", 0},      {"edit-cut", WM_CUT},        {"edit-copy", WM_COPY},
                  {"edit-paste", WM_PASTE}, {"edit-delete", WM_CLEAR}, {"select-all", 0}};
    QList<QAction*> entries;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) entries.push_back(action);
    if (entries.size() == static_cast<qsizetype>(std::size(routes))) {
      for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* action = entries[i];
        action->setObjectName(QLatin1String(routes[i].name));
        const UINT msg = routes[i].msg;
        if (msg == 0) continue;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, [edit, alive, msg] {
          if (*alive) SafeCall([&] { edit->Perform(msg); });
        });
      }
    }
    menu->exec(e->globalPos());
    delete menu;
  }
};

}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner, new QvLineEdit()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
  auto* edit = LineWidget();
  QObject::connect(edit, &QLineEdit::textEdited, [this](const QString&) { SafeCall([this] { TakeWidgetText(); }); });
}

TCustomEdit::~TCustomEdit() { delete balloon_; }

QLineEdit* TCustomEdit::LineWidget() const { return static_cast<QLineEdit*>(Widget()); }

bool TCustomEdit::LeftButtonDown() { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }

void TCustomEdit::TakeWidgetText() {
  auto* edit = LineWidget();
  const QString text = edit->text();
  QString t = text;
  if (charCase_ == ecUpperCase) t = t.toUpper();
  if (charCase_ == ecLowerCase) t = t.toLower();
  if (t != text) {
    const int pos = edit->cursorPosition();
    const bool modified = edit->isModified();
    edit->setText(t);
    edit->setCursorPosition(pos);
    edit->setModified(modified);
  }
  fromWidget_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{fromWidget_};
  const std::u16string wide = FromQStringWide(t);
  if (wide == shownText_) return;
  shownText_ = wide;
  const std::string ansi = FromQString(t);
  // Wide characters outside Windows-1252 leave the 8-bit text alike ("?"): the change is
  // reported all the same.
  if (ansi == Caption()) TextChanged();
  else SetCaption(ansi);
}

std::u16string TCustomEdit::WidgetText() const { return FromQStringWide(LineWidget()->text()); }

void TCustomEdit::SetWidgetText(const std::u16string& Value) {
  LineWidget()->setText(ToQString(std::u16string_view(Value)));
  TakeWidgetText();
}

void TCustomEdit::InsertTypedChar(char16_t Char) {
  if (readOnly_) return;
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
  switch (Message.Msg) {
    case WM_CHAR: {
      TWinControl::WndProc(Message);
      const auto ch = static_cast<char16_t>(Message.WParam & 0xFFFF);
      if (ch == 8 || ch >= 32) {
        InsertTypedChar(ch);
        // Taken: the window system must not insert the key's own text as well.
        Message.WParam = 0;
        Message.Result = 1;
      }
      return;
    }
    case WM_PASTE:
      if (!readOnly_) {
        edit->paste();
        TakeWidgetText();
      }
      return;
    case WM_CUT:
      if (!readOnly_ && passwordChar_ == '\0') {
        edit->cut();
        TakeWidgetText();
      }
      return;
    case WM_COPY:
      if (passwordChar_ == '\0') edit->copy();
      return;
    case WM_CLEAR:
      if (!readOnly_ && edit->hasSelectedText()) {
        edit->del();
        TakeWidgetText();
      }
      return;
    case WM_UNDO:
      if (!readOnly_) {
        edit->undo();
        TakeWidgetText();
      }
      return;
    case CM_ENTER:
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
      Message.Result = p.X < 0 ? -1
                               : static_cast<LRESULT>((static_cast<std::uint32_t>(p.Y) << 16) |
                                                      (static_cast<std::uint32_t>(p.X) & 0xFFFF));
      return;
    }
    case EM_CHARFROMPOS:
      Message.Result = CharFromPos({static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                                    static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF)});
      return;
    default:
      TWinControl::WndProc(Message);
  }
}

void TCustomEdit::TextChanged() {
  auto* edit = LineWidget();
  if (!fromWidget_) {
    const QString text = ToQString(Caption());
    if (edit->text() != text) edit->setText(text);
    edit->setModified(false);
    shownText_ = FromQStringWide(text);
  }
  TWinControl::TextChanged();
  if (TWinControl* parent = Parent())
    parent->Perform(WM_COMMAND, MakeWParam(0, EN_CHANGE), static_cast<LPARAM>(Handle()));
  if (OnChange) SafeCall([this] { OnChange(this); });
}

bool TCustomEdit::Modified() const { return LineWidget()->isModified(); }

void TCustomEdit::SetModified(bool Value) { LineWidget()->setModified(Value); }

bool TCustomEdit::CanUndo() const { return LineWidget()->isUndoAvailable(); }

void TCustomEdit::SetMaxLength(int Value) {
  maxLength_ = Value < 0 ? 0 : Value;
  LineWidget()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TCustomEdit::SetReadOnly(bool Value) {
  readOnly_ = Value;
  LineWidget()->setReadOnly(Value);
}

void TCustomEdit::SetPasswordChar(char Value) {
  passwordChar_ = Value;
  LineWidget()->setEchoMode(Value != '\0' ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  charCase_ = Value;
  if (Value == ecUpperCase) SetCaption(FromQString(ToQString(Caption()).toUpper()));
  if (Value == ecLowerCase) SetCaption(FromQString(ToQString(Caption()).toLower()));
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  borderStyle_ = Value;
  LineWidget()->setFrame(Value != bsNone);
}

void TCustomEdit::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  const Qt::Alignment h = Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  LineWidget()->setAlignment(h | Qt::AlignVCenter);
}

int TCustomEdit::SelStart() const {
  auto* edit = LineWidget();
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TCustomEdit::SetSelStart(int Value) {
  auto* edit = LineWidget();
  edit->setCursorPosition(std::clamp(Value, 0, static_cast<int>(edit->text().size())));
}

int TCustomEdit::SelLength() const { return static_cast<int>(LineWidget()->selectionLength()); }

void TCustomEdit::SetSelLength(int Value) {
  const int start = SelStart();
  const int len = static_cast<int>(LineWidget()->text().size());
  SetSel(start, std::clamp(start + Value, 0, len));
}

std::string TCustomEdit::SelText() const { return FromQString(LineWidget()->selectedText()); }

void TCustomEdit::SetSelText(const std::string& Value) {
  LineWidget()->insert(ToQString(Value));
  TakeWidgetText();
}

void TCustomEdit::SetSel(int Anchor, int Caret) {
  auto* edit = LineWidget();
  const int len = static_cast<int>(edit->text().size());
  Anchor = std::clamp(Anchor, 0, len);
  Caret = std::clamp(Caret, 0, len);
  if (Anchor == Caret) edit->setCursorPosition(Caret);
  else edit->setSelection(Anchor, Caret - Anchor);
}

int TCustomEdit::CaretPos() const { return LineWidget()->cursorPosition(); }

void TCustomEdit::SelectAll() { LineWidget()->selectAll(); }

void TCustomEdit::ClearSelection() { Perform(WM_CLEAR); }

int TCustomEdit::CharFromPos(TPoint P) { return LineWidget()->cursorPositionAt(QPoint(P.X, P.Y)); }

TPoint TCustomEdit::PosFromChar(int Index) {
  auto* edit = LineWidget();
  if (Index < 0 || Index >= edit->text().size()) return {-1, -1};
  // The caret's rectangle with the caret before that character.
  const int saved = edit->cursorPosition();
  const int selStart = edit->selectionStart();
  const int selLen = static_cast<int>(edit->selectionLength());
  const bool caretAtStart = selLen > 0 && saved == selStart;
  edit->setCursorPosition(Index);
  const QRect r = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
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
  if (!hasFormatRect_) return;
  const TRect c = ClientRect();
  LineWidget()->setTextMargins(std::max(0, formatRect_.Left - c.Left), std::max(0, formatRect_.Top - c.Top),
                             std::max(0, c.Right - formatRect_.Right), std::max(0, c.Bottom - formatRect_.Bottom));
}

void TCustomEdit::Resize() {
  ApplyFormatRect();
  TWinControl::Resize();
}

void TCustomEdit::ShowBalloonTip(const std::string& Title, const std::string& Text, int Icon) {
  if (balloon_ == nullptr) balloon_ = new TBalloonTip();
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
  ApplyPalette();
  TWinControl::FontChanged();
}

void TCustomEdit::AssignProperties(const TControl& Source) {
  TWinControl::AssignProperties(Source);
  if (auto* e = dynamic_cast<const TCustomEdit*>(&Source)) {
    SetMaxLength(e->maxLength_);
    SetReadOnly(e->readOnly_);
    SetPasswordChar(e->passwordChar_);
    SetCharCase(e->charCase_);
    SetBorderStyle(e->borderStyle_);
    SetAlignment(e->alignment_);
    autoSelect_ = e->autoSelect_;
    OnChange = e->OnChange;
  }
}
