/*
 * Simulates video capture devices in memory behind the ioctl backend interface, so a capture
 * device can run its usual sequence of calls without hardware. Open ties a descriptor to a device
 * index, and later calls look the device up again through that descriptor. For a stream, the
 * caller sets the format, requests, maps and queues buffers, and then switches streaming on.
 * WaitReadable then moves a queued buffer to the filled list when a frame is due, and VIDIOC_DQBUF
 * paints it and hands it out until it is queued again. One mutex guards all devices and
 * descriptors, and changed_ wakes waiting readers when their state changes.
 */
#include "platform/media/capture/video_fake.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>

#include "platform/media/capture/video_device_ids.h"

namespace {
using Clock = std::chrono::steady_clock;

// Zero-fills the field and copies at most Size - 1 bytes, so the text stays terminated: a 16-byte
// field keeps 15 characters. Size must be at least 1, or Size - 1 wraps around.
void CopyText(std::uint8_t* Dest, std::size_t Size, const std::string& Text) {
  std::memset(Dest, 0, Size);
  std::memcpy(Dest, Text.data(), std::min(Size - 1, Text.size()));
}

struct Layout {
  std::uint32_t bytesPerLine;
  std::uint32_t sizeImage;
};
// Line stride and image size per pixel format. At 640x480, YUYV gives 1280 and 614400, NV12 gives
// 640 and 307200 + 2 * 76800 = 460800. Formats without a case, the JPEG ones among them, have no
// stride and get room for the sample picture, but at least one byte per pixel.
Layout LayoutOf(std::uint32_t FourCC, int W, int H, std::size_t JpegSize) {
  const std::uint32_t w = std::uint32_t(W), h = std::uint32_t(H);
  switch (FourCC) {
    case video_format::YUYV:
    case video_format::YVYU:
    case video_format::UYVY:
    case video_format::RGB565:
    case video_format::RGB555:
      return {2 * w, 2 * w * h};
    case video_format::NV12:
    case video_format::I420:
    case video_format::YV12:
      return {w, w * h + 2 * ((w / 2) * (h / 2))};
    case video_format::RGB24:
    case video_format::BGR24:
      return {3 * w, 3 * w * h};
    case video_format::BGR32:
      return {4 * w, 4 * w * h};
    default:
      return {0, std::max<std::uint32_t>(std::uint32_t(JpegSize), w * h)};
  }
}
}  // namespace

// State of one simulated device. The current format and frame interval live in counters, so Stats
// reports them along with the call counts.
struct TFakeVideoBackend::Device {
  TFakeVideoDeviceSpec spec;
  Counters counters;
  std::uint32_t bytesPerLine = 0, sizeImage = 0;
  // Map hands out pointers into these vectors, so a mapping lasts only until VIDIOC_REQBUFS clears
  // them.
  std::vector<std::vector<std::uint8_t>> buffers;
  // Indexes into buffers: queued ones wait for a frame, filled ones wait for VIDIOC_DQBUF. An
  // index in neither list is in the caller's hands.
  std::deque<std::uint32_t> queued, filled;
  bool streaming = false;
  Clock::time_point nextFrame;
  std::uint32_t sequence = 0;

  // Leaves existing buffers alone; VIDIOC_S_FMT therefore refuses a change while there are any,
  // which keeps their length equal to sizeImage.
  void SetFormat(std::uint32_t FourCC, int W, int H) {
    counters.fourCC = FourCC;
    counters.width = W;
    counters.height = H;
    const Layout l = LayoutOf(FourCC, W, H, spec.Jpeg.size());
    bytesPerLine = l.bytesPerLine;
    sizeImage = l.sizeImage;
  }

  // Finds the control that a kernel id belongs to, either as its value or as its automatic switch.
  // An automatic id of 0 means there is none and must not match, and a control without HasAuto
  // hides its switch. IsAutoSwitch is set only when a control is found.
  TFakeVideoControl* Control(std::uint32_t Id, bool& IsAutoSwitch) {
    for (TFakeVideoControl& c : spec.Controls) {
      const ControlIds ids = ControlIdsOf(c.Control);
      if (ids.value == Id) {
        IsAutoSwitch = false;
        return &c;
      }
      if (ids.automatic && ids.automatic == Id && c.HasAuto) {
        IsAutoSwitch = true;
        return &c;
      }
    }
    return nullptr;
  }

  // Paints the whole picture in the single colour of the spec, or copies the sample JPEG. The
  // buffer is zeroed first, so bytes that no case writes stay 0; RGB565 and RGB555 have no case
  // and come out black.
  void Render(std::vector<std::uint8_t>& Buffer) {
    const int w = counters.width, h = counters.height;
    std::fill(Buffer.begin(), Buffer.end(), 0);
    const std::size_t area = std::size_t(w) * h;
    auto fill4 = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
      // Writes whole groups of four only: with 10 bytes, 0 to 7 are filled and the last two stay
      // zero.
      for (std::size_t i = 0; i + 3 < std::size_t(sizeImage) && i + 3 < Buffer.size(); i += 4) {
        Buffer[i] = a;
        Buffer[i + 1] = b;
        Buffer[i + 2] = c;
        Buffer[i + 3] = d;
      }
    };
    switch (counters.fourCC) {
      case video_format::YUYV: fill4(spec.Y, spec.U, spec.Y, spec.V); break;
      case video_format::YVYU: fill4(spec.Y, spec.V, spec.Y, spec.U); break;
      case video_format::UYVY: fill4(spec.U, spec.Y, spec.V, spec.Y); break;
      case video_format::NV12:
        std::fill_n(Buffer.begin(), std::min(area, Buffer.size()), spec.Y);
        for (std::size_t i = area; i + 1 < sizeImage && i + 1 < Buffer.size(); i += 2) {
          Buffer[i] = spec.U;
          Buffer[i + 1] = spec.V;
        }
        break;
      case video_format::I420:
      case video_format::YV12: {
        const std::size_t quarter = std::size_t(w / 2) * (h / 2);
        const bool uFirst = counters.fourCC == video_format::I420;
        // The planes are written all together or not at all. For 4x2 pixels Y takes bytes 0 to 7,
        // the first chroma plane 8 and 9, the second 10 and 11; I420 puts U first, YV12 puts V
        // first.
        if (area + 2 * quarter <= Buffer.size()) {
          std::fill_n(Buffer.begin(), area, spec.Y);
          std::fill_n(Buffer.begin() + std::ptrdiff_t(area), quarter, uFirst ? spec.U : spec.V);
          std::fill_n(Buffer.begin() + std::ptrdiff_t(area + quarter), quarter, uFirst ? spec.V : spec.U);
        }
        break;
      }
      case video_format::RGB24:
      case video_format::BGR24: {
        const bool rgb = counters.fourCC == video_format::RGB24;
        for (std::size_t i = 0; i + 2 < sizeImage && i + 2 < Buffer.size(); i += 3) {
          Buffer[i] = rgb ? spec.R : spec.B;
          Buffer[i + 1] = spec.G;
          Buffer[i + 2] = rgb ? spec.B : spec.R;
        }
        break;
      }
      case video_format::BGR32: fill4(spec.B, spec.G, spec.R, 0); break;
      case video_format::MJPEG:
      case video_format::JPEG:
        std::copy_n(spec.Jpeg.begin(), std::min(spec.Jpeg.size(), Buffer.size()), Buffer.begin());
        break;
      default: break;
    }
  }

  // Length reported for a frame. A nonzero ShortFrameBytes overrides the format's own length but
  // stays capped at sizeImage; Render still paints the full buffer, so only the reported count
  // shrinks.
  std::uint32_t BytesUsed() const {
    if (spec.ShortFrameBytes) return std::min(spec.ShortFrameBytes, sizeImage);
    if (counters.fourCC == video_format::MJPEG || counters.fourCC == video_format::JPEG)
      return std::min<std::uint32_t>(std::uint32_t(spec.Jpeg.size()), sizeImage);
    return sizeImage;
  }
};

TFakeVideoBackend::TFakeVideoBackend() = default;
// Defined here, where Device is a complete type, so that the owned devices can be destroyed.
TFakeVideoBackend::~TFakeVideoBackend() = default;

// The first mode and its first interval become the current settings. Adding at an index in use
// replaces that device, and descriptors already open on the index then reach the new one with
// fresh counters.
void TFakeVideoBackend::AddDevice(int Index, TFakeVideoDeviceSpec Spec) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto device = std::make_unique<Device>();
  device->spec = std::move(Spec);
  if (!device->spec.Modes.empty()) {
    const TFakeVideoMode& m = device->spec.Modes.front();
    device->SetFormat(m.FourCC, m.Width, m.Height);
    if (!m.Intervals.empty()) device->counters.interval = m.Intervals.front();
  }
  devices_[Index] = std::move(device);
}

// Takes effect at the next VIDIOC_DQBUF, because frames are painted there. The RGB formats use R,
// G and B of the spec, which this leaves unchanged.
void TFakeVideoBackend::SetColour(int Index, std::uint8_t Y, std::uint8_t U, std::uint8_t V) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(Index);
  if (it == devices_.end()) return;
  it->second->spec.Y = Y;
  it->second->spec.U = U;
  it->second->spec.V = V;
}

void TFakeVideoBackend::SetShortFrames(int Index, std::uint32_t Bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(Index);
  if (it != devices_.end()) it->second->spec.ShortFrameBytes = Bytes;
}

TFakeVideoBackend::Counters TFakeVideoBackend::Stats(int Index) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(Index);
  return it == devices_.end() ? Counters{} : it->second->counters;
}

// Returns 0 for an unknown device or control too, so a stored 0 cannot be told apart from a
// missing one.
int TFakeVideoBackend::ControlValue(int Index, TVideoControl Control) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(Index);
  if (it == devices_.end()) return 0;
  for (const TFakeVideoControl& c : it->second->spec.Controls)
    if (c.Control == Control) return c.Value;
  return 0;
}

bool TFakeVideoBackend::ControlAuto(int Index, TVideoControl Control) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = devices_.find(Index);
  if (it == devices_.end()) return false;
  for (const TFakeVideoControl& c : it->second->spec.Controls)
    if (c.Control == Control) return c.Auto;
  return false;
}

// The caller must hold mutex_, and the pointer is good only while it does, since AddDevice can
// replace the device.
TFakeVideoBackend::Device* TFakeVideoBackend::DeviceOf(int Fd) {
  auto f = fds_.find(Fd);
  if (f == fds_.end()) return nullptr;
  auto d = devices_.find(f->second);
  return d == devices_.end() ? nullptr : d->second.get();
}

int TFakeVideoBackend::Open(const std::string& Path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string prefix = VideoDeviceFolder() + "/video";
  if (Path.compare(0, prefix.size(), prefix) != 0) return -ENOENT;
  int index = -1;
  try {
    std::size_t used = 0;
    index = std::stoi(Path.substr(prefix.size()), &used);
    // std::stoi stops at the first character that is no digit, so "0x" with a tail would pass as
    // 0; comparing the consumed length rejects it. Text without a number, or one too large, throws
    // and ends in the same -ENOENT.
    if (used != Path.size() - prefix.size()) return -ENOENT;
  } catch (const std::exception&) {
    return -ENOENT;
  }
  auto it = devices_.find(index);
  if (it == devices_.end()) return -ENOENT;
  ++it->second->counters.opens;
  ++it->second->counters.openNow;
  // The number only goes up, so a stale descriptor never reaches a device opened later.
  const int fd = nextFd_++;
  fds_[fd] = index;
  return fd;
}

void TFakeVideoBackend::Close(int Fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Device* d = DeviceOf(Fd)) {
    --d->counters.openNow;
    // Streaming belongs to the device, not the descriptor: closing one descriptor stops it for the
    // others as well.
    d->streaming = false;
  }
  fds_.erase(Fd);
  // A reader waiting on this descriptor wakes, fails to find it and returns -EBADF.
  changed_.notify_all();
}

int TFakeVideoBackend::Ioctl(int Fd, unsigned long Request, void* Arg) {
  std::lock_guard<std::mutex> lock(mutex_);
  Device* d = DeviceOf(Fd);
  if (!d) return -EBADF;
  TFakeVideoDeviceSpec& spec = d->spec;
  switch (Request) {
    case VIDIOC_QUERYCAP: {
      auto* cap = static_cast<v4l2_capability*>(Arg);
      std::memset(cap, 0, sizeof *cap);
      CopyText(cap->driver, sizeof cap->driver, spec.Driver);
      CopyText(cap->card, sizeof cap->card, spec.Card);
      CopyText(cap->bus_info, sizeof cap->bus_info, "platform:fake");
      cap->version = spec.Version;
      // With Capture off the device reports video output instead, so a check for the capture
      // capability turns it away.
      cap->device_caps = (spec.Capture ? V4L2_CAP_VIDEO_CAPTURE : V4L2_CAP_VIDEO_OUTPUT) | V4L2_CAP_STREAMING;
      cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto* desc = static_cast<v4l2_fmtdesc*>(Arg);
      std::vector<std::uint32_t> formats;
      // Lists each format once, in order of first appearance. Modes YUYV, YUYV, MJPEG give index 0
      // YUYV and index 1 MJPEG; index 2 gets -EINVAL, which ends the enumeration.
      for (const TFakeVideoMode& m : spec.Modes)
        if (std::find(formats.begin(), formats.end(), m.FourCC) == formats.end()) formats.push_back(m.FourCC);
      if (desc->index >= formats.size()) return -EINVAL;
      desc->pixelformat = formats[desc->index];
      desc->flags = (desc->pixelformat == video_format::MJPEG) ? V4L2_FMT_FLAG_COMPRESSED : 0;
      CopyText(desc->description, sizeof desc->description, FourCCText(desc->pixelformat));
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto* size = static_cast<v4l2_frmsizeenum*>(Arg);
      std::uint32_t n = 0;
      // The counter n advances only for modes of the requested format, because the comparison
      // before it short-circuits.
      for (const TFakeVideoMode& m : spec.Modes)
        if (m.FourCC == size->pixel_format && n++ == size->index) {
          size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
          size->discrete.width = std::uint32_t(m.Width);
          size->discrete.height = std::uint32_t(m.Height);
          return 0;
        }
      return -EINVAL;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
      auto* iv = static_cast<v4l2_frmivalenum*>(Arg);
      for (const TFakeVideoMode& m : spec.Modes)
        if (m.FourCC == iv->pixel_format && std::uint32_t(m.Width) == iv->width && std::uint32_t(m.Height) == iv->height) {
          if (iv->index >= m.Intervals.size()) return -EINVAL;
          iv->type = V4L2_FRMIVAL_TYPE_DISCRETE;
          iv->discrete.numerator = m.Intervals[iv->index].Numerator;
          iv->discrete.denominator = m.Intervals[iv->index].Denominator;
          return 0;
        }
      return -EINVAL;
    }
    case VIDIOC_G_FMT: {
      auto* fmt = static_cast<v4l2_format*>(Arg);
      fmt->fmt.pix.pixelformat = d->counters.fourCC;
      fmt->fmt.pix.width = std::uint32_t(d->counters.width);
      fmt->fmt.pix.height = std::uint32_t(d->counters.height);
      fmt->fmt.pix.bytesperline = d->bytesPerLine;
      fmt->fmt.pix.sizeimage = d->sizeImage;
      return 0;
    }
    case VIDIOC_S_FMT: {
      // Allocated buffers block the change even when streaming is off; the caller must first
      // release them with a VIDIOC_REQBUFS count of 0.
      if (d->streaming || !d->buffers.empty()) return -EBUSY;
      auto* fmt = static_cast<v4l2_format*>(Arg);
      const std::uint32_t wanted = fmt->fmt.pix.pixelformat;
      if (std::find(spec.RefusedFormats.begin(), spec.RefusedFormats.end(), wanted) != spec.RefusedFormats.end())
        return -EINVAL;
      ++d->counters.setFormats;
      // Like a driver: an unknown pixel format becomes the first one, the size the nearest mode's.
      std::uint32_t fourCC = spec.Modes.empty() ? wanted : spec.Modes.front().FourCC;
      for (const TFakeVideoMode& m : spec.Modes)
        if (m.FourCC == wanted) fourCC = wanted;
      const TFakeVideoMode* best = nullptr;
      long long bestDistance = 0;
      for (const TFakeVideoMode& m : spec.Modes) {
        if (m.FourCC != fourCC) continue;
        // The 1LL makes the subtraction signed; int minus the unsigned field would wrap. Asked for
        // 800x600, mode 640x480 scores 160 + 120 = 280 and 1280x720 scores 480 + 120 = 600, so the
        // first wins. On a tie the earlier mode stays.
        const long long distance = std::llabs(1LL * m.Width - fmt->fmt.pix.width) + std::llabs(1LL * m.Height - fmt->fmt.pix.height);
        if (!best || distance < bestDistance) {
          best = &m;
          bestDistance = distance;
        }
      }
      if (best) d->SetFormat(fourCC, best->Width, best->Height);
      // The caller's structure gets the format really set, which may differ from the request, so
      // it has to compare.
      fmt->fmt.pix.pixelformat = d->counters.fourCC;
      fmt->fmt.pix.width = std::uint32_t(d->counters.width);
      fmt->fmt.pix.height = std::uint32_t(d->counters.height);
      fmt->fmt.pix.bytesperline = d->bytesPerLine;
      fmt->fmt.pix.sizeimage = d->sizeImage;
      return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
      auto* parm = static_cast<v4l2_streamparm*>(Arg);
      if (Request == VIDIOC_S_PARM) {
        if (spec.RefuseFrameRate) return -EINVAL;
        if (d->streaming) return -EBUSY;
        ++d->counters.setRates;
        const auto& t = parm->parm.capture.timeperframe;
        // A zero in either part keeps the old interval. The value is stored as asked, without a
        // look at the mode's list, and does not change the pace of frames, which FramePeriodMs
        // sets.
        if (t.numerator && t.denominator) d->counters.interval = {t.numerator, t.denominator};
      }
      parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
      parm->parm.capture.timeperframe.numerator = d->counters.interval.Numerator;
      parm->parm.capture.timeperframe.denominator = d->counters.interval.Denominator;
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto* req = static_cast<v4l2_requestbuffers*>(Arg);
      // A count of 0 is a release and is accepted even while streaming.
      if (d->streaming && req->count) return -EBUSY;
      d->buffers.clear();
      d->queued.clear();
      d->filled.clear();
      // At most 8 buffers are made, so a request for 32 gets 8 and reads that number back in
      // count.
      for (std::uint32_t i = 0; i < std::min<std::uint32_t>(req->count, 8); ++i) d->buffers.emplace_back(d->sizeImage);
      req->count = std::uint32_t(d->buffers.size());
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
      auto* buf = static_cast<v4l2_buffer*>(Arg);
      if (buf->index >= d->buffers.size()) return -EINVAL;
      buf->length = std::uint32_t(d->buffers[buf->index].size());
      // The offset carries the buffer index above bit 24, and Map shifts it back: index 3 becomes
      // 0x03000000. With at most 8 buffers this fits the 32-bit field.
      buf->m.offset = buf->index << 24;
      if (Request == VIDIOC_QBUF) {
        d->queued.push_back(buf->index);
        // A reader that found nothing queued sleeps to its full timeout, so it has to be woken to
        // see the new buffer.
        changed_.notify_all();
      }
      return 0;
    }
    case VIDIOC_DQBUF: {
      auto* buf = static_cast<v4l2_buffer*>(Arg);
      // Only WaitReadable fills this list, so dequeuing without a successful wait first gives
      // -EAGAIN even when a frame is due.
      if (d->filled.empty()) return -EAGAIN;
      buf->index = d->filled.front();
      d->filled.pop_front();
      d->Render(d->buffers[buf->index]);
      buf->bytesused = d->BytesUsed();
      buf->length = std::uint32_t(d->buffers[buf->index].size());
      buf->sequence = d->sequence++;
      buf->flags = 0;
      ++d->counters.framesDelivered;
      return 0;
    }
    case VIDIOC_STREAMON:
      if (spec.RefuseStreaming) return -EIO;
      if (d->buffers.empty()) return -EINVAL;
      d->streaming = true;
      // Makes the first frame due at once.
      d->nextFrame = Clock::now();
      ++d->counters.streamOns;
      changed_.notify_all();
      return 0;
    case VIDIOC_STREAMOFF:
      d->streaming = false;
      // Stopping drops all queued and filled indexes, so the caller must queue its buffers again
      // before the next start.
      d->queued.clear();
      d->filled.clear();
      ++d->counters.streamOffs;
      changed_.notify_all();
      return 0;
    case VIDIOC_QUERYCTRL: {
      auto* q = static_cast<v4l2_queryctrl*>(Arg);
      bool isAuto = false;
      TFakeVideoControl* c = d->Control(q->id, isAuto);
      if (!c) return -EINVAL;
      q->type = isAuto ? V4L2_CTRL_TYPE_BOOLEAN : V4L2_CTRL_TYPE_INTEGER;
      q->minimum = isAuto ? 0 : c->Min;
      q->maximum = isAuto ? 1 : c->Max;
      q->step = isAuto ? 1 : std::uint32_t(c->Step);
      q->default_value = isAuto ? 1 : c->Default;
      q->flags = 0;
      return 0;
    }
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
      auto* ctl = static_cast<v4l2_control*>(Arg);
      bool isAuto = false;
      TFakeVideoControl* c = d->Control(ctl->id, isAuto);
      if (!c) return -EINVAL;
      // The exposure switch is a menu in which manual is 1 and automatic is 0, so the boolean
      // reading would be wrong for it. Every value except manual counts as automatic, and
      // automatic reads back as aperture priority.
      const bool menu = ctl->id == V4L2_CID_EXPOSURE_AUTO;
      if (Request == VIDIOC_G_CTRL) {
        ctl->value = isAuto ? (menu ? int(c->Auto ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL) : int(c->Auto)) : c->Value;
        return 0;
      }
      if (c->RefuseWrites) return -EIO;
      if (isAuto) {
        c->Auto = menu ? ctl->value != V4L2_EXPOSURE_MANUAL : ctl->value != 0;
      } else {
        // Values out of range are rejected, not clamped: with a maximum of 255, writing 256 leaves
        // the old value in place.
        if (ctl->value < c->Min || ctl->value > c->Max) return -ERANGE;
        c->Value = ctl->value;
      }
      return 0;
    }
    default:
      return -ENOTTY;
  }
}

// Returns the device's own buffer memory, so what VIDIOC_DQBUF paints is visible there without a
// copy. Length may be shorter than the buffer but not longer.
void* TFakeVideoBackend::Map(int Fd, std::size_t Length, std::int64_t Offset) {
  std::lock_guard<std::mutex> lock(mutex_);
  Device* d = DeviceOf(Fd);
  const std::size_t index = std::size_t(Offset >> 24);
  if (!d || index >= d->buffers.size() || Length > d->buffers[index].size()) return nullptr;
  return d->buffers[index].data();
}

// Nothing to release, since the memory belongs to the device's buffers.
void TFakeVideoBackend::Unmap(void*, std::size_t) {}

// Plays the part of the hardware: frames come into being only here, one per call at most. The
// device is looked up again on each pass because waiting releases the mutex, and it may be closed
// or replaced meanwhile.
int TFakeVideoBackend::WaitReadable(int Fd, int TimeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    Device* d = DeviceOf(Fd);
    if (!d) return -EBADF;
    if (!d->filled.empty()) return 1;
    const Clock::time_point now = Clock::now();
    if (d->streaming && !d->queued.empty() && now >= d->nextFrame) {
      d->filled.push_back(d->queued.front());
      d->queued.pop_front();
      // Counts from now and not from the missed due time, so a late reader gets no burst: with a
      // 40 ms period, a frame due at 100 and taken at 130 puts the next at 170.
      d->nextFrame = now + std::chrono::milliseconds(d->spec.FramePeriodMs);
      return 1;
    }
    // Tested after the frame check, so a timeout of 0 still picks up a frame that is due.
    if (now >= deadline) return 0;
    Clock::time_point until = deadline;
    // The next frame time matters only with a buffer queued; otherwise a time already past would
    // make this loop spin until the deadline.
    if (d->streaming && !d->queued.empty()) until = std::min(until, d->nextFrame);
    changed_.wait_until(lock, until);
  }
}
