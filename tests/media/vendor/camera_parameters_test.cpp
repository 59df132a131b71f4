// The camera's parameter tree: initial values and group codes, copies, the change protocol and
// the date and time routines.
#include <gtest/gtest.h>

#include <thread>

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_ip_camera_api.h"
#include "media/vendor/vs_vendor_common.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "tests/support/pump.h"

// Drives a camera's parameter groups, first in memory and then against a fake camera on loopback.
// A changed property climbs through its owners to the camera, which sends the write, reads the
// group back and reports a status through OnSetProperty: 0 for success or no change, 1 for
// failure. The server must be pointed at the camera before such a write. In no-wait mode the
// results arrive only while the test pumps, and callbacks capture locals by reference, so those
// must outlive the requests.
TEST(CameraParameters, NewTreeHoldsInitialValuesAndGroupCodes) {
  TVsCamera camera(nullptr);
  const TVsCameraParameters& p = *camera.Parameters();
  EXPECT_EQ(p.GroupCode(), 12);
  EXPECT_EQ(p.GetCamera(), &camera);
  EXPECT_EQ(p.Network->GetCamera(), &camera);
  const TVsBaseProperty* children[] = {p.Network, p.DateTime, p.WirelessLan, p.ADSL, p.Mail,
                                       p.Ftp,     p.Alarm,    p.PTZ,         p.Decoder};
  std::vector<int> codes;
  for (const TVsBaseProperty* c : children) codes.push_back(c->GroupCode());
  // Codes follow the order of the children array, not the numbers: PTZ gives 10 before Decoder
  // gives 9.
  EXPECT_EQ(codes, (std::vector<int>{3, 2, 4, 5, 6, 7, 8, 10, 9}));
  EXPECT_EQ(p.Network->IpAddress, "192.168.0.1");
  EXPECT_EQ(p.Network->Gateway, "192.168.1.0");
  // The product is 2209161600, too large for a signed 32-bit integer, hence the unsigned operands.
  EXPECT_EQ(p.DateTime->EpochOffset, 25569u * 86400u);
  EXPECT_DOUBLE_EQ(p.DateTime->CameraTime, 25569.0);
  EXPECT_EQ(p.WirelessLan->SelectedIndex, -1);
  EXPECT_EQ(p.Mail->Port, "25");
  EXPECT_EQ(p.Ftp->Port, "21");
  EXPECT_EQ(p.Ftp->Mode, 1);
  EXPECT_EQ(p.Alarm->MotionSensitivity, 5);
  EXPECT_EQ(p.Alarm->RecordSeconds, 30);
  EXPECT_EQ(p.Alarm->MotionArea[9][9], 0xFFFFFFFFu);
  EXPECT_FALSE(p.Alarm->HasSchedule());
  EXPECT_EQ(p.PTZ->LedMode, 2);
  EXPECT_EQ(p.PTZ->PatrolType, 3);
  EXPECT_EQ(p.PTZ->RightRate, 100);
  EXPECT_EQ(camera.ImageSettings().Brightness, 96);
  EXPECT_EQ(camera.ImageSettings().Contrast, 4);
  EXPECT_EQ(camera.ModelFlags(), 0);
  EXPECT_EQ(camera.AccessLevel(), uaNone);
  EXPECT_EQ(camera.BusyCount(), 0);
  // Without a vendor model the sets and words are empty.
  TVsParamKindSet set;
  p.GetWritableSet(set);
  EXPECT_TRUE(set.none());
  EXPECT_EQ(p.GetAllowedCapabilities(), 0);
  // One nonzero cell is enough to count as a schedule.
  p.Alarm->Schedule[5][3] = 2;
  EXPECT_TRUE(p.Alarm->HasSchedule());
}

TEST(CameraParameters, AssignCopiesEveryGroupAndRefusesOtherClasses) {
  TVsCameraParameters a(nullptr), b(nullptr);
  a.Alias = "Gate";
  a.Network->SetValues(true, "1.2.3.4", "255.0.0.0", "1.2.3.1", "1.2.3.2", "81");
  a.Mail->AddReceiver("a@x");
  // Builds a network holding one key, so the copy has to carry a collection nested inside another
  // collection's item.
  a.WirelessLan->Networks.Add()->WEP.Keys.Add()->SetKey("k");
  a.Alarm->Schedule[1][2] = 9;
  a.Alarm->MotionArea[0][0] = 0;
  b.Assign(&a);
  EXPECT_EQ(b.Alias, "Gate");
  EXPECT_TRUE(b.Network->Dhcp);
  EXPECT_EQ(b.Network->HttpPort, "81");
  ASSERT_EQ(b.Mail->Receivers.Count(), 1);
  EXPECT_EQ(b.Mail->Receivers.Items(0)->Receiver(), "a@x");
  ASSERT_EQ(b.WirelessLan->Networks.Count(), 1);
  EXPECT_EQ(b.WirelessLan->Networks.Items(0)->WEP.Keys.Items(0)->Key(), "k");
  EXPECT_EQ(b.Alarm->Schedule[1][2], 9u);
  EXPECT_EQ(b.Alarm->MotionArea[0][0], 0u);
  // Both refusals matter: one group into a different group, and a group into the whole tree.
  EXPECT_THROW(b.Network->Assign(a.Ftp), Exception);
  EXPECT_THROW(b.Assign(a.Mail), Exception);
}

TEST(CameraParameters, CollectionsGoIntoStringsOnePerLine) {
  TVsCamUserCollection users(nullptr);
  EXPECT_EQ(users.IndexOfUser("nobody"), -1);
  users.Add();
  // An item added without a name is called after its index, and the lookup is case-sensitive.
  EXPECT_EQ(users.IndexOfUser("User0"), 0);
  EXPECT_EQ(users.IndexOfUser("user0"), -1);
  users.AddUser("admin", "x", uaAdmin);
  TStringList lines;
  lines.Assign(&users);
  EXPECT_EQ(lines.Text(), "User0\r\nadmin\r\n");
  TVsMailService mail(nullptr);
  mail.AddReceiver("a@x");
  // The default name uses the position in the list: a@x holds index 0, so this one becomes
  // Receiver1.
  mail.Receivers.Add();
  lines.Assign(&mail.Receivers);
  EXPECT_EQ(lines.Text(), "a@x\r\nReceiver1\r\n");
  TVsWEP wep(nullptr);
  wep.Keys.Add();
  lines.Assign(&wep.Keys);
  EXPECT_EQ(lines.Text(), "Key0\r\n");
}

TEST(CameraParameters, ChangeProtocolReportsAndWrites) {
  FakeVendorCamera server;
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001);
  std::vector<int> statuses;
  camera.OnSetProperty = [&](TObject*, int Status) { statuses.push_back(Status); };
  TVsWirelessLan& wifi = *camera.Parameters()->WirelessLan;
  TVsWEPKey* key = nullptr;
  {
    // Changes made while the bracket lives are not reported. Its scope has to end before the
    // SetKey calls below, whose reports are counted.
    TVsBusyBracket busy(camera);  // filled as a reader fills it
    wifi.Enabled = true;
    wifi.SelectedIndex = 0;
    TVsWirelessNetworkItem* net = wifi.Networks.Add();
    net->Ssid = "net";
    net->Encryption = 1;
    key = net->WEP.Keys.Add();
  }
  EXPECT_TRUE(statuses.empty());
  // Key0 is already the value, being the default name of the first key added.
  key->SetKey("Key0");  // unchanged: status 0, nothing sent
  EXPECT_EQ(statuses, std::vector<int>{0});
  EXPECT_TRUE(server.Paths().empty());
  // The ampersand must reach the camera as %26, or it would end the key1 value inside the query.
  // The write and the read back together add just one status.
  key->SetKey("k&1");  // a WEP key walks key -> WEP -> network -> wireless group
  ASSERT_EQ(server.Paths().size(), 2u);  // the write and the group read back
  EXPECT_NE(server.Paths()[0].find("/set_wifi.cgi?channel=5&enable=1&ssid=net&"), std::string::npos);
  EXPECT_NE(server.Paths()[0].find("&key1=k%261&"), std::string::npos);
  EXPECT_EQ(server.Paths()[1], "/get_params.cgi");
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  // The camera of another type only reports.
  camera.SetDeviceType(vsdtHTTP);
  camera.Parameters()->Mail->AddReceiver("a@x");
  EXPECT_EQ(statuses.back(), 1);
  EXPECT_EQ(server.Paths().size(), 2u);
  // A failed write reports status 1.
  camera.SetDeviceType(vsdtIPCamera);
  // The checks below follow each call without pumping, so they rely on the write having ended by
  // the time it returns.
  server.SetAnswer([](const std::string&) { return std::optional<std::string>(); });
  camera.SetCameraPort(1);  // nothing listens there
  camera.Parameters()->DateTime->SetTimeZoneAndWrite(3600);
  EXPECT_EQ(statuses.back(), 1);
  const std::size_t count = statuses.size();
  // The property keeps 3600 although its write failed, so setting it again counts as no change:
  // one more report, status 0.
  camera.Parameters()->DateTime->SetTimeZoneAndWrite(3600);  // unchanged
  EXPECT_EQ(statuses.size(), count + 1);
  EXPECT_EQ(statuses.back(), 0);
}

TEST(CameraParameters, SecondsAndDates) {
  TVsDateTime epoch = 0;
  ASSERT_TRUE(VsTryEncodeDateTime(1970, 1, 1, 0, 0, 0, epoch));
  EXPECT_DOUBLE_EQ(epoch, 25569.0);
  EXPECT_EQ(DateTimeToSeconds(epoch), 25569ll * 86400);
  // 3661 seconds are one hour, one minute and one second, so each time field is 1 and a dropped
  // unit shows.
  const TVsDateTime t = SecondsToDateTime(25569ll * 86400 + 3661);
  int y, mo, d, h, mi, s;
  VsDecodeDateTime(t, y, mo, d, h, mi, s);
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{1970, 1, 1, 1, 1, 1}));
  EXPECT_EQ(DateTimeToSeconds(t), 25569ll * 86400 + 3661);
  // Past 2036 the seconds do not wrap.
  TVsDateTime late = 0;
  // Seconds are counted from day zero of the date type, not from 1970. An unsigned 32-bit count
  // would run out after about 49710 days, early in 2036, so this date needs a wider one.
  ASSERT_TRUE(VsTryEncodeDateTime(2040, 6, 1, 23, 59, 59, late));
  VsDecodeDateTime(SecondsToDateTime(DateTimeToSeconds(late)), y, mo, d, h, mi, s);
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{2040, 6, 1, 23, 59, 59}));
  // 2023 is no leap year, and hours end at 23: bad fields return false instead of rolling over.
  EXPECT_FALSE(VsTryEncodeDateTime(2023, 2, 29, 0, 0, 0, late));
  EXPECT_FALSE(VsTryEncodeDateTime(2024, 1, 1, 24, 0, 0, late));
  // The value is in days, so the band runs from 26000, in 1971, to 66000, in 2080.
  EXPECT_NEAR(VsNow(), 46000, 20000);  // a plausible present
}

TEST(CameraParameters, WritesAndReadsRunOnThreadsWithoutWaiting) {
  // Every request gets this same answer, the write further down included.
  FakeVendorCamera server([](const std::string&) { return std::optional<std::string>("var alias='Hall';"); });
  TVsCamera camera(nullptr);
  server.Point(camera, 0x0001);
  camera.SetCommandMode(vssmNoWait);
  // -1 is neither status, so it marks that the callback has not run yet.
  int prepared = -1;
  std::vector<int> statuses;
  camera.OnPrepared = [&](TObject*, int Status) { prepared = Status; };
  camera.OnSetProperty = [&](TObject*, int Status) { statuses.push_back(Status); };
  camera.ReadParameters();
  ASSERT_TRUE(PumpUntil([&] { return prepared != -1; }));
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(camera.Parameters()->Alias, "Hall");
  // By the time the end has been reported, the camera no longer holds the finished thread.
  EXPECT_EQ(camera.PrepareThread(), nullptr);
  // 12 is the group code of the whole tree, as the first test shows, and it decides which group is
  // read back after the write.
  camera.WriteParameter(12, TVsIPCameraAPI::GetSetPropertyUrl(&camera, 81, "Yard"));
  ASSERT_TRUE(PumpUntil([&] { return !statuses.empty(); }));
  EXPECT_EQ(statuses, std::vector<int>{0});
  EXPECT_EQ(camera.PropertyThread(), nullptr);
  EXPECT_EQ(server.Paths().back(), "/get_params.cgi");  // the device group read back
}

TEST(CameraParameters, BusyCountChangesFromTwoThreadsAddUp) {
  // A parameter thread and the GUI thread raise and lower the count at the same time.
  TVsCamera camera(nullptr);
  // Each round nets to zero, so a single lost update among the 200000 rounds per thread would
  // leave the count off zero.
  auto work = [&] {
    for (int i = 0; i < 200000; ++i) {
      camera.EnterBusy();
      camera.LeaveBusy();
    }
  };
  std::thread other(work);
  work();
  // Joining first ensures that the count is final when it is read, and that the camera outlives
  // the thread using it.
  other.join();
  EXPECT_EQ(camera.BusyCount(), 0);
  EXPECT_FALSE(camera.IsBusy());
}
