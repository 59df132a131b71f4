/*
 * Renders a control's Qt widget through the canvas's own QPainter, restoring the painter's state
 * afterwards; without a painter or widget nothing is drawn.
 */
#include "platform/gui/control_paint.h"

#include <QPainter>
#include <QWidget>

#include "platform/graphics/canvas.h"
#include "platform/gui/controls.h"

void PaintControlTo(TControl& Control, TCanvas& Canvas, int X, int Y) {
  QPainter* painter = Canvas.Painter();
  QWidget* widget = Control.Widget();
  if (painter == nullptr || widget == nullptr) return;
  painter->save();
  widget->render(painter, QPoint(X, Y));
  painter->restore();
}
