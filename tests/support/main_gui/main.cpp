// Test entry of the tests that need widgets, fonts or pictures: the Qt application object (on the
// offscreen platform unless another is asked for) exists before the tests run, and the
// application's components are freed before it goes away.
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
