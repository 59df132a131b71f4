// What the audience sees of the wall's text table and what the control monitor repeats of it:
// cells that start empty, only the table's own rows and columns shown, and the monitor on the
// wall's current page with the wall's black.
#include <gtest/gtest.h>

#include <string>

#include "app/json_keys.h"
#include "app/json_link.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/input.h"
#include "tests/support/program_fixture.h"
#include "ui/controls/smooth_label.h"

namespace {

int Brightness(TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); }

TBitmap Shot(TFormDisplay* d) {
  Application->ProcessMessages();
  TBitmap b;
  GrabControl(d, b);
  return b;
}

// The pixels of the rectangle clearly brighter than the page (the white cell text), also where
// the dimming overlay greys the page.
int BrightPixels(TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = std::max(0, r.Top); y < std::min(r.Bottom, b.Height()); ++y)
    for (int x = std::max(0, r.Left); x < std::min(r.Right, b.Width()); ++x)
      n += Brightness(b.Canvas().Pixel(x, y)) > 400;
  return n;
}

class WallPages : public ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Start();
    ASSERT_NE(FormControlMonitor, nullptr);
    FormDisplay->SetBounds(0, 0, 640, 320);
    FormDisplay->TimerResize->SetEnabled(false);
  }
  // Applies the message as the JSON link does after accepting it.
  void Apply(const std::string& json) {
    std::unique_ptr<TQJSONbase> parsed = TQJSON::FromText(json);
    auto* object = dynamic_cast<TQJSONobject*>(parsed.get());
    ASSERT_NE(object, nullptr) << json;
    ApplyJsonKeys(*object, *DM->JsonLink->KeyHandler);
  }
  // A text table of the given number of lines of five cells, shown on the table page.
  static std::string Table(int lines) {
    std::string json = R"({"SCR":"4","TL":{"Header":["100 m Frauen","12.12.2026"],"Lines":{)";
    for (int n = 1; n <= lines; ++n)
      json += std::string(n > 1 ? "," : "") + R"("Line":[")" + std::to_string(n) +
              R"(","7","Anna Weber","TV Kelmor","11,87"])";
    return json + "}}}";
  }
  static int TableTop(TFormDisplay* d) { return d->PnTextUnterline->Top() + d->PnTextUnterline->Height(); }
  // The band of the table's rows first..last, the whole width.
  static TRect Rows(TFormDisplay* d, int first, int last) {
    const TLabel* top = d->LbContentsXY[1][first];
    const TLabel* bottom = d->LbContentsXY[1][last];
    return Rect(0, top->Top(), d->ClientWidth(), bottom->Top() + bottom->Height());
  }
};

TEST_F(WallPages, TableCellsStartEmptyAndOnlyTheTablesRowsAndColumnsShow) {
  // No label made from a design prototype shows the prototype's name.
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    for (int c = 1; c <= MaxTableCols; ++c)
      for (int r = 1; r <= MaxTableRows; ++r) EXPECT_EQ(d->LbContentsXY[c][r]->Caption(), "") << c << "/" << r;
    for (int n = 1; n <= MaxTableRows; ++n) EXPECT_EQ(d->LbLqContents[n]->Caption(), "") << n;
    for (int p = 1; p <= AthletePanelCount; ++p)
      for (int f = 1; f <= AthleteFieldCount; ++f) EXPECT_EQ(d->P_LbQuadContents[p][f]->Caption(), "") << p << "/" << f;
  }

  // A header alone: nothing under it (the cells beyond the columns in use once lay stacked at
  // the prototype's place, a small "LbContents" at the left under the header).
  Apply(R"({"SCR":"4","TL":{"Header":["100 m Frauen","12.12.2026"]}})");
  ASSERT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpTextTable);
  TBitmap header = Shot(FormDisplay);
  EXPECT_EQ(BrightPixels(header, Rect(0, TableTop(FormDisplay), 640, 320)), 0);

  // Twelve rows and a message of eight lines: rows 9 to 12 stay empty, columns 6 to 12 hidden.
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) d->RowCount = 12;
  Apply(Table(8));
  TBitmap table = Shot(FormDisplay);
  for (int r = 1; r <= 8; ++r) EXPECT_GT(BrightPixels(table, Rows(FormDisplay, r, r)), 20) << r;
  EXPECT_EQ(BrightPixels(table, Rows(FormDisplay, 9, 12)), 0);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor})
    for (int c = 1; c <= MaxTableCols; ++c)
      for (int r = 1; r <= MaxTableRows; ++r)
        EXPECT_EQ(d->LbContentsXY[c][r]->Visible(), c <= 5 && r <= 12) << c << "/" << r;
}

TEST_F(WallPages, TheControlMonitorShowsTheWallsCurrentPageInTheWallsBlack) {
  // The digital clock chosen, then a table message puts the wall on the table page.
  SendClick(FormMain->SBShowDigitalClock);
  ASSERT_TRUE(FormMain->SBShowDigitalClock->Down());
  Apply(Table(3));
  ASSERT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpTextTable);
  ASSERT_EQ(FormDisplay->Tag(), dpRunningTime);

  ASSERT_FALSE(FormControlMonitor->Visible());
  SendKey(FormMain, VK_F3);
  TFormDisplay* monitor = FormControlMonitor;
  ASSERT_TRUE(monitor->Visible());
  EXPECT_EQ(monitor->PCDisplay->ActivePageIndex(), dpTextTable);

  // The table page's background is black on both, beside the texts and below the last row.
  for (TFormDisplay* d : {FormDisplay, monitor}) {
    TBitmap b = Shot(d);
    const TLabel* last = d->LbContentsXY[1][3];
    const int below = last->Top() + last->Height() + 2;
    for (const TPoint p : {Point(d->ClientWidth() / 2, below + 2), Point(d->ClientWidth() - 3, d->ClientHeight() - 3)})
      EXPECT_EQ(b.Canvas().Pixel(p.X, p.Y), clBlack) << d->Caption() << " at " << p.X << "," << p.Y;
  }
  EXPECT_EQ(monitor->QvSmooLb->Fill().Color(), FormDisplay->QvSmooLb->Fill().Color());
  EXPECT_EQ(monitor->QvSmooLb->Fill().Opacity(), FormDisplay->QvSmooLb->Fill().Opacity());

  // Hidden and shown again after the wall went to another page from the button: that page.
  SendKey(FormMain, VK_F3);
  ASSERT_FALSE(monitor->Visible());
  SendClick(FormMain->SBClearScreen);
  SendKey(FormMain, VK_F3);
  EXPECT_EQ(monitor->PCDisplay->ActivePageIndex(), dpEmpty);
}

TEST_F(WallPages, TheDigitalClockShowsItsSmallLabelInThePulsingColour) {
  SendClick(FormMain->SBShowDigitalClock);
  ASSERT_TRUE(FormMain->SBShowDigitalClock->Down());
  FormDisplay->ResizeContents();  // the pass the resize timer runs
  TLabel* small = FormDisplay->LbButtonLabel;
  const TPanel* page = FormDisplay->PnRunningTime;
  EXPECT_EQ(small->Left() + small->Width(), page->ClientWidth() - 7);
  EXPECT_EQ(small->Top() + small->Height(), page->ClientHeight() - 6);
  EXPECT_TRUE(small->Visible());

  // The data module's pulse colours it from its first tick on: blue-green, no red, blue 68
  // above green.
  const auto pulse = [](TColor c) { return (c & 0xFF) == 0 && ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) + 68; };
  ASSERT_TRUE(PumpUntil([&] { return pulse(small->Font().Color()); }));
  const TColor before = small->Font().Color();
  TBitmap wall = Shot(FormDisplay);
  const TColor after = small->Font().Color();
  EXPECT_EQ(small->Caption(), FormMain->ServerSmallText);
  const TPoint at = small->ClientToScreen(Point(0, 0));
  const TPoint origin = FormDisplay->ClientToScreen(Point(0, 0));
  int pulsing = 0;
  for (int y = 0; y < small->Height(); ++y)
    for (int x = 0; x < small->Width(); ++x) {
      const TColor c = wall.Canvas().Pixel(at.X - origin.X + x, at.Y - origin.Y + y);
      pulsing += c == before || c == after;
    }
  EXPECT_GT(pulsing, 5) << std::hex << before << " " << after;
}

}  // namespace
