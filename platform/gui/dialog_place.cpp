/*
 * Finds the main form afresh on each call, caching nothing, and places a box in three steps: pick
 * a screen, centre, then clamp.
 */
#include "platform/gui/dialog_place.h"

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <algorithm>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"

TCustomForm* OperatorForm() {
  // A main form of another class casts to null, so callers treat it as no form.
  return Application != nullptr ? dynamic_cast<TCustomForm*>(Application->MainForm()) : nullptr;
}

QWidget* OperatorWindow() {
  TCustomForm* form = OperatorForm();
  return form != nullptr ? form->Widget() : nullptr;
}

HWND OperatorWindowHandle(HWND Fallback) {
  TCustomForm* form = OperatorForm();
  return form != nullptr ? form->Handle() : Fallback;
}

QPoint CentredOnOperatorWindow(const QSize& Size) {
  TCustomForm* form = OperatorForm();
  // The form's outer bounds are its Left/Top/Width/Height, also while it is hidden.
  const QRect around = form != nullptr ? QRect(form->Left(), form->Top(), form->Width(), form->Height()) : QRect();
  // Null when the form's centre lies off every screen; the widget's own screen then stands in.
  QScreen* screen = form != nullptr ? QGuiApplication::screenAt(around.center()) : nullptr;
  if (screen == nullptr && form != nullptr) screen = form->Widget()->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), Size);
  QPoint p = (form != nullptr ? around : area).center() - QPoint(Size.width() / 2, Size.height() / 2);
  // QRect::right() is left + width - 1, hence the + 1: on an area 0 to 1919, a 400-wide box
  // centred at 1899 starts at 1699 and is pulled back to 1520. The outer max runs last, so a box
  // wider than the area keeps its left edge visible.
  p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - Size.width())));
  p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - Size.height())));
  return p;
}
