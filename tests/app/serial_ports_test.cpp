// The two ports follow the operator's choice, tick by tick, on pseudo-terminals.
#include <gtest/gtest.h>

#include <asm/termbits.h>

#include <memory>
#include <string>
#include <vector>

#include "app/serial_ports.h"
#include "app/time_source.h"
#include "serial/com_port.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"
#include "tests/support/swallow_log.h"

namespace {

class SerialPortsTest : public ::testing::Test {
protected:
  SerialPortsTest() {
    for (auto* port : {&scoreboard, &timeSource}) port->SetAutoOpen(false);
    // The time port is designed for the Omega line.
    timeSource.SetBaud(9600);
    timeSource.SetParity(pEven);
    timeSource.SetDataBits(7);
  }
  ~SerialPortsTest() override {
    scoreboard.SetOpen(false);
    timeSource.SetOpen(false);
  }

  TPortStateProc ShowState() {
    return [this](const std::string& text) { states.push_back(text); };
  }
  // One keep-front tick with the given choices.
  void Tick(int boardPort, int boardType, int timePort, int timeProtocol) {
    CloseVoidComPort(scoreboard, boardPort, boardType, ScoreboardLine, ShowState());
    CloseVoidComPort(timeSource, timePort, timeProtocol, TimeSourceLine, ShowState());
    OpenChosenComPort(scoreboard, boardPort, boardType, ScoreboardLine, ShowState());
    OpenChosenComPort(timeSource, timePort, timeProtocol, TimeSourceLine, ShowState());
  }
  std::string LastState() const { return states.empty() ? "<none>" : states.back(); }

  ScopedConfigHome config;
  TSerComPort scoreboard;
  TSerComPort timeSource;
  std::vector<std::string> states;
};

}  // namespace

TEST_F(SerialPortsTest, EachProtocolOpensItsPortWithItsLineSettings) {
  PtyPair board, omega;
  MapComPort(3, board.SlavePath());
  MapComPort(4, omega.SlavePath());

  Tick(3, sbtFavero, 4, tpOmegaUnt);
  ASSERT_TRUE(scoreboard.Open()) << LastState();
  ASSERT_TRUE(timeSource.Open()) << LastState();
  EXPECT_EQ(states, (std::vector<std::string>{"COM 3 ein.", "COM 4 ein."}));
  EXPECT_EQ(scoreboard.ComNumber(), 3);
  EXPECT_EQ(timeSource.ComNumber(), 4);

  struct Line {
    int32_t baud;
    uint16_t dataBits, stopBits;
    TParity parity;
  };
  auto lineOf = [](const TSerComPort& p) { return Line{p.Baud(), p.DataBits(), p.StopBits(), p.Parity()}; };
  auto same = [](const Line& a, const Line& b) {
    return a.baud == b.baud && a.dataBits == b.dataBits && a.stopBits == b.stopBits && a.parity == b.parity;
  };
  EXPECT_TRUE(same(lineOf(scoreboard), Line{19200, 8, 1, pOdd}));
  EXPECT_TRUE(same(lineOf(timeSource), Line{9600, 7, 1, pEven}));
  // Rate and odd parity reach the devices (a pseudo-terminal keeps both).
  EXPECT_EQ(ReadLineSettings(board.Slave()).baud, 19200u);
  EXPECT_EQ(ReadLineSettings(omega.Slave()).baud, 9600u);
  EXPECT_EQ(ReadLineSettings(board.Slave()).cflag & PARODD, static_cast<unsigned>(PARODD));

  // Timetronics on the same port: within one tick the port is closed and opened again with
  // its line; the scoreboard's line is not touched.
  states.clear();
  Tick(3, sbtFavero, 4, tpTimetronics);
  ASSERT_TRUE(timeSource.Open()) << LastState();
  EXPECT_EQ(states, (std::vector<std::string>{"", "COM 4 ein."}));
  EXPECT_TRUE(same(lineOf(timeSource), Line{9600, 8, 1, pNone}));
  EXPECT_TRUE(same(lineOf(scoreboard), Line{19200, 8, 1, pOdd}));
  Tick(3, sbtFavero, 4, tpTimetronics);
  EXPECT_EQ(states.size(), 2u) << "a steady choice is left alone";
}

TEST_F(SerialPortsTest, ChangedAndClearedChoicesAreCarriedOutWithinOneTick) {
  PtyPair first, second;
  MapComPort(5, first.SlavePath());
  MapComPort(6, second.SlavePath());

  Tick(5, sbtFavero, 0, tpOmegaUnt);
  ASSERT_TRUE(scoreboard.Open());
  EXPECT_FALSE(timeSource.Open()) << "no time port chosen";

  // Another port: closed and the new one opened in the same tick.
  Tick(6, sbtFavero, 0, tpOmegaUnt);
  EXPECT_TRUE(scoreboard.Open());
  EXPECT_EQ(scoreboard.ComNumber(), 6);
  EXPECT_EQ(LastState(), "COM 6 ein.");
  EXPECT_EQ(states.size(), 3u);
  EXPECT_EQ(states[1], "") << "the close clears the text first";

  // A steady choice leaves port and text alone.
  Tick(6, sbtFavero, 0, tpOmegaUnt);
  EXPECT_EQ(states.size(), 3u);

  // "keine" closes and clears; so does the type "kein serielles Scoreboard".
  Tick(0, sbtFavero, 0, tpOmegaUnt);
  EXPECT_FALSE(scoreboard.Open());
  EXPECT_EQ(LastState(), "");
  Tick(6, sbtFavero, 0, tpOmegaUnt);
  ASSERT_TRUE(scoreboard.Open());
  Tick(6, sbtNone, 0, tpOmegaUnt);
  EXPECT_FALSE(scoreboard.Open());
  EXPECT_EQ(LastState(), "");
}

TEST_F(SerialPortsTest, AFailedOpenShowsOffAndIsTriedAgainEveryTick) {
  MapComPort(9, config.Dir() + "/no-such-device");
  SwallowLog log;
  Tick(0, sbtNone, 9, tpTimetronics);
  EXPECT_FALSE(timeSource.Open());
  EXPECT_EQ(states, (std::vector<std::string>{"COM 9 aus."}));
  // The status bar has room for the state only; the protocol says why.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "opening serial port COM 9: ie_BadId - Specified comport doesn't exist (ignored)"}));
  Tick(0, sbtNone, 9, tpTimetronics);
  EXPECT_EQ(states.size(), 2u) << "each failed attempt writes the text again";

  // The device appears: the next tick opens it.
  PtyPair device;
  MapComPort(9, device.SlavePath());
  Tick(0, sbtNone, 9, tpTimetronics);
  EXPECT_TRUE(timeSource.Open());
  EXPECT_EQ(LastState(), "COM 9 ein.");
}

TEST_F(SerialPortsTest, AnUnpluggedDeviceClosesItsPortWhichReopensWhenItIsBack) {
  auto device = std::make_unique<PtyPair>();
  MapComPort(2, device->SlavePath());
  std::string received;
  timeSource.OnTriggerAvail = [&](TObject*, uint16_t) {
    while (timeSource.CharReady()) received.push_back(timeSource.GetChar());
  };
  Tick(0, sbtNone, 2, tpOmegaUnt);
  ASSERT_TRUE(timeSource.Open());
  EXPECT_FALSE(ComPortDeviceLost(timeSource));

  // The device node goes with the device (a freed terminal number may meanwhile be handed to
  // a test running in parallel).
  MapComPort(2, config.Dir() + "/gone-tty");
  device->Unplug();
  ASSERT_TRUE(PumpUntil([&] { return ComPortDeviceLost(timeSource); }));
  Tick(0, sbtNone, 2, tpOmegaUnt);
  EXPECT_FALSE(timeSource.Open());
  EXPECT_EQ(LastState(), "COM 2 aus.");
  Tick(0, sbtNone, 2, tpOmegaUnt);
  EXPECT_FALSE(timeSource.Open()) << "still unplugged";
  EXPECT_EQ(LastState(), "COM 2 aus.");

  device = std::make_unique<PtyPair>();
  MapComPort(2, device->SlavePath());
  Tick(0, sbtNone, 2, tpOmegaUnt);
  ASSERT_TRUE(timeSource.Open());
  EXPECT_EQ(LastState(), "COM 2 ein.");
  device->Write("abc");
  EXPECT_TRUE(PumpUntil([&] { return received == "abc"; })) << received;
}

TEST_F(SerialPortsTest, ShutDownClosesOpenPortsAndClearsTheText) {
  PtyPair board;
  MapComPort(1, board.SlavePath());
  Tick(1, sbtFavero, 0, tpNone);
  ASSERT_TRUE(scoreboard.Open());
  CloseComPortAtExit(scoreboard, ShowState());
  CloseComPortAtExit(timeSource, ShowState());
  EXPECT_FALSE(scoreboard.Open());
  EXPECT_EQ(states, (std::vector<std::string>{"COM 1 ein.", ""}));
}
