// A capture device layer without hardware, for tests: devices described in plain values answer
// the same kernel requests as real Video4Linux devices (capabilities, formats, sizes, intervals,
// format and rate, memory-mapped streaming, controls) and deliver frames of one known colour in
// whatever pixel format is set. Installed with SetVideoIoctlBackend.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/capture/video_device.h"

struct TFakeVideoMode {
  std::uint32_t FourCC = video_format::YUYV;
  int Width = 640;
  int Height = 480;
  std::vector<TVideoFrameInterval> Intervals{{1, 30}, {1, 15}};
};

struct TFakeVideoControl {
  TVideoControl Control = TVideoControl::Brightness;
  int Min = 0, Max = 255, Step = 1, Default = 128;
  int Value = 128;
  bool HasAuto = false;
  bool Auto = false;
  bool RefuseWrites = false;
};

struct TFakeVideoDeviceSpec {
  std::string Card = "Fake Camera";
  std::string Driver = "fakecam";
  std::uint32_t Version = 0x050A00;  // 5.10.0
  bool Capture = true;                // false: a device that does not capture video
  std::vector<TFakeVideoMode> Modes{TFakeVideoMode{}};
  std::vector<std::uint32_t> RefusedFormats;  // S_FMT answers EINVAL for these
  bool RefuseFrameRate = false;
  bool RefuseStreaming = false;
  std::vector<TFakeVideoControl> Controls;
  // The colour of every frame.
  std::uint8_t Y = 81, U = 90, V = 240;       // YUV formats
  std::uint8_t R = 255, G = 0, B = 0;         // RGB formats
  std::vector<std::uint8_t> Jpeg;             // MJPEG frames (the buffer's rest stays zero)
  int FramePeriodMs = 5;                      // frames come this often while streaming
  std::uint32_t ShortFrameBytes = 0;          // > 0: frames fill only this many bytes
};

class TFakeVideoBackend : public TVideoIoctlBackend {
public:
  TFakeVideoBackend();
  ~TFakeVideoBackend() override;
  // A device at <VideoDeviceFolder()>/video<Index>.
  void AddDevice(int Index, TFakeVideoDeviceSpec Spec);
  // Changes the frame colour of a device (also while it streams).
  void SetColour(int Index, std::uint8_t Y, std::uint8_t U, std::uint8_t V);
  void SetShortFrames(int Index, std::uint32_t Bytes);

  // What happened to device Index.
  struct Counters {
    int opens = 0;
    int openNow = 0;
    int setFormats = 0;
    int setRates = 0;
    int streamOns = 0;
    int streamOffs = 0;
    int framesDelivered = 0;
    std::uint32_t fourCC = 0;
    int width = 0, height = 0;
    TVideoFrameInterval interval;
  };
  Counters Stats(int Index);
  int ControlValue(int Index, TVideoControl Control);
  bool ControlAuto(int Index, TVideoControl Control);

  int Open(const std::string& Path) override;
  void Close(int Fd) override;
  int Ioctl(int Fd, unsigned long Request, void* Arg) override;
  void* Map(int Fd, std::size_t Length, std::int64_t Offset) override;
  void Unmap(void* Address, std::size_t Length) override;
  int WaitReadable(int Fd, int TimeoutMs) override;

private:
  struct Device;
  Device* DeviceOf(int Fd);
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, std::unique_ptr<Device>> devices_;  // by index
  std::map<int, int> fds_;                         // descriptor -> device index
  int nextFd_ = 1000;
};
