/*
 * Answers resolution queries from the device behind the canvas's painter, or from the primary
 * screen when the canvas is null.
 */
#include "platform/graphics/device_caps.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

int GetDeviceCaps(TCanvas* canvas, int index) {
  if (index != LOGPIXELSX && index != LOGPIXELSY) return 0;
  if (canvas != nullptr) {
    // Asking may begin painting on the surface, as Painter() does so when needed.
    QPainter* p = canvas->Painter();
    if (p == nullptr || p->device() == nullptr) return 0;
    return index == LOGPIXELSX ? p->device()->logicalDpiX() : p->device()->logicalDpiY();
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, the framework's own value stands in.
  if (screen == nullptr) return ScreenPixelsPerInch;
  return static_cast<int>(std::lround(index == LOGPIXELSX ? screen->logicalDotsPerInchX()
                                                          : screen->logicalDotsPerInchY()));
}
