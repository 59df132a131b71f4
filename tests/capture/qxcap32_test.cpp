/*
 * Exercises a TqxCap32 capture panel against a fake camera and checks its events, properties,
 * files and painted pixels. Apart from the driverless case, the tests build a PanelFixture, which
 * registers the device before the panel exists, then connect, choose a capture technique through
 * Parameter() and issue orders with SetCapOrder. Frames, status changes and sound come back
 * through callbacks that run while the test pumps messages, so a result is awaited with PumpUntil,
 * and PumpFor gives an unwanted frame time to show up.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/qxcap32.h"
#include "capture/qxdib.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/forms.h"
#include "platform/media/capture_media_layer.h"
#include "tests/support/fake_cameras.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

namespace {

// The panels here write files and record sound through the media layer, as the program's do.
[[maybe_unused]] const bool kCaptureMedia = (RegisterCaptureMedia(), true);

// Records the message boxes instead of showing them.
struct BoxRecorder {
  // Holds copies in order of appearance, so text, flags and number of boxes can be checked after
  // the call that raised them.
  std::vector<TMessageBoxRequest> boxes;
  TMessageBoxHandler old;
  BoxRecorder() {
    // Installing a handler returns the one it replaces, which is kept for the destructor. The
    // lambda captures this, so the recorder must stay where it is while installed. Returning IDOK
    // plays the operator pressing OK, and the calling code carries on without blocking.
    old = SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
      boxes.push_back(r);
      return IDOK;
    });
  }
  ~BoxRecorder() { SetMessageBoxHandler(old); }
};

// A red 64 x 48 YUYV camera at index 0 and a panel on a shown form.
struct PanelFixture {
  // Members are destroyed in reverse order, so being first keeps the fake backend alive until the
  // form and its panels are gone. A panel that is still connected can then close its device.
  FakeCameraScope fake;
  // Leaves the panel without audio hardware by default; the sound test puts a scope with a device
  // on top.
  SoundInputScope noSound;
  std::unique_ptr<TForm> form;
  // Not owned here: the form gets the panel as its owner and takes it along when it is destroyed.
  TqxCap32* cap = nullptr;
  // The size becomes the camera's only mode. The placement tests pass 320 x 240 because their
  // expected rectangles are worked out from it.
  explicit PanelFixture(int W = 64, int H = 48) {
    TFakeVideoDeviceSpec spec;
    spec.Card = "Red Camera";
    spec.Modes = {{video_format::YUYV, W, H, {{1, 30}}}};
    // By the usual video-range conversion, red is 1.164 * (81 - 16) + 1.596 * (240 - 128), about
    // 254, while green and blue come out around 0. That is why IsRed tests against margins instead
    // of exact values.
    spec.Y = 81;  // red in video levels
    spec.U = 90;
    spec.V = 240;
    fake.backend->AddDevice(0, spec);
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    cap = MakePanel();
    form->Show();
  }
  // Each call adds another panel with the same bounds to the same form, which lets a test set two
  // panels against each other on one driver.
  TqxCap32* MakePanel() {
    auto* panel = new TqxCap32(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 320, 240);
    // A 10 ms preview interval keeps the tests that wait for a picture short.
    panel->Parameter().SetPreviewRate_mspf(10);
    return panel;
  }
};

// For colours read from a control or canvas, where red is the low byte. The margins absorb the
// rounding of the YUV conversion.
bool IsRed(TColor c) { return GetRValue(c) > 230 && GetGValue(c) < 30 && GetBValue(c) < 30; }
// For raw bitmap pixels, where blue is the low byte and red sits in bits 16 to 23: 0xFFFF0000
// gives 255, 0, 0 and passes. The top byte is ignored.
bool IsRed(std::uint32_t BgraPixel) {
  return ((BgraPixel >> 16) & 0xFF) > 230 && ((BgraPixel >> 8) & 0xFF) < 30 && (BgraPixel & 0xFF) < 30;
}

}  // namespace

// A failed connect is reported in three ways at once: the Error text, a single OnError call and a
// single message box.
TEST(Capture, WithoutADriverTheOperatorSeesConnectFailed) {
  EmptyDeviceFolderScope empty;
  BoxRecorder boxes;
  TForm form(nullptr);
  auto* cap = new TqxCap32(&form);
  cap->SetParent(&form);
  // The list has ten entries even without a device, with "-" marking a slot that has no driver.
  EXPECT_EQ(cap->DriverNames(), std::vector<std::string>(10, "-"));
  int errors = 0;
  cap->OnError = [&](TObject*) { ++errors; };
  bool connectedEvent = false;
  // Must stay false: a failed attempt does not raise OnConnected, not even with the value false.
  cap->OnConnected = [&](TObject*, bool) { connectedEvent = true; };
  cap->SetConnected(true);
  EXPECT_FALSE(cap->Connected());
  EXPECT_EQ(cap->Error(), "No Driver Found");
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(connectedEvent);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Connect failed");
  // Masking first lets the box carry other flags, such as its buttons, without failing the check.
  EXPECT_EQ(boxes.boxes[0].Flags & MB_ICONERROR, MB_ICONERROR);
  EXPECT_EQ(cap->CaptureWindow(), 0u);
  cap->SetConnected(false);  // disconnecting a panel that is not connected does nothing
  EXPECT_FALSE(cap->Connected());
}

TEST(Capture, ConnectShowsTheLivePictureAndDisconnectGoesBlack) {
  PanelFixture f;
  std::vector<bool> events;
  f.cap->OnConnected = [&](TObject*, bool s) { events.push_back(s); };
  EXPECT_EQ(f.cap->DriverNames()[0], "Red Camera");
  EXPECT_EQ(f.cap->DriverVersions()[0], "5.10.0");
  EXPECT_EQ(f.cap->DriverNames()[1], "-");
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected()) << f.cap->Error();
  EXPECT_EQ(f.cap->Driver(), 0);
  EXPECT_EQ(f.cap->CardName(), "Red Camera");
  EXPECT_TRUE(f.cap->Parameter().Preview());
  EXPECT_FALSE(f.cap->Parameter().Overlay());  // no overlay on this driver
  EXPECT_EQ(f.cap->Parameter().ImageWidth(), 64);
  EXPECT_EQ(f.cap->DriverCaps().DeviceIndex(), 0);
  // Fit-in scaling fills the panel with the picture.
  EXPECT_TRUE(PumpUntil([&] {
    // The picture is taken anew on each poll. The two points lie near opposite corners of the 320
    // x 240 panel, so an unscaled 64 x 48 picture would leave the second one uncovered.
    ControlPicture picture(f.cap);
    return IsRed(picture.Pixel(5, 5)) && IsRed(picture.Pixel(310, 230));
  }, 5000));

  f.cap->SetConnected(false);
  EXPECT_FALSE(f.cap->Connected());
  EXPECT_EQ(f.cap->CaptureWindow(), 0u);
  // The device itself must be closed as well, not just the panel's state reset; otherwise no other
  // panel could rely on getting it.
  EXPECT_EQ(f.fake.backend->Stats(0).openNow, 0);
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  // Index 0 is a real driver, so "none" reads as -1.
  EXPECT_EQ(f.cap->DriverCaps().DeviceIndex(), -1);
  EXPECT_EQ(f.cap->Parameter().ImageWidth(), 0);
  EXPECT_TRUE(PumpUntil([&] { return ControlPicture(f.cap).Pixel(100, 100) == clBlack; }));
}

TEST(Capture, SecondPanelOnTheSameDriverMakesTheFirstLetGo) {
  // Made before the panels: their handlers run once more when the panels disconnect as they go.
  std::vector<std::string> order;
  PanelFixture f;
  TqxCap32* second = f.MakePanel();
  f.cap->OnConnected = [&](TObject*, bool s) { order.push_back(s ? "first on" : "first off"); };
  second->OnConnected = [&](TObject*, bool s) { order.push_back(s ? "second on" : "second off"); };
  // Both panels use driver 0. The second connect has to push the first panel off before it reports
  // its own success, which the order of the log and the single open device confirm.
  f.cap->SetConnected(true);
  second->SetConnected(true);
  EXPECT_FALSE(f.cap->Connected());
  EXPECT_TRUE(second->Connected());
  EXPECT_EQ(order, (std::vector<std::string>{"first on", "first off", "second on"}));
  EXPECT_EQ(f.fake.backend->Stats(0).openNow, 1);
}

TEST(Capture, ManualGrabIntoMemoryDeliversExactlyOneFrame) {
  PanelFixture f;
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected());
  // With this technique coStart only arms the capture, and each picture has to be asked for with
  // coGrab.
  f.cap->Parameter().SetCapTechnique(ctManualIntoMem);
  int dibs = 0, bitmaps = 0;
  bool red = false;
  int width = 0;
  f.cap->OnDib = [&](TObject*, const BITMAPINFOHEADER* h, const std::uint8_t* bits, std::uint32_t) {
    ++dibs;
    width = h->biWidth;
    // The bytes are read directly because a DIB pixel is three bytes here, not the 32-bit value
    // that IsRed takes.
    red = bits[2] > 230 && bits[1] < 30 && bits[0] < 30;  // B G R of the bottom-left pixel
  };
  bool bitmapRed = false;
  // The bitmap arrives as a unique_ptr, so the handler owns it; here it is freed when the handler
  // returns.
  f.cap->OnBitmap = [&](TObject*, std::unique_ptr<TBitmap> b, std::uint32_t) {
    ++bitmaps;
    bitmapRed = IsRed(b->ScanLine(10)[10]);
  };
  int frames = 0;
  f.cap->OnFrame = [&](TObject*, VIDEOHDR*) { ++frames; };
  f.cap->SetCapOrder(coStart);
  EXPECT_TRUE(f.cap->ManualCaptureActive());
  // Preview frames reach OnFrame but are no grabs.
  EXPECT_TRUE(PumpUntil([&] { return frames > 1; }, 5000));
  // More than one preview frame has passed by now, so a zero shows that preview alone delivers no
  // DIB.
  EXPECT_EQ(dibs, 0);
  f.cap->SetCapOrder(coGrab);
  // Both forms of the same grab are awaited, since the checks below count each of them.
  ASSERT_TRUE(PumpUntil([&] { return dibs >= 1 && bitmaps >= 1; }));
  PumpFor(50);  // a window in which the grab may deliver no second frame
  EXPECT_EQ(dibs, 1);
  EXPECT_EQ(bitmaps, 1);
  EXPECT_EQ(width, 64);
  EXPECT_TRUE(red);
  EXPECT_TRUE(bitmapRed);
  f.cap->Parameter().SetCapTechnique(ctStreamIntoMem);  // refused while a manual capture runs
  EXPECT_EQ(f.cap->Parameter().CapTechnique(), ctManualIntoMem);
  f.cap->SetCapOrder(coStop);
  EXPECT_FALSE(f.cap->ManualCaptureActive());
  f.cap->SetCapOrder(coGrab);  // no longer active
  PumpFor(50);  // a window in which the grab may deliver nothing
  EXPECT_EQ(dibs, 1);
}

TEST(Capture, StreamingOrdersIntoMemoryAndIntoAFile) {
  PanelFixture f;
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected());
  // With both mouse aborts off, nothing the operator does could end a blocking capture. Yield is
  // still false at this point and is switched on by coStart, not by these setters.
  f.cap->Parameter().SetAbortLeftMouseKey(false);
  f.cap->Parameter().SetAbortRightMouseKey(false);
  EXPECT_FALSE(f.cap->Parameter().Yield());
  f.cap->Parameter().SetCapTechnique(ctStreamIntoMem);
  int streamed = 0;
  f.cap->OnVideoStream = [&](TObject*, VIDEOHDR*) { ++streamed; };
  int dibs = 0;
  f.cap->OnDib = [&](TObject*, const BITMAPINFOHEADER*, const std::uint8_t*, std::uint32_t) { ++dibs; };
  std::vector<int> statuses;
  f.cap->OnStatus = [&](TObject*, int id, const std::string&) { statuses.push_back(id); };
  f.cap->SetCapOrder(coGrab);  // nothing with a streaming technique
  f.cap->SetCapOrder(coStart);
  EXPECT_TRUE(f.cap->Parameter().Yield());  // no way to end it otherwise: runs in the background
  EXPECT_EQ(f.cap->CapOrder(), coStart);
  EXPECT_TRUE(f.cap->IsCapturing());
  EXPECT_FALSE(f.cap->Parameter().Preview());  // preview pauses during the capture
  ASSERT_TRUE(PumpUntil([&] { return streamed >= 3; }, 5000));
  // A streamed frame also goes out as a DIB. The counters are compared without pumping in between,
  // so no frame can slip in and upset the equality.
  EXPECT_EQ(dibs, streamed);
  f.cap->SetCapOrder(coStop);
  EXPECT_FALSE(f.cap->IsCapturing());
  // Preview comes back while messages are pumped, so it is awaited instead of being checked
  // straight after coStop.
  EXPECT_TRUE(PumpUntil([&] { return f.cap->Parameter().Preview(); }));
  EXPECT_EQ(statuses.front(), IDS_CAP_BEGIN);
  EXPECT_EQ(statuses.back(), IDS_CAP_END);

  const auto dir = std::filesystem::temp_directory_path();
  const std::string capture = (dir / "panel-capture.avi").string(), saved = (dir / "panel-saved.avi").string();
  f.cap->Parameter().SetCapTechnique(ctStreamIntoFile);
  f.cap->Parameter().SetBufferFile(capture);
  f.cap->SetCapOrder(coStart);
  // Waiting for the second frame makes sure that the file holds pictures before the capture is
  // stopped.
  ASSERT_TRUE(PumpUntil([&] { return f.cap->IsCapturing() && f.cap->Status().dwCurrentVideoFrame >= 2; }, 5000));
  f.cap->SetCapOrder(coStop);
  f.cap->Parameter().SetSaveFile(saved);  // a new save file is saved at once
  EXPECT_TRUE(std::filesystem::exists(saved));
  // Deleting the copy first proves that coSave writes the file again; otherwise the one saved by
  // SetSaveFile would satisfy the check.
  std::filesystem::remove(saved);
  f.cap->SetCapOrder(coSave);
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(std::filesystem::file_size(saved), std::filesystem::file_size(capture));
  // One uncompressed 24-bit frame takes 64 * 48 * 3 = 9216 bytes, so the file must hold more than
  // a single picture's worth of data.
  EXPECT_GT(std::filesystem::file_size(saved), 64u * 48 * 3);
  std::filesystem::remove(capture);
  std::filesystem::remove(saved);
}

TEST(Capture, DisconnectingStopsARunningCaptureFirst) {
  PanelFixture f;
  f.cap->SetConnected(true);
  f.cap->Parameter().SetCapTechnique(ctStreamIntoMem);
  // Yield lets coStart return with the capture still running, so that there is something to
  // disconnect from.
  f.cap->Parameter().SetYield(true);
  std::vector<std::string> order;
  f.cap->OnStatus = [&](TObject*, int id, const std::string&) { if (id == IDS_CAP_END) order.push_back("end"); };
  f.cap->OnConnected = [&](TObject*, bool s) { if (!s) order.push_back("disconnected"); };
  f.cap->SetCapOrder(coStart);
  ASSERT_TRUE(f.cap->IsCapturing());
  f.cap->SetConnected(false);
  // Listeners must hear the end of the capture while the panel still counts as connected, hence
  // "end" comes first.
  EXPECT_EQ(order, (std::vector<std::string>{"end", "disconnected"}));
}

TEST(Capture, SaveAsBmpAndClipboardCopies) {
  PanelFixture f;
  // A try block is used so the message can be compared as well; FAIL leaves the test if nothing is
  // thrown.
  try {
    f.cap->SetSaveAsBMP("never.bmp");
    FAIL() << "saving while disconnected";
  } catch (const EqxCap32& e) {
    EXPECT_EQ(e.Message(), "Not Connected");
  }
  f.cap->SetConnected(true);
  // Saving takes a frame the driver already has, so a few must have been delivered first.
  ASSERT_TRUE(PumpUntil([&] { return f.fake.backend->Stats(0).framesDelivered > 2; }, 3000));
  const std::string file = (std::filesystem::temp_directory_path() / "panel-frame.bmp").string();
  f.cap->SetSaveAsBMP(file);
  EXPECT_EQ(f.cap->SaveAsBMP(), file);
  TBitmap saved;
  saved.LoadFromFile(file);
  ASSERT_EQ(saved.Width(), 64);
  ASSERT_EQ(saved.Height(), 48);
  EXPECT_TRUE(IsRed(saved.ScanLine(0)[0]));
  std::filesystem::remove(file);

  int bitmaps = 0;
  bool red = false;
  f.cap->OnBitmap = [&](TObject*, std::unique_ptr<TBitmap> b, std::uint32_t) {
    ++bitmaps;
    // Row 47, column 63 is the last pixel of a 64 x 48 picture, so a bitmap cut short would show
    // here.
    red = b->Width() == 64 && IsRed(b->ScanLine(47)[63]);
  };
  // Setting the property is the command itself. It reads false again afterwards, and the bitmap is
  // checked without pumping because it is delivered before the setter returns.
  f.cap->SetCopyToClipBoard(true);
  EXPECT_FALSE(f.cap->CopyToClipBoard());
  EXPECT_EQ(bitmaps, 1);
  EXPECT_TRUE(red);
}

TEST(Capture, ParameterSettersWhileDisconnectedAndConnected) {
  PanelFixture f;
  TqxCap32Parameter& p = f.cap->Parameter();
  // Disconnected: values are only stored (and checked).
  p.SetPreviewRate_fps(3);
  // 1000 / 3 is cut to 333 ms, and 1000 / 333 gives 3 frames per second again.
  EXPECT_EQ(p.PreviewRate_mspf(), 333);
  EXPECT_EQ(p.PreviewRate_fps(), 3);
  // A zero interval is refused and the previous value stays.
  p.SetPreviewRate_mspf(0);
  EXPECT_EQ(p.PreviewRate_mspf(), 333);
  p.SetCaptureRate_fps(14);
  // 1000000 / 14 is 71428.57, cut to whole microseconds.
  EXPECT_EQ(p.CaptureRate_uspf(), 71428);
  // 1000 is refused and leaves the stored 0, whereas 1800 is accepted. 0 is also allowed and
  // stands for the driver's default.
  p.SetIndexSize(1000);
  EXPECT_EQ(p.IndexSize(), 0);
  p.SetIndexSize(1800);
  EXPECT_EQ(p.IndexSize(), 1800);
  p.SetIndexSize(0);
  EXPECT_EQ(p.IndexSize(), 0);
  p.SetMCIDeviceStep(true);  // ignored without MCI control
  EXPECT_FALSE(p.MCIDeviceStep());
  p.SetPercentDropForError(-5);
  EXPECT_EQ(p.PercentDropForError(), 20);
  EXPECT_EQ(p.ImageWidth(), 0);
  EXPECT_FALSE(f.cap->AudioParameter().AudioHardware());
  EXPECT_FALSE(f.cap->DriverCaps().HasOverlay());
  try {
    // Plain values can be stored for later, but a dialog needs a driver at once, so this setter
    // throws while disconnected.
    p.SetDlgSource(true);
    FAIL();
  } catch (const EqxCap32& e) {
    EXPECT_EQ(e.Message(), "Driver dialogs can be called only if component is connected");
  }
  p.SetCapTechnique(ctManualIntoFile);
  EXPECT_FALSE(f.cap->AudioParameter().AudioCapEnabled());  // only file streaming records sound
  p.SetCapTechnique(ctStreamIntoFile);

  // Connected: values go to the driver and read back from it.
  p.SetPreviewRate_mspf(10);
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected());
  EXPECT_EQ(p.CaptureRate_uspf(), 71428);
  EXPECT_EQ(p.IndexSize(), 34952);  // the driver's 0 reads as the default index size
  p.SetTimeLimit(7);
  p.SetTimeLimitEnabled(true);
  CAPTUREPARMS driver;
  // Asks the driver directly, past the panel's own getters, to prove that the values really
  // reached it.
  ASSERT_EQ(f.cap->SendCapMessage(WM_CAP_GET_SEQUENCE_SETUP, sizeof driver, LPARAM(&driver)), 1);
  EXPECT_EQ(driver.wTimeLimit, 7u);
  EXPECT_TRUE(driver.fLimitEnabled);
  EXPECT_EQ(driver.dwRequestMicroSecPerFrame, 71428u);
  // The driver has no overlay, so the request is dropped and the property keeps reading false.
  p.SetOverlay(true);
  EXPECT_FALSE(p.Overlay());
  p.SetPreview(false);
  EXPECT_FALSE(p.Preview());
  p.SetPreview(true);
  EXPECT_TRUE(p.Preview());
  int errors = 0;
  f.cap->OnError = [&](TObject*) { ++errors; };
  p.SetDlgFormat(true);  // no driver dialogs here: reported, not raised
  EXPECT_EQ(f.cap->Error(), "Videoformat dialog failed or not supported");
  EXPECT_EQ(errors, 1);
  f.cap->AudioParameter().SetSplWidth(w16bit);  // without audio hardware only stored
  EXPECT_EQ(f.cap->AudioParameter().SplWidth(), w16bit);
}

TEST(Capture, WindowPlacementByScaleOrder) {
  // Expected placement of a 320 x 240 picture in a 700 x 500 panel. Proportional fitting is
  // limited by the height: 320 * 500 / 240 = 666.7, rounded to 667, and (700 - 667) / 2 is cut to
  // 16. Powers of two stop at 640 x 480, because the next doubling would be 1280 wide.
  struct Case {
    TqxCap32ScaleOrder order;
    int x, y, w, h;
  } cases[] = {
      {soFitIn, 0, 0, 700, 500},          {soFitInProportional, 16, 0, 667, 500},
      {soFitInPower2, 30, 10, 640, 480},  {soDouble, 30, 10, 640, 480},
      {soHalf, 270, 190, 160, 120},       {soOriginalSize, 190, 130, 320, 240},
  };
  PanelFixture f(320, 240);
  f.cap->SetBounds(0, 0, 700, 500);
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected());
  TqxCap32CapWndDimensions& d = f.cap->CapWndDimensions();
  for (const Case& c : cases) {
    d.SetScaleOrder(c.order);
    EXPECT_EQ(d.x(), c.x) << c.order;
    EXPECT_EQ(d.y(), c.y) << c.order;
    EXPECT_EQ(d.w(), c.w) << c.order;
    EXPECT_EQ(d.h(), c.h) << c.order;
  }
  // Without centring the window keeps its 640 x 480 size but moves to the left edge.
  d.SetCenter(false);
  d.SetScaleOrder(soFitInPower2);
  EXPECT_EQ(d.x(), 0);
  EXPECT_EQ(d.w(), 640);
  d.SetScaleOrder(soCenter);  // centres without being kept as the order
  EXPECT_EQ(d.x(), 30);
  EXPECT_EQ(d.ScaleOrder(), soFitInPower2);
}

TEST(Capture, OnResizeComesAfterTheCaptureWindowWasPlacedAnew) {
  PanelFixture f(320, 240);
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected());
  std::vector<int> widths;
  // The width is read inside the handler on purpose: an event raised too early would still see the
  // old 320.
  f.cap->OnResize = [&](TObject*) { widths.push_back(f.cap->CapWndDimensions().w()); };
  f.cap->SetBounds(0, 0, 700, 500);  // soFitIn: the window fills the panel
  // The handler may run more than once for one change of bounds, so only the last width is
  // compared.
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.back(), 700);
}

TEST(Capture, MouseOnTheCaptureWindowReachesThePanelInPanelCoordinates) {
  PanelFixture f(320, 240);
  f.cap->SetBounds(0, 0, 700, 500);
  std::vector<std::pair<int, int>> downs;
  f.cap->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) { downs.push_back({X, Y}); };
  f.cap->CapWndDimensions().SetCenter(true);
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected());
  f.cap->CapWndDimensions().SetScaleOrder(soOriginalSize);  // 320 x 240 centred at (190, 130)
  TControl* window = nullptr;
  // The capture window is one of the panel's children and is recognised by its handle.
  for (int i = 0; i < f.cap->ControlCount(); ++i)
    if (f.cap->Controls(i)->Handle() == f.cap->CaptureWindow()) window = f.cap->Controls(i);
  ASSERT_NE(window, nullptr);
  // The position is relative to the capture window. Its offset is added on the way to the panel:
  // 190 + 5 = 195 and 130 + 7 = 137.
  window->DispatchMouseDown(mbLeft, TShiftState{}, 5, 7, false);
  EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{195, 137}}));
}

TEST(Capture, AudioSettingsReachTheSoundInputAndAStreamingCaptureRecordsSound) {
  PanelFixture f;
  // In place before the connect, so that connecting finds audio hardware.
  SoundInputScope sound("null");
  TqxCap32AudioParameter& audio = f.cap->AudioParameter();
  audio.SetSplWidth(w8bit);  // stored while disconnected, applied on connect
  f.cap->SetConnected(true);
  ASSERT_TRUE(f.cap->Connected());
  EXPECT_TRUE(audio.AudioHardware());
  EXPECT_TRUE(audio.AudioCapEnabled());
  EXPECT_TRUE(f.cap->CaptureParms().fCaptureAudio);
  EXPECT_EQ(audio.SplWidth(), w8bit);

  // Reads the format back from the driver before copying it, so the checks see what was applied
  // and not what was asked for. The copy is limited to the smaller of the two sizes because the
  // format block need not be as long as the struct.
  auto format = [&] {
    TqxWaveFormat w;
    audio.ReadFormat();
    std::memcpy(&w, audio.Format().data(), std::min(audio.Format().size(), sizeof w));
    return w;
  };
  audio.SetSplFrequ(f22050Hz);
  audio.SetChannels(chStereo);
  audio.SetSplWidth(w16bit);
  TqxWaveFormat w = format();
  EXPECT_EQ(w.nSamplesPerSec, 22050u);
  EXPECT_EQ(w.nChannels, 2);
  // Two channels of 16 bits make 4 bytes per sample frame, and 22050 * 4 = 88200 bytes per second.
  EXPECT_EQ(w.nBlockAlign, 4);
  EXPECT_EQ(w.nAvgBytesPerSec, 88200u);
  audio.SetChannels(chdefault);  // the default value changes nothing while connected
  EXPECT_EQ(audio.Channels(), chStereo);
  EXPECT_EQ(format().nChannels, 2);

  f.cap->Parameter().SetAbortLeftMouseKey(false);
  f.cap->Parameter().SetAbortRightMouseKey(false);
  // The process id keeps test processes running at the same time from writing the same file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("panel-sound-" + std::to_string(::getpid()) + ".avi")).string();
  f.cap->Parameter().SetBufferFile(file);
  std::size_t recorded = 0;
  int blocks = 0;
  f.cap->OnWaveStream = [&](TObject*, WAVEHDR* h) {
    recorded += h->dwBytesRecorded;
    ++blocks;
  };
  f.cap->SetCapOrder(coStart);
  ASSERT_TRUE(PumpUntil([&] { return blocks >= 3; }, 5000));
  f.cap->SetCapOrder(coStop);
  // Blocks must hold whole 4-byte sample frames, or the channels would get out of step.
  EXPECT_EQ(recorded % 4, 0u);
  // The file also holds the video and its headers, so it must be larger than the sound alone.
  EXPECT_GT(std::filesystem::file_size(file), recorded);
  std::filesystem::remove(file);
}
