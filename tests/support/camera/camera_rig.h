// A camera with a real camera view on a shown form, for stream tests: the view's pixels are read
// back with GrabControl and compared with a server colour.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"

struct CameraRig {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TVsCamera* camera;
  TVsCamView* view;

  // FFmpeg: the camera plays through its external decoder, as the program's HTTP cameras do (the
  // caller registers that decoder).
  explicit CameraRig(int W = 160, int H = 120, bool FFmpeg = false) {
    form->SetBounds(0, 0, W, H);
    camera = new TVsCamera(form.get());
    view = new TVsCamView(form.get());
    view->SetParent(form.get());
    view->SetAlign(alClient);
    view->SetShowCaption(false);
    view->SetShowFrameRect(false);
    view->SetColor(clBlack);
    view->SetLanguage(vsmlGerman);
    view->SetVideoSource(camera);
    camera->SetDeviceType(vsdtHTTP);
    // The camera's own HTTP loop reads the stream unless FFmpeg is asked for.
    camera->FFMpegProperty().SetUseFFMpeg(FFmpeg);
    form->Show();
  }
  ~CameraRig() {
    camera->Stop();
    form.reset();
  }

  // 0xRRGGBB at the view's centre as painted now.
  std::uint32_t ShownRgb() {
    Application->ProcessMessages();
    TBitmap shot;
    GrabControl(view, shot);
    const TColor c = shot.Canvas().Pixel(shot.Width() / 2, shot.Height() / 2);
    return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  }
  static bool Near(std::uint32_t A, std::uint32_t B, int Tolerance = 24) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(A >> shift & 0xFF) - int(B >> shift & 0xFF)) > Tolerance) return false;
    return true;
  }
  // Pumps until the view shows the colour.
  bool Shows(std::uint32_t Rgb, int TimeoutMs = 8000) {
    return PumpUntil([&] { return Near(ShownRgb(), Rgb); }, TimeoutMs);
  }
};
