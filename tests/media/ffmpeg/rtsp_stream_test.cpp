// RTSP media through FFmpeg from a loopback RTSP server (RTP/JPEG of a solid colour).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/ffmpeg/vs_mffmpeg.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/media/rtsp_test_server.h"
#include "tests/support/pump.h"

namespace {

// The camera plays through FFmpeg, as the program's do once it registered its backends.
[[maybe_unused]] const bool kFFmpegRegistered = (RegisterFFmpegStreamPlayer(), true);

// The three colour bytes are compared one by one, because lossy JPEG coding shifts each a little:
// 0xFF8000 against 0xF08510 differs by 15, 5 and 16 and passes at 24. The top byte is left out.
bool Near(std::uint32_t A, std::uint32_t B, int Tolerance = 24) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(A >> shift & 0xFF) - int(B >> shift & 0xFF)) > Tolerance) return false;
  return true;
}

}  // namespace

TEST(RtspThroughFFmpeg, TheObjectDecodesTheServersPictures) {
  ASSERT_TRUE(FFmpegAvailable());
  RtspTestServer server(0xFF8000, 64, 48);
  if (server.Port() == 0) GTEST_SKIP() << "no RTSP test server (scripts/deps installs it)";
  // Each transport gets a fresh player and fresh result lists, so the counts and states of the TCP
  // round cannot hide a failure in the UDP round.
  for (bool tcp : {true, false}) {
    SCOPED_TRACE(tcp);
    std::vector<std::uint32_t> centres;
    int width = 0, height = 0;
    std::vector<int> states;
    TVsMFFMPEG player(nullptr, false);  // after what its callbacks fill: it reports state 0 as it goes
    player.Url = server.Url();
    player.UseFFMpegProperty = true;
    player.RTSPTransport = tcp ? TVsProtocolsEx{vspeTCP} : TVsProtocolsEx{vspeUDP};
    player.OnStatus = [&](TObject*, int s) { states.push_back(s); };
    player.OnFrame = [&](TObject*, TVsMBitmap& b) {
      width = b.Width();
      height = b.Height();
      centres.push_back(b.Pixel(b.Width() / 2, b.Height() / 2) & 0xFFFFFF);
      // The size is read after the push, so the fifth picture makes this false. That answer is
      // what ends Play, and the results are checked as soon as it returns.
      return centres.size() < 5;
    };
    player.Play();
    ASSERT_EQ(centres.size(), 5u);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_TRUE(Near(centres.back(), 0xFF8000)) << std::hex << centres.back();
    // The whole order of reports must match, and it is compared while the player still exists,
    // before the state 0 mentioned above is added.
    EXPECT_EQ(states, (std::vector<int>{2, 3, 4, 1}));
  }
}

TEST(RtspThroughFFmpeg, AnRtspCameraShowsTheStream) {
  RtspTestServer server(0x2060FF, 64, 48);
  if (server.Port() == 0) GTEST_SKIP() << "no RTSP test server (scripts/deps installs it)";
  CameraRig rig;
  rig.camera->FFMpegProperty().SetUseFFMpeg(true);
  rig.camera->SetDeviceType(vsdtRTSP);
  rig.camera->SetURL(server.Url());
  rig.camera->Play();
  EXPECT_NE(rig.camera->RtspThread(), nullptr);
  EXPECT_TRUE(rig.Shows(0x2060FF, 15000));
  rig.camera->Stop();
  // Playing may end only some time after Stop returns, so the test pumps until the camera says so.
  EXPECT_TRUE(PumpUntil([&] { return !rig.camera->IsPlaying(); }));
}
