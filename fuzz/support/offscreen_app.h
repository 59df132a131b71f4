// The application object of a fuzz target that makes controls: on the offscreen platform, and
// kept to the end of the process (destroyed by the exit handlers it would free its input devices
// after the platform that made them).
#pragma once

#include <QApplication>

inline void StartOffscreenApplication(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(*argc, *argv);
  (void)app;
}
