// The round pan/tilt pad: four arrows around a home disc. Pressing an arrow (mouse, or an arrow
// key; Space for home) starts that move on every camera linked to the pad, releasing it stops
// them. A camera is linked by setting its CameraControl to the pad; a held arrow keeps the
// cameras moving request after request. Only directions that a linked camera can move now are
// highlighted under the mouse or pressed.
#pragma once

#include <vector>

#include "media/camera/vs_camera.h"
#include "media/view/vs_campad_geometry.h"
#include "platform/gui/controls.h"

// Stops each of the flags' directions on the camera (every one, whatever an earlier stop
// answered); true when the camera took any of the stops.
bool StopCamMoves(TVsCamera& Camera, const TVsCamPadFlags& Flags);

class TVsCamControl : public TCustomControl {
public:
  explicit TVsCamControl(TComponent* AOwner);
  ~TVsCamControl() override;

  void SetEnabled(bool Value) override;
  bool ShowFocus() const { return showFocus_; }
  void SetShowFocus(bool Value);
  // Stored only.
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value) { borderColor_ = Value; }
  TColor ArrowColor() const { return arrowColor_; }
  void SetArrowColor(TColor Value) { SetColorValue(arrowColor_, Value); }
  TColor ArrowColorClicked() const { return arrowColorClicked_; }
  void SetArrowColorClicked(TColor Value) { SetColorValue(arrowColorClicked_, Value); }
  TColor ArrowColorHot() const { return arrowColorHot_; }
  void SetArrowColorHot(TColor Value) { SetColorValue(arrowColorHot_, Value); }
  TColor ArrowLineColor() const { return arrowLineColor_; }
  void SetArrowLineColor(TColor Value) { SetColorValue(arrowLineColor_, Value); }

  // Linking (called by the camera's CameraControl setter): other sources are ignored.
  void AddCamera(TObject* Camera);
  void RemoveCamera(TObject* Camera);
  const std::vector<TVsCamera*>& Cameras() const { return cameras_; }
  // A move request of a linked camera finished: OnEndMove, then the held direction again.
  void MoveDone(TObject* Camera, int Status);

  // The elements at a point (with Compute; none without), kept only where a linked camera can
  // move that way.
  TVsCamPadFlags HitTest(int X, int Y, bool Compute);
  // Whether a linked camera can make the move Code now.
  bool CanMove(std::uint8_t Code) const;
  const TVsCamPadFlags& Hot() const { return hot_; }
  const TVsCamPadFlags& Pressed() const { return pressed_; }
  bool MouseInside() const { return mouseInside_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  // Sender the camera.
  TNotifyEvent OnBeginMove;
  TVsCamDoneEvent OnEndMove;

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;

private:
  void SetColorValue(TColor& Field, TColor Value);
  void StartMove();
  void StopMove();
  void ResetState();
  TColor StateColor(bool HotFlag, bool PressedFlag) const;
  void DrawPad(TCanvas& Canvas);

  std::vector<TVsCamera*> cameras_;
  bool showFocus_ = true;
  TColor borderColor_ = static_cast<TColor>(0x9D6135);
  TColor arrowColor_ = static_cast<TColor>(0x9D6135);
  TColor arrowColorClicked_ = static_cast<TColor>(0x0E94DC);
  TColor arrowColorHot_ = static_cast<TColor>(0xDDA67D);
  TColor arrowLineColor_ = static_cast<TColor>(0xFFFFFF);
  bool mouseInside_ = false;
  TVsCamPadFlags hot_, pressed_;
};
