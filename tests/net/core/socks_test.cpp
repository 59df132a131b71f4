// Connections through a SOCKS server played by the test on the loopback address: the server
// checks every request byte for byte, answers, and then speaks as the target would.
#include <gtest/gtest.h>

#include "net/core/socks.h"
#include "net/core/tcpconnection.h"
#include "tests/support/scripted_socks_proxy.h"

#include <string>
#include <vector>

namespace {

using Bytes = ScriptedProxy::Bytes;
using Step = ScriptedProxy::Step;
const auto B = ScriptedProxy::Of;

struct ConnectResult {
  std::string error;   // the exception's message, empty when connected
  std::string firstLine;  // what the target said
};

ConnectResult ConnectThrough(TNetSocksInfo& socks, ScriptedProxy& proxy, const std::string& host,
                             std::uint16_t port) {
  ConnectResult r;
  TNetIOHandlerStack io;
  TNetTCPClient client;
  client.SetIOHandler(&io);
  io.SetTransparentProxy(&socks);
  socks.SetHost("127.0.0.1");
  socks.SetPort(proxy.Port());
  client.SetHost(host);
  client.SetPort(port);
  client.SetReadTimeout(5000);
  try {
    client.Connect();
    r.firstLine = io.ReadTextLine();
    client.Disconnect();
  } catch (const Exception& e) {
    r.error = e.Message();
  }
  client.SetIOHandler(nullptr);
  return r;
}

const Bytes kGranted4 = B({0, 90, 0, 0, 0, 0, 0, 0});
const Bytes kMethodNone = B({5, 0});
const Bytes kSuccess5 = B({5, 0, 0, 1, 127, 0, 0, 1, 0x12, 0x34});

TEST(Socks, RequestsAreSentByteForByteAndRepliesConsumedCompletely) {
  struct Case {
    const char* name;
    TSocksVersion version;
    TSocksAuthentication auth;
    std::string host;
    std::uint16_t port;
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
    socks.SetUsername("kim");
    socks.SetPassword("secret");
    const ConnectResult r = ConnectThrough(socks, proxy, c.host, c.port);
    EXPECT_EQ(r.error, "") << c.name;
    EXPECT_EQ(r.firstLine, "target") << c.name;
    EXPECT_EQ(proxy.mismatch, "") << c.name;
  }
}

TEST(Socks, RefusalsAndBrokenRepliesRaiseClearErrors) {
  const Bytes greet = B({5, 1, 0});
  const Bytes request = B({5, 1, 0, 1, 10, 0, 0, 1, 0, 80});
  struct Case {
    TSocksVersion version;
    std::vector<Step> steps;
    std::string error;
  };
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
    ScriptedProxy proxy(c.steps, false);
    TNetSocksInfo socks;
    socks.SetVersion(c.version);
    EXPECT_EQ(ConnectThrough(socks, proxy, "10.0.0.1", 80).error, c.error);
    EXPECT_EQ(proxy.mismatch, "") << c.error;
  }
}

TEST(Socks, WithoutAVersionConnectionsStayDirect) {
  TNetSocksInfo socks;
  EXPECT_EQ(socks.Version(), svNoSocks);
  EXPECT_FALSE(socks.Enabled());
  EXPECT_EQ(socks.Port(), 1080);
  ScriptedProxy target({});  // speaks as the target at once
  TNetSocksInfo unused;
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
  EXPECT_THROW(c.SetChainedProxy(&a), ENetTransparentProxyCircularLink);
  EXPECT_EQ(c.ChainedProxy(), nullptr);
  {
    TNetSocksInfo gone;
    c.SetChainedProxy(&gone);
  }
  EXPECT_EQ(c.ChainedProxy(), nullptr);
}

}  // namespace
