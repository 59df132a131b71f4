// The display's layout pass with exact numbers from a fake text measurer (a text of n characters is
// n × pixel size wide and twice the pixel size high), and the fitting routines with real fonts.
#include <chrono>
#include <regex>

#include "app/formliste.h"
#include "app/formprt.h"
#include "app/text_fitting.h"
#include "fake_measurer.h"
#include "tests/support/program_fixture.h"

namespace {

struct Box {
  int left, top, width, height;
  friend bool operator==(const Box&, const Box&) = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}

Box BoxOf(const TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

class DisplayLayout : public ProgramTest {
protected:
  TFormDisplay* wall = nullptr;

  void StartWithWall(int width, int height) {
    Start();
    wall = FormDisplay;
    wall->SetBounds(0, 0, width, height);
    wall->TimerResize->SetEnabled(false);
    LayOutAll();
    ASSERT_EQ(wall->Panel1->ClientWidth(), width);
    ASSERT_EQ(wall->Panel1->ClientHeight(), height);
  }

  void SetTable(int rows, int cols, std::initializer_list<double> weights, const std::string& aligns,
                const std::string& matchings) {
    wall->RowCount = rows;
    wall->ColCount = cols;
    int c = 1;
    for (double w : weights) wall->ColWeights[c++] = w;
    wall->ColAligns = aligns;
    wall->ColMatchings = matchings;
  }

  // A pass with every page laid out.
  void LayOutAll() {
    wall->PCDisplay->SetActivePageIndex(dpEmpty);
    wall->ResizeContents();
  }
};

TEST_F(DisplayLayout, TextTableColumnsFromWeightsAndMatching) {
  StartWithWall(1000, 600);
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  SetTable(5, 5, {1, 1, 9, 3, 1}, "rl", "FFV%F");
  // Column texts: the widest text of each column decides its measured width.
  const char* texts[] = {"1", "22", "whatever", "4", "5"};
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) {
      wall->LbContentsXY[c][r]->SetCaption(texts[c - 1]);
      wall->LbContentsXY[c][r]->SetAlignment(taCenter);
    }
  wall->LbHeaderN[1]->SetCaption("Titel");
  wall->LbHeaderN[2]->SetCaption("");
  LayOutAll();

  // Header 13 % of 600 = 78 high, the line at 80; rows of (600 - 84) / 5 = 103 from 84 on.
  // Cells 103 high: 2 × pixels ≥ 103 at 39 points, so 37. Gap round(103 × 0.15) + 4 = 19.
  // Weights 1 1 9 3 1 give 67 67 600 200 67 less the gap; then F columns take their measured
  // widths (3 + 49 pixels a character at 37 points), V takes up the rest, and the % column 4
  // shrinks to its text keeping its right edge.
  const Box expected[] = {{2, 84, 52, 103}, {73, 84, 101, 103}, {193, 84, 649, 103}, {861, 84, 52, 103},
                          {932, 84, 52, 103}};
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(BoxOf(wall->LbContentsXY[c][1]), expected[c - 1]) << "column " << c;
    Box last = expected[c - 1];
    last.top = 84 + 4 * 103;
    EXPECT_EQ(BoxOf(wall->LbContentsXY[c][5]), last) << "column " << c;
    EXPECT_EQ(wall->LbContentsXY[c][3]->Font().Size(), 37);
  }
  // The weights became percentages.
  EXPECT_DOUBLE_EQ(wall->ColWeights[3], 60);
  // Two alignment letters: only the first two columns change.
  EXPECT_EQ(wall->LbContentsXY[1][4]->Alignment(), taRightJustify);
  EXPECT_EQ(wall->LbContentsXY[2][4]->Alignment(), taLeftJustify);
  for (int c = 3; c <= 5; ++c) EXPECT_EQ(wall->LbContentsXY[c][4]->Alignment(), taCenter);

  // An empty right header: 1 pixel wide, the left one the whole width less 5. The title fits at
  // the height's size, so it keeps the size 2 above it (29) while the right header has 27.
  EXPECT_EQ(BoxOf(wall->LbHeaderN[1]), (Box{1, 0, 995, 78}));
  EXPECT_EQ(wall->LbHeaderN[2]->Width(), 1);
  EXPECT_EQ(wall->LbHeaderN[1]->Font().Size(), 29);
  EXPECT_EQ(wall->LbHeaderN[2]->Font().Size(), 27);
  EXPECT_EQ(wall->LbHeaderN[1]->Alignment(), taLeftJustify);
  EXPECT_EQ(wall->LbHeaderN[2]->Alignment(), taRightJustify);

  // The table preview measured the columns: 3 + the widest text.
  ASSERT_EQ(FormListe->LVContents->Columns().Count(), 5);
  EXPECT_EQ(FormListe->LVContents->Columns()[1]->Caption(), "101");
  EXPECT_EQ(FormListe->LVContents->Columns()[1]->Width(), 101);

  // A right header text: as wide as the preview measured it (10 characters at 27 points = 36
  // pixels), the title takes the rest.
  wall->LbHeaderN[2]->SetCaption("12.05.2024");
  LayOutAll();
  EXPECT_EQ(BoxOf(wall->LbHeaderN[2]), (Box{636, 0, 363, 78}));
  EXPECT_EQ(BoxOf(wall->LbHeaderN[1]), (Box{1, 0, 633, 78}));
}

TEST_F(DisplayLayout, ColumnsWithoutVKeepTheirShareOrShrinkFromTheLeft) {
  StartWithWall(1000, 600);
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  SetTable(5, 5, {1, 1, 9, 3, 1}, "", "F%FF%");
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) wall->LbContentsXY[c][r]->SetCaption(c == 5 ? "" : "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  LayOutAll();
  // F columns keep their share; column 2's text is wider than it (stays), column 5 is empty and
  // measures 8, keeping its right edge at 936 + 48.
  const Box expected[] = {{2, 84, 48, 103}, {69, 84, 48, 103}, {136, 84, 581, 103}, {736, 84, 181, 103},
                          {976, 84, 8, 103}};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(BoxOf(wall->LbContentsXY[c][1]), expected[c - 1]) << "column " << c;
}

TEST_F(DisplayLayout, AthletePanelsAndFields) {
  StartWithWall(1000, 600);
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  FormCfg->CoBB1->SetSelected(clMaroon);
  LayOutAll();
  // Four panels 496 × 254 below a 78-pixel headline, split by the lines at x 496 and y 340.
  EXPECT_EQ(BoxOf(wall->PnQ41), (Box{0, 84, 496, 254}));
  EXPECT_EQ(BoxOf(wall->PnQ43), (Box{500, 84, 496, 254}));
  EXPECT_EQ(BoxOf(wall->PnQ42), (Box{0, 344, 496, 254}));
  EXPECT_EQ(BoxOf(wall->PnQ44), (Box{500, 344, 496, 254}));
  EXPECT_EQ(wall->PnXLine->Top(), 340);
  EXPECT_EQ(wall->PnYLine->Left(), 496);
  // Fields in a 496 × 254 panel (g = 2); field 4 level with field 3's bottom, field 6 with 7's.
  const Box fields[] = {{6, 2, 480, 38},   {6, 42, 98, 50},   {108, 42, 73, 50}, {185, 54, 296, 38},
                        {6, 82, 480, 76},  {6, 198, 162, 50}, {166, 160, 314, 88}};
  for (int p = 1; p <= 4; ++p)
    for (int f = 1; f <= 7; ++f) EXPECT_EQ(BoxOf(wall->P_LbQuadContents[p][f]), fields[f - 1]) << p << "/" << f;
  EXPECT_EQ(wall->P_LbQuadContents[3][7]->Alignment(), taRightJustify);
  EXPECT_TRUE(wall->P_LbQuadContents[3][7]->Font().Style() & fsBold);
  EXPECT_TRUE(wall->P_LbQuadContents[2][3]->Font().Style() & fsBold);
  // The competition field is opaque in the dialog's colour, on every panel.
  for (int p = 1; p <= 5; ++p) {
    EXPECT_FALSE(wall->P_LbQuadContents[p][1]->Transparent()) << p;
    EXPECT_EQ(wall->P_LbQuadContents[p][1]->Color(), clMaroon) << p;
  }
  // The fifth panel fills its page: 1000 × 600, g = 6.
  EXPECT_EQ(BoxOf(wall->P_LbQuadContents[5][1]), (Box{18, 6, 969, 90}));
}

TEST_F(DisplayLayout, ScorePagesAndPopup) {
  StartWithWall(801, 600);
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  LayOutAll();
  // W 801, H 600: home label at (24, 36), 348 × 99; guests at 396.
  EXPECT_EQ(BoxOf(wall->LbVereinLinks), (Box{24, 36, 348, 99}));
  EXPECT_EQ(BoxOf(wall->LbVereinRechts), (Box{396, 36, 348, 99}));
  EXPECT_EQ(BoxOf(wall->Bevel4), (Box{396, 168, 348, 315}));
  EXPECT_EQ(BoxOf(wall->LbToreRechts), (Box{398, 216, 344, 243}));
  EXPECT_EQ(wall->LbVereinRechts->Font().Size(), wall->LbVereinLinks->Font().Size());
  // The american-football frames and time start at the football home label's left edge.
  EXPECT_EQ(wall->Bevel1->Left(), 24);
  EXPECT_EQ(wall->Bevel1->Width(), 348);
  EXPECT_EQ(BoxOf(wall->LbAFZeit), (Box{24, 0, 723, 123}));
  EXPECT_EQ(BoxOf(wall->LbAFVereinLinks), (Box{15, 129, 348, 99}));
  // The popup: 106/267 and 36/200 of the table page, 10 pixels from the corner; the value panel
  // reset to "00:00:00,00".
  EXPECT_EQ(BoxOf(wall->PnLaufzeit), (Box{801 - 318 - 10, 600 - 108 - 10, 318, 108}));
  EXPECT_EQ(wall->PnLaufzeitWert->Width(), 309);
  EXPECT_EQ(wall->PnLaufzeitWert->Height(), 93);
  EXPECT_EQ(wall->PnLaufzeitWert->Caption(), "00:00:00,00");
  // 11 characters must fit 309 pixels: at most 28 pixels each.
  EXPECT_LE(11 * wall->PnLaufzeitWert->Font().PixelSize(), 309);
}

TEST_F(DisplayLayout, ActivePageAloneIsLaidOutAndEveryPassIsLogged) {
  StartWithWall(1000, 600);
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  wall->RowCount = 4;
  for (int n = 1; n <= 4; ++n) wall->LbLqContents[n]->SetWidth(77);
  wall->LbVereinLinks->SetBounds(1, 2, 3, 4);
  const int linesBefore = FormPrt->HSLBPrt->Items().Count();
  wall->PCDisplay->SetActivePageIndex(dpLineList);
  wall->ResizeContents();
  EXPECT_EQ(wall->PCDisplay->ActivePageIndex(), dpLineList);
  // The line list's heights and fonts, not its widths (those come with the table's pass).
  EXPECT_EQ(BoxOf(wall->LbLqContents[1]), (Box{2, 84, 77, 129}));
  EXPECT_EQ(BoxOf(wall->LbLqContents[4]), (Box{2, 84 + 3 * 129, 77, 129}));
  EXPECT_EQ(wall->LbEqHeader1->Height(), 78);
  // The football page was not touched.
  EXPECT_EQ(BoxOf(wall->LbVereinLinks), (Box{1, 2, 3, 4}));
  // Every pass logs its duration in the protocol window and selects the line.
  ASSERT_EQ(FormPrt->HSLBPrt->Items().Count(), linesBefore + 1);
  const int last = FormPrt->HSLBPrt->Items().Count() - 1;
  EXPECT_TRUE(std::regex_match(FormPrt->HSLBPrt->Items()[last], std::regex(R"(ResizeContents elapsed = \d+ ms)")))
      << FormPrt->HSLBPrt->Items()[last];
  EXPECT_EQ(FormPrt->HSLBPrt->ItemIndex(), last);
}

TEST_F(DisplayLayout, RunningTimeFillsTheWidthWhenLinesAreDistributed) {
  StartWithWall(1000, 600);
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  FormCfg->CBDistributeTextLines->SetChecked(true);
  wall->LbRunningTime->SetCaption("12:3");
  LayOutAll();
  // Too short a text becomes "00:00:00"; 8 characters reach 980 pixels at 92 points (123 pixels
  // each), so 90: 120 × 8 = 960 wide, 240 high, centred in the form.
  EXPECT_EQ(wall->LbRunningTime->Caption(), "00:00:00");
  EXPECT_EQ(wall->LbRunningTime->Font().Size(), 90);
  EXPECT_EQ(BoxOf(wall->LbRunningTime), (Box{20, 180, 960, 240}));
  // A narrower window: the size follows (46 points reach 480 pixels, so 44), whatever size the
  // label had.
  wall->SetBounds(0, 0, 500, 600);
  LayOutAll();
  EXPECT_EQ(wall->LbRunningTime->Font().Size(), 44);
  EXPECT_EQ(BoxOf(wall->LbRunningTime), (Box{14, 241, 472, 118}));

  FormCfg->CBDistributeTextLines->SetChecked(false);
  LayOutAll();
  EXPECT_EQ(wall->LbRunningTime->Font().Size(), 24);
}

TEST_F(DisplayLayout, FittingTextToLabels) {
  StartWithWall(1000, 600);
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  TLabel* test = FormMain->LbTestSize;
  TLabel* label = wall->LbContentsXY[1][1];
  // 40 pixels high: the height's size is 13 (15 reaches 40); the text is measured at 13 (17 pixels
  // a character). A text that fits keeps the label at 15; a wider one shrinks to 2 below the
  // largest size that fits, but not under 70 % of 13 (9). 80 pixels high: 28, at least 19.
  struct Case {
    const char* text;
    int width, height, size;
  };
  const Case cases[] = {{"abc", 300, 40, 15},        {"abcdefghij", 200, 40, 15}, {"abcdefghij", 170, 40, 15},
                        {"abcdefghij", 169, 40, 10},  {"abcdefghij", 120, 40, 9},  {"", 10, 40, 9},
                        {"abcdefghij", 300, 80, 20}, {"abcdefghij", 380, 80, 30}};
  for (const auto& c : cases) {
    label->SetBounds(0, 0, c.width, c.height);
    label->Font().SetSize(20);
    wall->FitTextToLabelWidth("  " + std::string(c.text) + " ", label, test);
    EXPECT_EQ(label->Caption(), c.text);
    EXPECT_EQ(label->Font().Size(), c.size) << "'" << c.text << "' in " << c.width << " x " << c.height;
  }

  // Alignment by whether the fitted text is narrower than the label.
  label->SetBounds(0, 0, 300, 40);
  wall->FillTextAndAlignToLabelWidth("ab", label, test, taCenter, taLeftJustify);
  EXPECT_EQ(label->Alignment(), taCenter);
  label->SetBounds(0, 0, 40, 40);
  wall->FillTextAndAlignToLabelWidth("abcdefghijklmnopqrstuvwxyz", label, test, taCenter, taLeftJustify);
  EXPECT_EQ(label->Alignment(), taLeftJustify);

  // How many "M" fit: at 15 points an M is 20 pixels; 100 pixels hold 4 before the 5th reaches.
  label->SetBounds(0, 0, 100, 40);
  label->Font().SetSize(15);
  EXPECT_EQ(wall->HowManyCharsInLabelWidth(label, test), 4);
  label->SetBounds(0, 0, 101, 40);
  EXPECT_EQ(wall->HowManyCharsInLabelWidth(label, test), 5);
}

TEST_F(DisplayLayout, DegenerateLabelsReturnPromptly) {
  StartWithWall(1000, 600);
  TLabel* test = FormMain->LbTestSize;
  TLabel* label = wall->LbContentsXY[1][1];
  const auto start = std::chrono::steady_clock::now();
  for (int w : {0, 1}) {
    label->SetBounds(0, 0, w, w);
    wall->FitTextToLabelWidth("Weltrekord im Zehnkampf", label, test);
    EXPECT_GE(label->Font().Size(), 1);
    wall->FillTextAndAlignToLabelWidth("x", label, test, taCenter, taRightJustify);
    EXPECT_EQ(wall->HowManyCharsInLabelWidth(label, test), 0);
    TFont font = label->Font();
    EXPECT_EQ(wall->MatchFontSizeToPanelWidth(w, "00:00:00,00", font), MinFontSize);
  }
  label->SetBounds(0, 0, 100, 100000000);
  TFont font = label->Font();
  EXPECT_LE(wall->MatchFontSizeToPanelHeight(label->Height(), "x", font), MaxFontSize);
  // Row and column counts out of range are taken as the nearest allowed.
  wall->RowCount = 0;
  wall->ColCount = 99;
  LayOutAll();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(DisplayLayout, FittedTextsFitTheirLabelsWithRealFonts) {
  StartWithWall(1000, 600);
  TLabel* test = FormMain->LbTestSize;
  TLabel* label = wall->LbContentsXY[2][2];
  for (const char* text : {"Müller-Lüdenscheidt", "100 m Hürden Frauen", "WWWWWWWWWW", "1"})
    for (int width : {80, 200, 600})
      for (int height : {20, 60, 150}) {
        label->SetBounds(0, 0, width, height);
        wall->FitTextToLabelWidth(text, label, test);
        const int size = label->Font().Size();
        const int heightSize = [&] {
          TFont probe = label->Font();
          return wall->MatchFontSizeToPanelHeight(height, text, probe);
        }();
        // Either the text fits the width, or it is at the floor of 70 % of the height's size.
        if (LabelTextWidth(*label) > width) {
          EXPECT_EQ(size, heightSize * 70 / 100) << text << " " << width << "x" << height;
        }
        EXPECT_LE(size, heightSize + 2);
        // The height's size is the largest whose text is lower than the label (+2 reaches it).
        TFont probe = label->Font();
        probe.SetSize(heightSize + 1);
        EXPECT_LT(TextPixelHeight(probe, text), height) << text << " " << height;
      }
}

TEST_F(DisplayLayout, BenchmarkFullPassOfTheWall) {
  // Not a timed test: it reports what one pass costs. Every pass gets new table texts, as after a
  // table message, so their widths are measured afresh.
  StartWithWall(1920, 1080);
  SetTable(20, 12, {8, 8, 47, 25, 12, 5, 5, 5, 5, 5, 5, 5}, "rrllrlllllll", "ffv%f%%%%%%%");
  wall->LbHeaderN[1]->SetCaption("Weitsprung Frauen Finale");
  wall->LbHeaderN[2]->SetCaption("12.05.2024");
  auto fill = [&](int pass) {
    for (int c = 1; c <= 12; ++c)
      for (int r = 1; r <= 20; ++r)
        wall->LbContentsXY[c][r]->SetCaption("Zelle " + std::to_string(pass) + "." + std::to_string(c * 100 + r));
  };
  using Clock = std::chrono::steady_clock;
  fill(0);
  auto start = Clock::now();
  LayOutAll();
  const double first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  constexpr int passes = 20;
  double total = 0;
  for (int i = 1; i <= passes; ++i) {
    fill(i);
    start = Clock::now();
    LayOutAll();
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  RecordProperty("ms_per_pass", std::to_string(total / passes));
  std::printf("Full layout pass at 1920 x 1080 with a 20 x 12 table: %.2f ms (first after start-up %.2f ms)\n",
              total / passes, first);
}

}  // namespace
