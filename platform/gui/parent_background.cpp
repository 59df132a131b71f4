/*
 * Renders the parent widget's own surface under a control into an image and hands it to a bitmap;
 * each early return leaves the bitmap untouched.
 */
#include "platform/gui/parent_background.h"

#include <QImage>
#include <QWidget>

#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"

bool GrabParentBackground(const TControl* Control, TBitmap& Into) {
  if (Control == nullptr || Control->Parent() == nullptr || Control->Width() <= 0 || Control->Height() <= 0)
    return false;
  QWidget* parent = Control->Widget()->parentWidget();
  if (parent == nullptr) return false;
  QImage image(Control->Width(), Control->Height(), QImage::Format_RGB32);
  image.fill(Qt::black);
  const QRect area(Control->Widget()->geometry());
  // Without the DrawChildren flag the control itself stays out of the picture. For a control at
  // (20, 10), the parent's pixel (20, 10) lands at (0, 0).
  parent->render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
  Into.SetImage(image);
  return true;
}
