// The I/O handler's reading and writing rules over an in-memory transport.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

#include "net/core/exceptions.h"
#include "net/core/iohandler.h"
#include "tests/support/pump.h"

namespace {

TNetBytes Bytes(const std::string& s) { return TNetBytes(s.begin(), s.end()); }

// A transport fed by the test: chunks arrive in order; after them the peer may close.
class MemoryIOHandler : public TNetIOHandler {
public:
  // Opened at once, so tests can read and write without a connect step.
  MemoryIOHandler() { Open(); }
  ~MemoryIOHandler() override { source_ = false; }

  // Each chunk is handed out by a receive of its own, which lets a test place a packet boundary
  // anywhere.
  void Feed(const std::string& s) { chunks_.push_back(Bytes(s)); }
  // Queued chunks are still delivered first; the close shows up as a receive of 0 bytes after the
  // last of them.
  void PeerCloses() { peerClosed_ = true; }
  // Unlike PeerCloses, this takes the transport away at once, without a receive that reports it.
  void DropTransport() { source_ = false; }

  std::string sent;
  // Counts writes to the transport, so tests can tell batched output from separate sends.
  int sendCalls = 0;
  int receives = 0;
  int waits = 0;

  bool WaitReadable(int ms) override {
    ++waits;
    // A closed peer counts as readable, as on a socket; otherwise the reader would wait for its
    // time-out and never receive the 0 that reports the close.
    if (!chunks_.empty() || peerClosed_) return true;
    if (ms > 0) PeerPause(ms);  // a silent peer: the wait runs out
    return false;
  }
  // Unread input keeps the handler connected even after the transport is gone, so callers looping
  // on Connected still get the last bytes.
  bool Connected() override { return (source_ && TNetIOHandler::Connected()) || InputBuffer()->Size() > 0; }
  void Close() override {
    source_ = false;
    TNetIOHandler::Close();
  }
  // Reports whether the transport is gone, closing it first if a graceful close was noted. With
  // raise set it throws only when the buffer is empty or ignoreBuffer is given, so data already
  // received can still be read.
  bool CheckForDisconnect(bool raise, bool ignoreBuffer) override {
    bool gone;
    if (ClosedGracefully()) {
      if (source_) Close();
      gone = true;
    } else {
      gone = !source_;
    }
    if (gone && raise && (InputBuffer()->Size() == 0 || ignoreBuffer)) throw ENetConnClosedGracefully();
    return gone;
  }

protected:
  int ReadDataFromSource(TNetBytes& buffer) override {
    ++receives;
    if (chunks_.empty()) return 0;  // the peer closed
    TNetBytes c = chunks_.front();
    chunks_.pop_front();
    // A chunk larger than the receive buffer is cut and its rest goes back to the front, which
    // keeps the byte order. 250 bytes read into a buffer of 100 arrive as 100, 100 and 50.
    if (c.size() > buffer.size()) {
      chunks_.push_front(TNetBytes(c.begin() + static_cast<long>(buffer.size()), c.end()));
      c.resize(buffer.size());
    }
    std::copy(c.begin(), c.end(), buffer.begin());
    return static_cast<int>(c.size());
  }
  int WriteDataToTarget(const TNetBytes& buffer, int offset, int length) override {
    ++sendCalls;
    sent.append(buffer.begin() + offset, buffer.begin() + offset + length);
    // Reports the full length as written, so partial sends are not simulated here.
    return length;
  }
  bool SourceIsAvailable() override { return source_; }
  int CheckForError(int result) override { return result; }
  void RaiseForErrorCode(int code) override { throw ENetSocketError(code, "socket error"); }

private:
  std::deque<TNetBytes> chunks_;
  bool peerClosed_ = false;
  bool source_ = true;
};

TEST(IOHandler, LineTerminators) {
  struct Case {
    std::string input;
    std::string terminator;
    std::string expected;
  };
  // One CR before the line feed is dropped with it, so "abc\r\r\n" keeps its first CR. With "|" as
  // terminator, a CR in front of it is ordinary text.
  const Case cases[] = {
      {"abc\r\n", "", "abc"},     {"abc\n", "", "abc"},       {"abc\r\r\n", "", "abc\r"},
      {"ab\r|x", "|", "ab\r"},    {"\r\n", "", ""},           {"one\r\ntwo", "\r\n", "one"},
  };
  for (const auto& c : cases) {
    // A new handler per case, since some inputs leave bytes such as "two" in the buffer.
    MemoryIOHandler h;
    h.Feed(c.input);
    EXPECT_EQ(h.ReadTextLine(c.terminator, -1, -1), c.expected) << c.input;
  }
}

TEST(IOHandler, LinesArriveInPiecesAndAcrossChunks) {
  MemoryIOHandler h;
  h.Feed("US");
  // The CR arrives one chunk before its LF and must still be removed from the line.
  h.Feed("ER bob\r");
  h.Feed("\nPASS x\r\nNO");
  EXPECT_EQ(h.ReadTextLine(), "USER bob");
  EXPECT_EQ(h.ReadTextLine(), "PASS x");
  // The unfinished "NO" stays buffered for a later read.
  EXPECT_EQ(h.InputBuffer()->Size(), 2);
}

TEST(IOHandler, PeerCloseIsReportedOnceNothingCompleteRemains) {
  MemoryIOHandler h;
  h.Feed("abc\ndef");
  h.PeerCloses();
  EXPECT_EQ(h.ReadTextLine(), "abc");
  // "def" has no line end, so the reader asks for more, meets the close and throws without
  // consuming it.
  EXPECT_THROW(h.ReadTextLine(), ENetConnClosedGracefully);
  EXPECT_EQ(h.InputBuffer()->Size(), 3);  // "def" stays
  // Still connected while unread bytes remain.
  EXPECT_TRUE(h.Connected());
  EXPECT_EQ(h.BufferedText(), "def");
  EXPECT_FALSE(h.Connected());
}

TEST(IOHandler, MaxLineLength) {
  // Exactly the default limit, which is still accepted; the next block adds one character and is
  // refused.
  const std::string longest(16384, 'a');
  {
    MemoryIOHandler h;
    h.Feed(longest + "\n");
    EXPECT_EQ(h.ReadTextLine(), longest);
  }
  {
    MemoryIOHandler h;
    h.Feed(longest + "b\n");
    try {
      h.ReadTextLine();
      FAIL();
    } catch (const ENetReadLnMaxLineLengthExceeded& e) {
      EXPECT_EQ(e.Message(), "Max line length exceeded.");
    }
  }
  {
    MemoryIOHandler h;
    h.SetMaxLineAction(maSplit);
    h.Feed(longest + "bc\n");
    // Split mode returns the first 16384 characters as a line and sets ReadLnSplit; the remaining
    // "bc" comes next with the flag cleared.
    EXPECT_EQ(h.ReadTextLine(), longest);
    EXPECT_TRUE(h.ReadLnSplit());
    EXPECT_EQ(h.ReadTextLine(), "bc");
    EXPECT_FALSE(h.ReadLnSplit());
  }
  {
    // Too long without any line feed: refused at once, without waiting for more data.
    MemoryIOHandler h;
    h.Feed(longest + "b");
    EXPECT_THROW(h.ReadTextLine(), ENetReadLnMaxLineLengthExceeded);
    // The 16385 bytes must arrive in one receive, so this also relies on the default receive
    // buffer being at least that large.
    EXPECT_EQ(h.receives, 1);
  }
  {
    // A peer streaming without line ends is cut off near the limit, not buffered without bound.
    MemoryIOHandler h;
    h.SetMaxLineLength(1000);
    h.SetRecvBufferSize(100);
    for (int i = 0; i < 1000; ++i) h.Feed(std::string(100, 'x'));
    EXPECT_THROW(h.ReadTextLine(), ENetReadLnMaxLineLengthExceeded);
    // The length is checked between receives of 100 bytes: 1000 buffered bytes are still within
    // the limit, the next receive makes 1100 and ends the read.
    EXPECT_LE(h.InputBuffer()->Size(), 1100);
  }
}

TEST(IOHandler, TimeOuts) {
  MemoryIOHandler h;
  // With nothing buffered and no waiting allowed, the result is empty text; only the flag tells it
  // from a blank line.
  EXPECT_EQ(h.ReadTextLine("\n", 0, -1), "");
  EXPECT_TRUE(h.ReadLnTimedOut());

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(h.ReadTextLine("\n", 50, -1), "");
  EXPECT_TRUE(h.ReadLnTimedOut());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  // -1 takes ReadTimeout; the waiting reader turns a timed-out line into an exception.
  h.SetReadTimeout(20);
  try {
    h.ReadTextLineWaiting();
    FAIL();
  } catch (const ENetReadTimeout& e) {
    EXPECT_EQ(e.Message(), "Read timed out.");
  }
  EXPECT_THROW(h.ReadByte(), ENetReadTimeout);

  // A time-out of 0 does not wait: what one receive brings stays buffered for the next call.
  h.Feed("x\n");
  EXPECT_EQ(h.ReadTextLine("\n", 0, -1), "");
  EXPECT_EQ(h.ReadTextLine("\n", 0, -1), "x");
  // A successful read clears the flag left by the previous call.
  EXPECT_FALSE(h.ReadLnTimedOut());
}

TEST(IOHandler, ReadTextLineWaitingSkipsBlankLines) {
  MemoryIOHandler h;
  h.Feed("\r\n  \r\n\t\r\n  220 ready  \r\n");
  // Lines of nothing but blanks are skipped, and the line returned is trimmed.
  EXPECT_EQ(h.ReadTextLineWaiting(), "220 ready");
  h.Feed("\r\n\r\n\r\nlate\r\n");
  // The three blank lines use up the three attempts, so "late" is never reached.
  EXPECT_THROW(h.ReadTextLineWaiting(3), ENetReadLnWaitMaxAttemptsExceeded);
}

TEST(IOHandler, ReadsIntegersAndBytes) {
  MemoryIOHandler h;
  // The explicit length is needed because the text contains zero bytes; without it the string
  // would end at the first one.
  h.Feed(std::string("\x00\x00\x01\x02", 4));
  h.Feed(std::string("\x02\x01\x00\x00", 4));
  h.Feed(std::string("\x00\x00\x00\x00\x00\x00\x01\x00", 8));
  h.Feed("\x7Fxyz");
  EXPECT_EQ(h.ReadLongInt(), 258);
  // False selects little-endian order: 02 01 00 00 is 2 + 1 * 256 = 258, the same value as the
  // big-endian bytes before it.
  EXPECT_EQ(h.ReadLongInt(false), 258);
  EXPECT_EQ(h.ReadInt64Value(), 256);
  EXPECT_EQ(h.ReadByte(), 0x7F);
  TNetBytes b;
  h.ReadByteArray(b, 2);
  EXPECT_EQ(b, Bytes("xy"));
  h.PeerCloses();
  EXPECT_THROW(h.ReadLongInt(), ENetConnClosedGracefully);  // only one byte left
}

TEST(IOHandler, WritesAndWriteBuffering) {
  MemoryIOHandler h;
  h.WriteReplyLine(".hidden");
  h.WriteReplyLine("plain");
  // A leading dot is doubled so that the receiver cannot mistake the line for the end marker.
  EXPECT_EQ(h.sent, "..hidden\r\nplain\r\n");

  h.sent.clear();
  h.sendCalls = 0;
  h.WriteStrings({"a", "b", "c"}, true);
  // The count, 3 as a big-endian 32-bit number, and all the lines leave in a single send.
  EXPECT_EQ(h.sendCalls, 1);
  EXPECT_EQ(h.sent, std::string("\x00\x00\x00\x03", 4) + "a\r\nb\r\nc\r\n");

  h.sent.clear();
  h.WriteInt32(1);
  h.WriteInt32(1, false);
  h.WriteInt16(0x0102);
  EXPECT_EQ(h.sent, std::string("\x00\x00\x00\x01\x01\x00\x00\x00\x01\x02", 10));

  h.sent.clear();
  h.sendCalls = 0;
  h.OpenWriteBuffer(4);
  h.Write(Bytes("0123456789"));
  // With a threshold of 4, ten bytes go out as two full blocks; "89" waits until CloseWriteBuffer
  // flushes it.
  EXPECT_EQ(h.sendCalls, 2);
  EXPECT_EQ(h.sent, "01234567");
  h.CloseWriteBuffer();
  EXPECT_EQ(h.sent, "0123456789");
  EXPECT_FALSE(h.WriteBufferingActive());

  // Nothing to send: not even the connection is checked.
  h.DropTransport();
  h.sendCalls = 0;
  EXPECT_NO_THROW(h.Write(std::string()));
  EXPECT_NO_THROW(h.Write(Bytes("abc"), 0));
  EXPECT_EQ(h.sendCalls, 0);
  // A single byte is enough to bring the connection check back.
  EXPECT_THROW(h.Write(std::string("x")), ENetConnClosedGracefully);
}

TEST(IOHandler, ReadIntoStreamWithSizePrefixAndReadProgress) {
  MemoryIOHandler h;
  std::vector<int64_t> progress;
  h.OnWork = [&](TObject*, TWorkMode mode, int64_t count) {
    if (mode == wmRead) progress.push_back(count);
  };
  h.Feed(std::string("\x00\x00\x00\x05he", 6));
  h.Feed("llo!");
  TMemoryStream stream;
  // No size is given, so the length comes from the four bytes in front of the data. It says 5,
  // which spans both chunks and leaves "!" in the buffer.
  h.ReadIntoStream(&stream, -1, false);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "hello");
  EXPECT_EQ(h.InputBuffer()->Size(), 1);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 5);  // consumed bytes, not received ones

  MemoryIOHandler all;
  all.Feed("rest of ");
  all.Feed("the data");
  all.PeerCloses();
  TMemoryStream s2;
  // In this mode the peer's close marks the end of the data and is not raised as an error.
  all.ReadIntoStream(&s2, -1, true);
  EXPECT_EQ(std::string(s2.Bytes().begin(), s2.Bytes().end()), "rest of the data");
}

TEST(IOHandler, CaptureUntilDelimiterWithDotTransparency) {
  MemoryIOHandler h;
  h.Feed("one\r\n..dots\r\ntwo\r\n.\r\nafter\r\n");
  std::vector<std::string> lines;
  int count = 0;
  h.Capture(lines, count);
  // The lone dot ends the capture and is consumed but not counted; "..dots" loses its extra dot.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", ".dots", "two"}));
  EXPECT_EQ(h.ReadTextLine(), "after");
}

TEST(IOHandler, InterceptSeesBytesBothWays) {
  TNetConnectionIntercept outer, inner;
  std::string order;
  outer.OnSend = [&](TNetConnectionIntercept*, TNetBytes& b) {
    order += "outer-send ";
    for (auto& c : b) c = static_cast<uint8_t>(std::toupper(c));
  };
  inner.OnSend = [&](TNetConnectionIntercept*, TNetBytes&) { order += "inner-send "; };
  outer.OnReceive = [&](TNetConnectionIntercept*, TNetBytes&) { order += "outer-recv "; };
  inner.OnReceive = [&](TNetConnectionIntercept*, TNetBytes& b) {
    order += "inner-recv ";
    // An intercept may change the length of the data; the added byte ends up in the input buffer
    // like a received one.
    b.push_back('!');
  };
  outer.SetIntercept(&inner);
  // Linking back would make the chain endless, so it is refused and the first link stays in use.
  EXPECT_THROW(inner.SetIntercept(&outer), ENetInterceptCircularLink);

  MemoryIOHandler h;
  h.SetIntercept(&outer);
  h.Write(std::string("hi"));
  EXPECT_EQ(h.sent, "HI");
  h.Feed("x");
  h.ReceiveSome();
  EXPECT_EQ(h.BufferedText(), "x!");
  // Outgoing data passes the chain from outer to inner, incoming data the other way round, so each
  // intercept undoes its layer in the right order.
  EXPECT_EQ(order, "outer-send inner-send inner-recv outer-recv ");
  h.SetIntercept(nullptr);
}

}  // namespace
