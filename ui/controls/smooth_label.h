// The smooth label: a windowless control that paints its fill (TGDIPFill) over whatever lies
// below it, and an optional caption. With Transparent off it is a tinted or darkening overlay
// whose colour and opacity follow its Fill; every change of the fill repaints it.
#pragma once

#include <string>

#include "platform/gui/controls.h"
#include "ui/gdiplus/gdip_fill.h"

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

class TQvSmoothLabel;

// The settings of one caption of the label.
class TQvSmoothLabelCaption {
public:
  explicit TQvSmoothLabelCaption(TQvSmoothLabel* Owner);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value);
  TQvSmoothLabelLocation Location() const { return location_; }
  void SetLocation(TQvSmoothLabelLocation Value);
  TFont& Font() { return font_; }
  TColor ColorStart() const { return colorStart_; }
  void SetColorStart(TColor Value);
  TColor ColorEnd() const { return colorEnd_; }
  void SetColorEnd(TColor Value);

private:
  void Changed();
  TQvSmoothLabel* owner_;
  std::string text_;
  TQvSmoothLabelLocation location_ = plCenterCenter;
  TFont font_;
  TColor colorStart_ = 0xFFE09F;
  TColor colorEnd_ = 0x754F00;
};

class TQvSmoothLabel : public TGraphicControl {
public:
  explicit TQvSmoothLabel(TComponent* AOwner);
  TGDIPFill& Fill() { return fill_; }
  TQvSmoothLabelCaption& Caption() { return caption_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  // The number of paints so far (each change of the fill asks for one).
  int PaintCount() const { return paintCount_; }
  TColor BackgroundColor() const override { return clNone; }
  TNotifyEvent OnChange;

  // --- called by the captions and the fill
  void Changed();

protected:
  void Paint() override;

private:
  TGDIPFill fill_;
  TQvSmoothLabelCaption caption_;
  bool transparent_ = true;
  int paintCount_ = 0;
};
