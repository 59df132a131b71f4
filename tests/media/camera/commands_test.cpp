// The camera's URL templates and its command requests: one or two GETs on a command thread,
// waited for or reported through the end handlers, with the busy count keeping requests apart.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "media/camera/vs_cam_vendor.h"
#include "media/camera/vs_camera.h"
#include "tests/support/pump.h"
#include "tests/support/scripted_http_server.h"

namespace {

// Answers every request with Status after DelayMs; the requests are recorded.
struct CommandServer {
  std::atomic<int> delayMs{0};
  int status;
  ScriptedHttpServer server;
  explicit CommandServer(int Status = 200)
      : status(Status), server([this](ScriptedHttpServer::Connection& c, int) {
          for (;;) {
            const std::string request = c.ReadRequest(3000);
            if (request.empty()) return;
            PeerPause(delayMs.load());
            if (!c.Send("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 2\r\n\r\nok")) return;
          }
        }) {}
  std::string Url(const std::string& Path) const { return "http://127.0.0.1:" + std::to_string(server.Port()) + Path; }
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (const std::string& r : server.Requests()) paths.push_back(r.substr(4, r.find(' ', 4) - 4));
    return paths;
  }
};

// A port nobody listens on.
std::string DeadUrl() {
  std::uint16_t port;
  {
    ScriptedHttpServer gone([](ScriptedHttpServer::Connection&, int) {});
    port = gone.Port();
  }
  return "http://127.0.0.1:" + std::to_string(port) + "/cmd";
}

// A vendor interface that records the groups it is asked to read.
struct RecordingVendor : TVsCameraVendor {
  std::vector<int> reads;
  bool ReadParameters(TVsCamera&, std::uint8_t Group) override {
    reads.push_back(Group);
    return true;
  }
  TVsParamKindSet GetKindSet(TVsCamera&, std::uint8_t) override { return {}; }
  TVsParamKindSet GetAllowedKindSet(TVsCamera&, std::uint8_t) override { return {}; }
  std::uint16_t GetCapabilityWord(TVsCamera&, std::uint8_t) override { return 0; }
  std::uint16_t GetAllowedCapabilityWord(TVsCamera&, std::uint8_t) override { return 0; }
  std::string GetWriteUrl(TVsCamera&, std::uint8_t, int) override { return {}; }
  bool ChangeUser(TVsCamera&, int, int) override { return false; }
  TVsBaseCamThread* CreatePrepareThread(TVsCamera&, std::uint8_t, std::uint16_t) override { return nullptr; }
  TVsBaseCamThread* CreateSetPropertyThread(TVsCamera&, const std::string&, std::uint8_t) override { return nullptr; }
};

// Registers the vendor for the scope and puts the previous one back.
struct VendorScope {
  TVsCameraVendor* previous = CameraVendor();
  explicit VendorScope(TVsCameraVendor* Vendor) { SetCameraVendor(Vendor); }
  ~VendorScope() { SetCameraVendor(previous); }
};

}  // namespace

TEST(CameraCommands, ASucceededCommandReadsTheImageSettingsAgain) {
  CommandServer server;
  RecordingVendor vendor;
  VendorScope scope(&vendor);
  TVsCamera camera(nullptr);
  camera.SetDeviceType(vsdtIPCamera);
  camera.SetCommandMode(vssmNoWait);
  std::vector<int> moved;
  // The settings are read before OnMoved reports the outcome.
  camera.OnMoved = [&](TObject*, int Status) {
    moved.push_back(Status);
    EXPECT_EQ(vendor.reads.size(), 1u) << "status " << Status;
  };
  ASSERT_TRUE(camera.SendCommand(server.Url("/zoom"), 3));
  ASSERT_TRUE(PumpUntil([&] { return moved.size() == 1; }, 5000));
  EXPECT_EQ(moved[0], 0);
  EXPECT_EQ(vendor.reads, std::vector<int>{13});
  // A failed command reads nothing.
  ASSERT_TRUE(camera.SendCommand(DeadUrl(), 3));
  ASSERT_TRUE(PumpUntil([&] { return moved.size() == 2; }, 5000));
  EXPECT_EQ(moved[1], 1);
  EXPECT_EQ(vendor.reads, std::vector<int>{13});
  // Only IP cameras have image settings to read.
  camera.SetDeviceType(vsdtHTTP);
  camera.ReadImageSettings();
  EXPECT_EQ(vendor.reads, std::vector<int>{13});
}

TEST(CameraCommands, ExpandUrlTemplate) {
  TVsCamera camera(nullptr);
  camera.SetCameraHost("cam.local");
  camera.SetCameraPort(8080);
  camera.SetRTSPPort(554);
  camera.SetCameraChannel(3);
  camera.SetFramePerSec(12.6);
  camera.SetUserName("admin");
  camera.SetUserPassword("p@ss");
  const struct {
    TVsVideoResolution resolution;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {vsDefault, "http://IPADDRESS/video.cgi", "http://cam.local:8080/video.cgi"},
      {vsDefault, "rtsp://ipaddress/ch[channel]", "rtsp://cam.local:554/ch3"},
      {vsDefault, "http://IPADDRESS/v?[WIDTH]x[HEIGHT]", "http://cam.local:8080/v"},
      {vsDefault, "/v?a=1&Size=[WIDTH]x[HEIGHT]&resolution=[WIDTH]%C3%97[HEIGHT]", "/v?a=1"},
      {vsDefault, "/v?w=[WIDTH]", "/v?w=[WIDTH]"},  // outside the removed texts it stays
      {vs160_120, "/v?[WIDTH]x[HEIGHT]", "/v?160x120"},
      {vs1280_720, "/v?w=[width]&h=[Height]", "/v?w=1280&h=720"},
      {vs1900_1280, "/v?[WIDTH]x[HEIGHT]", "/v?1900x1280"},
      {vsDefault, "/v?fps=[FPS]&u=[USERNAME]&p=[PASSWORD]", "/v?fps=13&u=admin&p=p@ss"},
  };
  for (const auto& c : cases) {
    // An IP camera takes a resolution without asking the device only while it has no host.
    camera.SetCameraHost("");
    camera.SetVideoResolution(c.resolution);
    camera.SetCameraHost("cam.local");
    std::string url;
    camera.ExpandUrlTemplate(c.pattern, url);
    EXPECT_EQ(url, c.expected) << c.pattern;
  }
  // Without a port the host stands alone.
  camera.SetCameraPort(0);
  std::string url;
  camera.ExpandUrlTemplate("http://IPADDRESS/x", url);
  EXPECT_EQ(url, "http://cam.local/x");
}

TEST(CameraCommands, WaitedCommandsAnswerTheirOutcomeAndSendBothUrls) {
  CommandServer server;
  TVsCamera camera(nullptr);
  camera.SetDeviceType(vsdtIPCamera);
  camera.SetCommandMode(vssmWait);
  EXPECT_TRUE(camera.ExecuteCommand(server.Url("/one"), 7));
  EXPECT_TRUE(camera.LastStatus());
  EXPECT_EQ(camera.BusyCount(), 0);
  EXPECT_EQ(camera.CommandThread(), nullptr);
  EXPECT_TRUE(camera.ExecuteCommand2(server.Url("/a"), server.Url("/b"), nullptr, 1));
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/one", "/a", "/b"}));
  // A failed first URL: the second is not sent.
  EXPECT_FALSE(camera.ExecuteCommand2(DeadUrl(), server.Url("/never"), nullptr, 1));
  EXPECT_FALSE(camera.LastStatus());
  EXPECT_EQ(server.Paths().size(), 3u);
  EXPECT_EQ(camera.BusyCount(), 0);
  // Only an IP camera sends commands.
  camera.SetDeviceType(vsdtHTTP);
  EXPECT_FALSE(camera.ExecuteCommand(server.Url("/refused"), 1));
  EXPECT_EQ(server.Paths().size(), 3u);
}

TEST(CameraCommands, UnwaitedCommandsKeepTheCameraBusyAndReportThroughOnMoved) {
  CommandServer server;
  server.delayMs = 200;
  TVsCamera camera(nullptr);
  camera.SetDeviceType(vsdtIPCamera);
  camera.SetCommandMode(vssmNoWait);
  std::vector<int> moved;
  camera.OnMoved = [&](TObject* Sender, int Status) {
    EXPECT_EQ(Sender, &camera);
    moved.push_back(Status);
  };
  EXPECT_TRUE(camera.SendCommand(server.Url("/left"), 3));  // at once
  EXPECT_TRUE(camera.IsBusy());
  EXPECT_NE(camera.CommandThread(), nullptr);
  // Meanwhile every other request is refused, and the mode stays.
  EXPECT_FALSE(camera.SendCommand(server.Url("/right"), 4));
  camera.SetCommandMode(vssmWait);
  EXPECT_EQ(camera.CommandMode(), vssmNoWait);
  ASSERT_TRUE(PumpUntil([&] { return moved.size() == 1; }, 5000));
  EXPECT_EQ(moved[0], 0);
  EXPECT_FALSE(camera.IsBusy());
  EXPECT_EQ(camera.CommandThread(), nullptr);
  EXPECT_EQ(server.Paths(), std::vector<std::string>{"/left"});
  // A camera that cannot be reached: status 1.
  EXPECT_TRUE(camera.SendCommand(DeadUrl(), 3));
  ASSERT_TRUE(PumpUntil([&] { return moved.size() == 2; }, 5000));
  EXPECT_EQ(moved[1], 1);
  EXPECT_EQ(camera.BusyCount(), 0);
  // The default end handler keeps the outcome.
  EXPECT_TRUE(camera.ExecuteCommand(server.Url("/home"), 0));
  ASSERT_TRUE(PumpUntil([&] { return !camera.IsBusy(); }, 5000));
  EXPECT_TRUE(camera.LastStatus());
  EXPECT_EQ(moved.size(), 2u);
}

TEST(CameraCommands, StopAsksARunningCommandToGiveUp) {
  CommandServer server;
  server.delayMs = 1500;
  TVsCamera camera(nullptr);
  camera.SetDeviceType(vsdtIPCamera);
  camera.SetCommandMode(vssmNoWait);
  std::vector<int> moved;
  camera.OnMoved = [&](TObject*, int Status) { moved.push_back(Status); };
  ASSERT_TRUE(camera.SendCommand(server.Url("/slow"), 5));
  camera.Play();
  camera.Stop();
  ASSERT_TRUE(PumpUntil([&] { return moved.size() == 1; }, 8000));
  EXPECT_EQ(moved[0], 1);
  EXPECT_FALSE(camera.IsBusy());
}
