// Test entry of the serial library: trigger events reach the thread that opened a port through
// its window, so the tests need the application object and pump its messages.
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
