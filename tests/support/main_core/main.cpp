// Test entry of the tests that need the thread's message loop but no GUI: the core Qt
// application object exists before the tests run, and the application's components are freed
// before it goes away.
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
