#include "media/http/vs_inet.h"
#include "media/http/vs_auth.h"
#include "platform/base/md5.h"
#include "media/http/vs_url.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base/sysutils.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/tick_clock.h"

#include "tests/support/scripted_http_server.h"
#include "tests/support/pump.h"

namespace {

using Conn = ScriptedHttpServer::Connection;

// Each test starts with an empty pool and host cache, and leaves none behind.
class InetTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClosePool();
    ClearHostCaches();
  }
  void TearDown() override {
    ClosePool();
    ClearHostCaches();
  }
};

struct Result {
  bool ok = false;
  int status = 0;
  std::string body;
};

// One GET through a fresh handle: open, connect, request, status, body, three closes.
Result Get(std::uint16_t port, std::string_view path, std::string_view user = {},
           std::string_view password = {}, std::string_view proxy = {},
           TVsTimeOut profile = vstShort) {
  Result r;
  TInet* h = InetOpen("", proxy);
  EXPECT_NE(h, nullptr);
  SetTimeOutProfile(h, profile);
  if (!proxy.empty()) {
    InetSetOption(h, INET_OPTION_PROXY_USERNAME, "pu");
    InetSetOption(h, INET_OPTION_PROXY_PASSWORD, "pp");
  }
  if (InetConnect(h, "127.0.0.1", port, user, password, INET_SERVICE_HTTP) != nullptr) {
    InetOpenRequest(h, "GET", path);
    if (InetSendRequest(h)) {
      r.ok = InetQueryStatus(h, r.status);
      if (r.ok) {
        char buffer[1000];
        int count = 0;
        while (InetReadData(h, buffer, sizeof buffer, count) && count > 0) r.body.append(buffer, count);
      }
    }
    InetCloseHandle(h);
    InetCloseHandle(h);
  }
  InetCloseHandle(h);
  return r;
}

// Serves every request of a connection with the same answer until the client goes.
ScriptedHttpServer::Script Always(std::string answer) {
  return [answer](Conn& c, int) {
    while (!c.ReadRequest().empty()) c.Send(answer);
  };
}

TEST_F(InetTest, RequestTextAndBodyThatCameWithTheHeader) {
  ScriptedHttpServer server(
      Always("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: Keep-Alive\r\n\r\n\xFF\xD8jpeg\xFF\xD9!!"));
  Result r = Get(server.Port(), "/snap.cgi?x=1");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "\xFF\xD8jpeg\xFF\xD9!!");
  ASSERT_EQ(server.Requests().size(), 1u);
  std::string self;
  std::string nonceLine;
  const std::string req = server.Requests()[0];
  auto cookie = req.find("Cookie: PHPSESSID=");
  ASSERT_NE(cookie, std::string::npos);
  std::string nonce = req.substr(cookie + 18, 32);
  std::string referer = GetHeaderField(req, "Referer");
  const std::string expected =
      "GET /snap.cgi?x=1 HTTP/1.1\r\n"
      "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
      "User-Agent: VSMEDIA\r\n"
      "Referer:" + referer + "\r\n"
      "Accept: */*;q=0.1\r\n"
      "Accept-Encoding: identity\r\n"
      "Accept-Language: ru-RU,ru;q=0.9,en;q=0.8\r\n"
      "Accept-Charset: windows-1251,utf-8;q=0.7,*;q=0.7\r\n"
      "Cookie: PHPSESSID=" + nonce + "\r\n"
      "Connection: Keep-Alive\r\n"
      "Pragma: no-cache\r\n"
      "Cache-Control: no-cache\r\n"
      "Content-Length: 0\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
  EXPECT_EQ(req, expected);
}

TEST_F(InetTest, StatusComesFromTheStatusLine) {
  const std::pair<const char*, int> cases[] = {{"HTTP/1.1 204 No Content\r\n\r\n", 204},
                                               {"HTTP/1.0 502 Bad Gateway\r\n\r\n", 502},
                                               {"HTTP/1.1 404 Not Found (HTTP/1.1 200)\r\n\r\n", 404},
                                               {"garbage 200\r\n\r\n", 0}};
  for (auto [answer, status] : cases) {
    ScriptedHttpServer server(Always(answer));
    Result r = Get(server.Port(), "/");
    EXPECT_EQ(r.status, status) << answer;
  }
  EXPECT_EQ(ParseStatusLine("RTSP/1.0 454 Session Not Found\r\n", "RTSP"), 454);
  EXPECT_EQ(ParseStatusLine("HTTP/1.1 20\r\n", "HTTP"), 0);
}

TEST_F(InetTest, HeaderAndChunkedBodySplitAcrossSegments) {
  ScriptedHttpServer server([](Conn& c, int) {
    if (c.ReadRequest().empty()) return;
    const std::string parts[] = {"HTTP/1.1 200 OK\r\nTransfer-", "Encoding: chunked\r\n",
                                 "\r\n5\r\nhel", "lo\r\n1", "0\r\n0123456789abcdef\r\n0\r\n\r\n"};
    for (const auto& p : parts) {
      c.Send(p);
      PeerPause(30);  // each part in a segment of its own
    }
    c.WaitClosed();
  });
  Result r = Get(server.Port(), "/");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello0123456789abcdef");
}

TEST_F(InetTest, ServerClosingAfterTheHeaderEndsTheBody) {
  ScriptedHttpServer server([](Conn& c, int) {
    if (c.ReadRequest().empty()) return;
    c.Send("HTTP/1.0 200 OK\r\n\r\nabc");
    c.Close();
    c.WaitClosed();
  });
  TInet* h = InetOpen("cam-agent");
  SetTimeOutProfile(h, vstShort);
  ASSERT_NE(InetConnect(h, "127.0.0.1", server.Port(), "", "", INET_SERVICE_HTTP), nullptr);
  InetOpenRequest(h, "GET", "/");
  ASSERT_TRUE(InetSendRequest(h));
  int status = 0;
  ASSERT_TRUE(InetQueryStatus(h, status));
  EXPECT_EQ(h->Version, "HTTP/1.0");
  EXPECT_TRUE(h->CloseAfter);
  char buffer[100];
  int count = -1;
  EXPECT_TRUE(InetReadData(h, buffer, sizeof buffer, count));
  EXPECT_EQ(std::string(buffer, count), "abc");
  EXPECT_TRUE(InetReadData(h, buffer, sizeof buffer, count));
  EXPECT_EQ(count, 0);
  InetCloseHandle(h);
  EXPECT_EQ(h->Socket, VS_NO_SOCKET);  // HTTP/1.0 without keep-alive: dropped
  InetCloseHandle(h);
  InetCloseHandle(h);
}

TEST_F(InetTest, NoAnswerWithinTheReadTimeOutGives504) {
  ScriptedHttpServer server([](Conn& c, int) {
    c.ReadRequest();
    c.WaitClosed();
  });
  Result r = Get(server.Port(), "/");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 504);
}

TEST_F(InetTest, HeaderBeyondTheLimitFailsTheRequest) {
  ScriptedHttpServer server([](Conn& c, int) {
    if (c.ReadRequest().empty()) return;
    c.Send("HTTP/1.1 200 OK\r\n");
    std::string junk = "X-Filler: " + std::string(1000, 'x') + "\r\n";
    for (int i = 0; i < 80; ++i) c.Send(junk);
    c.WaitClosed();
  });
  Result r = Get(server.Port(), "/");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
}

// A camera that wants a login: Basic or Digest; it checks the answer with its own MD5.
ScriptedHttpServer::Script Camera(std::string challenge, std::string password) {
  return [challenge, password](Conn& c, int) {
    for (std::string req; !(req = c.ReadRequest()).empty();) {
      std::string auth = Trim(GetHeaderField(req, "Authorization"));
      bool good = false;
      if (auth.rfind("Basic ", 0) == 0) {
        good = auth == "Basic " + Base64Encode("admin:" + password);
      } else if (auth.rfind("Digest ", 0) == 0) {
        std::string a = auth.substr(7) + "\r\n";
        std::string realm = Unquote(GetListValue(a, "realm"));
        std::string qop = GetListValue(a, "qop");
        std::string algorithm = GetListValue(a, "algorithm");
        std::string expected = DigestResponse(
            Unquote(GetListValue(a, "username")), realm, password, algorithm,
            Unquote(GetListValue(a, "nonce")), GetListValue(a, "nc"),
            Unquote(GetListValue(a, "cnonce")), qop, "GET", Unquote(GetListValue(a, "uri")));
        good = Unquote(GetListValue(a, "response")) == expected;
      }
      if (good) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
      } else {
        c.Send("HTTP/1.1 401 Unauthorized\r\n" + challenge + "\r\nContent-Length: 4\r\n\r\nnope");
      }
    }
  };
}

TEST_F(InetTest, LoginsAnsweredOnceAutomatically) {
  const char* challenges[] = {
      "WWW-Authenticate: Basic realm=\"cam\"",
      "WWW-Authenticate: Digest realm=\"cam\", qop=\"auth\", nonce=\"abc123\"",
      "WWW-Authenticate: Digest realm=\"cam\", nonce=\"abc123\"",
      "WWW-Authenticate: Digest realm=\"cam\", algorithm=MD5-sess, qop=\"auth\", nonce=\"n\"",
      "www-authenticate: digest realm=\"cam\", qop=\"auth,auth-int\", nonce=\"n\"",
  };
  for (const char* challenge : challenges) {
    ScriptedHttpServer server(Camera(challenge, "secret"));
    Result good = Get(server.Port(), "/video.cgi", "admin", "secret");
    EXPECT_TRUE(good.ok) << challenge;
    EXPECT_EQ(good.status, 200) << challenge;
    EXPECT_EQ(good.body, "ok");
    ClosePool();
    ClearHostCaches();
    Result bad = Get(server.Port(), "/video.cgi", "admin", "wrong");
    EXPECT_TRUE(bad.ok) << challenge;
    EXPECT_EQ(bad.status, 401) << challenge;
    auto requests = server.Requests();
    EXPECT_EQ(requests.size(), 4u) << challenge;  // each login tried once more, not again
  }
}

TEST_F(InetTest, RedirectsAreFollowedButNotInCircles) {
  ScriptedHttpServer server([](Conn& c, int) {
    for (std::string req; !(req = c.ReadRequest()).empty();) {
      std::string path = req.substr(4, req.find(' ', 4) - 4);
      if (path == "/a") c.Send("HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0\r\n\r\n");
      else if (path == "/b") c.Send("HTTP/1.1 301 Moved\r\nLocation: /c\r\nContent-Length: 0\r\n\r\n");
      else if (path == "/c") c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nC");
      else if (path == "/loop") c.Send("HTTP/1.1 302 Found\r\nLocation: /loop2\r\nContent-Length: 0\r\n\r\n");
      else if (path == "/loop2") c.Send("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
      else c.Send("HTTP/1.1 307 Again\r\nLocation: " + path + "x\r\nContent-Length: 0\r\n\r\n");
    }
  });
  Result chain = Get(server.Port(), "/a");
  EXPECT_TRUE(chain.ok);
  EXPECT_EQ(chain.status, 200);
  EXPECT_EQ(chain.body, "C");
  Result loop = Get(server.Port(), "/loop");
  EXPECT_TRUE(loop.ok);  // back to the initial place: the 302 reaches the caller
  EXPECT_EQ(loop.status, 302);
  Result endless = Get(server.Port(), "/e");
  EXPECT_FALSE(endless.ok);
}

TEST_F(InetTest, ManyConnectionsHalvesTheHostLimit) {
  ScriptedHttpServer server(Always(
      "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 22\r\n\r\ntoo many connections!!"));
  Result r = Get(server.Port(), "/", {}, {}, {}, vstShort);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(CachedConnectionLimit("127.0.0.1", server.Port()), 3);  // vstShort allows 6
}

// The server accepts on its own thread: waits until it has counted every pooled socket.
int AcceptedPooled(ScriptedHttpServer& server) {
  const int pooled = PooledConnectionCount(true) + PooledConnectionCount(false);
  WaitUntil([&] { return server.Accepted() >= pooled; }, 3000);
  return server.Accepted();
}

TEST_F(InetTest, KeptAliveSocketServesTheNextHandle) {
  ScriptedHttpServer server(Always("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  EXPECT_EQ(Get(server.Port(), "/1").body, "x");
  const int accepted = AcceptedPooled(server);
  EXPECT_GE(accepted, 1);
  EXPECT_EQ(Get(server.Port(), "/2").body, "x");
  EXPECT_EQ(server.Accepted(), accepted);  // no new connection
  EXPECT_GE(PooledConnectionCount(false), 1);
  AgePool(11000);
  SweepPool();
  EXPECT_EQ(PooledConnectionCount(false), 0);
}

// One opening with fan-out 4 connects four sockets: one serves the request, three wait idle in
// the pool for the next handles; the library's 60 s sweep timer closes them once idle for 10 s.
TEST_F(InetTest, FanOutSparesServeLaterHandlesUntilTheSweepTimerClosesThem) {
  ScriptedHttpServer server(Always("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  TInet* h = InetOpen("");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(PoolSweepRunning());  // started with the library, on this (the GUI) thread
  SetTimeOutProfile(h, vstShort);
  h->MaxConnections = 4;  // the fan-out of the opening
  ASSERT_NE(InetConnect(h, "127.0.0.1", server.Port(), "", "", INET_SERVICE_HTTP), nullptr);
  InetOpenRequest(h, "GET", "/");
  ASSERT_TRUE(InetSendRequest(h));
  EXPECT_EQ(PooledConnectionCount(true), 1);
  EXPECT_EQ(PooledConnectionCount(false), 3);
  EXPECT_EQ(AcceptedPooled(server), 4);
  int status = 0;
  EXPECT_TRUE(InetQueryStatus(h, status));
  char body[16];
  int count = 0;
  EXPECT_TRUE(InetReadData(h, body, sizeof body, count));
  InetCloseHandle(h);
  InetCloseHandle(h);
  InetCloseHandle(h);
  EXPECT_EQ(PooledConnectionCount(true), 0);
  EXPECT_EQ(PooledConnectionCount(false), 4);

  // Three more handles take spares: no new connection.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Get(server.Port(), "/again").body, "x");
  EXPECT_EQ(server.Accepted(), 4);

  // The sweep restarted on a clock the test moves: it runs 60 s later, not before.
  UseManualTickClock(true);
  StopPoolSweep();
  EXPECT_FALSE(PoolSweepRunning());
  StartPoolSweep();
  AdvanceTickClock(59000);
  ProcessThreadMessages();
  EXPECT_EQ(PooledConnectionCount(false), 4);
  AdvanceTickClock(1000);
  ProcessThreadMessages();
  UseManualTickClock(false);
  EXPECT_EQ(PooledConnectionCount(false), 0);
  EXPECT_EQ(PooledConnectionCount(true), 0);
}

TEST_F(InetTest, HostLimitRefusesAnotherConnection) {
  ScriptedHttpServer server(Always("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  std::vector<TInet*> open;
  for (int i = 0; i < 6; ++i) {
    TInet* h = InetOpen("");
    SetTimeOutProfile(h, vstShort);  // six connections per host
    h->MaxConnections = 6;
    if (InetConnect(h, "127.0.0.1", server.Port(), "", "", INET_SERVICE_HTTP) == nullptr) {
      InetCloseHandle(h);
      break;
    }
    open.push_back(h);
  }
  EXPECT_GE(open.size(), 1u);
  // The host's limit (8 for a new entry) is reached only when eight are in use; fill it up.
  while (PooledConnectionCount(true) < 8) {
    TInet* h = InetOpen("");
    SetTimeOutProfile(h, vstShort);
    if (InetConnect(h, "127.0.0.1", server.Port(), "", "", INET_SERVICE_HTTP) == nullptr) {
      InetCloseHandle(h);
      break;
    }
    open.push_back(h);
  }
  EXPECT_EQ(PooledConnectionCount(true), 8);
  TInet* refused = InetOpen("");
  SetTimeOutProfile(refused, vstShort);
  const int before = AcceptedPooled(server);
  EXPECT_EQ(InetConnect(refused, "127.0.0.1", server.Port(), "", "", INET_SERVICE_HTTP), nullptr);
  EXPECT_EQ(server.Accepted(), before);
  InetCloseHandle(refused);
  for (TInet* h : open) {
    InetCloseHandle(h);
    InetCloseHandle(h);
  }
}

TEST_F(InetTest, ProxyTunnelAfterProxyLogin) {
  ScriptedHttpServer proxy([](Conn& c, int) {
    std::string req = c.ReadRequest();
    if (req.empty()) return;
    if (req.find("Proxy-Authorization: Basic " + Base64Encode("pu:pp")) == std::string::npos) {
      c.Send("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"px\"\r\n"
             "Content-Length: 0\r\n\r\n");
      req = c.ReadRequest();
    }
    if (req.find("Proxy-Authorization: Basic") == std::string::npos) return;
    c.Send("HTTP/1.1 200 Connection established\r\n\r\n");
    if (c.ReadRequest().empty()) return;
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ncamera");
    c.WaitClosed();
  });
  Result r = Get(9, "/pic.jpg", {}, {}, "127.0.0.1:" + std::to_string(proxy.Port()));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "camera");
  auto requests = proxy.Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0].rfind("CONNECT 127.0.0.1:9 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n", 0), 0u);
  EXPECT_EQ(requests[2].rfind("GET /pic.jpg HTTP/1.1\r\n", 0), 0u);
}

TEST_F(InetTest, LineBreaksInNamesAreRefused) {
  EXPECT_EQ(InetOpen("agent\r\nX: 1"), nullptr);
  TInet* h = InetOpen("");
  EXPECT_EQ(InetConnect(h, "127.0.0.1", 9, "a\r\nb", "", INET_SERVICE_HTTP), nullptr);
  EXPECT_EQ(InetConnect(h, "127.0.0.1\nX", 9, "", "", INET_SERVICE_HTTP), nullptr);
  InetCloseHandle(h);
}

TEST_F(InetTest, UnknownHostFailsWithoutBeingRemembered) {
  EXPECT_EQ(LookupAddress("no-such-host.invalid"), 0u);
  EXPECT_EQ(LookupAddress("127.0.0.1"), 0x0100007Fu);
}

}  // namespace

namespace {

TEST(Sockets, ConnectWithTimeoutAndMessageSize) {
  ScriptedHttpServer server([](Conn& c, int) { c.WaitClosed(500); });
  TVsSocket s = SockCreate(WS_AF_INET, WS_SOCK_STREAM, WS_IPPROTO_TCP);
  ASSERT_NE(s, VS_NO_SOCKET);
  EXPECT_TRUE(ConnectWithTimeout(s, MakeSockAddr(LookupAddress("127.0.0.1"), server.Port()), 1000));
  EXPECT_EQ(SockMaxMessageSize(s, 0), 8192);  // a stream socket cannot tell
  EXPECT_EQ(SockMaxMessageSize(s, 1500), 1500);
  SockClose(s);
  EXPECT_EQ(s, VS_NO_SOCKET);
  // Nobody listens on the port of a closed socket: refused, not connected.
  TVsSocket t = SockCreate(WS_AF_INET, WS_SOCK_STREAM, WS_IPPROTO_TCP);
  std::uint16_t port = 0;
  {
    ScriptedHttpServer gone([](Conn&, int) {});
    port = gone.Port();
  }
  EXPECT_FALSE(ConnectWithTimeout(t, MakeSockAddr(LookupAddress("127.0.0.1"), port), 1000));
  SockClose(t);
}

}  // namespace
