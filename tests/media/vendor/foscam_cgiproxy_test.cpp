// The Foscam CGIProxy dialect: request URLs, XML answers, the stream URLs that reconfigure the
// camera, and a preparation stopped half-way.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_dialects.h"
#include "media/vendor/vs_param_threads.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "tests/support/pump.h"

namespace {

struct ProxyCamera {
  TVsCamera camera{nullptr};
  explicit ProxyCamera(const std::string& User = "admin") {
    RegisterVendorInterfaces();
    camera.SetModelFlags(0x0001);
    camera.SetApiVariant(1);
    camera.SetCameraHost("cam");
    camera.SetUserName(User);
    camera.SetUserPassword("pw");
    camera.SetAccessLevel(uaAdmin);
  }
  TVsCameraParameters& P() { return *camera.Parameters(); }
};

const std::string kBase = "http://cam/cgi-bin/CGIProxy.fcgi?cmd=";

}  // namespace

TEST(FoscamCgiProxy, RequestUrls) {
  struct Case {
    const char* what;
    std::function<std::string(ProxyCamera&)> run;
    std::string expected;  // after kBase; "" for no URL
  } cases[] = {
      {"no user: nothing after the command's parameters",
       [](ProxyCamera& c) {
         c.camera.SetUserName("");
         return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 81, "Gate 1");
       },
       "setDevName&devName=Gate%201"},
      {"credentials last", [](ProxyCamera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 89, "40"); },
       "setBrightness&brightness=40&usr=admin&pwd=pw"},
      {"contrast uses the camera's own key", [](ProxyCamera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 90, "3"); },
       "setContrast&constrast=3&usr=admin&pwd=pw"},
      {"power frequency 0", [](ProxyCamera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 88, "0"); },
       "setPwrFreq&freq=1&usr=admin&pwd=pw"},
      {"power frequency 5", [](ProxyCamera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 88, "5"); }, ""},
      {"focus is not a CGIProxy setting", [](ProxyCamera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 97, "1"); },
       ""},
      {"move left",
       [](ProxyCamera& c) {
         std::string u1, u2;
         TVsIPCameraAPI::GetPTZMoveUrls(&c.camera, 3, u1, u2);
         return u1 + u2;
       },
       "ptzMoveLeft&usr=admin&pwd=pw"},
      {"patrol has no move",
       [](ProxyCamera& c) {
         std::string u1, u2;
         EXPECT_FALSE(TVsIPCameraAPI::GetPTZMoveUrls(&c.camera, 1, u1, u2));
         return u1 + u2;
       },
       ""},
      {"stop for any move", [](ProxyCamera& c) { return TVsIPCameraAPI::GetPTZStopUrl(&c.camera, 8); },
       "ptzStopRun&usr=admin&pwd=pw"},
      {"mail without authentication",
       [](ProxyCamera& c) {
         c.camera.SetUserName("");
         c.P().Mail->AddReceiver("a@x");
         c.P().Mail->AddReceiver("b@x");
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 6, 0);
       },
       "setSMTPConfig&isEnable=0&server=&port=25&isNeedAuth=0&tls=0&user=&pwd=&sender=&receiver=a@x,b@x"},
      {"ftp",
       [](ProxyCamera& c) {
         c.camera.SetUserName("");
         c.P().Ftp->Server = "srv";
         c.P().Ftp->Directory = "up";
         c.P().Ftp->Mode = 0;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 7, 0);
       },
       "setFtpConfig&ftpAddr=ftp://srv/up&ftpPort=21&mode=0&userName=&password="},
      {"alarm request 1", [](ProxyCamera& c) { c.camera.SetUserName(""); return TVsIPCameraAPI::GetWriteUrl(&c.camera, 8, 1); },
       "setLocalAlarmRecordConfig&isEnableLocalAlarmRecord=0&localAlarmRecordSecs=30"},
      {"alarm request 2", [](ProxyCamera& c) { c.camera.SetUserName(""); return TVsIPCameraAPI::GetWriteUrl(&c.camera, 8, 2); },
       "setSnapConfig&snapPicQuality=1&saveLocation=1"},
      {"alarm request 3", [](ProxyCamera& c) { return TVsIPCameraAPI::GetWriteUrl(&c.camera, 8, 3); }, ""},
      {"infrared LED flag written inverted",
       [](ProxyCamera& c) {
         c.camera.SetUserName("");
         c.P().PTZ->LedFlag = 1;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 11, 0);
       },
       "setInfraLedConfig&mode=0"},
      {"speed is the mean of the four rates",
       [](ProxyCamera& c) {
         c.camera.SetUserName("");
         c.P().PTZ->UpRate = 50;
         c.P().PTZ->LeftRate = 10;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 10, 0);
       },
       "setPTZSpeed&speed=65"},
  };
  for (const Case& c : cases) {
    ProxyCamera cam;
    const std::string url = c.run(cam);
    EXPECT_EQ(url, c.expected.empty() ? "" : kBase + c.expected) << c.what;
  }
}

TEST(FoscamCgiProxy, MotionDetectionWriteAndRead) {
  ProxyCamera c("");
  TVsAnswerTarget t;
  t.Params = c.camera.Parameters();
  t.Users = c.camera.Users();
  t.Image = &c.camera.ImageSettings();
  // Hour 0 both bits, hour 1 the low bit, hour 23 the high bit; area row 0 cells 0 and 9.
  const std::uint64_t schedule = 3ull | 1ull << 2 | 1ull << 47;
  TVsFoscamAPI_Ver1_2::ParseMotion("<isEnable>1</isEnable><linkage>14</linkage><snapInterval>3</snapInterval>"
                                   "<sensitivity>1</sensitivity><triggerInterval>9</triggerInterval><schedule0>" +
                                       std::to_string(schedule) + "</schedule0><area0>513</area0>",
                                   t);
  const TVsAlarmService& a = *c.P().Alarm;
  EXPECT_TRUE(a.MotionArmed);
  EXPECT_EQ(a.MotionSensitivity, 5);
  EXPECT_EQ(a.Schedule[0][0], 4u);
  EXPECT_EQ(a.Schedule[1][0], 1u);
  EXPECT_EQ(a.Schedule[23][0], 4u);
  EXPECT_EQ(a.MotionArea[0][0], 1u);
  EXPECT_EQ(a.MotionArea[0][1], 0u);
  EXPECT_EQ(a.MotionArea[0][9], 1u);
  const std::string url = TVsIPCameraAPI::GetWriteUrl(&c.camera, 8, 0);
  EXPECT_NE(url.find("cmd=setMotionDetectConfig&isEnable=1&linkage=14&snapInterval=3&sensitivity=1&triggerInterval=4"
                     "&schedule0=" + std::to_string(2ull | 1ull << 2 | 1ull << 47) + "&schedule1=0"),
            std::string::npos)
      << url;
  EXPECT_NE(url.find("&area0=513&area1="), std::string::npos) << url;
}

TEST(FoscamCgiProxy, AnswersFillTheGroups) {
  TVsParamTree tree;
  TVsAnswerTarget t = tree.Target();
  using Api = TVsFoscamAPI_Ver1_2;
  Api::ParseMail("<result>0</result><isEnable>1</isEnable><server>smtp.x</server><isNeedAuth>1</isNeedAuth>"
                 "<reciever>a@x, b@x</reciever>",
                 t);
  EXPECT_TRUE(tree.Params.Mail->Flag);
  EXPECT_TRUE(tree.Params.Mail->Authentication.Enabled);
  ASSERT_EQ(tree.Params.Mail->Receivers.Count(), 2);
  EXPECT_EQ(tree.Params.Mail->Receivers.Items(1)->Receiver(), "b@x");
  Api::ParseFtp("<ftpAddr>ftp://files.example.com/cam/front</ftpAddr><mode>0</mode>", t);
  EXPECT_EQ(tree.Params.Ftp->Server, "files.example.com");
  EXPECT_EQ(tree.Params.Ftp->Directory, "cam/front");
  EXPECT_EQ(tree.Params.Ftp->Mode, 0);
  Api::ParseUserList("<usrCnt>4</usrCnt><usr1>admin+2</usr1><usr2>op+1</usr2><usr3>admin</usr3><usr4>guest</usr4>", t);
  ASSERT_EQ(tree.Users.Count(), 3);  // a name already listed is not added twice
  EXPECT_EQ(tree.Users.Items(0)->Access(), uaAdmin);
  EXPECT_EQ(tree.Users.Items(1)->Access(), uaOperator);
  EXPECT_EQ(tree.Users.Items(2)->Access(), uaVisitor);
  Api::ParseNetwork("<ip></ip><isDHCP>0</isDHCP><gate>10.0.0.1</gate>", t);
  EXPECT_TRUE(tree.Params.Network->Dhcp);  // an empty address means DHCP
  EXPECT_EQ(tree.Params.Network->Gateway, "10.0.0.1");
  Api::ParseDateTime("<year>2024</year><mon>2</mon><day>29</day><hour>13</hour><minute>5</minute><sec>7</sec>"
                     "<timeZone>-3600</timeZone><timeSource>1</timeSource>",
                     t);
  int y, mo, d, h, mi, s;
  VsDecodeDateTime(tree.Params.DateTime->CameraTime, y, mo, d, h, mi, s);
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{2024, 2, 29, 13, 5, 7}));
  EXPECT_TRUE(tree.Params.DateTime->NtpEnabled);
  Api::ParseDateTime("<year>2023</year><mon>2</mon><day>29</day>", t);  // no such day: unchanged
  VsDecodeDateTime(tree.Params.DateTime->CameraTime, y, mo, d, h, mi, s);
  EXPECT_EQ(y, 2024);
  Api::ParseStreamParam("<resolution1>128</resolution1><bitRate1>2048</bitRate1>", "1", t);
  EXPECT_EQ(t.Resolution.value_or(vsDefault), vs1280_720);
  EXPECT_EQ(tree.Params.Decoder->BaudRate, 2048);
  Api::ParseStreamParamIndex("<resolution0>4</resolution0>", "0", t);
  EXPECT_EQ(t.Resolution.value_or(vsDefault), vs1280_720);
  Api::ParsePTZSpeed("<speed>3</speed>", t);
  EXPECT_EQ(tree.Params.PTZ->LeftRate, 75);
}

TEST(FoscamCgiProxy, MjpegUrlReconfiguresTheCameraAndRereadsItsImageSettings) {
  FakeVendorCamera server([](const std::string& Path) -> std::optional<std::string> {
    if (Path.find("VideoStreamType") != std::string::npos) return std::string("<CGI_Result><streamType>2</streamType>");
    return std::string("<CGI_Result><result>0</result></CGI_Result>");
  });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001, 1);
  LoadResolution(camera, vs320_240);
  LoadFrameRate(camera, 15);
  camera.Parameters()->Decoder->BaudRate = 512;
  const std::string url = TVsIPCameraAPI::GetMJPEGUrl(&camera);
  EXPECT_EQ(PathOf(url), "/cgi-bin/CGIProxy.fcgi?cmd=GetMJStream");
  // The stream command that succeeded is followed by a fresh read of the image settings.
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{
                                "/cgi-bin/CGIProxy.fcgi?cmd=getSubVideoStreamType",
                                "/cgi-bin/CGIProxy.fcgi?cmd=setVideoStreamParam&streamType=2&resolution=8&bitRate=512"
                                "&frameRate=15&GOP=30&isVBR=0",
                                "/cgi-bin/CGIProxy.fcgi?cmd=getSubVideoStreamType",
                                "/cgi-bin/CGIProxy.fcgi?cmd=getVideoStreamParam",
                                "/cgi-bin/CGIProxy.fcgi?cmd=getImageSetting",
                                "/cgi-bin/CGIProxy.fcgi?cmd=getMirrorAndFlipSetting",
                                "/cgi-bin/CGIProxy.fcgi?cmd=setSubStreamFormat&format=1"}));
  // Channel 2 takes the sub stream and switches its format.
  camera.SetCameraChannel(2);
  camera.SetRTSPPort(88);
  EXPECT_EQ(TVsIPCameraAPI::GetH264Url(&camera), "rtsp://127.0.0.1:88/videoSub");
  EXPECT_EQ(server.Paths().size(), 14u);
  EXPECT_EQ(server.Paths().back(), "/cgi-bin/CGIProxy.fcgi?cmd=setSubStreamFormat&format=0");
}

TEST(FoscamCgiProxy, StopDuringPreparationSendsNothingAfterTheRequestUnderWay) {
  std::mutex m;
  std::condition_variable cv;
  bool reached = false, release = false;
  FakeVendorCamera server([](const std::string&) { return std::optional<std::string>("<result>0</result>"); });
  server.OnRequest = [&](const std::string& Path) {
    if (Path.find("cmd=getUPnPConfig") == std::string::npos) return;
    std::unique_lock<std::mutex> lock(m);
    reached = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
  };
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001, 1);
  camera.SetCommandMode(vssmNoWait);
  int prepared = -1;
  camera.OnPrepared = [&](TObject*, int Status) { prepared = Status; };
  camera.ReadParameters();
  ASSERT_NE(camera.PrepareThread(), nullptr);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(m);
    return reached;
  }));
  camera.PrepareThread()->Stop();
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
    cv.notify_all();
  }
  ASSERT_TRUE(PumpUntil([&] { return prepared != -1; }));
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(camera.PrepareThread(), nullptr);
  const auto paths = server.Paths();
  ASSERT_EQ(paths.size(), 2u) << testing::PrintToString(paths);
  EXPECT_NE(paths.back().find("cmd=getUPnPConfig"), std::string::npos);
}

TEST(FoscamCgiProxy, PreparationReadsEveryGroupInOrder) {
  FakeVendorCamera server([](const std::string& Path) -> std::optional<std::string> {
    if (Path.find("cmd=getUserList") != std::string::npos)
      return std::string("<usrCnt>2</usrCnt><usr1>admin+2</usr1><usr2>op+1</usr2>");
    if (Path.find("cmd=getPassword") != std::string::npos) return std::string("<password>oppw</password>");
    if (Path.find("cmd=getDevInfo") != std::string::npos)
      return std::string("<productName>FI9821W</productName><firmwareVer>1.2</firmwareVer><devName>Gate</devName>");
    return std::string("<result>0</result>");
  });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001, 1);
  int prepared = -1;
  camera.OnPrepared = [&](TObject*, int Status) { prepared = Status; };
  camera.ReadParameters();
  EXPECT_EQ(prepared, 0);
  std::vector<std::string> commands;
  for (const std::string& p : server.Paths()) {
    const std::size_t at = p.find("cmd=") + 4;
    commands.push_back(p.substr(at, p.find('&', at) - at));
  }
  EXPECT_EQ(commands, (std::vector<std::string>{
                          "getDevInfo", "getUPnPConfig", "getSubVideoStreamType", "getVideoStreamParam",
                          "getVideoStreamParam", "getImageSetting", "getMirrorAndFlipSetting", "getUserList",
                          "getPassword", "getIPInfo", "getSystemTime", "getWifiConfig", "getFtpConfig", "getSMTPConfig",
                          "getLocalAlarmRecordConfig", "getSnapConfig", "getIOAlarmConfig", "getMotionDetectConfig",
                          "getInfraLedConfig", "getPTZSpeed"}));
  EXPECT_EQ(camera.Parameters()->CameraId, "FI9821W");
  EXPECT_EQ(camera.Parameters()->Alias, "Gate");
  ASSERT_EQ(camera.Users()->Count(), 2);
  EXPECT_EQ(camera.Users()->Items(1)->Password(), "oppw");
  // A camera account without rights reads nothing.
  const std::size_t before = server.Paths().size();
  camera.SetAccessLevel(uaNone);
  camera.ReadParameters();
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(server.Paths().size(), before);
}

TEST(FoscamCgiProxy, AlarmGroupIsWrittenInThreeRequests) {
  FakeVendorCamera server([](const std::string&) { return std::optional<std::string>("<result>0</result>"); });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001, 1);
  std::vector<int> statuses;
  camera.OnSetProperty = [&](TObject*, int Status) { statuses.push_back(Status); };
  ASSERT_TRUE(camera.Parameters()->Alarm->WriteToCamera());
  std::vector<std::string> commands;
  for (const std::string& p : server.Paths()) {
    const std::size_t at = p.find("cmd=") + 4;
    commands.push_back(p.substr(at, p.find('&', at) - at));
  }
  // Each write is read back (the four alarm queries) before the next one goes out.
  const std::vector<std::string> readBack = {"getLocalAlarmRecordConfig", "getSnapConfig", "getIOAlarmConfig",
                                             "getMotionDetectConfig"};
  std::vector<std::string> expected;
  for (const char* write : {"setMotionDetectConfig", "setLocalAlarmRecordConfig", "setSnapConfig"}) {
    expected.push_back(write);
    expected.insert(expected.end(), readBack.begin(), readBack.end());
  }
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0}));
  // Users beyond the list are refused without a request.
  EXPECT_FALSE(TVsIPCameraAPI::ChangeUser(&camera, 2, 5));
  EXPECT_EQ(server.Paths().size(), expected.size());
}
