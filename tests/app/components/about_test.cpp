// The About box shows the component's texts, the user and the computer, and closes on OK.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <memory>
#include <optional>

#include "app/components/about.h"
#include "platform/kernel/timer.h"

namespace {

// Walks the screen's forms for a TAboutBox that is already modal and gives nullptr when there is
// none. The timer below relies on that to wait, and the last check to show that no box is left.
TAboutBox* OpenAboutBox() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* box = dynamic_cast<TAboutBox*>(Screen->Forms(i)); box != nullptr && box->Modal()) return box;
  return nullptr;
}

TEST(AboutBox, ShowsTextsAndClosesWithCancelResult) {
  TAboutBoxDlg about(nullptr);
  about.SetProductName("QuorvelServer");
  about.SetVersion("00.02.21 (2023-AUG-19; 18:35)");
  about.SetCopyright("(c) the makers");
  about.SetComments("Drives the LED wall");

  struct Seen {
    std::string caption, product, version, copyright, comments, user, computer;
    TColor iconCorner = clNone;
  };
  std::optional<Seen> seen;
  TTimer timer(nullptr);
  timer.SetInterval(20);
  // Execute blocks until the box is closed, so the box can only be read and closed from a timer
  // that fires inside its modal loop. A tick that comes too early finds no box and leaves the
  // timer running for another try.
  timer.OnTimer = [&](TObject*) {
    TAboutBox* box = OpenAboutBox();
    if (box == nullptr) return;
    timer.SetEnabled(false);
    seen = Seen{box->Caption(),          box->ProductName->Caption(), box->Version->Caption(),
                box->Copyright->Caption(), box->Comments->Caption(),  box->UserName->Caption(),
                box->ComputerName->Caption()};
    seen->iconCorner = box->ProgramIcon->Picture().Bitmap().Canvas().Pixel(0, 0);
    // The click ends Execute, so every text and the icon pixel must be copied into seen before it.
    box->Button1->Click();
  };
  timer.SetEnabled(true);

  // OK closes the box, and that is reported as "not OK".
  EXPECT_FALSE(about.Execute());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->caption, "About QuorvelServer");
  EXPECT_EQ(seen->product, "QuorvelServer");
  EXPECT_EQ(seen->version, "00.02.21 (2023-AUG-19; 18:35)");
  EXPECT_EQ(seen->copyright, "(c) the makers");
  EXPECT_EQ(seen->comments, "Drives the LED wall");
  char host[HOST_NAME_MAX + 1] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends the longest host
  // name.
  ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
  EXPECT_EQ(seen->computer, host);
  EXPECT_FALSE(seen->user.empty());
  EXPECT_EQ(seen->iconCorner, clNavy);
  // The box is gone after Execute.
  EXPECT_EQ(OpenAboutBox(), nullptr);
}

}  // namespace
