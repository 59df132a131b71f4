// The fill description of the smoothly drawn controls: a start and end colour with their own
// opacities, the kind of gradient, an optional mirror (lower) half with its own colours, gradient
// and hatch, a tiled or placed background picture, a foreground picture, a border, rounded
// corners, a drop shadow, a glow highlight and a dotted focus outline. Controls own one, set
// OnChange to their repaint and let it paint their area with Fill. Every setter stores a changed
// value and sends the change notice (not while an update is open); an unchanged value does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/object.h"
#include "platform/graphics/graphics.h"
#include "ui/gdiplus/gdip_picture.h"
#include "ui/gdiplus/qv_gdip.h"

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

enum HatchStyle {
  HatchStyleHorizontal, HatchStyleVertical, HatchStyleForwardDiagonal, HatchStyleBackwardDiagonal,
  HatchStyleCross, HatchStyleDiagonalCross, HatchStyle05Percent, HatchStyle10Percent, HatchStyle20Percent,
  HatchStyle25Percent, HatchStyle30Percent, HatchStyle40Percent, HatchStyle50Percent, HatchStyle60Percent,
  HatchStyle70Percent, HatchStyle75Percent, HatchStyle80Percent, HatchStyle90Percent,
  HatchStyleLightDownwardDiagonal, HatchStyleLightUpwardDiagonal, HatchStyleDarkDownwardDiagonal,
  HatchStyleDarkUpwardDiagonal, HatchStyleWideDownwardDiagonal, HatchStyleWideUpwardDiagonal,
  HatchStyleLightVertical, HatchStyleLightHorizontal, HatchStyleNarrowVertical, HatchStyleNarrowHorizontal,
  HatchStyleDarkVertical, HatchStyleDarkHorizontal, HatchStyleDashedDownwardDiagonal,
  HatchStyleDashedUpwardDiagonal, HatchStyleDashedHorizontal, HatchStyleDashedVertical, HatchStyleSmallConfetti,
  HatchStyleLargeConfetti, HatchStyleZigZag, HatchStyleWave, HatchStyleDiagonalBrick, HatchStyleHorizontalBrick,
  HatchStyleWeave, HatchStylePlaid, HatchStyleDivot, HatchStyleDottedGrid, HatchStyleDottedDiamond,
  HatchStyleShingle, HatchStyleTrellis, HatchStyleSphere, HatchStyleSmallGrid, HatchStyleSmallCheckerBoard,
  HatchStyleLargeCheckerBoard, HatchStyleOutlinedDiamond, HatchStyleSolidDiamond, HatchStyleTotal
};

enum TFillPicturePosition {
  ppTopLeft, ppTopCenter, ppTopRight, ppBottomLeft, ppBottomCenter, ppBottomRight,
  ppTiled, ppStretched, ppCenterLeft, ppCenterCenter, ppCenterRight, ppCustom
};
enum TFillRoundingType { rtNone, rtTop, rtBottom, rtBoth, rtLeft, rtRight };
enum TFillPictureSize { psOriginal, psCustom };
enum TFillPictureMode { pmInsideFill, pmOutsideFill };
enum TPictureMode { pmStretch, pmNormal };
enum TShadowType { stRightBottom, stBottom, stSurround };
enum TGlowMode { gmNone, gmGradient, gmRadial, gmRadialGradient };

// A closed outline of the rectangle, clockwise from the top left, whose chosen corners are arcs
// of radius Radius (only the low seven bits of the type count).
std::unique_ptr<TGPGraphicsPath> CreateRoundRectPath(const GpRectF& R, int Radius, int RoundingType);
// The size of a picture (PW x PH) fitted into an area (W x H) keeping its proportions; pmNormal
// keeps a picture smaller than the area in both directions as it is. 0 x 0 when any is 0 or less.
void FitPictureSize(double W, double H, double PW, double PH, TPictureMode Mode, double& OutW, double& OutH);

// What PaintFillPart paints: one part of a fill.
struct TFillPartParams {
  TGPGraphics* Graphics = nullptr;
  const TGPGraphicsPath* Path = nullptr;
  bool UsePath = false;
  GpRectF Rect;
  TQvGradientType Kind = gtSolid;
  TColor ColorFrom = clNone;
  TColor ColorTo = clNone;
  std::uint8_t OpacityFrom = 255;
  std::uint8_t OpacityTo = 255;
  HatchStyle Hatch = HatchStyleHorizontal;
  int Angle = 0;
  TQvGDIPPicture* Picture = nullptr;
  TColor OutlineColor = clNone;
  int OutlineWidth = 1;
  int OutlineDashStyle = 0;
  bool Mirror = false;
};
void PaintFillPart(const TFillPartParams& P);

#define QV_FILL_PROPERTY(Type, Name, field) \
  Type Name() const { return field; }       \
  void Set##Name(Type Value) { Set(field, Value); }

class TGDIPFill : public TObject {
public:
  TGDIPFill();

  QV_FILL_PROPERTY(TColor, Color, color_)
  QV_FILL_PROPERTY(TColor, ColorTo, colorTo_)
  QV_FILL_PROPERTY(TColor, ColorMirror, colorMirror_)
  QV_FILL_PROPERTY(TColor, ColorMirrorTo, colorMirrorTo_)
  QV_FILL_PROPERTY(TQvGradientType, GradientType, gradientType_)
  QV_FILL_PROPERTY(TQvGradientType, GradientMirrorType, gradientMirrorType_)
  QV_FILL_PROPERTY(::HatchStyle, HatchStyle, hatchStyle_)
  QV_FILL_PROPERTY(::HatchStyle, HatchStyleMirror, hatchStyleMirror_)
  QV_FILL_PROPERTY(std::uint8_t, Opacity, opacity_)
  QV_FILL_PROPERTY(std::uint8_t, OpacityTo, opacityTo_)
  QV_FILL_PROPERTY(std::uint8_t, OpacityMirror, opacityMirror_)
  QV_FILL_PROPERTY(std::uint8_t, OpacityMirrorTo, opacityMirrorTo_)
  QV_FILL_PROPERTY(int, Angle, angle_)
  QV_FILL_PROPERTY(TFillPictureMode, BackGroundPictureMode, backGroundPictureMode_)
  QV_FILL_PROPERTY(TFillPicturePosition, BackGroundPicturePosition, backGroundPicturePosition_)
  QV_FILL_PROPERTY(int, BackGroundPictureLeft, backGroundPictureLeft_)
  QV_FILL_PROPERTY(int, BackGroundPictureTop, backGroundPictureTop_)
  QV_FILL_PROPERTY(bool, BackGroundPictureAspectRatio, backGroundPictureAspectRatio_)
  QV_FILL_PROPERTY(TPictureMode, BackGroundPictureAspectMode, backGroundPictureAspectMode_)
  QV_FILL_PROPERTY(TFillPicturePosition, PicturePosition, picturePosition_)
  QV_FILL_PROPERTY(int, PictureLeft, pictureLeft_)
  QV_FILL_PROPERTY(int, PictureTop, pictureTop_)
  QV_FILL_PROPERTY(TFillPictureSize, PictureSize, pictureSize_)
  QV_FILL_PROPERTY(int, PictureWidth, pictureWidth_)
  QV_FILL_PROPERTY(int, PictureHeight, pictureHeight_)
  QV_FILL_PROPERTY(bool, PictureAspectRatio, pictureAspectRatio_)
  QV_FILL_PROPERTY(TPictureMode, PictureAspectMode, pictureAspectMode_)
  QV_FILL_PROPERTY(TColor, BorderColor, borderColor_)
  QV_FILL_PROPERTY(std::uint8_t, BorderOpacity, borderOpacity_)
  QV_FILL_PROPERTY(int, BorderWidth, borderWidth_)
  QV_FILL_PROPERTY(int, Rounding, rounding_)
  QV_FILL_PROPERTY(TFillRoundingType, RoundingType, roundingType_)
  QV_FILL_PROPERTY(TColor, ShadowColor, shadowColor_)
  QV_FILL_PROPERTY(int, ShadowOffset, shadowOffset_)
  QV_FILL_PROPERTY(TShadowType, ShadowType, shadowType_)
  QV_FILL_PROPERTY(TGlowMode, Glow, glow_)
  QV_FILL_PROPERTY(TColor, GlowGradientColor, glowGradientColor_)
  QV_FILL_PROPERTY(TColor, GlowRadialColor, glowRadialColor_)

  TQvGDIPPicture& BackGroundPicture() { return backGroundPicture_; }
  void SetBackGroundPicture(const TQvGDIPPicture* Value);
  TQvGDIPPicture& Picture() { return picture_; }
  void SetPicture(const TQvGDIPPicture* Value);

  // Not streamed.
  bool Focus() const { return focus_; }
  void SetFocus(bool Value) { focus_ = Value; }
  TColor FocusColor() const { return focusColor_; }
  void SetFocusColor(TColor Value) { focusColor_ = Value; }
  // The area inside the border, as the last Fill found it.
  GpRectF FocusRect() const { return focusRect_; }

  // Copies every published property (not OnChange, Focus, FocusColor) from another fill, then
  // notifies; any other source is ignored.
  void Assign(const TObject* Source);
  void BeginUpdate() { ++updateCount_; }
  // Closes an update without sending the changes made during it.
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }
  void Changed();

  // Paints the fill over the rectangle and returns the content rectangle (the rectangle less the
  // shadow). Each opacity argument of 255 means the matching property.
  GpRectF Fill(TGPGraphics* Graphics, const GpRectF& R, std::uint8_t BorderOpacity = 255, std::uint8_t Opacity = 255,
               std::uint8_t OpacityTo = 255, std::uint8_t OpacityMirror = 255, std::uint8_t OpacityMirrorTo = 255);

  TNotifyEvent OnChange;

private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void FillPart(TGPGraphics& G, const GpRectF& R, bool Mirror, std::uint8_t OpFrom, std::uint8_t OpTo);
  void DrawGlow(TGPGraphics& G, const GpRectF& R);
  void DrawPictureIn(TGPGraphics& G, const GpRectF& R, TQvGDIPPicture& Pic, TFillPicturePosition Position, int Left,
                     int Top, int W, int H, bool Aspect, TPictureMode Mode);

  TColor color_ = clSilver;
  TColor colorTo_ = clGray;
  TColor colorMirror_ = clNone;
  TColor colorMirrorTo_ = clNone;
  TQvGradientType gradientType_ = gtVertical;
  TQvGradientType gradientMirrorType_ = gtSolid;
  ::HatchStyle hatchStyle_ = HatchStyleHorizontal;
  ::HatchStyle hatchStyleMirror_ = HatchStyleHorizontal;
  std::uint8_t opacity_ = 255;
  std::uint8_t opacityTo_ = 255;
  std::uint8_t opacityMirror_ = 255;
  std::uint8_t opacityMirrorTo_ = 255;
  int angle_ = 0;
  TQvGDIPPicture backGroundPicture_;
  TFillPictureMode backGroundPictureMode_ = pmOutsideFill;
  TFillPicturePosition backGroundPicturePosition_ = ppTopLeft;
  int backGroundPictureLeft_ = 0;
  int backGroundPictureTop_ = 0;
  bool backGroundPictureAspectRatio_ = false;
  TPictureMode backGroundPictureAspectMode_ = pmStretch;
  TQvGDIPPicture picture_;
  TFillPicturePosition picturePosition_ = ppTopLeft;
  int pictureLeft_ = 0;
  int pictureTop_ = 0;
  TFillPictureSize pictureSize_ = psOriginal;
  int pictureWidth_ = 50;
  int pictureHeight_ = 50;
  bool pictureAspectRatio_ = false;
  TPictureMode pictureAspectMode_ = pmStretch;
  TColor borderColor_ = clNone;
  std::uint8_t borderOpacity_ = 255;
  int borderWidth_ = 1;
  int rounding_ = 0;
  TFillRoundingType roundingType_ = rtBoth;
  TColor shadowColor_ = clGray;
  int shadowOffset_ = 0;
  TShadowType shadowType_ = stRightBottom;
  TGlowMode glow_ = gmNone;
  TColor glowGradientColor_ = clWhite;
  TColor glowRadialColor_ = clWhite;
  bool focus_ = false;
  TColor focusColor_ = clBlack;
  GpRectF focusRect_;
  int updateCount_ = 0;
};

#undef QV_FILL_PROPERTY
