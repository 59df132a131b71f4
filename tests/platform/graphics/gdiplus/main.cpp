// Test entry: font lookups and image readers need the GUI application object.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/graphics/gdiplus/gdiplus_flat.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::uintptr_t token = 0;
  GdiplusStartup(&token, nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  GdiplusShutdown(token);
  return rc;
}
