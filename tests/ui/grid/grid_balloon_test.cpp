// Balloon tool tips of the grid: the text and title a balloon shows for a cell, and the answer
// to the balloon window's text request.
#include <gtest/gtest.h>

#include <QCursor>
#include <QWidget>

#include <string>

#include "paint_stage.h"
#include "platform/gui/tooltip_notify.h"
#include "tests/support/ui_rig.h"
#include "ui/grid/grid_balloon_window.h"
#include "ui/grid/interaction_settings.h"

namespace {

TEST(GridBalloon, TextShapedForTheBalloon) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  struct Case {
    std::string cell;
    std::string shown;
  } cases[] = {
      {std::string(2000, 'x'), std::string(1021, 'x') + "..."},
      {"a\tb\t", "a b "},
      {"\t\r\n\tlead", "lead"},
      {"<b>bold</b> text", "bold text"},
      {"", ""},
  };
  for (const Case& c : cases) {
    g.SetCells(1, 1, c.cell);
    std::string title, text;
    int icon = 0;
    g.BalloonContent(1, 1, title, text, icon);
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(title, " ");
    EXPECT_EQ(icon, 1);
  }
  g.Balloon()->SetShowCell(false);
  std::string title, text;
  int icon = 0;
  g.SetCells(1, 1, "hidden");
  g.BalloonContent(1, 1, title, text, icon);
  EXPECT_EQ(text, "");
  EXPECT_EQ(title, "");
  g.OnCellBalloon = [](TObject*, int, int, std::string& T, std::string& X, int& I) {
    T = std::string(150, 't');
    X = "from the event";
    I = 3;
  };
  g.BalloonContent(1, 1, title, text, icon);
  EXPECT_EQ(text, "from the event");
  EXPECT_EQ(title, std::string(97, 't') + "...");
  EXPECT_EQ(icon, 3);
}

TEST(GridBalloon, TextRequestIsAnsweredForTheCellUnderTheMouse) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.Balloon()->SetEnable(true);
  g.SetCells(2, 3, "under the mouse");
  s.Show();
  const TRect c = s.Cell(2, 3);
  const TPoint at = g.ClientToScreen(Point(c.Left + 5, c.Top + 5));
  QCursor::setPos(at.X, at.Y);
  TNMTTDispInfo info;
  info.hdr.code = TTN_NEEDTEXTA;
  g.Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.Text, nullptr);
  EXPECT_STREQ(info.Text, "under the mouse");
  // Show and pop notices are taken without an answer; a disabled balloon answers nothing.
  TNMTTDispInfo show;
  show.hdr.code = TTN_SHOW;
  g.Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&show));
  EXPECT_EQ(show.Text, nullptr);
  g.Balloon()->SetEnable(false);
  TNMTTDispInfo off;
  off.hdr.code = TTN_NEEDTEXTA;
  g.Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&off));
  EXPECT_EQ(off.Text, nullptr);
}

}  // namespace

// The balloon window exists while Balloon.Enable is on (not made while loading, made when the
// loading ends); the mouse resting on a cell shows that cell's balloon with the grid's title,
// icon and colours after the initial delay, another cell takes it away, and it hides by itself.
TEST(GridBalloon, RestingMouseShowsTheCellsBalloon) {
  ManualClock clock;
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(2, 3, "under the mouse");
  g.SetCells(1, 1, "elsewhere");
  g.BeginLoading();
  g.Balloon()->SetEnable(true);
  g.Balloon()->SetInitialDelay(300);
  EXPECT_EQ(g.BalloonWindow(), nullptr);
  g.Loaded();
  ASSERT_NE(g.BalloonWindow(), nullptr);
  g.Balloon()->SetBackgroundColor(clYellow);
  g.OnCellBalloon = [](TObject*, int, int, std::string& Title, std::string&, int& Icon) {
    Title = "Zelle";
    Icon = 2;
  };
  s.Show();
  TBalloonTip& tip = g.BalloonWindow()->Tip();
  auto restOn = [&](int ACol, int ARow) {
    const TRect c = s.Cell(ACol, ARow);
    const TPoint at = g.ClientToScreen(Point(c.Left + 5, c.Top + 5));
    QCursor::setPos(at.X, at.Y);
    g.Perform(WM_MOUSEMOVE, 0, (static_cast<LPARAM>(c.Top + 5) << 16) | (c.Left + 5));
  };
  restOn(2, 3);
  clock.Advance(299);
  EXPECT_FALSE(tip.Showing());
  clock.Advance(1);
  ASSERT_TRUE(tip.Showing());
  EXPECT_EQ(tip.Text(), "under the mouse");
  EXPECT_EQ(tip.Title(), "Zelle");
  EXPECT_EQ(tip.Icon(), 2);
  EXPECT_EQ(tip.Color(), ColorToRGB(clYellow));
  // Another cell: this balloon goes, the next one follows after the short reshow delay.
  restOn(1, 1);
  EXPECT_FALSE(tip.Showing());
  clock.Advance(100);
  ASSERT_TRUE(tip.Showing());
  EXPECT_EQ(tip.Text(), "elsewhere");
  clock.Advance(5000);
  EXPECT_FALSE(tip.Showing());
  g.Balloon()->SetEnable(false);
  EXPECT_EQ(g.BalloonWindow(), nullptr);
}

// The window is made once per enable, with the tool covering the grid's window (its text asked
// for by callback), the title "ToolTipText" with the error icon and the balloon's delays (the
// tool tip's own for -1); switching Enable off frees it, on again makes a new one with the delays
// as they are then. A transparency of 55 makes the balloon 200 opaque.
TEST(GridBalloon, TheWindowIsMadeAndConfiguredPerEnable) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.Balloon()->SetReshowDelay(40);
  g.Balloon()->SetEnable(true);
  TGridBalloonWindow* first = g.BalloonWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(g.Balloon()->Initialized());
  EXPECT_EQ(first->Style(), 67u);
  EXPECT_EQ(first->Parent(), &g);
  ASSERT_TRUE(first->HasTool());
  EXPECT_EQ(first->Tool().cbSize, 44u);
  EXPECT_EQ(first->Tool().uFlags, 17u);
  EXPECT_EQ(first->Tool().hwnd, g.Handle());
  EXPECT_EQ(first->Tool().uId, g.Handle());
  EXPECT_EQ(first->Tool().Rect, g.ClientRect());
  EXPECT_EQ(first->Tool().lpszText, LPSTR_TEXTCALLBACKA);
  EXPECT_EQ(first->Title(), "ToolTipText");
  EXPECT_EQ(first->Icon(), 3);
  EXPECT_EQ(first->Delay(TTDT_INITIAL), TGridBalloonWindow::kInitialDelay);
  EXPECT_EQ(first->Delay(TTDT_RESHOW), 40);
  EXPECT_EQ(first->Delay(TTDT_AUTOPOP), TGridBalloonWindow::kAutoHideDelay);
  EXPECT_EQ(first->Tip().Opacity(), 255);
  // A window, once made, keeps the delays it was given.
  g.Balloon()->SetInitialDelay(250);
  EXPECT_EQ(first->Delay(TTDT_INITIAL), TGridBalloonWindow::kInitialDelay);

  g.Balloon()->SetEnable(false);
  EXPECT_EQ(g.BalloonWindow(), nullptr);
  EXPECT_FALSE(g.Balloon()->Initialized());
  g.Balloon()->SetAutoHideDelay(900);
  g.Balloon()->SetTransparency(55);
  g.Balloon()->SetEnable(true);
  TGridBalloonWindow* second = g.BalloonWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Delay(TTDT_INITIAL), 250);
  EXPECT_EQ(second->Delay(TTDT_RESHOW), 40);
  EXPECT_EQ(second->Delay(TTDT_AUTOPOP), 900);
  EXPECT_EQ(second->Tip().Opacity(), 200);
}

// A balloon shown through the window takes its opacity: 200 of 255 for a transparency of 55.
TEST(GridBalloon, ATransparentBalloonShowsWithItsOpacity) {
  ManualClock clock;
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, "durchsichtig");
  g.Balloon()->SetTransparency(55);
  g.Balloon()->SetInitialDelay(10);
  s.Show();
  g.Balloon()->SetEnable(true);
  ASSERT_NE(g.BalloonWindow(), nullptr);
  const TRect c = s.Cell(1, 1);
  const TPoint at = g.ClientToScreen(Point(c.Left + 5, c.Top + 5));
  QCursor::setPos(at.X, at.Y);
  g.Perform(WM_MOUSEMOVE, 0, (static_cast<LPARAM>(c.Top + 5) << 16) | (c.Left + 5));
  clock.Advance(10);
  TBalloonTip& tip = g.BalloonWindow()->Tip();
  ASSERT_TRUE(tip.Showing());
  EXPECT_EQ(tip.Text(), "durchsichtig");
  ASSERT_NE(tip.Widget(), nullptr);
  EXPECT_NEAR(tip.Widget()->windowOpacity(), 200 / 255.0, 0.01);
  // Leaving the grid takes it away.
  g.Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(tip.Showing());
}

// The balloon goes with the grid's window when the grid leaves its parent and comes back with a
// new parent; a grid at design time makes none.
TEST(GridBalloon, TheWindowGoesAndComesWithTheGridsParent) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.Balloon()->SetEnable(true);
  ASSERT_NE(g.BalloonWindow(), nullptr);
  g.SetParent(nullptr);
  EXPECT_EQ(g.BalloonWindow(), nullptr);
  EXPECT_FALSE(g.Balloon()->Initialized());
  g.SetParent(s.form.get());
  ASSERT_NE(g.BalloonWindow(), nullptr);
  EXPECT_EQ(g.BalloonWindow()->Tool().hwnd, g.Handle());

  TForm form(nullptr);
  auto* designed = new TQvStringGrid(&form);
  designed->SetDesigning(true);
  designed->SetParent(&form);
  designed->Balloon()->SetEnable(true);
  EXPECT_EQ(designed->BalloonWindow(), nullptr);
}
