// The round pan/tilt pad steering the cameras linked to it (web cameras on fake devices whose
// pan and tilt values show every step): linking through the camera's CameraControl, presses
// and keys reaching every camera, hot and pressed elements only where a camera can move, the
// next request after a finished one, and how the pad paints its states.
#include <gtest/gtest.h>

#include <memory>

#include "media/view/vs_camcontrol.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/camera/pan_tilt_webcam.h"
#include "tests/support/pump.h"

namespace {

struct PadRig {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  PanTiltWebCams cams;
  TVsCamControl* pad = new TVsCamControl(form.get());

  explicit PadRig(int Cameras) : cams(form.get(), Cameras) {
    form->SetBounds(300, 300, 200, 200);
    form->SetColor(clWhite);
    pad->SetParent(form.get());
    pad->SetLeft(10);
    pad->SetTop(10);
    for (TVsCamera* c : cams.cameras) c->SetCameraControl(pad);
    form->Show();
    Application->ProcessMessages();
  }
  TVsCamera* Camera(int I) { return cams.cameras[static_cast<std::size_t>(I)]; }
  void Key(std::uint16_t K, bool Down) {
    std::uint16_t key = K;
    if (Down) pad->DispatchKeyDown(key, 0);
    else pad->DispatchKeyUp(key, 0);
  }
  TColor Shown(int X, int Y) {
    Application->ProcessMessages();
    TBitmap shot;
    GrabControl(pad, shot);
    return shot.Canvas().Pixel(X, Y);
  }
};

}  // namespace

TEST(CamControl, DefaultsAndLinking) {
  PadRig r(2);
  EXPECT_EQ(r.pad->Width(), 50);
  EXPECT_EQ(r.pad->Height(), 50);
  EXPECT_TRUE(r.pad->TabStop());
  EXPECT_TRUE(r.pad->ShowFocus());
  EXPECT_EQ(r.pad->ArrowColor(), static_cast<TColor>(0x9D6135));
  EXPECT_EQ(r.pad->ArrowColorClicked(), static_cast<TColor>(0x0E94DC));
  EXPECT_EQ(r.pad->ArrowColorHot(), static_cast<TColor>(0xDDA67D));
  EXPECT_EQ(r.pad->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
  ASSERT_EQ(r.pad->Cameras().size(), 2u);
  EXPECT_EQ(r.Camera(0)->GetCameraControl(), r.pad);
  EXPECT_TRUE(static_cast<bool>(r.Camera(0)->MoveDoneHandler));
  // Unlinking clears the camera's handler; a camera that goes leaves the pad.
  r.Camera(0)->SetCameraControl(nullptr);
  EXPECT_FALSE(static_cast<bool>(r.Camera(0)->MoveDoneHandler));
  ASSERT_EQ(r.pad->Cameras().size(), 1u);
  r.pad->AddCamera(r.form.get());  // not a camera: ignored
  EXPECT_EQ(r.pad->Cameras().size(), 1u);
  r.Camera(0)->SetCameraControl(r.pad);
  delete r.pad;  // the cameras forget the pad that goes
  EXPECT_EQ(r.Camera(0)->GetCameraControl(), nullptr);
  EXPECT_EQ(r.Camera(1)->GetCameraControl(), nullptr);
  EXPECT_FALSE(static_cast<bool>(r.Camera(1)->MoveDoneHandler));
}

TEST(CamControl, TheUpKeyMovesEveryLinkedCameraUntilReleased) {
  PadRig r(2);
  r.cams.PlayAll();
  r.Key(VK_UP, true);
  EXPECT_EQ(r.cams.Tilt(0), 5);
  EXPECT_EQ(r.cams.Tilt(1), 5);
  EXPECT_TRUE(r.pad->Pressed().Up);
  // A finished request of a camera starts the next one while the key is held.
  TObject* ended = nullptr;
  r.pad->OnEndMove = [&](TObject* Sender, int) { ended = Sender; };
  r.pad->MoveDone(r.Camera(1), 0);
  EXPECT_EQ(ended, r.Camera(1));
  EXPECT_EQ(r.cams.Tilt(0), 10);
  r.Key(VK_UP, false);
  EXPECT_FALSE(r.Camera(0)->RepeatActive());
  EXPECT_FALSE(r.Camera(1)->RepeatActive());
  EXPECT_FALSE(r.pad->Pressed().Any());
  const int held = r.cams.Tilt(0);
  PumpFor(250);  // a window in which the released key may move nothing
  EXPECT_EQ(r.cams.Tilt(0), held);
}

TEST(CamControl, ClicksOnTheArrowsAndTheCentre) {
  PadRig r(2);
  r.cams.PlayAll();
  const struct {
    int x, y, pan, tilt;
  } cases[] = {{46, 25, 10, 0}, {4, 25, -10, 0}, {25, 46, 0, -5}, {45, 5, 10, 5}, {25, 25, 0, 0}};
  for (const auto& c : cases) {
    r.pad->DispatchMouseDown(mbLeft, ssLeft, 25, 25, false);  // home: (0, 0)
    r.pad->DispatchMouseUp(mbLeft, 0, 25, 25);
    r.pad->DispatchMouseDown(mbLeft, ssLeft, c.x, c.y, false);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(r.cams.Pan(i), c.pan) << c.x << "," << c.y;
      EXPECT_EQ(r.cams.Tilt(i), c.tilt) << c.x << "," << c.y;
    }
    r.pad->DispatchMouseUp(mbLeft, 0, c.x, c.y);
    EXPECT_FALSE(r.Camera(0)->RepeatActive());
  }
}

TEST(CamControl, NothingIsHotOrPressedWhereNoCameraCanMove) {
  PadRig r(1);  // linked, not playing
  r.pad->Perform(CM_MOUSEENTER);
  r.pad->DispatchMouseMove(0, 46, 25);
  EXPECT_FALSE(r.pad->Hot().Any());
  r.pad->DispatchMouseDown(mbLeft, ssLeft, 46, 25, false);
  EXPECT_FALSE(r.pad->Pressed().Any());
  EXPECT_EQ(r.cams.Pan(), 0);
  r.pad->DispatchMouseUp(mbLeft, 0, 46, 25);

  r.Camera(0)->Play();
  r.pad->DispatchMouseMove(0, 46, 25);
  EXPECT_TRUE(r.pad->Hot().Right);
  r.pad->Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(r.pad->Hot().Any());
  EXPECT_FALSE(r.pad->MouseInside());
  // Outside the pad's mouse-inside state the hit test computes nothing.
  r.pad->DispatchMouseMove(0, 46, 25);
  EXPECT_FALSE(r.pad->Hot().Any());
}

TEST(CamControl, PaintsTheArrowsInTheirStateColours) {
  PadRig r(1);
  r.cams.PlayAll();
  // The right arrow's body, a little inside its tip.
  const int x = 44, y = 25;
  EXPECT_EQ(r.Shown(x, y), r.pad->ArrowColor());
  r.pad->Perform(CM_MOUSEENTER);
  r.pad->DispatchMouseMove(0, x, y);
  EXPECT_EQ(r.Shown(x, y), r.pad->ArrowColorHot());
  r.pad->DispatchMouseDown(mbLeft, ssLeft, x, y, false);
  EXPECT_EQ(r.Shown(x, y), r.pad->ArrowColorClicked());
  r.pad->DispatchMouseUp(mbLeft, 0, x, y);
  r.pad->SetEnabled(false);
  EXPECT_EQ(r.Shown(x, y), static_cast<TColor>(ColorToRGB(clBtnShadow)));
  // The corners show the parent behind the round pad.
  EXPECT_EQ(r.Shown(0, 0), clWhite);
  r.pad->SetParentColor(false);
  r.pad->SetColor(clBlue);
  EXPECT_EQ(r.Shown(0, 0), clBlue);
}
