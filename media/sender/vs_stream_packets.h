// The bytes the stream sender puts on the wire. All integers little-endian.
//
// A data stream goes out in packets: each starts with the "mdBD" header (vs_identity.h builds it;
// TCP and HTTP carry one header for the whole stream, UDP one per packet). Data may be deflated
// (zlib stream format, level 9) chunk by chunk, each chunk framed as "mcBD", signed 16-bit length
// N, N deflated bytes (or -N raw bytes when deflate does not shrink the chunk), "mcED"; or, on
// TCP and HTTP, as one whole stream. An idle TCP or HTTP connection gets "CON_NULL".
//
// Picture payloads: a whole picture ("JGB"/"HWB"/"BMB"/"PNB" | length D | time | interval |
// D bytes | D | "JGE"/"HWE"/"BME"/"PNE") or a region frame:
//
//   "DMIB" | CRC-32 | frame size | width, height (16-bit) | time | interval | sequence (8-bit)
//   | records: x, y, width, height (16-bit), encoding (8-bit: 1 JPEG, 2 wavelet, 3 BMP, 4 PNG),
//     difference flag (16-bit), data length (32-bit), data | "DMIE"
//
// The CRC covers the whole frame with the CRC and size fields zero.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_identity.h"
#include "media/core/vs_messages.h"
#include "media/http/vs_sockets.h"

class TStream;
class TMemoryStream;
class TWavelet;
class TVsImageWrapper;

enum TVsProtocolEx { vspeTCP, vspeUDP, vspeHTTP, vspeUDPMulticast };

// Data types of a stream (one per stream).
inline constexpr int vsdtPicture = 1;
inline constexpr int vsdtFormatData = 2;
inline constexpr int vsdtOtherData = 4;
inline constexpr int vsdtItems = 8;
inline constexpr int vsdtFile = 16;
// 0..4 for the data types above, for settings kept per type.
inline int DataTypeSlot(int DataType) {
  switch (DataType) {
    case vsdtPicture: return 0;
    case vsdtFormatData: return 1;
    case vsdtOtherData: return 2;
    case vsdtItems: return 3;
    default: return 4;
  }
}

// Per data type: packet size in bytes (0 asks the socket) and a pause in ms after each send call.
struct TVsSendParam {
  int PacketSize = 0;
  int Pause = 0;
};

inline constexpr char kKeepAlive[] = "CON_NULL";
inline constexpr int kRegionFrameFixed = 25;   // "DMIB" up to the sequence byte
inline constexpr int kRegionRecordHeader = 15;
inline constexpr int kPayloadFrame = 18;       // marks, length twice, time and interval

// Packet callback: data, sender id, sender, first and second address GUID, socket, info, type.
using TVsPacketCallback = std::function<void(TVsSocket Socket, const TVsInfo& Info, int DataType)>;

// What one SendStreamPackets call needs besides the data.
struct TVsPacketSender {
  TVsSocket Socket = VS_NO_SOCKET;
  TVsSockAddr Address;                  // UDP receiver
  TVsProtocolEx ConnectionKind = vspeTCP;
  int CompressionKind = 0;              // 0 none, 1 per chunk, 2 whole stream (TCP, HTTP)
  int DataType = vsdtPicture;
  TVsSendParam Params;                  // packet size must be resolved (> 0)
  bool GUIDOption = false;
  TGUID SenderGUID, FirstAddressGUID, SecondAddressGUID;
  int UDPPause = 0;
  TStream* LogStream = nullptr;         // bytes sent are appended
  TVsTargetKey NotifyWindow = 0;
  bool Statistics = false;
  TVsPacketCallback PacketSent;
  std::function<bool()> Terminated;
};

// Sends the stream's bytes from its position to the end (at most Count of them when Count is not
// negative); file packets tell their place in the whole stream. Returns the bytes sent (headers
// and framing included), or -1 after a failed send (1027 posted with the data type).
std::int64_t SendStreamPackets(TVsPacketSender& Sender, std::uint16_t& PacketNumber, TVsInfo& Info,
                               TStream& Data, std::int64_t Count = -1);

// One chunk framed for chunk compression (deflated, or raw with a negative length).
void FrameChunk(const std::uint8_t* Data, std::size_t Length, std::vector<std::uint8_t>& Out);

// Whole-picture payload around Data. Marks: "JG", "HW", "BM", "PN".
void WritePicturePayload(TMemoryStream& Out, const char* Mark, std::uint32_t Time, std::uint32_t Interval,
                         const std::uint8_t* Data, std::size_t Length);
// Start of a region frame (CRC and size zero).
void WriteRegionFrameStart(TMemoryStream& Out, int Width, int Height, std::uint32_t Time, std::uint32_t Interval,
                           std::uint8_t Sequence);
// A record header with data length 0; returns the offset of its length field.
std::int64_t WriteRegionRecordHeader(TMemoryStream& Out, const TRect& R, int Encoding, bool Difference);
void PatchLength(TMemoryStream& Out, std::int64_t Offset, std::uint32_t Length);
void WriteRegionFrameEnd(TMemoryStream& Out);
// Fills the check and frame-size fields (at Offset, check first); returns the CRC.
std::uint32_t WriteFrameCheck(TMemoryStream& Frame, std::int64_t Offset, std::uint32_t& FrameSize);
// Whether the check and size fields of a whole frame match its bytes.
bool RegionFrameCheckValid(const std::uint8_t* Frame, std::size_t Length);

// Difference of New against Reference, per colour byte (new - reference + 255) / 2, alpha 255;
// and its application: reference + 2d - 255, clamped.
void MakeDifferencePicture(const TVsMCustomBitmap& New, const TVsMCustomBitmap& Reference, const TRect& R,
                           TVsMCustomBitmap& Out);
void ApplyDifferencePicture(const TVsMCustomBitmap& Difference, TVsMCustomBitmap& Target, int X, int Y);

// Draws the region records of a frame (from Start, just after the fixed fields, up to End) into
// Target. The frame is applied whole or not at all: a record that is cut short, has no data,
// lies outside the picture or does not decode makes the result -1 with Target unchanged and the
// stream at 0. Otherwise the number of records and the stream after the last one read.
int ApplyRegionFrame(std::int64_t Start, TMemoryStream& Frame, std::int64_t End, TVsMCustomBitmap& Target,
                     TWavelet& Codec, TVsImageWrapper& Wrapper, int SendMode);
