// The grid's combo box with a look of its own: flat (taking the parent's colour), one-colour
// borders for the normal and the focused state, a drop-down button in custom colours, themed or
// classic, a focus colour, hover tracking of the button, and an attached label in one of 13
// places around the combo.
#pragma once

#include <string>

#include "platform/graphics/graphics.h"
#include "platform/gui/combobox.h"
#include "platform/gui/stdctrls.h"

// Where a caption label sits beside its control (the combo box uses the first 13, the drop-down
// edits all 15).
enum TLabelPosition {
  lpLeftTop,
  lpLeftCenter,
  lpLeftBottom,
  lpTopLeft,
  lpBottomLeft,
  lpLeftTopLeft,
  lpLeftCenterLeft,
  lpLeftBottomLeft,
  lpTopCenter,
  lpBottomCenter,
  lpRightTop,
  lpRightCenter,
  lpRighBottom,
  lpTopRight,
  lpBottomRight
};

// Where a label of LabelSize goes beside a control at Bounds, Margin pixels away; TextWidth is
// the caption's measured width (the left-of positions use it).
TPoint LabelPlace(TLabelPosition Position, const TRect& Bounds, TSize LabelSize, int TextWidth, int Margin);

class TQsgCustomCombo : public TComboBox {
public:
  explicit TQsgCustomCombo(TComponent* AOwner);
  ~TQsgCustomCombo() override;

  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  bool FlatParentColor() const { return flatParentColor_; }
  void SetFlatParentColor(bool Value);
  TColor FlatLineColor() const { return flatLineColor_; }
  void SetFlatLineColor(TColor Value);
  bool Etched() const { return etched_; }
  void SetEtched(bool Value);
  // Values outside 14..32 are ignored.
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TColor FocusBorderColor() const { return focusBorderColor_; }
  void SetFocusBorderColor(TColor Value);
  bool FocusBorder() const { return focusBorder_; }
  void SetFocusBorder(bool Value);
  TColor FocusColor() const { return focusColor_; }
  void SetFocusColor(TColor Value) { focusColor_ = Value; }
  bool FocusLabel() const { return focusLabel_; }
  void SetFocusLabel(bool Value) { focusLabel_ = Value; }
  bool DisabledBorder() const { return disabledBorder_; }
  void SetDisabledBorder(bool Value);
  bool AutoFocus() const { return autoFocus_; }
  void SetAutoFocus(bool Value) { autoFocus_ = Value; }
  // Applied as the list's width when above 0.
  int DropWidth() const { return dropWidth_; }
  void SetDropWidth(int Value);
  // Also remembered as the loaded colour while loading.
  void SetComboColor(TColor Value);
  void SetEnabled(bool Value) override;
  void SetVisible(bool Value) override;

  const std::string& LabelCaption() const { return labelCaption_; }
  // The first caption creates the label.
  void SetLabelCaption(const std::string& Value);
  TLabelPosition LabelPosition() const { return labelPosition_; }
  void SetLabelPosition(TLabelPosition Value);
  int LabelMargin() const { return labelMargin_; }
  void SetLabelMargin(int Value);
  bool LabelTransparent() const { return labelTransparent_; }
  void SetLabelTransparent(bool Value);
  bool LabelAlwaysEnabled() const { return labelAlwaysEnabled_; }
  void SetLabelAlwaysEnabled(bool Value);
  TFont& LabelFont() { return labelFont_; }
  TLabel* Label() const { return label_; }

  // Set by the grid: button colours, the XP look, and that the platform draws the whole combo.
  TColor ButtonColor = clNone;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor ButtonTextColor = clNone;
  TColor ButtonTextColorHot = clNone;
  TColor ButtonTextColorDown = clNone;
  TColor ButtonBorderColor = clNone;
  bool IsWinXP = false;
  bool PlatformDraws = false;

  bool MouseInControl() const { return mouseIn_; }
  bool ButtonHot() const { return buttonHover_; }

  void Loaded() override;
  bool CustomPainted() const override;
  bool PaintsOver() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // Fires when the drop-down list closes.
  TNotifyEvent OnDropUp;

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void PlaceLabel();
  void DrawButton(TCanvas& C);
  void DrawBorders(TCanvas& C);
  bool ThemedActive() const;
  bool flat_ = false;
  bool flatParentColor_ = true;
  TColor flatLineColor_ = clNone;
  bool etched_ = false;
  int buttonWidth_;
  TColor borderColor_ = clNone;
  TColor focusBorderColor_ = clNone;
  bool focusBorder_ = false;
  TColor focusColor_ = clNone;
  bool focusLabel_ = false;
  bool disabledBorder_ = true;
  bool autoFocus_ = false;
  int dropWidth_ = 0;
  std::string labelCaption_;
  TLabelPosition labelPosition_ = lpLeftTop;
  int labelMargin_ = 4;
  bool labelTransparent_ = false;
  bool labelAlwaysEnabled_ = false;
  TFont labelFont_;
  TLabel* label_ = nullptr;
  bool mouseIn_ = false;
  bool buttonHover_ = false;
  bool hasFocus_ = false;
  TColor loadedColor_ = clWindow;
  TColor normalColor_ = clNone;
  TColor savedColor_ = clWindow;
  bool savedParentColor_ = false;
};

class TQsgComboBox : public TQsgCustomCombo {
public:
  explicit TQsgComboBox(TComponent* AOwner) : TQsgCustomCombo(AOwner) {}
};
