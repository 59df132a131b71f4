#include "media/http/vs_auth.h"
#include "media/http/vs_url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

TEST(DigestResponse, MatchesTheReferenceExample) {
  EXPECT_EQ(DigestResponse("Mufasa", "testrealm@host.com", "Circle Of Life", "", "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                           "00000001", "0a4f113b", "auth", "GET", "/dir/index.html"),
            "6629fae49393a05397450978507c4ef1");
}

// The name="value" pairs of an authorization line.
std::map<std::string, std::string> Params(const std::string& line, std::string prefix) {
  EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
  std::map<std::string, std::string> out;
  std::string rest = line.substr(prefix.size());
  std::size_t p = 0;
  while (p < rest.size()) {
    auto eq = rest.find('=', p);
    std::string name = rest.substr(p, eq - p);
    std::size_t end;
    std::string value;
    if (rest[eq + 1] == '"') {
      end = rest.find('"', eq + 2);
      value = rest.substr(eq + 2, end - eq - 2);
      ++end;
    } else {
      end = rest.find(',', eq);
      if (end == std::string::npos) end = rest.size();
      value = rest.substr(eq + 1, end - eq - 1);
    }
    out[name] = value;
    p = end + 2;
  }
  return out;
}

struct DigestCase {
  const char* challenge;
  const char* qopSent;  // "" when the line must carry none
  const char* algorithm;
};

TEST(Authorization, DigestLinesAnswerTheChallenge) {
  const DigestCase cases[] = {
      {"WWW-Authenticate: Digest realm=\"cam\", qop=\"auth\", nonce=\"n1\"\r\n", "auth", "MD5"},
      {"www-authenticate: digest realm=\"cam\", nonce=\"n1\"\r\n", "", "MD5"},
      {"WWW-Authenticate: Digest realm=\"cam\", algorithm=MD5-sess, qop=\"auth\", nonce=\"n1\"\r\n",
       "auth", "MD5-sess"},
      {"WWW-Authenticate: Digest realm=\"cam, gate\", qop=\"auth,auth-int\", nonce=\"n1\", "
       "opaque=\"op\"\r\n",
       "auth", "MD5"},
  };
  for (const auto& c : cases) {
    std::string header = std::string("HTTP/1.1 401 Unauthorized\r\n") + c.challenge + "\r\n";
    TVsMHeaderInfo server, proxy;
    server.UserName = "admin";
    server.Password = "";
    EXPECT_EQ(server.Realm, "");
    std::string realm = ParseChallenge(header, server, proxy);
    EXPECT_EQ(server.Scheme, vsAuthDigest);
    std::string line = BuildAuthorization(header, "GET", "/video.cgi", "clientnonce", server, proxy);
    auto p = Params(line, "Authorization: Digest ");
    EXPECT_EQ(p["username"], "admin");
    EXPECT_EQ(p["realm"], realm) << c.challenge;
    EXPECT_EQ(p["nonce"], "n1");
    EXPECT_EQ(p["uri"], "/video.cgi");
    EXPECT_EQ(p["algorithm"], c.algorithm);
    EXPECT_EQ(p["nc"], "00000001");
    EXPECT_EQ(p["cnonce"].size(), 32u);
    EXPECT_EQ(p.count("qop") ? p["qop"] : "", c.qopSent) << c.challenge;
    EXPECT_EQ(p["response"], DigestResponse("admin", realm, "", c.algorithm, "n1", "00000001",
                                            p["cnonce"], c.qopSent, "GET", "/video.cgi"))
        << c.challenge;
    if (std::string(c.challenge).find("opaque") != std::string::npos) {
      EXPECT_EQ(p["opaque"], "op");
    }
    // A server with a comma in its realm gets the whole realm back.
    if (std::string(c.challenge).find("gate") != std::string::npos) {
      EXPECT_EQ(realm, "cam, gate");
    }
  }
}

TEST(Authorization, CountsNoncesAndChangesTheClientNonce) {
  std::string header =
      "HTTP/1.1 401 x\r\nWWW-Authenticate: Digest realm=\"r\", qop=auth, nonce=\"n\"\r\n\r\n";
  TVsMHeaderInfo server, proxy;
  server.UserName = "u";
  std::string last, cnonce;
  for (int i = 0; i < 10; ++i) {
    last = BuildAuthorization(header, "GET", "/", "c", server, proxy);
    auto p = Params(last, "Authorization: Digest ");
    EXPECT_NE(p["cnonce"], cnonce);
    cnonce = p["cnonce"];
  }
  EXPECT_EQ(Params(last, "Authorization: Digest ")["nc"], "0000000a");
  EXPECT_EQ(server.NonceCount, 10);
}

TEST(Authorization, BasicLinesAndNoChallenge) {
  TVsMHeaderInfo server, proxy;
  server.UserName = "Aladdin";
  server.Password = "open sesame";
  proxy.UserName = "p";
  proxy.Password = "";
  EXPECT_EQ(BuildAuthorization("HTTP/1.1 401 x\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n",
                               "GET", "/", "c", server, proxy),
            "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(server.Scheme, vsAuthBasic);
  EXPECT_EQ(server.Realm, "cam");
  EXPECT_EQ(BuildAuthorization("HTTP/1.1 407 x\r\nProxy-Authenticate: BASIC realm=\"px\"\r\n\r\n",
                               "GET", "/", "c", server, proxy),
            "Proxy-Authorization: Basic cDo=, realm=\"px\"");
  EXPECT_EQ(BuildAuthorization("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", "GET", "/", "c",
                               server, proxy),
            "");
  // A header that only mentions the name inside another line is no challenge.
  EXPECT_EQ(BuildAuthorization("HTTP/1.1 200 OK\r\nX-Note: WWW-Authenticate: Basic\r\n\r\n", "GET",
                               "/", "c", server, proxy),
            "");
  // Digest wins over Basic when the server offers both.
  TVsMHeaderInfo s2, p2;
  EXPECT_EQ(ParseChallenge("HTTP/1.1 401 x\r\nWWW-Authenticate: Basic realm=\"b\"\r\n"
                           "WWW-Authenticate: Digest realm=\"d\", nonce=\"1\"\r\n\r\n",
                           s2, p2),
            "d");
  EXPECT_EQ(s2.Scheme, vsAuthDigest);
}

TEST(Authorization, ProxyDigestUsesTheProxyCredentials) {
  TVsMHeaderInfo server, proxy;
  proxy.UserName = "pu";
  proxy.Password = "pp";
  std::string line = BuildAuthorization(
      "HTTP/1.1 407 x\r\nProxy-Authenticate: Digest realm=\"px\", nonce=\"pn\", qop=\"auth\"\r\n\r\n",
      "GET", "/a", "c", server, proxy);
  auto p = Params(line, "Proxy-Authorization: Digest ");
  EXPECT_EQ(p["username"], "pu");
  EXPECT_EQ(p["response"], DigestResponse("pu", "px", "pp", "", "pn", p["nc"], p["cnonce"], "auth",
                                          "GET", "/a"));
  EXPECT_EQ(server.Scheme, vsAuthNone);
}

}  // namespace
