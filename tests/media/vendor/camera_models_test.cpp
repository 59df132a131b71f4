// The model tables: row counts, players and model-bit counts, and the rows that tell the
// dialects apart.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "media/camera/vs_camera.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "media/vendor/vs_camera_models.h"

namespace {

// Groups a table's rows by their exact ModelBits word, then holds two vendor tables to fixed
// totals. BitCounts takes the table by array reference, so the row count comes from its type and
// no length is passed. A row for two models counts under the combined word: 0x0021 adds nothing to
// 0x0001 or 0x0020. Each table test checks the size first, then the groups, then single rows by
// index. The last test feeds two of those rows through a camera to see the placeholders filled.
template <std::size_t N>
std::map<std::uint32_t, int> BitCounts(const TVsCamFormat (&Table)[N]) {
  std::map<std::uint32_t, int> counts;
  for (const TVsCamFormat& row : Table) ++counts[row.ModelBits];
  return counts;
}

}  // namespace

TEST(CameraModels, MjpegTable) {
  // A fatal check, because the fixed indexes below, up to 67, are only valid with this many rows.
  ASSERT_EQ(std::size(VsMJPEGFormats), 68u);
  // The counts add up to the 68 rows. Maps compare whole, so an unlisted word fails as surely as a
  // wrong count.
  const std::map<std::uint32_t, int> expected = {
      {0x0001, 9}, {0x0002, 9}, {0x0004, 4}, {0x0010, 1}, {0x0020, 1},  {0x0021, 1}, {0x0040, 5},
      {0x0042, 1}, {0x0080, 3}, {0x0090, 1}, {0x0200, 1}, {0x0400, 6},  {0x0800, 10}, {0x0801, 1},
      {0x0804, 1}, {0x1000, 3}, {0x1802, 1}, {0x2000, 7}, {0x2001, 1},  {0x2040, 1}, {0x4000, 1}};
  EXPECT_EQ(BitCounts(VsMJPEGFormats), expected);
  for (const TVsCamFormat& row : VsMJPEGFormats) {
    EXPECT_STREQ(row.Player, "MJPEG");
    EXPECT_EQ(std::string(row.URL).rfind("http://IPADDRESS/", 0), 0u) << row.URL;
  }
  // Pinning rows by index also fixes the table's order: a row inserted before this one fails here.
  EXPECT_EQ(VsMJPEGFormats[34].ModelBits, 0x0001u);
  EXPECT_STREQ(VsMJPEGFormats[34].URL, "http://IPADDRESS/cgi-bin/CGIStream.cgi?cmd=GetMJStream");
  EXPECT_EQ(VsMJPEGFormats[13].ModelBits, 0x0040u);
  EXPECT_STREQ(VsMJPEGFormats[13].URL,
               "http://IPADDRESS/axis-cgi/mjpg/video.cgi?VideoFormat=mjpeg&resolution=[WIDTH]x[HEIGHT]&camera=[CHANNEL]"
               "&compression=25");
  EXPECT_STREQ(VsMJPEGFormats[0].URL, "http://IPADDRESS/cgi/mjpg/mjpg.cgi");
  EXPECT_STREQ(VsMJPEGFormats[67].URL, "http://IPADDRESS/webcapture.jpg?command=snap&channel=[CHANNEL]");
}

TEST(CameraModels, StreamTable) {
  ASSERT_EQ(std::size(VsStreamFormats), 74u);
  const std::map<std::uint32_t, int> expected = {
      {0x0001, 10}, {0x0002, 3}, {0x0010, 2},  {0x0040, 7}, {0x0044, 1}, {0x0080, 7}, {0x0081, 2},
      {0x0100, 2},  {0x0200, 1}, {0x0400, 11}, {0x0401, 1}, {0x0410, 1}, {0x0800, 10}, {0x0802, 1},
      {0x0818, 1},  {0x0840, 1}, {0x1000, 7},  {0x1001, 2}, {0x1002, 1}, {0x2000, 2}, {0x2100, 1}};
  EXPECT_EQ(BitCounts(VsStreamFormats), expected);
  int vlc = 0, ffmpeg = 0;
  for (const TVsCamFormat& row : VsStreamFormats) {
    const std::string player = row.Player;
    vlc += player == "VLC";
    ffmpeg += player == "FFMPEG";
    const std::string url = row.URL;
    EXPECT_TRUE(url.rfind("rtsp://IPADDRESS", 0) == 0 || url.rfind("http://IPADDRESS", 0) == 0) << url;
  }
  // 44 and 30 make up all 74 rows, so a third player name cannot slip in.
  EXPECT_EQ(vlc, 44);
  EXPECT_EQ(ffmpeg, 30);
  EXPECT_EQ(VsStreamFormats[5].ModelBits, 0x1000u);
  EXPECT_STREQ(VsStreamFormats[5].URL, "rtsp://IPADDRESS/Streaming/Channels/1");
  EXPECT_STREQ(VsStreamFormats[5].Player, "FFMPEG");
  EXPECT_EQ(VsStreamFormats[71].ModelBits, 0x0001u);
  EXPECT_STREQ(VsStreamFormats[71].URL, "rtsp://IPADDRESS/videoMain");
  EXPECT_EQ(VsStreamFormats[1].ModelBits, 0x1000u);
  EXPECT_STREQ(VsStreamFormats[1].URL, "rtsp://IPADDRESS/cam/realmonitor?channel=[CHANNEL]&authbasic=[AUTH]");
  EXPECT_STREQ(VsStreamFormats[1].Player, "VLC");
}

TEST(CameraModels, TemplatesExpandWithTheCamerasValues) {
  TVsCamera camera(nullptr);
  camera.SetCameraHost("cam");
  camera.SetCameraPort(8080);
  camera.SetCameraChannel(2);
  LoadResolution(camera, vs320_240);
  std::string url;
  camera.ExpandUrlTemplate(VsMJPEGFormats[13].URL, url);
  EXPECT_EQ(url, "http://cam:8080/axis-cgi/mjpg/video.cgi?VideoFormat=mjpeg&resolution=320x240&camera=2&compression=25");
  camera.ExpandUrlTemplate(VsStreamFormats[1].URL, url);
  // The port set above appears in the http address but not in this rtsp one, and AUTH stays as a
  // literal placeholder.
  EXPECT_EQ(url, "rtsp://cam/cam/realmonitor?channel=2&authbasic=[AUTH]");
}
