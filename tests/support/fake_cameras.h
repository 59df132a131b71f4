// Capture devices for tests: FakeCameraScope installs the fake device layer (devices are added
// to its backend) and EmptyDeviceFolderScope points the device folder at an empty folder with the
// system's backend, so nothing is found. Both restore the system's layer and /dev when they end.
// SoundInputScope names the sound input the capture window records from: ALSA's "null" device
// (silence, no sound card needed) or, by default, a device that does not exist.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/media/audio_capture.h"
#include "platform/media/capture/video_device.h"
#include "platform/media/capture/video_fake.h"

struct FakeCameraScope {
  std::shared_ptr<TFakeVideoBackend> backend = std::make_shared<TFakeVideoBackend>();
  FakeCameraScope() {
    SetVideoDeviceFolder("/fake-dev");
    SetVideoIoctlBackend(backend);
  }
  ~FakeCameraScope() {
    SetVideoIoctlBackend(nullptr);
    SetVideoDeviceFolder("");
  }
  FakeCameraScope(const FakeCameraScope&) = delete;
  FakeCameraScope& operator=(const FakeCameraScope&) = delete;
};

struct EmptyDeviceFolderScope {
  std::filesystem::path folder;
  EmptyDeviceFolderScope() {
    folder = std::filesystem::temp_directory_path() / ("no-video-devices-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SetVideoIoctlBackend(nullptr);
    SetVideoDeviceFolder(folder.string());
  }
  ~EmptyDeviceFolderScope() {
    SetVideoDeviceFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

struct SoundInputScope {
  explicit SoundInputScope(const std::string& Device = "qv-no-sound-input") { SetAudioCaptureDevice(Device); }
  ~SoundInputScope() { SetAudioCaptureDevice(""); }
  SoundInputScope(const SoundInputScope&) = delete;
  SoundInputScope& operator=(const SoundInputScope&) = delete;
};
