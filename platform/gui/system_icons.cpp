/*
 * Chooses an icon from Qt's file icon provider by the form of the path string and paints it on a
 * canvas, doing nothing while the canvas has no painter.
 */
#include "platform/gui/system_icons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>

#include "platform/kernel/qtext.h"

int SystemIconSize(bool Large) { return Large ? 32 : 16; }

void DrawSystemIcon(TCanvas& Canvas, int X, int Y, const std::string& Path, bool Large, int Size) {
  QPainter* p = Canvas.Painter();
  if (p == nullptr) return;
  if (Size <= 0) Size = SystemIconSize(Large);
  static QFileIconProvider provider;
  QIcon icon;
  // Digits alone count as a number before the disk is consulted; an empty path does not.
  bool number = !Path.empty();
  for (char c : Path)
    if (c < '0' || c > '9') number = false;
  const QString path = ToQString(Path);
  if (number) {
    icon = provider.icon(Path == "1" ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
  } else if (QFileInfo::exists(path)) {
    icon = provider.icon(QFileInfo(path));
  } else {
    icon = provider.icon(QAbstractFileIconProvider::File);
  }
  if (icon.isNull()) icon = provider.icon(QAbstractFileIconProvider::File);
  // QIcon may return a smaller pixmap than requested, so scaling enforces the exact square.
  p->drawPixmap(X, Y, icon.pixmap(Size, Size).scaled(Size, Size));
}
