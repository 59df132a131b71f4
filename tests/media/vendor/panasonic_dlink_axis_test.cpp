// The Panasonic, D-Link and Axis dialects: URLs with credentials in the authority, stepwise and
// continuous moves, their answers and their preparations.
#include <gtest/gtest.h>

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_dialects.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "tests/support/pump.h"

namespace {

void Dial(TVsCamera& Camera, std::uint16_t Flags, const std::string& User = "u", const std::string& Password = "p") {
  RegisterVendorInterfaces();
  Camera.SetModelFlags(Flags);
  Camera.SetCameraHost("cam");
  Camera.SetUserName(User);
  Camera.SetUserPassword(Password);
  Camera.SetAccessLevel(uaAdmin);
}

std::vector<std::string> Moves(TVsCamera& Camera, int Move) {
  std::string u1, u2;
  TVsIPCameraAPI::GetPTZMoveUrls(&Camera, Move, u1, u2);
  return {u1, u2};
}

}  // namespace

TEST(PanasonicDialect, Urls) {
  TVsCamera c(nullptr);
  Dial(c, 0x0002);
  LoadResolution(c, vs1280_720);
  c.ImageSettings().Quality = 2;
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&c), "http://u:p@cam/nphMotionJpeg?Resolution=640x480&Quality=Clarity");
  LoadResolution(c, vsDefault);
  c.SetUserName("");
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&c), "http://cam/nphMotionJpeg?Quality=Clarity");
  LoadResolution(c, vs1280_720);
  // A step keeps the Resolution part, empty above 640x480; a diagonal is pan first, then tilt.
  EXPECT_EQ(Moves(c, 3), (std::vector<std::string>{
                             "http://cam/nphControlCamera?Direction=PanLeft&Resolution=&Quality=Clarity&RPeriod=0"
                             "&Size=STD&PresetOperation=Move",
                             ""}));
  LoadResolution(c, vs160_120);
  c.ImageSettings().Quality = 0;
  const auto diagonal = Moves(c, 10);
  EXPECT_EQ(diagonal[0], "http://cam/nphControlCamera?Direction=PanRight&Resolution=192x144&Quality=Standard&RPeriod=0"
                         "&Size=STD&PresetOperation=Move");
  EXPECT_NE(diagonal[1].find("Direction=TiltDown&"), std::string::npos);
  EXPECT_EQ(Moves(c, 0)[0].find("Direction=HomePosition&"), std::string("http://cam/nphControlCamera?").size());
  EXPECT_EQ(TVsIPCameraAPI::GetPTZStopUrl(&c, 3), "");
  c.SetAccessLevel(uaOperator);
  EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&c, 89, "1"), "http://cam/Set?Func=Bright&Kind=0&Data=4&Save=OK");
  c.SetAccessLevel(uaAdmin);
  EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&c, 97, "2"), "http://cam/Set?Func=Focus&Kind=1&FocusMode=6");
  EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&c, 81, "Hall #2"),
            "http://cam/nphManipulateCamera?PAGE=NameTime&HeadingName=Hall%20%232");
  c.SetUserName("ad:min");
  c.SetUserPassword("p@ss");
  c.SetRTSPPort(554);
  EXPECT_EQ(TVsIPCameraAPI::GetH264Url(&c), "rtsp://ad%3Amin:p%40ss@cam:554/ONVIF/MediaInput");
  EXPECT_EQ(TVsIPCameraAPI::GetCapabilityWord(&c, 12), 0x0080);
}

TEST(PanasonicDialect, PreparationReadsBrightnessAndSetsFixedValues) {
  FakeVendorCamera server([](const std::string&) { return std::optional<std::string>("Data: 2\r\n"); });
  TVsCamera c(nullptr);
  server.Point(c, 0x0002);
  c.Parameters()->CameraId = "old";
  c.Users()->AddUser("x", "", uaAdmin);
  c.ReadParameters();
  EXPECT_EQ(server.Paths(), std::vector<std::string>{"/Get?Func=Bright&Kind=1"});
  EXPECT_EQ(c.ImageSettings().Brightness, 2);  // what the camera said stays
  EXPECT_EQ(c.Parameters()->Alias, "Panasonic Camera");
  EXPECT_EQ(c.Parameters()->CameraId, "");
  EXPECT_EQ(c.VideoResolution(), vs640_480);
  EXPECT_EQ(c.Users()->Count(), 0);
  EXPECT_FALSE(c.IsBusy());
}

TEST(DLinkDialect, UrlsAndPreparation) {
  TVsCamera c(nullptr);
  Dial(c, 0x0080, "");
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&c), "");  // path variant 0
  const char* const paths[] = {"", "/video/mjpg.cgi", "/mjpeg.cgi", "/video.mjpg", "/video.cgi", "/cgi-bin/video.jpg",
                               "/cgi-bin/video.cgi?cam=1&quality=5&size=5"};
  for (int v = 1; v <= 6; ++v) {
    c.SetDLinkPathVariant(static_cast<std::uint8_t>(v));
    EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&c), std::string("http://cam") + paths[v]);
  }
  c.SetDLinkPathVariant(7);
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&c), "");
  EXPECT_EQ(TVsIPCameraAPI::GetH264Url(&c), "rtsp://cam/live1.sdp");
  EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&c, 81, "Door"), "http://cam/system.cgi?CameraName=Door");
  std::string u1, u2;
  EXPECT_FALSE(TVsIPCameraAPI::GetPTZMoveUrls(&c, 3, u1, u2));

  FakeVendorCamera server([](const std::string&) {
    return std::optional<std::string>("Model=DCS-930L\r\nFirmwareVersion=1.04\r\nCameraName=Door\r\n");
  });
  TVsCamera d(nullptr);
  server.Point(d, 0x0080);
  d.Users()->AddUser("x", "", uaAdmin);
  d.ImageSettings().Brightness = 60;
  int prepared = -1;
  d.OnPrepared = [&](TObject*, int Status) { prepared = Status; };
  d.ReadParameters();
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(server.Paths(), std::vector<std::string>{"/isystem.cgi"});
  EXPECT_EQ(d.Parameters()->CameraId, "DCS-930L");
  EXPECT_EQ(d.Parameters()->SystemVersion, "1.04");
  EXPECT_EQ(d.Parameters()->Alias, "Door");
  EXPECT_EQ(d.VideoResolution(), vs640_480);
  EXPECT_EQ(d.ImageSettings().Brightness, 8);
  EXPECT_EQ(d.ImageSettings().Contrast, 4);
  EXPECT_EQ(d.Users()->Count(), 0);
}

TEST(AxisDialect, Urls) {
  TVsCamera c(nullptr);
  Dial(c, 0x0040, "root", "p@ss:1/&x");
  LoadFrameRate(c, 10);
  LoadResolution(c, vs1024_768);
  c.ImageSettings().Quality = 1;
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&c),
            "http://root:p%40ss%3A1%2F%26x@cam/axis-cgi/mjpg/video.cgi?resolution=1024x768&compression=100&fps=10");
  // The RTSP authority keeps its credentials whole: special characters are encoded.
  EXPECT_EQ(TVsIPCameraAPI::GetH264Url(&c), "rtsp://root:p%40ss%3A1%2F%26x@cam/onvif-media/media.amp");
  c.SetUserName("");
  LoadResolution(c, vsDefault);
  c.ImageSettings().Quality = 0;
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&c), "http://cam/axis-cgi/mjpg/video.cgi?compression=50&fps=10");
  EXPECT_EQ(Moves(c, 1)[0], "http://cam/axis-cgi/com/ptz.cgi?rpan=360");
  EXPECT_EQ(TVsIPCameraAPI::GetPTZStopUrl(&c, 1), "http://cam/axis-cgi/com/ptz.cgi?rpan=0");
  EXPECT_EQ(Moves(c, 2)[0], "http://cam/axis-cgi/com/ptz.cgi?rtilt=360");
  EXPECT_EQ(Moves(c, 9)[0], "http://cam/axis-cgi/com/ptz.cgi?move=downleft");
  EXPECT_EQ(TVsIPCameraAPI::GetPTZStopUrl(&c, 9), "http://cam/axis-cgi/com/ptz.cgi?move=stop");
  EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&c, 81, "Yard"),
            "http://cam/axis-cgi/param.cgi?action=update&Brand.ProdFullName=Yard");
  c.SetParamScript("view/param");
  EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&c, 81, "Yard"),
            "http://cam/axis-cgi/view/param.cgi?action=update&Brand.ProdFullName=Yard");
  EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&c, 89, "70"), "http://cam/axis-cgi/com/ptz.cgi?brightness=70");
}

TEST(AxisDialect, ParameterListAndUsers) {
  TVsParamTree tree;
  TVsAnswerTarget t = tree.Target();
  const char* list =
      "root.Network.SubnetMask=255.0.0.0\r\nNetwork.SubnetMask=255.255.0.0\r\nNetwork.IPAddress=10.1.1.5\r\n"
      "Network.BootProto=dhcp\r\nSMTP.MailServer1Port=\r\nSMTP.MailServerPort1=587\r\nSMTP.Enabled=yes\r\n"
      "SMTP.ToEmail=ops@x\r\nEventServers.FTP.F0.Address=ftp.x\r\nEventServers.FTP.F0.Name=up\r\n"
      "Time.ServerDate=2024-03-05\r\nTime.ServerTime=06:07:08\r\nTime.POSIXTimeZone=CET-1CEST,M3.5.0,M10.5.0/3\r\n"
      "Time.NTP.Server=0.0.0.0\r\nStatusLED.Usage=on\r\n";
  TVsAxisAPI::ParseNetwork(list, t);
  TVsAxisAPI::ParseMail(list, t);
  TVsAxisAPI::ParseFtp(list, t);
  TVsAxisAPI::ParseDateTime(list, t);
  TVsAxisAPI::ParseLed(list, t);
  const TVsCameraParameters& p = tree.Params;
  EXPECT_EQ(p.Network->SubnetMask, "255.255.0.0");
  EXPECT_TRUE(p.Network->Dhcp);
  EXPECT_EQ(p.Mail->Port, "587");
  EXPECT_TRUE(p.Mail->Flag);
  ASSERT_EQ(p.Mail->Receivers.Count(), 1);
  EXPECT_EQ(p.Ftp->Mode, 0);  // passive when the key is absent
  EXPECT_TRUE(p.Ftp->UploadEnabled);
  int y, mo, d, h, mi, s;
  VsDecodeDateTime(p.DateTime->CameraTime, y, mo, d, h, mi, s);
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{2024, 3, 5, 6, 7, 8}));
  EXPECT_EQ(p.DateTime->TimeZone, -3600);
  EXPECT_FALSE(p.DateTime->NtpEnabled);
  EXPECT_EQ(p.PTZ->LedMode, 0);
  int zone = 0;
  EXPECT_TRUE(TVsAxisAPI::PosixZoneSeconds("EST5EDT", zone));
  EXPECT_EQ(zone, 18000);
  EXPECT_TRUE(TVsAxisAPI::PosixZoneSeconds("<+0530>-5:30", zone));
  EXPECT_EQ(zone, -19800);
  EXPECT_FALSE(TVsAxisAPI::PosixZoneSeconds("UTC", zone));

  TVsAxisAPI::ParseUsers("admin=\"root\"\r\noperator=\r\nviewer=\"root,guest\"\r\nanonymous=\r\n", t);
  ASSERT_EQ(tree.Users.Count(), 2);
  EXPECT_EQ(tree.Users.Items(0)->UserName(), "root");
  EXPECT_EQ(tree.Users.Items(0)->Access(), uaAdmin);
  EXPECT_EQ(tree.Users.Items(1)->UserName(), "guest");
  EXPECT_EQ(tree.Users.Items(1)->Access(), uaVisitor);
  EXPECT_EQ(t.UserSlots.value_or(-1), 2);
}

TEST(AxisDialect, PreparationFallsBackToViewParamAndRemembersIt) {
  FakeVendorCamera server([](const std::string& Path) -> std::optional<std::string> {
    if (Path.rfind("/axis-cgi/param.cgi", 0) == 0) return std::string("# Error: -1\r\n");
    if (Path.rfind("/axis-cgi/view/param.cgi", 0) == 0)
      return std::string("root.Properties.API.HTTP.Version=3\r\nBrand.ProdFullName=AXIS M1114\r\n"
                         "Firmware.Version=5.40\r\nSystem.SerialNumber=00408C\r\nNetwork.UPnP.Enabled=yes\r\n");
    if (Path.rfind("/axis-cgi/pwdgrp.cgi", 0) == 0) return std::string("admin=\"root\"\r\nviewer=\"cam\"\r\n");
    return std::string("ok");
  });
  TVsCamera c(nullptr);
  server.Point(c, 0x0040);
  c.ImageSettings().Brightness = 60;
  int prepared = -1;
  c.OnPrepared = [&](TObject*, int Status) { prepared = Status; };
  c.ReadParameters();
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/axis-cgi/param.cgi?action=list",
                                                      "/axis-cgi/view/param.cgi?action=list",
                                                      "/axis-cgi/pwdgrp.cgi?action=get"}));
  EXPECT_EQ(c.ParamScript(), "view/param");
  EXPECT_EQ(c.Parameters()->Alias, "AXIS M1114");
  EXPECT_EQ(c.Parameters()->CameraId, "00408C");
  EXPECT_TRUE(c.Parameters()->UPnPEnabled);
  EXPECT_EQ(c.VideoResolution(), vsDefault);
  EXPECT_EQ(c.ImageSettings().Brightness, 8);
  ASSERT_EQ(c.Users()->Count(), 2);
  // The device group is read through the remembered script.
  ASSERT_TRUE(c.Parameters()->Refresh());
  EXPECT_EQ(server.Paths().back(), "/axis-cgi/view/param.cgi?action=list");
}

TEST(AxisDialect, UserChanges) {
  FakeVendorCamera server;
  TVsCamera c(nullptr);
  server.Point(c, 0x0040);
  TVsCamUser* user = c.Users()->Add();  // added as "User0" without rights
  user->SetUserName("op");              // renamed without a password: one update
  c.Users()->BeginUpdate();
  user->SetAccess(uaOperator);
  c.Users()->EndUpdate();
  user->SetPassword("s&cret");          // same name: update with the password
  user->SetUserName("op2");             // renamed with a password: remove and add
  delete user;
  EXPECT_EQ(server.Paths(),
            (std::vector<std::string>{
                "/axis-cgi/pwdgrp.cgi?action=add&user=User0&pwd=&grp=users&sgrp=anonymous",
                "/axis-cgi/pwdgrp.cgi?action=update&user=op&pwd=&sgrp=anonymous",
                "/axis-cgi/pwdgrp.cgi?action=update&user=op&pwd=s%26cret&sgrp=viewer:operator:ptz",
                "/axis-cgi/pwdgrp.cgi?action=remove&user=op2",
                "/axis-cgi/pwdgrp.cgi?action=add&user=op2&pwd=s%26cret&grp=users&sgrp=viewer:operator:ptz",
                "/axis-cgi/pwdgrp.cgi?action=remove&user=op2"}));
}
