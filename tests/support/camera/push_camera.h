// A camera without grab threads, for view tests: once Play has started a stream (any network
// URL) it takes its frames by PushFrame; Solid makes a one-colour frame.
#pragma once

#include <cstdint>

#include "media/camera/vs_camera.h"

class PushCamera : public TVsCamera {
public:
  using TVsCamera::TVsCamera;

protected:
  TVsGrabThread* CreateGrabThread(const TVsGrabThreadParams&) override { return nullptr; }
};

// BGRA pixels, alpha in the top byte.
inline TVsMBitmap Solid(int W, int H, std::uint32_t Bgra) {
  TVsMBitmap b(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.ScanLine(y)[x] = Bgra;
  return b;
}
