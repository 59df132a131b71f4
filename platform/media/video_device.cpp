/*
 * Opens a Video4Linux node by number, asks the driver what it is and keeps the descriptor only if
 * it captures video. The names are filled together with fd_ and cleared with it.
 */
#include "platform/media/video_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TVideoCaptureDevice::~TVideoCaptureDevice() { Close(); }

std::string TVideoCaptureDevice::DevicePath(int Index) { return "/dev/video" + std::to_string(Index); }

bool TVideoCaptureDevice::Open(int Index, std::string& Error) {
  // A failed Open therefore leaves the object closed, even if another device was open before.
  Close();
  if (Index < 0) {
    Error = "invalid driver number";
    return false;
  }
  const std::string path = DevicePath(Index);
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Error = path + ": " + std::strerror(errno);
    return false;
  }
  v4l2_capability cap{};
  if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) < 0) {
    Error = path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  // One driver can serve several nodes; device_caps describes this node, capabilities the whole
  // device.
  const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
    Error = path + ": not a video capture device";
    ::close(fd);
    return false;
  }
  fd_ = fd;
  driver_ = reinterpret_cast<const char*>(cap.driver);
  card_ = reinterpret_cast<const char*>(cap.card);
  return true;
}

void TVideoCaptureDevice::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  driver_.clear();
  card_.clear();
}
