// The kernel's control and its automatic-mode switch for each of the program's device controls
// (0: the kernel interface has none), shared by the device layer and its fake.
#pragma once

#include <cstdint>

#include "platform/media/capture/video_device.h"

struct ControlIds {
  std::uint32_t value;
  std::uint32_t automatic;
};
ControlIds ControlIdsOf(TVideoControl Control);
