// Double-buffered painting (stands in for the memory device context a double-buffered control
// paints into, copied to the window in one step): the control paints into a picture of its
// size, which then goes onto the window at once. A control may also keep that picture: a window
// whose drawing is suspended does not paint and keeps showing its pixels, which the kept picture
// gives back when the window system asks for a paint meanwhile.
#pragma once

#include <QImage>

#include <functional>

class QPainter;

// Runs Paint on a painter over a picture of Width x Height and copies the picture through
// Target. Only the part Target may paint (its clip, else the area of the running paint) is
// painted and copied.
void PaintDoubleBuffered(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint);

// The picture of what a control showed last. Each paint goes through it: the part being painted
// is painted anew, the rest keeps what earlier paints left. Show copies it unchanged.
class TKeptPicture {
public:
  void Paint(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint);
  // Copies the kept picture where Target may paint; nothing where no paint ever went (nor at all
  // before the first paint).
  void Show(QPainter& Target) const;
  bool Empty() const { return picture_.isNull(); }

private:
  QImage picture_;
};
