// The push buttons of a pop-up's header and footer bars: the shared look (TQvButtonAppearance,
// owned by the drop-down as its ButtonAppearance) and the button itself (TQvButton), which shows
// its bar through itself, paints an optional image and a one-line caption, and may close the
// pop-up with a modal result.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/persistent.h"
#include "platform/gui/controls.h"
#include "platform/gui/forms.h"

class TCustomImageList;
class TQvCustomDropDown;
class TTimer;

enum TGradientDirection { gdHorizontal, gdVertical };

class TQvButtonAppearance : public TPersistent {
public:
  TQvButtonAppearance();
  ~TQvButtonAppearance() override;
  // From another button look: every colour and the gradient, not the font. Other sources are
  // refused with the usual assignment error.
  void Assign(const TPersistent* Source) override;

#define QV_BUTTON_COLOR(Name)                      \
  TColor Name() const { return Name##_; }          \
  void Set##Name(TColor Value) { Store(Name##_, Value); }
  QV_BUTTON_COLOR(BorderColor)
  QV_BUTTON_COLOR(BorderColorHot)
  QV_BUTTON_COLOR(BorderColorDown)
  QV_BUTTON_COLOR(BorderColorDisabled)
  QV_BUTTON_COLOR(BorderColorLatched)
  QV_BUTTON_COLOR(Color)
  QV_BUTTON_COLOR(ColorTo)
  QV_BUTTON_COLOR(ColorDown)
  QV_BUTTON_COLOR(ColorDownTo)
  QV_BUTTON_COLOR(ColorHot)
  QV_BUTTON_COLOR(ColorHotTo)
  QV_BUTTON_COLOR(ColorLatched)
  QV_BUTTON_COLOR(ColorLatchedTo)
  QV_BUTTON_COLOR(ColorDisabled)
  QV_BUTTON_COLOR(ColorDisabledTo)
#undef QV_BUTTON_COLOR
  TGradientDirection Gradient() const { return gradient_; }
  void SetGradient(TGradientDirection Value);
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  TNotifyEvent OnChange;

private:
  void Store(TColor& Field, TColor Value);
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TColor BorderColor_ = clNone, BorderColorHot_ = 0x808080, BorderColorDown_ = 0x800000,
         BorderColorDisabled_ = 0x808080, BorderColorLatched_ = 0xFF0000;
  TColor Color_ = clNone, ColorTo_ = clNone, ColorDown_ = 0xF5D8CA, ColorDownTo_ = 0xF9BDA0, ColorHot_ = 0xF5F0E1,
         ColorHotTo_ = 0xF9D2B2, ColorLatched_ = clNone, ColorLatchedTo_ = clNone, ColorDisabled_ = 0xF2F2F2,
         ColorDisabledTo_ = clNone;
  TGradientDirection gradient_ = gdVertical;
  TFont font_;
};

class TQvButton : public TCustomControl {
public:
  explicit TQvButton(TComponent* AOwner);
  ~TQvButton() override;

  TQvButtonAppearance* Appearance() const { return appearance_; }
  void SetAppearance(TQvButtonAppearance* Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  TQvCustomDropDown* DropDown() const { return dropDown_; }
  void SetDropDown(TQvCustomDropDown* Value) { dropDown_ = Value; }
  // Text size (with the image) plus 8 by 4 pixels; nothing without an appearance.
  void AutoSizeToContent();
  // Writes the modal result into the pop-up form, closes a linked drop-down for a closing result
  // (cancelling for Cancel, Abort, Ignore, No and NoToAll) and then fires OnClick, unless the
  // click came from the keyboard.
  void Click() override;
  bool MouseIn() const { return mouseIn_; }
  bool PressedInside() const { return pressedInside_; }

protected:
  void Paint() override;
  virtual void DrawButton(TCanvas& ACanvas);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void UnHotTick();
  void TrackingUpdate();
  bool mouseIn_ = false;
  bool pressedInside_ = false;
  bool tracking_ = false;
  bool internalClick_ = false;
  bool wasInside_ = false;
  TTimer* unHotTimer_ = nullptr;
  TQvButtonAppearance* appearance_ = nullptr;
  TCustomImageList* images_ = nullptr;
  int imageIndex_ = -1;
  TModalResult modalResult_ = mrNone;
  TQvCustomDropDown* dropDown_ = nullptr;
};
