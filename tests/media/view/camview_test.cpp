#include <gtest/gtest.h>

#include <memory>

#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/base/datetime.h"
#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "tests/support/pump.h"

namespace {

TVsMBitmap Solid(int w, int h, std::uint32_t bgra) {
  TVsMBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = bgra;
  return b;
}

TColor Shown(TVsCamView* view, int x, int y) {
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(view, shot);
  return shot.Canvas().Pixel(x, y);
}

}  // namespace

TEST(CamView, ShowsTheFramesOfItsSourceAndNoVideoOtherwise) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* camera = new TVsCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetAlign(alClient);
  view->SetColor(clBlack);
  view->SetShowFrameRect(false);
  view->SetShowCaption(false);
  view->SetLanguage(vsmlGerman);
  view->SetVideoSource(camera);
  form.Show();
  EXPECT_EQ(view->NoVideoText(), "Kein Video");
  EXPECT_EQ(Shown(view, 2, 2), clBlack);

  camera->PushFrame(Solid(40, 20, 0xFF0000FFu));  // not started: ignored
  EXPECT_FALSE(view->HasPicture());

  camera->SetURL("rtsp://127.0.0.1:9/stream");  // no grab thread for it: frames come by PushFrame
  camera->Play();
  camera->PushFrame(Solid(40, 20, 0xFF0000FFu));  // blue, 2:1 fills the 2:1 view
  EXPECT_EQ(camera->CameraState(), TVsCameraState::Playing);
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 100, 50) == clBlue; }));

  camera->Stop();
  EXPECT_FALSE(view->HasPicture());
  EXPECT_EQ(Shown(view, 100, 10), clBlack);

  delete camera;  // the view forgets a freed source
  EXPECT_EQ(view->VideoSource(), nullptr);
}

TEST(CamView, PlacementOfA640x480PictureIn400x400PerMode) {
  const TRect area = Rect(0, 0, 400, 400);
  struct Case {
    TVsCamViewMode mode;
    TRect want;
  } cases[] = {
      {vvmNormal, Rect(0, 0, 640, 480)},
      {vvmCenter, Rect(-120, -40, 520, 440)},
      {vvmCut, Rect(-66, 0, 467, 400)},  // -66.5 rounds to even
      {vvmAspect, Rect(0, 50, 400, 350)},
      {vvmStretch, Rect(0, 0, 400, 400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const TRect r = CamViewVideoRect(area, 640, 480, c.mode);
    EXPECT_EQ(r.Left, c.want.Left);
    EXPECT_EQ(r.Top, c.want.Top);
    EXPECT_EQ(r.Right, c.want.Right);
    EXPECT_EQ(r.Bottom, c.want.Bottom);
  }
  // A side of 0 gives the whole area; an area below a caption keeps its offset.
  const TRect below = Rect(0, 20, 400, 420);
  const TRect r = CamViewVideoRect(below, 0, 480, vvmAspect);
  EXPECT_EQ(r.Top, 20);
  EXPECT_EQ(CamViewVideoRect(below, 640, 480, vvmAspect).Top, 70);
}

TEST(CamView, PaintsThePictureWithMarginsAndDropsFramesUntilPainted) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 420);
  auto* camera = new TVsCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetBounds(0, 0, 400, 420);
  view->SetColor(clGreen);
  view->SetShowFrameRect(false);
  view->SetCaptionHeight(5);  // at least 10 pixels at 96 DPI
  view->SetCaptionParts(0);
  view->SetVideoSource(camera);
  form.Show();
  EXPECT_EQ(view->CaptionRect().Bottom, 10);
  EXPECT_EQ(view->VideoArea().Top, 10);
  camera->SetURL("rtsp://127.0.0.1:9/stream");
  camera->Play();

  // Two frames before a paint: the first is kept, the second dropped.
  view->ReceiveFrame(Solid(640, 480, 0xFFFF0000u));  // red
  view->ReceiveFrame(Solid(640, 480, 0xFF0000FFu));  // blue
  EXPECT_EQ(view->FramesTaken(), 1u);
  // 640 x 480 in 400 x 410: 400 x 300 from y = 10 + 55.
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 200, 200) == clRed; }));
  EXPECT_EQ(Shown(view, 200, 30), clGreen);   // margin above
  EXPECT_EQ(Shown(view, 200, 400), clGreen);  // margin below
  EXPECT_EQ(Shown(view, 200, 70), clRed);
  EXPECT_EQ(Shown(view, 200, 4), static_cast<TColor>(0xA77E4F));  // caption bar
  view->ReceiveFrame(Solid(640, 480, 0xFF0000FFu));  // painted meanwhile: taken
  EXPECT_EQ(view->FramesTaken(), 2u);
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 200, 200) == clBlue; }));

  // A frame that is not renewed is forgotten at the second check without RememberLastFrame.
  view->SetRememberLastFrame(false);
  view->StaleCheckTick();  // a frame came since the last check
  EXPECT_TRUE(view->HasPicture());
  view->StaleCheckTick();
  EXPECT_FALSE(view->HasPicture());
  view->Invalidate();
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 200, 200) == clGreen; }));  // "No Video" on green
  camera->Stop();
}

TEST(CamView, CaptionTexts) {
  TForm form(nullptr);
  auto* camera = new TVsCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  const std::string date = DateToStr(Now()), time = TimeToStr(Now());
  const TVsCameraCaptionParts address = CaptionPart(vsccpAddress), alias = CaptionPart(vsccpAlias),
                              onDate = CaptionPart(vsccpDate), onTime = CaptionPart(vsccpTime);
  camera->SetDeviceType(vsdtHTTP);
  camera->SetURL("http://127.0.0.1:8/v");
  struct Case {
    bool camera;
    const char* title;
    TVsCameraCaptionParts parts;
    std::string want;
  } cases[] = {
      {true, "Cam", TVsCameraCaptionParts(address | onTime), "Cam [http://127.0.0.1:8/v] - " + time},
      {true, "", TVsCameraCaptionParts(onDate | onTime), date + " " + time},
      {false, "", TVsCameraCaptionParts(onDate | onTime), date + " " + time},
      {false, "T", TVsCameraCaptionParts(onTime), "T - " + time},
      {true, "", TVsCameraCaptionParts(address | alias), "[http://127.0.0.1:8/v]"},
      {true, "Cam", 0, "Cam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    view->SetVideoSource(c.camera ? camera : nullptr);
    view->SetTitle(c.title);
    view->SetCaptionParts(c.parts);
    if (TimeToStr(Now()) != time) GTEST_SKIP() << "the clock moved on";
    EXPECT_EQ(view->CaptionText(), c.want);
  }
  camera->SetDeviceType(vsdtIPCamera);
  camera->SetURL("");
  camera->SetCameraHost("cam");
  camera->SetCameraPort(8080);
  view->SetVideoSource(camera);
  view->SetCaptionParts(address);
  view->SetTitle("");
  EXPECT_EQ(view->CaptionText(), "[cam:8080]");
  view->SetLanguage(vsmlGerman);
  EXPECT_EQ(view->NoVideoText(), "Kein Video");
}
