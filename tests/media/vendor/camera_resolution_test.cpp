// The camera's resolution setter asks the device: an IP camera sends its vendor's request and
// takes the value only when the camera accepted it; devices that cannot confirm a resolution
// keep the old value and report the refusal through OnSetProperty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "tests/support/pump.h"

TEST(CameraResolution, TheDeviceDecidesWhetherTheResolutionChanges) {
  FakeVendorCamera server;
  struct Case {
    const char* name;
    TVsDeviceType type;
    bool pointed;          // host, port and vendor model set
    bool serverAccepts;    // 200 to the request, else nobody listens
    bool changes;
    std::vector<int> reports;
  };
  const Case cases[] = {
      {"IP camera, request accepted", vsdtIPCamera, true, true, true, {}},
      {"IP camera, request failed", vsdtIPCamera, true, false, false, {1}},
      {"IP camera without host", vsdtIPCamera, false, true, true, {}},
      {"HTTP stream without player", vsdtHTTP, false, true, false, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVsCamera camera(nullptr);
    camera.SetDeviceType(c.type);
    if (c.pointed) server.Point(camera, VS_MODEL_FOSCAM);
    if (!c.serverAccepts) camera.SetCameraPort(1);  // nothing listens there
    camera.SetCommandMode(vssmWait);
    std::vector<int> reports;
    camera.OnSetProperty = [&](TObject*, int Status) { reports.push_back(Status); };
    const std::size_t before = server.Paths().size();
    camera.SetVideoResolution(vs640_480);
    EXPECT_EQ(camera.VideoResolution(), c.changes ? vs640_480 : vsDefault);
    EXPECT_EQ(reports, c.reports);
    const auto paths = server.Paths();
    if (c.pointed && c.serverAccepts) {
      // The request, then the image settings read back after a command the camera took.
      ASSERT_GE(paths.size(), before + 1);
      EXPECT_NE(paths[before].find("camera_control.cgi?param=0&value="), std::string::npos) << paths[before];
    } else {
      EXPECT_EQ(paths.size(), before);
    }
  }
}

// A new frame rate re-applies the resolution: a stream camera that cannot confirm it reports
// the refusal.
TEST(CameraResolution, ANewFrameRateReappliesTheResolution) {
  TVsCamera camera(nullptr);
  camera.SetDeviceType(vsdtHTTP);
  std::vector<int> reports;
  camera.OnSetProperty = [&](TObject*, int Status) { reports.push_back(Status); };
  camera.SetFramePerSec(10);
  EXPECT_EQ(reports, std::vector<int>{1});
  EXPECT_EQ(camera.VideoResolution(), vsDefault);
}
