#include "platform/gui/color_key.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "platform/graphics/qt_graphics.h"

namespace {

// Lives as a child of the form's window; finds its form's shape again after shows and resizes.
class ColorKeyFilter : public QObject {
public:
  ColorKeyFilter(QWidget* Window, TColor Key) : QObject(Window), window_(Window), key_(Key) {
    setObjectName(QStringLiteral("qv_color_key"));
    Window->installEventFilter(this);
  }
  ~ColorKeyFilter() override {
    if (window_ != nullptr) {
      window_->removeEventFilter(this);
      window_->clearMask();
    }
  }

  void SetKey(TColor Key) { key_ = Key; }

  void Update() {
    pending_ = false;
    if (window_ == nullptr || window_->width() <= 0 || window_->height() <= 0) return;
    // The content without the present shape, so that parts that were left out may show again.
    window_->clearMask();
    const QImage image = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb key = ToQColor(key_).rgb() | 0xFF000000u;
    // (Through the bitmap, the region comes out as the pixels that are not the key; the test of
    // the colour key checks which way round.)
    const QImage mask = image.createMaskFromColor(key, Qt::MaskInColor);
    QRegion region(QBitmap::fromImage(mask));
    // An all-key window keeps one pixel: an empty shape would mean no shape at all.
    if (region.isEmpty()) region = QRegion(0, 0, 1, 1);
    window_->setMask(region);
  }

  void Schedule() {
    if (pending_) return;
    pending_ = true;
    QPointer<ColorKeyFilter> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->Update();
    });
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == window_ && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show)) Schedule();
    return false;
  }

private:
  QPointer<QWidget> window_;
  TColor key_;
  bool pending_ = false;
};

ColorKeyFilter* FilterOf(TCustomForm* Form) {
  return Form->Widget()->findChild<ColorKeyFilter*>(QStringLiteral("qv_color_key"), Qt::FindDirectChildrenOnly);
}

}  // namespace

void SetColorKey(TCustomForm* Form, bool Enabled, TColor Key) {
  ColorKeyFilter* filter = FilterOf(Form);
  if (!Enabled) {
    delete filter;
    return;
  }
  if (filter == nullptr)
    filter = new ColorKeyFilter(Form->Widget(), Key);
  else
    filter->SetKey(Key);
  if (Form->Widget()->isVisible()) filter->Schedule();
}

bool ColorKeyEnabled(TCustomForm* Form) { return FilterOf(Form) != nullptr; }

void UpdateColorKey(TCustomForm* Form) {
  if (ColorKeyFilter* filter = FilterOf(Form)) filter->Update();
}

bool ColorKeyShows(TCustomForm* Form, int X, int Y) {
  if (FilterOf(Form) == nullptr) return true;
  const QRegion mask = Form->Widget()->mask();
  return mask.isEmpty() || mask.contains(QPoint(X, Y));
}

void SetFormOpacity(TCustomForm* Form, std::uint8_t Alpha) {
  if (Form != nullptr) Form->Widget()->setWindowOpacity(Alpha / 255.0);
}
