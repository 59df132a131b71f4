/*
 * Turns stream data into the bytes that are sent and, for region frames, back into a picture.
 * SendStreamPackets reads the data, compresses it if asked, cuts it into pieces that fit the
 * packet size and sends them in order. A region frame is built in a fixed order: start, records
 * whose lengths are patched in afterwards, end mark, and last the check over the whole.
 * ApplyRegionFrame reads such a frame and draws it, which lets the sender keep its own copy of the
 * picture the receiver shows.
 */
#include "media/sender/vs_stream_packets.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "media/codec/vs_wavelet.h"
#include "media/core/vs_image_wrapper.h"
#include "media/core/vs_runtime.h"
#include "media/core/vs_threads.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"

namespace {

void PauseMs(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

// Puts the lowest byte first whatever the machine's own order: 0x1234 in two bytes gives 34 12.
// Bits of V beyond the given bytes are dropped.
void PutLE(std::uint8_t* P, std::uint64_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) P[i] = static_cast<std::uint8_t>(V >> (8 * i));
}

std::uint64_t GetLE(const std::uint8_t* P, int Bytes) {
  std::uint64_t v = 0;
  // Widened before the shift: as a plain int, a fourth byte of 0x80 or more would spread its sign
  // into the upper half.
  for (int i = 0; i < Bytes; ++i) v |= static_cast<std::uint64_t>(P[i]) << (8 * i);
  return v;
}

void WriteLE(TMemoryStream& Out, std::uint64_t V, int Bytes) {
  // Bytes must not exceed 8, the size of this buffer.
  std::uint8_t b[8];
  PutLE(b, V, Bytes);
  Out.WriteBuffer(b, Bytes);
}

// Deflate at level 9 in zlib's stream format; false when the result is not shorter.
bool Deflate(const std::uint8_t* Data, std::size_t Length, std::vector<std::uint8_t>& Out) {
  // compressBound gives the worst case, so the output has room enough; compress2 then puts the
  // true length in size.
  uLongf size = compressBound(static_cast<uLong>(Length));
  Out.resize(size);
  if (compress2(Out.data(), &size, Data, static_cast<uLong>(Length), 9) != Z_OK) return false;
  Out.resize(size);
  // Equal length counts as no gain, and neither does empty input, whose zlib stream is longer than
  // nothing. Callers then use the plain data and ignore Out.
  return size < Length;
}

// Up to six send calls for one buffer; false on an error or when six do not suffice.
bool SendBuffer(TVsPacketSender& S, const std::uint8_t* Data, std::size_t Length) {
  std::size_t done = 0;
  for (int call = 0; call < 6 && done < Length; ++call) {
    int sent = -1;
    // The limit of 1 << 30 keeps the length within an int.
    const int chunk = static_cast<int>(std::min<std::size_t>(Length - done, 1 << 30));
    if (S.ConnectionKind == vspeUDP)
      sent = SockSendTo(S.Socket, Data + done, chunk, 0, &S.Address, sizeof(S.Address));
    else
      sent = SockSend(S.Socket, Data + done, chunk, 0);
    // Only a negative result is an error here; a send of 0 bytes just uses up one of the six
    // calls.
    if (sent < 0) return false;
    done += static_cast<std::size_t>(sent);
    if (S.Params.Pause > 0) PauseMs(S.Params.Pause);
  }
  return done == Length;
}

}  // namespace

// Appends one chunk to Out: "mcBD", a signed 16-bit length, the body, "mcED". The sign tells how
// the body is stored: 300 bytes deflated to 120 give 120, while 300 bytes that do not shrink go
// plain with -300.
void FrameChunk(const std::uint8_t* Data, std::size_t Length, std::vector<std::uint8_t>& Out) {
  std::vector<std::uint8_t> packed;
  const bool shrunk = Length > 0 && Deflate(Data, Length, packed);
  const std::uint8_t* body = shrunk ? packed.data() : Data;
  const std::size_t size = shrunk ? packed.size() : Length;
  const std::int16_t n = static_cast<std::int16_t>(shrunk ? static_cast<int>(size) : -static_cast<int>(size));
  const std::size_t at = Out.size();
  // The 10 extra bytes are two marks of 4 and the length of 2; SendStreamPackets reserves the same
  // number as its framing.
  Out.resize(at + size + 10);
  std::memcpy(&Out[at], "mcBD", 4);
  PutLE(&Out[at + 4], static_cast<std::uint16_t>(n), 2);
  if (size > 0) std::memcpy(&Out[at + 6], body, size);
  std::memcpy(&Out[at + 6 + size], "mcED", 4);
}

std::int64_t SendStreamPackets(TVsPacketSender& S, std::uint16_t& PacketNumber, TVsInfo& Info, TStream& Data,
                               std::int64_t Count) {
  const std::int64_t start = Data.Position();
  std::int64_t available = std::max<std::int64_t>(Data.Size() - start, 0);
  if (Count >= 0) available = std::min(available, Count);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(available));
  if (!data.empty()) Data.ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  const bool udp = S.ConnectionKind == vspeUDP;
  int kind = S.CompressionKind;
  // TCP and HTTP use chunks for kind 1 only, as kind 2 deflates the data as a whole. UDP uses
  // chunks for every kind but 0, so each datagram can be unpacked without the others.
  const bool chunked = (udp && kind != 0) || (!udp && kind == 1);
  if (!udp && kind == 2) {
    std::vector<std::uint8_t> packed;
    // Data that does not shrink goes plain, and kind falls to 0 so that the header describes what
    // is really sent.
    if (Deflate(data.data(), data.size(), packed)) data.swap(packed);
    else kind = 0;
  }
  const std::int64_t packetSize = S.Params.PacketSize;
  // The header's length does not depend on the values it carries.
  std::vector<std::uint8_t> header(128 + 2 * Info.File.Name.size());
  // A trial build with zeros for the changing values; only its length is used, to work out the
  // room for data.
  const std::size_t headerLength =
      BuildPacketHeader(header.data(), 0, packetSize, S.DataType, udp ? 1 : 0, S.GUIDOption, Info,
                        S.SecondAddressGUID, S.FirstAddressGUID, S.SenderGUID, 0, 0, kind);
  // A deflated body is used only when shorter than its input, so a chunk takes at most its raw
  // size plus these 10 bytes and the packet size holds.
  const std::int64_t framing = chunked ? 10 : 0;
  auto fail = [&]() -> std::int64_t {
    PostValueMessage(S.NotifyWindow, static_cast<std::uint16_t>(S.DataType));
    return -1;
  };
  // A packet must hold its header, the chunk framing and at least one byte of data.
  if (packetSize < static_cast<std::int64_t>(headerLength) + framing + 1) return fail();

  // Buffers: TCP and HTTP put the header in the first one only, UDP in every one.
  std::vector<std::vector<std::uint8_t>> pieces;
  // Where each piece starts in the data before framing, which the sizes of deflated pieces no
  // longer tell.
  std::vector<std::size_t> rawOffsets;
  std::size_t pos = 0;
  // Runs at least once, so empty data still sends a header.
  do {
    // With a packet size of 1000, a header of 100 and chunks, the first piece takes 890 bytes.
    // Later ones take 990 over TCP and 890 over UDP, where the header comes again.
    const std::int64_t room = packetSize - ((udp || pieces.empty()) ? headerLength : 0) - framing;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(room, data.size() - pos));
    std::vector<std::uint8_t> piece;
    if (chunked) FrameChunk(data.data() + pos, n, piece);
    else piece.assign(data.begin() + pos, data.begin() + pos + n);
    rawOffsets.push_back(pos);
    pieces.push_back(std::move(piece));
    pos += n;
  } while (pos < data.size());
  // The bytes that follow the header over TCP and HTTP, chunk framing included.
  std::int64_t whole = 0;
  for (const auto& p : pieces) whole += static_cast<std::int64_t>(p.size());

  std::int64_t total = 0;
  std::vector<std::uint8_t> buffer;
  buffer.reserve(static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(data.size()) + 300, packetSize)));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A stop takes effect between packets and is no failure: the bytes sent so far are returned.
    if (S.Terminated && S.Terminated()) break;
    buffer.clear();
    if (udp || i == 0) {
      if (S.DataType == vsdtFile) {
        // Where this packet's data lies in the file, and the file's size.
        Info.File.Position = start + static_cast<std::int64_t>(rawOffsets[i]);
        Info.File.Size = Data.Size();
      }
      // UDP gives the raw bytes from this packet to the end: 2000 bytes cut at 0, 890 and 1780
      // give 2000, 1110 and 220. TCP and HTTP give the whole framed length in their single header.
      const std::int64_t remaining = udp ? static_cast<std::int64_t>(data.size() - rawOffsets[i]) : whole;
      // Gives the builder its full working room, then cuts the buffer to the length it returns, so
      // the piece follows the header directly.
      buffer.resize(header.size());
      buffer.resize(BuildPacketHeader(buffer.data(), 0, packetSize, S.DataType, udp ? 1 : 0, S.GUIDOption, Info,
                                      S.SecondAddressGUID, S.FirstAddressGUID, S.SenderGUID, remaining, PacketNumber,
                                      kind));
    }
    buffer.insert(buffer.end(), pieces[i].begin(), pieces[i].end());
    // Only a send that ran to its end sets this; whatever else happens leaves it false and leads
    // to fail().
    bool ok = false;
    VsSwallow("stream packet send", [&] { ok = SendBuffer(S, buffer.data(), buffer.size()); });
    if (!ok) return fail();
    total += static_cast<std::int64_t>(buffer.size());
    if (S.LogStream != nullptr) S.LogStream->WriteBuffer(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (S.PacketSent) S.PacketSent(S.Socket, Info, S.DataType);
    if (udp && S.UDPPause > 0) PauseMs(S.UDPPause);
    // Counts buffers, not headers: a TCP stream of three buffers that starts at 65535 leaves the
    // number at 2.
    PacketNumber = static_cast<std::uint16_t>(PacketNumber + 1);
  }
  if (S.Statistics) PostTextMessage(S.NotifyWindow, GUIDToStr(S.FirstAddressGUID), static_cast<std::uint32_t>(total));
  return total;
}

void WritePicturePayload(TMemoryStream& Out, const char* Mark, std::uint32_t Time, std::uint32_t Interval,
                         const std::uint8_t* Data, std::size_t Length) {
  // Exactly three bytes of each are written, so Mark must have two characters. The length stands
  // before and behind the data: 100 bytes of data make 15 + 100 + 7 = 122.
  const std::string begin = std::string(Mark) + "B", end = std::string(Mark) + "E";
  Out.WriteBuffer(begin.data(), 3);
  WriteLE(Out, Length, 4);
  WriteLE(Out, Time, 4);
  WriteLE(Out, Interval, 4);
  if (Length > 0) Out.WriteBuffer(Data, static_cast<std::int64_t>(Length));
  WriteLE(Out, Length, 4);
  Out.WriteBuffer(end.data(), 3);
}

void WriteRegionFrameStart(TMemoryStream& Out, int Width, int Height, std::uint32_t Time, std::uint32_t Interval,
                           std::uint8_t Sequence) {
  Out.WriteBuffer("DMIB", 4);
  // Places for the check and the frame size. They must stay 0 until WriteFrameCheck, because the
  // checksum is taken over them as zeros.
  WriteLE(Out, 0, 4);
  WriteLE(Out, 0, 4);
  WriteLE(Out, static_cast<std::uint16_t>(Width), 2);
  WriteLE(Out, static_cast<std::uint16_t>(Height), 2);
  WriteLE(Out, Time, 4);
  WriteLE(Out, Interval, 4);
  WriteLE(Out, Sequence, 1);
}

std::int64_t WriteRegionRecordHeader(TMemoryStream& Out, const TRect& R, int Encoding, bool Difference) {
  WriteLE(Out, static_cast<std::uint16_t>(R.Left), 2);
  WriteLE(Out, static_cast<std::uint16_t>(R.Top), 2);
  WriteLE(Out, static_cast<std::uint16_t>(R.Right - R.Left), 2);
  WriteLE(Out, static_cast<std::uint16_t>(R.Bottom - R.Top), 2);
  WriteLE(Out, static_cast<std::uint8_t>(Encoding), 1);
  WriteLE(Out, Difference ? 1 : 0, 2);
  // The length field lies 11 bytes into the record. Its offset is returned so that PatchLength can
  // fill it once the encoded size is known.
  const std::int64_t at = Out.Position();
  WriteLE(Out, 0, 4);
  return at;
}

void PatchLength(TMemoryStream& Out, std::int64_t Offset, std::uint32_t Length) {
  const std::int64_t back = Out.Position();
  Out.SetPosition(Offset);
  WriteLE(Out, Length, 4);
  // Without going back, the next write would land on the data of the record just finished.
  Out.SetPosition(back);
}

void WriteRegionFrameEnd(TMemoryStream& Out) { Out.WriteBuffer("DMIE", 4); }

// Has to come last, after the end mark, with the eight bytes at Offset still 0; a later change to
// the frame makes RegionFrameCheckValid fail.
std::uint32_t WriteFrameCheck(TMemoryStream& Frame, std::int64_t Offset, std::uint32_t& FrameSize) {
  FrameSize = static_cast<std::uint32_t>(Frame.Size());
  const std::uint32_t crc = CRC32(Frame.Memory(), static_cast<std::size_t>(Frame.Size()));
  const std::int64_t back = Frame.Position();
  Frame.SetPosition(Offset);
  WriteLE(Frame, crc, 4);
  WriteLE(Frame, FrameSize, 4);
  Frame.SetPosition(back);
  return crc;
}

bool RegionFrameCheckValid(const std::uint8_t* Frame, std::size_t Length) {
  if (Length < kRegionFrameFixed + 4 || std::memcmp(Frame, "DMIB", 4) != 0) return false;
  if (GetLE(Frame + 8, 4) != Length) return false;
  std::vector<std::uint8_t> copy(Frame, Frame + Length);
  // The sum was taken with check and size at 0, so both are cleared again, in a copy because the
  // frame itself must not change.
  std::memset(copy.data() + 4, 0, 8);
  return CRC32(copy.data(), copy.size()) == GetLE(Frame + 4, 4);
}

void MakeDifferencePicture(const TVsMCustomBitmap& New, const TVsMCustomBitmap& Reference, const TRect& R,
                           TVsMCustomBitmap& Out) {
  const int w = R.Right - R.Left, h = R.Bottom - R.Top;
  Out.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* n = New.ScanLine(R.Top + y) + R.Left;
    const std::uint32_t* f = Reference.ScanLine(R.Top + y) + R.Left;
    std::uint32_t* o = Out.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        // Half the difference, moved up so that it fits a byte: equal bytes give 127, 200 against
        // 100 gives 177, 0 against 255 gives 0 and 255 against 0 gives 255. The halving loses the
        // lowest bit.
        const int d = (static_cast<int>((n[x] >> (8 * c)) & 255) - static_cast<int>((f[x] >> (8 * c)) & 255) + 255) / 2;
        p |= static_cast<std::uint32_t>(d) << (8 * c);
      }
      o[x] = p;
    }
  }
  Out.MarkPixelsChanged();
}

void ApplyDifferencePicture(const TVsMCustomBitmap& Difference, TVsMCustomBitmap& Target, int X, int Y) {
  // Cuts off what would reach beyond the right or lower edge of the target.
  const int w = std::min(Difference.Width(), Target.Width() - X), h = std::min(Difference.Height(), Target.Height() - Y);
  if (X < 0 || Y < 0) return;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* d = Difference.ScanLine(y);
    std::uint32_t* t = Target.ScanLine(Y + y) + X;
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        // Reverses the halving: 100 with a stored 177 gives 100 + 354 - 255 = 199 where the new
        // byte was 200. Even differences come back one too low, odd ones exactly. The sender
        // applies its own frames in the same way, so its reference holds the same deviation.
        const int v = static_cast<int>((t[x] >> (8 * c)) & 255) + 2 * static_cast<int>((d[x] >> (8 * c)) & 255) - 255;
        // An unchanged byte of 0 works out at -1 and must stay 0.
        p |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
      }
      t[x] = p;
    }
  }
  Target.MarkPixelsChanged();
}

namespace {

struct DecodedRecord {
  int x, y, w, h;
  bool difference;
  std::unique_ptr<TVsMBitmap> picture;  // nullptr: nothing to draw (PNG)
};

// The picture of one record's data; nullptr when it does not decode to the record's size.
bool DecodeRecordData(int Encoding, const std::uint8_t* Data, std::size_t Length, int W, int H, TWavelet& Codec,
                      TVsImageWrapper& Wrapper, std::unique_ptr<TVsMBitmap>& Out) {
  TMemoryStream s;
  s.WriteBuffer(Data, static_cast<std::int64_t>(Length));
  s.SetPosition(0);
  auto picture = std::make_unique<TVsMBitmap>();
  bool ok = false;
  switch (Encoding) {
    case 1:
      ok = Wrapper.Decode(s, static_cast<std::int64_t>(Length), picture.get());
      break;
    case 2:
      ok = Codec.DecodeFromStream(s);
      // A copy, because the codec is used again for the next record of the frame.
      if (ok) picture->CopyFrom(Codec.GetBitmap());
      break;
    case 3:
      VsSwallow("region bitmap decode", [&] {
        TBitmap bitmap;
        bitmap.LoadFromBytes(std::vector<std::uint8_t>(Data, Data + Length));
        picture = std::make_unique<TVsMBitmap>(bitmap);
        ok = true;
      });
      break;
    case 4:
      // This encoding is accepted without being decoded: the record counts, but nothing is drawn
      // and its size is not compared.
      Out.reset();
      return true;
    default:
      return false;
  }
  // A picture of another size would not fit the record's rectangle, so the whole frame is refused.
  if (!ok || picture->Width() != W || picture->Height() != H) return false;
  Out = std::move(picture);
  return true;
}

}  // namespace

int ApplyRegionFrame(std::int64_t Start, TMemoryStream& Frame, std::int64_t End, TVsMCustomBitmap& Target,
                     TWavelet& Codec, TVsImageWrapper& Wrapper, int /*SendMode*/) {
  const std::uint8_t* m = Frame.Memory();
  const std::int64_t end = std::min<std::int64_t>(End, Frame.Size());
  std::int64_t p = std::max<std::int64_t>(Start, 0);
  // Everything is decoded before anything is drawn, so a broken record leaves Target as it was.
  std::vector<DecodedRecord> records;
  auto broken = [&] {
    Frame.SetPosition(0);
    return -1;
  };
  while (p < end) {
    // The mark ends the records, but reaching the end of the range without one is accepted too.
    if (end - p >= 4 && std::memcmp(m + p, "DMIE", 4) == 0) break;
    if (p + kRegionRecordHeader > end) return broken();
    const std::uint8_t* r = m + p;
    DecodedRecord rec;
    rec.x = static_cast<int>(GetLE(r, 2));
    rec.y = static_cast<int>(GetLE(r + 2, 2));
    rec.w = static_cast<int>(GetLE(r + 4, 2));
    rec.h = static_cast<int>(GetLE(r + 6, 2));
    const int encoding = r[8];
    rec.difference = GetLE(r + 9, 2) != 0;
    const std::int64_t length = static_cast<std::int64_t>(GetLE(r + 11, 4));
    p += kRegionRecordHeader;
    // Empty data is refused for every encoding, and the length must lie within what is left of the
    // range.
    if (length == 0 || length > end - p) return broken();
    // The sides and offsets come from 16-bit fields, so the sums stay within an int.
    if (rec.w == 0 || rec.h == 0 || rec.x + rec.w > Target.Width() || rec.y + rec.h > Target.Height())
      return broken();
    if (!DecodeRecordData(encoding, m + p, static_cast<std::size_t>(length), rec.w, rec.h, Codec, Wrapper,
                          rec.picture))
      return broken();
    p += length;
    records.push_back(std::move(rec));
  }
  // Drawn in the order of the frame, so where areas overlap a later record builds on the earlier
  // one.
  for (DecodedRecord& rec : records) {
    if (!rec.picture) continue;
    if (rec.difference) ApplyDifferencePicture(*rec.picture, Target, rec.x, rec.y);
    else Target.CopyRect(Bounds(rec.x, rec.y, rec.w, rec.h), *rec.picture, rec.picture->GetBounds());
  }
  Frame.SetPosition(std::min(p, Frame.Size()));
  // Counts the records that were accepted but not drawn as well. 0 means a frame without records,
  // which SendRegions treats like a failure for a key frame.
  return static_cast<int>(records.size());
}
