// The serial ports through the running program: the settings file of a private configuration
// directory chooses the ports and points their numbers at pseudo-terminals; the test plays the
// timing device and the scoreboard on the masters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/favero_telegram.h"
#include "app/formlaufzeit.h"
#include "tests/support/program_fixture.h"
#include "serial/com_port.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"

namespace {

constexpr uint16_t kBoardCom = 3;
constexpr uint16_t kTimeCom = 4;

class SerialProgram : public ProgramTest {
protected:
  // The program's settings file is the test's own from here on; the program reads it when it
  // starts (Start).
  void SetUp() override {
    ProgramTest::SetUp();
    MapComPort(kBoardCom, board.SlavePath());
    MapComPort(kTimeCom, timer.SlavePath());
  }

  void Choose(int boardPort, int boardType, int timePort, int timeProtocol) {
    WriteProgramSetting("Main", "ScoreboardSerial", std::to_string(boardPort));
    WriteProgramSetting("Main", "ScoreboardType", std::to_string(boardType));
    WriteProgramSetting("Main", "ZeitSerial", std::to_string(timePort));
    WriteProgramSetting("Main", "ZeitProtocolType", std::to_string(timeProtocol));
  }
  void Popup(int mode, int seconds, bool separateWindow) {
    WriteProgramSetting("Display", "PnLaufzeitTag", std::to_string(mode));
    WriteProgramSetting("Display", "PnLaufzeitTimeout", std::to_string(seconds));
    WriteProgramSetting("Display", "UseSeparateScoreboard", separateWindow ? "1" : "0");
  }

  std::string PortState() const { return FormMain->SBar->Panels()[1]->Text(); }
  bool WaitForState(const std::string& text, int timeoutMs = 5000) {
    return PumpUntil([&] { return PortState() == text; }, timeoutMs);
  }
  const std::string& WallValue() const { return FormDisplay->PnLaufzeitWert->Caption(); }

  // Collects what the scoreboard receives for a while, as telegrams.
  std::vector<std::string> ReadTelegrams(int ms) {
    std::string bytes;
    const auto start = std::chrono::steady_clock::now();
    PumpUntil(
        [&] {
          bytes += board.ReadAvailable();
          return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ms);
        },
        ms + 1000);
    bytes += board.ReadAvailable();
    std::vector<std::string> telegrams;
    for (size_t at = 0; at < bytes.size();) {
      const auto first = static_cast<uint8_t>(bytes[at]);
      const size_t length = first == kFaveroTimeStart ? 11 : first == kFaveroScoreStart ? 12 : 0;
      if (length == 0 || at + length > bytes.size()) {
        ADD_FAILURE() << "no whole telegram at byte " << at << " of " << bytes.size();
        break;
      }
      telegrams.push_back(bytes.substr(at, length));
      at += length;
    }
    return telegrams;
  }

  PtyPair board;
  PtyPair timer;
};

}  // namespace

TEST_F(SerialProgram, TheScoreboardGetsTimeAndScoreInTurnFromTheWallsPage) {
  Choose(kBoardCom, 1, 0, 1);
  Start();
  FormDisplay->SetTag(dpFootball);
  FormDisplay->FormShow(FormDisplay);
  FormDisplay->LbToreLinks->SetCaption("3");
  FormDisplay->LbToreRechts->SetCaption("12");
  ASSERT_TRUE(WaitForState("COM 3 ein."));
  EXPECT_EQ(ReadLineSettings(board.Slave()).baud, 19200u);

  // Football: blank time, the goals. About one telegram every 300 ms, strictly alternating and
  // starting with the time.
  const std::string time = FaveroTimeTelegram("  :  ");
  const std::string score = FaveroScoreTelegram("3", "12");
  ASSERT_EQ(score, std::string("\x82  3 12    \x78", 12));
  std::vector<std::string> telegrams = ReadTelegrams(2400);
  ASSERT_GE(telegrams.size(), 4u);
  EXPECT_LE(telegrams.size(), 10u);
  for (size_t i = 0; i < telegrams.size(); ++i) EXPECT_EQ(telegrams[i], i % 2 == 0 ? time : score) << i;

  // American football: its scores and game time.
  FormDisplay->SetTag(dpAmericanFootball);
  FormDisplay->FormShow(FormDisplay);
  FormDisplay->LbAFStandLinks->SetCaption("1234");
  FormDisplay->LbAFStandRechts->SetCaption("7");
  FormDisplay->LbAFZeit->SetCaption("12:34");
  PumpUntil([] { return false; }, 400);  // a telegram of the old page may still be on its way
  board.ReadAvailable();
  telegrams = ReadTelegrams(1500);
  ASSERT_GE(telegrams.size(), 2u);
  const std::string afTime("\x80" "12:34    \x04", 11);
  const std::string afScore = FaveroScoreTelegram("234", "7");
  for (size_t i = 1; i < telegrams.size(); ++i) EXPECT_NE(telegrams[i][0], telegrams[i - 1][0]) << i;
  for (const std::string& t : telegrams) EXPECT_TRUE(t == afTime || t == afScore);

  // No scoreboard type: the port closes and nothing more is sent.
  FormCfg->CBScoreboardType->SetItemIndex(0);
  ASSERT_TRUE(WaitForState(""));
  EXPECT_FALSE(DM->SER->Open());
}

TEST_F(SerialProgram, RunningTimesOfBothDevicesShowInTheWallsPopup) {
  Choose(0, 0, kTimeCom, 1);
  Popup(1, 8, false);
  Start();
  ASSERT_TRUE(WaitForState("COM 4 ein."));
  EXPECT_FALSE(FormDisplay->PnLaufzeit->Visible());

  timer.Write("\x01" "AB\x02" " 1:23.45 " "\x04");
  ASSERT_TRUE(PumpUntil([&] { return WallValue() == " 1:23.45 "; })) << WallValue();
  EXPECT_TRUE(FormDisplay->PnLaufzeit->Visible());
  EXPECT_FALSE(FormControlMonitor->PnLaufzeit->Visible()) << "the control monitor has no popup";
  EXPECT_FALSE(FormLaufzeit->Visible());

  // A form feed in the frame empties the value in mode 1.
  timer.Write("\x01\x02" "9.99\x0C\x04");
  ASSERT_TRUE(PumpUntil([&] { return WallValue().empty(); })) << WallValue();

  // The operator switches to Timetronics: the port is opened again for its line.
  FormCfg->CBSerZeitProtocol->SetItemIndex(2);
  ASSERT_TRUE(PumpUntil([] { return DM->SERTime->DataBits() == 8 && DM->SERTime->Open(); }));
  timer.Write("D123456\r");
  ASSERT_TRUE(PumpUntil([&] { return WallValue() == "12:34,56"; })) << WallValue();
}

TEST_F(SerialProgram, AutomaticModeShowsRunningValuesInTheSeparateWindowAndHidesThemAgain) {
  Choose(0, 0, kTimeCom, 1);
  Popup(2, 1, true);
  Start();
  ASSERT_TRUE(WaitForState("COM 4 ein."));

  // A clock standing at zero shows nothing.
  timer.Write("\x01\x02" " 0,0 " "\x04");
  PumpUntil([] { return false; }, 500);
  EXPECT_FALSE(FormLaufzeit->Visible());
  EXPECT_FALSE(FormDisplay->PnLaufzeit->Visible());

  // A running value shows in the separate window, the wall's popup stays as it was.
  const std::string wallBefore = WallValue();
  timer.Write("\x01\x02" "0:07.1\x04");
  ASSERT_TRUE(PumpUntil([] { return FormLaufzeit->Visible(); }));
  ASSERT_TRUE(PumpUntil([] { return FormLaufzeit->PnLaufzeitWert->Caption() == "0:07.1"; }))
      << FormLaufzeit->PnLaufzeitWert->Caption();
  EXPECT_FALSE(FormDisplay->PnLaufzeit->Visible());
  EXPECT_EQ(WallValue(), wallBefore);
  // The window fits itself to its place once shown; the value survives that.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(FormLaufzeit->PnLaufzeitWert->Caption(), "0:07.1");

  // One second after the last value the window goes off.
  ASSERT_TRUE(PumpUntil([] { return !FormLaufzeit->Visible(); }, 4000));
}

TEST_F(SerialProgram, AnUnpluggedDeviceIsShownOffAndItsPortReopenedWhenItIsBack) {
  Choose(0, 0, kTimeCom, 2);
  Popup(1, 8, false);
  Start();
  ASSERT_TRUE(WaitForState("COM 4 ein."));
  timer.Write("D000100\r");
  ASSERT_TRUE(PumpUntil([&] { return WallValue() == "00:01,00"; })) << WallValue();

  // The device node goes with the device; a pty number freed by the unplug could otherwise be
  // handed to another test's terminal running in parallel and opened here.
  MapComPort(kTimeCom, (dir_ / "gone-tty").string());
  timer.Unplug();
  ASSERT_TRUE(WaitForState("COM 4 aus."));
  EXPECT_FALSE(DM->SERTime->Open());
  PumpUntil([] { return false; }, 700);  // later ticks keep trying and failing
  EXPECT_EQ(PortState(), "COM 4 aus.");
  EXPECT_FALSE(DM->SERTime->Open());

  PtyPair replugged;
  MapComPort(kTimeCom, replugged.SlavePath());
  ASSERT_TRUE(WaitForState("COM 4 ein."));
  EXPECT_TRUE(DM->SERTime->Open());
  replugged.Write("D000200\r");
  ASSERT_TRUE(PumpUntil([&] { return WallValue() == "00:02,00"; })) << WallValue();
}

TEST_F(SerialProgram, ClosingTheProgramClosesBothPortsAndEmptiesTheState) {
  Choose(kBoardCom, 1, kTimeCom, 2);
  Start();
  ASSERT_TRUE(PumpUntil([] { return DM->SER->Open() && DM->SERTime->Open(); }));
  // What the scoreboard sends back is read and thrown away.
  board.Write("\x06\x06\x06");
  PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(DM->SER->CharReady());

  FormMain->Close();
  EXPECT_FALSE(DM->SER->Open());
  EXPECT_FALSE(DM->SERTime->Open());
  EXPECT_EQ(PortState(), "");
}
