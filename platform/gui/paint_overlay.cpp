/*
 * Lays a transparent child widget over a control's widget and lets a callback paint it. The child
 * filters its parent's events to keep the same size and stay on top. Either side may go first: the
 * owning object deletes the child, or forgets it when the child's destruction is signalled.
 */
#include "platform/gui/paint_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "platform/gui/controls.h"
#include "platform/kernel/application.h"

namespace {

class OverlayWidget : public QWidget {
public:
  OverlayWidget(QWidget* parent, std::function<void(TCanvas&)> paint) : QWidget(parent), paint_(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFocusPolicy(Qt::NoFocus);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
    show();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == parentWidget()) {
      if (e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
      // A child added later is stacked above this layer and would cover the picture, so the layer
      // moves back to the top.
      if (e->type() == QEvent::ChildAdded) raise();
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    TCanvas canvas;
    canvas.BindPainter(&painter, width(), height());
    SafeCall([&] { paint_(canvas); });
    canvas.BindPainter(nullptr, 0, 0);
  }

private:
  std::function<void(TCanvas&)> paint_;
};

}  // namespace

TPaintOverlay::TPaintOverlay(TControl* Control, std::function<void(TCanvas& Canvas)> Paint)
    : widget_(new OverlayWidget(Control->Widget(), std::move(Paint))) {
  // The control's window may go first and take the layer with it.
  QObject::connect(widget_, &QObject::destroyed, [this] { widget_ = nullptr; });
}

TPaintOverlay::~TPaintOverlay() {
  QWidget* w = widget_;
  widget_ = nullptr;
  if (w != nullptr) {
    // The connected lambda writes to this object, so it is cut off before the delete emits the
    // signal.
    QObject::disconnect(w, &QObject::destroyed, nullptr, nullptr);
    delete w;
  }
}

void TPaintOverlay::Invalidate() {
  if (widget_ != nullptr) widget_->update();
}
