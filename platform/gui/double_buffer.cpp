// The picture a double-buffered control paints into before it reaches the window, and the
// picture a control keeps of what it showed.
#include "platform/gui/double_buffer.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include "platform/gui/qt/paint_area.h"

namespace {

qreal PixelRatio(const QPainter& Target) {
  return Target.device() != nullptr ? Target.device()->devicePixelRatioF() : 1.0;
}

// The part of Width x Height the paint on Target covers: Target's clip, else the area the window
// system asked to paint, else all.
QRect PaintedArea(const QPainter& Target, int Width, int Height) {
  const QRect all(0, 0, Width, Height);
  if (Target.hasClipping()) return Target.clipBoundingRect().toAlignedRect() & all;
  const TRect asked = CurrentPaintArea();
  if (asked.Right > asked.Left && asked.Bottom > asked.Top)
    return QRect(asked.Left, asked.Top, asked.Right - asked.Left, asked.Bottom - asked.Top) & all;
  return all;
}

void CopyArea(QPainter& Target, const QImage& Picture, const QRect& Area) {
  if (Area.isEmpty()) return;
  const qreal ratio = Picture.devicePixelRatio();
  Target.drawImage(Area.topLeft(), Picture, QRectF(QPointF(Area.topLeft()) * ratio, QSizeF(Area.size()) * ratio));
}

}  // namespace

void PaintDoubleBuffered(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint,
                         bool Opaque) {
  TKeptPicture picture;
  picture.Paint(Target, Width, Height, Paint, Opaque);
}

void TKeptPicture::Fit(int Width, int Height, qreal Ratio, bool Opaque) {
  const QSize size(static_cast<int>(Width * Ratio + 0.5), static_cast<int>(Height * Ratio + 0.5));
  // An opaque paint needs no alpha: the picture then goes onto the window as a plain copy.
  const QImage::Format format = Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  if (picture_.size() == size && picture_.devicePixelRatio() == Ratio && picture_.format() == format) return;
  // A new size keeps what the old picture showed where it still lies.
  QImage resized(size, format);
  resized.setDevicePixelRatio(Ratio);
  resized.fill(Qt::transparent);
  if (!picture_.isNull() && picture_.devicePixelRatio() == Ratio) {
    QPainter copy(&resized);
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    copy.drawImage(QPointF(0, 0), picture_);
  }
  picture_ = std::move(resized);
}

void TKeptPicture::Take(int Width, int Height, qreal Ratio, const std::function<void(QPainter&)>& Paint, bool Opaque) {
  owed_ = QRegion();
  if (Width <= 0 || Height <= 0) {
    picture_ = QImage();
    return;
  }
  Fit(Width, Height, Ratio, Opaque);
  if (!Opaque) picture_.fill(Qt::transparent);
  QPainter painter(&picture_);
  Paint(painter);
}

void TKeptPicture::Paint(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint,
                         bool Opaque) {
  if (Width <= 0 || Height <= 0) return;
  const qreal ratio = PixelRatio(Target);
  Fit(Width, Height, ratio, Opaque);
  const QRect area = PaintedArea(Target, Width, Height);
  if (area.isEmpty()) return;
  owed_ -= area;
  {
    // The area bounds the paint as the window system bounds a window's paint: the painter's own
    // clip stays free for the control's code (its canvas sets and clears it).
    QPaintEngine* engine = picture_.paintEngine();
    engine->setSystemClip(QTransform::fromScale(ratio, ratio).map(QRegion(area)));
    QPainter painter(&picture_);
    if (!Opaque) {
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(area, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    Paint(painter);
    painter.end();
    engine->setSystemClip(QRegion());
  }
  CopyArea(Target, picture_, area);
}

void TKeptPicture::Show(QPainter& Target, int Width, int Height) {
  const QRect area = PaintedArea(Target, Width, Height);
  owed_ += area;
  if (picture_.isNull()) return;
  const qreal ratio = picture_.devicePixelRatio();
  const QRect kept(0, 0, static_cast<int>(picture_.width() / ratio), static_cast<int>(picture_.height() / ratio));
  CopyArea(Target, picture_, area & kept);
}

QRegion TKeptPicture::TakeOwed() {
  QRegion owed;
  owed.swap(owed_);
  return owed;
}
