#include "platform/gui/gui_runtime.h"

#include <QApplication>
#include <QByteArray>

#include "platform/kernel/application.h"

TGuiRuntime::TGuiRuntime(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  app_ = std::make_unique<QApplication>(argc, argv);
  app_->setQuitOnLastWindowClosed(false);
}

TGuiRuntime::~TGuiRuntime() {
  if (Application != nullptr) Application->DestroyComponents();
  app_.reset();
}

const char* TGuiRuntime::PlatformName() {
  static QByteArray name;
  name = QGuiApplication::platformName().toUtf8();
  return name.constData();
}
