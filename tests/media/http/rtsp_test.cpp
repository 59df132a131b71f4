#include "media/http/vs_rtsp.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "media/http/vs_sockets.h"
#include "tests/support/scripted_http_server.h"

namespace {

using Conn = ScriptedHttpServer::Connection;

class RtspTest : public ::testing::Test {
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

const char* const kSdp =
    "v=0\r\n"
    "o=- 1 1 IN IP4 127.0.0.1\r\n"
    "s=Session m=not a section\r\n"
    "t=0 0\r\n"
    "m=video 0 RTP/AVP 26\r\n"
    "a=control:trackID=1\r\n"
    "m=audio 0 RTP/AVP 0\r\n"
    "a=control:trackID=2\r\n"
    "m=application 0 RTP/AVP 107\r\n"
    "a=rtpmap:107 vnd.onvif.metadata/90000\r\n";

std::string Answer(int CSeq, const std::string& Headers, const std::string& Body = {}) {
  std::string a = "RTSP/1.0 200 OK\r\nCSeq: " + std::to_string(CSeq) + "\r\n" + Headers;
  if (!Body.empty()) a += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
  return a + "\r\n" + Body;
}

}  // namespace

TEST_F(RtspTest, AConversationSendsTheseBytesAndTakesTheAnswers) {
  std::mutex lock;
  std::set<int> connectionsUsed;
  ScriptedHttpServer server([&](Conn& c, int Index) {
    int cseq = 0;
    for (std::string r = c.ReadRequest(); !r.empty(); r = c.ReadRequest()) {
      ++cseq;
      {
        std::lock_guard<std::mutex> guard(lock);
        connectionsUsed.insert(Index);
      }
      if (r.rfind("OPTIONS", 0) == 0)
        c.Send(Answer(cseq, "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n"));
      else if (r.rfind("DESCRIBE", 0) == 0)
        c.Send(Answer(cseq, "Content-Base: rtsp://cam/live/\r\nContent-Type: application/sdp\r\n", kSdp));
      else if (r.rfind("SETUP", 0) == 0)
        c.Send(Answer(cseq, "Transport: RTP/AVP;unicast;client_port=5000-5001;server_port=6970-6971\r\n"
                            "Session: 1234;timeout=60\r\n"));
      else
        c.Send(Answer(cseq, "Session: 1234;timeout=60\r\n"));
    }
  });
  TInet* base = InetOpen("Agent Q");
  SetTimeOutProfile(base, vstShort);
  TInet* h = RtspConnect(base, "127.0.0.1", server.Port(), "p@ss", "admin", "/live");
  ASSERT_NE(h, nullptr);
  const std::string url = "rtsp://admin:p%40ss@127.0.0.1:" + std::to_string(server.Port()) + "/live";
  EXPECT_EQ(h->RtspUrl, url);

  EXPECT_TRUE(RtspRequest(h, "OPTIONS"));
  EXPECT_TRUE(RtspRequest(h, "DESCRIBE"));
  EXPECT_EQ(h->ContentBase, "rtsp://cam/live/");
  ASSERT_EQ(h->Channels.size(), 3u);
  EXPECT_EQ(h->Channels[0].MediaType, "video");
  EXPECT_EQ(h->Channels[0].Control, "trackID=1");
  EXPECT_EQ(h->Channels[1].MediaType, "audio");
  EXPECT_EQ(h->Channels[2].MediaType, "application");
  EXPECT_EQ(h->Channels[2].Control, "");
  EXPECT_EQ(h->ChannelIndex, -1);

  h->ChannelIndex = 0;
  h->Channels[0].ClientPort = 5000;
  EXPECT_TRUE(RtspRequest(h, "SETUP"));
  EXPECT_EQ(h->Channels[0].Transport, "RTP/AVP");
  EXPECT_EQ(h->Channels[0].ClientPort, 5000);
  EXPECT_EQ(h->Channels[0].ServerPort, 6970);
  EXPECT_EQ(h->RtspSession, "1234;timeout=60");
  h->ChannelIndex = 1;
  h->Channels[1].ClientPort = 5002;
  EXPECT_TRUE(RtspRequest(h, "SETUP"));
  h->ChannelIndex = 0;
  EXPECT_TRUE(RtspRequest(h, "PLAY"));
  EXPECT_TRUE(RtspRequest(h, "TEARDOWN"));
  InetCloseHandle(h);
  InetCloseHandle(base);

  const std::vector<std::string> expected = {
      "OPTIONS " + url + " RTSP/1.0\r\nCSeq: 1\r\nUser-Agent: Agent Q\r\n\r\n",
      "DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 2\r\nAccept: application/sdp\r\nUser-Agent: Agent Q\r\n\r\n",
      "SETUP rtsp://cam/live/trackID=1 RTSP/1.0\r\nCSeq: 3\r\n"
      "Transport: RTP/AVP;unicast;client_port=5000-5001\r\nUser-Agent: Agent Q\r\n\r\n",
      "SETUP rtsp://cam/live/trackID=2 RTSP/1.0\r\nCSeq: 4\r\n"
      "Transport: RTP/AVP;unicast;client_port=5002-5003\r\nUser-Agent: Agent Q\r\n\r\n",
      "PLAY rtsp://cam/live/ RTSP/1.0\r\nCSeq: 5\r\nSession: 1234;timeout=60\r\nRange: npt=0.000-\r\n"
      "User-Agent: Agent Q\r\n\r\n",
      "TEARDOWN rtsp://cam/live/ RTSP/1.0\r\nCSeq: 6\r\nSession: 1234;timeout=60\r\nRange: npt=0.000-\r\n"
      "User-Agent: Agent Q\r\n\r\n",
  };
  EXPECT_EQ(server.Requests(), expected);
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(connectionsUsed.size(), 1u);  // one connection for the whole conversation
}

TEST_F(RtspTest, AnswersAndTheirStatus) {
  struct Case {
    const char* name;
    const char* answer;
    bool ok;
    int status;
    const char* versionAfter;
  };
  const Case cases[] = {
      {"200", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", true, 200, "RTSP/1.0"},
      {"401 counts as success", "RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n\r\n", true, 401, "RTSP/1.0"},
      {"404 is no known status", "RTSP/1.0 404 Not Found\r\nCSeq: 1\r\n\r\n", false, 0, "RTSP/1.0"},
      {"501", "RTSP/1.0 501 Not Implemented\r\nCSeq: 1\r\n\r\n", false, 501, "RTSP/1.0"},
      {"RTSP/1.1 is learnt for the next answer", "RTSP/1.1 200 OK\r\nCSeq: 1\r\n\r\n", false, 0, "RTSP/1.1"},
      {"garbage", "HTTP/1.1 200 OK\r\n\r\n", false, 0, "RTSP/1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer = c.answer;
    ScriptedHttpServer server([answer](Conn& conn, int) {
      while (!conn.ReadRequest().empty()) conn.Send(answer);
    });
    TInet* base = InetOpen("");
    SetTimeOutProfile(base, vstShort);
    TInet* h = RtspConnect(base, "127.0.0.1", server.Port(), "", "", "/s");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->RtspUrl, "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/s");
    EXPECT_EQ(RtspRequest(h, "OPTIONS"), c.ok);
    EXPECT_EQ(h->Status, c.status);
    EXPECT_EQ(h->Version, c.versionAfter);
    InetCloseHandle(h);
    InetCloseHandle(base);
  }
}

TEST_F(RtspTest, NoServerGivesNoConnection) {
  ScriptedHttpServer server([](Conn&, int) {});
  const std::uint16_t port = server.Port();
  TInet* base = InetOpen("");
  SetTimeOutProfile(base, vstShort);
  // A port nobody listens on: take the server's and close it first.
  std::uint16_t deadPort = 0;
  {
    ScriptedHttpServer gone([](Conn&, int) {});
    deadPort = gone.Port();
  }
  (void)port;
  EXPECT_EQ(RtspConnect(base, "127.0.0.1", deadPort, "", "", "/s"), nullptr);
  InetCloseHandle(base);
}

TEST(RtspParse, SetupAnswersAndSessionDescriptions) {
  TInet h;
  h.Version = "RTSP/1.0";
  h.Verb = "DESCRIBE";
  h.ResponseHeader = "RTSP/1.0 200 OK\r\nContent-Base: rtsp://cam/live/\r\n\r\n";
  h.BodyBuffer = kSdp;
  int status = 0;
  ParseRtspResponse(h, status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(h.Channels.size(), 3u);
  // A second description replaces the table.
  h.BodyBuffer = "v=0\r\nm=video 0 RTP/AVP 96\r\na=control:stream=0\r\n";
  ParseRtspResponse(h, status);
  ASSERT_EQ(h.Channels.size(), 1u);
  EXPECT_EQ(h.Channels[0].Control, "stream=0");
  // A description without sections, or with "m=" only inside lines, leaves no channel.
  for (const char* sdp : {"", "v=0\r\ns=m=video\r\n", "garbage m=video 0\r\n"}) {
    ParseSdpMedia(h, sdp);
    EXPECT_TRUE(h.Channels.empty()) << sdp;
  }
  ParseSdpMedia(h, "m=video 0 RTP/AVP 26");  // no line end: no control value
  ASSERT_EQ(h.Channels.size(), 1u);
  EXPECT_EQ(h.Channels[0].MediaType, "video");

  struct Setup {
    const char* transport;
    const char* kind;
    int client, server;
  };
  for (const Setup& s : {Setup{"RTP/AVP;unicast;client_port=5000-5001;server_port=6970-6971", "RTP/AVP", 5000, 6970},
                         Setup{"RTP/AVP/TCP;interleaved=0-1", "RTP/AVP/TCP", 0, 0},
                         Setup{"RAW/RAW/UDP;client_port=x-y", "", 0, 0},
                         Setup{"RTP/AVP;unicast;client_port=7000;server_port=99999999999", "RTP/AVP", 7000, 0}}) {
    h.Channels.assign(1, TVsMChannelRTSP{});
    h.ChannelIndex = 0;
    h.Verb = "SETUP";
    h.ResponseHeader = std::string("RTSP/1.0 200 OK\r\nTransport: ") + s.transport + "\r\nSession: 77\r\n\r\n";
    ParseRtspResponse(h, status);
    EXPECT_EQ(h.Channels[0].Transport, s.kind) << s.transport;
    EXPECT_EQ(h.Channels[0].ClientPort, s.client) << s.transport;
    EXPECT_EQ(h.Channels[0].ServerPort, s.server) << s.transport;
    EXPECT_EQ(h.RtspSession, "77");
  }
  // SETUP without a selected channel only takes the session.
  h.Channels.assign(1, TVsMChannelRTSP{});
  h.ChannelIndex = -1;
  h.ResponseHeader = "RTSP/1.0 200 OK\r\nTransport: RTP/AVP;client_port=1-2\r\nSession: 88\r\n\r\n";
  ParseRtspResponse(h, status);
  EXPECT_EQ(h.RtspSession, "88");
  EXPECT_EQ(h.Channels[0].ClientPort, 0);
}
