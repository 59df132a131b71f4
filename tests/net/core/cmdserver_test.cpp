// The command server: dispatch, replies and responses, over loopback with plain socket clients,
// and the TCP client reading RFC replies from it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/loopback_client.h"
#include "net/core/cmdserver.h"
#include "net/core/exceptions.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

std::string Join(const Lines& lines, const std::string& sep) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? sep : "") + lines[i];
  return s;
}

// Registers a handler and returns it for further settings. A null event is allowed: the handler
// then answers with its normal reply, as NOOP and QUIT do.
TNetCommandHandler* AddHandler(TNetCmdTCPServer& server, const std::string& command, TNetCommandEvent onCommand) {
  TNetCommandHandler* h = server.CommandHandlers().Add();
  h->SetCommand(command);
  h->OnCommand = std::move(onCommand);
  return h;
}

// A small line protocol on the command server.
struct TestCommandServer {
  TNetCmdTCPServer server;
  TestCommandServer() {
    TNetSocketHandle* b = server.Bindings().Add();
    b->SetIP("127.0.0.1");
    AddHandler(server, "ECHO", [](TNetCommand* c) { c->Reply().StoreReply(250, Join(c->Params(), "|")); })
        ->Description() = {"Echoes its parameters."};
    // Line feeds in the stored text split the reply: all lines but the last carry a hyphen after
    // the code, the last a space.
    AddHandler(server, "MULTI", [](TNetCommand* c) { c->Reply().StoreReply(211, "first\nsecond\nthird"); });
    // Response lines follow the normal reply and end with a single dot, so ".dot" goes out as
    // "..dot" to keep it from looking like the end.
    AddHandler(server, "LIST", [](TNetCommand* c) { c->Response() = {"x", ".dot"}; });
    // The exception text becomes a 500 reply, again with one reply line per line of the message.
    AddHandler(server, "FAIL", [](TNetCommand*) { throw ENetException("line one\r\nline two"); });
    AddHandler(server, "NOOP", nullptr)->SetHelpVisible(false);
    // A disabled handler is passed over in matching, so the client sees the same answer as for an
    // unknown command.
    AddHandler(server, "HIDDEN", nullptr)->SetEnabled(false);
    TNetCommandHandler* quit = AddHandler(server, "QUIT", nullptr);
    quit->SetDisconnect(true);
    quit->NormalReply().StoreReply(221, "Bye");
  }
  // Read this after SetActive(true): no port is configured above, so the tests take the number
  // from the activated binding.
  uint16_t Port() { return server.Bindings().Items(0)->Port(); }
};

TEST(CommandServer, RoundTripWithAPlainClient) {
  TestCommandServer t;
  t.server.SetActive(true);
  LoopbackClient c(t.Port());
  EXPECT_EQ(c.ReadLine(), "200 Welcome");

  struct Case {
    std::string send;
    Lines expected;
  };
  // All cases share one connection, so each must list every line of its reply; a missed one would
  // be read as the start of the next answer. "echo  spaced" shows that case is ignored and extra
  // spaces add no parameter, "ECHOX" that a command does not match as a mere prefix.
  const Case cases[] = {
      {"ECHO a b", {"250 a|b"}},
      {"echo  spaced", {"250 spaced"}},
      {"MULTI", {"211-first", "211-second", "211 third"}},
      {"LIST", {"200 Ok", "x", "..dot", "."}},
      {"FAIL", {"500-line one", "500 line two"}},
      {"NOOP", {"200 Ok"}},
      {"HIDDEN", {"400-Unknown Command", "400 HIDDEN"}},
      {"ECHOX", {"400-Unknown Command", "400 ECHOX"}},
  };
  for (const auto& k : cases) {
    ASSERT_TRUE(c.Send(k.send + "\r\n"));
    for (const auto& line : k.expected) EXPECT_EQ(c.ReadLine(), line) << k.send;
  }
  // An empty line gets no answer at all.
  ASSERT_TRUE(c.Send("\r\nNOOP\r\n"));
  // Both lines went out in one send, so an answer to the empty one would arrive here first.
  EXPECT_EQ(c.ReadLine(), "200 Ok");

  ASSERT_TRUE(c.Send("HELP\r\n"));
  Lines help;
  // A close or a time-out also ends the loop, so a missing final dot fails the test instead of
  // hanging it.
  for (std::string l = c.ReadLine(); l != "." && !c.Closed() && !c.TimedOut(); l = c.ReadLine()) help.push_back(l);
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help[0], "100 Help follows");
  EXPECT_NE(std::find(help.begin(), help.end(), "  Echoes its parameters."), help.end());
  // NOOP works but was registered with SetHelpVisible(false), so it must not be listed.
  EXPECT_EQ(std::find(help.begin(), help.end(), "NOOP"), help.end());

  ASSERT_TRUE(c.Send("QUIT\r\n"));
  EXPECT_EQ(c.ReadLine(), "221 Bye");
  EXPECT_TRUE(c.WaitClosed());
  t.server.SetActive(false);
}

TEST(CommandServer, OverlongCommandLineEndsTheConnection) {
  TestCommandServer t;
  // Atomic because the event runs on a server thread while the test thread blocks on its client.
  std::atomic<bool> refused{false};
  t.server.OnException = [&](TNetContext*, const Exception& e) {
    if (dynamic_cast<const ENetReadLnMaxLineLengthExceeded*>(&e) != nullptr) refused = true;
  };
  t.server.SetActive(true);
  LoopbackClient c(t.Port());
  EXPECT_EQ(c.ReadLine(), "200 Welcome");
  // Above the default limit of 16384 characters, which nothing here changes.
  c.Send(std::string(20000, 'A'));  // no line end ever comes
  // Waiting for the close first gives the server time to meet the overlong line before the flag is
  // read.
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_TRUE(refused);
  t.server.SetActive(false);
}

TEST(CommandServer, MaxConnectionReply) {
  TestCommandServer t;
  t.server.SetMaxConnections(1);
  t.server.SetActive(true);
  // Must stay in scope: this connection holds the only slot while the second one is turned away.
  LoopbackClient first(t.Port());
  EXPECT_EQ(first.ReadLine(), "200 Welcome");
  LoopbackClient second(t.Port());
  EXPECT_EQ(second.ReadLine(), "300 Too many connections. Try again later.");
  EXPECT_TRUE(second.WaitClosed());
  first.Send("NOOP\r\n");
  // Refusing the second client leaves the first one's session working.
  EXPECT_EQ(first.ReadLine(), "200 Ok");
  t.server.SetActive(false);
}

TEST(CommandServer, BeforeHandlerEventCanRewriteTheLine) {
  TestCommandServer t;
  // The line is passed by reference and before matching, so the new text is both what gets
  // dispatched and what the error reply quotes.
  t.server.OnBeforeCommandHandler = [](TNetCmdTCPServer*, std::string& line, TNetContext*) {
    if (line == "SECRET") line = "WHATEVER";
  };
  t.server.SetActive(true);
  LoopbackClient c(t.Port());
  c.ReadLine();
  c.Send("SECRET\r\n");
  EXPECT_EQ(c.ReadLine(), "400-Unknown Command");
  EXPECT_EQ(c.ReadLine(), "400 WHATEVER");
  t.server.SetActive(false);
}

TEST(CommandServer, ActivationWithoutHandlersNeedsOnExecuteOnceInitialised) {
  TNetCmdTCPServer server;
  server.Bindings().Add()->SetIP("127.0.0.1");
  server.HelpReply().SetCode("");  // no generated help handler
  EXPECT_NO_THROW(server.SetActive(true));
  server.SetActive(false);
  // The same settings pass on the first activation and are refused on the second, and the refusal
  // leaves the server inactive.
  EXPECT_THROW(server.SetActive(true), ENetTCPNoOnExecute);
  EXPECT_FALSE(server.Active());
}

TEST(CommandHandler, MatchingAndParameters) {
  TNetCmdTCPServer server;
  std::string unparsed;
  Lines params;
  // MatchCommand runs the handler's event itself, so these captures show the parsing result. With
  // a null context no connection is needed, and the server is never activated.
  auto capture = [&](TNetCommand* c) {
    unparsed = c->UnparsedParams();
    params = c->Params();
  };
  TNetCommandHandler* stor = AddHandler(server, "STOR", capture);
  TNetCommandHandler* site = AddHandler(server, "SITE", capture);
  site->SetParamDelimiter(',');
  TNetCommandHandler* x = AddHandler(server, "X", capture);
  // With this delimiter nothing has to separate command and parameters: "XY" matches X and leaves
  // "Y".
  x->SetCmdDelimiter('\0');

  EXPECT_TRUE(stor->MatchCommand("stor  file.jpg", nullptr));
  // The first space ends the command; the second stays in the unparsed text but is dropped from
  // the split parameters.
  EXPECT_EQ(unparsed, " file.jpg");
  EXPECT_EQ(params, (Lines{"file.jpg"}));
  EXPECT_FALSE(stor->MatchCommand("STORE", nullptr));
  EXPECT_TRUE(stor->MatchCommand("STOR", nullptr));
  EXPECT_EQ(unparsed, "");

  EXPECT_TRUE(site->MatchCommand("SITE  a , b,,  ,c ", nullptr));
  // Fields are trimmed. Between b and c lie an empty field and one of two spaces, yet a single
  // empty parameter comes out.
  EXPECT_EQ(params, (Lines{"a", "b", "", "c"}));
  EXPECT_TRUE(site->MatchCommand("SITE    ", nullptr));
  EXPECT_TRUE(params.empty());

  EXPECT_TRUE(x->MatchCommand("XY", nullptr));
  EXPECT_EQ(unparsed, "Y");
}

TEST(TCPClient, ReadsRepliesAndChecksCodes) {
  TestCommandServer t;
  t.server.SetActive(true);

  TNetTCPClient client;
  // The host is checked before the port, so each setting made here uncovers the next error.
  EXPECT_THROW(client.Connect(), ENetHostRequired);
  client.SetHost("127.0.0.1");
  EXPECT_THROW(client.Connect(), ENetPortRequired);
  client.SetPort(t.Port());
  int disconnected = 0;
  client.OnDisconnected = [&](TObject*) { ++disconnected; };
  client.Connect();
  EXPECT_THROW(client.Connect(), ENetAlreadyConnected);
  EXPECT_EQ(client.ReadReplyCode(std::vector<int>{200}), 200);
  // The greeting has to be read before any command is sent, or it would be taken for the reply to
  // that command.
  EXPECT_EQ(client.LastCmdResult().Text(), (Lines{"Welcome"}));

  EXPECT_EQ(client.SendCommand("MULTI", {211}), 211);
  EXPECT_EQ(client.LastCmdResult().Text(), (Lines{"first", "second", "third"}));
  try {
    // NOOP answers 200, which is not among the accepted codes; the exception carries the code
    // received and the reply text with a line end.
    client.SendCommand("NOOP", {250});
    FAIL();
  } catch (const ENetReplyRFCError& e) {
    EXPECT_EQ(e.LastErrorCode(), 200);
    EXPECT_EQ(e.Message(), "Ok\r\n");
  }
  client.Disconnect();
  client.Disconnect();
  // The second Disconnect does nothing, so the event fires once.
  EXPECT_EQ(disconnected, 1);
  EXPECT_FALSE(client.Connected());

  // Connecting again reuses the client.
  client.Connect();
  EXPECT_EQ(client.ReadReplyCode(std::vector<int>{200}), 200);
  client.Disconnect();
  t.server.SetActive(false);

  // Nobody listens any more: refused.
  try {
    client.Connect();
    FAIL();
  } catch (const ENetSocketError& e) {
    // A refused connection is reported under its Winsock number, WSAECONNREFUSED.
    EXPECT_EQ(e.SocketErrorCode(), 10061);
  }
  EXPECT_FALSE(client.Connected());
}

TEST(TCPClient, ReadTimeoutAndGracefulClose) {
  TNetTCPServer server;
  server.Bindings().Add()->SetIP("127.0.0.1");
  // Handles one line per call. For BYE it sends text without a line end and closes, which leaves
  // the client with an incomplete line.
  server.OnExecute = [](TNetContext* c) {
    const std::string line = c->Connection()->IOHandler()->ReadTextLine();
    if (line == "BYE") {
      c->Connection()->IOHandler()->Write(std::string("partial"));
      c->Connection()->Disconnect();
    }
  };
  server.SetActive(true);

  TNetTCPClient client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Bindings().Items(0)->Port());
  client.SetReadTimeout(100);
  client.Connect();
  TNetIOHandler* io = client.IOHandler();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(io->ReadByte(), ENetReadTimeout);
  // The bound sits 10 ms under the time-out to tolerate timer inaccuracy.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
  // The explicit 50 ms replaces the client's 100. Unlike ReadByte, a timed-out line read returns
  // empty text and sets a flag.
  EXPECT_EQ(io->ReadTextLine("\n", 50, -1), "");
  EXPECT_TRUE(io->ReadLnTimedOut());

  io->WriteTextLine("BYE");
  // The unterminated rest is no line: the close is reported, and the bytes stay readable.
  EXPECT_THROW(io->ReadTextLine("\n", -2, -1), ENetConnClosedGracefully);
  EXPECT_TRUE(client.Connected());
  // Taking the text empties the buffer, and only then does the client count as disconnected.
  EXPECT_EQ(io->BufferedText(), "partial");
  EXPECT_FALSE(client.Connected());
  server.SetActive(false);
}

}  // namespace
