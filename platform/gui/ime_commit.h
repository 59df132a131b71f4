// A widget whose committed input-method text reaches its control as typed characters: one
// WM_CHAR per character, so the key handlers see (and may drop) each of them; a character outside
// Windows-1252 goes to a control that takes wide characters as it is (else as '?'). The
// composition in progress stays the widget's own. Included only by the controls' sources.
#pragma once

#include <QInputMethodEvent>

#include <memory>

#include "platform/base/textconv.h"
#include "platform/gui/controls.h"
#include "platform/gui/qt/widget_bridge.h"

template <class Base>
class QvImeCommits : public QvWidget<Base> {
protected:
  void inputMethodEvent(QInputMethodEvent* e) override {
    auto* control = dynamic_cast<TWinControl*>(this->Control());
    if (control == nullptr || e->commitString().isEmpty()) {
      Base::inputMethodEvent(e);
      return;
    }
    const QString commit = e->commitString();
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    rest.setCommitString(QString(), e->replacementStart(), e->replacementLength());
    Base::inputMethodEvent(&rest);
    const std::shared_ptr<const bool> alive = control->LivenessToken();
    for (const QChar c : commit) {
      if (!*alive) return;
      const int cp1252 = CodePointToCp1252(c.unicode());
      if (cp1252 < 0 && control->WantsWideChars()) {
        char16_t wide = c.unicode();
        control->DispatchWideKeyPress(wide);
      } else {
        char ch = cp1252 < 0 ? '?' : static_cast<char>(cp1252);
        control->DispatchKeyPress(ch);
      }
    }
  }
};
