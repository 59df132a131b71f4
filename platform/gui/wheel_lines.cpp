#include "platform/gui/wheel_lines.h"

#include <QGuiApplication>
#include <QStyleHints>

int SystemWheelScrollLines() {
  constexpr int kFallback = 3;
  if (!qGuiApp) return kFallback;
  const int lines = QGuiApplication::styleHints()->wheelScrollLines();
  // Qt reports a page-wise setting as a very large number of lines.
  if (lines >= 10000) return -1;
  return lines > 0 ? lines : kFallback;
}
