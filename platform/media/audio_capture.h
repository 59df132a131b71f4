// Sound input of the capture window: interleaved PCM from an ALSA capture device (8-bit
// unsigned or 16-bit signed little-endian samples, one or two channels), read on a thread of its
// own and handed out in blocks. It stands in for the wave input the system's capture driver
// records beside the video.
//
// Which device records: the one set with SetAudioCaptureDevice, else the machine's "default"
// capture device, else the first capture device ALSA lists that opens. A machine without any
// has no audio hardware. Devices that deliver samples faster than real time (ALSA's "null"
// device, which records silence) are read at the format's own rate, so a recording of one second
// holds one second of sound.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/capture/capture_media.h"

struct TAudioCaptureDeviceInfo {
  std::string Name;         // as ALSA opens it: "default", "hw:CARD=...,DEV=0", "null", ...
  std::string Description;  // ALSA's description, lines joined by ", "
};

// The capture devices ALSA's configuration lists (devices for both directions included).
std::vector<TAudioCaptureDeviceInfo> AudioCaptureDevices();

// The device the capture window records from; an empty name restores the automatic choice.
void SetAudioCaptureDevice(const std::string& Name);
std::string AudioCaptureDeviceSetting();
// The device that records now: the set one when it opens for capture, else (nothing set) the
// automatic choice; empty when there is none.
std::string FindAudioCaptureDevice();

// True when Device opens for capture and takes Format.
bool AudioCaptureSupports(const std::string& Device, const TAudioCaptureFormat& Format, std::string& Error);

class TAudioCapture : public TCaptureSoundInput {
public:
  TAudioCapture();
  ~TAudioCapture() override;  // stops
  TAudioCapture(const TAudioCapture&) = delete;
  TAudioCapture& operator=(const TAudioCapture&) = delete;

  // Opens Device in Format and starts reading; every block goes to OnData on the reading
  // thread. False, with the reason in Error, when the device cannot record in that format.
  bool Start(const std::string& Device, const TAudioCaptureFormat& Format, TDataEvent OnData, std::string& Error) override;
  // Ends the reading thread and closes the device; OnData is not called afterwards.
  void Stop() override;
  bool Running() const { return thread_.joinable(); }
  // Sample frames delivered since Start.
  std::uint64_t Frames() const { return frames_; }

private:
  struct Impl;
  void Read();
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> frames_{0};
};
