/*
 * Keeps a control's region as the mask of its Qt widget and can turn that widget into a frameless
 * top-level window. The mask is the only record of the region, so the hit test reads back what the
 * setter stored.
 */
#include "platform/gui/window_region.h"

#include "platform/gui/controls.h"

#include <QPolygon>
#include <QRegion>
#include <QWidget>

void SetWindowPolygonRegion(TControl* Control, const TPoint* Points, int Count, bool Redraw) {
  QWidget* w = Control->Widget();
  if (Count < 3 || !Points) {
    w->clearMask();
  } else {
    QPolygon polygon;
    for (int i = 0; i < Count; ++i) polygon << QPoint(Points[i].X, Points[i].Y);
    w->setMask(QRegion(polygon, Qt::WindingFill));
  }
  if (Redraw) w->update();
}

bool WindowRegionContains(const TControl* Control, int X, int Y) {
  const QRegion mask = Control->Widget()->mask();
  return mask.isEmpty() || mask.contains(QPoint(X, Y));
}

void MakePopupWindow(TControl* Control) {
  QWidget* w = Control->Widget();
  const bool visible = w->isVisible();
  // Qt hides a widget when its window flags change, hence the visibility read beforehand and the
  // show() at the end.
  w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setGeometry(Control->Left(), Control->Top(), Control->Width(), Control->Height());
  if (visible) w->show();
}

bool IsPopupWindow(const TControl* Control) { return Control->Widget()->isWindow(); }
