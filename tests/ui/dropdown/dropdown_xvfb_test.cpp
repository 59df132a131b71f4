// The pop-up on a real X server: a smoke test that runs this executable again under Xvfb with the
// xcb platform and checks that activating the edit's form closes the open pop-up (the offscreen
// platform has no window system to report activations). Skipped where Xvfb is missing.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_form.h"

namespace {

constexpr const char* kChildFlag = "QV_DROPDOWN_XVFB_CHILD";

}  // namespace

// Runs only inside the child started below.
TEST(DropDownUnderX, ActivatingTheEditsFormClosesThePopup) {
  if (std::getenv(kChildFlag) == nullptr) GTEST_SKIP() << "runs under Xvfb only";
  TForm form(nullptr);
  form.SetBounds(50, 50, 300, 200);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetBounds(10, 10, 150, 22);
  d->SetText("kept");
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return form.Active(); }, 5000));
  d->DoDropDown();
  ASSERT_TRUE(d->DroppedDown());
  ASSERT_TRUE(PumpUntil([&] { return d->DropDownForm()->Active(); }, 5000));
  d->SetPlainText("typed");
  form.Widget()->activateWindow();
  EXPECT_TRUE(PumpUntil([&] { return !d->DroppedDown(); }, 5000));
  EXPECT_EQ(d->GetText(), "kept");  // a deactivation cancels
}

TEST(DropDownUnderX, SmokeTestOnARealXServer) {
  if (std::getenv(kChildFlag) != nullptr) GTEST_SKIP() << "the child runs the test itself";
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  // Xvfb picks a free display itself and writes its number to the pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t server = fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  const bool up = PumpUntil([&] {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    return true;
  }, 10000) && !number.empty();
  close(fds[0]);
  const int display = up ? std::stoi(number) : -1;
  int status = -1;
  if (up) {
    const pid_t child = fork();
    if (child == 0) {
      setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      setenv(kChildFlag, "1", 1);
      execl("/proc/self/exe", "test_ui_dropdown", "--gtest_filter=DropDownUnderX.ActivatingTheEditsFormClosesThePopup",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(child, &status, 0);
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  ASSERT_TRUE(up) << "Xvfb did not start";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run failed";
}
