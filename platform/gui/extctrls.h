// Panels, images, paint boxes and bevels. Stand in for the framework's TPanel, TImage, TPaintBox
// and TBevel. An image draws its picture (JPEG or bitmap) centred, proportionally and stretched
// as its switches say; a paint box leaves all drawing to its OnPaint handler.
#pragma once

#include "platform/gui/controls.h"
#include "platform/graphics/picture.h"

// bvNone takes no room at all, while bvSpace keeps the bevel's width free but blank.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A container with a caption and a frame of up to two bevels. Children are aligned inside the
// frame, so a new property that changes its thickness belongs in FrameWidth and Paint alike.
class TCustomPanel : public TCustomControl {
public:
  explicit TCustomPanel(TComponent* AOwner);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut Value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut Value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  bool ParentBackground() const { return parentBackground_; }
  void SetParentBackground(bool Value);
  // clNone stands for having no background colour of its own; the colour that was set is kept for
  // when the switch goes off.
  TColor BackgroundColor() const override { return parentBackground_ ? clNone : Color(); }
  void AssignProperties(const TControl& Source) override;

protected:
  void Paint() override;
  void AdjustClientRect(TRect& R) override;
  int FrameWidth() const;

private:
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  // Shared by both bevels and kept at 1 or more by the setter.
  int bevelWidth_ = 1;
  // The gap between outer and inner bevel, never set below 0.
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  TAlignment alignment_ = taCenter;
  bool parentBackground_ = false;
};

class TPanel : public TCustomPanel {
public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// Stretch alone fills the client area and ignores the aspect ratio, Proportional keeps the ratio,
// and Center only moves the result. With none of them set, the picture is drawn at its own size
// from the top left corner.
class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* AOwner);
  // Gives access to the control's own picture. The constructor ties its OnChange to resizing and
  // repainting, so replacing that handler cuts both off.
  TPicture& Picture() { return picture_; }
  bool Center() const { return center_; }
  void SetCenter(bool Value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  // Where the picture is drawn in the client area.
  TRect DestRect() const;
  TColor BackgroundColor() const override { return clNone; }
  void AssignProperties(const TControl& Source) override;

protected:
  void Paint() override;
  // Does nothing unless autoSize_ is set and there is a picture to measure.
  void AdjustSize() override;

private:
  TPicture picture_;
  bool center_ = false;
  bool proportional_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
  bool autoSize_ = false;
};

class TPaintBox : public TGraphicControl {
public:
  explicit TPaintBox(TComponent* AOwner);
  // May be left empty, in which case nothing is drawn.
  TNotifyEvent OnPaint;
  TColor BackgroundColor() const override { return clNone; }
  void AssignProperties(const TControl& Source) override;

protected:
  void Paint() override;
};

// The line shapes draw a pair of one-pixel lines along one edge, and bsSpacer draws nothing.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
// Decides which of shadow and highlight comes first: lowered puts the shadow at the top and left.
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle Value);
  TColor BackgroundColor() const override { return clNone; }
  void AssignProperties(const TControl& Source) override;

protected:
  void Paint() override;

private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};
