// The fill description of the smoothly drawn controls: a start and end colour with their own
// opacities, the kind of gradient, an optional mirror half, a border and a shadow. Controls own
// one, set OnChange to their repaint and let it paint their area. Every setter stores a changed
// value and sends the change notification; setting an unchanged value does nothing.
#pragma once

#include <cstdint>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"
#include "platform/base/object.h"

enum TQvGradientType {
  gtSolid,
  gtRadial,
  gtVertical,
  gtHorizontal,
  gtForwardDiagonal,
  gtBackwardDiagonal,
  gtAngle,
  gtHatch,
  gtPath,
  gtTexture,
  gtNone
};
enum TShadowType { stRightBottom, stBottom, stSurround };
enum TGlowMode { gmNone, gmGradient, gmRadial, gmRadialGradient };
enum TFillRoundingType { rtNone, rtTop, rtBottom, rtBoth, rtLeft, rtRight };

class TGDIPFill : public TObject {
public:
  TGDIPFill() = default;

  TColor Color() const { return color_; }
  void SetColor(TColor Value) { Set(color_, Value); }
  TColor ColorTo() const { return colorTo_; }
  void SetColorTo(TColor Value) { Set(colorTo_, Value); }
  TColor ColorMirror() const { return colorMirror_; }
  void SetColorMirror(TColor Value) { Set(colorMirror_, Value); }
  TColor ColorMirrorTo() const { return colorMirrorTo_; }
  void SetColorMirrorTo(TColor Value) { Set(colorMirrorTo_, Value); }
  TQvGradientType GradientType() const { return gradientType_; }
  void SetGradientType(TQvGradientType Value) { Set(gradientType_, Value); }
  TQvGradientType GradientMirrorType() const { return gradientMirrorType_; }
  void SetGradientMirrorType(TQvGradientType Value) { Set(gradientMirrorType_, Value); }
  std::uint8_t Opacity() const { return opacity_; }
  void SetOpacity(std::uint8_t Value) { Set(opacity_, Value); }
  std::uint8_t OpacityTo() const { return opacityTo_; }
  void SetOpacityTo(std::uint8_t Value) { Set(opacityTo_, Value); }
  std::uint8_t OpacityMirror() const { return opacityMirror_; }
  void SetOpacityMirror(std::uint8_t Value) { Set(opacityMirror_, Value); }
  std::uint8_t OpacityMirrorTo() const { return opacityMirrorTo_; }
  void SetOpacityMirrorTo(std::uint8_t Value) { Set(opacityMirrorTo_, Value); }
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value) { Set(borderColor_, Value); }
  std::uint8_t BorderOpacity() const { return borderOpacity_; }
  void SetBorderOpacity(std::uint8_t Value) { Set(borderOpacity_, Value); }
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int Value) { Set(borderWidth_, Value); }
  int Rounding() const { return rounding_; }
  void SetRounding(int Value) { Set(rounding_, Value); }
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor Value) { Set(shadowColor_, Value); }
  int ShadowOffset() const { return shadowOffset_; }
  void SetShadowOffset(int Value) { Set(shadowOffset_, Value); }
  TShadowType ShadowType() const { return shadowType_; }
  void SetShadowType(TShadowType Value) { Set(shadowType_, Value); }
  TGlowMode Glow() const { return glow_; }
  void SetGlow(TGlowMode Value) { Set(glow_, Value); }

  // Copies every published property (not OnChange), then notifies.
  void Assign(const TGDIPFill& Source);
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }
  // Fires OnChange unless an update is open.
  void Changed();

  // Paints the area (shadow, fill and border) and returns the rectangle inside the border.
  TRect Fill(TCanvas& Canvas, const TRect& R);

  TNotifyEvent OnChange;

private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void FillPart(TCanvas& Canvas, const TRect& R, TQvGradientType Kind, TColor From, std::uint8_t FromAlpha, TColor To,
                std::uint8_t ToAlpha);

  TColor color_ = clSilver;
  TColor colorTo_ = clGray;
  TColor colorMirror_ = clNone;
  TColor colorMirrorTo_ = clNone;
  TQvGradientType gradientType_ = gtVertical;
  TQvGradientType gradientMirrorType_ = gtSolid;
  std::uint8_t opacity_ = 255;
  std::uint8_t opacityTo_ = 255;
  std::uint8_t opacityMirror_ = 255;
  std::uint8_t opacityMirrorTo_ = 255;
  TColor borderColor_ = clNone;
  std::uint8_t borderOpacity_ = 255;
  int borderWidth_ = 1;
  int rounding_ = 0;
  TColor shadowColor_ = clGray;
  int shadowOffset_ = 0;
  TShadowType shadowType_ = stRightBottom;
  TGlowMode glow_ = gmNone;
  int updateCount_ = 0;
};
