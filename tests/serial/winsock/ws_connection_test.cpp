/*
 * Drives a TWsConnection without a network: a fixture stands in for the socket, feeding it raw
 * bytes and collecting what it sends and logs. Received bytes go through the connection's filter,
 * which splits them into plain data, read back from the input buffer, and telnet commands, which
 * may produce an answer on the wire. Sent bytes go the other way, through the telnet encoding into
 * an output buffer and on to the fixture. The tests cover option negotiation, filtering, encoding
 * and a socket that accepts only part of what it is offered, mostly as tables with a fresh
 * connection for each row.
 */
#include "serial/winsock/ws_connection.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace telnet;

namespace {

// Builds the string byte by byte so that it can hold NUL, which would end a string literal passed
// as a C string, and values above 127 such as IAC.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A connection whose wire is a string; the socket takes at most `window` bytes per call
// (0: it would block).
struct Wire {
  explicit Wire(bool telnet, uint32_t inSize = 64, uint32_t outSize = 64) : c(inSize, outSize) {
    c.Telnet = telnet;
    // Both callbacks capture this, so a Wire must stay where it was built; a copy would still
    // write into the first one's members.
    c.RawSend = [this](const uint8_t* data, int length) {
      const int n = std::min(length, window);
      sent.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
      return n;
    };
    // An entry reads "sub:value", with ":data" added only when there is some, for example
    // "29:24:vt100".
    c.OnLog = [this](uint16_t sub, uint32_t value, const std::string& data) {
      log.push_back(std::to_string(sub) + ":" + std::to_string(value) + (data.empty() ? "" : ":" + data));
    };
  }
  void Receive(const std::string& bytes) {
    c.FilterReceived(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // Sizes the buffer by InputWaiting and ignores the count Receive returns, so a short read would
  // show up as trailing NULs in the comparison.
  std::string Take() {
    std::string out(c.InputWaiting(), '\0');
    c.Receive(reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(out.size()));
    return out;
  }
  int Send(const std::string& bytes) {
    return c.Send(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  }
  TWsConnection c;
  std::string sent;
  std::vector<std::string> log;
  // One megabyte is more than any test sends, so by default each send is accepted whole.
  int window = 1 << 20;
};

TEST(WsConnectionNegotiation, AnswersEachOptionCommandAsTheTableSays) {
  struct Case {
    uint8_t command, option;
    TWsConnection::TOptionState before;
    std::string answer;
    TWsConnection::TOptionState after;
  };
  using S = TWsConnection;
  // Directions are judged separately: suppress-go-ahead is accepted when the peer offers it
  // (WILL), but a DO for it is refused unless it was requested. Terminal type is the odd row: DO
  // is answered WILL, yet the state stays osOff.
  const Case cases[] = {
      {WILL, OptEcho, S::osOff, Bytes({IAC, DO, OptEcho}), S::osAgreed},
      {WILL, OptEcho, S::osRequested, "", S::osAgreed},
      {WILL, OptEcho, S::osAgreed, "", S::osAgreed},  // already agreed: no answer to an answer
      {WILL, OptBinary, S::osOff, Bytes({IAC, DO, OptBinary}), S::osAgreed},
      {WILL, OptSuppressGoAhead, S::osOff, Bytes({IAC, DO, OptSuppressGoAhead}), S::osAgreed},
      {WILL, OptTerminalType, S::osOff, Bytes({IAC, DONT, OptTerminalType}), S::osOff},
      {WILL, 31, S::osOff, Bytes({IAC, DONT, 31}), S::osOff},
      {WONT, OptBinary, S::osAgreed, Bytes({IAC, DONT, OptBinary}), S::osOff},
      {WONT, OptBinary, S::osRequested, "", S::osOff},
      {WONT, OptEcho, S::osOff, "", S::osOff},
      {DO, OptEcho, S::osOff, Bytes({IAC, WONT, OptEcho}), S::osOff},
      {DO, OptBinary, S::osOff, Bytes({IAC, WILL, OptBinary}), S::osAgreed},
      {DO, OptBinary, S::osRequested, "", S::osAgreed},
      {DO, OptSuppressGoAhead, S::osOff, Bytes({IAC, WONT, OptSuppressGoAhead}), S::osOff},
      {DO, OptSuppressGoAhead, S::osRequested, "", S::osAgreed},
      {DO, OptTerminalType, S::osOff, Bytes({IAC, WILL, OptTerminalType}), S::osOff},
      {DO, 31, S::osOff, Bytes({IAC, WONT, 31}), S::osOff},
      {DONT, OptBinary, S::osAgreed, Bytes({IAC, WONT, OptBinary}), S::osOff},
      {DONT, OptBinary, S::osOff, "", S::osOff},
      {DONT, 31, S::osOff, "", S::osOff},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.command) + " " + std::to_string(k.option) + " from " + std::to_string(k.before));
    Wire w(true);
    w.c.SetOptionState(k.option, k.before);
    w.Receive(Bytes({IAC, k.command, k.option}));
    EXPECT_EQ(w.sent, k.answer);
    EXPECT_EQ(w.c.OptionState(k.option), k.after);
    // The three command bytes must not leak into the data.
    EXPECT_EQ(w.Take(), "");
    // Received command logged first, then the answer.
    ASSERT_FALSE(w.log.empty());
    // Relies on the log codes following the order of the command bytes WILL, WONT, DO, DONT: for
    // DO the difference to WILL is 2, so lsRecvWill + 2 is expected.
    EXPECT_EQ(w.log[0], std::to_string(lsRecvWill + (k.command - WILL)) + ":" + std::to_string(k.option));
    EXPECT_EQ(w.log.size(), k.answer.empty() ? 1u : 2u);
  }
}

TEST(WsConnectionNegotiation, TerminalTypeRequestIsAnsweredWithVt100) {
  Wire w(true);
  // The letters on either side show that the filter is back in plain data right after IAC SE.
  w.Receive(Bytes({'a', IAC, SB, OptTerminalType, TermTypeSend, IAC, SE, 'b'}));
  EXPECT_EQ(w.sent, Bytes({IAC, SB, OptTerminalType, TermTypeIs, 'v', 't', '1', '0', '0', IAC, SE}));
  EXPECT_EQ(w.Take(), "ab");
  EXPECT_EQ(w.log, std::vector<std::string>{"29:24:vt100"});
}

TEST(WsConnectionFilter, TelnetBytesBecomeData) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string data;
  };
  // Each chunk is a separate call to the filter, so the split rows pass only if a pending CR, IAC,
  // command or sub-negotiation survives between calls. Inside a sub-negotiation a doubled IAC does
  // not end it: the 3 after it is still skipped.
  const Case cases[] = {
      {"doubled IAC is one 255", {Bytes({'x', IAC, IAC, 'y'})}, Bytes({'x', 255, 'y'})},
      {"CR NUL is CR", {Bytes({'a', '\r', 0, 'b'})}, "a\rb"},
      {"CR LF stays", {"a\r\nb"}, "a\r\nb"},
      {"CR NUL split across reads", {"a\r", Bytes({0, 'b'})}, "a\rb"},
      {"IAC at the end of a read", {Bytes({'a', IAC}), Bytes({IAC, 'b'})}, Bytes({'a', 255, 'b'})},
      {"option split after IAC", {Bytes({'a', IAC}), Bytes({WONT}), Bytes({OptEcho, 'b'})}, "ab"},
      {"other command takes two bytes", {Bytes({'a', IAC, 241, 'b'})}, "ab"},
      {"sub-negotiation skipped", {Bytes({'a', IAC, SB, 99, 1, 2, IAC, IAC, 3, IAC, SE, 'b'})}, "ab"},
      {"sub-negotiation split", {Bytes({IAC, SB, 99}), Bytes({1, IAC}), Bytes({SE, 'z'})}, "z"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Wire w(true);
    for (const std::string& chunk : k.chunks) w.Receive(chunk);
    EXPECT_EQ(w.Take(), k.data);
  }
}

TEST(WsConnectionFilter, WithoutTelnetEverythingPassesAndBinaryModeKeepsNul) {
  Wire plain(false);
  // Holds a doubled IAC, CR NUL and a whole DO command; with Telnet off none of them is shortened
  // or answered.
  const std::string raw = Bytes({IAC, IAC, '\r', 0, IAC, DO, 1});
  plain.Receive(raw);
  EXPECT_EQ(plain.Take(), raw);
  EXPECT_EQ(plain.sent, "");

  Wire binary(true);
  // Binary mode is set directly as already agreed, so no negotiation bytes are needed first.
  binary.c.SetOptionState(OptBinary, TWsConnection::osAgreed);
  binary.Receive(Bytes({'\r', 0}));
  EXPECT_EQ(binary.Take(), Bytes({'\r', 0}));
}

TEST(WsConnectionFilter, UnendedSubnegotiationIsAbandonedAfterItsLimit) {
  Wire w(true, 4096);
  std::string flood = Bytes({IAC, SB, OptTerminalType});
  flood += std::string(kMaxSubnegotiation + 10, 'x');
  w.Receive(flood);
  w.Receive("ok");
  // The bytes past the limit and the following data arrive as data again; nothing was answered.
  const std::string data = w.Take();
  // With fewer than two bytes of data the position would wrap round and substr would throw, so
  // this also fails if "ok" was swallowed.
  EXPECT_EQ(data.substr(data.size() - 2), "ok");
  // Ten bytes past the limit plus "ok" make about 12; the bound leaves a little room for where
  // exactly the limit cuts.
  EXPECT_LT(data.size(), 20u);
  EXPECT_EQ(w.sent, "");
}

TEST(WsConnectionSend, EncodesTelnetBytes) {
  struct Case {
    bool telnet, binary;
    std::string in, wire;
  };
  // A CR at the very end gets its NUL at once rather than waiting to see whether the next call
  // starts with LF.
  const Case cases[] = {
      {true, false, Bytes({'a', IAC, 'b'}), Bytes({'a', IAC, IAC, 'b'})},
      {true, false, "a\rb", Bytes({'a', '\r', 0, 'b'})},
      {true, false, "a\r\n", "a\r\n"},
      {true, false, "a\r", Bytes({'a', '\r', 0})},
      {true, true, "a\rb", "a\rb"},
      {false, false, Bytes({IAC, '\r', 'x'}), Bytes({IAC, '\r', 'x'})},
  };
  for (const Case& k : cases) {
    Wire w(k.telnet);
    if (k.binary) w.c.SetOptionState(OptBinary, TWsConnection::osAgreed);
    // The result counts the caller's bytes, not the encoded ones: "a\rb" returns 3 although 4
    // bytes go out.
    EXPECT_EQ(w.Send(k.in), static_cast<int>(k.in.size()));
    EXPECT_EQ(w.sent, k.wire);
  }
}

TEST(WsConnectionSend, KeepsWhatTheSocketRefusedAndTakesNoMoreThanFits) {
  Wire w(true, 16, 0);  // the output buffer holds the 4096-byte reserve only
  w.window = 0;
  const std::string big(5000, 'x');
  // Only 4096 of the 5000 bytes are taken; the caller has to offer the rest again.
  EXPECT_EQ(w.Send(big), 4096);
  EXPECT_EQ(w.c.OutputPending(), 4096u);
  // A doubled IAC is never split: with one byte of room it is refused whole.
  w.window = 1;
  // Flush has to stop after a short write. It sends one byte here and leaves 4095 pending, so
  // exactly one byte is free; if it kept going, the buffer would empty and the IAC below would
  // fit.
  w.c.Flush();
  // Closes the socket again so that the following sends cannot make room by draining the buffer
  // themselves.
  w.window = 0;
  EXPECT_EQ(w.Send(Bytes({IAC})), 0);
  EXPECT_EQ(w.Send("y"), 1);
  w.window = 1 << 20;
  w.c.Flush();
  // The bytes leave in the order they were queued, and the refused IAC has left no trace between
  // them.
  EXPECT_EQ(w.sent, std::string(4096, 'x') + "y");
  EXPECT_EQ(w.c.OutputPending(), 0u);
}

}  // namespace
