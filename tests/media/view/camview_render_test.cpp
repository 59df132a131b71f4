// The camera view's renderers: the power-of-two sizes, the fall-back to software where no OpenGL
// context can be made (and DirectDraw, which does not exist here), and pictures, caption and
// frame line drawn through OpenGL where a context can be made (Qt's offscreen platform gives one
// only with an X display; the OpenGL tests skip without one, unless QV_EXPECT_OPENGL is set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "media/view/vs_camview.h"
#include "platform/graphics/opengl/gl_context.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/camera/push_camera.h"
#include "tests/support/pump.h"

namespace {

struct RenderRig {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  PushCamera* camera = new PushCamera(form.get());
  TVsCamView* view = new TVsCamView(form.get());
  RenderRig() {
    form->SetBounds(0, 0, 400, 320);
    view->SetParent(form.get());
    view->SetAlign(alClient);
    view->SetColor(clBlack);
    view->SetCaptionColor(clBlue);
    view->SetFocusLineColor(clRed);
    view->SetIsInFocus(true);
    view->SetVideoSource(camera);
    form->Show();
    Application->ProcessMessages();
    camera->SetURL("rtsp://127.0.0.1:9/stream");
    camera->Play();
  }
  ~RenderRig() { camera->Stop(); }
  TColor Shown(int X, int Y) {
    Application->ProcessMessages();
    TBitmap shot;
    GrabControl(view, shot);
    return shot.Canvas().Pixel(X, Y);
  }
  // A green frame (BGRA) shown: true once the view paints it.
  bool ShowGreen() {
    camera->PushFrame(Solid(160, 120, 0xFF00FF00u));
    return PumpUntil([&] { return Shown(200, 170) == clLime; }, 5000);
  }
};

bool ContextCanBeMade() {
  TGLContext probe;
  return probe.Create();
}

}  // namespace

TEST(CamViewRender, FloorPowerOfTwo) {
  const struct {
    int value, expected;
  } cases[] = {{1, 2}, {3, 2}, {640, 512}, {1024, 1024}, {2000, 1024}, {0, 2}, {-7, 2}, {2, 2}, {1023, 512}, {300, 256}};
  for (const auto& c : cases) EXPECT_EQ(FloorPowerOfTwo(c.value), c.expected) << c.value;
}

TEST(CamViewRender, TextureSizeForRenderersThatTakeOnlyPowersOfTwo) {
  const struct {
    int frameW, frameH, videoW, videoH;
    bool powerOnly;
    TSize expected;
  } cases[] = {
      {640, 480, 400, 300, true, {256, 256}},   // both sides off the target
      {256, 480, 400, 300, true, {256, 256}},   // one side off is enough
      {640, 256, 400, 300, true, {256, 256}},
      {256, 256, 400, 300, true, {256, 256}},   // already the target
      {640, 480, 1920, 1080, true, {1024, 1024}},
      {640, 480, 400, 300, false, {640, 480}},  // any size taken
  };
  for (const auto& c : cases)
    EXPECT_EQ(CamViewTextureSize(c.frameW, c.frameH, c.videoW, c.videoH, c.powerOnly), c.expected)
        << c.frameW << "x" << c.frameH << " at " << c.videoW << "x" << c.videoH;
}

TEST(CamViewRender, WithoutAContextEveryModeFallsBackToSoftware) {
  SetOpenGLAllowed(false);
  {
    RenderRig r;
    const TVsMRenderMode modes[] = {vsmrmOpenGL, vsmrmAuto, vsmrmDirectX};
    for (TVsMRenderMode mode : modes) {
      r.view->SetRenderMode(mode);
      EXPECT_EQ(r.view->RenderMode(), vsmrmSoftware) << mode;
      EXPECT_EQ(r.view->ActiveRenderer(), 0);
    }
    ASSERT_TRUE(r.ShowGreen());
    EXPECT_EQ(r.view->HardwarePaints(), 0u);
    EXPECT_EQ(r.view->TextureSize(), (TSize{160, 120}));
  }
  SetOpenGLAllowed(true);
}

TEST(CamViewRender, OpenGLDrawsThePictureCaptionAndFrameLine) {
  if (!ContextCanBeMade()) {
    if (std::getenv("QV_EXPECT_OPENGL") != nullptr) FAIL() << "no OpenGL context could be made";
    GTEST_SKIP() << "no OpenGL context on this display";
  }
  RenderRig r;
  r.view->SetRenderMode(vsmrmAuto);  // no DirectDraw: OpenGL
  ASSERT_EQ(r.view->RenderMode(), vsmrmOpenGL);
  EXPECT_EQ(r.view->ActiveRenderer(), 1);
  ASSERT_TRUE(r.ShowGreen());
  EXPECT_GT(r.view->HardwarePaints(), 0u);
  const int caption = r.view->CaptionRect().Bottom;
  EXPECT_EQ(r.Shown(200, caption / 2), clBlue);     // the caption layer
  EXPECT_EQ(r.Shown(0, caption + 40), clRed);       // the frame line in the focus colour
  EXPECT_EQ(r.Shown(399, caption + 40), clRed);
  EXPECT_EQ(r.Shown(200, 319), clRed);
  // The whole picture stretched over the video rectangle: a two-colour frame keeps its halves.
  TVsMBitmap halves = Solid(160, 120, 0xFF00FF00u);
  for (int y = 60; y < 120; ++y)
    for (int x = 0; x < 160; ++x) halves.ScanLine(y)[x] = 0xFFFF0000u;  // red below
  r.camera->PushFrame(halves);
  const TRect video = r.view->VideoRect();
  ASSERT_TRUE(PumpUntil([&] { return r.Shown(200, video.Bottom - 10) == clRed; }, 5000));
  EXPECT_EQ(r.Shown(200, video.Top + 10), clLime);
  // A texture size the driver takes as it is, or the power-of-two target.
  const TSize expected = r.view->TextureRectangle() ? TSize{160, 120} : CamViewTextureSize(160, 120, video.Width(), video.Height(), true);
  EXPECT_EQ(r.view->TextureSize(), expected);

  // A copy takes the mode as a value and paints in software.
  TVsCamView copy(r.form.get());
  copy.Assign(*r.view);
  EXPECT_EQ(copy.RenderMode(), vsmrmOpenGL);
  EXPECT_EQ(copy.ActiveRenderer(), 0);
  copy.SetVideoSource(nullptr);

  r.view->SetRenderMode(vsmrmSoftware);
  EXPECT_EQ(r.view->ActiveRenderer(), 0);
  const std::uint64_t hardware = r.view->HardwarePaints();
  r.camera->PushFrame(Solid(160, 120, 0xFF0000FFu));
  ASSERT_TRUE(PumpUntil([&] { return r.Shown(200, 170) == clBlue; }, 5000));
  EXPECT_EQ(r.view->HardwarePaints(), hardware);
}
