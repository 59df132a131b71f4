/*
 * Checks the exact text and bytes by which senders, packets and devices are identified. GUIDs go
 * from text to fields and back, checksums are compared with known values, and requests and packet
 * headers are built into buffers whose bytes are then inspected. The device tests fill a list or a
 * device in memory and query it, so no camera is needed.
 */
#include "media/core/vs_identity.h"
#include "media/core/vs_video_devices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Identity, GuidTextRoundTripsAndNullGuid) {
  TGUID g;
  EXPECT_TRUE(IsNullGUID(g));
  StrToGUIDOrNull("{6B29FC40-CA47-1067-B31D-00DD010662DA}", g);
  EXPECT_EQ(g.D1, 0x6B29FC40u);
  EXPECT_EQ(g.D4[7], 0xDA);
  EXPECT_EQ(GUIDToStr(g), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  TGUID one;
  one.D4[7] = 1;
  EXPECT_FALSE(IsNullGUID(one));
  EXPECT_FALSE(SameGUID(one, g));
  StrToGUIDOrNull("", g);
  EXPECT_TRUE(IsNullGUID(g));
  // Missing braces, a G among the hex digits and a missing hyphen must each throw, not quietly
  // yield a null GUID.
  for (const char* bad : {"6B29FC40-CA47-1067-B31D-00DD010662DA", "{6B29FC40-CA47-1067-B31D-00DD010662DG}",
                          "{6B29FC40-CA47-1067-B31D00DD010662DA}"}) {
    EXPECT_THROW(StrToGUIDOrNull(bad, g), EGUIDConvertError) << bad;
  }
}

TEST(Identity, Crc32OfKnownTexts) {
  EXPECT_EQ(CRC32("abc", 3), 0x352441C2u);
  EXPECT_EQ(CRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CRC32("", 0), 0u);
}

TEST(Identity, PostRequestText) {
  std::string request;
  BuildPostRequest("10.0.0.5:9000", "10.0.0.5", "", "POST", request);
  EXPECT_EQ(request.rfind("POST http://10.0.0.5:9000 HTTP/1.1\r\nHost: 10.0.0.5\r\n", 0), 0u);
  const std::string tail =
      "Content-Length: 0\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n";
  EXPECT_EQ(request.substr(request.size() - tail.size()), tail);
  // The length counts the body alone, 3 for "xyz", and the body follows the blank line with
  // nothing after it.
  BuildPostRequest("a", "a", "xyz", "POST", request);
  EXPECT_NE(request.find("Content-Length: 3\r\n"), std::string::npos);
  EXPECT_EQ(request.substr(request.size() - 7), "\r\n\r\nxyz");
}

TEST(Identity, PacketHeaderLayout) {
  std::uint8_t buf[400];
  TVsInfo info;
  // Two different bytes make the byte order visible: the channel is written low byte first, as 2,
  // 1.
  info.Channel = 0x0102;
  TGUID none, sender;
  sender.D1 = 0x11223344;
  // Type 4 over TCP without GUIDs: 18 bytes.
  std::memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(BuildPacketHeader(buf, 0, 1000, 4, 0, true, info, none, none, none, 5000, 7, 0), 18u);
  // Over TCP the size field is the plain remaining count, 5000 or 0x1388 low byte first, even
  // though the packet size passed in is 1000.
  const std::uint8_t tcp[18] = {'m', 'd', 'B', 'D', 4, 0, 2, 1, 7, 0, 0x88, 0x13, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(buf, tcp, 18));
  EXPECT_EQ(buf[18], 0xEE);
  // UDP: the size field is the smaller of header + remaining and the packet size.
  auto udpSize = [&](std::int64_t remaining) {
    BuildPacketHeader(buf, 0, 1000, 4, 1, false, info, none, none, none, remaining, 0, 0);
    std::int64_t v;
    std::memcpy(&v, buf + 10, 8);
    return v;
  };
  // 18 + 2500 exceeds the packet size, so 1000 is written; 18 + 300 fits, so 318 is.
  EXPECT_EQ(udpSize(2500), 1000);
  EXPECT_EQ(udpSize(300), 318);
  // Compression and a sender GUID with the option on; type 1 adds the kind byte.
  info.Kind = 9;
  std::size_t end = BuildPacketHeader(buf, 4, 0, 1, 0, true, info, none, none, sender, 1, 0, 1);
  // The result is a position in the buffer, not a length, so it includes the starting offset 4.
  EXPECT_EQ(end, 4 + 18 + 16 + 1u);
  EXPECT_EQ(buf[8] | buf[9] << 8, 0x1000 | 0x100 | 1);
  // The GUID directly follows the type field, at 4 + 4 + 2 = 10, and starts with the low byte of
  // D1.
  EXPECT_EQ(buf[10], 0x44);
  EXPECT_EQ(buf[end - 1], 9);
  // Type 16: the file name without its folder in UTF-16 with its byte length first.
  info.File.Name = u"C:\\clips\\ab.mp4";
  info.File.Size = 77;
  end = BuildPacketHeader(buf, 0, 0, 16, 0, false, info, none, none, none, 1, 0, 0);
  // "ab.mp4" has 6 UTF-16 units, hence 12 bytes after the single length byte.
  EXPECT_EQ(end, 18 + 1 + 12 + 32u);
  EXPECT_EQ(buf[18], 12);
  EXPECT_EQ(buf[19], 'a');
  EXPECT_EQ(buf[end - 8], 77);
}

TEST(VideoDevices, ListKeepsOneDevicePerNameAndPath) {
  TVsMVideoDeviceList list;
  list.AddDevice("Cam", "/dev/video0");
  list.AddDevice("Cam", "/dev/video0");
  EXPECT_EQ(list.GetCount(), 1);
  list.AddDevice("Cam", "/dev/video1");
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetDevice(0)->CurrentMode().Width, -1);
  EXPECT_EQ(list.GetDevice(0)->CurrentMode().SubtypeClass, 3);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(VideoDevices, FindNearestMode) {
  struct Case {
    std::vector<std::pair<int, int>> modes;
    int w, h, expected;
  };
  // A mode that fits inside the request beats a closer but larger one: for 640 by 480, 320 by 240
  // wins over 800 by 600. If none fits, a larger mode is still returned; only a device without
  // modes gives -1.
  const Case cases[] = {
      {{{320, 240}, {800, 600}, {640, 480}}, 640, 480, 2},
      {{{320, 240}, {800, 600}}, 640, 480, 0},
      {{{800, 600}}, 640, 480, 0},
      {{{1280, 720}, {160, 120}, {800, 600}}, 640, 480, 1},
      {{{320, 240}, {800, 600}, {1024, 768}}, 100, 100, 0},
      {{}, 640, 480, -1},
  };
  for (const auto& c : cases) {
    TVsMVideoDevice device("d", "p");
    for (auto [w, h] : c.modes) {
      TVsCamVideoMode m;
      m.Width = w;
      m.Height = h;
      device.AddMode(m);
    }
    EXPECT_EQ(device.FindNearestMode(c.w, c.h), c.expected) << c.modes.size();
  }
  int w = -1, h = -1;
  VideoResolutionToSize(vsDefault, w, h);
  EXPECT_EQ(w, 0);
  // The extra 0x80 bit must not affect which size is looked up.
  VideoResolutionToSize(vs1900_1280 | 0x80, w, h);
  EXPECT_EQ(w, 1900);
  EXPECT_EQ(h, 1280);
}

}  // namespace
