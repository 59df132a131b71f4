// Pictures of the program's speed buttons, drawn with the canvas on a 16-unit design grid that is
// scaled to the square the button gives (32 pixels on a screen of twice the density get a drawing
// of their own, not an enlarged one). The digital clock's glyph is a flat display strip above its
// "hh" caption.
#pragma once

#include "platform/graphics/canvas.h"

class TSpeedButton;

enum class TButtonGlyph {
  ClearScreen,
  Picture,
  DigitalClock,
  AnalogClock,
  IPCamera,
  ShowDisplay,
  Configuration,
  PageLeft,
  PageRight,
  Exit,
  BackgroundClock,
  BackgroundFootball,
  BackgroundAmericanFootball,
  BackgroundTextList,
  Video,
  Send,
  Competition,
  SecondScreen,
};

// Draws the glyph into Area (the canvas' own pixels).
void PaintButtonGlyph(TButtonGlyph Glyph, TCanvas& Canvas, const TRect& Area);

// Gives the button the glyph: drawn at paint time, at the screen's pixel density.
void SetButtonGlyph(TSpeedButton* Button, TButtonGlyph Glyph);
