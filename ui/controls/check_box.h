// The check box that paints itself: the box themed or classic, the caption with an optional end
// ellipsis, embossed when disabled, a focus rectangle round the caption, and optionally the
// parent's background showing through. It fires its clicks itself: a press and release on it
// toggles (unless read-only) and clicks, Space does the same, the caption's accelerator toggles.
// A transparent box paints no background of its own, so its parent shows through.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/gui/stdctrls.h"

class TQvCheckBox : public TCustomControl {
public:
  explicit TQvCheckBox(TComponent* AOwner);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState Value);
  bool Checked() const { return GetChecked(); }
  bool GetChecked() const { return state_ == cbChecked; }
  void SetChecked(bool Value);
  // Also the window text; repaints.
  void SetCaption(const std::string& Value);
  TAlignment Alignment() const { return alignment_; }
  // taLeftJustify puts the box at the left, taRightJustify at the right.
  void SetAlignment(TAlignment Value);
  TTextLayout ButtonVertAlign() const { return buttonVertAlign_; }
  void SetButtonVertAlign(TTextLayout Value);
  bool Ellipsis() const { return ellipsis_; }
  void SetEllipsis(bool Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  bool ReturnIsTab() const { return returnIsTab_; }
  void SetReturnIsTab(bool Value) { returnIsTab_ = Value; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);

  // Unless ReadOnly: Checked := not Checked (a grayed box becomes checked).
  virtual void Toggle();

  bool Pressed() const { return pressed_; }
  bool Hot() const { return hot_; }
  // The box's rectangle and the caption's rectangle as the last paint placed them.
  TRect BoxRect() const;
  TRect CaptionRect() const;
  double LastScale() const { return scale_; }

  TColor BackgroundColor() const override { return transparent_ ? clNone : Color(); }

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void Resize() override;

private:
  void InvalidateBoxColumn();
  TCheckBoxState state_ = cbUnchecked;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout buttonVertAlign_ = tlTop;
  bool ellipsis_ = false;
  bool readOnly_ = false;
  bool returnIsTab_ = false;
  bool transparent_ = false;
  bool focused_ = false;
  bool hot_ = false;
  bool pressed_ = false;
  bool mouseDown_ = false;
  double scale_ = 1.0;
};
