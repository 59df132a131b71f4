// Test entry of the tests that meet other X clients: a private X server is started (it picks a
// free display itself) and Qt runs on it; where none can start, the tests run on the offscreen
// platform and skip, saying why.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/kernel/application.h"
#include "tests/support/private_x_server.h"
#include "x_display.h"

namespace {
std::string xFailure = "the X server was not started";
}

const std::string& XServerFailure() { return xFailure; }

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  std::unique_ptr<PrivateXServer> x;
  if (!listing) x = std::make_unique<PrivateXServer>();
  if (x && x->Started()) {
    xFailure.clear();
    qputenv("DISPLAY", QByteArray::fromStdString(x->Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    unsetenv("WAYLAND_DISPLAY");
  } else {
    if (x) xFailure = x->Failure();
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int rc = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    rc = RUN_ALL_TESTS();
    Application->DestroyComponents();
  }
  return rc;
}
