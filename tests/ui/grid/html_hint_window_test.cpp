// The grid's hint window: mini-HTML and wide texts, its size and frame, and where it goes near
// the monitor's edges.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/forms.h"
#include "platform/gui/hint_windows.h"
#include "tests/support/ui_rig.h"
#include "ui/core/cell_text.h"
#include "ui/grid/html_hint_window.h"
#include "ui/grid/string_grid.h"

namespace {

TRect FirstMonitor() {
  const TMonitor m = Screen->Monitors(0);
  return Bounds(m.Left, m.Top, m.Width, m.Height);
}

TEST(HTMLHintWindow, SizedForItsTextWithARaisedFrame) {
  TQvStringGrid grid(nullptr);
  THTMLHintWindow hint(&grid);
  const TRect screen = FirstMonitor();
  struct Case {
    std::string text;
    int extraWidth;
  };
  const Case cases[] = {
      {"<b>Row</b> : 5", 16},
      {EncodeWideCellText(u"Zeile \u0416 5"), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TRect measured = hint.CalcHintRect(1008, c.text);
    EXPECT_GT(measured.Width(), 10);
    EXPECT_GT(measured.Height(), 5);
    hint.SetColor(clYellow);
    hint.ActivateHint(Bounds(screen.Left + 20, screen.Top + 30, 1, 1), c.text);
    EXPECT_TRUE(hint.Showing());
    EXPECT_EQ(hint.Hint(), c.text);
    EXPECT_EQ(hint.Left(), screen.Left + 20);
    EXPECT_EQ(hint.Top(), screen.Top + 30);
    EXPECT_EQ(hint.Width(), measured.Width() + c.extraWidth);
    EXPECT_EQ(hint.Height(), measured.Height() + 4);
    const ControlPicture picture(&hint);
    const int w = picture.Width(), h = picture.Height();
    EXPECT_EQ(picture.Pixel(0, h / 2), ColorToRGB(cl3DLight));
    EXPECT_EQ(picture.Pixel(w / 2, 0), ColorToRGB(cl3DLight));
    EXPECT_EQ(picture.Pixel(w - 1, h / 2), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(picture.Pixel(w / 2, h - 1), ColorToRGB(cl3DDkShadow));
    // Filled with the colour, and the text drawn on it.
    const int inside = (w - 2) * (h - 2);
    const int fill = picture.Count(clYellow, Rect(1, 1, w - 1, h - 1));
    EXPECT_GT(fill, inside / 2);
    EXPECT_LT(fill, inside);
    hint.ReleaseHandle();
    EXPECT_FALSE(hint.Showing());
  }
}

TEST(HTMLHintWindow, StaysInsideTheMonitor) {
  THTMLHintWindow hint(nullptr);
  const TRect screen = FirstMonitor();
  const std::string wide(300, 'W');
  // Too wide for the space right of the point: moved left to end 2 pixels inside.
  hint.ActivateHint(Bounds(screen.Right - 40, screen.Top + 10, 1, 1), wide);
  EXPECT_EQ(hint.Left() + hint.Width(), screen.Right - 2);
  EXPECT_EQ(hint.Top(), screen.Top + 10);
  // Below the bottom: moved up to end 2 pixels above it.
  hint.ActivateHint(Bounds(screen.Left + 10, screen.Bottom - 3, 1, 1), "kurz");
  EXPECT_EQ(hint.Left(), screen.Left + 10);
  EXPECT_EQ(hint.Top() + hint.Height(), screen.Bottom - 2);
  // Inside: left where it was asked for.
  hint.ActivateHint(Bounds(screen.Left + 10, screen.Top + 10, 1, 1), "kurz");
  EXPECT_EQ(hint.Left(), screen.Left + 10);
  EXPECT_EQ(hint.Top(), screen.Top + 10);
}

TEST(HTMLHintWindow, ShowsWithoutTakingTheFocus) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  form.Show();
  grid->SetFocus();
  Application->ProcessMessages();
  THTMLHintWindow hint(grid);
  hint.ActivateHint(Bounds(10, 10, 1, 1), "<i>Hinweis</i>");
  Application->ProcessMessages();
  EXPECT_TRUE(hint.Showing());
  EXPECT_TRUE(grid->Focused());
}

}  // namespace
