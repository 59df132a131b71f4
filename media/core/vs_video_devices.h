// The system's video capture devices with their capture modes (filled by the web-camera
// source), and the picture size of each video resolution setting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/core/vs_identity.h"
#include "media/core/vs_media_source.h"

struct TVsCamVideoMode {
  std::int32_t Index = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint8_t BitCount = 0;
  std::uint8_t SubtypeClass = 0;
  std::string SubtypeName;
  TGUID MajorType;
  TGUID Subtype;
  TGUID FormatType;
};

class TVsMVideoDevice {
public:
  TVsMVideoDevice(std::string_view Name, std::string_view DevicePath);

  const std::string& Name() const { return name_; }
  const std::string& DevicePath() const { return devicePath_; }
  TVsCamVideoMode& CurrentMode() { return currentMode_; }

  int GetModeCount() const { return int(modes_.size()); }
  // A copy of the mode; the index must be valid.
  void GetMode(int Index, TVsCamVideoMode& Mode) const;
  void AddMode(const TVsCamVideoMode& Mode);
  // The mode of exactly that size, else the one fitting inside nearest in area, else the one
  // nearest in area; -1 without modes.
  int FindNearestMode(int Width, int Height) const;

private:
  std::vector<TVsCamVideoMode> modes_;
  std::string name_;
  std::string devicePath_;
  TVsCamVideoMode currentMode_;
};

class TVsMVideoDeviceList {
public:
  int GetCount() const { return int(devices_.size()); }
  TVsMVideoDevice* GetDevice(int Index) const;
  void Clear() { devices_.clear(); }
  // Adds a device unless one with the same name and path (case-sensitive) is listed.
  void AddDevice(std::string_view Name, std::string_view DevicePath);
  TVsMVideoDevice* FindDevice(std::string_view Name, std::string_view DevicePath) const;

private:
  std::vector<std::unique_ptr<TVsMVideoDevice>> devices_;
};

// The process-wide device list.
TVsMVideoDeviceList& VideoDeviceList();

// Width and height of a resolution setting (0 x 0 for vsDefault); the value's high bit is ignored.
void VideoResolutionToSize(int Resolution, int& Width, int& Height);
