// Double-buffered painting (stands in for the memory device context a double-buffered control
// paints into, copied to the window in one step): the control paints into a picture of its
// size, which then goes onto the window at once.
#pragma once

#include <functional>

class QPainter;

// Runs Paint on a painter over a picture of Width x Height and copies the picture through
// Target. Only the part Target may paint (its clip) is painted and copied.
void PaintDoubleBuffered(QPainter& Target, int Width, int Height, const std::function<void(QPainter&)>& Paint);
