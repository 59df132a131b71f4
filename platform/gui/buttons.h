// Speed buttons: tool-bar buttons that draw themselves, with an optional glyph (a bitmap, or a
// drawing made at paint time for the screen's pixel density; greyed while disabled). Buttons of one
// parent with the same GroupIndex (not 0) exclude each other: pressing one puts it down and the
// others up; a down button goes up again only when AllowAllUp is on. Calling Click from code runs
// OnClick but does not put the button down. Stands in for the framework's TSpeedButton.
#pragma once

#include <functional>

#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Draws a glyph into Area of the canvas. The canvas has the screen's own pixels: Area is the
// glyph's size times the screen's pixel density, so the drawing is made for the pixels that show it.
using TGlyphPainter = std::function<void(TCanvas& Canvas, const TRect& Area)>;

class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* AOwner);

  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value);
  bool Down() const { return down_; }
  // Ignored for GroupIndex 0 and, while AllowAllUp is off, for putting a down button up.
  void SetDown(bool Value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TBitmap& Glyph() { return glyph_; }
  void SetGlyph(const TBitmap& Value);
  // A drawn glyph of Width x Height pixels, shown when Glyph() is empty.
  void SetGlyphPainter(TGlyphPainter Painter, int Width = 16, int Height = 16);
  bool HasGlyphPainter() const { return static_cast<bool>(glyphPainter_); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int Value);
  // True while the mouse holds the button pressed.
  bool Pressed() const { return state_ == State::Pressed; }
  TColor BackgroundColor() const override { return clNone; }
  void AssignProperties(const TControl& Source) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  enum class State { Up, Pressed };
  void UpdateExclusive();
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  bool mouseInside_ = false;
  bool dragging_ = false;
  TBitmap glyph_;
  TGlyphPainter glyphPainter_;
  int glyphWidth_ = 16;
  int glyphHeight_ = 16;
  TButtonLayout layout_ = blGlyphLeft;
  int spacing_ = 4;
  State state_ = State::Up;
};
