/*
 * Keeps the program's numbered cursors in one process-wide table that a mutex guards.
 * SetCustomCursor turns a picture into a Qt cursor and stores it; the other functions find it
 * through CustomQtCursor. QtCursor looks in that table before it falls back to Qt's built-in
 * shapes, with the arrow for a number it does not know.
 */
#include "platform/gui/custom_cursors.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <map>
#include <mutex>

#include "platform/graphics/bitmap.h"

namespace {

struct Table {
  std::mutex lock;
  std::map<TCursor, QCursor> cursors;
};

Table& Cursors() {
  static Table table;
  return table;
}

}  // namespace

void SetCustomCursor(TCursor Number, const TBitmap& Image, TColor TransparentColor, int HotX, int HotY) {
  if (Number <= 0 || Image.Width() <= 0 || Image.Height() <= 0) return;
  QImage picture = Image.Image().convertToFormat(QImage::Format_ARGB32);
  const std::uint32_t rgb = ColorToRGB(TransparentColor);
  // ColorToRGB has red in the low byte while QRgb has it in the third: 0xFF8000 is red 0x00, green
  // 0x80, blue 0xFF and becomes 0x0080FF.
  const QRgb clear = qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // The comparison leaves the alpha byte out. A match becomes fully transparent; another pixel
    // is forced opaque, whatever alpha the source had.
    for (int x = 0; x < picture.width(); ++x) row[x] = (row[x] & 0xFFFFFF) == (clear & 0xFFFFFF) ? 0 : (row[x] | 0xFF000000u);
  }
  const int hx = std::clamp(HotX, 0, picture.width() - 1), hy = std::clamp(HotY, 0, picture.height() - 1);
  Table& t = Cursors();
  std::lock_guard<std::mutex> guard(t.lock);
  // A known number is assigned in place, so a pointer handed out earlier stays valid and then
  // refers to the new picture.
  t.cursors.insert_or_assign(Number, QCursor(QPixmap::fromImage(picture), hx, hy));
}

bool HasCustomCursor(TCursor Number) { return CustomQtCursor(Number) != nullptr; }

TPoint CustomCursorHotSpot(TCursor Number) {
  const QCursor* c = CustomQtCursor(Number);
  if (c == nullptr) return {-1, -1};
  return {c->hotSpot().x(), c->hotSpot().y()};
}

const QCursor* CustomQtCursor(TCursor Number) {
  Table& t = Cursors();
  std::lock_guard<std::mutex> guard(t.lock);
  const auto it = t.cursors.find(Number);
  // Entries are never removed, so the pointer stays valid.
  return it == t.cursors.end() ? nullptr : &it->second;
}

QCursor QtCursor(TCursor c) {
  if (const QCursor* custom = CustomQtCursor(c)) return *custom;
  switch (c) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crNone: return Qt::BlankCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crSQLWait: return Qt::WaitCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}
