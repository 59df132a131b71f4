// Video capture devices of the system (Video4Linux: /dev/video<n>): stands in for the system
// capture driver that a capture window connects to. Only opening, identifying and closing are
// offered; the capture panel builds on it.
#pragma once

#include <string>

class TVideoCaptureDevice {
public:
  TVideoCaptureDevice() = default;
  TVideoCaptureDevice(const TVideoCaptureDevice&) = delete;
  TVideoCaptureDevice& operator=(const TVideoCaptureDevice&) = delete;
  ~TVideoCaptureDevice();

  // Opens driver number Index and checks that it captures video. On failure returns false and
  // leaves the system's reason in Error.
  bool Open(int Index, std::string& Error);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The driver's and the card's names, empty while closed.
  const std::string& DriverName() const { return driver_; }
  const std::string& CardName() const { return card_; }
  // The device path of driver number Index.
  static std::string DevicePath(int Index);

private:
  int fd_ = -1;
  std::string driver_;
  std::string card_;
};
