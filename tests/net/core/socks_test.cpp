// Connections through a SOCKS server played by the test on the loopback address: the server
// checks every request byte for byte, answers, and then speaks as the target would.
#include <gtest/gtest.h>

#include "net/core/socks.h"
#include "net/core/tcpconnection.h"
#include "tests/support/scripted_socks_proxy.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = ScriptedProxy::Bytes;
using Step = ScriptedProxy::Step;
// Turns a list of byte values into a Bytes string, which + can then join with plain text such as a
// user name.
const auto B = ScriptedProxy::Of;

struct ConnectResult {
  std::string error;   // the exception's message, empty when connected
  std::string firstLine;  // what the target said
};

// Makes one connection through the scripted proxy and reports the outcome as text, so that the
// tables can compare successes and failures in the same way. An exception from Connect, from
// reading the line or from Disconnect ends up in error instead of leaving the function.
ConnectResult ConnectThrough(TNetSocksInfo& socks, ScriptedProxy& proxy, const std::string& host,
                             std::uint16_t port) {
  ConnectResult r;
  // Declared before the client, so it outlives the client that points to it.
  TNetIOHandlerStack io;
  TNetTCPClient client;
  client.SetIOHandler(&io);
  io.SetTransparentProxy(&socks);
  socks.SetHost("127.0.0.1");
  socks.SetPort(proxy.Port());
  client.SetHost(host);
  client.SetPort(port);
  // Bounds the reads, so a proxy that falls silent gives an error instead of a hanging test.
  client.SetReadTimeout(5000);
  try {
    client.Connect();
    // The target's line follows directly on the proxy's last reply. Reply bytes left unread would
    // stand in front of it and spoil the comparison with "target".
    r.firstLine = io.ReadTextLine();
    client.Disconnect();
  } catch (const Exception& e) {
    r.error = e.Message();
  }
  // Reached after success and failure alike; it takes the local handler out of the client before
  // both are destroyed.
  client.SetIOHandler(nullptr);
  return r;
}

// A SOCKS 4 reply has eight bytes: a zero, the result (90 means granted), two for the port and
// four for the address.
const Bytes kGranted4 = B({0, 90, 0, 0, 0, 0, 0, 0});
// The SOCKS 5 server picks method 0, no authentication, so the connect request follows at once.
const Bytes kMethodNone = B({5, 0});
// Success with an IPv4 bound address: four leading bytes, four of address and two of port, ten in
// all.
const Bytes kSuccess5 = B({5, 0, 0, 1, 127, 0, 0, 1, 0x12, 0x34});

TEST(Socks, RequestsAreSentByteForByteAndRepliesConsumedCompletely) {
  struct Case {
    const char* name;
    TSocksVersion version;
    TSocksAuthentication auth;
    std::string host;
    std::uint16_t port;
    // Each step pairs the bytes expected from the client with the bytes the proxy answers.
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"socks 4 to an address", svSocks4, saNoAuthentication, "10.1.2.3", 8080,
       {{B({4, 1, 0x1F, 0x90, 10, 1, 2, 3}) + "kim" + B({0}), kGranted4}}},
      {"socks 4a to a host name", svSocks4A, saNoAuthentication, "target.example", 21,
       {{B({4, 1, 0, 21, 0, 0, 0, 1}) + "kim" + B({0}) + "target.example" + B({0}), kGranted4}}},
      {"socks 5 to an IPv4 address", svSocks5, saNoAuthentication, "192.168.7.9", 443,
       {{B({5, 1, 0}), kMethodNone}, {B({5, 1, 0, 1, 192, 168, 7, 9, 1, 0xBB}), kSuccess5}}},
      {"socks 5 to an IPv6 address", svSocks5, saNoAuthentication, "2001:db8::1", 80,
       {{B({5, 1, 0}), kMethodNone},
        {B({5, 1, 0, 4, 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}), kSuccess5}}},
      {"socks 5 with a password, to a name, bound address given as a name", svSocks5, saUsernamePassword,
       "host.example", 990,
       {{B({5, 1, 2}), B({5, 2})},
        {B({1, 3}) + "kim" + B({6}) + "secret", B({1, 0})},
        {B({5, 1, 0, 3, 12}) + "host.example" + B({0x03, 0xDE}), B({5, 0, 0, 3, 5}) + "proxy" + B({0, 1})}}},
      {"socks 5 reply with an IPv6 bound address", svSocks5, saNoAuthentication, "1.2.3.4", 7,
       {{B({5, 1, 0}), kMethodNone},
        {B({5, 1, 0, 1, 1, 2, 3, 4, 0, 7}), B({5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9})}}},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(c.steps);
    TNetSocksInfo socks;
    socks.SetVersion(c.version);
    socks.SetAuthentication(c.auth);
    // Set for all cases, though the scripts expect the name just in SOCKS 4, 4a and the password
    // login. With saNoAuthentication, SOCKS 5 must offer method 0 alone, even when a name and
    // password are there.
    socks.SetUsername("kim");
    socks.SetPassword("secret");
    const ConnectResult r = ConnectThrough(socks, proxy, c.host, c.port);
    EXPECT_EQ(r.error, "") << c.name;
    EXPECT_EQ(r.firstLine, "target") << c.name;
    EXPECT_EQ(proxy.mismatch, "") << c.name;
  }
}

TEST(Socks, RefusalsAndBrokenRepliesRaiseClearErrors) {
  // SOCKS 5 greeting that offers one method, number 0.
  const Bytes greet = B({5, 1, 0});
  const Bytes request = B({5, 1, 0, 1, 10, 0, 0, 1, 0, 80});
  struct Case {
    TSocksVersion version;
    std::vector<Step> steps;
    std::string error;
  };
  // Result codes that refuse the request have their own messages: 5, 2 and 0xFF for SOCKS 5, 91
  // for SOCKS 4. Replies that cannot be used share one message, whether they are cut short (5 of
  // 10 bytes, 1 of 2, 3 of 8) or carry the unknown address type 9.
  const Case cases[] = {
      {svSocks5, {{greet, B({5, 0xFF})}}, "Invalid socks authentication method."},
      {svSocks5, {{greet, kMethodNone}, {request, B({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}, "Connection refused."},
      {svSocks5, {{greet, kMethodNone}, {request, B({5, 2, 0, 1, 0, 0, 0, 0, 0, 0})}},
       "Connection not allowed by ruleset."},
      {svSocks5, {{greet, kMethodNone}, {request, B({5, 0, 0, 1, 127})}}, "Socks server did not respond."},
      {svSocks5, {{greet, kMethodNone}, {request, B({5, 0, 0, 9, 1, 2, 3, 4, 5, 6})}},
       "Socks server did not respond."},
      {svSocks5, {{greet, B({5})}}, "Socks server did not respond."},
      {svSocks4, {{B({4, 1, 0, 80, 10, 0, 0, 1, 0}), B({0, 91, 0, 0, 0, 0, 0, 0})}}, "Request rejected or failed."},
      {svSocks4, {{B({4, 1, 0, 80, 10, 0, 0, 1, 0}), B({0, 90, 0})}}, "Socks server did not respond."},
  };
  for (const Case& c : cases) {
    // Tables of failing cases pass false here; those that go on to read the target's line leave
    // the argument out.
    ScriptedProxy proxy(c.steps, false);
    TNetSocksInfo socks;
    // No user name is set, so the SOCKS 4 request ends with the lone zero byte that closes an
    // empty name.
    socks.SetVersion(c.version);
    EXPECT_EQ(ConnectThrough(socks, proxy, "10.0.0.1", 80).error, c.error);
    EXPECT_EQ(proxy.mismatch, "") << c.error;
  }
}

// A port bound on the proxy: the first reply tells where it listens (the binding's local
// address), the second one, later, who connected (the peer); then the peer speaks.
TEST(Socks, BindAndListenThroughTheProxy) {
  struct Case {
    const char* name;
    TSocksVersion version;
    std::vector<Step> steps;
  };
  const Bytes bound4 = B({0, 90, 0x1F, 0x90, 127, 0, 0, 1}), peer4 = B({0, 90, 0x30, 0x39, 10, 1, 2, 3});
  // A step with an empty request expects nothing from the client, and its third value delays the
  // answer by 700 ms. The last case sends both replies together, so the bind must take exactly its
  // own ten bytes and leave the rest for Listen.
  const Case cases[] = {
      {"socks 4", svSocks4,
       {{B({4, 2, 0, 0, 0, 0, 0, 0}) + "kim" + B({0}), bound4}, {"", peer4, 700}}},
      {"socks 4a", svSocks4A,
       {{B({4, 2, 0, 0, 0, 0, 0, 1}) + "kim" + B({0}) + "0.0.0.0" + B({0}), bound4}, {"", peer4, 700}}},
      {"socks 5", svSocks5,
       {{B({5, 1, 0}), kMethodNone},
        {B({5, 2, 0, 1, 0, 0, 0, 0, 0, 0}), B({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90})},
        {"", B({5, 0, 0, 1, 10, 1, 2, 3, 0x30, 0x39}), 700}}},
      {"socks 5, both replies in one piece", svSocks5,
       {{B({5, 1, 0}), kMethodNone},
        {B({5, 2, 0, 1, 0, 0, 0, 0, 0, 0}),
         B({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}) + B({5, 0, 0, 1, 10, 1, 2, 3, 0x30, 0x39})}}},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(c.steps);
    TNetSocksInfo socks;
    socks.SetVersion(c.version);
    socks.SetUsername("kim");
    socks.SetHost("127.0.0.1");
    socks.SetPort(proxy.Port());
    TNetIOHandlerStack io;
    io.SetTransparentProxy(&socks);
    io.SetReadTimeout(5000);
    try {
      // Port 0 leaves the choice to the proxy. The binding then shows the address from the reply,
      // not one of a local socket.
      socks.BindToAddress(&io, 0);
      EXPECT_EQ(io.TransparentProxy(), &socks) << c.name;
      EXPECT_EQ(io.Binding()->IP(), "127.0.0.1") << c.name;
      EXPECT_EQ(io.Binding()->Port(), 8080) << c.name;
      // Nothing yet: false, and nothing consumed; later the second reply arrives.
      const bool delayed = c.steps.back().delayMs > 0;
      // With a timeout of 0 the delayed reply cannot be there yet. In the one-piece case it has
      // already come, so the same call succeeds and no second one is made.
      EXPECT_EQ(socks.Listen(&io, 0), !delayed) << c.name;
      if (delayed) {
        EXPECT_TRUE(socks.Listen(&io, 5000)) << c.name;
      }
      EXPECT_EQ(io.Binding()->PeerIP(), "10.1.2.3") << c.name;
      EXPECT_EQ(io.Binding()->PeerPort(), 12345) << c.name;
      // The peer's first line comes right behind the second reply, so Listen must not swallow any
      // of it.
      EXPECT_EQ(io.ReadTextLine(), "target") << c.name;
    } catch (const Exception& e) {
      // Caught inside the loop, so a failing case is reported by name and the remaining ones still
      // run.
      ADD_FAILURE() << c.name << ": " << e.Message();
    }
    io.Close();
    EXPECT_EQ(proxy.mismatch, "") << c.name;
  }
}

TEST(Socks, RefusedOrBrokenBindsRaise) {
  const Bytes bind4 = B({4, 2, 0, 0, 0, 0, 0, 0, 0});
  const Bytes bind5 = B({5, 2, 0, 1, 0, 0, 0, 0, 0, 0});
  const Bytes bound5 = B({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});
  struct Case {
    TSocksVersion version;
    std::vector<Step> steps;
    std::string error;
  };
  // The first three cases fail in BindToAddress: refused with 91, cut after three bytes, and
  // command not supported with 7. The other three bind properly and fail in Listen. In the very
  // last one the script simply ends, and the missing second reply gives the same message as a
  // broken one.
  const Case cases[] = {
      {svSocks4, {{bind4, B({0, 91, 0, 0, 0, 0, 0, 0})}}, "Request rejected or failed."},
      {svSocks4, {{bind4, B({0, 90, 0x1F})}}, "Socks server did not respond."},
      {svSocks5, {{B({5, 1, 0}), kMethodNone}, {bind5, B({5, 7, 0, 1, 0, 0, 0, 0, 0, 0})}}, "Command not supported."},
      // The second reply refuses, or the proxy goes away before it.
      {svSocks4, {{bind4, B({0, 90, 0x1F, 0x90, 127, 0, 0, 1})}, {"", B({0, 91, 0, 0, 0, 0, 0, 0})}},
       "Request rejected or failed."},
      {svSocks5, {{B({5, 1, 0}), kMethodNone}, {bind5, bound5}, {"", B({5, 0, 0, 9, 1})}},
       "Socks server did not respond."},
      {svSocks5, {{B({5, 1, 0}), kMethodNone}, {bind5, bound5}}, "Socks server did not respond."},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(c.steps, false);
    TNetSocksInfo socks;
    socks.SetVersion(c.version);
    socks.SetHost("127.0.0.1");
    socks.SetPort(proxy.Port());
    TNetIOHandlerStack io;
    io.SetReadTimeout(5000);
    std::string error;
    try {
      // Both calls share one try block: a failed bind skips Listen, and error keeps the message of
      // whichever call raised. If neither does, error stays empty and the comparison fails.
      socks.BindToAddress(&io, 0);
      socks.Listen(&io, 5000);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error);
    io.Close();
  }
}

// The UDP relay of a SOCKS 5 proxy: the association runs over TCP, then every datagram goes to
// the relay with the SOCKS header in front; answers are taken apart again.
TEST(Socks, DatagramsThroughTheUdpRelay) {
  const int relay = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(relay, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The socket was bound to port 0, so the port the system chose has to be read back.
  socklen_t len = sizeof a;
  ::getsockname(relay, reinterpret_cast<sockaddr*>(&a), &len);
  // The script below sends this port as two bytes, high byte first; 8080, for example, would go
  // out as 31 and 144.
  const int relayPort = ntohs(a.sin_port);

  // The association's reply names 0.0.0.0: the relay is on the proxy's own address.
  ScriptedProxy proxy({{B({5, 1, 0}), kMethodNone},
                       {B({5, 3, 0, 1, 0, 0, 0, 0, 0, 0}),
                        B({5, 0, 0, 1, 0, 0, 0, 0, relayPort >> 8, relayPort & 255})}});
  TNetSocksInfo socks;
  socks.SetVersion(svSocks5);
  socks.SetHost("127.0.0.1");
  socks.SetPort(proxy.Port());
  TNetSocketHandle udp;
  udp.AllocateSocket(2 /* datagram */);
  socks.OpenUDPRelay(&udp, "", 0, Net_IPv4);
  EXPECT_EQ(udp.PeerIP(), "127.0.0.1");
  EXPECT_EQ(udp.PeerPort(), relayPort);

  // The target goes into the header in front of the data; the datagram itself is sent to the
  // relay.
  socks.SendToUDP(&udp, "10.0.0.9", 53, Net_IPv4, TNetBytes{'p', 'i', 'n', 'g'});
  char got[64];
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  pollfd p{relay, POLLIN, 0};
  // Waits with a limit, because recvfrom would block for good on a datagram that never came.
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  // Keeps the sender's address, which the answers below are sent to.
  const ssize_t n = ::recvfrom(relay, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
  EXPECT_EQ(Bytes(got, static_cast<size_t>(std::max<ssize_t>(n, 0))), B({0, 0, 0, 1, 10, 0, 0, 9, 0, 53}) + "ping");

  const auto answer = [&](const Bytes& datagram) {
    ::sendto(relay, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
  };
  struct Case {
    Bytes datagram;
    int length;
    std::string data, peer;
    std::uint16_t port;
  };
  // The first answer names its sender by host name, type 3 with length 4. The second carries 20
  // bytes of data, of which the 8-byte buffer takes "a much l". Datagrams with an incomplete
  // header give length 0, an empty peer and port 0.
  const Case cases[] = {
      {B({0, 0, 0, 3, 4}) + "name" + B({0, 7}) + "pong", 4, "pong", "name", 7},
      // Longer than the buffer: cut, never written past it.
      {B({0, 0, 0, 1, 10, 0, 0, 9, 0, 53}) + "a much longer answer", 8, "a much l", "10.0.0.9", 53},
      {B({0, 0, 0, 1, 10, 0}), 0, "", "", 0},  // header cut short
      {B({0, 0, 0}), 0, "", "", 0},
  };
  for (const Case& c : cases) {
    answer(c.datagram);
    TNetBytes buffer(8, 0);
    // The outputs start with values no case expects, so one that is left untouched shows up.
    std::string peer = "x";
    std::uint16_t port = 1;
    TNetIPVersion version = Net_IPv6;
    const int length = socks.RecvFromUDP(&udp, buffer, 5000, peer, port, version);
    EXPECT_EQ(length, c.length) << c.peer;
    // The max keeps the end of the range from falling before its start if the length is negative.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + std::max(length, 0)), c.data);
    EXPECT_EQ(peer, c.peer);
    EXPECT_EQ(port, c.port);
  }
  TNetBytes buffer(8, 0);
  std::string peer = "x";
  std::uint16_t port = 1;
  TNetIPVersion version = Net_IPv6;
  // A timeout is no error: the call returns 0 and resets the outputs, so the peer is empty and the
  // version is back at IPv4.
  EXPECT_EQ(socks.RecvFromUDP(&udp, buffer, 50, peer, port, version), 0);  // nothing came
  EXPECT_EQ(peer, "");
  EXPECT_EQ(version, Net_IPv4);
  socks.ReleaseUDPRelay(&udp);  // the proxy sees the association end
  udp.CloseSocket();
  ::close(relay);

  TNetSocksInfo four;
  four.SetVersion(svSocks4);
  // No proxy host is set and the socket is already closed, so this exception can come from the
  // version alone.
  EXPECT_THROW(four.OpenUDPRelay(&udp, "", 0, Net_IPv4), ENetSocksUDPNotSupportedBySOCKSVersion);
}

TEST(Socks, WithoutAVersionConnectionsStayDirect) {
  TNetSocksInfo socks;
  EXPECT_EQ(socks.Version(), svNoSocks);
  EXPECT_FALSE(socks.Enabled());
  EXPECT_EQ(socks.Port(), 1080);
  ScriptedProxy target({});  // speaks as the target at once
  TNetSocksInfo unused;
  // The address lies in a block reserved for documentation. The version stays svNoSocks, so the
  // handler must ignore this proxy and connect to the target directly.
  unused.SetHost("192.0.2.1");  // would never answer
  TNetIOHandlerStack io;
  TNetTCPClient client;
  client.SetIOHandler(&io);
  io.SetTransparentProxy(&unused);
  client.SetHost("127.0.0.1");
  client.SetPort(target.Port());
  client.SetReadTimeout(5000);
  client.Connect();
  EXPECT_EQ(io.ReadTextLine(), "target");
  client.Disconnect();
  client.SetIOHandler(nullptr);
}

TEST(Socks, ChainsMayNotCircle) {
  TNetSocksInfo a, b, c;
  a.SetChainedProxy(&b);
  b.SetChainedProxy(&c);
  // The chain runs from a to b to c, and linking c to a would close the ring. The refused link is
  // not kept, so c still has no next proxy.
  EXPECT_THROW(c.SetChainedProxy(&a), ENetTransparentProxyCircularLink);
  EXPECT_EQ(c.ChainedProxy(), nullptr);
  {
    // Destroyed at the end of the block while c is still linked to it. The link has to be cleared
    // then, or c would keep a dangling pointer.
    TNetSocksInfo gone;
    c.SetChainedProxy(&gone);
  }
  EXPECT_EQ(c.ChainedProxy(), nullptr);
}

}  // namespace
