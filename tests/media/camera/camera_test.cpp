#include <gtest/gtest.h>

#include "media/camera/vs_camera.h"

TEST(Camera, PlayRecordsTheStartAndAnRtspAddressSwitchesTheDeviceType) {
  TVsCamera camera(nullptr);
  camera.SetDeviceType(vsdtHTTP);
  camera.SetURL("http://192.0.2.10/cgi-bin/video.cgi?msubmenu=mjpg");
  camera.Play();
  EXPECT_EQ(camera.DeviceType(), vsdtHTTP);
  EXPECT_EQ(camera.CameraState(), TVsCameraState::Starting);
  EXPECT_FALSE(camera.IsPlaying());  // nothing delivers pictures yet
  camera.Stop();
  EXPECT_EQ(camera.CameraState(), TVsCameraState::Stopped);
  EXPECT_TRUE(camera.Stopped());
  camera.Stop();  // a second stop does nothing

  camera.SetURL("proxy+RTSP://192.0.2.10/stream");
  camera.Play();
  EXPECT_EQ(camera.DeviceType(), vsdtRTSP);
  EXPECT_FALSE(camera.Stopped());
}
