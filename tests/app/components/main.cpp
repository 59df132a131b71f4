// Test entry of the component tests: the datagram component needs the Qt application object
// (its socket notifications come through the GUI thread's event loop).
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/application.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  Application->DestroyComponents();
  return rc;
}
