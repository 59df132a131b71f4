/*
 * Drives the sender with synthetic frames and judges it by what a loopback peer receives. Rig
 * joins peer, sender, camera and a settable clock; its Send passes in a frame and moves the clock
 * on, and its stream helpers split the peer's bytes again. For the region modes, ParseFrame and
 * IsKey show how a frame is built, while ApplyAll replays the frames as a receiver would. That
 * replay must match, byte for byte, the reconstruction which the sender keeps for the channel.
 */
#include "media/sender/vs_stream_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "collecting_peer.h"
#include "media/codec/vs_wavelet.h"
#include "media/core/vs_image_wrapper.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"
#include "stream_reader.h"
#include "tests/support/pump.h"

namespace {

// Serves as an identity only: the tests pass its address to tell the sender where a frame comes
// from, and stopping it does nothing.
class FakeSource : public TVsVideoSource {
public:
  FakeSource() : TVsVideoSource(nullptr) {}
  void Stop() override {}
};

// A gradient with a coloured square at (sx, sy).
TVsMBitmap Scene(int w, int h, int sx = -100, int sy = -100, std::uint32_t square = 0xFFE02020u) {
  // The default corner of -100 puts the square wholly outside the picture, so a call without it
  // gives the bare gradient.
  TVsMBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool in = x >= sx && x < sx + 24 && y >= sy && y < sy + 24;
      // Red grows with x and green with y: at x = 32 of 64, red is 32 * 255 / 64 = 127. Different
      // places thus have different colours, and a shifted region would show.
      b.ScanLine(y)[x] = in ? square : 0xFF000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | 0x60;
    }
  return b;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  // Compares the three low bytes, blue, green and red. The top byte is left out, so alpha may
  // differ freely.
  for (int c = 0; c < 3; ++c)
    if (std::abs(static_cast<int>((a >> (8 * c)) & 255) - static_cast<int>((b >> (8 * c)) & 255)) > tolerance)
      return false;
  return true;
}

// A sender on a loopback receiver, with a clock the test moves.
struct Rig {
  CollectingPeer peer;
  TVsStreamSender sender;
  FakeSource camera;
  std::uint64_t now = 100000;
  Rig() {
    sender.SetHost("127.0.0.1");
    sender.SetPort(peer.Port());
    sender.SetActive(true);
    sender.SetSendParam(vsdtPicture, TVsSendParam{4000, 0});
    sender.SetMainSource(&camera);
    // The clock reads now through this, so a Rig has to stay where it was made.
    sender.Clock = [this] { return now; };
  }
  ~Rig() { sender.StopThreads(); }
  void Send(const TVsMBitmap& frame, int channel = 0, TVsVideoSource* source = nullptr) {
    // SendImage may scale the wrapper's bitmap in place, so each call works on a copy and the
    // caller's frame can be sent again.
    TVsImageWrapper w;
    w.GetBitmap().CopyFrom(frame);
    sender.SendImage(w, source != nullptr ? source : &camera, static_cast<std::uint16_t>(channel), TGUID{});
    // Each frame moves the clock by 40, and no real time has to pass between frames.
    now += 40;
  }
  std::vector<ReceivedStream> Streams() {
    std::vector<ReceivedStream> streams;
    int keepAlives = 0;
    SplitTcp(peer.Bytes(), streams, keepAlives);
    return streams;
  }
  bool WaitStreams(std::size_t n) {
    // Waits for at least n streams and then demands exactly n, so a surplus stream that has
    // already arrived fails the test.
    return WaitUntil([&] { return Streams().size() >= n; }) && Streams().size() == n;
  }
};

struct RegionFrame {
  int width = 0, height = 0, sequence = -1;
  struct Record {
    int x, y, w, h, encoding;
    bool difference;
  };
  std::vector<Record> records;
};

// Reads a frame back without the code that wrote it. Input that is not a valid frame gives width
// 0, sequence -1 and no records, which callers can test for.
RegionFrame ParseFrame(const std::vector<std::uint8_t>& data) {
  RegionFrame f;
  const std::string s(data.begin(), data.end());
  if (s.compare(0, 4, "DMIB") != 0 || !RegionFrameCheckValid(data.data(), data.size())) return f;
  f.width = static_cast<int>(LE(s, 12, 2));
  f.height = static_cast<int>(LE(s, 14, 2));
  f.sequence = static_cast<std::uint8_t>(s[24]);
  // The records start right after the sequence byte at 24 and run up to the DMIE mark.
  std::size_t at = 25;
  while (at + 4 <= s.size() && s.compare(at, 4, "DMIE") != 0) {
    RegionFrame::Record r{static_cast<int>(LE(s, at, 2)),     static_cast<int>(LE(s, at + 2, 2)),
                          static_cast<int>(LE(s, at + 4, 2)), static_cast<int>(LE(s, at + 6, 2)),
                          static_cast<std::uint8_t>(s[at + 8]), LE(s, at + 9, 2) != 0};
    f.records.push_back(r);
    // A record has a head of 15 bytes, with the length of its data at offset 11. One at 25 with
    // 100 bytes of data is thus followed by the next at 25 + 15 + 100 = 140.
    at += 15 + LE(s, at + 11, 4);
  }
  return f;
}

// A key frame is a single record that covers the whole picture and does not refer to the picture
// before it. An unreadable frame has no records and so is none.
bool IsKey(const RegionFrame& f) {
  return f.records.size() == 1 && f.records[0].x == 0 && f.records[0].y == 0 && f.records[0].w == f.width &&
         f.records[0].h == f.height && !f.records[0].difference;
}

// What a receiver shows: every frame applied, in order, to its copy.
void ApplyAll(const std::vector<ReceivedStream>& streams, TVsMBitmap& shown) {
  TWavelet codec;
  TVsImageWrapper wrapper;
  for (const ReceivedStream& r : streams) {
    const RegionFrame f = ParseFrame(r.data);
    ASSERT_GT(f.width, 0);
    // A change of size discards the picture and starts from white, so the first frame of a new
    // size cannot build on the old content.
    if (shown.Width() != f.width || shown.Height() != f.height) {
      shown.SetSize(f.width, f.height);
      shown.FillWhite();
    }
    TMemoryStream s;
    s.WriteBuffer(r.data.data(), static_cast<std::int64_t>(r.data.size()));
    ASSERT_GE(ApplyRegionFrame(kRegionFrameFixed, s, s.Size(), shown, codec, wrapper, 1), 1);
  }
}

TEST(StreamSender, WholePictureModes) {
  const TVsMBitmap picture = Scene(64, 48, 20, 10);
  const struct {
    int mode;
    const char* mark;
    int tolerance;  // -1: no picture data
  } modes[] = {{0, "JG", 24}, {2, "HW", 24}, {4, "BM", 0}, {6, "PN", -1}, {8, "JG", 24}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    Rig rig;
    rig.sender.SetSendMode(m.mode);
    rig.sender.SetQuality(90);
    rig.Send(picture);
    ASSERT_TRUE(rig.WaitStreams(1));
    const ReceivedStream r = rig.Streams()[0];
    EXPECT_EQ(r.header.extra, m.mode == 8 ? 0 : m.mode);
    const std::string s(r.data.begin(), r.data.end());
    // The fixed fields alone take 15 bytes in front and 7 behind, and the slices below rely on
    // that minimum of 22.
    ASSERT_GE(s.size(), 22u);
    EXPECT_EQ(s.substr(0, 3), std::string(m.mark) + "B");
    EXPECT_EQ(s.substr(s.size() - 3), std::string(m.mark) + "E");
    const std::size_t d = LE(s, 3, 4);
    EXPECT_EQ(d, s.size() - 22);  // mark, length, time, interval; length, mark
    EXPECT_EQ(LE(s, s.size() - 7, 4), d);
    if (m.tolerance < 0) {
      EXPECT_EQ(d, 0u);
      continue;
    }
    TMemoryStream data;
    data.WriteBuffer(s.data() + 15, static_cast<std::int64_t>(d));
    data.SetPosition(0);
    TVsMBitmap out;
    if (m.mark == std::string("JG")) {
      TVsImageWrapper w;
      ASSERT_TRUE(w.Decode(data, static_cast<std::int64_t>(d), &out));
    } else if (m.mark == std::string("HW")) {
      TWavelet codec;
      ASSERT_TRUE(codec.DecodeFromStream(data));
      out.CopyFrom(codec.GetBitmap());
    } else {
      TBitmap bitmap;
      bitmap.LoadFromStream(data);
      out = TVsMBitmap(bitmap);
    }
    ASSERT_EQ(out.Width(), 64);
    ASSERT_EQ(out.Height(), 48);
    // The square covers x from 20 to 43 and y from 10 to 33, so (30, 20) lies inside it and (5,
    // 40) on the gradient.
    EXPECT_TRUE(Near(out.Pixel(30, 20), 0xFFE02020u, m.tolerance));  // inside the square
    EXPECT_TRUE(Near(out.Pixel(5, 40), picture.Pixel(5, 40), m.tolerance));
  }
}

// Each of the three reasons for silence is tried alone: the setting tried before is put right
// again first, so it cannot hide a failure of the next one.
TEST(StreamSender, ModeTenAndInactiveSendersSendNothing) {
  Rig rig;
  rig.sender.SetSendMode(10);
  rig.Send(Scene(32, 32));
  rig.sender.SetSendMode(0);
  rig.sender.SetActive(false);
  rig.Send(Scene(32, 32));
  rig.sender.SetActive(true);
  rig.sender.SetSendSet(0);
  rig.Send(Scene(32, 32));
  EXPECT_EQ(rig.sender.GetSendThread(vsdtPicture, 0, false), nullptr);
  PumpFor(200);  // a window in which nothing may connect
  EXPECT_EQ(rig.peer.Accepted(), 0);
}

TEST(StreamSender, ResolutionLimits) {
  const struct {
    int w, h;
    TVsVideoResolution limit;
    int sentW, sentH;
  } cases[] = {{640, 480, vs320_240, 320, 240},
               {640, 480, vs640_480, 640, 480},
               {1280, 960, vs1280_720, 960, 720},
               {320, 240, vs640_480, 320, 240}};
  for (const auto& c : cases) {
    Rig rig;
    rig.sender.SetSendMode(4);
    rig.sender.SetResolution(c.limit);
    TVsImageWrapper w;
    w.GetBitmap().CopyFrom(Scene(c.w, c.h));
    rig.sender.SendImage(w, &rig.camera, 0, TGUID{});
    EXPECT_EQ(w.GetBitmap().Width(), c.sentW) << c.w << "x" << c.h;
    EXPECT_EQ(w.GetBitmap().Height(), c.sentH) << c.w << "x" << c.h;
  }
}

TEST(StreamSender, FurtherSourcesSendOnTheirIndexWhenTheChannelMatches) {
  Rig rig;
  rig.sender.SetSendMode(4);
  FakeSource first, second;
  rig.sender.MoreSources().push_back({&first, 0, ""});
  rig.sender.MoreSources().push_back({&second, 5, ""});
  rig.Send(Scene(16, 16), 0, &second);  // channel 0 is not the item's 5
  rig.Send(Scene(16, 16), 5, &second);
  // Exactly one stream shows that the frame with the wrong channel was dropped and not sent
  // elsewhere.
  ASSERT_TRUE(rig.WaitStreams(1));
  EXPECT_EQ(rig.Streams()[0].header.channel, 2);  // item 1: index 2
  // Inserting in front moves the second source from list position 1 to 2. Its channel must follow,
  // so it has to come from the current position and not from an earlier send.
  rig.sender.MoreSources().insert(rig.sender.MoreSources().begin(), {&first, 0, ""});
  rig.Send(Scene(16, 16), 5, &second);  // now at position 2: index 3
  ASSERT_TRUE(rig.WaitStreams(2));
  EXPECT_EQ(rig.Streams()[1].header.channel, 3);
}

TEST(StreamSender, RegionFramesKeepTheReceiverInStepWithTheSender) {
  Rig rig;
  rig.sender.SetSendMode(1);
  rig.sender.SetQuality(90);
  const TVsMBitmap still = Scene(160, 120);
  // Four equal frames: the first goes out as a key frame, and the other three change nothing and
  // so must send nothing.
  for (int i = 0; i < 4; ++i) rig.Send(still);
  ASSERT_TRUE(rig.WaitStreams(1));  // a still scene: one key frame
  PumpFor(100);  // a window in which the still scene may send nothing more
  ASSERT_EQ(rig.Streams().size(), 1u);
  RegionFrame key = ParseFrame(rig.Streams()[0].data);
  EXPECT_TRUE(IsKey(key));
  EXPECT_EQ(key.sequence, 1);

  for (int i = 0; i < 3; ++i) rig.Send(Scene(160, 120, 20 + 30 * i, 40));
  ASSERT_TRUE(WaitUntil([&] { return rig.Streams().size() >= 4; }));
  for (std::size_t i = 1; i < rig.Streams().size(); ++i) {
    const RegionFrame f = ParseFrame(rig.Streams()[i].data);
    EXPECT_FALSE(IsKey(f)) << i;
    EXPECT_EQ(f.sequence, 1) << i;  // built on the key frame of epoch 1
    EXPECT_FALSE(f.records.empty()) << i;
  }

  // More than five seconds without a frame: a key frame of the next epoch.
  rig.now += 6000;
  const std::size_t before = rig.Streams().size();
  rig.Send(Scene(160, 120, 80, 40));
  ASSERT_TRUE(WaitUntil([&] { return rig.Streams().size() == before + 1; }));
  key = ParseFrame(rig.Streams().back().data);
  EXPECT_TRUE(IsKey(key));
  EXPECT_EQ(key.sequence, 2);
  // A normal frame on top of the new key frame. Its square at (10, 10) is what the pixel check at
  // the end looks for.
  rig.Send(Scene(160, 120, 10, 10));

  // Another size: a key frame again.
  rig.Send(Scene(120, 90));
  // Three streams since the count was taken: the key frame after the pause, the frame built on it
  // and the key frame of the new size.
  ASSERT_TRUE(WaitUntil([&] { return rig.Streams().size() == before + 3; }));
  key = ParseFrame(rig.Streams().back().data);
  EXPECT_TRUE(IsKey(key));
  EXPECT_EQ(key.sequence, 3);
  EXPECT_EQ(key.width, 120);

  // What the receiver shows is what the sender believes it shows.
  std::vector<ReceivedStream> streams = rig.Streams();
  streams.resize(before + 2);  // up to the last 160 x 120 frame
  TVsMBitmap shown;
  ApplyAll(streams, shown);
  rig.sender.StopThreads();
  TVsImageInfo* info = rig.sender.FindImageInfo(TGUID{}, 0);
  ASSERT_NE(info, nullptr);
  TVsMBitmap all;
  ApplyAll(rig.Streams(), all);
  ASSERT_EQ(all.Width(), info->Reconstruction.Width());
  // The regions are coded with loss, so both sides can agree byte for byte only if the sender
  // keeps the decoded result and not the original frame.
  EXPECT_EQ(std::memcmp(all.Pixels(), info->Reconstruction.Pixels(), all.GetDataSize()), 0);
  EXPECT_TRUE(Near(shown.Pixel(20, 20), 0xFFE02020u, 24));  // the square of the last 160 x 120 frame
}

TEST(StreamSender, DifferenceCodingUnderTheSixteenBitLimit) {
  Rig rig;
  rig.sender.SetSendMode(3);  // wavelet regions
  rig.sender.SetQuality(100);
  // With a limit of 10, frames 0 and 10 are key frames and the other ten carry differences. All
  // twelve take only 12 * 40 = 480 on the clock, too little for a key frame caused by a pause.
  rig.sender.SetKeyFrameLimit16(10);
  // The square moves with every frame, so each has something to send. At the last one it reaches x
  // = 120 + 24 = 144 and is still inside the 160 columns.
  for (int i = 0; i < 12; ++i) rig.Send(Scene(160, 120, 10 + 10 * i, 20 + 5 * (i % 3)));
  ASSERT_TRUE(WaitUntil([&] { return rig.Streams().size() >= 12; }));
  const std::vector<ReceivedStream> streams = rig.Streams();
  ASSERT_EQ(streams.size(), 12u);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const RegionFrame f = ParseFrame(streams[i].data);
    SCOPED_TRACE(i);
    if (i == 0 || i == 10) {
      EXPECT_TRUE(IsKey(f));  // the tenth frame after the key frame is again one
      continue;
    }
    EXPECT_FALSE(IsKey(f));
    ASSERT_FALSE(f.records.empty());
    for (const auto& r : f.records) {
      EXPECT_TRUE(r.difference);
      EXPECT_EQ(r.encoding, 2);
    }
  }
  rig.sender.StopThreads();
  TVsMBitmap shown;
  ApplyAll(streams, shown);
  TVsImageInfo* info = rig.sender.FindImageInfo(TGUID{}, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::memcmp(shown.Pixels(), info->Reconstruction.Pixels(), shown.GetDataSize()), 0);
}

TEST(StreamSender, RegionFrameNotTakenLeavesTheReconstructionAndForcesAKeyFrame) {
  // A proxy that never answers keeps the one non-persistent thread of the channel busy.
  std::atomic<bool> release{false};
  CollectingPeer silent([&](ScriptedHttpServer::Connection&) {
    // The limit of 10000 ends the handler even if the test stops early. It is shorter than the
    // 15000 which the test later allows for the thread to end.
    WaitUntil([&] { return release.load(); }, 10000);
    return false;
  });
  Rig rig;
  rig.sender.SetSendMode(5);  // bitmap regions: exact pictures
  rig.sender.SetPersistent(vsdtPicture, false);
  rig.sender.SetProxyEnabled(true);
  rig.sender.SetProxyHost("127.0.0.1");
  rig.sender.SetProxyPort(silent.Port());
  rig.Send(Scene(96, 64));  // the key frame is taken (queued)
  TVsImageInfo* info = rig.sender.FindImageInfo(TGUID{}, 0);
  ASSERT_NE(info, nullptr);
  const TVsMBitmap before = info->Reconstruction;
  EXPECT_EQ(info->Sequence, 1);
  rig.Send(Scene(96, 64, 30, 20));  // refused: the thread still runs
  // The refused frame has its square elsewhere, so applying it to the reconstruction would change
  // these bytes. Had that happened, the sender would build on a picture the receiver never got.
  EXPECT_EQ(std::memcmp(before.Pixels(), info->Reconstruction.Pixels(), before.GetDataSize()), 0);
  EXPECT_TRUE(info->ForcedKey);
  release = true;
  ASSERT_TRUE(WaitUntil([&] { return rig.sender.GetSendThread(vsdtPicture, 0, false) == nullptr; }, 15000));
  // The next thread now connects straight to the rig's own peer, which has received nothing so
  // far. The one stream expected there is therefore the forced key frame.
  rig.sender.SetProxyEnabled(false);
  rig.Send(Scene(96, 64, 30, 20));
  ASSERT_TRUE(rig.WaitStreams(1));
  const RegionFrame f = ParseFrame(rig.Streams()[0].data);
  EXPECT_TRUE(IsKey(f));  // the receiver starts again from a whole picture
  EXPECT_EQ(f.sequence, 2);
}

}  // namespace
