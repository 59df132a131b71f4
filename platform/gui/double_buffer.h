// Double-buffered painting (stands in for the memory device context a double-buffered control
// paints into, copied to the window in one step): the control paints into a picture of its
// size, which then goes onto the window at once. A control may also keep that picture: a window
// whose drawing is suspended does not paint and keeps showing its pixels, which the kept picture
// gives back when the window system asks for a paint meanwhile.
#pragma once

#include <QImage>
#include <QRegion>

#include <functional>

class QPainter;

// Runs Paint on a painter over a picture of Width x Height and copies the picture through
// Target. Only the part Target may paint (its clip, else the area of the running paint) is
// painted and copied. Opaque: Paint covers all of that part with opaque colours.
void PaintDoubleBuffered(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint,
                         bool Opaque = false);

// The picture of what a control showed last. Each paint goes through it: the part being painted
// is painted anew, the rest keeps what earlier paints left. Show copies it unchanged.
class TKeptPicture {
public:
  void Paint(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint,
             bool Opaque = false);
  // Copies the kept picture where Target may paint; nothing where no paint ever went (nor at all
  // before the first paint). The area stays owed a paint until a Paint covers it.
  void Show(QPainter& Target);
  bool Empty() const { return picture_.isNull(); }
  // The area shown while a paint was held back and not painted since (window coordinates); Take
  // empties it.
  QRegion TakeOwed();

private:
  QImage picture_;
  QRegion owed_;
};
