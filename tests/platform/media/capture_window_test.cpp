/*
 * Takes one capture window through a whole session by messages: connect, grab a single frame,
 * record a timed sequence to a file, copy to the clipboard, destroy. The callbacks are plain
 * functions without captures, so they leave their results in file-level variables that the test
 * reads afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/gui/qt/clipboard.h"
#include "platform/gui/forms.h"
#include "platform/media/capture_window.h"
#include "platform/media/mediastream.h"
#include "tests/support/fake_cameras.h"
#include "tests/support/pump.h"

namespace {
int frames = 0;
std::uint32_t firstPixel = 0;
LRESULT CountFrame(HWND, VIDEOHDR* Header) {
  ++frames;
  // Three bytes are one 24-bit pixel; the fourth byte of firstPixel keeps its initial zero.
  std::memcpy(&firstPixel, Header->lpData, 3);
  return 1;
}
std::vector<int> statuses;
LRESULT RecordStatus(HWND, int ID, const char*) {
  statuses.push_back(ID);
  return 1;
}
}  // namespace

TEST(CaptureWindow, ConnectsGrabsCapturesAndCopies) {
  FakeCameraScope fake;
  TFakeVideoDeviceSpec spec;
  spec.Modes = {{video_format::YUYV, 64, 48, {{1, 30}}}};
  spec.Y = 235;  // white
  spec.U = spec.V = 128;
  // The only camera has number 2, so describing or connecting driver 0 must fail.
  fake.backend->AddDevice(2, spec);
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 150);
  std::string name, version;
  EXPECT_FALSE(capGetDriverDescription(0, name, version));
  ASSERT_TRUE(capGetDriverDescription(2, name, version));
  EXPECT_EQ(name, "Fake Camera");
  EXPECT_EQ(version, "5.10.0");

  HWND cap = capCreateCaptureWindow("cap", true, 0, 0, 200, 100, &form, 0);
  ASSERT_NE(cap, 0u);
  EXPECT_EQ(SendMessage(cap, WM_CAP_DRIVER_CONNECT, 0), 0);  // no driver 0
  ASSERT_EQ(SendMessage(cap, WM_CAP_DRIVER_CONNECT, 2), 1);
  BITMAPINFOHEADER h{};
  // With no buffer the message answers the size needed; the next call passes a buffer of that size
  // to be filled.
  EXPECT_EQ(SendMessage(cap, WM_CAP_GET_VIDEOFORMAT, 0, 0), LRESULT(sizeof h));
  ASSERT_NE(SendMessage(cap, WM_CAP_GET_VIDEOFORMAT, sizeof h, LPARAM(&h)), 0);
  EXPECT_EQ(h.biWidth, 64);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(SendMessage(cap, WM_CAP_SET_OVERLAY, 1), 0);
  EXPECT_EQ(SendMessage(cap, WM_CAP_DLG_VIDEOSOURCE), 0);

  SendMessage(cap, WM_CAP_SET_CALLBACK_FRAME, 0, LPARAM(&CountFrame));
  frames = 0;
  ASSERT_EQ(SendMessage(cap, WM_CAP_GRAB_FRAME_NOSTOP), 1);
  EXPECT_EQ(frames, 1);
  // video white comes out white: the same grey level in all three bytes, near the top
  EXPECT_EQ(firstPixel & 0xFF, (firstPixel >> 8) & 0xFF);
  EXPECT_EQ(firstPixel & 0xFF, (firstPixel >> 16) & 0xFF);
  // Video white is 235, below 0xF0 (240), so the check passes only if the conversion stretches it
  // towards 255.
  EXPECT_GE(firstPixel & 0xFF, 0xF0u);

  // A sequence into a file with a time limit ends by itself.
  const auto file = std::filesystem::temp_directory_path() / "capture-window-test.avi";
  const std::string path = file.string();
  SendMessage(cap, WM_CAP_FILE_SET_CAPTURE_FILE, 0, LPARAM(path.c_str()));
  CAPTUREPARMS parms;
  // Filled from the window first, so that the fields not changed below go back with their existing
  // values.
  ASSERT_EQ(SendMessage(cap, WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, LPARAM(&parms)), 1);
  // Yielding lets WM_CAP_SEQUENCE return while recording goes on, which the fCapturingNow check
  // relies on.
  parms.fYield = true;
  parms.fLimitEnabled = true;
  parms.wTimeLimit = 1;
  ASSERT_EQ(SendMessage(cap, WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, LPARAM(&parms)), 1);
  SendMessage(cap, WM_CAP_SET_CALLBACK_STATUS, 0, LPARAM(&RecordStatus));
  // Cleared just before the start, because the comparison below demands exactly one begin and one
  // end, in that order.
  statuses.clear();
  ASSERT_EQ(SendMessage(cap, WM_CAP_SEQUENCE), 1);
  CAPSTATUS status;
  SendMessage(cap, WM_CAP_GET_STATUS, sizeof status, LPARAM(&status));
  EXPECT_TRUE(status.fCapturingNow);
  ASSERT_TRUE(PumpUntil([&] {
    // The status is a snapshot and has to be fetched again on each pass.
    SendMessage(cap, WM_CAP_GET_STATUS, sizeof status, LPARAM(&status));
    return !status.fCapturingNow;
  }, 5000));
  EXPECT_EQ(statuses, (std::vector<int>{IDS_CAP_BEGIN, IDS_CAP_END}));
  EXPECT_GE(status.dwCurrentVideoFrame, 2u);
  std::string error;
  auto stream = MediaStream::Open(path, error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(stream->GetInfo().width, 64);

  ASSERT_EQ(SendMessage(cap, WM_CAP_EDIT_COPY), 1);
  const std::vector<std::uint8_t> dib = GetClipboardDib();
  ASSERT_GT(dib.size(), sizeof h);
  // A 24-bit DIB has no colour table here, so pixels follow the header directly. The picture is
  // one flat colour, so row order does not matter.
  EXPECT_EQ(dib[sizeof h], firstPixel & 0xFF);

  EXPECT_TRUE(DestroyCaptureWindow(cap));  // disconnects
  EXPECT_FALSE(IsCaptureWindow(cap));
  EXPECT_EQ(fake.backend->Stats(2).openNow, 0);
  std::filesystem::remove(file);
}
