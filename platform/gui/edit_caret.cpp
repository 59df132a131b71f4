#include "platform/gui/edit_caret.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

#include "platform/gui/stdctrls.h"

namespace {

// The box's own look (the program's style, unless the box was given another) with a caret of no
// width. The proxy owns its base, so it stands on a fresh instance of that style; without a base
// it would fall back to the desktop's default style instead of the one the program chose.
class NoCaretStyle : public QProxyStyle {
public:
  explicit NoCaretStyle(const QWidget* Box) : QProxyStyle(QStyleFactory::create(Box->style()->name())) {}
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
    if (Metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

constexpr const char* kHiddenProperty = "qvCaretHidden";

// Gives the line box its own look back when the focus leaves it, then goes.
class CaretRestore : public QObject {
public:
  CaretRestore(QLineEdit* Box, QStyle* Own, QStyle* Hidden) : QObject(Box), box_(Box), own_(Own), hidden_(Hidden) {
    Box->installEventFilter(this);
  }
  ~CaretRestore() override { delete hidden_; }

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::FocusOut) return false;
    if (!box_.isNull()) {
      box_->removeEventFilter(this);
      box_->setStyle(own_.data());  // its own style again, or the program's
      box_->setProperty(kHiddenProperty, false);
    }
    deleteLater();
    return false;
  }

private:
  QPointer<QLineEdit> box_;
  QPointer<QStyle> own_;
  QStyle* hidden_;
};

}  // namespace

void HideCaret(TCustomEdit& Edit) {
  QLineEdit* box = Edit.LineWidget();
  if (box == nullptr || box->property(kHiddenProperty).toBool()) return;
  QStyle* own = box->testAttribute(Qt::WA_SetStyle) ? box->style() : nullptr;
  auto* style = new NoCaretStyle(box);
  box->setStyle(style);
  box->setProperty(kHiddenProperty, true);
  new CaretRestore(box, own, style);
}

bool CaretHidden(const TCustomEdit& Edit) {
  QLineEdit* box = Edit.LineWidget();
  return box != nullptr && box->property(kHiddenProperty).toBool();
}
