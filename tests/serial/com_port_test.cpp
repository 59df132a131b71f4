// The com port component on pseudo-terminals: the port's device is the slave, the test plays
// the far end of the line on the master and runs the messages of the thread that opened the
// port (events arrive there).
#include <gtest/gtest.h>

#include <asm/termbits.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/kernel/application.h"
#include "platform/os/settings_store.h"
#include "platform/os/system_errors.h"
#include "platform/kernel/threads.h"
#include "serial/com_port.h"
#include "serial/errors.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"
#include "tests/support/swallow_log.h"

namespace {

// Maps port 7 to the slave of a fresh pseudo-terminal for each test. The ports are locals of the
// test bodies, so they are destroyed before the pair and the settings they were opened with.
class ComPortTest : public ::testing::Test {
protected:
  void SetUp() override { settings.MapPort(7, pty.SlavePath()); }

  // Returns a closed port. Automatic opening is switched off so that only SetOpen(true) opens the
  // device; otherwise a mere CharReady() or PutString() would open it unnoticed.
  std::unique_ptr<TSerComPort> NewPort(uint16_t comNumber = 7) {
    auto port = std::make_unique<TSerComPort>();
    port->SetComNumber(comNumber);
    port->SetAutoOpen(false);
    return port;
  }

  // An avail handler that drains the port the way the application does.
  void CollectInto(TSerComPort& port, std::string& received) {
    // The handler keeps references to both arguments, so the string must live as long as the port
    // can still raise events. It reads until nothing waits, because characters left behind are not
    // announced again until new ones arrive.
    port.OnTriggerAvail = [&port, &received](TObject*, uint16_t) {
      while (port.CharReady()) received.push_back(port.GetChar());
    };
  }

  ScopedConfigHome settings;
  PtyPair pty;
};

// Cycles through the 95 printable ASCII characters, starting at position from: Sequence(3, 94)
// gives '~', ' ' and '!'. A single lost or repeated character shifts the rest and shows up in a
// comparison.
std::string Sequence(size_t n, size_t from = 0) {
  std::string s;
  for (size_t i = from; i < from + n; ++i) s.push_back(static_cast<char>(' ' + i % 95));
  return s;
}

}  // namespace

TEST_F(ComPortTest, OpensReadsWritesAndClosesWithEventsOnTheOpeningThread) {
  std::vector<std::string> events;
  std::vector<bool> onMainThread;
  std::string received;
  auto port = NewPort();
  port->OnPortOpen = [&](TObject* sender) {
    events.push_back("open");
    // The handlers only note the result; the notes are checked at the end, after both opening and
    // receiving have added theirs.
    onMainThread.push_back(IsMainThread() && sender == port.get());
  };
  port->OnPortClose = [&](TObject*) { events.push_back("close"); };
  port->OnTriggerAvail = [&](TObject* sender, uint16_t count) {
    onMainThread.push_back(IsMainThread() && sender == port.get() && count > 0);
    while (port->CharReady()) received.push_back(port->GetChar());
  };

  port->SetOpen(true);
  port->SetOpen(true);  // already open: nothing happens
  ASSERT_TRUE(port->Open());
  EXPECT_EQ(events, std::vector<std::string>{"open"});
  // Raw mode matters for the bytes below: a terminal in its usual mode may translate carriage
  // returns and line feeds and act on control characters.
  EXPECT_TRUE(ReadLineSettings(pty.Slave()).raw);

  // The length is given because the text holds a zero byte, at which a plain C string would end:
  // five letters, two line end characters, 0x00 and 0xFF make 9.
  pty.Write(std::string("hello\r\n\x00\xff", 9));
  ASSERT_TRUE(PumpUntil([&] { return received.size() == 9; }));
  EXPECT_EQ(received, std::string("hello\r\n\x00\xff", 9));

  port->PutString(std::string("world\x00\x80", 7));
  EXPECT_EQ(pty.Read(7), std::string("world\x00\x80", 7));

  port->SetOpen(false);
  EXPECT_FALSE(port->Open());
  EXPECT_EQ(port->Dispatcher(), nullptr);
  port->SetOpen(false);  // closed already: nothing happens
  EXPECT_EQ(events, (std::vector<std::string>{"open", "close"}));
  for (bool ok : onMainThread) EXPECT_TRUE(ok);

  // The device is free again once the port closed.
  port->SetOpen(true);
  EXPECT_TRUE(port->Open());
}

TEST_F(ComPortTest, LineSettingsReachTheDevice) {
  struct Case {
    int32_t baud;
    uint16_t dataBits;
    TParity parity;
    uint16_t stopBits;
    char parityLetter;
  };
  const Case cases[] = {
      {19200, 8, pOdd, 1, 'O'},    // scoreboard
      {9600, 7, pEven, 1, 'E'},    // running time, first protocol
      {9600, 8, pNone, 1, 'N'},    // running time, second protocol
      {115200, 8, pMark, 2, 'M'},
      {14400, 6, pSpace, 1, 'S'},  // a rate without a standard code
      {250000, 8, pNone, 2, 'N'},
  };
  // Linux pseudo-terminals may force 8 data bits without parity whatever is set, so these two are
  // compared on the far end only where they are kept. The odd and mark/space bits are compared in
  // either case.
  const bool formatKept = PtyKeepsCharacterFormat();
  for (const Case& c : cases) {
    // The port is made anew in each round and destroyed at its end, which frees the one device for
    // the next case.
    auto port = NewPort();
    port->SetBaud(c.baud);
    port->SetDataBits(c.dataBits);
    port->SetParity(c.parity);
    port->SetStopBits(c.stopBits);
    port->SetOpen(true);
    ASSERT_TRUE(port->Open()) << c.baud;
    const LineSettings line = ReadLineSettings(pty.Slave());
    EXPECT_EQ(line.baud, static_cast<uint32_t>(c.baud));
    EXPECT_EQ(line.stopBits, c.stopBits) << c.baud;
    EXPECT_EQ(line.cflag & (PARODD | CMSPAR), ParityFlags(c.parityLetter)) << c.baud;
    if (formatKept) {
      EXPECT_EQ(line.dataBits, c.dataBits) << c.baud;
      EXPECT_EQ(line.parity, c.parityLetter) << c.baud;
    }
    uint32_t baud;
    int parity, dataBits, stopBits;
    // The dispatcher's own reading is compared for all cases, also where the pseudo-terminal does
    // not keep the character format.
    port->Dispatcher()->ReadLineSettings(baud, parity, dataBits, stopBits);
    EXPECT_EQ(baud, static_cast<uint32_t>(c.baud));
    EXPECT_EQ(parity, c.parity);
    EXPECT_EQ(dataBits, c.dataBits);
    EXPECT_EQ(stopBits, c.stopBits);
  }
}

TEST_F(ComPortTest, LineSettingsChangedWhileOpenApplyAtOnceAndWhileClosedAtTheNextOpen) {
  auto port = NewPort();
  port->SetOpen(true);
  ASSERT_TRUE(port->Open());
  port->SetBaud(38400);
  EXPECT_EQ(ReadLineSettings(pty.Slave()).baud, 38400u);
  port->SetStopBits(2);
  EXPECT_EQ(ReadLineSettings(pty.Slave()).stopBits, 2);
  port->SetOpen(false);
  port->SetBaud(57600);
  // A change on the closed port is only stored: the device still has 38400 until the next open
  // brings 57600. The two stop bits set earlier are applied again with it.
  EXPECT_EQ(ReadLineSettings(pty.Slave()).baud, 38400u);
  port->SetOpen(true);
  EXPECT_EQ(ReadLineSettings(pty.Slave()).baud, 57600u);
  EXPECT_EQ(ReadLineSettings(pty.Slave()).stopBits, 2);
}

TEST_F(ComPortTest, FailedOpensRaiseTheirExceptionsAndLeaveThePortClosed) {
  PtyPair other;
  settings.MapPort(8, "/dev/no-such-serial-device");
  settings.MapPort(9, "/dev/null");
  // Stays open through all the cases, so that the second attempt on port 7 finds its device taken.
  auto holder = NewPort(7);
  holder->SetOpen(true);
  ASSERT_TRUE(holder->Open());

  struct Case {
    uint16_t comNumber;
    bool prompt;
    const char* type;
    int code;
  };
  const Case cases[] = {
      {8, false, typeid(EBadId).name(), ecBadId},
      {7, false, typeid(EAlreadyOpen).name(), ecAlreadyOpen},
      {0, false, typeid(ENoPortSelected).name(), ecNoPortSelected},
      {0, true, typeid(ENoPortSelected).name(), ecNoPortSelected},  // no dialog: cancelled
  };
  for (const Case& c : cases) {
    auto port = NewPort(c.comNumber);
    port->SetPromptForPort(c.prompt);
    int opened = 0;
    port->OnPortOpen = [&](TObject*) { ++opened; };
    try {
      port->SetOpen(true);
      ADD_FAILURE() << "port " << c.comNumber << " opened";
    } catch (const ESerException& e) {
      // The handler catches the base class, so the exact type is compared by the name of the
      // object's dynamic type. One side is a std::string so that the characters are compared and
      // not the two pointers.
      EXPECT_EQ(typeid(e).name(), std::string(c.type)) << c.comNumber;
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_EQ(e.Message(), ErrorMessageForCode(c.code));
    }
    // A failed open must leave nothing behind: no dispatcher, no window and no open event.
    EXPECT_FALSE(port->Open());
    EXPECT_EQ(port->Dispatcher(), nullptr);
    EXPECT_EQ(port->ComWindow(), 0u);
    EXPECT_EQ(opened, 0);
  }

  // Telephony hands this program no device.
  auto tapi = NewPort(7);
  // Port 7 is still held by holder, yet the error expected is the one of telephony and not
  // EAlreadyOpen, so the mode has to be refused before the device is found busy.
  tapi->SetTapiMode(tmOn);
  EXPECT_THROW(tapi->SetOpen(true), ENotOpenedByTapi);
  EXPECT_FALSE(tapi->Open());

  // A path that is no terminal: the system error of the open, as an I/O error.
  auto notATerminal = NewPort(9);
  try {
    notATerminal->SetOpen(true);
    ADD_FAILURE() << "/dev/null opened";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), sys_error::BadUnit);
  }
  EXPECT_FALSE(notATerminal->Open());

  // The next attempt starts afresh.
  holder->SetOpen(false);
  auto retry = NewPort(7);
  retry->SetOpen(true);
  EXPECT_TRUE(retry->Open());
}

TEST_F(ComPortTest, ThePromptChoosesThePortOfComNumberZero) {
  // The hook stands in for the dialog: it writes the choice through the reference and returns true
  // to accept it. It is a global, so it is cleared right after the open; left set, it would answer
  // the prompts of other tests, one of which expects a cancelled choice.
  ComPortPromptHook = [](uint16_t& comNumber) {
    comNumber = 7;
    return true;
  };
  auto port = NewPort(0);
  port->SetOpen(true);
  ComPortPromptHook = nullptr;
  EXPECT_TRUE(port->Open());
  EXPECT_EQ(port->ComNumber(), 7);
}

TEST_F(ComPortTest, CharacterOperationsNeedAnOpenPortAndWaitingCharacters) {
  auto port = NewPort();
  EXPECT_THROW(port->CharReady(), ECommNotOpen);
  EXPECT_THROW(port->GetChar(), ECommNotOpen);
  EXPECT_THROW(port->PutString("x"), ECommNotOpen);

  port->SetAutoOpen(true);  // then any of them opens the port first
  EXPECT_FALSE(port->CharReady());
  EXPECT_TRUE(port->Open());
  EXPECT_THROW(port->GetChar(), EBufferIsEmpty);

  port->PutString("");  // nothing to send
  // One character more than the output buffer holds: the text is refused as a whole rather than
  // sent in part, which the empty read from the far end confirms.
  EXPECT_THROW(port->PutString(std::string(port->OutSize() + 1, 'x')), EOutputBufferTooSmall);
  EXPECT_EQ(pty.Read(1, 200), "");  // nothing of it was queued

  // Outside an event every character is taken at once.
  pty.Write("ab");
  // No avail handler is set here, so the arrival is seen by asking the dispatcher for its count
  // while the messages run.
  ASSERT_TRUE(PumpUntil([&] { return port->Dispatcher()->WaitingCount() == 2; }));
  EXPECT_EQ(port->GetChar(), 'a');
  EXPECT_EQ(port->Dispatcher()->WaitingCount(), 1u);
  EXPECT_EQ(port->GetChar(), 'b');
  EXPECT_FALSE(port->CharReady());
}

TEST_F(ComPortTest, AHandlerThatReadsPartOfABatchGetsTheRestWithTheNextArrival) {
  std::vector<uint16_t> counts;
  std::string received;
  auto port = NewPort();
  port->OnTriggerAvail = [&](TObject*, uint16_t count) {
    counts.push_back(count);
    // At most two characters are read in each event: of "12345" the handler takes "12" and leaves
    // three. With the "6" four are waiting, it takes "34", and "56" stay unread.
    for (int i = 0; i < 2 && port->CharReady(); ++i) received.push_back(port->GetChar());
  };
  port->SetOpen(true);
  pty.Write("12345");
  ASSERT_TRUE(PumpUntil([&] { return !counts.empty(); }));
  PumpFor(200);  // a window in which, without new characters, no event may come
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(received, "12");
  pty.Write("6");
  ASSERT_TRUE(PumpUntil([&] { return counts.size() == 2; }));
  EXPECT_EQ(counts[1], 4);  // the three unread ones and the new one
  EXPECT_EQ(received, "1234");
}

TEST_F(ComPortTest, DataTimerAndStatusTriggersRaiseTheirEvents) {
  std::vector<std::string> seen;
  uint16_t dataHandle = 0, timerHandle = 0, statusHandle = 0;
  auto port = NewPort();
  port->OnTrigger = [&](TObject*, uint16_t msg, uint16_t, uint16_t) {
    // Numbers the trigger messages from 1 by their distance from APW_TRIGGERAVAIL: avail is 1,
    // data 2, timer 3 and status 4. The lists expected below also fix the order, OnTrigger before
    // the event of the particular kind.
    seen.push_back("trigger " + std::to_string(msg - APW_TRIGGERAVAIL + 1));
  };
  port->OnTriggerAvail = [&](TObject*, uint16_t count) {
    // Reads exactly the announced count and does not loop on CharReady(): the line end that
    // matches the data trigger has to be left for OnTriggerData, which reads those two characters
    // itself.
    for (uint16_t i = 0; i < count; ++i) port->GetChar();
    seen.push_back("avail");
  };
  port->OnTriggerData = [&](TObject*, uint16_t handle) {
    EXPECT_EQ(handle, dataHandle);
    port->GetChar();  // the matched characters
    port->GetChar();
    seen.push_back("data");
  };
  port->OnTriggerTimer = [&](TObject*, uint16_t handle) {
    EXPECT_EQ(handle, timerHandle);
    seen.push_back("timer");
  };
  port->OnTriggerStatus = [&](TObject*, uint16_t handle) {
    EXPECT_EQ(handle, statusHandle);
    seen.push_back("status");
  };
  port->OnTriggerOutSent = [&](TObject*) { seen.push_back("sent"); };
  port->SetOpen(true);

  // The handle is stored before the text is written; the handler compares against this variable,
  // which it holds by reference.
  dataHandle = port->AddDataTrigger("\r\n", false);
  pty.Write("ok\r\n");
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 4; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"trigger 1", "avail", "trigger 2", "data"}));

  seen.clear();
  timerHandle = port->AddTimerTrigger();
  port->SetTimerTrigger(timerHandle, 2, true);
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"trigger 3", "timer"}));

  seen.clear();
  statusHandle = port->AddStatusTrigger(stOutSent);
  port->SetStatusTrigger(statusHandle, 0, true);
  port->PutString("x");
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 3; }));
  // One transmission raises three events: the general trigger, the status event with the handle,
  // and then the event for sent output.
  EXPECT_EQ(seen, (std::vector<std::string>{"trigger 4", "status", "sent"}));
}

TEST_F(ComPortTest, ChangingTheNumberOfAnOpenPortReopensItWithItsTriggers) {
  PtyPair second;
  settings.MapPort(9, second.SlavePath());
  int opens = 0, closes = 0;
  std::vector<uint16_t> dataEvents;
  auto port = NewPort();
  port->OnPortOpen = [&](TObject*) { ++opens; };
  port->OnPortClose = [&](TObject*) { ++closes; };
  port->OnTriggerAvail = [&](TObject*, uint16_t) {
    while (port->CharReady()) port->GetChar();
  };
  port->OnTriggerData = [&](TObject*, uint16_t handle) { dataEvents.push_back(handle); };
  port->SetOpen(true);
  const uint16_t handle = port->AddDataTrigger("END", false);

  // Setting another number on an open port closes the old device and opens the new one, so the
  // counts become one close and two opens.
  port->SetComNumber(9);
  EXPECT_TRUE(port->Open());
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(closes, 1);
  second.Write("the END");
  ASSERT_TRUE(PumpUntil([&] { return !dataEvents.empty(); }));
  // The trigger was added before the change; the same handle must come back from the new device,
  // without the caller adding it again.
  EXPECT_EQ(dataEvents[0], handle);
  // The first device is free again.
  auto other = NewPort(7);
  other->SetOpen(true);
  EXPECT_TRUE(other->Open());
}

TEST_F(ComPortTest, ClosingInsideTheAvailEventCompletesAfterTheEventAndAPendingOpenFollows) {
  int opens = 0, closes = 0;
  bool openInsideHandler = false;
  std::string received;
  auto port = NewPort();
  port->OnPortOpen = [&](TObject*) { ++opens; };
  port->OnPortClose = [&](TObject*) { ++closes; };
  port->OnTriggerAvail = [&](TObject*, uint16_t) {
    // Inside the event the close is only begun: Open() still answers true until the handler has
    // returned. In between, reading and writing do nothing and raise no exception, unlike on a
    // port that is closed.
    port->SetOpen(false);
    openInsideHandler = port->Open();
    EXPECT_FALSE(port->CharReady());  // closing: nothing more to read
    EXPECT_EQ(port->GetChar(), '\0');
    port->PutString("ignored");
    port->SetOpen(true);  // remembered until the close completes
  };
  port->SetOpen(true);
  const auto start = SteadyClock::now();
  pty.Write("x");
  // The second open can only come from the SetOpen(true) inside the handler, carried out once the
  // close has completed.
  ASSERT_TRUE(PumpUntil([&] { return opens == 2; }));
  EXPECT_LT(MsSince(start), 1500);  // no wait for the hand-over to time out
  EXPECT_TRUE(openInsideHandler);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(port->Open());
  EXPECT_EQ(port->PortState(), TSerCustomComPort::psOpen);

  // It works as before.
  CollectInto(*port, received);
  pty.Write("after");
  ASSERT_TRUE(PumpUntil([&] { return received == "after"; }));
}

TEST_F(ComPortTest, ClosingDuringTrafficLosesNothingReceivedAndDoesNotHang) {
  std::string received;
  auto port = NewPort();
  CollectInto(*port, received);
  port->SetOpen(true);
  const std::string sent = Sequence(200000);
  std::atomic<bool> stop{false};
  // Once the port is closed nobody takes the line: the writer must not block on it.
  std::thread writer([&] {
    for (size_t at = 0; at < sent.size() && !stop;) {
      // Only the characters taken within the 20 ms are counted, so the next piece starts where the
      // line stopped accepting, and the loop gets to look at stop even when the line is full.
      at += pty.WriteWithin(sent.substr(at, 64), 20);
    }
  });
  // Waits until more than 2000 characters have come through, so that the close falls into running
  // traffic.
  ASSERT_TRUE(PumpUntil([&] { return received.size() > 2000; }));
  const auto start = SteadyClock::now();
  port->SetOpen(false);
  EXPECT_LT(MsSince(start), 1000);
  // Set before the join: with the port closed the line accepts no more, and the writer would keep
  // trying to send the rest.
  stop = true;
  writer.join();
  EXPECT_FALSE(port->Open());
  // What was still on its way at the close may be cut off, so the test asks for an unbroken
  // beginning of the sent text, not for all of it.
  ASSERT_LE(received.size(), sent.size());
  EXPECT_TRUE(received == sent.substr(0, received.size())) << "received is no prefix of what was sent";
}

TEST_F(ComPortTest, TheFarEndGoingAwayEndsThePortThreadsAndReportsADeviceError) {
  std::vector<std::pair<uint16_t, bool>> lineErrors;
  auto port = NewPort();
  port->OnTriggerLineError = [&](TObject*, uint16_t error, bool lineBreak) {
    lineErrors.emplace_back(error, lineBreak);
  };
  port->SetOpen(true);
  const uint16_t watch = port->AddStatusTrigger(stLine);
  port->SetStatusTrigger(watch, CE_RXOVER | CE_OVERRUN | CE_RXPARITY | CE_FRAME | CE_BREAK, true);
  // Closing the master hangs up the slave, which is how a device that disappears looks to the
  // port.
  pty.CloseMaster();
  ASSERT_TRUE(PumpUntil([&] { return !lineErrors.empty(); }));
  EXPECT_EQ(lineErrors[0], std::make_pair(uint16_t{leDevice}, false));
  // The threads end by themselves while the port still counts as open; the owner has to close it,
  // and that must be quick because there is no thread left to wait for.
  ASSERT_TRUE(PumpUntil([&] { return port->Dispatcher()->RunningThreads() == 0; }));
  EXPECT_THROW(port->PutString("x"), ESerException);
  const auto start = SteadyClock::now();
  port->SetOpen(false);
  EXPECT_LT(MsSince(start), 500);
  EXPECT_FALSE(port->Open());
}

TEST_F(ComPortTest, AHandoverThatTimesOutLosesAndRepeatsNoCharacter) {
  // The first event's handler keeps the port's thread busy for longer than the dispatch
  // thread waits for it, reading slowly while more characters arrive.
  std::string received;
  int events = 0;
  long long longestHandlerMs = 0;
  auto port = NewPort();
  port->OnTriggerAvail = [&](TObject*, uint16_t) {
    ++events;
    const auto start = SteadyClock::now();
    if (events == 1) {
      // At 20 ms a character the handler reads at most about 180 in this time, while the writer
      // sends 4 every 10 ms. Many characters are therefore waiting when the hand-over is given up,
      // and none may be dropped or delivered again.
      while (MsSince(start) < 3600) {
        if (port->CharReady()) received.push_back(port->GetChar());
        BusyFor(20);  // reads slowly
      }
    }
    while (port->CharReady()) received.push_back(port->GetChar());
    longestHandlerMs = std::max(longestHandlerMs, MsSince(start));
  };
  port->SetOpen(true);
  const std::string sent = Sequence(2000);  // 5 s of traffic, well past the time-out
  std::thread writer([&] {
    for (size_t at = 0; at < sent.size(); at += 4) {
      pty.Write(sent.substr(at, 4));
      PeerPause(10);  // a slow line
    }
  });
  const bool all = PumpUntil([&] { return received.size() >= sent.size(); }, 15000);
  writer.join();
  PumpFor(300);  // a window in which no character may come twice
  EXPECT_TRUE(all);
  // Makes sure the first handler really was slow enough for the case; the next line asks for at
  // least one more event after it.
  EXPECT_GE(longestHandlerMs, 3000);
  EXPECT_GT(events, 1);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "characters lost, repeated or out of order";
}

TEST_F(ComPortTest, SettingsSurviveCloseAndReopenAndTheFlowLevelsFollowTheQueueSize) {
  auto port = NewPort();
  port->SetHWFlowOptions(hwfUseRTS | hwfRequireCTS);
  // Both levels are cut to whole numbers: for a queue of 4096, 90% is 3686.4 and gives 3686, 10%
  // is 409.6 and gives 409.
  EXPECT_EQ(port->BufferFull(), 3686);  // 90% of the input queue
  EXPECT_EQ(port->BufferResume(), 409);  // 10%
  port->SetOpen(true);
  EXPECT_TRUE(ReadLineSettings(pty.Slave()).rtsCts);
  port->SetSWFlowOptions(swfBoth);
  EXPECT_TRUE(ReadLineSettings(pty.Slave()).xonXoff);
  port->SetOpen(false);
  port->SetOpen(true);
  EXPECT_TRUE(ReadLineSettings(pty.Slave()).rtsCts);
  EXPECT_TRUE(ReadLineSettings(pty.Slave()).xonXoff);
  EXPECT_THROW(port->SetHWFlowOptions(hwfUseDTR), EInOutError);  // no DTR/DSR handshake here
  // The refused value must not replace the options in force.
  EXPECT_EQ(port->HWFlowOptions(), hwfUseRTS | hwfRequireCTS);
  port->SetHWFlowOptions(0);
  port->SetSWFlowOptions(swfNone);
  EXPECT_FALSE(ReadLineSettings(pty.Slave()).rtsCts);
  EXPECT_FALSE(ReadLineSettings(pty.Slave()).xonXoff);

  port->SetOpen(false);
  port->SetHWFlowOptions(hwfRequireCTS);
  // 90% of 5000 is 4500, still more than the queue holds, so the level is worked out a second
  // time, from the queue itself.
  port->SetBufferFull(5000);  // above the queue: 90% of the value, then 90% of the queue
  EXPECT_EQ(port->BufferFull(), 3686);
  // This layer and the switch below are not taken over: the setters raise nothing, and the old
  // values remain.
  port->SetDeviceLayer(dlWinsock);
  EXPECT_EQ(port->DeviceLayer(), dlWin32);
  port->SetUseMSRShadow(false);
  EXPECT_TRUE(port->UseMSRShadow());
  EXPECT_EQ(port->Version(), "v4.07");
}

TEST_F(ComPortTest, CharactersWhoseAnnouncementTimedOutAreAnnouncedAgain) {
  // The port's thread does not look at its messages for longer than the hand-over waits, so
  // the announcement is given up; the characters must not wait unannounced for the next ones.
  std::string received;
  auto port = NewPort();
  CollectInto(*port, received);
  port->SetOpen(true);
  // Nothing is written after this, so no later arrival can bring these four characters along; only
  // a repeated announcement can deliver them.
  pty.Write("late");
  BusyFor(3500);  // the GUI thread does not pump for longer than the hand-over waits
  EXPECT_TRUE(PumpUntil([&] { return received == "late"; }, 5000));
}

TEST_F(ComPortTest, AnOpenSetWhileLoadingHappensWhenLoadingEnds) {
  int opens = 0;
  auto port = NewPort();
  port->OnPortOpen = [&](TObject*) { ++opens; };
  port->BeginLoading();
  // While loading, the open is held back, so that Loaded() opens the port once, after the other
  // properties have been set.
  port->SetOpen(true);
  EXPECT_EQ(port->Dispatcher(), nullptr);  // only remembered
  EXPECT_EQ(opens, 0);
  port->Loaded();
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(port->Open());

  // A failing open at the end of loading goes to the application's report.
  std::vector<std::string> reports;
  Application->OnException = [&](const std::exception& e) { reports.push_back(TApplication::ExceptionMessage(e)); };
  settings.MapPort(42, "/dev/no-such-serial-device");
  auto missing = NewPort(42);
  missing->BeginLoading();
  missing->SetOpen(true);
  missing->Loaded();
  // Reset before the checks, because the handler refers to the local list and must not outlive it.
  Application->OnException = nullptr;
  EXPECT_FALSE(missing->Open());
  EXPECT_EQ(reports, std::vector<std::string>{"ie_BadId - Specified comport doesn't exist"});
}

TEST(ComDevicePath, PortNumbersNameTheDevicesOfTheSettingsOrTheDefaultOnes) {
  ScopedConfigHome settings;
  // Without an entry in the settings, port n is /dev/ttyS followed by n - 1. An entry replaces
  // only its own number: port 4 keeps its default after port 3 is mapped.
  EXPECT_EQ(ComDevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(ComDevicePath(3), "/dev/ttyS2");
  settings.MapPort(3, "/dev/ttyUSB0");
  EXPECT_EQ(ComDevicePath(3), "/dev/ttyUSB0");
  EXPECT_EQ(ComDevicePath(4), "/dev/ttyS3");
  EXPECT_EQ(ComSettingName(3), "COM3");

  // A settings file that cannot be read leaves the default devices, and the log says why.
  const std::string file = TSettingsStore::DefaultFileName();
  std::filesystem::remove(file);
  // A directory in place of the file makes the reading fail for every user; taking away the read
  // permission would not stop root.
  std::filesystem::create_directory(file);
  SwallowLog log;
  EXPECT_EQ(ComDevicePath(3), "/dev/ttyS2");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"reading the serial devices from the settings: Cannot read the "
                                                  "settings file " + file + " (ignored)"});
  std::filesystem::remove(file);
}

TEST_F(ComPortTest, APortFreedInsideItsOwnEventGoesQuietly) {
  auto port = NewPort();
  // The handler destroys the component whose event is running, so the reset is its last step and
  // nothing of the port may be touched after it.
  port->OnTriggerAvail = [&](TObject*, uint16_t) { port.reset(); };
  port->SetOpen(true);
  pty.Write("x");
  const auto start = SteadyClock::now();
  ASSERT_TRUE(PumpUntil([&] { return port == nullptr; }));
  EXPECT_LT(MsSince(start), 1500);
  // The device is free again once the dispatcher's threads have ended.
  auto again = NewPort();
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Until the old threads have ended, the device still counts as taken and the open raises
        // EAlreadyOpen; that alone is swallowed and tried again on the next round. Any other
        // exception ends the test as a failure.
        try {
          again->SetOpen(true);
        } catch (const EAlreadyOpen&) {
        }
        return again->Open();
      },
      10000));
}
