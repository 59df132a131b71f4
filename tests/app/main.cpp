// Test entry of the application tests: forms, labels and text measuring need the Qt application
// object.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/dm.h"
#include "platform/kernel/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The started programs' FTP servers take free ports, not 21 and 20.
  TDM::FtpDefaultPort = 0;
  TDM::FtpDefaultDataPort = 0;
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  Application->DestroyComponents();
  return rc;
}
