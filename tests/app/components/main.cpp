// Test entry of the component tests: the datagram component needs the Qt application object (its
// socket notifications come through the GUI thread's event loop), the About box needs widgets.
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
