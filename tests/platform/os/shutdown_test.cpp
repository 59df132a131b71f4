// The shut-down request: replaceable, so that nothing here ever powers the machine off.
#include <gtest/gtest.h>

#include "platform/os/shutdown.h"

TEST(Shutdown, RequestGoesToTheInstalledHandler) {
  int requests = 0;
  TShutdownHandler previous = SetShutdownHandler([&] {
    ++requests;
    return false;
  });
  EXPECT_FALSE(RequestSystemShutdown());
  SetShutdownHandler([&] {
    ++requests;
    return true;
  });
  EXPECT_TRUE(RequestSystemShutdown());
  EXPECT_EQ(requests, 2);
  SetShutdownHandler(previous);
}

TEST(Shutdown, SystemRequestAsksTheServiceManagerToPowerOff) {
  EXPECT_EQ(SystemShutdownCommand(), (std::vector<std::string>{"systemctl", "poweroff"}));
}
