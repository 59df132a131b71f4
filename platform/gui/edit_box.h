// The widgets an edit shows its text in: the line widget of every edit, and the lines box a
// multi-line edit lays over it. Both pass committed input-method text (ime_commit.h) and their
// context menu's clipboard entries through the edit's window procedure. Included only by the
// edit's sources.
#pragma once

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include <iterator>
#include <memory>

#include "platform/base/textconv.h"
#include "platform/gui/ime_commit.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/application.h"

template <class Base>
class QvEditBox : public QvImeCommits<Base> {
protected:
  TCustomEdit* Edit() const { return dynamic_cast<TCustomEdit*>(this->Control()); }

  void contextMenuEvent(QContextMenuEvent* e) override {
    TCustomEdit* edit = Edit();
    if (edit == nullptr) {
      Base::contextMenuEvent(e);
      return;
    }
    QPointer<QMenu> menu = this->createStandardContextMenu();
    const std::shared_ptr<const bool> alive = edit->LivenessToken();
    // The standard menu lists undo, redo, cut, copy, paste, delete and select all (separators
    // aside); the clipboard entries are sent to the control instead.
    const struct {
      const char* name;
      UINT msg;
    } routes[] = {{"edit-undo", WM_UNDO},   {"edit-redo", 0},          {"edit-cut", WM_CUT}, {"edit-copy", WM_COPY},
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

// The line widget: the edit's own window.
class QvLineEdit : public QvEditBox<QLineEdit> {};

// The lines box of a multi-line edit: a child of the line widget covering it, its focus proxy
// while it shows. It carries the edit in the client role (focus and mouse, not geometry).
// Positions of the edit count each line break as two characters (CR LF), as the edit's text
// has them; the box's own positions count one.
class QvEditLines : public QvEditBox<QPlainTextEdit> {
public:
  explicit QvEditLines(QWidget* Parent);

  // The text with CR LF between lines, and setting it without a change report.
  QString EditText() const;
  void SetEditText(const QString& Text);
  bool Setting() const { return setting_; }

  int EditLength() const;
  int ToEdit(int BoxPos) const;
  int ToBox(int EditPos) const;
  int Anchor() const;
  int Caret() const;
  void SetSel(int Anchor, int Caret);

  // Text typed, pasted or dropped replaces the selection, cut to what the edit's limit leaves
  // room for (CR LF and lone CR or LF become line breaks).
  void InsertText(const QString& Text);

  // Lines as laid out at the box's width: a wrapped line counts once per row.
  int LineCount() const;
  int LineFromPos(int BoxPos) const;
  int LineStart(int Line) const;  // box position, -1 past the last line

  void SetTextMargins(int Left, int Top, int Right, int Bottom) { setViewportMargins(Left, Top, Right, Bottom); }

protected:
  bool viewportEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void insertFromMimeData(const QMimeData* Source) override;

private:
  bool setting_ = false;
};
