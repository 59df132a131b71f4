// Double-buffered painting (stands in for the memory device context a double-buffered control
// paints into, copied to the window in one step): the control paints into a picture of its
// size, which then goes onto the window at once. A control may also keep a picture of itself: a
// window whose drawing is suspended does not paint and keeps showing its pixels, which the kept
// picture, taken when the suspension begins, gives back when the window system asks for a paint
// meanwhile.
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

// The picture of what a control shows. Take paints all of it at once; Paint paints the part being
// painted anew through it, the rest keeps what earlier paints left. Show copies it unchanged.
class TKeptPicture {
public:
  // Paints all of Width x Height (device pixel ratio Ratio) into the picture; nothing is owed.
  void Take(int Width, int Height, qreal Ratio, const std::function<void(QPainter&)>& Paint, bool Opaque = false);
  void Paint(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint,
             bool Opaque = false);
  // Copies the kept picture where Target may paint (of Width x Height); nothing where no paint
  // ever went (nor at all before the first paint). The area stays owed a paint until a Paint
  // covers it.
  void Show(QPainter& Target, int Width, int Height);
  bool Empty() const { return picture_.isNull(); }
  // The area shown while a paint was held back and not painted since (window coordinates); Take
  // empties it.
  QRegion TakeOwed();

private:
  // Makes the picture Width x Height at Ratio in the format an opaque or a transparent paint needs,
  // keeping what the old picture showed where it still lies.
  void Fit(int Width, int Height, qreal Ratio, bool Opaque);

  QImage picture_;
  QRegion owed_;
};
