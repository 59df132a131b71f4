// Video capture devices of the system (Video4Linux: <folder>/video<n>, the folder /dev unless
// a test points it elsewhere): stands in for the system capture drivers that the capture window
// connects to and for the camera device graph of the web-camera source.
//
// A device lists its capture modes (pixel format, frame size, frame intervals), takes a format
// and a frame rate, streams through memory-mapped buffers with a per-frame callback on a capture
// thread of its own, and offers the picture and camera controls (range, value, automatic mode).
// Every system call goes through a replaceable ioctl backend: the real one calls the kernel,
// tests install the fake device layer of video_fake.h.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The kernel interface below a capture device: file descriptors or negative errno values.
class TVideoIoctlBackend {
public:
  virtual ~TVideoIoctlBackend() = default;
  // A descriptor, or -errno.
  virtual int Open(const std::string& Path) = 0;
  virtual void Close(int Fd) = 0;
  // 0, or -errno.
  virtual int Ioctl(int Fd, unsigned long Request, void* Arg) = 0;
  // The mapped buffer, or null.
  virtual void* Map(int Fd, std::size_t Length, std::int64_t Offset) = 0;
  virtual void Unmap(void* Address, std::size_t Length) = 0;
  // > 0 when a buffer can be taken, 0 after TimeoutMs, -errno on failure.
  virtual int WaitReadable(int Fd, int TimeoutMs) = 0;
};

// Replaces the backend for every device opened afterwards; null restores the system's.
void SetVideoIoctlBackend(std::shared_ptr<TVideoIoctlBackend> Backend);
std::shared_ptr<TVideoIoctlBackend> VideoIoctlBackend();
// The folder that holds the device nodes ("/dev").
void SetVideoDeviceFolder(const std::string& Folder);
std::string VideoDeviceFolder();

constexpr std::uint32_t VideoFourCC(char A, char B, char C, char D) {
  return std::uint32_t(std::uint8_t(A)) | std::uint32_t(std::uint8_t(B)) << 8 | std::uint32_t(std::uint8_t(C)) << 16 |
         std::uint32_t(std::uint8_t(D)) << 24;
}
// The pixel formats the program converts (the kernel's codes).
namespace video_format {
constexpr std::uint32_t YUYV = VideoFourCC('Y', 'U', 'Y', 'V');
constexpr std::uint32_t YVYU = VideoFourCC('Y', 'V', 'Y', 'U');
constexpr std::uint32_t UYVY = VideoFourCC('U', 'Y', 'V', 'Y');
constexpr std::uint32_t NV12 = VideoFourCC('N', 'V', '1', '2');
constexpr std::uint32_t I420 = VideoFourCC('Y', 'U', '1', '2');
constexpr std::uint32_t YV12 = VideoFourCC('Y', 'V', '1', '2');
constexpr std::uint32_t RGB24 = VideoFourCC('R', 'G', 'B', '3');  // bytes R, G, B
constexpr std::uint32_t BGR24 = VideoFourCC('B', 'G', 'R', '3');  // bytes B, G, R
constexpr std::uint32_t BGR32 = VideoFourCC('B', 'G', 'R', '4');  // bytes B, G, R, x
constexpr std::uint32_t RGB565 = VideoFourCC('R', 'G', 'B', 'P');
constexpr std::uint32_t RGB555 = VideoFourCC('R', 'G', 'B', 'O');
constexpr std::uint32_t MJPEG = VideoFourCC('M', 'J', 'P', 'G');
constexpr std::uint32_t JPEG = VideoFourCC('J', 'P', 'E', 'G');
}  // namespace video_format
std::string FourCCText(std::uint32_t FourCC);

// Seconds per frame as a fraction.
struct TVideoFrameInterval {
  std::uint32_t Numerator = 1;
  std::uint32_t Denominator = 25;
  friend bool operator==(const TVideoFrameInterval&, const TVideoFrameInterval&) = default;
};

struct TVideoCaptureMode {
  std::uint32_t FourCC = 0;
  std::string Description;
  bool Compressed = false;
  int Width = 0;
  int Height = 0;
  std::vector<TVideoFrameInterval> Intervals;
};

// The format a device delivers.
struct TVideoCaptureFormat {
  std::uint32_t FourCC = 0;
  int Width = 0;
  int Height = 0;
  int BytesPerLine = 0;
  std::uint32_t SizeImage = 0;
};

// One captured frame; Data is valid only during the callback.
struct TVideoCaptureFrame {
  const std::uint8_t* Data = nullptr;
  std::size_t Length = 0;  // bytes the device filled
  std::size_t BufferLength = 0;
  TVideoCaptureFormat Format;
  std::uint32_t Sequence = 0;
  std::int64_t TimestampUs = 0;
};

// The device controls the program uses, in the numbering of the web camera's properties.
enum class TVideoControl {
  Pan, Tilt, Roll, Zoom, Exposure, Iris, Focus,
  Brightness, Contrast, Hue, Saturation, Sharpness, Gamma, ColorEnable, WhiteBalance, BacklightCompensation, Gain
};
constexpr int VideoControlCount = 17;

struct TVideoControlRange {
  int Min = 0;
  int Max = 0;
  int Step = 1;
  int Default = 0;
  bool HasAuto = false;  // an automatic mode can be switched on
};

struct TVideoDeviceInfo {
  int Index = 0;
  std::string Path;
  std::string Driver;
  std::string Card;
  std::string BusInfo;
  std::uint32_t Version = 0;
  // "major.minor.patch" of Version.
  std::string VersionText() const;
};

// The capture devices of indexes 0..MaxIndex that open and capture video, in index order.
std::vector<TVideoDeviceInfo> EnumerateVideoDevices(int MaxIndex = 63);

class TVideoCaptureDevice {
public:
  using TFrameCallback = std::function<void(const TVideoCaptureFrame& Frame)>;

  TVideoCaptureDevice() = default;
  TVideoCaptureDevice(const TVideoCaptureDevice&) = delete;
  TVideoCaptureDevice& operator=(const TVideoCaptureDevice&) = delete;
  ~TVideoCaptureDevice();

  // Opens driver number Index (or a device path) and checks that it captures video. On failure
  // returns false and leaves the system's reason in Error.
  bool Open(int Index, std::string& Error);
  bool OpenPath(const std::string& Path, std::string& Error);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The driver's and the card's names, empty while closed.
  const std::string& DriverName() const { return info_.Driver; }
  const std::string& CardName() const { return info_.Card; }
  const TVideoDeviceInfo& Info() const { return info_; }
  // The device path of driver number Index.
  static std::string DevicePath(int Index);

  // Every pixel format and frame size with its intervals (stepwise sizes give their smallest
  // and largest).
  std::vector<TVideoCaptureMode> Modes();
  // The current format; false when it cannot be read.
  bool GetFormat(TVideoCaptureFormat& Format);
  // Asks for a format; the device may adjust the size. Returns 0, or a system error number
  // (also when the device answers with another pixel format). Not while streaming.
  int SetFormat(std::uint32_t FourCC, int Width, int Height, TVideoCaptureFormat& Actual);
  // Frames per second (0 when the device does not say).
  double FrameRate();
  // 0, or a system error number.
  int SetFrameRate(double Fps);

  // Starts memory-mapped streaming; the callback runs on the capture thread for every frame.
  // 0, or a system error number.
  int StartStreaming(TFrameCallback Callback, int BufferCount = 4);
  // Stops and waits for the capture thread (never from inside the callback).
  void StopStreaming();
  bool Streaming() const { return streaming_; }

  // Controls: false when the device has no such control (or the call failed).
  bool QueryControl(TVideoControl Control, TVideoControlRange& Range);
  // Value and whether automatic mode is on.
  bool GetControl(TVideoControl Control, int& Value, bool& Auto);
  // Auto switches automatic mode on (Value is then not written); otherwise automatic mode goes
  // off and Value is written.
  bool SetControl(TVideoControl Control, int Value, bool Auto);

private:
  int Xioctl(unsigned long Request, void* Arg);
  void CaptureLoop();
  void ReleaseBuffers();

  std::shared_ptr<TVideoIoctlBackend> backend_;
  int fd_ = -1;
  TVideoDeviceInfo info_;
  struct Buffer {
    void* address = nullptr;
    std::size_t length = 0;
  };
  std::vector<Buffer> buffers_;
  TVideoCaptureFormat streamFormat_;
  TFrameCallback callback_;
  std::atomic<bool> stop_{false};
  bool streaming_ = false;
  std::thread thread_;
};
