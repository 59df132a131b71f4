// Test entry of the TCP device layer: its service timer and the port's events run on the test
// thread's message loop.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/kernel/application.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  Application->DestroyComponents();
  return rc;
}
