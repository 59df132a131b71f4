#include "ui/gdiplus/gdip_fill.h"

void TGDIPFill::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TGDIPFill::Assign(const TGDIPFill& Source) {
  if (&Source == this) return;
  color_ = Source.color_;
  colorTo_ = Source.colorTo_;
  colorMirror_ = Source.colorMirror_;
  colorMirrorTo_ = Source.colorMirrorTo_;
  gradientType_ = Source.gradientType_;
  gradientMirrorType_ = Source.gradientMirrorType_;
  opacity_ = Source.opacity_;
  opacityTo_ = Source.opacityTo_;
  opacityMirror_ = Source.opacityMirror_;
  opacityMirrorTo_ = Source.opacityMirrorTo_;
  borderColor_ = Source.borderColor_;
  borderOpacity_ = Source.borderOpacity_;
  borderWidth_ = Source.borderWidth_;
  rounding_ = Source.rounding_;
  shadowColor_ = Source.shadowColor_;
  shadowOffset_ = Source.shadowOffset_;
  shadowType_ = Source.shadowType_;
  glow_ = Source.glow_;
  Changed();
}

void TGDIPFill::FillPart(TCanvas& Canvas, const TRect& R, TQvGradientType Kind, TColor From, std::uint8_t FromAlpha,
                         TColor To, std::uint8_t ToAlpha) {
  if (From == clNone || Kind == gtNone) return;
  if (To == clNone || Kind == gtSolid) {
    Canvas.GradientFill(R, From, FromAlpha, From, FromAlpha, true);
    return;
  }
  Canvas.GradientFill(R, From, FromAlpha, To, ToAlpha, Kind != gtVertical);
}

TRect TGDIPFill::Fill(TCanvas& Canvas, const TRect& R) {
  TRect area = R;
  if (shadowOffset_ > 0 && shadowColor_ != clNone) {
    area.Right -= shadowOffset_;
    area.Bottom -= shadowOffset_;
    const TRect shadow = Rect(area.Left + shadowOffset_, area.Top + shadowOffset_, area.Right + shadowOffset_,
                              area.Bottom + shadowOffset_);
    Canvas.GradientFill(shadow, shadowColor_, 128, shadowColor_, 128, true);
  }
  if (colorMirror_ == clNone) {
    FillPart(Canvas, area, gradientType_, color_, opacity_, colorTo_, opacityTo_);
  } else {
    const int h = area.Height() / 2;
    FillPart(Canvas, Rect(area.Left, area.Top, area.Right, area.Top + area.Height() - h + 1), gradientType_, color_,
             opacity_, colorTo_, opacityTo_);
    FillPart(Canvas, Rect(area.Left, area.Top + h - 1, area.Right, area.Bottom), gradientMirrorType_, colorMirror_,
             opacityMirror_, colorMirrorTo_, opacityMirrorTo_);
  }
  TRect inside = area;
  if (borderColor_ != clNone && borderWidth_ > 0) {
    Canvas.FrameRectAlpha(area, borderColor_, borderOpacity_, borderWidth_);
    inside = Rect(area.Left + borderWidth_, area.Top + borderWidth_, area.Right - borderWidth_,
                  area.Bottom - borderWidth_);
  }
  return inside;
}
