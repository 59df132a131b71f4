// The dispatcher: dialect choice, the empty path without a known model, kind sets and
// capability words by access level, and the /Streaming/Channels/ RTSP form.
#include <gtest/gtest.h>

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_ip_camera_api.h"
#include "tests/support/camera/fake_vendor_camera.h"

namespace {

std::vector<int> Kinds(const TVsParamKindSet& Set) {
  std::vector<int> out;
  for (int k = 0; k < 104; ++k)
    if (Set.test(static_cast<std::size_t>(k))) out.push_back(k);
  return out;
}

}  // namespace

TEST(VendorDispatcher, DetectInterfaceFollowsModelFlagsVariantAndDeviceType) {
  struct Case {
    std::uint16_t flags;
    std::uint8_t variant;
    TVsDeviceType type;
    bool busy;
    int kind;  // -1: none
  } cases[] = {
      {0x0000, 0, vsdtIPCamera, false, -1},
      {0x0001, 0, vsdtIPCamera, false, vsikFoscamV1},
      {0x0001, 1, vsdtIPCamera, false, vsikFoscamCgiProxy},
      {0x0001, 2, vsdtIPCamera, false, -1},
      {0x0003, 0, vsdtIPCamera, false, vsikFoscamV1},  // Foscam before Panasonic
      {0x0002, 0, vsdtIPCamera, false, vsikPanasonic},
      {0x0040, 0, vsdtIPCamera, false, vsikAxis},
      {0x0080, 0, vsdtIPCamera, false, vsikDLink},
      {0x00C0, 0, vsdtIPCamera, false, vsikDLink},     // D-Link wins over Axis
      {0x1000, 0, vsdtIPCamera, false, vsikStreamingChannels},
      {0x1040, 0, vsdtIPCamera, false, vsikAxis},
      {0x0004, 0, vsdtIPCamera, false, -1},            // a family without a dialect
      {0x0001, 0, vsdtHTTP, false, -1},
      {0x0001, 0, vsdtIPCamera, true, -1},
  };
  for (const Case& c : cases) {
    TVsCamera camera(nullptr);
    camera.SetDeviceType(c.type);
    camera.SetModelFlags(c.flags);
    camera.SetApiVariant(c.variant);
    if (c.busy) camera.EnterBusy();
    int kind = -7;
    const bool found = TVsIPCameraAPI::DetectInterface(&camera, kind);
    EXPECT_EQ(found ? kind : -1, c.kind) << std::hex << c.flags << " variant " << int(c.variant);
    if (c.busy) camera.LeaveBusy();
  }
  int kind = 0;
  EXPECT_FALSE(TVsIPCameraAPI::DetectInterface(nullptr, kind));
}

TEST(VendorDispatcher, WithoutModelFlagsEveryOperationIsEmptyAndNothingIsSent) {
  FakeVendorCamera server;
  TVsCamera camera(nullptr);
  server.Point(camera, 0);
  camera.SetUserName("admin");
  int sets = 0;
  camera.OnSetProperty = [&](TObject*, int) { ++sets; };
  std::string u1 = "x", u2 = "y";
  for (int group = 0; group <= 14; ++group) {
    EXPECT_TRUE(TVsIPCameraAPI::GetKindSet(&camera, group).none());
    EXPECT_TRUE(TVsIPCameraAPI::GetAllowedKindSet(&camera, group).none());
    EXPECT_EQ(TVsIPCameraAPI::GetCapabilityWord(&camera, group), 0);
    EXPECT_EQ(TVsIPCameraAPI::GetAllowedCapabilityWord(&camera, group), 0);
    EXPECT_EQ(TVsIPCameraAPI::GetReadHandler(&camera, group), nullptr);
    EXPECT_FALSE(TVsIPCameraAPI::ReadParameters(&camera, group));
    EXPECT_EQ(TVsIPCameraAPI::GetWriteHandler(&camera, group), nullptr);
    EXPECT_EQ(TVsIPCameraAPI::GetWriteUrl(&camera, group, 0), "");
  }
  for (int kind : {81, 82, 87, 89, 97}) EXPECT_EQ(TVsIPCameraAPI::GetSetPropertyUrl(&camera, kind, "1"), "");
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&camera), "");
  EXPECT_EQ(TVsIPCameraAPI::GetH264Url(&camera), "");
  for (int move = 0; move <= 10; ++move) {
    EXPECT_FALSE(TVsIPCameraAPI::GetPTZMoveUrls(&camera, move, u1, u2));
    EXPECT_EQ(u1 + u2, "");
    EXPECT_EQ(TVsIPCameraAPI::GetPTZStopUrl(&camera, move), "");
    EXPECT_FALSE(TVsIPCameraAPI::IsPTZStepMove(&camera, move));
  }
  // The camera's own parameter operations take the same empty path.
  camera.Users()->Add();
  EXPECT_FALSE(TVsIPCameraAPI::ChangeUser(&camera, 0, 0));
  EXPECT_FALSE(camera.Parameters()->Network->Refresh());
  camera.Parameters()->Mail->AddReceiver("a@b.c");
  camera.WriteParameter(6, "http://127.0.0.1:" + std::to_string(server.Port()) + "/set_mail.cgi");
  int prepared = -1;
  camera.OnPrepared = [&](TObject*, int Status) { prepared = Status; };
  camera.ReadParameters();
  EXPECT_EQ(prepared, 1);
  EXPECT_TRUE(server.Paths().empty());
  EXPECT_GE(sets, 1);  // the mail change reported a write that could not be expressed
}

TEST(VendorDispatcher, StreamingChannelsRtspUrl) {
  TVsCamera camera(nullptr);
  RegisterVendorInterfaces();
  camera.SetModelFlags(0x1000);
  camera.SetCameraHost("cam.local");
  camera.SetCameraChannel(1);
  EXPECT_EQ(TVsIPCameraAPI::GetH264Url(&camera), "rtsp://cam.local/Streaming/Channels/1");
  camera.SetRTSPPort(554);
  camera.SetCameraChannel(3);
  camera.SetUserName("op");
  camera.SetUserPassword("p@ss:w/rd");
  // Credentials are percent-encoded so that they cannot end the authority early.
  EXPECT_EQ(TVsIPCameraAPI::GetH264Url(&camera), "rtsp://op:p%40ss%3Aw%2Frd@cam.local:554/Streaming/Channels/3");
  EXPECT_EQ(TVsIPCameraAPI::GetMJPEGUrl(&camera), "");
  EXPECT_TRUE(TVsIPCameraAPI::GetKindSet(&camera, 12).none());
  EXPECT_EQ(TVsIPCameraAPI::GetCapabilityWord(&camera, 0), 0x0600);
}

TEST(VendorDispatcher, AllowedKindSetsAndWordsFollowTheAccessLevel) {
  TVsCamera camera(nullptr);
  camera.SetModelFlags(0x0001);
  camera.SetApiVariant(1);  // CGIProxy: group 0 holds 84, 94-96, 98; group 13 85-87, 89-90, 92-93
  struct Case {
    TVsUserAccess level;
    int group;
    std::vector<int> kinds;
  } cases[] = {
      {uaAdmin, 14, {83}},
      {uaOperator, 14, {}},
      {uaNone, 0, {}},
      {uaAdmin, 0, {84, 94, 95, 96, 98}},
      {uaOperator, 0, {84, 94, 95, 96, 98}},
      {uaVisitor, 0, {94, 95, 96, 98}},
      {uaPresent, 0, {94, 95, 96, 98}},
      {uaAdmin, 12, {79, 80, 81, 82}},
      {uaVisitor, 12, {79, 80, 81}},
      {uaNone, 12, {}},
      {uaAdmin, 3, {6, 7, 8, 9, 10, 11, 12}},
      {uaOperator, 3, {}},
  };
  for (const Case& c : cases) {
    camera.SetAccessLevel(c.level);
    EXPECT_EQ(Kinds(TVsIPCameraAPI::GetAllowedKindSet(&camera, c.group)), c.kinds)
        << "level " << c.level << " group " << c.group;
  }
  // Capability words: group 0 adds 0x0600; visitors keep 0x0600, operators 0x0E00.
  camera.SetAccessLevel(uaAdmin);
  EXPECT_EQ(TVsIPCameraAPI::GetAllowedCapabilityWord(&camera, 0), 0x3E00);
  EXPECT_EQ(TVsIPCameraAPI::GetAllowedCapabilityWord(&camera, 13), 0xC000);
  camera.SetAccessLevel(uaOperator);
  EXPECT_EQ(TVsIPCameraAPI::GetAllowedCapabilityWord(&camera, 0), 0x0E00);
  camera.SetAccessLevel(uaVisitor);
  EXPECT_EQ(TVsIPCameraAPI::GetAllowedCapabilityWord(&camera, 0), 0x0600);
  EXPECT_EQ(TVsIPCameraAPI::GetAllowedCapabilityWord(&camera, 12), 0);
  // The camera's parameter tree combines its groups' words with the device group's.
  RegisterVendorInterfaces();
  camera.SetAccessLevel(uaAdmin);
  EXPECT_EQ(camera.Parameters()->GetCapabilityWord(), 0x01D8 | 0x0001 | 0x0006);
  TVsParamKindSet all;
  camera.Parameters()->GetSupportedSet(all);
  EXPECT_TRUE(all.test(82) && all.test(0) && all.test(64) && !all.test(83));
}

TEST(VendorDispatcher, KindRangesAndStepMoves) {
  EXPECT_EQ(Kinds(KindRanges({{1, 3}, {103, 110}, {-2, -1}})), (std::vector<int>{1, 2, 3, 103}));
  TVsCamera camera(nullptr);
  for (auto [flags, steps] : {std::pair{0x0002, true}, std::pair{0x0040, true}, std::pair{0x0001, false},
                              std::pair{0x0080, false}}) {
    camera.SetModelFlags(static_cast<std::uint16_t>(flags));
    for (int move = 0; move <= 10; ++move)
      EXPECT_EQ(TVsIPCameraAPI::IsPTZStepMove(&camera, move), steps && move >= 3) << flags << " " << move;
  }
}
