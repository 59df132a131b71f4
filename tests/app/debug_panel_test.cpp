// The main window's hidden debug panel, made visible: its sample grid, and test senders whose
// messages go the whole way through the program's own JSON input to the wall.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/components/crypter_pc1.h"
#include "app/components/udp_morv.h"
#include "app/formprt.h"
#include "app/json/qjson.h"
#include "platform/graphics/jpeg.h"
#include "platform/gui/input.h"
#include "tests/support/sent_json.h"
#include "tests/support/program_fixture.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Fixture that brings the JSON link up before each test, so a test can click a sender and then
// watch either the wall or, through SentText, the raw datagram.
class DebugPanel : public ProgramTest {
protected:
  void SetUp() override {
    // The port is filled in before the base SetUp and Start run, so the program already finds it
    // when it comes up.
    setup_.JsonPort = FreeProgramPort();
    ProgramTest::SetUp();
    Start();
    FormCfg->CBAllowJsonRx->SetChecked(true);
    // Entered in lower case with blanks around it on purpose: the id test below expects TBQ, so
    // the prefix must be trimmed and upper-cased on its way into a message.
    FormCfg->EdJsonIdPrefix->SetText(" tbq ");
    // The handler is called by hand only once the timer has switched itself off; the socket must
    // be active after that, or no sender test would mean anything.
    ASSERT_TRUE(PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 5000));
    FormMain->TimerWaitForNetTimer(FormMain);
    ASSERT_TRUE(DM->UDPJson->Active());
    for (TControl* c : std::initializer_list<TControl*>{FormMain->GBDebugPanel, FormMain->SBNext, FormMain->SBLeft,
                                                       FormMain->BtnText2List})
      c->SetVisible(true);
  }

  // Static, so that the captureless lambdas given to PumpUntil can call it on every poll.
  static int WallPage() { return FormDisplay->PCDisplay->ActivePageIndex(); }

  // The text of the datagram a click sends, taken from a receiver the JSON socket is pointed at.
  static std::string SentText(TSpeedButton* button) { return SentJsonText(button); }
};

TEST_F(DebugPanel, SampleGridHasItsDesignAndTheStartUpRows) {
  TQvStringGrid* g = FormMain->QSG;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->RowCount(), 8);
  EXPECT_EQ(g->FixedRows(), 0);
  EXPECT_EQ(g->FixedCols(), 0);
  EXPECT_TRUE(g->Options() & goEditing);
  EXPECT_TRUE(g->Options() & goRangeSelect);
  EXPECT_EQ(g->Font().Color(), clNavy);
  // Numbers and values are checked by form and range, not by exact content. A value has one or two
  // digits, a dot or comma and two more digits, such as 7,35.
  const std::regex number("[0-9]+"), value("[0-9]{1,2}[.,][0-9]{2}");
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(g->GetCells(0, r), std::to_string(r + 1) + ".");
    const std::string n = g->GetCells(1, r);
    // An ASSERT, because std::stoi below throws on text that does not start with a number.
    ASSERT_TRUE(std::regex_match(n, number)) << n;
    EXPECT_GE(std::stoi(n), 9);
    EXPECT_LE(std::stoi(n), 998);
    EXPECT_NE(g->GetCells(2, r).find(", "), std::string::npos) << "surname, first name";
    // Row index 6, the seventh line, is the one with a long text; the other seven have the short
    // one.
    EXPECT_EQ(g->GetCells(3, r), r == 6 ? "Vozeva Derovo vez Idezaz" : "SN");
    EXPECT_TRUE(std::regex_match(g->GetCells(4, r), value)) << g->GetCells(4, r);
  }
  EXPECT_EQ(g->ColumnSize()->StretchColumn(), 2);
  EXPECT_TRUE(g->ColumnSize()->Stretch());
  int widths = 0;
  for (int c = 0; c < g->ColCount(); ++c) widths += g->ColWidths(c);
  EXPECT_EQ(widths, g->ClientWidth()) << "column 2 fills the grid's width";
  EXPECT_EQ(g->Col(), 2);
  EXPECT_EQ(g->Row(), 0);
}

TEST_F(DebugPanel, EditsShowTheirCaptionsBesideThem) {
  const struct {
    TLabel* label;
    TEdit* edit;
    const char* caption;
  } cases[] = {
      {FormMain->LbX, FormMain->EdX, "X:"},
      {FormMain->LbY, FormMain->EdY, "Y:"},
      {FormMain->LbColWidths, FormMain->EdColWidths, "Spaltenbreiten:"},
      {FormMain->LbAlign, FormMain->EdAlign, "Spalten Align:"},
      {FormMain->LbMatchX, FormMain->EdMatchX, "MatchX (ffv%f):"},
  };
  TBitmap shot;
  GrabControl(FormMain->GBDebugPanel, shot);
  // Sampled near the lower left corner, a spot expected to be free of controls; every label is
  // compared with this colour.
  const TColor background = shot.Canvas().Pixel(2, shot.Height() - 3);
  for (const auto& c : cases) {
    ASSERT_NE(c.label, nullptr) << c.caption;
    EXPECT_EQ(c.label->Caption(), c.caption);
    // The shared parent also matters for the pixel count below: label bounds are relative to the
    // parent, so they serve directly as coordinates in the picture of the panel.
    EXPECT_EQ(c.label->Parent(), FormMain->GBDebugPanel) << c.caption;
    // Left of its edit on the same line, or right above it; never over it.
    const TRect l = c.label->BoundsRect(), e = c.edit->BoundsRect();
    EXPECT_TRUE((l.Right <= e.Left && l.Top >= e.Top && l.Top < e.Bottom) ||
                (l.Bottom <= e.Top && e.Top - l.Bottom < 8 && l.Left == e.Left))
        << c.caption;
    // The text is drawn: pixels of the label differ from the panel's background.
    int ink = 0;
    // Each pixel that differs from the background adds 1, so a label that is placed correctly but
    // not painted stays at 0.
    for (int y = l.Top; y < l.Bottom; ++y)
      for (int x = l.Left; x < l.Right; ++x) ink += shot.Canvas().Pixel(x, y) != background;
    EXPECT_GT(ink, 5) << c.caption;
  }
}

TEST_F(DebugPanel, AnEditedRowReachesTheWallsTextTableThroughTheJsonInput) {
  TQvStringGrid* g = FormMain->QSG;
  // Quotes, a backslash, a control character and the euro sign (Windows-1252) survive the way.
  const std::string edited = "M\xFCller \"Max\" \\ 5\x80\tx";
  g->SetCells(2, 1, edited);
  FormMain->EdTopL->SetText("Weitsprung");
  FormMain->SBSendList->Click();
  // The message travels through a socket, so the page and then the cell text are waited for rather
  // than read right after the click.
  ASSERT_TRUE(PumpUntil([] { return WallPage() == 4; }, 5000));
  // The grid counts from 0 and the wall's labels from 1, so grid cell (2, 1) arrives in
  // LbContentsXY[3][2].
  ASSERT_TRUE(PumpUntil([&] { return FormDisplay->LbContentsXY[3][2]->Caption() == edited; }, 5000))
      << FormDisplay->LbContentsXY[3][2]->Caption();
  EXPECT_EQ(FormDisplay->LbContentsXY[1][1]->Caption(), "1.");
  EXPECT_EQ(FormDisplay->LbHeaderN[1]->Caption(), "Weitsprung");

  FormMain->SBNext->Click();
  EXPECT_TRUE(PumpUntil([] { return WallPage() == 5; }, 5000));
  FormMain->SBLeft->Click();
  EXPECT_TRUE(PumpUntil([] { return WallPage() == 4; }, 5000));
}

TEST_F(DebugPanel, MessagesCarryTheirMembersInOrderWithOneFreshId) {
  // Lists the top-level member names in the order sent. Text that does not parse to an object
  // gives an empty list, which fails the comparison.
  auto names = [](const std::string& text) {
    std::vector<std::string> out;
    auto value = TQJSON::FromText(text);
    auto* object = dynamic_cast<TQJSONobject*>(value.get());
    if (object == nullptr) return out;
    for (int i = 0; i < object->ChildCount(); ++i) {
      // Narrows each UTF-16 unit to one char, which is enough for the plain ASCII names compared
      // here.
      const std::u16string name = object->MemberNameAt(i);
      out.push_back(std::string(name.begin(), name.end()));
    }
    return out;
  };
  const std::string list = SentText(FormMain->SBSendList);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(names(list), (std::vector<std::string>{"JIDS", "TL", "SCR", "SDIJ"}));
  std::smatch id;
  ASSERT_TRUE(std::regex_search(list, id, std::regex("^\\{\"JIDS\":\"(TBQ[0-9A-F]+)\"")));
  // The id captured from the first member must come back in the last one, directly before the
  // closing brace.
  EXPECT_NE(list.find("\"SDIJ\":\"" + id[1].str() + "\"}"), std::string::npos);
  // Eight lines of five cells, empty ones included.
  FormMain->QSG->SetCells(4, 7, "");
  const std::string again = SentText(FormMain->SBSendList);
  std::size_t lines = 0;
  for (std::size_t at = again.find("\"Line\":["); at != std::string::npos; at = again.find("\"Line\":[", at + 1)) ++lines;
  EXPECT_EQ(lines, 8u);
  // The last line's SN is followed by the cell just emptied, which must be sent as "" and not
  // dropped.
  EXPECT_NE(again.find("\"SN\",\"\"]"), std::string::npos);

  const std::string layout = SentText(FormMain->SBSend1);
  EXPECT_EQ(names(layout), (std::vector<std::string>{"JIDS", "CLS", "CLK", "SDIJ"}));
  EXPECT_NE(layout.find("\"TLCOLALIGN\":\"RRLLR\",\"TLCOLMATCH\":\"FFV%F\",\"TLCOLW%\":\"11911\",\"CMD\":\"resize\""),
            std::string::npos)
      << layout;
  // Page 0 and SBLeft: the page before the first is sent as it is; the link decides.
  FormDisplay->PCDisplay->SetActivePageIndex(0);
  const std::string page = SentText(FormMain->SBLeft);
  EXPECT_EQ(names(page), (std::vector<std::string>{"JIDS", "SCR", "SDIJ"}));
  EXPECT_NE(page.find("\"SCR\":\"-1\""), std::string::npos) << page;
}

TEST_F(DebugPanel, PictureSendersAskForAFileAndCheckItExistsWhereTheyShowIt) {
  TBitmap b;
  b.Canvas().Brush().SetColor(clRed);
  b.SetSize(20, 10);
  TJPEGImage jpeg;
  jpeg.Assign(b);
  pictureToChoose = (dir_ / "shown.jpg").string();
  jpeg.SaveToFile(pictureToChoose);
  FormMain->SBShowPicture->Click();
  ASSERT_TRUE(PumpUntil([] { return WallPage() == 5; }, 5000));
  EXPECT_EQ(FormDisplay->ImageJpg->Picture().Width(), 20);

  pictureToChoose = (dir_ / "missing.jpg").string();
  LoopbackUdpReceiver peer;
  // Redirected only now, because the first picture had to reach the program's own input; from here
  // on the datagrams go to the peer instead of the wall.
  DM->UDPJson->SetTxPort(peer.Port());
  FormMain->SBShowPicture->Click();
  // Checked before the next click, so that whatever arrives afterwards can only come from
  // SBPictFBall.
  EXPECT_EQ(peer.Receive(300), "") << "a file that does not exist is not shown";
  FormMain->SBPictFBall->Click();
  const std::string background = peer.Receive();
  EXPECT_FALSE(background.empty()) << "backgrounds are sent unchecked";
}

TEST_F(DebugPanel, ATooLongMessageIsRefusedWithAProtocolLine) {
  // This one cell is enough to push the whole list message over the size limit.
  FormMain->QSG->SetCells(2, 3, std::string(5000, 'x'));
  LoopbackUdpReceiver peer;
  DM->UDPJson->SetTxPort(peer.Port());
  // Taken before the click, so the growth below shows that the last line read is a new one.
  const int before = FormPrt->HSLBPrt->Items().Count();
  FormMain->SBSendList->Click();
  EXPECT_EQ(peer.Receive(300), "");
  ASSERT_GT(FormPrt->HSLBPrt->Items().Count(), before);
  const std::string line = FormPrt->HSLBPrt->Items()[FormPrt->HSLBPrt->Items().Count() - 1];
  EXPECT_NE(line.find("nicht gesendet"), std::string::npos) << line;
}

TEST_F(DebugPanel, TestButtonsWriteStraightIntoTheDisplays) {
  FormMain->BtnText2List->Click();
  // 40 characters: three groups of ten and a last one ending in 0, so positions can be counted off
  // on the display.
  const std::string ruler = "123456789 123456789 123456789 1234567890";
  // Read right after the click without waiting, since these buttons set the captions directly and
  // send no message.
  EXPECT_EQ(FormDisplay->LbEqHeader1->Caption(), ruler);
  EXPECT_EQ(FormDisplay->LbLqContents[1]->Caption(), ruler);
  // The literal is split after \xDC because b and e are hex digits and would otherwise be read as
  // part of the escape.
  EXPECT_NE(FormDisplay->LbLqContents[2]->Caption().find(" Zeichen/Zeile in der \xDC" "berschrift"), std::string::npos);
  EXPECT_NE(FormDisplay->LbLqContents[3]->Caption().find(" Zeichen/Zeile in der Matrix"), std::string::npos);

  FormMain->EdTopL->SetText("Finale 100 m");
  FormMain->SBWettbewerb->Click();
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpRunningTime);
  EXPECT_EQ(FormDisplay->LbRunningTime->Caption(), "Finale 100 m");
  EXPECT_EQ(FormControlMonitor->LbRunningTime->Caption(), "Finale 100 m");
}

}  // namespace
