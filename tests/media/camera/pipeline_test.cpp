// The camera's frame pipeline fed directly with stream bytes, as the grab thread feeds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/base/streams.h"
#include "platform/graphics/jpeg.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/thread_id.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/camera/push_camera.h"
#include "tests/support/pump.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A view that records what reaches it on the draw thread.
class FrameLog : public TVsSourceView {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    std::lock_guard<std::mutex> guard(lock);
    colours.push_back(Frame.Pixel(Frame.Width() / 2, Frame.Height() / 2) & 0xFFFFFF);
    sizes.push_back({Frame.Width(), Frame.Height()});
  }
  void SourceStarting() override {}
  void SourceStopped() override {}
  void ClearPicture() override {}
  void SourceFreed(TVsVideoSource*) override {}
  std::size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return colours.size();
  }
  std::uint32_t Last() {
    std::lock_guard<std::mutex> guard(lock);
    return colours.empty() ? 0xDEAD : colours.back();
  }
  std::mutex lock;
  std::vector<std::uint32_t> colours;
  std::vector<std::pair<int, int>> sizes;
};

bool Near(std::uint32_t A, std::uint32_t B) {
  for (int s : {0, 8, 16})
    if (std::abs(int(A >> s & 0xFF) - int(B >> s & 0xFF)) > 24) return false;
  return true;
}

Bytes Jpeg(std::uint32_t Rgb) { return MjpegCameraServer::SolidJpeg(Rgb, 64, 48); }

struct PipelineRig {
  // No grab thread: a stream that Play starts takes its frames by PushFrame, and no failed
  // connection ends it (and drops its frames) while a test pushes them.
  PushCamera camera{nullptr};
  FrameLog log;
  int starts = 0;
  PipelineRig() {
    camera.AddView(&log);
    camera.OnStartVideoStream = [this](TObject*) { ++starts; };
    camera.SetFramePerSec(1000);
  }
  void Start() {
    camera.ConfigurePipeline();
    camera.Pipeline()->StartStages();
  }
  ~PipelineRig() {
    camera.RemoveView(&log);
  }
  void Feed(const Bytes& B) { camera.Pipeline()->AppendBytes(B.data(), B.size()); }
};

}  // namespace

TEST(CameraPipeline, CutsPicturesAcrossChunksAndShowsTheNewestOfABatch) {
  PipelineRig rig;
  rig.Start();
  const Bytes blue = Jpeg(0x0000FF), green = Jpeg(0x00FF00), red = Jpeg(0xFF0000);
  // A chunk that ends inside a picture: nothing until the rest arrives.
  rig.Feed(Bytes(blue.begin(), blue.begin() + 100));
  PumpFor(150);  // a window in which the part of a picture may show nothing
  EXPECT_EQ(rig.log.Count(), 0u);
  rig.Feed(Bytes(blue.begin() + 100, blue.end()));
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 1; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x0000FF));
  EXPECT_EQ(rig.starts, 1);
  // Three pictures in one chunk: one decode, the newest.
  Bytes three = green;
  three.insert(three.end(), blue.begin(), blue.end());
  three.insert(three.end(), red.begin(), red.end());
  three.insert(three.end(), {0xFF, 0xD9});  // a doubled end marker is dropped with it
  rig.Feed(three);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 2; }));
  PumpFor(100);  // a window in which the older pictures of the batch may not show
  EXPECT_EQ(rig.log.Count(), 2u);
  EXPECT_TRUE(Near(rig.log.Last(), 0xFF0000));
  rig.Feed(green);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 3; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x00FF00));
  // A chunk with a whole picture and the start of the next: the start stays for the rest (the
  // whole picture's buffer went to a decoder).
  Bytes wholeAndPart = red;
  wholeAndPart.insert(wholeAndPart.end(), blue.begin(), blue.begin() + 200);
  rig.Feed(wholeAndPart);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 4; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0xFF0000));
  rig.Feed(Bytes(blue.begin() + 200, blue.end()));
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 5; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x0000FF));
  EXPECT_EQ(rig.starts, 1);  // once per stream
}

TEST(CameraPipeline, ReceivedBuffersAreTakenWhileNothingWaitsAndAppendedOtherwise) {
  PipelineRig rig;
  rig.camera.ConfigurePipeline();
  TVsGetData& pipeline = *rig.camera.Pipeline();
  const Bytes blue = Jpeg(0x0000FF);
  const std::size_t half = blue.size() / 2;
  // The grab thread's read buffer: room beyond the bytes received.
  auto received = [](const Bytes& From, std::size_t Begin, std::size_t End) {
    TVsByteBuffer buffer(4096, 0xEE);
    std::copy(From.begin() + std::ptrdiff_t(Begin), From.begin() + std::ptrdiff_t(End), buffer.begin());
    return std::make_pair(buffer, End - Begin);
  };
  // The stages are not started yet, so the first chunk still waits when the second comes. Only
  // the bytes received count: the room behind them would break the picture in two.
  auto [first, firstCount] = received(blue, 0, half);
  pipeline.AppendReceived(first, firstCount);
  EXPECT_TRUE(first.empty());  // taken; an empty buffer came back
  auto [second, secondCount] = received(blue, half, blue.size());
  pipeline.AppendReceived(second, secondCount);
  EXPECT_EQ(second.size(), 4096u);  // copied behind the waiting bytes; the buffer stays
  pipeline.StartStages();
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 1; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x0000FF));
  // Taken again once the stage took what waited.
  const Bytes green = Jpeg(0x00FF00);
  auto [third, thirdCount] = received(green, 0, green.size());
  pipeline.AppendReceived(third, thirdCount);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 2; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x00FF00));
}

// The grab thread's reads land behind the bytes it holds; TakeReceived passes the buffer on once
// they end a picture and leaves what followed it.
TEST(CameraPipeline, ReceivedBytesStayWithTheGrabThreadUntilTheyEndAPicture) {
  PipelineRig rig;
  rig.Start();
  TVsGetData& pipeline = *rig.camera.Pipeline();
  const Bytes blue = Jpeg(0x0000FF), green = Jpeg(0x00FF00), red = Jpeg(0xFF0000);
  TVsByteBuffer stream;
  // One read of From's bytes [Begin, End) behind what the stream holds.
  auto read = [&](const Bytes& From, std::size_t Begin, std::size_t End) {
    const std::size_t held = stream.size();
    AppendBytesTo(stream, From.data() + Begin, End - Begin);
    pipeline.TakeReceived(stream, held);
  };
  // A multipart header, then a picture in three reads, split inside its end marker.
  const std::string header = "--frame\r\nContent-Type: image/jpeg\r\n\r\n";
  const Bytes head(header.begin(), header.end());
  read(head, 0, head.size());
  read(blue, 0, 100);
  read(blue, 100, blue.size() - 1);
  EXPECT_EQ(stream.size(), head.size() + blue.size() - 1);  // nothing went on yet
  PumpFor(100);  // a window in which the part of a picture may show nothing
  EXPECT_EQ(rig.log.Count(), 0u);
  read(blue, blue.size() - 1, blue.size());
  EXPECT_TRUE(stream.empty());
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 1; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x0000FF));
  // Two whole pictures and the start of a third in one read: the newest whole one is shown, the
  // start stays for the rest.
  Bytes batch = green;
  batch.insert(batch.end(), red.begin(), red.end());
  batch.insert(batch.end(), head.begin(), head.end());
  batch.insert(batch.end(), blue.begin(), blue.begin() + 300);
  read(batch, 0, batch.size());
  ASSERT_EQ(stream.size(), head.size() + 300);
  EXPECT_TRUE(std::equal(stream.begin() + std::ptrdiff_t(head.size()), stream.end(), blue.begin()));
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 2; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0xFF0000));
  read(blue, 300, blue.size());
  EXPECT_TRUE(stream.empty());
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 3; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x0000FF));
  // End markers without a picture before them go; bytes that never end a picture go at the cap.
  const Bytes stray = {'x', 0xFF, 0xD9, 'y'};
  read(stray, 0, stray.size());
  EXPECT_EQ(stream.size(), 1u);
  const Bytes noise(VS_MAX_ACCUMULATED, 0x11);
  read(noise, 0, noise.size());
  EXPECT_TRUE(stream.empty());
  read(green, 0, green.size());
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 4; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x00FF00));
  PumpFor(50);
  EXPECT_EQ(rig.log.Count(), 4u);  // each picture once
}

TEST(CameraPipeline, ReceivedPicturesQueueInOrderBehindBytesWaitingForTheGetDataThread) {
  PipelineRig rig;
  rig.camera.ConfigurePipeline();
  TVsGetData& pipeline = *rig.camera.Pipeline();
  const Bytes blue = Jpeg(0x0000FF), green = Jpeg(0x00FF00), red = Jpeg(0xFF0000);
  // The stages are not started, so the get-data thread does not take what waits: the received
  // picture is copied behind it (newer, it is the one shown) and the stream keeps what followed.
  pipeline.AppendBytes(blue.data(), blue.size());
  TVsByteBuffer stream;
  AppendBytesTo(stream, green.data(), green.size());
  AppendBytesTo(stream, red.data(), 50);
  pipeline.TakeReceived(stream, 0);
  ASSERT_EQ(stream.size(), 50u);
  pipeline.StartStages();
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 1; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x00FF00));
  const std::size_t held = stream.size();
  AppendBytesTo(stream, red.data() + 50, red.size() - 50);
  pipeline.TakeReceived(stream, held);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 2; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0xFF0000));
}

TEST(CameraPipeline, IntegrityCheckDropsTruncatedPicturesAndDecodeErrorsAreFlagged) {
  PipelineRig rig;
  rig.camera.SetJpegIntegrity(vsjiFast);
  rig.Start();
  const Bytes blue = Jpeg(0x0000FF);
  // The end marker comes, but the picture lacks its middle: the walk fails, nothing is shown.
  Bytes holed(blue.begin(), blue.begin() + static_cast<std::ptrdiff_t>(blue.size() / 3));
  holed.insert(holed.end(), {0xFF, 0xD9});
  rig.Feed(holed);
  PumpFor(200);  // a window in which the holed picture may show nothing
  EXPECT_EQ(rig.log.Count(), 0u);
  EXPECT_EQ(rig.starts, 0);
  EXPECT_EQ(rig.camera.Pipeline()->Decode().DecodeErrors, 0u);
  // Without the check the decoder gets bytes that are no picture: each one counts as a decode
  // error, also when nobody took the count in between.
  rig.camera.SetJpegIntegrity(vsjiNone);
  Bytes junk(300, 0x5A);
  junk[0] = 0xFF, junk[1] = 0xD8, junk[298] = 0xFF, junk[299] = 0xD9;
  rig.Feed(junk);
  EXPECT_TRUE(PumpUntil([&] { return rig.camera.Pipeline()->Decode().DecodeErrors.load() == 1u; }));
  rig.Feed(junk);
  EXPECT_TRUE(PumpUntil([&] { return rig.camera.Pipeline()->Decode().DecodeErrors.load() == 2u; }));
  rig.Feed(blue);
  EXPECT_TRUE(PumpUntil([&] { return rig.log.Count() == 1; }));
}

TEST(CameraPipeline, RotationFileOutputAndLatencyZero) {
  PipelineRig rig;
  // A name of its own, so parallel runs of this test do not share the file.
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("camera_pipeline_" + std::to_string(std::random_device{}()) + "_" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(&rig)) + ".mjpg"))
                               .string();
  std::filesystem::remove(file);
  rig.camera.SetRotation(vsr90);
  rig.camera.SetFilename(file);
  rig.camera.SetToFile(true);
  rig.camera.SetToFile(true);  // on twice: one file
  rig.Start();
  rig.Feed(Jpeg(0x00FF00));
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 1; }));
  {
    std::lock_guard<std::mutex> guard(rig.log.lock);
    EXPECT_EQ(rig.log.sizes[0], std::make_pair(48, 64));  // a quarter turn
  }
  rig.camera.SetToFile(false);
  const std::uintmax_t size = std::filesystem::file_size(file);
  EXPECT_GT(size, 100u);
  TMemoryStream written;
  written.LoadFromFile(file);
  const std::string text(reinterpret_cast<const char*>(written.Memory()), 30);
  EXPECT_EQ(text, "--myboundary\r\nContent-length: ");
  rig.camera.SetToFile(true);  // off and on again: a new file
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  rig.camera.SetToFile(false);
  std::filesystem::remove(file);

  // Latency 0: pushed frames wait as one per source; every frame shown is the newest pushed.
  rig.camera.SetLatency(0);
  TVsMBitmap frame(8, 8);
  rig.camera.SetURL("rtsp://127.0.0.1:9/stream");
  rig.camera.Play();
  for (std::uint32_t v : {0x101010u, 0x202020u, 0x303030u}) {
    frame.Fill(static_cast<std::uint8_t>(v & 0xFF));
    rig.camera.PushFrame(frame);
  }
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Last() == 0x303030u; }));
  rig.camera.Stop();
}

TEST(CameraPipeline, AFreshPictureOutrunsAStalePartOneAndTheLastFrameStaysAsAdded) {
  PipelineRig rig;
  rig.Start();
  const Bytes blue = Jpeg(0x0000FF), green = Jpeg(0x00FF00), red = Jpeg(0xFF0000);
  // The first half of a picture waits; then a chunk with a complete picture and the start of the
  // next: the complete one is shown, the stale half is no decode error.
  rig.Feed(Bytes(blue.begin(), blue.begin() + static_cast<std::ptrdiff_t>(blue.size() / 2)));
  PumpFor(50);  // a window in which the half picture may show nothing
  EXPECT_EQ(rig.log.Count(), 0u);
  Bytes chunk = green;
  chunk.insert(chunk.end(), red.begin(), red.begin() + 50);
  rig.Feed(chunk);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 1; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0x00FF00));
  rig.Feed(Bytes(red.begin() + 50, red.end()));
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 2; }));
  EXPECT_TRUE(Near(rig.log.Last(), 0xFF0000));
  EXPECT_EQ(rig.camera.Pipeline()->Decode().DecodeErrors, 0u);

  // Buffers travel between the stages and come back: every frame shows its own picture, and the
  // last frame is the newest one as it was added, also while consumers turn the frames.
  TVsDrawImage& draw = rig.camera.Pipeline()->Draw();
  TVsMBitmap last;
  const struct {
    TVsRotation rotation;
    std::uint32_t colour;
  } steps[] = {{vsrNone, 0x0000FF}, {vsrNone, 0x00FF00}, {vsr90, 0xFF0000}, {vsr90, 0x0000FF}, {vsrNone, 0x00FF00}};
  std::size_t count = rig.log.Count();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.colour);
    rig.camera.SetRotation(step.rotation);
    rig.Feed(Jpeg(step.colour));
    ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == count + 1; }));
    ++count;
    EXPECT_TRUE(Near(rig.log.Last(), step.colour));
    ASSERT_TRUE(draw.CopyLastFrame(last));
    EXPECT_EQ(std::make_pair(last.Width(), last.Height()), std::make_pair(64, 48));
    EXPECT_TRUE(Near(last.Pixel(32, 24) & 0xFFFFFF, step.colour));
  }
  // Stopping empties the queues but keeps the last frame.
  rig.camera.Pipeline()->Clear();
  ASSERT_TRUE(draw.CopyLastFrame(last));
  EXPECT_TRUE(Near(last.Pixel(32, 24) & 0xFFFFFF, 0x00FF00));
}

namespace {

// A view whose first frame holds the draw thread until Release.
class HoldingView : public FrameLog {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    FrameLog::ReceiveFrame(Frame);
    std::unique_lock<std::mutex> lock(holdLock_);
    held_ = true;
    heldChanged_.notify_all();
    heldChanged_.wait(lock, [&] { return released_; });
  }
  bool Held() {
    std::lock_guard<std::mutex> lock(holdLock_);
    return held_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(holdLock_);
    released_ = true;
    heldChanged_.notify_all();
  }

private:
  std::mutex holdLock_;
  std::condition_variable heldChanged_;
  bool held_ = false, released_ = false;
};

}  // namespace

TEST(CameraPipeline, FramesAddedWithinOneMillisecondAreAllDrawnInOrder) {
  // Frames that come faster than one a millisecond (decoders delivering a burst) are no pause:
  // while the draw thread is held, they queue, and all of them are drawn once it goes on.
  TVsCamera camera(nullptr);
  HoldingView view;
  camera.AddView(&view);
  camera.ConfigurePipeline();
  camera.Pipeline()->StartStages();
  TVsDrawImage& draw = camera.Pipeline()->Draw();
  TVsMBitmap frame(8, 8);
  frame.Fill(0x10);
  draw.AddFrame(frame);
  ASSERT_TRUE(PumpUntil([&] { return view.Held(); }));
  for (std::uint8_t v : {0x20, 0x30, 0x40, 0x50, 0x60}) {
    frame.Fill(v);
    draw.AddFrame(frame);
  }
  view.Release();
  ASSERT_TRUE(PumpUntil([&] { return view.Count() == 6; }));
  PumpFor(50);  // a window in which no frame may come twice
  camera.RemoveView(&view);
  EXPECT_EQ(view.colours, (std::vector<std::uint32_t>{0x101010, 0x202020, 0x303030, 0x404040, 0x505050, 0x606060}));
}

TEST(CameraPipeline, TheDrawQueueHoldsFewerFramesWhenTheyAreLarge) {
  PipelineRig rig;
  TVsDrawImage& draw = rig.camera.Pipeline()->Draw();
  const struct {
    int latency, width, height, depth;
  } cases[] = {
      {1000, 64, 48, 50},     // the frame count limit
      {1000, 640, 480, 50},   //
      {1000, 1920, 1080, 15}, // about 128 MB of pixels
      {1000, 7680, 4320, 1},  // one frame waits
      {0, 64, 48, 1},         // Latency 0 keeps one frame
  };
  for (const auto& c : cases) {
    draw.SetLatency(c.latency);
    EXPECT_EQ(draw.QueueDepth(static_cast<std::size_t>(c.width) * c.height * 4), c.depth) << c.width << "x" << c.height;
  }
}

namespace {

// A picture of noise: its JPEG is about as large as its pixels allow.
Bytes NoiseJpeg(int Width, int Height) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
  for (std::uint32_t& p : pixels) p = random() & 0xFFFFFF;
  return EncodeJpeg(pixels.data(), Width, Height, 95);
}

// A view that draws every picture fitted into Width x Height.
class FittingView : public FrameLog {
public:
  FittingView(int W, int H) : w_(W), h_(H) {}
  TSize FrameSizeNeeded(int Width, int Height) const override {
    if (static_cast<double>(w_) / h_ >= static_cast<double>(Width) / Height)
      return TSize{std::min(Width, h_ * Width / Height), std::min(Height, h_)};
    return TSize{std::min(Width, w_), std::min(Height, w_ * Height / Width)};
  }

private:
  int w_, h_;
};

}  // namespace

TEST(CameraPipeline, AHugeFrameBetweenSmallOnesLeavesNoRoomBehind) {
  PipelineRig rig;
  rig.Start();
  const Bytes small = MjpegCameraServer::SolidJpeg(0x336699, 640, 360);
  const Bytes huge = NoiseJpeg(3000, 2000);
  ASSERT_GT(huge.size(), 4u * 1024 * 1024);
  auto feed = [&](const Bytes& picture) {
    const std::size_t before = rig.log.Count();
    rig.Feed(picture);
    ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == before + 1; }));
  };
  for (int i = 0; i < 70; ++i) feed(small);
  const TVsPipelineMemory steady = rig.camera.Pipeline()->HeldMemory();
  feed(huge);
  EXPECT_EQ(rig.log.sizes.back(), std::make_pair(3000, 2000));
  const TVsPipelineMemory peak = rig.camera.Pipeline()->HeldMemory();
  EXPECT_GE(peak.Pixels, 3000u * 2000 * 4);
  EXPECT_GE(peak.Bytes, huge.size());
  // Two windows of small frames later the room of the huge one is gone. A decoder the stream
  // made meanwhile keeps a small frame's buffer of its own.
  for (int i = 0; i < 70; ++i) feed(small);
  const TVsPipelineMemory after = rig.camera.Pipeline()->HeldMemory();
  EXPECT_LE(after.Pixels, steady.Pixels + TVsDecoderPool::MaxDecoders() * 640u * 360 * 4) << steady.Pixels;
  EXPECT_LE(after.Bytes, steady.Bytes + 5u * 1024 * 1024) << steady.Bytes;
  EXPECT_EQ(rig.log.sizes.back(), std::make_pair(640, 360));
}

TEST(CameraPipeline, AFrameLargerThanEveryViewIsDecodedAtTheScaleThatCoversTheLargest) {
  struct Case {
    int viewW, viewH;
    bool wholeFrames;  // another consumer takes the frames too
    std::pair<int, int> expected;
  };
  const Bytes picture = MjpegCameraServer::SolidJpeg(0x00FF00, 2400, 1600);
  // 2400 x 1600 fitted into 320 x 240 is 320 x 213: 1/4 (600 x 400) covers it, 1/8 does not;
  // into 200 x 120 it is 180 x 120: 1/8 (300 x 200) covers it.
  for (const Case& c : {Case{320, 240, false, {600, 400}}, Case{200, 120, false, {300, 200}},
                        Case{3000, 2000, false, {2400, 1600}}, Case{200, 120, true, {2400, 1600}}}) {
    TVsCamera camera(nullptr);
    FittingView small(c.viewW, c.viewH), tiny(c.viewW / 2, c.viewH / 2);
    camera.AddView(&tiny);
    camera.AddView(&small);
    camera.SetFramePerSec(1000);
    if (c.wholeFrames) camera.OnGetImage = [](TObject*, TVsMBitmap&) {};
    camera.ConfigurePipeline();
    camera.Pipeline()->StartStages();
    camera.Pipeline()->AppendBytes(picture.data(), picture.size());
    ASSERT_TRUE(PumpUntil([&] { return small.Count() == 1; }));
    EXPECT_EQ(small.sizes.back(), c.expected) << c.viewW << " x " << c.viewH;
    EXPECT_TRUE(Near(small.Last(), 0x00FF00));
    camera.RemoveView(&small);
    camera.RemoveView(&tiny);
  }
}

namespace {

// A numbered stream: each picture carries its number as a row of bars across its top quarter,
// one bar per bit, white for 1 and black for 0, over noise (a larger picture takes longer to
// decode, so a small one after it is decoded first).
constexpr int kNumberBits = 12;

Bytes NumberedJpeg(int Number, int Width, int Height) {
  std::mt19937 random(static_cast<std::uint32_t>(Number));
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      std::uint32_t& p = pixels[static_cast<std::size_t>(y) * Width + x];
      if (y < Height / 4) p = (Number >> (x * kNumberBits / Width) & 1) != 0 ? 0xFFFFFF : 0;
      else p = random() & 0xFFFFFF;
    }
  return EncodeJpeg(pixels.data(), Width, Height, 90);
}

// The number a frame carries; -1 when a bar is neither white nor black.
int ReadNumber(const TVsMCustomBitmap& Frame) {
  int number = 0;
  for (int bit = 0; bit < kNumberBits; ++bit) {
    const int x = (2 * bit + 1) * Frame.Width() / (2 * kNumberBits);
    const int green = static_cast<int>(Frame.Pixel(x, Frame.Height() / 8) >> 8 & 0xFF);
    if (green > 200) number |= 1 << bit;
    else if (green > 55) return -1;
  }
  return number;
}

class NumberLog : public FrameLog {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    std::lock_guard<std::mutex> guard(lock);
    numbers.push_back(ReadNumber(Frame));
  }
  std::vector<int> Numbers() {
    std::lock_guard<std::mutex> guard(lock);
    return numbers;
  }
  std::vector<int> numbers;
};

struct NumberedStreamRig {
  TVsCamera camera{nullptr};
  NumberLog view;
  std::mutex lock;
  std::vector<int> gotImage;  // numbers OnGetImage saw
  int starts = 0;
  NumberedStreamRig() {
    camera.AddView(&view);
    camera.OnStartVideoStream = [this](TObject*) { ++starts; };
    camera.OnGetImage = [this](TObject*, TVsMBitmap& Frame) {
      std::lock_guard<std::mutex> guard(lock);
      gotImage.push_back(ReadNumber(Frame));
    };
    camera.SetFramePerSec(1000);
    camera.ConfigurePipeline();
    camera.Pipeline()->StartStages();
  }
  ~NumberedStreamRig() { camera.RemoveView(&view); }
  TVsDecoderPool& Decoders() { return camera.Pipeline()->Decode().Decoders(); }
  // In two chunks cut inside the picture; when Wait, until the decode stage has handed it to a
  // decoder, so that no picture of the stream replaces another before it is decoded.
  void Feed(const Bytes& Picture, bool Wait = true) {
    const std::uint64_t handed = Decoders().HandedOver();
    const std::size_t half = Picture.size() / 2;
    camera.Pipeline()->AppendBytes(Picture.data(), half);
    camera.Pipeline()->AppendBytes(Picture.data() + half, Picture.size() - half);
    if (Wait) {
      ASSERT_TRUE(PumpUntil([&] { return Decoders().HandedOver() == handed + 1; }));
    }
  }
  std::vector<int> GotImage() {
    std::lock_guard<std::mutex> guard(lock);
    return gotImage;
  }
};

// Every fifth picture large; Damaged numbers are bytes between the markers that are no picture.
std::vector<Bytes> NumberedStream(int From, int Count, const std::vector<int>& Damaged = {}) {
  std::vector<Bytes> stream;
  for (int n = From; n < From + Count; ++n) {
    if (std::find(Damaged.begin(), Damaged.end(), n) != Damaged.end()) {
      Bytes junk(4000, 0x5A);
      junk[0] = 0xFF, junk[1] = 0xD8, junk[junk.size() - 2] = 0xFF, junk.back() = 0xD9;
      stream.push_back(junk);
    } else {
      stream.push_back(n % 5 == 0 ? NumberedJpeg(n, 1280, 960) : NumberedJpeg(n, 160, 120));
    }
  }
  return stream;
}

std::vector<int> Range(int From, int Count, const std::vector<int>& Except = {}) {
  std::vector<int> numbers;
  for (int n = From; n < From + Count; ++n)
    if (std::find(Except.begin(), Except.end(), n) == Except.end()) numbers.push_back(n);
  return numbers;
}

}  // namespace

TEST(CameraPipeline, ANumberedStreamReachesTheViewInOrderNoneLostNoneDoubled) {
  NumberedStreamRig rig;
  // Picture 11 follows a large one; 23 and 24 come in a row.
  const std::vector<int> damaged = {11, 23, 24};
  for (const Bytes& picture : NumberedStream(0, 60, damaged)) rig.Feed(picture);
  const std::vector<int> expected = Range(0, 60, damaged);
  ASSERT_TRUE(PumpUntil([&] { return rig.view.Numbers().size() >= expected.size(); }))
      << ::testing::PrintToString(rig.view.Numbers());
  PumpFor(50);  // a window in which no damaged picture may show
  EXPECT_EQ(rig.view.Numbers(), expected);
  EXPECT_EQ(rig.GotImage(), expected);
  EXPECT_EQ(rig.camera.Pipeline()->Decode().Decoded(), expected.size());
  EXPECT_EQ(rig.Decoders().HandedOver(), 60u);
  EXPECT_EQ(rig.camera.Pipeline()->Decode().DecodeErrors, 60u - expected.size());
  EXPECT_EQ(rig.starts, 1);
  // The small pictures after a large one found its decoder busy.
  if (TVsDecoderPool::MaxDecoders() > 1) {
    EXPECT_GE(rig.Decoders().Decoders(), 2);
  }
}

TEST(CameraPipeline, ANumberedStreamStoppedMidwayDeliversNothingAfterTheStopAndGoesOnInOrder) {
  NumberedStreamRig rig;
  for (const Bytes& picture : NumberedStream(0, 12)) rig.Feed(picture);
  // (The stop empties the draw stage's queue: what it holds undrawn then goes.)
  ASSERT_TRUE(PumpUntil([&] { return rig.view.Numbers().size() == 12; }));
  // Large pictures in flight when the stream stops, and a last one not yet cut out.
  for (int n : {100, 101, 102}) rig.Feed(NumberedJpeg(n, 1280, 960));
  rig.Feed(NumberedJpeg(103, 1280, 960), false);
  rig.camera.Pipeline()->Clear();
  const std::vector<int> atStop = rig.view.Numbers();
  PumpFor(150);  // a window in which nothing from before the stop may show
  EXPECT_EQ(rig.view.Numbers(), atStop);
  EXPECT_EQ(rig.GotImage(), atStop);
  // What came is the stream's start, then some of the pictures in flight, in order.
  ASSERT_GE(atStop.size(), 12u);
  EXPECT_EQ(std::vector<int>(atStop.begin(), atStop.begin() + 12), Range(0, 12));
  EXPECT_TRUE(std::is_sorted(atStop.begin(), atStop.end()));
  EXPECT_EQ(std::adjacent_find(atStop.begin(), atStop.end()), atStop.end());
  for (int n : atStop) EXPECT_TRUE(n < 12 || (n >= 100 && n <= 103)) << n;
  // The stream goes on: every picture after the stop arrives, after those before it.
  for (const Bytes& picture : NumberedStream(200, 20)) rig.Feed(picture);
  std::vector<int> expected = atStop;
  for (int n : Range(200, 20)) expected.push_back(n);
  ASSERT_TRUE(PumpUntil([&] { return rig.view.Numbers().size() >= expected.size(); }));
  PumpFor(50);  // a window in which no picture may come twice or late
  EXPECT_EQ(rig.view.Numbers(), expected);
  EXPECT_EQ(rig.GotImage(), expected);
}

namespace {

// A stream sender's or a recorder's end of the draw stage: the numbers of the frames it got.
class NumberReceiver : public TVsFrameReceiver {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    std::lock_guard<std::mutex> guard(lock_);
    numbers_.push_back(ReadNumber(Frame));
  }
  std::vector<int> Numbers() {
    std::lock_guard<std::mutex> guard(lock_);
    return numbers_;
  }

private:
  std::mutex lock_;
  std::vector<int> numbers_;
};

}  // namespace

TEST(CameraPipeline, ViewsSendersAndRecordersGetEveryPictureOnceInTheOrderCut) {
  NumberedStreamRig rig;
  NumberReceiver sender, recorder;
  rig.camera.AddReceiver(&sender);
  rig.camera.AddRecorder(&recorder);
  // Large pictures among small ones (decoded side by side, finished out of order), and pictures
  // that cannot be decoded.
  const std::vector<int> damaged = {7, 30, 31};
  for (const Bytes& picture : NumberedStream(0, 45, damaged)) rig.Feed(picture);
  const std::vector<int> expected = Range(0, 45, damaged);
  ASSERT_TRUE(PumpUntil([&] {
    return rig.camera.Pipeline()->Draw().Delivered() >= expected.size() && recorder.Numbers().size() >= expected.size();
  }));
  EXPECT_EQ(rig.view.Numbers(), expected);
  EXPECT_EQ(sender.Numbers(), expected);
  EXPECT_EQ(recorder.Numbers(), expected);
  EXPECT_EQ(rig.camera.Pipeline()->Draw().Delivered(), expected.size());
  rig.camera.RemoveRecorder(&recorder);
  rig.camera.RemoveReceiver(&sender);
}

namespace {

// A consumer slower than the stream: it holds the pixels of the frames it got, as a view holds
// the one it has not painted yet, each with a copy made when it came. Every third frame it lets
// go of the hold two frames back (a view catching up); the others it keeps to the end.
class SlowHolder : public FrameLog {
public:
  struct Hold {
    int number;
    TVsSharedPixels pixels;
    std::vector<std::uint32_t> copy;
  };
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    std::lock_guard<std::mutex> guard(lock);
    Hold hold{ReadNumber(Frame), Frame.SharePixels(),
              std::vector<std::uint32_t>(Frame.Pixels(), Frame.Pixels() + Frame.GetPixelCount())};
    // The frame itself is what it was written as: no consumer sees it while it is written.
    if (!holds.empty() && holds.size() % 3 == 0) {
      Hold& late = holds[holds.size() - 2];
      changed += Changed(late) ? 1 : 0;
      late.pixels.Reset();
    }
    holds.push_back(std::move(hold));
  }
  static bool Changed(const Hold& H) {
    return H.pixels.IsEmpty() ? false
                              : !std::equal(H.copy.begin(), H.copy.end(), H.pixels.Data(),
                                            H.pixels.Data() + static_cast<std::size_t>(H.pixels.Width()) * H.pixels.Height());
  }
  std::vector<Hold> holds;
  int changed = 0;
};

}  // namespace

TEST(CameraPipeline, PixelsAConsumerStillHoldsAreNeverWrittenWhileTheStreamGoesOn) {
  // Far more pictures than the pipeline keeps buffers for, two sizes, decoded side by side: the
  // decoders write every picture into memory nobody holds (a spare that came back, or new).
  TVsCamera camera(nullptr);
  SlowHolder slow;
  NumberLog log;
  camera.AddView(&slow);
  camera.AddView(&log);
  camera.SetFramePerSec(1000);
  camera.ConfigurePipeline();
  camera.Pipeline()->StartStages();
  TVsDecoderPool& decoders = camera.Pipeline()->Decode().Decoders();
  for (int n = 0; n < 48; ++n) {
    const Bytes picture = NumberedJpeg(n, n % 4 == 0 ? 640 : 320, n % 4 == 0 ? 480 : 240);
    const std::uint64_t handed = decoders.HandedOver();
    camera.Pipeline()->AppendBytes(picture.data(), picture.size());
    ASSERT_TRUE(PumpUntil([&] { return decoders.HandedOver() == handed + 1; }));
  }
  ASSERT_TRUE(PumpUntil([&] { return log.Numbers().size() >= 48; }));
  camera.RemoveView(&slow);
  camera.RemoveView(&log);
  EXPECT_EQ(log.Numbers(), Range(0, 48));
  std::lock_guard<std::mutex> guard(slow.lock);
  ASSERT_EQ(slow.holds.size(), 48u);
  EXPECT_EQ(slow.changed, 0);
  for (const SlowHolder::Hold& hold : slow.holds) {
    EXPECT_EQ(hold.number, &hold - slow.holds.data());
    EXPECT_FALSE(SlowHolder::Changed(hold)) << "frame " << hold.number << " was written while held";
  }
}

namespace {

// Until Condition holds (at most 10 s) without handling the GUI thread's messages: a view's
// paints wait meanwhile.
bool WaitWithoutPaints(const std::function<bool()>& Condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

TEST(CameraPipeline, AViewThatFallsBehindPaintsTheNewestFrameWhole) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 320, 240);
  auto* camera = new PushCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetAlign(alClient);
  view->SetShowCaption(false);
  view->SetShowFrameRect(false);
  view->SetVideoSource(camera);
  NumberLog log;
  camera->AddView(&log);
  camera->SetFramePerSec(1000);
  form.Show();
  camera->SetURL("rtsp://127.0.0.1:9/stream");
  camera->Play();
  ASSERT_NE(camera->Pipeline(), nullptr);
  camera->Pipeline()->StartStages();
  const auto feed = [&](int Number) {
    const Bytes picture = NumberedJpeg(Number, 320, 240);
    camera->Pipeline()->AppendBytes(picture.data(), picture.size());
  };
  feed(0);
  ASSERT_TRUE(PumpUntil([&] { return log.Numbers().size() == 1 && view->Paints() > 0 && view->PictureState().HasPicture; }))
      << "pictures drawn " << log.Numbers().size() << ", paints " << view->Paints();
  PumpFor(50);  // the first picture's paints are done
  const std::uint64_t paints = view->Paints(), taken = view->FramesTaken();

  // The GUI thread paints nothing while 30 more pictures are decoded and handed to the view.
  for (int n = 1; n <= 30; ++n) {
    feed(n);
    ASSERT_TRUE(WaitWithoutPaints([&] { return log.Numbers().size() == static_cast<std::size_t>(n) + 1; }));
  }
  EXPECT_EQ(view->Paints(), paints);
  EXPECT_EQ(view->FramesTaken(), taken + 30);
  // It holds the newest, whole; the paint shows it.
  EXPECT_EQ(ReadNumber(view->Picture()), 30);
  ASSERT_TRUE(PumpUntil([&] { return view->Paints() > paints; }));
  TBitmap shot;
  GrabControl(view, shot);
  EXPECT_EQ(ReadNumber(TVsMBitmap(shot)), 30);
  EXPECT_EQ(log.Numbers(), Range(0, 31));
  camera->RemoveView(&log);
  camera->Stop();
}

namespace {

// A view that records the numbers of its frames and the thread each came on.
class ThreadedNumberLog : public NumberLog {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    NumberLog::ReceiveFrame(Frame);
    std::lock_guard<std::mutex> guard(lock);
    threads.push_back(CurrentThreadID());
  }
  std::vector<TThreadID> Threads() {
    std::lock_guard<std::mutex> guard(lock);
    return threads;
  }
  std::vector<TThreadID> threads;
};

}  // namespace

// A camera at 1000 pictures a second whose frames one threaded view takes, its stages running,
// with a recorder to add and the grab thread's stream buffer.
class FastViewedPipeline : public ::testing::Test {
protected:
  FastViewedPipeline() : pipeline(Started(camera, view)), decoders(pipeline.Decode().Decoders()) {}
  static TVsGetData& Started(TVsCamera& Camera, ThreadedNumberLog& View) {
    Camera.AddView(&View);
    Camera.SetFramePerSec(1000);
    Camera.ConfigurePipeline();
    Camera.Pipeline()->StartStages();
    return *Camera.Pipeline();
  }

  TVsCamera camera{nullptr};
  ThreadedNumberLog view;
  TVsGetData& pipeline;
  TVsDecoderPool& decoders;
  NumberReceiver recorder;
  TVsByteBuffer stream;
};

// The grab thread's road while the stages are idle: a complete picture goes to a free decoder
// before TakeReceived returns (the first of a stream is reported through the decode stage), and a
// frame that only views take is drawn on its decoder's thread in its turn. Once another consumer
// takes the frames, the draw thread draws them again. Either way every picture arrives once, in
// order.
TEST_F(FastViewedPipeline, ReceivedPicturesGoStraightToAFreeDecoderAndFramesForViewsOnlyAreDrawnOnIt) {
  std::vector<int> expected;
  // One picture in two reads; waits until the view has it.
  auto receive = [&](int Number, bool AtOnce) {
    const Bytes picture = NumberedJpeg(Number, 160, 120);
    const std::uint64_t handed = decoders.HandedOver();
    AppendBytesTo(stream, picture.data(), picture.size() / 2);
    pipeline.TakeReceived(stream, 0);
    const std::size_t held = stream.size();
    AppendBytesTo(stream, picture.data() + held, picture.size() - held);
    pipeline.TakeReceived(stream, held);
    EXPECT_TRUE(stream.empty());
    // A decoder is free when the one before is still finishing its turn, unless there is only one.
    if (AtOnce && TVsDecoderPool::MaxDecoders() > 1) {
      EXPECT_EQ(decoders.HandedOver(), handed + 1) << Number;
    }
    expected.push_back(Number);
    ASSERT_TRUE(PumpUntil([&] { return view.Numbers().size() == expected.size(); })) << Number;
  };
  receive(0, false);
  ASSERT_TRUE(PumpUntil([&] { return pipeline.Decode().StreamStarted.load(); }));
  for (int n = 1; n <= 8; ++n) receive(n, true);
  // The list of recorders changes while no frame is on its way (the decoders' turns are over).
  decoders.WaitUntilDelivered();
  camera.AddRecorder(&recorder);
  for (int n = 9; n <= 12; ++n) receive(n, true);
  ASSERT_TRUE(PumpUntil([&] { return pipeline.Draw().Delivered() == 13; }));
  camera.RemoveRecorder(&recorder);
  EXPECT_EQ(view.Numbers(), expected);
  EXPECT_EQ(recorder.Numbers(), Range(9, 4));
  const std::vector<TThreadID> threads = view.Threads();
  ASSERT_EQ(threads.size(), 13u);
  const TThreadID drawThread = pipeline.Draw().ThreadID();
  ASSERT_NE(drawThread, TThreadID{});
  for (int n = 1; n <= 8; ++n) EXPECT_NE(threads[n], drawThread) << n;
  for (int n = 9; n <= 12; ++n) EXPECT_EQ(threads[n], drawThread) << n;
  camera.RemoveView(&view);
}

// Held to its frame rate, a picture that comes before its time is left to the decode stage, which
// waits and decodes the newest then: the grab thread never decodes ahead of the rate.
TEST(CameraPipeline, AReceivedPictureThatComesBeforeItsTimeWaitsForTheDecodeStage) {
  PipelineRig rig;
  rig.camera.SetFramePerSec(2);
  rig.Start();
  TVsGetData& pipeline = *rig.camera.Pipeline();
  TVsDecoderPool& decoders = pipeline.Decode().Decoders();
  TVsByteBuffer stream;
  auto receive = [&](const Bytes& Picture) {
    AppendBytesTo(stream, Picture.data(), Picture.size());
    pipeline.TakeReceived(stream, 0);
  };
  const auto start = std::chrono::steady_clock::now();
  receive(Jpeg(0x0000FF));
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 1 && pipeline.Decode().StreamStarted.load(); }));
  receive(Jpeg(0x00FF00));
  receive(Jpeg(0xFF0000));
  EXPECT_EQ(decoders.HandedOver(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.Count() == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_TRUE(Near(rig.log.Last(), 0xFF0000));
  PumpFor(50);
  EXPECT_EQ(rig.log.Count(), 2u);
}

// The grab thread's road at full speed: numbered pictures, every fifth large, received one right
// after another in two reads each, without waiting for any of them. Free decoders take them
// straight from the grab thread and draw them themselves while only views take the frames, busy
// ones leave them to the decode stage, which keeps only the newest; later the draw thread
// delivers them to a recorder too. Pictures may be skipped, but what arrives comes in the order
// received, none twice, ending with the last one, and the recorder gets what the view gets.
TEST_F(FastViewedPipeline, PicturesReceivedBackToBackArriveInOrderNoneTwiceEndingWithTheLast) {
  const auto receive = [&](int From, int Count) {
    for (int n = From; n < From + Count; ++n) {
      const Bytes picture = n % 5 == 0 ? NumberedJpeg(n, 1280, 960) : NumberedJpeg(n, 160, 120);
      const std::size_t half = picture.size() / 2;
      AppendBytesTo(stream, picture.data(), half);
      pipeline.TakeReceived(stream, 0);
      const std::size_t held = stream.size();
      AppendBytesTo(stream, picture.data() + half, picture.size() - half);
      pipeline.TakeReceived(stream, held);
    }
  };
  const auto inOrderOnce = [](const std::vector<int>& Numbers) {
    return std::adjacent_find(Numbers.begin(), Numbers.end(), std::greater_equal<int>()) == Numbers.end();
  };
  // The first picture of a stream goes through the decode stage; the road is open once it is out.
  receive(0, 1);
  ASSERT_TRUE(PumpUntil([&] { return pipeline.Decode().StreamStarted.load(); }));
  receive(1, 79);
  ASSERT_TRUE(PumpUntil([&] { return !view.Numbers().empty() && view.Numbers().back() == 79; }))
      << ::testing::PrintToString(view.Numbers());
  decoders.WaitUntilDelivered();
  PumpFor(50);  // a window in which no late or doubled picture may come
  const std::vector<int> first = view.Numbers();
  EXPECT_TRUE(inOrderOnce(first)) << ::testing::PrintToString(first);
  EXPECT_EQ(first.back(), 79);
  EXPECT_EQ(pipeline.Draw().Delivered(), first.size());
  const TThreadID drawThread = pipeline.Draw().ThreadID();
  const std::vector<TThreadID> firstThreads = view.Threads();
  EXPECT_NE(std::find_if(firstThreads.begin(), firstThreads.end(), [&](TThreadID t) { return t != drawThread; }),
            firstThreads.end())
      << "no frame was drawn on its decoder";

  camera.AddRecorder(&recorder);
  receive(80, 80);
  ASSERT_TRUE(PumpUntil([&] { return !recorder.Numbers().empty() && recorder.Numbers().back() == 159; }))
      << ::testing::PrintToString(recorder.Numbers());
  decoders.WaitUntilDelivered();
  PumpFor(50);
  camera.RemoveRecorder(&recorder);
  const std::vector<int> all = view.Numbers();
  EXPECT_TRUE(inOrderOnce(all)) << ::testing::PrintToString(all);
  EXPECT_EQ(std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(first.size()), all.end()), recorder.Numbers());
  EXPECT_EQ(pipeline.Draw().Delivered(), all.size());
  const std::vector<TThreadID> threads = view.Threads();
  for (std::size_t i = first.size(); i < threads.size(); ++i) EXPECT_EQ(threads[i], drawThread) << all[i];
  for (int n : all) EXPECT_GE(n, 0) << "a frame carried no readable number";
  camera.RemoveView(&view);
}

namespace {

// A view whose window may be off the screen.
class HideableNumberLog : public NumberLog {
public:
  bool Seen() const override { return seen; }
  std::atomic<bool> seen{false};
};

// Feeds each picture whole and waits until the decode stage either handed it to a decoder or
// left it undecoded.
void FeedOneByOne(NumberedStreamRig& Rig, const std::vector<Bytes>& Pictures) {
  TVsDecodeImage& decode = Rig.camera.Pipeline()->Decode();
  for (const Bytes& picture : Pictures) {
    const std::uint64_t before = Rig.Decoders().HandedOver() + decode.LeftUndecoded();
    Rig.camera.Pipeline()->AppendBytes(picture.data(), picture.size());
    ASSERT_TRUE(PumpUntil([&] { return Rig.Decoders().HandedOver() + decode.LeftUndecoded() == before + 1; }));
  }
}

}  // namespace

// A JPEG picture that nobody could see (the only view is off the screen) is left undecoded, yet the
// stream's start is reported; once the view is seen, or a sender, a recorder or smoothing takes the
// pictures, every picture is decoded again and reaches each of them once, in order.
TEST(CameraPipeline, PicturesNobodySeesAreLeftUndecodedAndTheNextOnesWantedAreDecodedInOrder) {
  struct Case {
    const char* what;
    bool viewSeen, sender, recorder, smooth;
  };
  for (const Case& c : {Case{"view seen", true, false, false, false}, Case{"sender", false, true, false, false},
                        Case{"recorder", false, false, true, false}, Case{"smoothing", false, false, false, true}}) {
    NumberedStreamRig rig;
    HideableNumberLog hidden;
    rig.camera.RemoveView(&rig.view);
    rig.camera.AddView(&hidden);
    rig.camera.OnGetImage = nullptr;
    rig.camera.ConfigurePipeline();
    TVsDecodeImage& decode = rig.camera.Pipeline()->Decode();

    FeedOneByOne(rig, NumberedStream(0, 6));
    EXPECT_EQ(decode.LeftUndecoded(), 6u) << c.what;
    EXPECT_EQ(rig.Decoders().HandedOver(), 0u) << c.what;
    EXPECT_EQ(rig.camera.Pipeline()->Draw().Delivered(), 0u) << c.what;
    EXPECT_TRUE(hidden.Numbers().empty()) << c.what;
    EXPECT_TRUE(PumpUntil([&] { return rig.starts == 1; })) << c.what;

    NumberReceiver sender, recorder;
    hidden.seen = c.viewSeen;
    if (c.sender) rig.camera.AddReceiver(&sender);
    if (c.recorder) rig.camera.AddRecorder(&recorder);
    rig.camera.SetSmoothImage(c.smooth);
    FeedOneByOne(rig, NumberedStream(10, 12));
    const std::vector<int> expected = Range(10, 12);
    ASSERT_TRUE(PumpUntil([&] { return rig.camera.Pipeline()->Draw().Delivered() >= expected.size(); })) << c.what;
    PumpFor(30);  // a window in which no picture may come twice
    EXPECT_EQ(decode.LeftUndecoded(), 6u) << c.what;
    // (Smoothing averages the pictures: their numbers blur.)
    if (!c.smooth) {
      EXPECT_EQ(hidden.Numbers(), expected) << c.what;
    }
    if (c.sender) {
      EXPECT_EQ(sender.Numbers(), expected) << c.what;
    }
    if (c.recorder) {
      EXPECT_EQ(recorder.Numbers(), expected) << c.what;
    }
    EXPECT_EQ(rig.starts, 1) << c.what;
    rig.camera.RemoveRecorder(&recorder);
    if (c.sender) rig.camera.RemoveReceiver(&sender);
    rig.camera.RemoveView(&hidden);
    rig.camera.AddView(&rig.view);
  }
}

// One camera feeds two views (the wall and a control monitor showing the same camera): each gets
// every picture once, in order, while it is attached, also when nobody sees it (a hidden monitor:
// the seen view has the pictures decoded). A view joins and leaves between pictures while the
// stream runs.
TEST(CameraPipeline, TwoViewsOfOneCameraEachGetEveryPictureOnceInOrderWhileAttached) {
  NumberedStreamRig rig;
  rig.camera.OnGetImage = nullptr;
  rig.camera.ConfigurePipeline();
  HideableNumberLog second;
  const std::vector<int> damaged = {9, 21, 31};
  const std::vector<Bytes> stream = NumberedStream(0, 60, damaged);
  const auto drawn = [&](int Count) {
    const std::size_t n = Range(0, Count, damaged).size();
    return PumpUntil([&] { return rig.view.Numbers().size() >= n; });
  };
  for (int n = 0; n < 60; ++n) {
    if (n == 15) {
      ASSERT_TRUE(drawn(15));
      rig.camera.AddView(&second);
    }
    if (n == 45) {
      ASSERT_TRUE(drawn(45));
      rig.camera.RemoveView(&second);
    }
    rig.Feed(stream[n]);
  }
  ASSERT_TRUE(drawn(60)) << ::testing::PrintToString(rig.view.Numbers());
  PumpFor(50);  // a window in which no picture may come twice
  EXPECT_EQ(rig.view.Numbers(), Range(0, 60, damaged));
  EXPECT_EQ(second.Numbers(), Range(15, 30, damaged));
  EXPECT_EQ(rig.camera.Pipeline()->Decode().LeftUndecoded(), 0u);
  // Only the unseen view left: the pictures go undecoded.
  rig.camera.RemoveView(&rig.view);
  rig.camera.AddView(&second);
  FeedOneByOne(rig, NumberedStream(100, 3));
  EXPECT_EQ(rig.camera.Pipeline()->Decode().LeftUndecoded(), 3u);
  rig.camera.RemoveView(&second);
  rig.camera.AddView(&rig.view);
}
