// Painting a control, windowed or not, onto a canvas outside its own paint events (a parent that
// shows its children in a picture of its own).
#pragma once

class TCanvas;
class TControl;

// Paints the control and its children into the canvas with the control's top-left corner at
// (X, Y), whether it is shown or not.
void PaintControlTo(TControl& Control, TCanvas& Canvas, int X, int Y);
