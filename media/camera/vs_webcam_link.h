// What a camera needs of its web camera (the source of a vsdtWebCamera camera). The web-camera
// library implements it and registers its maker with TVsCamera::SetWebCamMaker; without a maker a
// web-camera camera has no source and Play clears its views.
#pragma once

#include <cstdint>
#include <functional>

#include "media/core/vs_media_source.h"

class TVsCamera;

class TVsWebCamLink {
public:
  // Releases the web camera: its handlers are cleared, capture stops, the device closes and its
  // thread ends.
  virtual ~TVsWebCamLink() = default;
  virtual void StartCapture() = 0;
  virtual void StopCapture() = 0;
  virtual bool IsRunning() = 0;
  // A stop is under way.
  virtual bool Busy() const = 0;
  virtual void SetFramePerSec(double Value) = 0;
  // The resolution the web camera has afterwards.
  virtual TVsVideoResolution SetVideoResolution(TVsVideoResolution Value) = 0;
  // Bit 0 pan, bit 1 tilt.
  virtual int GetCapabilities() = 0;
  // One step of the pan/tilt control in the direction of a move code (0: back home), and
  // whether the camera can still move that way.
  virtual bool MoveCamera(std::uint8_t Code) { (void)Code; return false; }
  virtual bool CanMoveCamera(std::uint8_t Code) { (void)Code; return false; }
};

// Makes the web camera of Camera (settings and handlers taken from it) and opens the device
// DeviceIndex of the system's list.
using TVsWebCamMaker = std::function<TVsWebCamLink*(TVsCamera* Camera, int DeviceIndex)>;
