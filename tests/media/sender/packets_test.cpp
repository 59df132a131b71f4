/*
 * Checks the byte layout of outgoing stream packets and of the region frames that they can carry.
 * The packet tests send known bytes over loopback sockets, parse the headers with the reader
 * helpers and rebuild the data to compare it with the input. UDP repeats the header in each
 * packet, while TCP writes one for the whole stream. The region frame tests build frames record by
 * record in memory, apply them to a picture and look at single pixels, including frames with a
 * damaged record, which must leave the picture alone.
 */
#include "media/sender/vs_stream_packets.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/loopback_udp.h"
#include "tests/support/pump.h"
#include "media/codec/vs_wavelet.h"
#include "media/core/vs_image_wrapper.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"
#include "tests/support/scripted_http_server.h"
#include "stream_reader.h"

namespace {

// The repeating nine-byte pattern deflates well, and the random bytes don't shrink. The fixed seed
// gives the same data in each run.
std::vector<std::uint8_t> Bytes(std::size_t n, bool compressible, unsigned seed = 5) {
  std::vector<std::uint8_t> b(n);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < n; ++i) b[i] = compressible ? static_cast<std::uint8_t>("abcabcabd"[i % 9]) : rng() & 255;
  return b;
}

// Rewinds after writing, so that the sender reads from the first byte. Each send gets a freshly
// filled stream.
TMemoryStream& Fill(TMemoryStream& s, const std::vector<std::uint8_t>& b) {
  s.Clear();
  s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
  s.SetPosition(0);
  return s;
}

TVsPacketSender UdpSender(TVsSocket socket, std::uint16_t port, int packetSize) {
  TVsPacketSender s;
  s.Socket = socket;
  s.ConnectionKind = vspeUDP;
  // The constant is the loopback address in network byte order, as a little-endian machine holds
  // it.
  s.Address = MakeSockAddr(0x0100007F, port);
  s.Params.PacketSize = packetSize;
  return s;
}

TEST(StreamPackets, UdpSplitsIntoPacketsWithTheirOwnHeaders) {
  LoopbackUdpReceiver receiver;
  TVsSocket socket = SockCreate(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP);
  ASSERT_GE(socket, 0);
  TVsPacketSender s = UdpSender(socket, receiver.Port(), 1000);
  TVsInfo info;
  info.Channel = 3;
  info.Kind = 2;
  std::uint16_t number = 65534;  // numbering wraps after 65535
  const std::vector<std::uint8_t> data = Bytes(2500, false);
  TMemoryStream stream;
  // Each packet has a 19-byte header, which leaves 981 bytes of 1000: the data splits into 981 +
  // 981 + 538, and the result counts the headers too, 2500 + 3 * 19 = 2557.
  EXPECT_EQ(SendStreamPackets(s, number, info, Fill(stream, data)), 2557);
  // Three packets took 65534, 65535 and 0, so the caller's counter is left at the next free
  // number.
  EXPECT_EQ(number, 1);
  const std::size_t sizes[] = {1000, 1000, 557};
  // The size field covers the whole packet, header included, except in the last one, where it is
  // one less than the real 557.
  const std::uint64_t fields[] = {1000, 1000, 556};
  const std::uint16_t numbers[] = {65534, 65535, 0};
  std::vector<std::uint8_t> joined;
  for (int i = 0; i < 3; ++i) {
    const std::string p = receiver.Receive();
    ASSERT_EQ(p.size(), sizes[i]) << i;
    const PacketHeader h = ReadPacketHeader(p);
    EXPECT_EQ(h.flags, 1);
    EXPECT_EQ(h.channel, 3);
    EXPECT_EQ(h.number, numbers[i]);
    EXPECT_EQ(h.size, fields[i]);
    EXPECT_EQ(h.length, 19u);
    EXPECT_EQ(h.extra, 2);
    joined.insert(joined.end(), p.begin() + 19, p.end());
  }
  EXPECT_EQ(joined, data);
  SockClose(socket);
}

TEST(StreamPackets, UdpChunksAreDeflatedOrSentRaw) {
  LoopbackUdpReceiver receiver;
  TVsSocket socket = SockCreate(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP);
  for (bool compressible : {true, false}) {
    SCOPED_TRACE(compressible);
    TVsPacketSender s = UdpSender(socket, receiver.Port(), 1200);
    s.CompressionKind = 1;
    // Nothing is set in the info, and the header stays at 19 bytes without GUIDs, which the packet
    // count below relies on.
    TVsInfo info;
    std::uint16_t number = 0;
    const std::vector<std::uint8_t> data = Bytes(5000, compressible);
    TMemoryStream stream;
    ASSERT_GT(SendStreamPackets(s, number, info, Fill(stream, data)), 0);
    std::vector<std::uint8_t> joined;
    for (std::uint16_t i = 0; i < number; ++i) {
      const std::string p = receiver.Receive();
      const PacketHeader h = ReadPacketHeader(p);
      // The flag says that the body is made of chunks and is the same for both kinds of data;
      // whether a chunk is deflated is marked in the chunk itself.
      EXPECT_EQ(h.flags, 0x1001);
      std::vector<Chunk> chunks;
      ASSERT_TRUE(ReadChunks(p.substr(h.length), chunks));
      ASSERT_EQ(chunks.size(), 1u);
      EXPECT_EQ(chunks[0].deflated, compressible);
      joined.insert(joined.end(), chunks[0].data.begin(), chunks[0].data.end());
    }
    // The split goes by raw bytes before compression, so both cases give five packets: 4 * 1171 =
    // 4684, and 316 in the last.
    EXPECT_EQ(number, 5);  // 1200 - 19 - 10 = 1171 raw bytes a packet
    EXPECT_EQ(joined, data);
  }
  SockClose(socket);
}

// A TCP peer that reads the number of bytes it is told to expect.
struct TcpPeer {
  std::string received;
  std::atomic<std::size_t> expect{0};
  std::atomic<bool> done{false};
  // Declared last, so the fields that its handler uses are built before it and destroyed after it.
  ScriptedHttpServer server{[this](ScriptedHttpServer::Connection& c, int) {
    // How much to read is known only once the sender has returned its total; until then the bytes
    // wait in the socket.
    WaitUntil([&] { return expect.load() > 0; });
    received = c.ReadBytes(expect);
    // Set after the bytes are stored: the test reads them only when it has seen this flag, so the
    // two threads don't touch the string together.
    done = true;
  }};
  TVsSocket Connect() {
    TVsSocket s = SockCreate(WS_AF_INET, WS_SOCK_STREAM, 0);
    EXPECT_TRUE(ConnectWithTimeout(s, MakeSockAddr(0x0100007F, server.Port()), 2000));
    return s;
  }
};

TEST(StreamPackets, TcpCarriesOneHeaderForTheWholeStream) {
  const struct {
    const char* name;
    int compression;
    bool compressible;
    std::uint16_t flags;
  } cases[] = {
      {"plain", 0, false, 0x0001},
      {"whole stream deflated", 2, true, 0x0801},
      {"whole stream that deflate does not shrink goes plain", 2, false, 0x0001},
      {"chunks", 1, true, 0x1001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TcpPeer peer;
    const std::vector<std::uint8_t> data = Bytes(2500, c.compressible);
    TVsPacketSender s;
    s.Socket = peer.Connect();
    s.Params.PacketSize = 1000;
    s.CompressionKind = c.compression;
    TMemoryStream log;
    // The log receives a copy of what goes to the socket, header included, and is compared with
    // the received bytes below.
    s.LogStream = &log;
    int packets = 0;
    s.PacketSent = [&](TVsSocket, const TVsInfo&, int type) {
      ++packets;
      EXPECT_EQ(type, 1);
    };
    TVsInfo info;
    std::uint16_t number = 7;
    TMemoryStream stream;
    const std::int64_t sent = SendStreamPackets(s, number, info, Fill(stream, data));
    ASSERT_GT(sent, 0);
    EXPECT_EQ(log.Size(), sent);
    // This releases the peer's handler. Closing the socket afterwards loses nothing, because TCP
    // still delivers what was already queued.
    peer.expect = static_cast<std::size_t>(sent);
    SockClose(s.Socket);
    ASSERT_TRUE(WaitUntil([&] { return peer.done.load(); }));
    const PacketHeader h = ReadPacketHeader(peer.received);
    EXPECT_EQ(h.flags, c.flags);
    EXPECT_EQ(h.number, 7);
    // Over TCP the size field counts the body alone, after any compression, unlike the UDP field,
    // which includes the header.
    EXPECT_EQ(h.size, peer.received.size() - h.length);
    EXPECT_EQ(std::memcmp(log.Memory(), peer.received.data(), peer.received.size()), 0);
    std::vector<std::uint8_t> back;
    // Unpacking follows the header's flags, so a flag that does not match the body would fail
    // here.
    ASSERT_TRUE(UnpackBody(peer.received.substr(h.length), h.flags, back));
    EXPECT_EQ(back, data);
    if (c.compression == 0) {
      EXPECT_EQ(sent, 2519);
      // The packet size still cuts the writes, although just one header is sent: 19 + 2500 = 2519
      // bytes go out as 1000, 1000 and 519.
      EXPECT_EQ(packets, 3);  // buffers of 1000, 1000 and 519 bytes, the first with the header
      EXPECT_EQ(h.size, 2500u);
    }
  }
}

TEST(StreamPackets, GuidsAppearWhenTheOptionIsOnAndTheyAreSet) {
  LoopbackUdpReceiver receiver;
  TVsSocket socket = SockCreate(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP);
  TVsPacketSender s = UdpSender(socket, receiver.Port(), 500);
  // Only the sender's GUID is set, so at most one can appear in the header.
  StrToGUIDOrNull("{01234567-89AB-CDEF-0123-456789ABCDEF}", s.SenderGUID);
  TVsInfo info;
  std::uint16_t number = 0;
  const std::vector<std::uint8_t> data = Bytes(10, false);
  TMemoryStream stream;
  SendStreamPackets(s, number, info, Fill(stream, data));  // option off: no GUID
  s.GUIDOption = true;
  SendStreamPackets(s, number, info, Fill(stream, data));
  const PacketHeader off = ReadPacketHeader(receiver.Receive());
  const PacketHeader on = ReadPacketHeader(receiver.Receive());
  EXPECT_EQ(off.flags, 0x0001);
  EXPECT_EQ(off.length, 19u);
  // The GUID adds its own bit, 0x0100, and 16 bytes to the header: 19 + 16 = 35.
  EXPECT_EQ(on.flags, 0x0101);
  EXPECT_EQ(on.length, 35u);
  SockClose(socket);
}

TEST(StreamPackets, FailedSendOrTooSmallPacketsReportFailure) {
  TVsPacketSender s;
  s.Socket = SockCreate(WS_AF_INET, WS_SOCK_STREAM, 0);  // never connected
  s.Params.PacketSize = 1000;
  TVsInfo info;
  std::uint16_t number = 0;
  TMemoryStream stream;
  EXPECT_EQ(SendStreamPackets(s, number, info, Fill(stream, Bytes(100, false))), -1);
  // A failed send uses up no packet number.
  EXPECT_EQ(number, 0);
  s.Params.PacketSize = 29;  // 19 header + 10 chunk framing: no room for data
  s.CompressionKind = 1;
  EXPECT_EQ(SendStreamPackets(s, number, info, Fill(stream, Bytes(100, false))), -1);
  SockClose(s.Socket);
}

TEST(RegionFrames, EmptyFrameAndItsCheck) {
  TMemoryStream frame;
  WriteRegionFrameStart(frame, 640, 480, 1234, 40, 7);
  WriteRegionFrameEnd(frame);
  std::uint32_t size = 0;
  const std::uint32_t crc = WriteFrameCheck(frame, 4, size);
  // With no records the frame is 25 bytes of start plus the 4-byte end mark.
  EXPECT_EQ(size, 29u);
  ASSERT_EQ(frame.Size(), 29);
  const std::uint8_t* m = frame.Memory();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), 4), "DMIB");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + 25), 4), "DMIE");
  EXPECT_EQ(m[12] | m[13] << 8, 640);
  EXPECT_EQ(m[24], 7);
  std::vector<std::uint8_t> zeroed(m, m + 29);
  // The check covers the whole frame with the eight bytes from offset 4 taken as zero, since those
  // are filled in by the check itself.
  std::memset(&zeroed[4], 0, 8);
  EXPECT_EQ(crc, static_cast<std::uint32_t>(crc32(0, zeroed.data(), 29)));
  EXPECT_TRUE(RegionFrameCheckValid(m, 29));
  zeroed.assign(m, m + 29);
  // Byte 20 lies outside the zeroed bytes, so changing one bit of it has to break the check.
  zeroed[20] ^= 1;
  EXPECT_FALSE(RegionFrameCheckValid(zeroed.data(), 29));
}

TEST(RegionFrames, DifferencePictures) {
  TVsMBitmap ref(3, 1), now(3, 1), diff;
  ref.ScanLine(0)[0] = 0xFF646464u;  // unchanged: d = 127, comes back one less
  now.ScanLine(0)[0] = 0xFF646464u;
  ref.ScanLine(0)[1] = 0xFF000000u;  // 0 -> 255: d = 255
  now.ScanLine(0)[1] = 0xFFFFFFFFu;
  ref.ScanLine(0)[2] = 0xFFC8C8C8u;
  now.ScanLine(0)[2] = 0xFF0A0A0Au;
  // Each channel becomes (now - ref + 255) / 2, which squeezes differences from -255 to 255 into
  // one byte. Equal values give 127, the remainder being dropped.
  MakeDifferencePicture(now, ref, TRect{0, 0, 3, 1}, diff);
  EXPECT_EQ(diff.Pixel(0, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(diff.Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(diff.Pixel(2, 0), 0xFF202020u);  // (10 - 200 + 255) / 2 = 32
  TVsMBitmap target = ref;
  target.ScanLine(0)[1] = 0xFFC8C8C8u;  // d = 255 on 200 gives 255
  // The way back is ref + 2 * d - 255, limited to 0..255. For the first pixel that is 100 + 254 -
  // 255 = 99, for the second 455, cut to 255, and for the third 200 + 64 - 255 = 9, where the
  // original was 10.
  ApplyDifferencePicture(diff, target, 0, 0);
  EXPECT_EQ(target.Pixel(0, 0), 0xFF636363u);
  EXPECT_EQ(target.Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target.Pixel(2, 0), 0xFF090909u);
}

TVsMBitmap Solid(int w, int h, std::uint32_t pixel) {
  TVsMBitmap b(w, h);
  b.Fill(0);
  for (std::size_t i = 0; i < b.GetPixelCount(); ++i) b.Pixels()[i] = pixel;
  return b;
}

// A frame with one record per encoding; Broken rewrites the bytes of the last record.
struct FrameBuilder {
  TMemoryStream frame;
  TWavelet codec;
  TVsImageWrapper wrapper;
  FrameBuilder(int w, int h) { WriteRegionFrameStart(frame, w, h, 0, 0, 0); }
  // The length of the data is unknown until it has been encoded, so the header goes out first, its
  // length field's position is kept, and the field is patched at the end.
  void Add(const TRect& r, int encoding, const TVsMBitmap& picture, bool difference = false) {
    const std::int64_t at = WriteRegionRecordHeader(frame, r, encoding, difference);
    const std::int64_t start = frame.Position();
    // Encoding 1 goes through the image wrapper, 2 through the wavelet codec and 3 is a plain
    // bitmap file. Any other number writes no data.
    if (encoding == 1) {
      TVsMBitmap copy = picture;
      wrapper.Encode(frame, copy.GetBitmap(), 95);
    } else if (encoding == 2) {
      codec.LoadBitmap(picture);
      codec.ResetCodingParameters();
      codec.SetQuality(100);
      codec.EncodeToStream(frame);
    } else if (encoding == 3) {
      TVsMBitmap copy = picture;
      copy.GetBitmap()->SaveToStream(frame);
    }
    PatchLength(frame, at, static_cast<std::uint32_t>(frame.Position() - start));
  }
  void End() { WriteRegionFrameEnd(frame); }
};

// Compares the three colour channels one by one and ignores alpha. The tolerance is the largest
// difference allowed in a channel, for encodings that don't give back exact colours.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(static_cast<int>((a >> (8 * c)) & 255) - static_cast<int>((b >> (8 * c)) & 255)) > tolerance)
      return false;
  return true;
}

TEST(RegionFrames, RecordsOfEveryEncodingAreDrawn) {
  FrameBuilder f(64, 48);
  f.Add(TRect{0, 0, 16, 16}, 1, Solid(16, 16, 0xFFFF0000u));
  f.Add(TRect{20, 0, 36, 16}, 2, Solid(16, 16, 0xFF00FF00u));
  f.Add(TRect{40, 0, 56, 16}, 3, Solid(16, 16, 0xFF0000FFu));
  // The difference value 127 stands for no change, so the grey of the target should come through,
  // less the one lost to halving.
  f.Add(TRect{0, 20, 16, 36}, 3, Solid(16, 16, 0xFF7F7F7Fu), true);  // unchanged by difference
  f.End();
  TVsMBitmap target = Solid(64, 48, 0xFF404040u);
  TWavelet codec;
  TVsImageWrapper wrapper;
  // The result is the number of records drawn.
  EXPECT_EQ(ApplyRegionFrame(kRegionFrameFixed, f.frame, f.frame.Size(), target, codec, wrapper, 1), 4);
  EXPECT_TRUE(Near(target.Pixel(8, 8), 0xFFFF0000u, 4));
  EXPECT_TRUE(Near(target.Pixel(28, 8), 0xFF00FF00u, 2));
  EXPECT_EQ(target.Pixel(48, 8) & 0xFFFFFF, 0x0000FFu);
  // 0x40 is 64, and 64 + 254 - 255 = 63, or 0x3F.
  EXPECT_EQ(target.Pixel(8, 28), 0xFF3F3F3Fu);  // one less than the reference
  // This pixel lies outside the four rectangles and keeps the background.
  EXPECT_EQ(target.Pixel(60, 40), 0xFF404040u);
}

TEST(RegionFrames, BrokenRecordsLeaveThePictureAsItWas) {
  const TVsMBitmap red = Solid(16, 16, 0xFFFF0000u);
  // Each frame opens with a valid red record, so a reader that draws as it goes would have changed
  // the picture before it met the bad one.
  auto build = [&](auto&& lastRecord) {
    auto f = std::make_unique<FrameBuilder>(64, 48);
    f->Add(TRect{0, 0, 16, 16}, 3, red);  // a good record first
    lastRecord(*f);
    f->End();
    return f;
  };
  const struct {
    const char* name;
    std::function<void(FrameBuilder&)> record;
  } cases[] = {
      {"data length 0", [](FrameBuilder& f) { WriteRegionRecordHeader(f.frame, TRect{0, 0, 4, 4}, 1, false); }},
      {"data past the end",
       [](FrameBuilder& f) { PatchLength(f.frame, WriteRegionRecordHeader(f.frame, TRect{0, 0, 4, 4}, 1, false), 999); }},
      {"rectangle outside the picture", [&](FrameBuilder& f) { f.Add(TRect{56, 40, 72, 56}, 3, red); }},
      {"data that does not decode",
       [](FrameBuilder& f) {
         // The length is right and the data starts like a wavelet picture, so the failure has to
         // come from the decoder and not from the bounds checks.
         const std::int64_t at = WriteRegionRecordHeader(f.frame, TRect{0, 0, 4, 4}, 2, false);
         f.frame.WriteBuffer("HWLjunkjunk", 11);
         PatchLength(f.frame, at, 11);
       }},
      {"picture of another size than the record", [&](FrameBuilder& f) { f.Add(TRect{0, 0, 8, 8}, 3, red); }},
      {"cut short", [](FrameBuilder& f) { f.frame.WriteBuffer("\x01\x00\x02", 3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = build(c.record);
    TVsMBitmap target = Solid(64, 48, 0xFF404040u);
    TWavelet codec;
    TVsImageWrapper wrapper;
    // Leaving out the 4-byte end mark makes the data stop three bytes into a record header.
    const std::int64_t end = std::string(c.name) == "cut short" ? f->frame.Size() - 4 : f->frame.Size();
    EXPECT_EQ(ApplyRegionFrame(kRegionFrameFixed, f->frame, end, target, codec, wrapper, 1), -1);
    // After a failure the stream is back at its start.
    EXPECT_EQ(f->frame.Position(), 0);
    // This point lies inside the valid first record: still grey, it shows that not even the good
    // part was drawn.
    EXPECT_EQ(target.Pixel(8, 8), 0xFF404040u);
  }
}

}  // namespace
