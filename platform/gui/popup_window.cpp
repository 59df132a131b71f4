/*
 * Records which form owns which in a table and mirrors each link to Qt as a transient parent.
 * Ownership questions are answered from the table alone, so they work for forms without a window.
 * Small event filters relay wheel turns and resize a form by hand when the window system offers no
 * resize, and a focus-change connection tells a pop-up who took the activation.
 */
#include "platform/gui/popup_window.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <map>

#include "platform/gui/forms.h"

namespace {

// Never destroyed: forms that outlive main (freed by the exit handlers) still leave it.
std::map<const TCustomForm*, TCustomForm*>& Owners() {
  static auto* owners = new std::map<const TCustomForm*, TCustomForm*>;
  return *owners;
}

// Scans the screen's forms for the one whose native window is this one. Forms without a native
// window have a null handle and cannot match; a foreign window gives null.
TCustomForm* FormOfWindow(QWindow* Window) {
  if (Window == nullptr) return nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    QWidget* w = f->Widget();
    if (w != nullptr && w->windowHandle() == Window) return f;
  }
  return nullptr;
}

// Follows the mouse with the form's bottom-right corner until the left button is released.
class ResizeDrag : public QObject {
public:
  ResizeDrag(TCustomForm* Form) : form_(Form), widget_(Form->Widget()) {
    start_ = QCursor::pos();
    width_ = Form->Width();
    height_ = Form->Height();
    qApp->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The form may be freed in mid-drag. The guarded widget pointer reveals that, so the raw form
    // pointer is not used afterwards.
    if (widget_.isNull()) {
      deleteLater();
      return false;
    }
    if (e->type() == QEvent::MouseMove) {
      // The size comes from the total distance since the start, so rounding or skipped moves do
      // not add up. A 300 x 200 form with the pointer moved by (-350, 20) becomes 1 x 220.
      const QPoint d = QCursor::pos() - start_;
      form_->SetBounds(form_->Left(), form_->Top(), std::max(1, width_ + d.x()), std::max(1, height_ + d.y()));
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      // The object is deleted later from the event loop, so the filter is removed now to keep it
      // from swallowing further events.
      qApp->removeEventFilter(this);
      deleteLater();
      return true;
    }
    return false;
  }

private:
  TCustomForm* form_;
  QPointer<QWidget> widget_;
  QPoint start_;
  int width_ = 0, height_ = 0;
};

// Passes wheel turns of one widget tree to a handler.
class WheelRelay : public QObject {
public:
  // The widget is the relay's parent and deletes it, so nobody else has to keep or free it.
  WheelRelay(QWidget* Widget, std::function<void(bool)> Handler) : QObject(Widget), handler_(std::move(Handler)) {}

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
    // A negative angle is a turn towards the user, reported as true. Purely horizontal turns have
    // dy 0 and are skipped; the event itself goes on to the widget in either case.
    if (dy != 0 && handler_) handler_(dy < 0);
    return false;
  }

private:
  std::function<void(bool)> handler_;
};

}  // namespace

void RelayMouseWheel(TControl* Control, std::function<void(bool Down)> Handler) {
  QWidget* w = Control->Widget();
  if (w == nullptr) return;
  auto* relay = new WheelRelay(w, std::move(Handler));
  w->installEventFilter(relay);
}

void SetWindowOwner(TCustomForm* Form, TCustomForm* Owner) {
  if (Owner == nullptr) Owners().erase(Form);
  else Owners()[Form] = Owner;
  // Without the application (a form freed after it) there is no window left to tell.
  QWidget* w = QCoreApplication::instance() != nullptr ? Form->Widget() : nullptr;
  if (w == nullptr) return;
  if (Owner == nullptr) {
    // Letting go never makes a window: only one that exists loses its owner.
    if (w->windowHandle() != nullptr) w->windowHandle()->setTransientParent(nullptr);
    return;
  }
  // Asking for the id forces the native window into being; before that windowHandle() may be null
  // and there would be nothing to attach the owner to.
  w->winId();
  QWindow* ownerWindow = nullptr;
  if (Owner != nullptr && Owner->Widget() != nullptr) {
    Owner->Widget()->winId();
    ownerWindow = Owner->Widget()->windowHandle();
  }
  if (w->windowHandle() != nullptr) w->windowHandle()->setTransientParent(ownerWindow);
}

TCustomForm* WindowOwner(const TCustomForm* Form) {
  auto it = Owners().find(Form);
  return it == Owners().end() ? nullptr : it->second;
}

// The step limit ends the walk when owners form a ring, such as A owned by B and B by A. It also
// means that an owner more than 64 links up is not found.
bool IsOwnedBy(const TCustomForm* Window, const TCustomForm* Owner) {
  int guard = 0;
  for (const TCustomForm* f = WindowOwner(Window); f != nullptr && guard < 64; f = WindowOwner(f), ++guard)
    if (f == Owner) return true;
  return false;
}

void MakePopupWindow(TCustomForm* Popup, TCustomForm* Owner, bool Shadow) {
  Popup->SetBorderStyle(bsNone);
  Popup->SetWindowTopMost(true);
  QWidget* w = Popup->Widget();
  // The flag is set before the owner because SetWindowOwner, given an owner, creates the native
  // window.
  w->setWindowFlag(Qt::NoDropShadowWindowHint, !Shadow);
  SetWindowOwner(Popup, Owner);
}

struct TPopupActivationWatch::Impl {
  TCustomForm* popup;
  THandler handler;
  QMetaObject::Connection connection;
};

TPopupActivationWatch::TPopupActivationWatch(TCustomForm* Popup, THandler Handler)
    : impl_(new Impl{Popup, std::move(Handler), {}}) {
  // The lambda holds this object without a context object for Qt to watch, so the stored
  // connection must be cut in the destructor. Focus changes are dropped while the pop-up is hidden
  // or when its own window gains the focus.
  impl_->connection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [this](QWindow* now) {
    QWidget* w = impl_->popup->Widget();
    if (w == nullptr || !w->isVisible()) return;
    if (now != nullptr && now == w->windowHandle()) return;
    Deactivated(FormOfWindow(now));
  });
}

TPopupActivationWatch::~TPopupActivationWatch() {
  QObject::disconnect(impl_->connection);
  delete impl_;
}

void TPopupActivationWatch::Deactivated(TCustomForm* Activated) {
  if (impl_->handler) impl_->handler(Activated);
}

void StartWindowResize(TCustomForm* Form) {
  QWidget* w = Form->Widget();
  if (w == nullptr) return;
  if (QWindow* window = w->windowHandle(); window != nullptr && window->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
    return;
  // The drag object belongs to no one: it filters the whole application's events and deletes
  // itself at the button release or once the widget is gone.
  new ResizeDrag(Form);
}
