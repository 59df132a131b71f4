// The windowless push button of the grid's search panel: solid or gradient backgrounds for the
// normal, hot, down and checked states, rounded corners, a drop-down part with its own menu,
// glyph variants for hot, down and disabled (a greyed copy is made when none is given), a grey
// shadow under the glyph while hot, the caption laid out around the glyph, exclusive groups,
// check style, and colour sets that follow the visual style. TFileStringList reads a string list
// line by line.
#pragma once

#include <string>

#include "platform/base/strings.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/buttons.h"
#include "platform/gui/controls.h"

class TPopupMenu;

enum TQvGridButtonStyle { tasButton, tasCheck };
enum TQvGridButtonState { gbsUp, gbsDisabled, gbsDown, gbsExclusive };

// Sent to every control of the parent when a grouped button goes down: WParam the group index,
// LParam the button.
constexpr UINT CM_GRIDBUTTONPRESSED = CM_BASE + 60;

// Where glyph and caption go inside R: the glyph's top left corner and the caption's rectangle.
struct TGridButtonLayout {
  TPoint GlyphPos;
  TRect TextBounds;
};
TGridButtonLayout LayoutGridButton(const TRect& R, TSize GlyphSize, TSize TextSize, TButtonLayout Layout, int Margin,
                                   int Spacing, bool RightToLeft = false);

class TQvGridButton : public TGraphicControl {
public:
  explicit TQvGridButton(TComponent* AOwner);
  ~TQvGridButton() override;

  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool Value);
  // Assigning the glyph also makes the greyed copy when GlyphDisabled is empty.
  TBitmap& Glyph() { return glyph_; }
  void SetGlyph(const TBitmap& Value);
  TBitmap& GlyphHot() { return glyphHot_; }
  void SetGlyphHot(const TBitmap& Value);
  TBitmap& GlyphDown() { return glyphDown_; }
  void SetGlyphDown(const TBitmap& Value);
  TBitmap& GlyphDisabled() { return glyphDisabled_; }
  void SetGlyphDisabled(const TBitmap& Value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  // -1 centres; values below -1 are ignored.
  int Margin() const { return margin_; }
  void SetMargin(int Value);
  // -1 spreads the room evenly.
  int Spacing() const { return spacing_; }
  void SetSpacing(int Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  bool Rounded() const { return rounded_; }
  void SetRounded(bool Value);
  bool Shaded() const { return shaded_; }
  void SetShaded(bool Value);
  TQvGridButtonStyle Style() const { return style_; }
  void SetStyle(TQvGridButtonStyle Value);
  bool Down() const { return down_; }
  void SetDown(bool Value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool Value);
  bool DropDownButton() const { return dropDownButton_; }
  void SetDropDownButton(bool Value);
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* Value);
  bool AutoThemeAdapt() const { return autoThemeAdapt_; }
  void SetAutoThemeAdapt(bool Value);
  bool AutoXPStyle() const { return autoXPStyle_; }
  void SetAutoXPStyle(bool Value);

  TColor ColorTo() const { return colorTo_; }
  void SetColorTo(TColor Value) { colorTo_ = Value; Invalidate(); }
  TColor ColorHot() const { return colorHot_; }
  void SetColorHot(TColor Value) { colorHot_ = Value; Invalidate(); }
  TColor ColorHotTo() const { return colorHotTo_; }
  void SetColorHotTo(TColor Value) { colorHotTo_ = Value; Invalidate(); }
  TColor ColorDown() const { return colorDown_; }
  void SetColorDown(TColor Value) { colorDown_ = Value; Invalidate(); }
  TColor ColorDownTo() const { return colorDownTo_; }
  void SetColorDownTo(TColor Value) { colorDownTo_ = Value; Invalidate(); }
  TColor ColorChecked() const { return colorChecked_; }
  void SetColorChecked(TColor Value) { colorChecked_ = Value; Invalidate(); }
  TColor ColorCheckedTo() const { return colorCheckedTo_; }
  void SetColorCheckedTo(TColor Value) { colorCheckedTo_ = Value; Invalidate(); }
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value) { borderColor_ = Value; Invalidate(); }
  TColor BorderDownColor() const { return borderDownColor_; }
  void SetBorderDownColor(TColor Value) { borderDownColor_ = Value; Invalidate(); }
  TColor BorderHotColor() const { return borderHotColor_; }
  void SetBorderHotColor(TColor Value) { borderHotColor_ = Value; Invalidate(); }

  // Applies the colour set of the visual style's colour scheme ("NormalColor", "HomeStead",
  // "Metallic" or any other for the classic set).
  void ThemeAdapt();
  void ApplySchemeColors(const std::string& Scheme);

  TQvGridButtonState State() const { return state_; }
  bool MouseInControl() const { return mouseIn_; }
  // The grey silhouette drawn under the glyph while hot.
  TBitmap& Shadow() { return shadow_; }

  void Loaded() override;
  void Click() override;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnDropDown;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void EnabledChanged() override;

private:
  void BuildShadow();
  void NotifyGroup();
  void FillBackground(TCanvas& C, const TRect& R, TColor From, TColor To, TColor Border);
  bool Hot() const;
  bool showCaption_ = true;
  TBitmap glyph_, glyphHot_, glyphDown_, glyphDisabled_, shadow_;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  bool flat_ = true;
  bool rounded_ = false;
  bool shaded_ = true;
  TQvGridButtonStyle style_ = tasButton;
  bool down_ = false;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  bool dropDownButton_ = false;
  TPopupMenu* dropDownMenu_ = nullptr;
  bool autoThemeAdapt_ = false;
  bool autoXPStyle_ = false;
  TColor colorTo_ = clNone;
  TColor colorHot_ = RGB(199, 199, 202), colorHotTo_ = clNone;
  TColor colorDown_ = RGB(210, 211, 216), colorDownTo_ = clNone;
  TColor colorChecked_ = RGB(128, 128, 128), colorCheckedTo_ = clNone;
  TColor borderColor_ = clNone, borderDownColor_ = clNone, borderHotColor_ = clNone;
  TQvGridButtonState state_ = gbsUp;
  bool mouseIn_ = false;
  bool dragging_ = false;
};

// A string list read one line after another.
class TFileStringList : public TStringList {
public:
  void Reset();
  bool Eof() const { return position_ >= Count(); }
  // The line at the read position (empty past the end); the position moves on.
  std::string ReadLine();

private:
  int position_ = 0;
  std::string line_;
};
