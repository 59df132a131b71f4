// The trace and the dispatch log: their buffers, the text files they write, and the port's
// Tracing and Logging properties on a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/system_errors.h"
#include "serial/com_port.h"
#include "serial/errors.h"
#include "serial/trace_log.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadLines(const std::string& file) { return ReadTextLines(file); }

// A folder of its own per test.
class TraceFiles : public ::testing::Test {
protected:
  std::string File(const char* name) const { return dir.File(name); }
  ScopedTempDir dir;
};

void RecordText(TTraceRecorder& trace, char kind, const std::string& text) {
  trace.Record(kind, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

TEST_F(TraceFiles, ReceivedAndTransmittedRunsUnderTheirHeadings) {
  struct Case {
    bool hex, allHex;
    std::string transmitLine;
  };
  // The letters of the received run change only under allHex, so the transmitted run tells the
  // modes apart. CR, LF and space come out as [0D][0A][20] with hex, but without it the control
  // characters are decimal and the space stays a plain space.
  const Case cases[] = {
      {true, false, "[0D][0A][20]"},
      {false, false, "[13][10] "},
      {false, true, "[0D][0A][20]"},
  };
  for (const Case& k : cases) {
    TTraceRecorder trace;
    ASSERT_EQ(trace.Start(100), 0);
    RecordText(trace, 'R', "abc");
    RecordText(trace, 'T', "\r\n ");
    // Every round writes the same name with append off, so the exact comparison also shows that
    // the earlier text was replaced.
    ASSERT_EQ(trace.WriteFile(File("a.trc"), false, k.hex, k.allHex), 0);
    const std::string receive = k.allHex ? "[61][62][63]" : "abc";
    EXPECT_EQ(ReadLines(File("a.trc")),
              (std::vector<std::string>{"Receive: ", receive, "", "Transmit: ", k.transmitLine}));
  }
}

TEST_F(TraceFiles, WrappedBufferStartsWithItsOldestEntryAndLongRunsBreakAt78) {
  TTraceRecorder trace;
  ASSERT_EQ(trace.Start(10000), 0);
  trace.Record('R', 'A');
  // With 'A' this makes 10001 entries for a buffer of 10000, so exactly one, the oldest, is
  // overwritten.
  for (int i = 0; i < 10000; ++i) trace.Record('R', 'b');
  ASSERT_EQ(trace.WriteFile(File("w.trc"), false, true, false), 0);
  const std::vector<std::string> lines = ReadLines(File("w.trc"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Receive: ");
  EXPECT_EQ(lines[1], std::string(78, 'b'));  // the 'A' fell out; 78 to a line
  // 10000 bytes fill 128 lines of 78 and leave 16 for a last one. Summing the lengths shows that
  // breaking the lines neither lost nor repeated a byte.
  size_t bytes = 0;
  for (size_t i = 1; i < lines.size(); ++i) bytes += lines[i].size();
  EXPECT_EQ(bytes, 10000u);

  // Items never straddle the limit: 19 of four characters, then a new line.
  TTraceRecorder hexes;
  hexes.Start(100);
  // Each entry renders as [01]: 19 of them take 76 columns, and a 20th would reach 80, past the
  // limit of 78. The kind 'x' has no heading of its own and falls under "Special-x: ".
  for (int i = 0; i < 20; ++i) hexes.Record('T', 0x01);
  hexes.Record('x', '!');
  ASSERT_EQ(hexes.WriteFile(File("h.trc"), false, true, false), 0);
  std::string nineteen;
  for (int i = 0; i < 19; ++i) nineteen += "[01]";
  EXPECT_EQ(ReadLines(File("h.trc")),
            (std::vector<std::string>{"Transmit: ", nineteen, "[01]", "", "Special-x: ", "!"}));
}

TEST_F(TraceFiles, WritingEmptiesAndAppendsAddAfterTheOldText) {
  TTraceRecorder trace;
  EXPECT_EQ(trace.WriteFile(File("n.trc"), false, true, false), 0);  // no buffer: no file
  // A size one over the maximum is turned down with an error code, and no buffer is left behind.
  EXPECT_EQ(trace.Start(kMaxTraceSize + 1), ecBadArgument);
  EXPECT_FALSE(trace.HasBuffer());
  trace.Start(10);
  EXPECT_EQ(trace.WriteFile(File("n.trc"), false, true, false), 0);  // nothing recorded: no file
  EXPECT_FALSE(fs::exists(File("n.trc")));
  trace.Record('R', 'x');
  ASSERT_EQ(trace.WriteFile(File("n.trc"), true, true, false), 0);
  // No new Start is needed: the write emptied the buffer but left it recording. The second file
  // write therefore holds only the 'y'.
  trace.Record('R', 'y');
  ASSERT_EQ(trace.WriteFile(File("n.trc"), true, true, false), 0);
  // The text ends without a line end, so the appended heading lands on the same line as the 'x'.
  EXPECT_EQ(ReadLines(File("n.trc")), (std::vector<std::string>{"Receive: ", "xReceive: ", "y"}));
  EXPECT_TRUE(trace.Recording());
  // Paused: nothing is recorded.
  trace.Pause();
  trace.Record('R', 'z');
  EXPECT_EQ(trace.WriteFile(File("p.trc"), false, true, false), 0);
  EXPECT_FALSE(fs::exists(File("p.trc")));
}

TEST_F(TraceFiles, FailedWritesLeaveNoFileAndReportTheSystemError) {
  TTraceRecorder trace;
  trace.Start(10);
  trace.Record('R', 'x');
  // The folder "gone" is never created, so the file can't be opened. The failure comes back as a
  // negative result, which CheckSerResult turns into an exception.
  const int missing = trace.WriteFile(File("gone/a.trc"), false, true, false);
  EXPECT_LT(missing, 0);
  EXPECT_FALSE(trace.HasBuffer());  // a failed trace write drops the buffer
  EXPECT_TRUE(fs::is_empty(dir.Path()));
  EXPECT_THROW(CheckSerResult(missing), EInOutError);

  // A full disk: the append fails when the data is flushed.
  TDispatchLog log;
  log.Start(0);
  log.Record(ltDispatch, lsReadCom, 3, "abc", 3);
  if (fs::exists("/dev/full")) {
    // Opening /dev/full works and only writing to it fails, so this reaches the flush and not the
    // open error tested elsewhere here. Unlike the trace, the log must keep its entry after either
    // failure.
    EXPECT_EQ(log.WriteFile("/dev/full", true, true, false, "\\\\.\\COM7"), -112);
    EXPECT_EQ(log.Count(), 1u);  // the entries are kept for another try
  }
  EXPECT_LT(log.WriteFile(File("gone/a.log"), false, true, false, "x"), 0);
  EXPECT_EQ(log.Count(), 1u);
}

TEST_F(TraceFiles, LogEntriesAreTimedNamedAndRendered) {
  // Milliseconds become seconds padded to four digits, with three decimals. A longer count widens
  // the field instead of being cut, as 12345.678 shows.
  EXPECT_EQ(LogTimeText(1234), "0001.234");
  EXPECT_EQ(LogTimeText(0), "0000.000");
  EXPECT_EQ(LogTimeText(12345678), "12345.678");

  TDispatchLog log;
  // Entries show the time since opening: one recorded at 2234 is written as 1234 ms, "0001.234".
  log.SetOpenTime(1000);
  log.RecordAt(1500, ltDispatch, lsReadCom, 3, "abc", 3);  // not logging yet
  // A size of 0 does not mean room for no data: all six entries recorded from here on are expected
  // in the file.
  log.Start(0);
  log.RecordAt(2234, ltDispatch, lsReadCom, 4, "ab \r", 4);
  // The last argument fills the Data column as eight hex digits, apart from the data bytes and
  // their length. The Telnet entry below with 24 shows 00000018, while its five bytes of text go
  // to the last column.
  log.RecordAt(2300, ltTrigger, lsAvail, 0, nullptr, 4);
  log.RecordAt(2400, ltHandlerAlloc, lsWindow, 0, nullptr, 0x1234);
  log.RecordAt(2500, ltTelnet, 24, 0, nullptr, 1);
  log.RecordAt(2600, ltTelnet, 29, 5, "vt100", 24);
  const uint8_t modem = 0;
  // The data byte prints as [00], while the names in brackets come from the last argument: 0x91 is
  // 0x80 + 0x10 + 0x01, that is DCD, CTS and DCTS.
  log.RecordAt(2700, ltDispatch, lsModemStatus, 1, &modem, 0x91);
  ASSERT_EQ(log.WriteFile(File("a.log"), false, true, false, "\\\\.\\COM7"), 0);
  const std::vector<std::string> lines = ReadLines(File("a.log"));
  // Seven heading lines and six entries; the one recorded before Start is missing.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "APRO v4.07");
  // The compiler, system and date differ from run to run, so only their prefixes are compared,
  // plus the length of the date line.
  EXPECT_EQ(lines[1].rfind("Compiler : ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("Operating System : ", 0), 0u);
  EXPECT_EQ(lines[3], "Device: \\\\.\\COM7");
  EXPECT_EQ(lines[4].rfind("Date/time: ", 0), 0u);
  EXPECT_EQ(lines[4].size(), std::string("Date/time: dd/mm/yy, hh:mm:ss").size());
  EXPECT_EQ(lines[5], "Time      Type      SubType       Data      OtherData");
  EXPECT_EQ(lines[6], "--------  --------  ------------  --------  ---------");
  EXPECT_EQ(lines[7], "0001.234  Dispatch  ReadCom       00000004  ab[20][0D]");
  EXPECT_EQ(lines[8], "0001.300  Trigger   Avail         00000004  ");
  EXPECT_EQ(lines[9], "0001.400  TrgHdAlc  Window        00001234  ");
  EXPECT_EQ(lines[10], "0001.500  Telnet    Recv WILL     00000001  [Echo]");
  EXPECT_EQ(lines[11], "0001.600  Telnet    Sent Term     00000018  vt100");
  EXPECT_EQ(lines[12], "0001.700  Dispatch  Modem status  00000091  [00] (DCTS CTS DCD)");

  // Writing emptied the log: a second write writes nothing.
  fs::remove(File("a.log"));
  EXPECT_EQ(log.WriteFile(File("a.log"), false, true, false, "x"), 0);
  EXPECT_FALSE(fs::exists(File("a.log")));
}

TEST_F(TraceFiles, LogKeepsItsDataBytesWithinTheLimitAndWrapsLongData) {
  TDispatchLog log;
  log.Start(10);
  // Each string is a temporary that ends with its statement, so the log must take the bytes during
  // the call. Held bytes go 4, 8, 12; since 12 exceeds 10, adding 'd' first drops 'a', and adding
  // 'e' drops 'b'. The 40 bytes of 'z' then push out 'c' but are kept whole, although they alone
  // exceed the limit.
  for (char c = 'a'; c <= 'e'; ++c) log.RecordAt(0, ltDispatch, lsWriteCom, 4, std::string(4, c).data(), 4);
  log.RecordAt(0, ltDispatch, lsWriteCom, 40, std::string(40, 'z').data(), 40);
  ASSERT_EQ(log.WriteFile(File("l.log"), false, false, false, "x"), 0);
  std::vector<std::string> lines = ReadLines(File("l.log"));
  lines.erase(lines.begin(), lines.begin() + 7);
  // Oldest entries went while more than 10 data bytes were held before a new one.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(44), "dddd");
  EXPECT_EQ(lines[1].substr(44), "eeee");
  // The data column starts at 44, so 34 bytes fit before column 78 and the other 6 continue on a
  // line indented to the same column.
  EXPECT_EQ(lines[2].substr(44), std::string(34, 'z'));  // up to column 78
  EXPECT_EQ(lines[3], std::string(44, ' ') + std::string(6, 'z'));
}

// The port's properties on a pseudo-terminal.
class PortRecorders : public TraceFiles {
protected:
  // The port number has to be mapped before the port opens. The port is declared after the
  // settings and the pseudo-terminal and so is destroyed before them, while the folder belongs to
  // the base class and outlives all three.
  void SetUp() override {
    settings.MapPort(7, pty.SlavePath());
    port = std::make_unique<TSerComPort>();
    port->SetComNumber(7);
    port->SetAutoOpen(false);
    port->SetTraceName(File("APRO.TRC"));
    port->SetLogName(File("APRO.LOG"));
    port->OnTriggerAvail = [this](TObject*, uint16_t) {
      while (port->CharReady()) received.push_back(port->GetChar());
    };
  }
  ScopedConfigHome settings;
  PtyPair pty;
  std::unique_ptr<TSerComPort> port;
  std::string received;
};

TEST_F(PortRecorders, TraceAndLogOfKnownBytesAreWrittenAsFiles) {
  port->SetTracing(tlOn);
  port->SetLogging(tlOn);
  port->SetOpen(true);
  ASSERT_TRUE(port->Open());
  EXPECT_EQ(port->Tracing(), tlOn);
  pty.Write("abc");
  ASSERT_TRUE(PumpUntil([&] { return received.size() == 3; }));
  port->PutString("\r\n");
  // Waiting for the bytes at the far end makes sure they were sent before the trace is dumped.
  EXPECT_EQ(pty.Read(2), "\r\n");

  port->SetTracing(tlDump);
  EXPECT_EQ(port->Tracing(), tlOff);
  EXPECT_EQ(ReadLines(File("APRO.TRC")),
            (std::vector<std::string>{"Receive: ", "abc", "", "Transmit: ", "[0D][0A]"}));

  // Nothing asked for a log dump, so closing the port is what writes the file.
  port->SetOpen(false);
  const std::vector<std::string> lines = ReadLines(File("APRO.LOG"));
  ASSERT_GT(lines.size(), 7u);
  EXPECT_EQ(lines[3], "Device: \\\\.\\COM7");
  // The type and sub-type columns, and the bytes read and written.
  std::string read, written;
  bool avail = false, handler = false;
  for (size_t i = 7; i < lines.size(); ++i) {
    // The type and sub-type, each padded, fill the 24 columns from 10. The bytes are joined over
    // all entries because three characters may arrive in one read or in several.
    const std::string kinds = lines[i].substr(10, 24);
    if (kinds == "Dispatch  ReadCom       ") read += lines[i].substr(44);
    if (kinds == "Dispatch  WriteCom      ") written += lines[i].substr(44);
    avail = avail || kinds == "Trigger   Avail         ";
    handler = handler || kinds == "TrgHdAlc  Window        ";
  }
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(written, "[0D][0A]");
  EXPECT_TRUE(avail);
  EXPECT_TRUE(handler);
}

TEST_F(PortRecorders, PropertyValuesFollowTheRecorders) {
  // Closed: only on stays on.
  port->SetTracing(tlPause);
  EXPECT_EQ(port->Tracing(), tlOff);
  EXPECT_THROW(port->SetTraceSize(kMaxTraceSize + 1), EBadArgument);
  // The refused size leaves the earlier value in place.
  EXPECT_EQ(port->TraceSize(), 10000u);
  EXPECT_THROW(port->SetLogSize(kMaxLogSize + 1), EBadArgument);
  port->SetOpen(true);
  ASSERT_TRUE(port->Open());

  struct Step {
    TTraceLogState set, expect;
    bool recording;
  };
  // The steps build on each other, so their order matters: pausing from off stays off, while
  // pausing from on gives pause. Clearing keeps whichever state it finds. After tlAppend the
  // property shows off while the recorder still runs, so the two are checked separately.
  const Step steps[] = {
      {tlPause, tlOff, false}, {tlOn, tlOn, true},     {tlPause, tlPause, false}, {tlClear, tlPause, false},
      {tlOn, tlOn, true},      {tlClear, tlOn, true},  {tlAppendAndContinue, tlOn, true},
      {tlAppend, tlOff, true},  // written; records again until closed or set
      {tlOff, tlOff, true},     // the port already shows off: nothing changes
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    port->SetTracing(s.set);
    EXPECT_EQ(port->Tracing(), s.expect);
    EXPECT_EQ(port->Dispatcher()->Trace().Recording(), s.recording);
  }
  port->SetTracing(tlOn);
  port->SetTraceSize(50);  // a fresh buffer of the new size
  EXPECT_EQ(port->Tracing(), tlOn);
  EXPECT_TRUE(port->Dispatcher()->Trace().Recording());
  port->SetTracing(tlPause);
  port->SetTraceSize(60);  // paused: the buffer goes and tracing is off
  EXPECT_EQ(port->Tracing(), tlOff);
  EXPECT_FALSE(port->Dispatcher()->Trace().HasBuffer());
}

TEST_F(PortRecorders, AFailedDumpStillClosesThePort) {
  port->SetTraceName(File("gone/APRO.TRC"));
  port->SetTracing(tlOn);
  port->SetOpen(true);
  ASSERT_TRUE(port->Open());
  // Something has to be recorded, because an empty trace writes no file and closing could not
  // fail.
  pty.Write("x");
  ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
  // With tracing still on, closing writes the trace into a folder that doesn't exist. The error
  // must reach the caller, but only once the port is fully closed.
  EXPECT_THROW(port->SetOpen(false), EInOutError);
  EXPECT_FALSE(port->Open());
  EXPECT_EQ(port->PortState(), TSerCustomComPort::psClosed);
}

}  // namespace
