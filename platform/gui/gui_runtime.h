// The GUI system of the process. The program entry makes one before anything else and keeps it
// until the end; without a display (no X11 or Wayland session) it runs on the offscreen platform,
// so the server side keeps working on a headless machine.
#pragma once

#include <memory>

class QApplication;

class TGuiRuntime {
public:
  TGuiRuntime(int& argc, char** argv);
  ~TGuiRuntime();
  TGuiRuntime(const TGuiRuntime&) = delete;
  TGuiRuntime& operator=(const TGuiRuntime&) = delete;
  // The platform in use ("xcb", "wayland", "offscreen", ...).
  static const char* PlatformName();

private:
  std::unique_ptr<QApplication> app_;
};
