// The keys of accepted JSON messages on the wall and the control monitor: running time, text
// table, pictures, page, window geometry and table layout, clock caption and athlete panels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/formlaufzeit.h"
#include "app/formprt.h"
#include "app/json_keys.h"
#include "app/json_link.h"
#include "platform/graphics/bitmap.h"
#include "platform/base/errors.h"
#include "platform/base/invalid_cast.h"
#include "platform/graphics/jpeg.h"
#include "tests/support/program_fixture.h"

namespace {

// Feeds JSON texts to the key handler of the started program and reads the result from the
// controls of the wall and the control monitor, which are expected to agree. JsonKeys installs a
// configuration callback before the program starts, so a test can change config between two
// messages. Apply parses and applies one message before it returns, so its effects can be checked
// at once. AthletePanels adds helpers that name a panel ahead of the athlete keys. Controls keep
// their state from one message to the next, so tests first set marker captions, pages or tags.
class JsonKeys : public ProgramTest {
protected:
  // The configuration the program's keys follow: config, or, once fromDialog is set, the
  // configuration dialog's controls as in the program.
  TDisplayKeyConfig config;
  bool fromDialog = false;

  void SetUp() override {
    // The lambda reads fromDialog and config when it is called, not when it is installed, so
    // changes made later in a test still count.
    setup_.DisplayKeyConfig = [this] { return fromDialog ? DisplayKeyConfigFromDialog() : config; };
    ProgramTest::SetUp();
    Start();
    // Both() hands out this pointer unchecked. A fatal failure in SetUp keeps the test body from
    // running with a null display.
    ASSERT_NE(FormControlMonitor, nullptr);
  }

  // Applies the message as the link does after accepting it.
  void Apply(const std::string& json) {
    // parsed owns the tree and must live until ApplyJsonKeys returns, as object only points into
    // it.
    std::unique_ptr<TQJSONbase> parsed = TQJSON::FromText(json);
    auto* object = dynamic_cast<TQJSONobject*>(parsed.get());
    ASSERT_NE(object, nullptr) << json;
    ApplyJsonKeys(*object, *DM->JsonLink->KeyHandler);
  }
  std::vector<TFormDisplay*> Both() { return {FormDisplay, FormControlMonitor}; }
  // Writes a one-colour JPEG of 16 by 12 pixels into the test's directory and gives its path. The
  // tests recognise a loaded picture by the width of 16.
  std::string Jpeg(const std::string& name, TColor colour = clRed) {
    TBitmap bitmap;
    bitmap.SetSize(16, 12);
    bitmap.Canvas().Brush().SetColor(colour);
    bitmap.Canvas().FillRect(TRect{0, 0, 16, 12});
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    const std::string path = (dir_ / name).string();
    jpeg.SaveToFile(path);
    return path;
  }
  // The column comes first, then the row, and both count from 1.
  static std::string Cell(TFormDisplay* d, int c, int r) { return d->LbContentsXY[c][r]->Caption(); }
  // Panels count from 1 to 5, and fields from 1 to 7: 1 competition, 2 start number, 3 attempt, 4
  // club, 5 name, 6 rank, 7 distance or countdown.
  static std::string Field(TFormDisplay* d, int p, int f) { return d->P_LbQuadContents[p][f]->Caption(); }
};

TEST_F(JsonKeys, TableFillsBothDisplaysBeforeThePageSwitchWhateverTheMemberOrder) {
  for (TFormDisplay* d : Both()) {
    // The table is made smaller than the message, and the markers sit just outside it in column 4
    // and row 3. The third marker is a cell inside that the message leaves out.
    d->RowCount = 2;
    d->ColCount = 3;
    for (const auto& [c, r] : {std::pair{4, 1}, std::pair{3, 2}, std::pair{2, 3}}) d->LbContentsXY[c][r]->SetCaption("vorher");
  }
  // "SCR" stands before "TL" on purpose, since the order of the members must not matter. The
  // repeated "Line" members fill one row each, in their order.
  Apply(R"({"SCR":"4","TL":{"Header":["Results","Heat 1","ignored"],)"
        R"("Lines":{"Line":["1","Anna","Berlin","x"],"Line":["2","Bea"],"Line":["3","Cleo"]}}})");
  for (TFormDisplay* d : Both()) {
    EXPECT_EQ(d->PCDisplay->ActivePageIndex(), dpTextTable);
    EXPECT_EQ(d->LbHeaderN[1]->Caption(), "Results");
    EXPECT_EQ(d->LbHeaderN[2]->Caption(), "Heat 1");
    EXPECT_EQ(Cell(d, 1, 1), "1");
    EXPECT_EQ(Cell(d, 2, 1), "Anna");
    EXPECT_EQ(Cell(d, 3, 1), "Berlin");
    EXPECT_EQ(Cell(d, 4, 1), "vorher") << "beyond the column count";
    EXPECT_EQ(Cell(d, 2, 2), "Bea");
    EXPECT_EQ(Cell(d, 3, 2), "vorher") << "cells the message does not name keep their text";
    EXPECT_EQ(Cell(d, 2, 3), "vorher") << "beyond the row count";
  }
  // Non-ASCII text arrives as UTF-8 and shows as the program's 8-bit text.
  Apply(R"({"TL":{"Lines":{"L":["\u00c4rger","G\u00e4ste"]}}})");
  EXPECT_EQ(Cell(FormControlMonitor, 2, 1), "G\xE4ste");
}

TEST_F(JsonKeys, ValuesOfTheWrongKindEndTheMessage) {
  struct Case {
    const char* json;
    // A JSON value that is no string, such as 4, fails the cast. A string that is no number, such
    // as "four", gets past the cast and fails in the conversion.
    bool invalidCast;  // else a conversion error
  } cases[] = {
      {R"({"SCR":4})", true},
      {R"({"SCR":"four"})", false},
      {R"({"TIMESTR":12})", true},
      {R"({"CLS":[{"TLCOLS":5}]})", true},
      {R"({"CLS":[{"XPOS":"left"}]})", false},
      {R"({"TL":{"Header":[1,"x"]}})", true},
      {R"({"TL":{"Lines":{"L":["a",2]}}})", true},
  };
  for (const Case& c : cases) {
    // Puts both displays on a known page, so a page change made before the exception would show.
    for (TFormDisplay* d : Both()) d->PCDisplay->SetActivePageIndex(dpAnalogClock);
    std::unique_ptr<TQJSONbase> parsed = TQJSON::FromText(c.json);
    auto* object = dynamic_cast<TQJSONobject*>(parsed.get());
    if (c.invalidCast)
      EXPECT_THROW(ApplyJsonKeys(*object, *DM->JsonLink->KeyHandler), EInvalidCast) << c.json;
    else
      EXPECT_THROW(ApplyJsonKeys(*object, *DM->JsonLink->KeyHandler), EConvertError) << c.json;
    EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpAnalogClock) << c.json;
  }
  // Keys before the broken one stay applied, the later ones are not applied.
  std::unique_ptr<TQJSONbase> parsed =
      TQJSON::FromText(R"({"CLK":[{"ATEXT":"late"}],"SCR":4,"TL":{"Header":["early"]}})");
  // The members come as "CLK", "SCR", "TL", but the handler takes "TL" first, then fails at "SCR"
  // and does not reach "CLK". So the header is set while the clock text is not.
  EXPECT_THROW(ApplyJsonKeys(*dynamic_cast<TQJSONobject*>(parsed.get()), *DM->JsonLink->KeyHandler), EInvalidCast);
  EXPECT_EQ(FormControlMonitor->LbHeaderN[1]->Caption(), "early");
  EXPECT_NE(FormMain->ServerSmallText, "late");
}

TEST_F(JsonKeys, PageNumbersAreClampedAndTheTextPageBlocksOtherPages) {
  struct Step {
    int block;
    const char* scr;
    int expected;
  } steps[] = {
      {0, "99", dpPanelNo5}, {0, "-3", dpEmpty}, {0, " 2", dpFootball},
      // With a 10 s block: the table starts the block, a football page is refused, the line
      // list is shown at once and restarts the block.
      {10, "4", dpTextTable}, {10, "2", dpTextTable}, {10, "11", dpLineList},
  };
  // The steps build on each other: the block started by page 4 must still be running when page 2
  // is refused, so their order cannot be changed.
  for (const Step& s : steps) {
    config.BlockTextScreenSeconds = s.block;
    Apply(std::string(R"({"SCR":")") + s.scr + "\"}");
    for (TFormDisplay* d : Both()) EXPECT_EQ(d->PCDisplay->ActivePageIndex(), s.expected) << s.scr;
  }
  // The tag holds the seconds left. It is back at the full 10 because the line list restarted the
  // block.
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->TimerBlockChange->Tag(), 10);
  // Once the wall's countdown has run out, other pages are shown again.
  FormDisplay->TimerBlockChange->SetTag(0);
  Apply(R"({"SCR":"2"})");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->PCDisplay->ActivePageIndex(), dpFootball);
}

TEST_F(JsonKeys, GeometryAndTableLayout) {
  for (TFormDisplay* d : Both()) {
    d->ColCount = 3;
    d->RowCount = 2;
    d->LbContentsXY[1][1]->SetCaption("old");
  }
  // Sizes and counts arrive as strings, like all numbers in these messages. Refused values do not
  // stop the message: the geometry and the column weights still take effect.
  Apply(R"({"CLS":[{"XPOS":"1920","YPOS":"10","XSIZE":"640","YSIZE":"360","TLCOLS":"13","TLROWS":"1",)"
        R"("TLCOLW%":"88x7","TLCOLALIGN":"cc","TLCOLMATCH":"F"}]})");
  for (TFormDisplay* d : Both()) {
    EXPECT_EQ(d->Left(), 1920);
    EXPECT_EQ(d->Top(), 10);
    EXPECT_EQ(d->Width(), 640);
    EXPECT_EQ(d->Height(), 360);
    EXPECT_EQ(d->ColCount, 3) << "13 columns are refused";
    EXPECT_EQ(d->RowCount, 2) << "1 row is refused";
    EXPECT_EQ(Cell(d, 1, 1), "old") << "nothing blanked";
    // Each character of "88x7" is the weight of one column: 8, 8, then 1 for the "x", which is no
    // digit, then 7. Columns beyond the text get 5.
    const double weights[] = {8, 8, 1, 7, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(d->ColWeights[i], weights[i - 1]) << i;
    EXPECT_EQ(d->ColAligns, "cc");
    EXPECT_NE(d->ColMatchings, "F") << "one letter is too short";
  }
  // Every element of the "CLS" array is applied, so the new column count and the new row count may
  // stand in separate ones.
  Apply(R"({"CLS":[{"TLCOLS":"5"},{"TLROWS":"20","TLCOLW%":"9"}]})");
  for (TFormDisplay* d : Both()) {
    EXPECT_EQ(d->ColCount, 5);
    EXPECT_EQ(d->RowCount, 20);
    EXPECT_EQ(Cell(d, 1, 1), "") << "a new column count blanks the table";
    EXPECT_EQ(d->ColWeights[1], 8) << "one digit is too short";
  }
  for (TFormDisplay* d : Both()) d->LbHeaderN[1]->SetCaption("x");
  // The command blanks the texts, shown here by the header.
  Apply(R"({"CLS":[{"CMD":"CLS"}]})");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->LbHeaderN[1]->Caption(), "");
}

TEST_F(JsonKeys, RunningTimeFollowsThePopupMode) {
  struct Case {
    // Mode 0 keeps the popup hidden and mode 1 shows it even for an empty time. Mode 2 shows it
    // unless the time is empty or zero, where zero is also recognised with a comma or a point and
    // with other text around it.
    int mode;
    const char* time;
    bool shown;
  } cases[] = {
      {0, "12:00,1", false}, {1, "12:00,1", true}, {1, "", true},        {2, "12:00,1", true},
      {2, "", false},        {2, " 0,0 ", false},  {2, "x 0.0 y", false},
  };
  for (const Case& c : cases) {
    for (TFormDisplay* d : Both()) {
      d->PnLaufzeit->SetVisible(false);
      d->PnLaufzeitWert->SetCaption("before");
    }
    // The mode is set on the wall's popup only, yet it counts for both displays.
    FormDisplay->PnLaufzeit->SetTag(c.mode);
    DM->SEROffDelay->SetEnabled(false);
    Apply(std::string(R"({"TIMESTR":")") + c.time + "\"}");
    for (TFormDisplay* d : Both()) {
      EXPECT_EQ(d->PnLaufzeit->Visible(), c.shown) << c.mode << " '" << c.time << "'";
      // When the popup is not shown, the caption is not written either and keeps "before".
      EXPECT_EQ(d->PnLaufzeitWert->Caption(), c.shown ? c.time : "before");
    }
    EXPECT_EQ(DM->SEROffDelay->Enabled(), c.shown);
  }
  // The auto-off timer hides the popup again in the automatic mode.
  config.DisplayAutoOffSeconds = 3;
  FormDisplay->PnLaufzeit->SetTag(2);
  Apply(R"({"TIMESTR":"1:02,3"})");
  // The configuration counts in seconds and the timer in milliseconds, so 3 becomes 3000.
  EXPECT_EQ(DM->SEROffDelay->Interval(), 3000u);
  // The handler is called directly, so the test need not wait three seconds.
  DM->SEROffDelayTimer(DM->SEROffDelay);
  EXPECT_FALSE(FormDisplay->PnLaufzeit->Visible());
  // The separate running-time window instead of the popup.
  config.UseSeparateScoreboard = true;
  FormDisplay->PnLaufzeit->SetTag(1);
  // The popup was hidden by the timer step above. The last check therefore shows that this message
  // did not bring it back.
  Apply(R"({"TIMESTR":"9:59,9"})");
  EXPECT_TRUE(FormLaufzeit->Visible());
  EXPECT_EQ(FormLaufzeit->PnLaufzeitWert->Caption(), "9:59,9");
  EXPECT_FALSE(FormDisplay->PnLaufzeit->Visible());
}

TEST_F(JsonKeys, PicturesLoadOnBothDisplaysAndMissingFilesChangeLittle) {
  const std::string picture = Jpeg("pict.jpg");
  const std::string missing = (dir_ / "missing.jpg").string();
  // One message carries all five picture keys and the clock text, so every image control is filled
  // in a single pass.
  Apply(R"({"JPICT":[{"Pict":")" + picture + R"("}],"FBALL":[{"BGND":")" + picture +
        R"("}],"AFBALL":[{"BGND":")" + picture + R"("}],"CLK":[{"ATEXT":"Hello","BGND":")" + picture +
        R"("}],"TL":[{"BGND":")" + picture + R"("}]})");
  for (TFormDisplay* d : Both())
    for (TImage* image : {d->ImageJpg, d->ImFootball, d->ImAmericanFootball, d->ImRunningTime, d->ImTextliste}) {
      EXPECT_EQ(image->Picture().Width(), 16) << image->Name();
      EXPECT_TRUE(image->Visible()) << image->Name();
    }
  EXPECT_EQ(FormMain->ServerSmallText, "Hello");
  // A missing football picture keeps the old one; a missing table background clears it.
  Apply(R"({"FBALL":[{"BGND":")" + missing + R"("}],"TL":[{"BGND":")" + missing + R"("}],"CLK":[{"ATEXT":""}]})");
  for (TFormDisplay* d : Both()) {
    EXPECT_FALSE(d->ImFootball->Picture().Empty());
    EXPECT_TRUE(d->ImTextliste->Picture().Empty());
  }
  EXPECT_EQ(FormMain->ServerSmallText, "");
  // A file that is no picture is ignored.
  const std::string broken = (dir_ / "broken.jpg").string();
  std::ofstream(broken) << "not a picture";
  const int linesBefore = FormPrt->HSLBPrt->Items().Count();
  // The second element has a number as its file name and is passed over without a protocol line.
  // So the broken file alone accounts for the two new lines, one for each display.
  Apply(R"({"JPICT":[{"Pict":")" + broken + R"("},{"Pict":5}]})");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->ImageJpg->Picture().Width(), 16);
  // ...but the protocol window says so, once for each display.
  TListBoxStrings& lines = FormPrt->HSLBPrt->Items();
  ASSERT_EQ(lines.Count(), linesBefore + 2);
  for (int i = linesBefore; i < lines.Count(); ++i)
    EXPECT_TRUE(lines[i].rfind("JSON picture: ", 0) == 0 && lines[i].ends_with(" (ignored)")) << lines[i];
}

class AthletePanels : public JsonKeys {
protected:
  void Panel(int p, const std::string& keys) {
    // "QPANEL" is part of the same message because a panel number does not carry over to the next
    // one. keys is JSON text put in as it stands, so it must hold complete members without a
    // trailing comma.
    Apply(R"({"QPANEL":[{"PANELNUMBER":")" + std::to_string(p) + R"("}],)" + keys + "}");
  }
  void Blank(int p) {
    // The marker "-" lets a test tell an untouched field from one that was set to an empty text.
    for (TFormDisplay* d : Both())
      for (int f = 1; f <= 7; ++f) d->P_LbQuadContents[p][f]->SetCaption("-");
  }
};

TEST_F(AthletePanels, NextAndMeasuredFillTheFields) {
  struct Case {
    // The two keys differ where a part is empty: "NEXTATHLETE" drops the comma and the "V.", while
    // "MEASURED" keeps "Meyer," and "V.".
    const char* key;
    const char* element;
    int field;
    const char* expected;
  } cases[] = {
      {"NEXTATHLETE", R"({"NAME":"Meyer","VNAME":"Eva"})", 5, "Meyer, Eva"},
      {"NEXTATHLETE", R"({"NAME":"Meyer","VNAME":""})", 5, "Meyer"},
      {"MEASURED", R"({"NAME":"Meyer","VNAME":""})", 5, "Meyer,"},  // trimmed when fitted
      {"NEXTATHLETE", R"({"ATTEMPT":"2"})", 3, "V.2"},
      {"MEASURED", R"({"ATTEMPT":"2"})", 3, "V.2"},
      {"NEXTATHLETE", R"({"ATTEMPT":""})", 3, ""},
      {"MEASURED", R"({"ATTEMPT":""})", 3, "V."},
      {"NEXTATHLETE", R"({"RANK":"3"})", 6, "Platz 3."},
      {"MEASURED", R"({"RANK":""})", 6, ""},
      {"NEXTATHLETE", R"({"RANK":"3"})", 7, " "},  // blanked once before the elements
      {"NEXTATHLETE", R"({"BIP":" 123 "})", 2, "123"},
      {"MEASURED", R"({"CLUB":"LG Nord"})", 4, "LG Nord"},
      {"MEASURED", R"({"DISTANCE":"7,85"})", 7, "7,85"},
      {"MEASURED", R"({"DISTANCE":""})", 7, ""},
      {"MEASURED", R"({"RANK":"3","CTDOWN":"00:30"})", 6, "Countdown:"},
      {"MEASURED", R"({"DISTANCE":"7,85","CTDOWN":"00:30"})", 7, "00:30"},
      {"NEXTATHLETE", R"({"NAME":5})", 5, "-"},  // not a string: skipped
  };
  for (const Case& c : cases) {
    // Needed before each case, as fields keep their text. The rows with "CTDOWN" show that the
    // countdown takes over fields 6 and 7 even when rank and distance come with it.
    Blank(2);
    Panel(2, std::string("\"") + c.key + "\":[" + c.element + "]");
    for (TFormDisplay* d : Both()) EXPECT_EQ(Field(d, 2, c.field), c.expected) << c.key << " " << c.element;
  }
}

TEST_F(AthletePanels, PanelNumberSelectsThePanelAndWithoutItNothingChanges) {
  struct Case {
    const char* number;
    // Numbers above 5 end at panel 5 and unreadable text falls back to panel 1, whereas zero and
    // negative numbers select no panel.
    int panel;  // 0: none
  } cases[] = {{"1", 1}, {"4", 4}, {"5", 5}, {"7", 5}, {"x", 1}, {"0", 0}, {"-2", 0}};
  for (const Case& c : cases) {
    for (int p = 1; p <= 5; ++p) Blank(p);
    Apply(std::string(R"({"QPANEL":[{"PANELNUMBER":")") + c.number +
          R"(","WBNAME":"Long jump"}],"NEXTATHLETE":[{"BIP":"7"}]})");
    for (int p = 1; p <= 5; ++p)
      for (TFormDisplay* d : Both()) {
        EXPECT_EQ(Field(d, p, 1), p == c.panel ? "Long jump" : "-") << c.number << " panel " << p;
        EXPECT_EQ(Field(d, p, 2), p == c.panel ? "7" : "-") << c.number << " panel " << p;
      }
  }
  // "NEXTATHLETE" alone has no panel.
  Blank(1);
  Apply(R"({"NEXTATHLETE":[{"BIP":"8"}]})");
  EXPECT_EQ(Field(FormDisplay, 1, 2), "-");
}

TEST_F(AthletePanels, CountdownColours) {
  config.Field7Color = clAqua;
  struct Case {
    // Two parts mean hours and minutes, so "00:15" reads as 900 seconds. Yellow holds for times
    // above zero up to that limit: "00:16" is 960 seconds and gets the configured colour, as do
    // zero and unreadable text, while "0:0:9" is 9 seconds and yellow.
    const char* countdown;
    TColor colour;
  } cases[] = {{"00:10", clYellow}, {"00:15", clYellow}, {"00:16", clAqua}, {"00:00", clAqua},
               {"abc", clAqua},     {"0:0:9", clYellow}};
  for (const Case& c : cases) {
    for (const char* key : {"NEXTATHLETE", "MEASURED"}) {
      // Red is neither of the expected colours, so a field whose colour was not set would fail.
      for (TFormDisplay* d : Both()) d->P_LbQuadContents[3][7]->Font().SetColor(clRed);
      Panel(3, std::string("\"") + key + R"(":[{"CTDOWN":")" + c.countdown + "\"}]");
      for (TFormDisplay* d : Both()) {
        EXPECT_EQ(Field(d, 3, 7), c.countdown);
        EXPECT_EQ(d->P_LbQuadContents[3][7]->Font().Color(), c.colour) << key << " " << c.countdown;
      }
    }
  }
}

TEST_F(AthletePanels, HeadlineIsTakenOnlyWhileEmpty) {
  for (TFormDisplay* d : Both()) d->LbQuadHeader1->SetCaption("x");
  Apply(R"({"QPANEL":[{"HEADLINE":"Long jump women"}]})");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->LbQuadHeader1->Caption(), "Long jump women");
  // The label already holds text, so the second headline is ignored; it would have to be emptied
  // first.
  Apply(R"({"QPANEL":[{"HEADLINE":"High jump"}]})");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->LbQuadHeader1->Caption(), "Long jump women");
}

TEST_F(AthletePanels, LongTextsShrinkToTheLabelWidthAndShortCompetitionsAreCentred) {
  for (TFormDisplay* d : Both()) {
    // Fixed bounds make the outcome depend on the text alone: the height of 30 sets the normal
    // font size and the width of 120 forces the long name to shrink.
    for (int f : {1, 5}) d->P_LbQuadContents[1][f]->SetBounds(0, 0, 120, 30);
  }
  Panel(1, R"("NEXTATHLETE":[{"NAME":"Short"}])");
  const int shortSize = FormDisplay->P_LbQuadContents[1][5]->Font().Size();
  Panel(1, R"("NEXTATHLETE":[{"NAME":"A very long family name, Firstname Secondname"}])");
  for (TFormDisplay* d : Both()) {
    TLabel* label = d->P_LbQuadContents[1][5];
    EXPECT_LT(label->Font().Size(), shortSize);
    // A text that fits keeps the height's size; a squeezed one never goes below 70 % of it.
    EXPECT_GE(label->Font().Size(), (shortSize - 2) * 70 / 100);
  }
  Apply(R"({"QPANEL":[{"PANELNUMBER":"1","WBNAME":"HJ"}]})");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->P_LbQuadContents[1][1]->Alignment(), taCenter);
  Apply(R"({"QPANEL":[{"PANELNUMBER":"1","WBNAME":"Hochsprung der Frauen, Finale, Gruppe A und B"}]})");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->P_LbQuadContents[1][1]->Alignment(), taLeftJustify);
}

TEST_F(AthletePanels, FieldsAreFittedByTheDisplaysOwnRoutine) {
  // The texts measure as the labels draw them: "&" marks an accelerator and is not drawn.
  const char* names[] = {"Short", "Meyer & Sohn", "A very long family name, Firstname Secondname",
                         "R&&D Abteilung && Partner, Langer Vorname"};
  for (const char* name : names) {
    for (TFormDisplay* d : Both()) {
      TLabel* field = d->P_LbQuadContents[1][5];
      // A message reaches both displays, so in the second round the control monitor's field has
      // already been fitted. Bounds, caption and size are put back before the twin copies them.
      field->SetBounds(0, 0, 140, 30);
      field->SetCaption("-");
      field->Font().SetSize(10);
      // A twin of the field, fitted by the display's routine with the main window's label.
      TLabel twin(nullptr);
      twin.SetParent(field->Parent());
      twin.SetAutoSize(false);
      twin.SetBounds(0, 0, 140, 30);
      twin.Font().Assign(field->Font());
      twin.SetCaption(field->Caption());
      // The twin is fitted before the message is applied, while field still has its starting
      // state.
      d->FitTextToLabelWidth(name, &twin, FormMain->LbTestSize);
      Panel(1, std::string(R"("NEXTATHLETE":[{"NAME":")") + name + "\"}]");
      EXPECT_EQ(field->Caption(), twin.Caption()) << name;
      EXPECT_EQ(field->Font().Size(), twin.Font().Size()) << name << " on " << d->Name();
    }
  }
}

TEST_F(AthletePanels, PanelSwitchArmsTheClearCountdownAndShowsThePage) {
  struct Case {
    // Without permission neither the page nor the countdown changes. With a block time set, the
    // page stays but the clear countdown still starts. A clear time of 0 leaves the tag at 0.
    bool allow;
    int block;
    int clear;
    int panel;
    int page;  // expected page, -1 unchanged
    int tag;
  } cases[] = {
      {true, 0, 30, 3, dpQuadPanel, 30}, {true, 0, 0, 5, dpPanelNo5, 0},  {true, 15, 30, 2, -1, 30},
      {false, 0, 30, 4, -1, 0},
  };
  for (const Case& c : cases) {
    config.AllowQPanel = c.allow;
    config.BlockTextScreenSeconds = c.block;
    config.ClearPanelSeconds = c.clear;
    for (TFormDisplay* d : Both()) {
      d->PCDisplay->SetActivePageIndex(dpAnalogClock);
      // Sets all five countdowns back, so a tag left by an earlier case cannot pass for a new one.
      for (TTimer* t : {d->TimerClearQ1, d->TimerClearQ2, d->TimerClearQ3, d->TimerClearQ4, d->TimerClearQ5})
        t->SetTag(0);
    }
    Panel(c.panel, R"("MEASURED":[{"BIP":"1"}])");
    for (TFormDisplay* d : Both()) {
      EXPECT_EQ(d->PCDisplay->ActivePageIndex(), c.page < 0 ? dpAnalogClock : c.page) << c.panel;
      // The null in front lets the panel number serve as the index; it is not reached, as the
      // cases use panels 2 to 5.
      TTimer* timers[] = {nullptr, d->TimerClearQ1, d->TimerClearQ2, d->TimerClearQ3, d->TimerClearQ4,
                          d->TimerClearQ5};
      EXPECT_EQ(timers[c.panel]->Tag(), c.tag) << c.panel;
      EXPECT_EQ(Field(d, c.panel, 2), "1") << "fields are filled in any case";
    }
  }
}

TEST_F(AthletePanels, SettingsComeFromTheConfigurationDialog) {
  // From here on the callback reads the dialog's controls, and config no longer has any effect.
  fromDialog = true;
  // The block time must be 0, otherwise the panel page would not be shown and the first check
  // below would fail.
  FormCfg->UDTimeBlockTextScreen->SetPosition(0);
  FormCfg->UDTimeClearPanel->SetPosition(45);
  FormCfg->CBAllowQPanel->SetChecked(true);
  FormCfg->CoBF[7]->SetSelected(clLime);
  Panel(2, R"("MEASURED":[{"DISTANCE":"8,01"}])");
  for (TFormDisplay* d : Both()) {
    EXPECT_EQ(d->PCDisplay->ActivePageIndex(), dpQuadPanel);
    EXPECT_EQ(d->TimerClearQ2->Tag(), 45);
    EXPECT_EQ(d->P_LbQuadContents[2][7]->Font().Color(), clLime);
  }
  // The dialog is read again for the next message, so the change works without a restart.
  FormCfg->CBAllowQPanel->SetChecked(false);
  for (TFormDisplay* d : Both()) d->PCDisplay->SetActivePageIndex(dpEmpty);
  Panel(2, R"("MEASURED":[{"DISTANCE":"8,02"}])");
  for (TFormDisplay* d : Both()) EXPECT_EQ(d->PCDisplay->ActivePageIndex(), dpEmpty);
}

TEST(JsonKeyTexts, IntegersAndTimes) {
  struct IntCase {
    // A leading space and a sign are accepted. Anything left behind the digits, a sign alone, an
    // empty text and a number too large for an int are refused.
    const char* text;
    bool ok;
    int value;
  } ints[] = {{"4", true, 4},     {" -3", true, -3},   {"+7", true, 7},  {"", false, 0},
              {"4a", false, 0},    {"-", false, 0},     {"99999999999", false, 0}, {"1.5", false, 0}};
  for (const IntCase& c : ints) {
    if (c.ok)
      EXPECT_EQ(JsonStrToInt(c.text), c.value) << c.text;
    else
      EXPECT_THROW(JsonStrToInt(c.text), EConvertError) << c.text;
  }
  // Two parts are hours and minutes, so "00:15" is 15 * 60 = 900. A third part adds seconds and
  // may have a fraction: "1:02:03" is 3600 + 120 + 3 = 3723. One part, four parts, an empty part
  // and hour 24 are refused.
  struct TimeCase {
    const char* text;
    bool ok;
    double seconds;
  } times[] = {{"00:15", true, 900}, {"1:02:03", true, 3723}, {"0:0:1.5", true, 1.5}, {"24:00", false, 0},
               {"12", false, 0},     {"a:b", false, 0},       {"1:", false, 0},        {"1:2:3:4", false, 0}};
  for (const TimeCase& c : times) {
    double s = -1;
    EXPECT_EQ(TryStrToTimeSeconds(c.text, s), c.ok) << c.text;
    // The seconds are compared only after a success; for refused texts the result value is left
    // open.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(s, c.seconds) << c.text;
    }
  }
}

}  // namespace
