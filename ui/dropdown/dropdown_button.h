// The drop-down button inside the edit's right edge: a small windowed control that hosts one
// speed button painting the arrow (in custom colours, in the themed combo-box look, or in the
// classic look). Releasing the left button on it focuses the edit and then fires OnClick, which
// the drop-down wires to its ButtonClick.
#pragma once

#include "platform/gui/buttons.h"
#include "platform/gui/controls.h"
#include "platform/gui/qt/theme_parts.h"

class TQvCustomDropDown;

enum TButtonStyle { bsButton, bsDropDown };

class TQvDropDownSpeedButton : public TSpeedButton {
public:
  explicit TQvDropDownSpeedButton(TComponent* AOwner);
  TButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TButtonStyle Value);
  bool Etched() const { return etched_; }
  void SetEtched(bool Value);
  bool Focused() const { return focused_; }
  void SetFocused(bool Value);
  bool Hot() const { return hot_; }
  // The DPI scale of the last custom-colour paint.
  double Scale() const { return scale_; }
  // The arrow's three points for scale S around the centre (Cx, Cy), as the custom-colour look
  // draws them.
  static std::vector<TPoint> ArrowPoints(int Cx, int Cy, double S);

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;

private:
  bool IsPressed() const { return Pressed() || Down(); }
  void PaintCustomArrow();
  void PaintThemedArrow();
  void PaintClassicArrow();
  void PaintButtonLook();
  void PaintThemedButton(HTHEME Theme);
  void PaintFlatButton();
  void PaintButtonCaption(const TRect& Inner, int GlyphRight);
  double scale_ = 1.0;
  bool etched_ = false;
  bool focused_ = false;
  bool hot_ = false;
  bool themed_ = true;
  TButtonStyle buttonStyle_ = bsButton;
};

class TDropDownEditButton : public TWinControl {
public:
  // The owner must be the drop-down the button belongs to.
  explicit TDropDownEditButton(TComponent* AOwner);
  TQvDropDownSpeedButton* SpeedButton() const { return button_; }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* Value);
  TBitmap& Glyph() { return button_->Glyph(); }
  void SetGlyph(const TBitmap& Value) { button_->SetGlyph(Value); }
  const std::string& ButtonCaption() const { return button_->Caption(); }
  void SetButtonCaption(const std::string& Value) { button_->SetCaption(Value); }
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int Value);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TQvCustomDropDown* DropDown() const { return dropDown_; }

  TColor ButtonColor = clNone;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor ButtonBorderColor = clNone;
  TColor ArrowColor = clNone;
  TColor ArrowColorHot = clNone;
  TColor ArrowColorDown = clNone;

protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void AdjustButtonSize(int& AWidth, int& AHeight);
  void Released(TMouseButton Button);
  TQvDropDownSpeedButton* button_ = nullptr;
  TWinControl* focusControl_ = nullptr;
  TQvCustomDropDown* dropDown_ = nullptr;
  int buttonWidth_ = 16;
};
