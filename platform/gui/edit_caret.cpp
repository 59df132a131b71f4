#include "platform/gui/edit_caret.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

#include "platform/gui/stdctrls.h"

namespace {

// The application's look with a caret of no width.
class NoCaretStyle : public QProxyStyle {
public:
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
    if (Metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

constexpr const char* kHiddenProperty = "qvCaretHidden";

// Gives the line box its own look back when the focus leaves it, then goes.
class CaretRestore : public QObject {
public:
  CaretRestore(QLineEdit* Box, QStyle* Hidden) : QObject(Box), box_(Box), hidden_(Hidden) {
    Box->installEventFilter(this);
  }
  ~CaretRestore() override { delete hidden_; }

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::FocusOut) return false;
    if (!box_.isNull()) {
      box_->removeEventFilter(this);
      box_->setStyle(nullptr);
      box_->setProperty(kHiddenProperty, false);
    }
    deleteLater();
    return false;
  }

private:
  QPointer<QLineEdit> box_;
  QStyle* hidden_;
};

}  // namespace

void HideCaret(TCustomEdit& Edit) {
  QLineEdit* box = Edit.LineWidget();
  if (box == nullptr || box->property(kHiddenProperty).toBool()) return;
  auto* style = new NoCaretStyle();
  box->setStyle(style);
  box->setProperty(kHiddenProperty, true);
  new CaretRestore(box, style);
}

bool CaretHidden(const TCustomEdit& Edit) {
  QLineEdit* box = Edit.LineWidget();
  return box != nullptr && box->property(kHiddenProperty).toBool();
}
