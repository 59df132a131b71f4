// The smooth label: a windowless control that paints an optional fill (TGDIPFill) over whatever
// lies below it, an optional shadow caption and a caption whose text is filled with a gradient,
// a hatch or a picture, smoothed. With Transparent off and no caption it is a tinted or darkening
// overlay whose colour and opacity follow its Fill; every change of the fill repaints it.
#pragma once

#include <string>

#include "platform/gui/controls.h"
#include "ui/gdiplus/gdip_fill.h"
#include "ui/style/style_if.h"

enum TQvSmoothLabelLocation {
  plTopLeft,
  plTopCenter,
  plTopRight,
  plCenterLeft,
  plCenterCenter,
  plCenterRight,
  plBottomLeft,
  plBottomCenter,
  plBottomRight,
  plCustom
};

enum TTextRenderingHint { tAntiAlias, tClearType };

class TQvSmoothLabel;

// The settings of one caption of the label; every change repaints the label.
class TQvSmoothLabelCaption : public TObject {
public:
  explicit TQvSmoothLabelCaption(TQvSmoothLabel* Owner);

  const std::string& Text() const { return text_; }
  // With the owner's AutoShadowCaption set the shadow caption takes the same text.
  void SetText(const std::string& Value);
  TQvSmoothLabelLocation Location() const { return location_; }
  void SetLocation(TQvSmoothLabelLocation Value) { Set(location_, Value); }
  int Left() const { return left_; }
  void SetLeft(int Value) { Set(left_, Value); }
  int Top() const { return top_; }
  void SetTop(int Value) { Set(top_, Value); }
  TFont& Font() { return font_; }
  TColor ColorStart() const { return colorStart_; }
  void SetColorStart(TColor Value) { Set(colorStart_, Value); }
  TColor ColorEnd() const { return colorEnd_; }
  void SetColorEnd(TColor Value) { Set(colorEnd_, Value); }
  std::uint8_t OpacityStart() const { return opacityStart_; }
  void SetOpacityStart(std::uint8_t Value) { Set(opacityStart_, Value); }
  std::uint8_t OpacityEnd() const { return opacityEnd_; }
  void SetOpacityEnd(std::uint8_t Value) { Set(opacityEnd_, Value); }
  TQvGradientType GradientType() const { return gradientType_; }
  void SetGradientType(TQvGradientType Value) { Set(gradientType_, Value); }
  ::HatchStyle HatchStyle() const { return hatchStyle_; }
  void SetHatchStyle(::HatchStyle Value) { Set(hatchStyle_, Value); }
  TQvGDIPPicture& Picture() { return picture_; }

  // Copies everything but the font from another caption (the text without touching the shadow
  // caption); other sources are ignored.
  void Assign(const TObject* Source);
  void Changed();

  TNotifyEvent OnChange;

private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  TQvSmoothLabel* owner_;
  std::string text_;
  TQvSmoothLabelLocation location_ = plCenterCenter;
  int left_ = 0;
  int top_ = 0;
  TFont font_;
  TColor colorStart_ = 0xFFE09F;
  TColor colorEnd_ = 0x754F00;
  std::uint8_t opacityStart_ = 255;
  std::uint8_t opacityEnd_ = 255;
  TQvGradientType gradientType_ = gtVertical;
  ::HatchStyle hatchStyle_ = HatchStyleHorizontal;
  TQvGDIPPicture picture_;
};

class TQvSmoothLabel : public TGraphicControl, public IComponentStyle {
public:
  explicit TQvSmoothLabel(TComponent* AOwner);

  TQvSmoothLabelCaption& Caption() { return caption_; }
  TQvSmoothLabelCaption& CaptionShadow() { return captionShadow_; }
  bool CaptionShadowVisible() const { return captionShadowVisible_; }
  void SetCaptionShadowVisible(bool Value) { Set(captionShadowVisible_, Value); }
  int CaptionShadowOffsetLeft() const { return captionShadowOffsetLeft_; }
  void SetCaptionShadowOffsetLeft(int Value) { Set(captionShadowOffsetLeft_, Value); }
  int CaptionShadowOffsetTop() const { return captionShadowOffsetTop_; }
  void SetCaptionShadowOffsetTop(int Value) { Set(captionShadowOffsetTop_, Value); }
  bool AutoShadowCaption() const { return autoShadowCaption_; }
  void SetAutoShadowCaption(bool Value) { Set(autoShadowCaption_, Value); }
  bool AutoSize() const { return autoSize_; }
  // Sizes the label to its caption whichever way the value changes.
  void SetAutoSize(bool Value);
  TGDIPFill& Fill() { return fill_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value) { Set(transparent_, Value); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value) { Set(wordWrap_, Value); }
  TTextRenderingHint TextRendering() const { return textRendering_; }
  void SetTextRendering(TTextRenderingHint Value) { Set(textRendering_, Value); }
  std::string Version() const { return "1.6.1.2"; }
  void SetVersion(const std::string&) {}

  // Copies the label's settings from another smooth label; other sources are ignored.
  void Assign(const TObject* Source);
  // Scales both captions' font sizes by M / D.
  void ChangeScale(int M, int D);
  // The number of paints so far (each round of changes asks for one).
  int PaintCount() const { return paintCount_; }
  TColor BackgroundColor() const override { return clNone; }
  // A styler's style is taken and ignored.
  void ApplyStyle(DERIRerur) override {}
  // Paints the fill and captions onto a canvas at the label's size (what Paint does).
  void DrawLabel(TCanvas& Canvas);

  TNotifyEvent OnChange;

  // --- called by the captions and the fill
  void Changed();
  void CaptionChanged() { Changed(); }
  void FillChanged() { Changed(); }

protected:
  void Paint() override;
  void Resize() override;
  void Loaded() override;

private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void DrawCaption(TGPGraphics& G, TQvSmoothLabelCaption& C, int LeftOffset, int TopOffset, const GpRectF& R);
  void DoAutoSize();

  TGDIPFill fill_;
  TQvSmoothLabelCaption caption_;
  TQvSmoothLabelCaption captionShadow_;
  bool captionShadowVisible_ = false;
  int captionShadowOffsetLeft_ = 1;
  int captionShadowOffsetTop_ = 1;
  bool autoShadowCaption_ = true;
  bool autoSize_ = false;
  bool transparent_ = true;
  bool wordWrap_ = false;
  TTextRenderingHint textRendering_ = tAntiAlias;
  bool autoSizing_ = false;
  int paintCount_ = 0;
};
