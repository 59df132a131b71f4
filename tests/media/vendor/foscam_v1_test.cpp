// The first-generation Foscam dialect: request URLs, answer parsing and the write path through
// a fake camera.
#include <gtest/gtest.h>

#include <cmath>

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_dialects.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "tests/support/pump.h"

namespace {

struct V1Camera {
  TVsCamera camera{nullptr};
  V1Camera(const std::string& User = "admin", const std::string& Password = "pw") {
    RegisterVendorInterfaces();
    camera.SetModelFlags(0x0001);
    camera.SetCameraHost("cam");
    camera.SetUserName(User);
    camera.SetUserPassword(Password);
    camera.SetAccessLevel(uaAdmin);
  }
  TVsCameraParameters& P() { return *camera.Parameters(); }
};

const char* const kParams =
    "var wifi_ssid='homenet';\r\nvar sys_ver='11.37.2.49';\r\nvar alias='Gate';\r\nvar now=3661;\r\nvar tz=-3600;\r\n"
    "var ntp_enable=1;\r\nvar ntp_svr='time.nist.gov';\r\nvar ip='10.0.0.9';\r\nvar mask='255.255.0.0';\r\n"
    "var gateway='10.0.0.1';\r\nvar dns='10.0.0.2';\r\nvar port=8080;\r\nvar wifi_enable=1;\r\n"
    "var id='00A1B2';\r\nvar wifi_encrypt=1;\r\nvar wifi_defkey=1;\r\nvar wifi_key1='k1';\r\n"
    "var wifi_key1_bits=1;\r\nvar wifi_key2='';\r\nvar wifi_key3='k3';\r\nvar pppoe_enable=0;\r\n"
    "var mail_svr='smtp.x';\r\nvar mail_user='mu';\r\nvar mail_receiver1='a@x';\r\nvar mail_receiver3='c@x';\r\n"
    "var ftp_svr='ftp.x';\r\nvar ftp_upload_interval=0;\r\nvar alarm_motion_armed=1;\r\n"
    "var alarm_motion_sensitivity=3;\r\nvar alarm_schedule_sun_0=4294967295;\r\nvar alarm_schedule_mon_2=1;\r\n"
    "var decoder_baud=4097;\r\nvar upnp_enable=1;\r\n"
    "var user1_name='admin';\r\nvar user1_pwd='secret';\r\nvar user1_pri=2;\r\n"
    "var user2_name=' ';\r\nvar user3_name='guest';\r\nvar user3_pwd='';\r\nvar user3_pri=0;\r\n";

}  // namespace

TEST(FoscamV1, RequestUrls) {
  struct Case {
    const char* what;
    std::function<std::string(V1Camera&)> run;
    std::string expected;
  } cases[] = {
      {"mjpeg, no user, default size",
       [](V1Camera& c) {
         c.camera.SetUserName("");
         return TVsIPCameraAPI::GetMJPEGUrl(&c.camera);
       },
       "http://cam/videostream.cgi"},
      {"mjpeg 320x240",
       [](V1Camera& c) {
         LoadResolution(c.camera, vs320_240);
         return TVsIPCameraAPI::GetMJPEGUrl(&c.camera);
       },
       "http://cam/videostream.cgi?resolution=8&user=admin&pwd=pw"},
      {"mjpeg above 640x480 asks 640x480",
       [](V1Camera& c) {
         LoadResolution(c.camera, vs1280_720);
         c.camera.SetCameraPort(81);
         return TVsIPCameraAPI::GetMJPEGUrl(&c.camera);
       },
       "http://cam:81/videostream.cgi?resolution=32&user=admin&pwd=pw"},
      {"password that would cut the query",
       [](V1Camera& c) {
         c.camera.SetUserPassword("a&b=c#d?e f");
         return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 81, "Front & Back");
       },
       "http://cam/set_alias.cgi?alias=Front%20%26%20Back&user=admin&pwd=a%26b%3Dc%23d%3Fe%20f"},
      {"h264", [](V1Camera& c) { c.camera.SetRTSPPort(554); return TVsIPCameraAPI::GetH264Url(&c.camera); },
       "rtsp://admin:pw@cam:554/videoMain"},
      {"resolution 160x120", [](V1Camera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 87, "1"); },
       "http://cam/camera_control.cgi?param=0&value=2&user=admin&pwd=pw"},
      {"resolution default", [](V1Camera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 87, "0"); }, ""},
      {"mode 2", [](V1Camera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 88, "2"); },
       "http://cam/camera_control.cgi?param=3&value=2&user=admin&pwd=pw"},
      {"mode 3", [](V1Camera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 88, "3"); }, ""},
      {"contrast", [](V1Camera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 90, "5"); },
       "http://cam/camera_control.cgi?param=2&value=5&user=admin&pwd=pw"},
      {"hue is not a Foscam setting", [](V1Camera& c) { return TVsIPCameraAPI::GetSetPropertyUrl(&c.camera, 91, "5"); },
       ""},
      {"mail with authentication (user twice)",
       [](V1Camera& c) {
         TVsMailService& m = *c.P().Mail;
         m.Server = "smtp.x";
         m.Sender = "s@x";
         m.Authentication.Enabled = true;
         m.Authentication.UserName = "mu";
         m.Authentication.Password = "mp";
         m.AddReceiver("a@x");
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 6, 0);
       },
       "http://cam/set_mail.cgi?svr=smtp.x&port=25&user=mu&pwd=mp&receiver1=a@x&receiver2=&receiver3=&receiver4="
       "&sender=s@x&mail_inet_ip=0&cam_user=admin&cam_pwd=pw"},
      {"mail without authentication",
       [](V1Camera& c) {
         c.camera.SetUserName("");
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 6, 3);
       },
       "http://cam/set_mail.cgi?svr=&port=25&user=&pwd=&receiver1=&receiver2=&receiver3=&receiver4=&sender="
       "&mail_inet_ip=0"},
      {"baud 100000",
       [](V1Camera& c) {
         c.P().Decoder->BaudRate = 100000;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 9, 0);
       },
       "http://cam/set_decoder.cgi?baud=4097&user=admin&pwd=pw"},
      {"baud below 1200",
       [](V1Camera& c) {
         c.P().Decoder->BaudRate = 600;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 9, 0);
       },
       "http://cam/set_decoder.cgi?baud=&user=admin&pwd=pw"},
      {"network with DHCP leaves the address out",
       [](V1Camera& c) {
         c.P().Network->Dhcp = true;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 3, 0);
       },
       "http://cam/set_network.cgi?mask=255.255.255.0&gateway=192.168.1.0&dns=192.168.1.0&port=80&user=admin&pwd=pw"},
      {"pppoe credentials carry the cam_ prefix",
       [](V1Camera& c) {
         c.P().ADSL->SetValues(true, "dsl", "x");
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 5, 0);
       },
       "http://cam/set_pppoe.cgi?enable=1&user=dsl&pwd=x&cam_user=admin&cam_pwd=pw"},
      {"wireless without a selected network", [](V1Camera& c) { return TVsIPCameraAPI::GetWriteUrl(&c.camera, 4, 0); },
       ""},
      {"wireless WEP",
       [](V1Camera& c) {
         c.camera.SetUserName("");
         TVsWirelessLan& w = *c.P().WirelessLan;
         TVsWirelessNetworkItem* n = w.Networks.Add();
         n->Ssid = "net";
         n->Encryption = 1;
         n->WEP.DefaultKey = 2;
         n->WEP.Keys.Add()->SetKey("k1");
         n->WEP.Keys.Items(0)->SetKeyBits(vseb128bits);
         w.Enabled = true;
         w.SelectedIndex = 0;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 4, 0);
       },
       "http://cam/set_wifi.cgi?channel=5&enable=1&ssid=net&mode=0&encrypt=1&authtype=0&keyformat=0&defkey=1"
       "&key1=k1&key2=&key3=&key4=&key1_bits=1&key2_bits=0&key3_bits=0&key4_bits=0"},
      {"misc with the patrol rate turned",
       [](V1Camera& c) {
         c.camera.SetUserName("");
         c.P().PTZ->PatrolRate = 30;
         return TVsIPCameraAPI::GetWriteUrl(&c.camera, 11, 0);
       },
       "http://cam/set_misc.cgi?led_mode=2&ptz_center_onstart=0&ptz_auto_patrol_interval=0&ptz_auto_patrol_type=3"
       "&ptz_patrol_h_rounds=100&ptz_patrol_v_rounds=100&ptz_patrol_rate=70&ptz_patrol_up_rate=100"
       "&ptz_patrol_down_rate=100&ptz_patrol_left_rate=100&ptz_patrol_right_rate=100"},
      {"device information has no write request",
       [](V1Camera& c) { return TVsIPCameraAPI::GetWriteUrl(&c.camera, 12, 0); }, ""},
  };
  for (const Case& c : cases) {
    V1Camera cam;
    EXPECT_EQ(c.run(cam), c.expected) << c.what;
  }
}

TEST(FoscamV1, PanTiltCodes) {
  V1Camera c("");
  struct Case {
    int move;
    int start, stop;  // -1: none
  } cases[] = {{0, 25, -1}, {1, 28, 29}, {2, 26, 27}, {3, 4, 5},   {4, 0, 1},   {5, 6, 7},
               {6, 2, 3},   {7, 90, -1}, {8, 91, -1}, {9, 92, -1}, {10, 93, -1}};
  for (const Case& k : cases) {
    std::string u1, u2 = "stale";
    ASSERT_TRUE(TVsIPCameraAPI::GetPTZMoveUrls(&c.camera, k.move, u1, u2));
    EXPECT_EQ(u1, "http://cam/decoder_control.cgi?command=" + std::to_string(k.start));
    EXPECT_EQ(u2, "");
    EXPECT_EQ(TVsIPCameraAPI::GetPTZStopUrl(&c.camera, k.move),
              k.stop < 0 ? "" : "http://cam/decoder_control.cgi?command=" + std::to_string(k.stop));
  }
  std::string u1, u2;
  EXPECT_FALSE(TVsIPCameraAPI::GetPTZMoveUrls(&c.camera, 11, u1, u2));
}

TEST(FoscamV1, AnswerFillsTheGroups) {
  TVsParamTree tree;
  TVsAnswerTarget t = tree.Target();
  TVsFoscamAPI_Ver1::ParseAll(kParams, t);
  const TVsCameraParameters& p = tree.Params;
  EXPECT_EQ(p.CameraId, "00A1B2");  // not the "id" inside "wifi_ssid"
  EXPECT_EQ(p.SystemVersion, "11.37.2.49");
  EXPECT_EQ(p.Alias, "Gate");
  EXPECT_TRUE(p.UPnPEnabled);
  EXPECT_DOUBLE_EQ(p.DateTime->CameraTime, SecondsToDateTime(VS_UNIX_EPOCH_SECONDS + 3661ll));
  EXPECT_EQ(p.DateTime->TimeZone, -3600);
  EXPECT_TRUE(p.DateTime->NtpEnabled);
  EXPECT_EQ(p.DateTime->NtpServer, "time.nist.gov");
  EXPECT_EQ(p.Network->IpAddress, "10.0.0.9");
  EXPECT_FALSE(p.Network->Dhcp);
  EXPECT_EQ(p.Network->SubnetMask, "255.255.0.0");
  EXPECT_EQ(p.Network->HttpPort, "8080");
  ASSERT_EQ(p.WirelessLan->Networks.Count(), 1);
  const TVsWirelessNetworkItem& n = *p.WirelessLan->Networks.Items(0);
  EXPECT_TRUE(p.WirelessLan->Enabled);
  EXPECT_EQ(p.WirelessLan->SelectedIndex, 0);
  EXPECT_EQ(n.Ssid, "homenet");
  EXPECT_EQ(n.Encryption, 1);
  EXPECT_EQ(n.WEP.DefaultKey, 2);
  ASSERT_EQ(n.WEP.Keys.Count(), 2);  // empty keys are skipped
  EXPECT_EQ(n.WEP.Keys.Items(0)->Key(), "k1");
  EXPECT_EQ(n.WEP.Keys.Items(0)->KeyBits(), vseb128bits);
  EXPECT_EQ(n.WEP.Keys.Items(1)->Key(), "k3");
  EXPECT_TRUE(p.Mail->Authentication.Enabled);
  ASSERT_EQ(p.Mail->Receivers.Count(), 2);
  EXPECT_EQ(p.Mail->Receivers.Items(1)->Receiver(), "c@x");
  EXPECT_FALSE(p.Ftp->UploadEnabled);
  EXPECT_TRUE(p.Alarm->MotionArmed);
  EXPECT_EQ(p.Alarm->MotionSensitivity, 7);
  for (int h = 0; h < 8; ++h) EXPECT_EQ(p.Alarm->Schedule[h][0], 15u) << h;
  EXPECT_EQ(p.Alarm->Schedule[8][0], 0u);
  EXPECT_EQ(p.Alarm->Schedule[16][1], 1u);
  EXPECT_EQ(p.Decoder->BaudRate, 57600);
  ASSERT_EQ(tree.Users.Count(), 2);  // the blank name is skipped
  EXPECT_EQ(tree.Users.Items(0)->UserName(), "admin");
  EXPECT_EQ(tree.Users.Items(0)->Password(), "secret");
  EXPECT_EQ(tree.Users.Items(0)->Access(), uaAdmin);
  EXPECT_EQ(tree.Users.Items(1)->Access(), uaVisitor);
  EXPECT_EQ(t.UserSlots.value_or(-1), 3);
}

TEST(FoscamV1, MissingOrUnreadableKeysLeaveFieldsAsTheyWere) {
  TVsParamTree tree;
  TVsAnswerTarget t = tree.Target();
  tree.Params.DateTime->TimeZone = 7200;
  tree.Image.Brightness = 33;
  TVsFoscamAPI_Ver1::ParseAll("var tz=abc;\nvar brightness=;\nvar decoder_baud=9x;\nvar ssid='x';\n", t);
  EXPECT_EQ(tree.Params.DateTime->TimeZone, 7200);
  EXPECT_EQ(tree.Image.Brightness, 33);
  EXPECT_EQ(tree.Params.Decoder->BaudRate, 0);
  EXPECT_EQ(tree.Params.CameraId, "");
  EXPECT_EQ(tree.Params.Network->SubnetMask, "255.255.255.0");
  EXPECT_EQ(tree.Params.Network->IpAddress, "192.168.0.1");
  EXPECT_FALSE(t.Resolution.has_value());
  EXPECT_EQ(tree.Users.Count(), 0);
  // Baud codes both ways.
  EXPECT_EQ(TVsFoscamAPI_Ver1::BaudOfCode(13), 9600);
  EXPECT_EQ(TVsFoscamAPI_Ver1::BaudOfCode(99), 2097152);
  EXPECT_EQ(TVsFoscamAPI_Ver1::CodeOfBaud(115200), "4098");
  EXPECT_EQ(TVsFoscamAPI_Ver1::CodeOfBaud(9600), "13");
}

TEST(FoscamV1, AlarmScheduleWritesBackWhatWasRead) {
  V1Camera c("");
  TVsAnswerTarget t;
  t.Params = c.camera.Parameters();
  t.Users = c.camera.Users();
  t.Image = &c.camera.ImageSettings();
  TVsFoscamAPI_Ver1::ParseAlarm(
      "var alarm_motion_armed=1;var alarm_schedule_enable=1;var alarm_schedule_sun_0=4294967295;"
      "var alarm_schedule_sat_2=305419896;var alarm_motion_sensitivity=4;",
      t);
  const std::string url = TVsIPCameraAPI::GetWriteUrl(&c.camera, 8, 0);
  EXPECT_NE(url.find("motion_armed=1&motion_sensitivity=4&input_armed=0&iolinkage=0&mail=0&upload_interval=0"
                     "&ioin_level=0&ioout_level=0&schedule_enable=1&schedule_sun_0=4294967295&schedule_sun_1=0"),
            std::string::npos)
      << url;
  EXPECT_NE(url.find("&schedule_sat_2=305419896"), std::string::npos) << url;
  // Disarmed: the schedule is written empty.
  c.P().Alarm->MotionArmed = false;
  const std::string off = TVsIPCameraAPI::GetWriteUrl(&c.camera, 8, 0);
  EXPECT_NE(off.find("iolinkage=0&mail=0&upload_interval=0&schedule_enable=0&schedule_sun_0=&"), std::string::npos)
      << off;
}

TEST(FoscamV1, ChangedReceiverIsWrittenAndReadBack) {
  FakeVendorCamera server([](const std::string& Path) -> std::optional<std::string> {
    if (Path.rfind("/get_params.cgi", 0) == 0) return std::string("var mail_svr='smtp.y';\nvar mail_receiver1='b@y';\n");
    return std::string("ok");
  });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001);
  camera.SetUserName("admin");
  camera.SetUserPassword("pw");
  std::vector<int> statuses;
  camera.OnSetProperty = [&](TObject*, int Status) { statuses.push_back(Status); };
  {
    TVsBusyBracket busy(camera);  // as a reader fills the group: nothing is written
    camera.Parameters()->Mail->AddReceiver("a@x");
  }
  EXPECT_TRUE(server.Paths().empty());
  camera.Parameters()->Mail->Receivers.Items(0)->SetReceiver("a@x");  // unchanged
  EXPECT_EQ(statuses, std::vector<int>{0});
  EXPECT_TRUE(server.Paths().empty());
  camera.Parameters()->Mail->Receivers.Items(0)->SetReceiver("new@x");
  const auto paths = server.Paths();
  ASSERT_EQ(paths.size(), 2u) << testing::PrintToString(paths);
  EXPECT_EQ(paths[0],
            "/set_mail.cgi?svr=&port=25&user=&pwd=&receiver1=new@x&receiver2=&receiver3=&receiver4=&sender="
            "&mail_inet_ip=0&cam_user=admin&cam_pwd=pw");
  EXPECT_EQ(paths[1], "/get_params.cgi?user=admin&pwd=pw");
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  EXPECT_EQ(camera.Parameters()->Mail->Server, "smtp.y");
  ASSERT_EQ(camera.Parameters()->Mail->Receivers.Count(), 1);
  EXPECT_EQ(camera.Parameters()->Mail->Receivers.Items(0)->Receiver(), "b@y");
}

TEST(FoscamV1, UsersAreReadAndWrittenAsOneList) {
  FakeVendorCamera server([](const std::string& Path) -> std::optional<std::string> {
    if (Path.rfind("/get_params.cgi", 0) == 0) return std::string(kParams);
    return std::string("ok");
  });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001);
  ASSERT_TRUE(TVsIPCameraAPI::ReadParameters(&camera, 14));
  ASSERT_EQ(camera.Users()->Count(), 2);
  EXPECT_EQ(camera.UserSlotCount(), 3);
  EXPECT_EQ(server.Paths().size(), 1u);
  // Deleting the first user writes the others and empties the remaining slots.
  delete camera.Users()->Items(0);
  ASSERT_EQ(server.Paths().size(), 2u);
  EXPECT_EQ(server.Paths()[1], "/set_users.cgi?user1=guest&pwd1=&pri1=0&user2=&pwd2=&pri2=0&user3=&pwd3=&pri3=0");
  // A changed access level writes the whole list again.
  camera.Users()->Items(0)->SetAccess(uaOperator);
  ASSERT_EQ(server.Paths().size(), 3u);
  EXPECT_EQ(server.Paths()[2], "/set_users.cgi?user1=guest&pwd1=&pri1=1&user2=&pwd2=&pri2=0&user3=&pwd3=&pri3=0");
  EXPECT_TRUE(TVsIPCameraAPI::ChangeUser(&camera, 2, 0));
  EXPECT_FALSE(TVsIPCameraAPI::ChangeUser(&camera, 3, 0));
}

TEST(FoscamV1, DateTimeReadThroughTheCamera) {
  FakeVendorCamera server([](const std::string&) { return std::optional<std::string>("var now=0;var tz=0;"); });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001);
  ASSERT_TRUE(camera.Parameters()->DateTime->Refresh());
  EXPECT_DOUBLE_EQ(camera.Parameters()->DateTime->CameraTime, 25569.0);
  EXPECT_NEAR(camera.Parameters()->DateTime->CameraNow(), 25569.0, 1.0 / 24);
  EXPECT_EQ(server.Paths(), std::vector<std::string>{"/get_params.cgi"});
}

TEST(FoscamV1, PreparationReadsPictureParametersAndMisc) {
  FakeVendorCamera server([](const std::string& Path) -> std::optional<std::string> {
    if (Path.rfind("/get_camera_params.cgi", 0) == 0)
      return std::string("var resolution=8;\nvar brightness=100;\nvar contrast=5;\nvar mode=1;\nvar flip=3;\n");
    if (Path.rfind("/get_params.cgi", 0) == 0) return std::string(kParams);
    if (Path.rfind("/get_misc.cgi", 0) == 0) return std::string("var led_mode=1;\nvar ptz_patrol_rate=20;\n");
    return std::nullopt;
  });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001);
  camera.SetUserName("admin");
  camera.SetUserPassword("pw");
  int prepared = -1;
  camera.OnPrepared = [&](TObject*, int Status) { prepared = Status; };
  camera.ReadParameters();
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/get_camera_params.cgi?user=admin&pwd=pw",
                                                      "/get_params.cgi?user=admin&pwd=pw",
                                                      "/get_misc.cgi?user=admin&pwd=pw"}));
  EXPECT_EQ(camera.VideoResolution(), vs320_240);
  EXPECT_EQ(camera.ImageSettings().Brightness, 100);
  EXPECT_EQ(camera.ImageSettings().Orientation, 3);
  EXPECT_EQ(camera.Parameters()->Alias, "Gate");
  EXPECT_TRUE(camera.Parameters()->UPnPEnabled);
  EXPECT_EQ(camera.Users()->Count(), 2);
  EXPECT_EQ(camera.Parameters()->PTZ->LedMode, 1);
  EXPECT_EQ(camera.Parameters()->PTZ->PatrolRate, 80);
  EXPECT_FALSE(camera.IsBusy());
  // Nothing read comes back as a write.
  EXPECT_EQ(server.Paths().size(), 3u);
}
