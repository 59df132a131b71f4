// The picture a double-buffered control paints into before it reaches the window.
#include "platform/gui/double_buffer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

void PaintDoubleBuffered(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint) {
  if (Width <= 0 || Height <= 0) return;
  const qreal ratio = Target.device() != nullptr ? Target.device()->devicePixelRatioF() : 1.0;
  QImage picture(static_cast<int>(Width * ratio + 0.5), static_cast<int>(Height * ratio + 0.5),
                 QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  const QRect area = Target.hasClipping() ? Target.clipBoundingRect().toAlignedRect() : QRect(0, 0, Width, Height);
  {
    QPainter painter(&picture);
    painter.setClipRect(area);
    Paint(painter);
  }
  Target.drawImage(area.topLeft(), picture, QRectF(area.topLeft() * ratio, area.size() * ratio));
}
