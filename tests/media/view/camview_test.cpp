#include <gtest/gtest.h>

#include <memory>

#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"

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
  view->SetShowFrameRect(false);
  view->SetShowCaption(false);
  view->SetLanguage(vsmlGerman);
  view->SetVideoSource(camera);
  form.Show();
  EXPECT_EQ(view->NoVideoText(), "Kein Video");
  EXPECT_EQ(Shown(view, 2, 2), clBlack);

  camera->PushFrame(Solid(40, 20, 0xFF0000FFu));  // not started: ignored
  EXPECT_FALSE(view->HasPicture());

  camera->SetURL("http://192.0.2.10/video");
  camera->Play();
  camera->PushFrame(Solid(40, 20, 0xFF0000FFu));  // blue, 2:1 fills the 2:1 view
  EXPECT_EQ(camera->CameraState(), TVsCameraState::Playing);
  EXPECT_EQ(Shown(view, 100, 50), clBlue);

  camera->Stop();
  EXPECT_FALSE(view->HasPicture());
  EXPECT_EQ(Shown(view, 100, 10), clBlack);

  delete camera;  // the view forgets a freed source
  EXPECT_EQ(view->VideoSource(), nullptr);
}
