#include <gtest/gtest.h>

#include <filesystem>

#include "capture/qxcap32.h"
#include "platform/gui/forms.h"

TEST(Capture, ConnectingWithoutADriverRaisesACameraLibraryError) {
  for (int i = 0; i <= 9; ++i)
    if (std::filesystem::exists("/dev/video" + std::to_string(i))) GTEST_SKIP() << "this machine has a capture device";
  TForm form(nullptr);
  auto* cap = new TqxCap32(&form);
  cap->SetParent(&form);
  int errors = 0;
  cap->OnError = [&](TObject*) { ++errors; };
  bool connectedEvent = false;
  cap->OnConnected = [&](TObject*, bool) { connectedEvent = true; };
  try {
    cap->SetConnected(true);
    FAIL() << "connect without a driver succeeded";
  } catch (const EVsMediaError& e) {
    EXPECT_EQ(e.Message(), "No Driver Found");
  }
  EXPECT_FALSE(cap->Connected());
  EXPECT_EQ(cap->Error(), "No Driver Found");
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(connectedEvent);
  cap->SetConnected(false);  // disconnecting a panel that is not connected does nothing
  EXPECT_FALSE(cap->Connected());
}
