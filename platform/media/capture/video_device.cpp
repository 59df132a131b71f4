/*
 * Drives Video4Linux capture nodes: it opens a node, lists its formats, sizes and frame intervals,
 * sets format, rate and picture controls, and streams memory-mapped frames to a callback on a
 * separate thread. System calls go through a replaceable backend that reports failure as a
 * negative errno, which the device methods turn into an error text, a false or zero result, or a
 * system error code. A device takes the backend in force when it is opened and keeps it until the
 * next open. The format has to be chosen before streaming starts, and closing a device stops its
 * stream first. The backend and the device folder are process-wide and share one mutex.
 */
#include "platform/media/capture/video_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/media/capture/video_device_ids.h"
#include "platform/os/system_errors.h"

namespace {

// The backend over the real system calls. Failures come back as a negative errno, or null from
// Map, so callers never read errno, which a later call could have overwritten.
class SystemBackend : public TVideoIoctlBackend {
public:
  int Open(const std::string& Path) override {
    // O_NONBLOCK makes a dequeue with no frame ready return EAGAIN instead of blocking the capture
    // thread, which could then not notice a stop request.
    const int fd = ::open(Path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
  }
  void Close(int Fd) override { ::close(Fd); }
  int Ioctl(int Fd, unsigned long Request, void* Arg) override {
    int r;
    // A signal can interrupt an ioctl before it has done its work, so EINTR repeats the call
    // rather than reaching the caller as a device failure.
    do r = ::ioctl(Fd, Request, Arg);
    while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : 0;
  }
  void* Map(int Fd, std::size_t Length, std::int64_t Offset) override {
    void* p = ::mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, off_t(Offset));
    return p == MAP_FAILED ? nullptr : p;
  }
  void Unmap(void* Address, std::size_t Length) override { ::munmap(Address, Length); }
  int WaitReadable(int Fd, int TimeoutMs) override {
    pollfd p{Fd, POLLIN, 0};
    const int r = ::poll(&p, 1, TimeoutMs);
    // An interrupted wait counts as a timeout: the capture loop checks its stop flag and waits
    // again, where a negative result would end it.
    if (r < 0) return errno == EINTR ? 0 : -errno;
    // poll returns a positive count for error conditions too. They become -EIO here, so a positive
    // result means a buffer can be dequeued.
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return -EIO;
    return r;
  }
};

// Guards both settings below, which can be replaced while other threads are opening devices.
std::mutex settingsMutex;
std::shared_ptr<TVideoIoctlBackend> backend;
std::string folder = "/dev";

}  // namespace

// Maps a control to its V4L2 value id and the id of its automatic switch; 0 means there is none.
// Roll and ColorEnable have no value id, so querying, reading or setting them returns false.
ControlIds ControlIdsOf(TVideoControl Control) {
  switch (Control) {
    case TVideoControl::Pan: return {V4L2_CID_PAN_ABSOLUTE, 0};
    case TVideoControl::Tilt: return {V4L2_CID_TILT_ABSOLUTE, 0};
    case TVideoControl::Roll: return {0, 0};
    case TVideoControl::Zoom: return {V4L2_CID_ZOOM_ABSOLUTE, 0};
    case TVideoControl::Exposure: return {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO};
    case TVideoControl::Iris: return {V4L2_CID_IRIS_ABSOLUTE, 0};
    case TVideoControl::Focus: return {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO};
    case TVideoControl::Brightness: return {V4L2_CID_BRIGHTNESS, 0};
    case TVideoControl::Contrast: return {V4L2_CID_CONTRAST, 0};
    case TVideoControl::Hue: return {V4L2_CID_HUE, V4L2_CID_HUE_AUTO};
    case TVideoControl::Saturation: return {V4L2_CID_SATURATION, 0};
    case TVideoControl::Sharpness: return {V4L2_CID_SHARPNESS, 0};
    case TVideoControl::Gamma: return {V4L2_CID_GAMMA, 0};
    case TVideoControl::ColorEnable: return {0, 0};
    case TVideoControl::WhiteBalance: return {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE};
    case TVideoControl::BacklightCompensation: return {V4L2_CID_BACKLIGHT_COMPENSATION, 0};
    case TVideoControl::Gain: return {V4L2_CID_GAIN, V4L2_CID_AUTOGAIN};
  }
  return {0, 0};
}

namespace {

// The exposure switch is a menu (manual, or one of the automatic modes); the others are on/off.
bool AutoValueIsOn(std::uint32_t Id, int Value) {
  // V4L2_EXPOSURE_AUTO is 0 and V4L2_EXPOSURE_MANUAL is 1, so a plain non-zero test would give the
  // opposite answer for those two.
  return Id == V4L2_CID_EXPOSURE_AUTO ? Value != V4L2_EXPOSURE_MANUAL : Value != 0;
}

// Turns the backend's sign convention back: -13 (EACCES) is passed on as errno 13.
int SystemError(int NegativeErrno) { return SystemErrorFromErrno(-NegativeErrno); }

}  // namespace

// Affects devices opened from now on; one already open holds its own reference to the backend that
// made its descriptor. Passing null brings back the system backend at the next request.
void SetVideoIoctlBackend(std::shared_ptr<TVideoIoctlBackend> Backend) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  backend = std::move(Backend);
}

std::shared_ptr<TVideoIoctlBackend> VideoIoctlBackend() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  // Created on first use, under the lock, so that two threads asking at once get the same object.
  if (!backend) backend = std::make_shared<SystemBackend>();
  return backend;
}

void SetVideoDeviceFolder(const std::string& Folder) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  folder = Folder.empty() ? "/dev" : Folder;
}

std::string VideoDeviceFolder() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return folder;
}

// Reads the code from its lowest byte up: 0x56595559 holds 59 55 59 56 and gives "YUYV". Padding
// spaces and zero bytes are dropped, so "Y16 " becomes "Y16".
std::string FourCCText(std::uint32_t FourCC) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = char((FourCC >> (8 * i)) & 0xFF);
    if (c != ' ' && c != 0) text += c;
  }
  return text;
}

// One byte per part, as the kernel packs versions: 0x060108 gives "6.1.8".
std::string TVideoDeviceInfo::VersionText() const {
  return std::to_string((Version >> 16) & 0xFF) + "." + std::to_string((Version >> 8) & 0xFF) + "." +
         std::to_string(Version & 0xFF);
}

// Tries each number from 0 to MaxIndex inclusive and skips those that don't open as capture
// devices. With only video0 and video2 usable the list has two entries, whose Index fields are 0
// and 2, so a position in the list is not a device number.
std::vector<TVideoDeviceInfo> EnumerateVideoDevices(int MaxIndex) {
  std::vector<TVideoDeviceInfo> devices;
  for (int index = 0; index <= MaxIndex; ++index) {
    // Declared inside the loop so that its destructor closes each node before the next is tried.
    TVideoCaptureDevice probe;
    std::string reason;
    if (probe.Open(index, reason)) devices.push_back(probe.Info());
  }
  return devices;
}

TVideoCaptureDevice::~TVideoCaptureDevice() { Close(); }

std::string TVideoCaptureDevice::DevicePath(int Index) { return VideoDeviceFolder() + "/video" + std::to_string(Index); }

// Answers -EBADF on a closed device, so methods that only test for a negative result need no check
// of their own.
int TVideoCaptureDevice::Xioctl(unsigned long Request, void* Arg) {
  if (fd_ < 0) return -EBADF;
  return backend_->Ioctl(fd_, Request, Arg);
}

bool TVideoCaptureDevice::Open(int Index, std::string& Error) {
  Close();
  if (Index < 0) {
    Error = "invalid driver number";
    return false;
  }
  if (!OpenPath(DevicePath(Index), Error)) return false;
  // OpenPath leaves the index at -1 because a path carries no number; it is filled in only after
  // success.
  info_.Index = Index;
  return true;
}

bool TVideoCaptureDevice::OpenPath(const std::string& Path, std::string& Error) {
  // Has to come before backend_ is replaced, so the old descriptor is closed by the backend that
  // opened it.
  Close();
  backend_ = VideoIoctlBackend();
  const int fd = backend_->Open(Path);
  if (fd < 0) {
    Error = Path + ": " + std::strerror(-fd);
    return false;
  }
  v4l2_capability cap{};
  const int r = backend_->Ioctl(fd, VIDIOC_QUERYCAP, &cap);
  if (r < 0) {
    Error = Path + ": " + std::strerror(-r);
    backend_->Close(fd);
    return false;
  }
  // One device can have several nodes. capabilities covers the device as a whole, while
  // device_caps, when present, covers this node, so a metadata node beside a camera is turned away
  // below.
  const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
    Error = Path + ": not a video capture device";
    backend_->Close(fd);
    return false;
  }
  // Members are set only once every check has passed; until then the local descriptor is closed on
  // each failing path and the object stays closed.
  fd_ = fd;
  info_ = TVideoDeviceInfo{};
  info_.Index = -1;
  info_.Path = Path;
  // These fixed-size fields may be filled to the last byte without a terminator, so the length is
  // bounded by the field size.
  info_.Driver = std::string(reinterpret_cast<const char*>(cap.driver), strnlen(reinterpret_cast<const char*>(cap.driver), sizeof cap.driver));
  info_.Card = std::string(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
  info_.BusInfo = std::string(reinterpret_cast<const char*>(cap.bus_info), strnlen(reinterpret_cast<const char*>(cap.bus_info), sizeof cap.bus_info));
  info_.Version = cap.version;
  return true;
}

void TVideoCaptureDevice::Close() {
  // Stopping needs the descriptor still open, for the STREAMOFF and buffer requests and for the
  // capture thread that is polling it.
  StopStreaming();
  if (fd_ >= 0) backend_->Close(fd_);
  fd_ = -1;
  info_ = TVideoDeviceInfo{};
}

// Builds one entry per pixel format and frame size, each with its frame intervals. The driver ends
// an enumeration by failing the request; the fixed limits end it for a driver that never does. A
// format whose sizes can't be enumerated adds no entry.
std::vector<TVideoCaptureMode> TVideoCaptureDevice::Modes() {
  std::vector<TVideoCaptureMode> modes;
  if (fd_ < 0) return modes;
  for (std::uint32_t f = 0; f < 256; ++f) {
    v4l2_fmtdesc desc{};
    desc.index = f;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(VIDIOC_ENUM_FMT, &desc) < 0) break;
    auto addSize = [&](int w, int h) {
      TVideoCaptureMode mode;
      mode.FourCC = desc.pixelformat;
      mode.Description = std::string(reinterpret_cast<const char*>(desc.description),
                                     strnlen(reinterpret_cast<const char*>(desc.description), sizeof desc.description));
      mode.Compressed = (desc.flags & V4L2_FMT_FLAG_COMPRESSED) != 0;
      mode.Width = w;
      mode.Height = h;
      for (std::uint32_t i = 0; i < 64; ++i) {
        v4l2_frmivalenum iv{};
        iv.index = i;
        iv.pixel_format = desc.pixelformat;
        iv.width = std::uint32_t(w);
        iv.height = std::uint32_t(h);
        if (Xioctl(VIDIOC_ENUM_FRAMEINTERVALS, &iv) < 0) break;
        if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
          // An interval is a fraction of a second per frame, so a zero in either part would have
          // no usable rate.
          if (iv.discrete.numerator && iv.discrete.denominator)
            mode.Intervals.push_back({iv.discrete.numerator, iv.discrete.denominator});
        } else {
          // A stepwise or continuous range is described whole by its first entry. Only its two
          // ends are listed: 1/30 to 1/5 gives those two intervals, and equal ends give one.
          if (iv.stepwise.min.numerator && iv.stepwise.min.denominator)
            mode.Intervals.push_back({iv.stepwise.min.numerator, iv.stepwise.min.denominator});
          if (iv.stepwise.max.numerator && iv.stepwise.max.denominator && !(iv.stepwise.max.numerator == iv.stepwise.min.numerator && iv.stepwise.max.denominator == iv.stepwise.min.denominator))
            mode.Intervals.push_back({iv.stepwise.max.numerator, iv.stepwise.max.denominator});
          break;
        }
      }
      modes.push_back(std::move(mode));
    };
    for (std::uint32_t s = 0; s < 256; ++s) {
      v4l2_frmsizeenum size{};
      size.index = s;
      size.pixel_format = desc.pixelformat;
      if (Xioctl(VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        addSize(int(size.discrete.width), int(size.discrete.height));
      } else {
        // A size range is likewise reduced to its smallest and largest sizes: 160x120 to 1920x1080
        // gives two modes, and the sizes between are not listed.
        addSize(int(size.stepwise.min_width), int(size.stepwise.min_height));
        if (size.stepwise.max_width != size.stepwise.min_width || size.stepwise.max_height != size.stepwise.min_height)
          addSize(int(size.stepwise.max_width), int(size.stepwise.max_height));
        break;
      }
    }
  }
  return modes;
}

bool TVideoCaptureDevice::GetFormat(TVideoCaptureFormat& Format) {
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Xioctl(VIDIOC_G_FMT, &fmt) < 0) return false;
  Format.FourCC = fmt.fmt.pix.pixelformat;
  Format.Width = int(fmt.fmt.pix.width);
  Format.Height = int(fmt.fmt.pix.height);
  Format.BytesPerLine = int(fmt.fmt.pix.bytesperline);
  Format.SizeImage = fmt.fmt.pix.sizeimage;
  return true;
}

// Asks for a format and reports in Actual what the driver settled on. A changed size still returns
// 0, so callers must use Actual's dimensions; a changed pixel format returns NotSupported, with
// Actual filled in and the driver's choice in force.
int TVideoCaptureDevice::SetFormat(std::uint32_t FourCC, int Width, int Height, TVideoCaptureFormat& Actual) {
  if (fd_ < 0) return sys_error::InvalidHandle;
  // The mapped buffers and streamFormat_ belong to the format the stream began with, so it can't
  // change until StopStreaming.
  if (streaming_) return sys_error::AccessDenied;
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  fmt.fmt.pix.pixelformat = FourCC;
  fmt.fmt.pix.width = std::uint32_t(Width < 0 ? 0 : Width);
  fmt.fmt.pix.height = std::uint32_t(Height < 0 ? 0 : Height);
  fmt.fmt.pix.field = V4L2_FIELD_ANY;
  const int r = Xioctl(VIDIOC_S_FMT, &fmt);
  if (r < 0) return SystemError(r);
  Actual.FourCC = fmt.fmt.pix.pixelformat;
  Actual.Width = int(fmt.fmt.pix.width);
  Actual.Height = int(fmt.fmt.pix.height);
  Actual.BytesPerLine = int(fmt.fmt.pix.bytesperline);
  Actual.SizeImage = fmt.fmt.pix.sizeimage;
  return Actual.FourCC == FourCC ? 0 : sys_error::NotSupported;
}

double TVideoCaptureDevice::FrameRate() {
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Xioctl(VIDIOC_G_PARM, &parm) < 0) return 0;
  const auto& tpf = parm.parm.capture.timeperframe;
  // The driver gives time per frame, so the rate is the inverse: 1/30 s gives 30. A zero numerator
  // yields 0, the same result as a failed request.
  return tpf.numerator ? double(tpf.denominator) / tpf.numerator : 0;
}

int TVideoCaptureDevice::SetFrameRate(double Fps) {
  if (fd_ < 0) return sys_error::InvalidHandle;
  // Written as a negated comparison so that NaN is refused too.
  if (!(Fps > 0) || !std::isfinite(Fps)) return sys_error::InvalidParameter;
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // Whole milliseconds of precision: 1000 / (1000 * Fps) seconds per frame.
  parm.parm.capture.timeperframe.numerator = 1000;
  // 29.97 becomes 1000/29970. A rate under 0.0005 rounds to 0, which the next line refuses.
  parm.parm.capture.timeperframe.denominator = std::uint32_t(std::lround(Fps * 1000));
  if (parm.parm.capture.timeperframe.denominator == 0) return sys_error::InvalidParameter;
  const int r = Xioctl(VIDIOC_S_PARM, &parm);
  return r < 0 ? SystemError(r) : 0;
}

// Maps and queues the driver's buffers, turns the stream on and starts the thread that feeds
// Callback. If a stream is already running it returns 0 and keeps the earlier callback.
int TVideoCaptureDevice::StartStreaming(TFrameCallback Callback, int BufferCount) {
  if (fd_ < 0) return sys_error::InvalidHandle;
  if (streaming_) return 0;
  if (!GetFormat(streamFormat_)) return sys_error::GenFailure;
  v4l2_requestbuffers req{};
  req.count = std::uint32_t(BufferCount < 2 ? 2 : BufferCount);
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  int r = Xioctl(VIDIOC_REQBUFS, &req);
  if (r < 0) return SystemError(r);
  // The driver may change the count it was asked for, so the loop below runs over the returned
  // one.
  if (req.count == 0) return sys_error::NotEnoughMemory;
  for (std::uint32_t i = 0; i < req.count; ++i) {
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    buf.index = i;
    r = Xioctl(VIDIOC_QUERYBUF, &buf);
    void* address = r < 0 ? nullptr : backend_->Map(fd_, buf.length, buf.m.offset);
    if (!address) {
      ReleaseBuffers();
      return r < 0 ? SystemError(r) : sys_error::NotEnoughMemory;
    }
    // Recorded before it is queued, so ReleaseBuffers also unmaps this buffer if queueing fails.
    buffers_.push_back({address, buf.length});
    r = Xioctl(VIDIOC_QBUF, &buf);
    if (r < 0) {
      ReleaseBuffers();
      return SystemError(r);
    }
  }
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  r = Xioctl(VIDIOC_STREAMON, &type);
  if (r < 0) {
    ReleaseBuffers();
    return SystemError(r);
  }
  // The callback and flags must be in place before the thread starts, since the loop reads them
  // from its first pass.
  callback_ = std::move(Callback);
  stop_ = false;
  streaming_ = true;
  thread_ = std::thread([this] { CaptureLoop(); });
  return 0;
}

// Runs on the capture thread: waits, takes a filled buffer, hands it to the callback and queues it
// again. An error ends the thread only; streaming_ stays true until StopStreaming tidies up.
void TVideoCaptureDevice::CaptureLoop() {
  while (!stop_) {
    // The 50 ms limit is also about the longest an idle thread takes to notice stop_.
    const int ready = backend_->WaitReadable(fd_, 50);
    if (ready < 0) break;
    if (ready == 0) continue;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    const int r = Xioctl(VIDIOC_DQBUF, &buf);
    if (r == -EAGAIN) continue;
    if (r < 0) break;
    // A buffer the driver marked as damaged skips the callback but is still queued again below;
    // otherwise the driver would run out of buffers.
    if (buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) && callback_) {
      TVideoCaptureFrame frame;
      // Points straight into the mapped buffer, so the data holds only until the callback returns;
      // after that the driver may overwrite it.
      frame.Data = static_cast<const std::uint8_t*>(buffers_[buf.index].address);
      frame.BufferLength = buffers_[buf.index].length;
      frame.Length = buf.bytesused <= frame.BufferLength ? buf.bytesused : frame.BufferLength;
      frame.Format = streamFormat_;
      frame.Sequence = buf.sequence;
      // Seconds and microseconds become one count: 12 s and 500000 us give 12500000.
      frame.TimestampUs = std::int64_t(buf.timestamp.tv_sec) * 1000000 + buf.timestamp.tv_usec;
      callback_(frame);
    }
    Xioctl(VIDIOC_QBUF, &buf);
  }
}

// Must not be called from the frame callback, which runs on the very thread joined here. Once it
// returns, no further callback arrives.
void TVideoCaptureDevice::StopStreaming() {
  if (!streaming_) return;
  stop_ = true;
  // The thread has to be finished before the buffers are unmapped, as the callback may still be
  // reading one.
  if (thread_.joinable()) thread_.join();
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  Xioctl(VIDIOC_STREAMOFF, &type);
  ReleaseBuffers();
  callback_ = nullptr;
  streaming_ = false;
}

// Also used to undo a start that failed halfway, when only some buffers are mapped. Unmapping
// comes first because a driver may refuse to free buffers that are still mapped; a request for 0
// buffers then frees them.
void TVideoCaptureDevice::ReleaseBuffers() {
  for (const Buffer& b : buffers_) backend_->Unmap(b.address, b.length);
  buffers_.clear();
  v4l2_requestbuffers req{};
  req.count = 0;
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  Xioctl(VIDIOC_REQBUFS, &req);
}

bool TVideoCaptureDevice::QueryControl(TVideoControl Control, TVideoControlRange& Range) {
  const ControlIds ids = ControlIdsOf(Control);
  if (!ids.value || fd_ < 0) return false;
  v4l2_queryctrl q{};
  q.id = ids.value;
  if (Xioctl(VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED)) return false;
  Range.Min = q.minimum;
  Range.Max = q.maximum;
  // A reported step of 0 becomes 1, so callers can divide by it or count with it.
  Range.Step = q.step ? q.step : 1;
  Range.Default = q.default_value;
  Range.HasAuto = false;
  if (ids.automatic) {
    v4l2_queryctrl a{};
    a.id = ids.automatic;
    // The automatic switch is optional: if the driver lacks it or disables it, HasAuto is false
    // and the query still succeeds.
    Range.HasAuto = Xioctl(VIDIOC_QUERYCTRL, &a) == 0 && !(a.flags & V4L2_CTRL_FLAG_DISABLED);
  }
  return true;
}

bool TVideoCaptureDevice::GetControl(TVideoControl Control, int& Value, bool& Auto) {
  const ControlIds ids = ControlIdsOf(Control);
  if (!ids.value || fd_ < 0) return false;
  v4l2_control c{};
  c.id = ids.value;
  if (Xioctl(VIDIOC_G_CTRL, &c) < 0) return false;
  Value = c.value;
  Auto = false;
  if (ids.automatic) {
    v4l2_control a{};
    a.id = ids.automatic;
    // If the switch can't be read, Auto stays false and the value already read is still returned.
    if (Xioctl(VIDIOC_G_CTRL, &a) == 0) Auto = AutoValueIsOn(ids.automatic, a.value);
  }
  return true;
}

// Sets the automatic switch first, then the value, since a driver may reject or ignore a value
// while its automatic mode is on. With Auto true, Value is not used.
bool TVideoCaptureDevice::SetControl(TVideoControl Control, int Value, bool Auto) {
  const ControlIds ids = ControlIdsOf(Control);
  if (!ids.value || fd_ < 0) return false;
  if (ids.automatic) {
    v4l2_control a{};
    a.id = ids.automatic;
    if (ids.automatic == V4L2_CID_EXPOSURE_AUTO) {
      a.value = Auto ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL;
      // Drivers differ in which automatic exposure modes they offer, so aperture priority is tried
      // first and full automatic second. A failed switch to manual is not fatal: the value write
      // at the end decides the result.
      if (Xioctl(VIDIOC_S_CTRL, &a) < 0 && Auto) {
        a.value = V4L2_EXPOSURE_AUTO;
        if (Xioctl(VIDIOC_S_CTRL, &a) < 0) return false;
      }
    } else {
      a.value = Auto ? 1 : 0;
      const int r = Xioctl(VIDIOC_S_CTRL, &a);
      if (r < 0 && Auto) return false;
    }
    if (Auto) return true;
  } else if (Auto) {
    // Automatic mode was asked for on a control that has no switch for it, so nothing is written.
    return false;
  }
  v4l2_control c{};
  c.id = ids.value;
  c.value = Value;
  return Xioctl(VIDIOC_S_CTRL, &c) == 0;
}
