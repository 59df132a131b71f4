// The look of a tool tip: where it stands beside its control, its shape, colours, font, image and
// width limit. A settings component only: it shows no window of its own; the date-time picker
// refers to one and forgets it when it is freed.
#pragma once

#include <string>

#include "platform/base/component.h"
#include "platform/graphics/graphics.h"

class TCustomImageList;

enum TQvToolTipPosition { ttTopRight, ttTopLeft, ttTopCenter, ttRight, ttBottomLeft, ttBottomCenter, ttBottomRight, ttCustom };
enum TQvToolTipShape { tsBalloon, tsRectangle };

class TQvToolTip : public TComponent {
public:
  explicit TQvToolTip(TComponent* AOwner);
  ~TQvToolTip() override;

  // Copies the settings of another tool tip; any other source changes nothing.
  void Assign(const TObject* Source);

  TColor BorderColor = 0x0000FF;
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  int MaxWidth = 0;
  TColor Color = 0x0000FF;
  TColor ControlBorderColor = 0x0000FF;
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  // The position used with ttCustom.
  int X = 0, Y = 0;
  int ImageIndex = -1;
  TQvToolTipPosition Position = ttRight;
  int Rounding = 2;
  TQvToolTipShape Shape = tsBalloon;
  int Margin = 0;
  std::string Version() const;
  void SetVersion(const std::string&) {}

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustomImageList* images_ = nullptr;
  TFont font_;
};
