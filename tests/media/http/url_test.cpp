#include "media/http/vs_url.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* url;
  const char* scheme;
  const char* host;
  const char* port;
  const char* user;
  const char* password;
  const char* path;
};

TEST(SplitUrl, TakesUrlsApart) {
  const SplitCase cases[] = {
      {"http://admin:secret@cam.local:8080/video.cgi?x=1", "http://", "cam.local", "8080", "admin",
       "secret", "/video.cgi?x=1"},
      {"rtsp://cam", "rtsp://", "cam", "", "", "", ""},
      {"cam\\video/x", "", "cam", "", "", "", "\\video/x"},
      {"cam\\video", "", "cam\\video", "", "", "", ""},
      {"http://viewer@cam/", "http://", "cam", "", "viewer", "", "/"},
      {"http://cam:abc/x", "http://", "cam", "", "", "", "/x"},
      {"http://cam:0080/x", "http://", "cam", "80", "", "", "/x"},
      {"http://u:p:q@cam", "http://", "cam", "", "u", "p:q", ""},
      {"", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string scheme, host, port, user, password, path;
    SplitUrl(c.url, scheme, host, port, user, password, path);
    EXPECT_EQ(scheme, c.scheme) << c.url;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
    EXPECT_EQ(user, c.user) << c.url;
    EXPECT_EQ(password, c.password) << c.url;
    EXPECT_EQ(path, c.path) << c.url;
  }
}

TEST(SplitUrl, PortFallsBackToTheCallersDefault) {
  std::string host, path;
  int port = 0;
  SplitUrlPort("rtsp://cam:xyz/live", 554, host, path, port);
  EXPECT_EQ(port, 554);
  SplitUrlPort("http://cam:8081/live", 80, host, path, port);
  EXPECT_EQ(port, 8081);
  EXPECT_EQ(host, "cam");
  EXPECT_EQ(path, "/live");
}

TEST(UrlCredentials, AreReadAndRemoved) {
  std::string user, password;
  GetUrlCredentials("http://ann:pw@cam/x", user, password);
  EXPECT_EQ(user, "ann");
  EXPECT_EQ(password, "pw");
  GetUrlCredentials("ann:pw@cam/x", user, password);  // no scheme: nothing taken
  EXPECT_EQ(user, "");
  EXPECT_EQ(RemoveUrlCredentials("http://ann:pw@cam/x"), "http://cam/x");
  EXPECT_EQ(RemoveUrlCredentials("http://cam/x"), "http://cam/x");
  EXPECT_EQ(HostWithPort("cam", 80), "cam");
  EXPECT_EQ(HostWithPort("cam", 0), "cam");
  EXPECT_EQ(HostWithPort("cam", 8080), "cam:8080");
}

TEST(UrlEncode, EncodesUtf8BytesAndReservedCharacters) {
  EXPECT_EQ(UrlEncode("Gr\xFC" "n Tor&x=1"), "Gr%C3%BCn%20Tor&x=1");
  EXPECT_EQ(UrlEncode("a+b%'\"\r\x0E/?#"), "a%2Bb%25%27%22%0D\x0E/?#");
  EXPECT_EQ(Utf8ToAnsiText(AnsiToUtf8Text("\xE4\x80")), "\xE4\x80");
}

TEST(Base64Encode, PadsTheLastGroup) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
      {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}, {"\xFF\xFE", "//4="}};
  for (auto [in, out] : cases) EXPECT_EQ(Base64Encode(in), out) << in;
  EXPECT_EQ(HexDigit(10), 'A');
  EXPECT_EQ(HexDigit(16), '?');
  EXPECT_EQ(HexDigit(-1), '?');
}

TEST(KeyGetters, ReadCameraAnswers) {
  const std::string answer = "var alias='Tor 1';\nvar ssid='home';\nvar id=\"42\";\nvar on=yes;"
                             "var off=no;var n=7;var bad=abc;";
  EXPECT_EQ(GetKeyValue(answer, "alias"), "Tor 1");
  EXPECT_EQ(GetKeyValue(answer, "ID"), "42");  // not the "id=" inside "ssid="
  EXPECT_EQ(GetKeyInt(answer, "id", -1), 42);
  EXPECT_EQ(GetKeyInt(answer, "bad", -1), -1);
  EXPECT_EQ(GetKeyInt(answer, "missing", -1), -1);
  EXPECT_EQ(GetKeyValueDef(answer, "missing", "d"), "d");
  EXPECT_TRUE(GetKeyBool(answer, "on"));
  EXPECT_FALSE(GetKeyBool(answer, "off"));
  EXPECT_TRUE(GetKeyBool(answer, "n"));
  EXPECT_FALSE(GetKeyBool(answer, "bad"));  // not a number: false, no exception
  EXPECT_FALSE(GetKeyBool(answer, "missing"));
  EXPECT_FALSE(HasKeyValue(answer, "sid"));
  EXPECT_EQ(GetKeyValue("a=1&b=2\nc=3", "b"), "2");
  EXPECT_EQ(GetKeyValue("x=tail", "x"), "tail");
}

TEST(XmlAndHeaderGetters, ReadElementsAndLines) {
  const std::string xml = "<CGI_Result><result>0</result><isEnable>yes</isEnable>"
                          "<name>'cam'</name><open>rest";
  EXPECT_TRUE(HasXmlTag(xml, "RESULT"));
  EXPECT_EQ(GetXmlTagInt(xml, "result", -1), 0);
  EXPECT_TRUE(GetXmlTagBool(xml, "isEnable"));
  EXPECT_EQ(GetXmlTag(xml, "name"), "cam");
  EXPECT_EQ(GetXmlTag(xml, "open"), "rest");  // no closing tag: the rest of the text
  EXPECT_EQ(GetXmlTagDef(xml, "open", "d"), "d");
  EXPECT_EQ(GetXmlTag(xml, "none"), "");

  const std::string head = "HTTP/1.1 200 OK\r\nX-Content-Length: 9\r\ncontent-length: 12\r\n"
                           "Server: \"cam\"\r\n\r\n";
  EXPECT_EQ(GetHeaderFieldInt(head, "Content-Length", -1), 12);
  EXPECT_EQ(GetHeaderField(head, "Content-Length"), " 12");
  EXPECT_EQ(GetHeaderField(head, "server"), " \"cam\"");
  EXPECT_FALSE(HasHeaderField(head, "Length"));
  EXPECT_EQ(GetHeaderFieldInt(head, "Missing", 5), 5);
}

TEST(ChallengeValues, ReadLineAndListValues) {
  const std::string ch = "WWW-Authenticate: Digest realm=\"cam, lobby\", qop=\"auth,auth-int\","
                         "nonce=\"abc\"\r\nNext: 1\r\n";
  EXPECT_EQ(Unquote(GetListValue(ch, "realm")), "cam, lobby");
  EXPECT_EQ(Unquote(GetListValue(ch, "qop")), "auth,auth-int");
  EXPECT_EQ(Unquote(GetListValue(ch, "nonce")), "abc");
  EXPECT_EQ(GetListValue(ch, "opaque"), "");
  EXPECT_EQ(GetHeaderValue("Basic realm=\"x\"\r\n", "realm"), "\"x\"");
  EXPECT_EQ(GetHeaderValue("Basic realm=\"x\"", "realm"), "");  // no line end
  EXPECT_EQ(Unquote("\""), "\"");
  EXPECT_EQ(Unquote("\"a"), "\"a");
  EXPECT_TRUE(HasLineBreak("a\nb"));
  EXPECT_FALSE(HasLineBreak("ab"));
}

}  // namespace
