#include "platform/gui/layered_window.h"

#include <cstring>
#include <map>

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>

namespace {
// Kept on the widget: the picture and opacity, painted in place of the control's own paint.
class LayeredPainter : public QObject {
public:
  explicit LayeredPainter(QWidget* W) : QObject(W) {}
  QImage Picture;
  std::uint8_t Opacity = 255;

protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (E->type() != QEvent::Paint) return false;
    auto* w = static_cast<QWidget*>(Watched);
    QPainter p(w);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(w->rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(Opacity / 255.0);
    if (!Picture.isNull()) p.drawImage(0, 0, Picture);
    return true;
  }
};

// The painter among the widget's children. It has no meta-object of its own, so a search by
// class name would take any child object for it.
LayeredPainter* PainterOf(const TWinControl* Control) {
  QWidget* w = Control ? Control->Widget() : nullptr;
  if (!w) return nullptr;
  for (QObject* child : w->children())
    if (auto* painter = dynamic_cast<LayeredPainter*>(child)) return painter;
  return nullptr;
}
}  // namespace

void MakeLayeredPopup(TWinControl* Control) {
  QWidget* w = Control ? Control->Widget() : nullptr;
  if (!w || PainterOf(Control)) return;
  const bool shown = w->isVisible();
  w->setParent(nullptr);
  // A tool-tip window: above the others, kept out of the task bar, and never activated on any
  // platform (a plain tool window takes the activation where the platform ignores the hint).
  w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                    Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
  w->setAttribute(Qt::WA_TranslucentBackground, true);
  w->setAttribute(Qt::WA_ShowWithoutActivating, true);
  w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  w->setFocusPolicy(Qt::NoFocus);
  auto* painter = new LayeredPainter(w);
  w->installEventFilter(painter);
  if (shown) w->show();
}

bool UpdateLayeredPicture(TWinControl* Control, const TBitmap& Picture, TPoint ScreenPos, std::uint8_t Opacity) {
  LayeredPainter* lp = PainterOf(Control);
  if (!lp) return false;
  QWidget* w = Control->Widget();
  // The 32-bit pixels carry their alpha in the top byte, already multiplied into the colours.
  lp->Picture = Picture.Image().copy();
  lp->Picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  lp->Opacity = Opacity;
  w->setGeometry(ScreenPos.X, ScreenPos.Y, Picture.Width(), Picture.Height());
  w->update();
  return true;
}

TLayeredState LayeredState(const TWinControl* Control) {
  TLayeredState s;
  const LayeredPainter* lp = PainterOf(Control);
  if (!lp) return s;
  const QWidget* w = Control->Widget();
  const Qt::WindowFlags f = w->windowFlags();
  s.Layered = w->testAttribute(Qt::WA_TranslucentBackground);
  s.ClickThrough = (f & Qt::WindowTransparentForInput) && w->testAttribute(Qt::WA_TransparentForMouseEvents);
  s.NoActivate = (f & Qt::WindowDoesNotAcceptFocus) && w->testAttribute(Qt::WA_ShowWithoutActivating);
  s.TopMost = (f & Qt::WindowStaysOnTopHint) != 0;
  const Qt::WindowFlags type = f & Qt::WindowType_Mask;
  s.ToolWindow = type == Qt::Tool || type == Qt::ToolTip;
  s.Opacity = lp->Opacity;
  return s;
}

TBitmap LayeredPicture(const TWinControl* Control) {
  TBitmap b;
  const LayeredPainter* lp = PainterOf(Control);
  if (!lp || lp->Picture.isNull()) return b;
  b.SetSize(lp->Picture.width(), lp->Picture.height());
  for (int y = 0; y < lp->Picture.height(); ++y)
    std::memcpy(b.ScanLine(y), lp->Picture.constScanLine(y), static_cast<std::size_t>(lp->Picture.width()) * 4);
  return b;
}

namespace {
std::map<HWND, std::function<void(std::uint8_t)>>& OpacitySetters() {
  static std::map<HWND, std::function<void(std::uint8_t)>> setters;
  return setters;
}
}  // namespace

void RegisterWindowOpacity(HWND Window, std::function<void(std::uint8_t)> SetOpacity) {
  if (Window != 0) OpacitySetters()[Window] = std::move(SetOpacity);
}

void UnregisterWindowOpacity(HWND Window) { OpacitySetters().erase(Window); }

bool SetWindowOpacity(HWND Window, std::uint8_t Alpha) {
  const auto it = OpacitySetters().find(Window);
  if (it == OpacitySetters().end() || !it->second) return false;
  it->second(Alpha);
  return true;
}
