/*
 * Keeps the capture devices with their modes and picks a mode for a wanted picture size. The list
 * owns its devices through unique_ptr, so a pointer from GetDevice or FindDevice survives later
 * additions but not Clear. Modes are added to a device one by one, and FindNearestMode answers
 * with an index that GetMode accepts unless it is -1. Nothing here takes a lock.
 */
#include "media/core/vs_video_devices.h"

#include <cstdlib>
#include <stdexcept>

TVsMVideoDevice::TVsMVideoDevice(std::string_view Name, std::string_view DevicePath)
    : name_(Name), devicePath_(DevicePath) {
  currentMode_.Width = -1;
  currentMode_.Height = -1;
  currentMode_.SubtypeClass = 3;
}

void TVsMVideoDevice::GetMode(int Index, TVsCamVideoMode& Mode) const { Mode = modes_.at(Index); }

void TVsMVideoDevice::AddMode(const TVsCamVideoMode& Mode) { modes_.push_back(Mode); }

// Ties keep the earlier mode. For 800 x 600, a 640 x 480 mode wins over 960 x 540 although the
// latter is nearer in area (38400 off against 172800), because 960 is too wide.
int TVsMVideoDevice::FindNearestMode(int Width, int Height) const {
  const long long area = 1LL * Width * Height;
  int inside = -1, any = -1;
  long long insideDiff = 0, anyDiff = 0;
  for (int i = 0; i < int(modes_.size()); ++i) {
    const auto& m = modes_[i];
    if (m.Width == Width && m.Height == Height) return i;
    long long diff = std::llabs(1LL * m.Width * m.Height - area);
    if (m.Width <= Width && m.Height <= Height && (inside < 0 || diff < insideDiff)) {
      inside = i;
      insideDiff = diff;
    }
    if (any < 0 || diff < anyDiff) {
      any = i;
      anyDiff = diff;
    }
  }
  return inside >= 0 ? inside : any;
}

TVsMVideoDevice* TVsMVideoDeviceList::GetDevice(int Index) const {
  return devices_.at(Index).get();
}

TVsMVideoDevice* TVsMVideoDeviceList::FindDevice(std::string_view Name,
                                                 std::string_view DevicePath) const {
  for (const auto& d : devices_) {
    if (d->Name() == Name && d->DevicePath() == DevicePath) return d.get();
  }
  return nullptr;
}

void TVsMVideoDeviceList::AddDevice(std::string_view Name, std::string_view DevicePath) {
  if (FindDevice(Name, DevicePath) == nullptr) {
    devices_.push_back(std::make_unique<TVsMVideoDevice>(Name, DevicePath));
  }
}

TVsMVideoDeviceList& VideoDeviceList() {
  static TVsMVideoDeviceList list;
  return list;
}

void VideoResolutionToSize(int Resolution, int& Width, int& Height) {
  static const int sizes[][2] = {{0, 0},     {160, 120},  {320, 240},  {640, 480},
                                 {1024, 768}, {1280, 720}, {1900, 1280}};
  // The mask leaves 0 to 127, so 0x83 gives 3 (640 x 480), while 7 and above fall back to 0 x 0.
  int r = Resolution & 0x7F;
  if (r < 0 || r > 6) r = 0;
  Width = sizes[r][0];
  Height = sizes[r][1];
}
