// Test entry of the port selection dialog: a form needs the widget application object.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/kernel/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  Application->DestroyComponents();
  return rc;
}
