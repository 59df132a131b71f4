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
  // Makes Qt's own texts (the buttons of boxes, the file dialog) speak Language ("de"), from the
  // translations installed with Qt; false when they are not installed.
  static bool LoadQtTranslations(const char* Language);

private:
  std::unique_ptr<QApplication> app_;
};
