/*
 * Compares, prints and parses GUIDs, computes checksums, and assembles the text request and binary
 * packet header of a stream. The header is written by PutLE and PutGUID, which advance a shared
 * write pointer, so the order of the calls is the wire layout. The only state kept between calls
 * is the checksum table, built on first use.
 */
#include "media/core/vs_identity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/core/vs_addresses.h"

namespace {

// Shifting out the lowest byte first makes the result independent of the machine's byte order:
// 0x1234 in two bytes is written 34 12. P is a reference and ends just after the value; the caller
// provides the room.
void PutLE(std::uint8_t*& P, std::uint64_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) *P++ = std::uint8_t(Value >> (8 * i));
}

// Takes 16 bytes. The first three fields are little-endian while D4 is copied in order, so the
// bytes differ from the reading order of GUIDToStr.
void PutGUID(std::uint8_t*& P, const TGUID& G) {
  PutLE(P, G.D1, 4);
  PutLE(P, G.D2, 2);
  PutLE(P, G.D3, 2);
  std::memcpy(P, G.D4, 8);
  P += 8;
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The colon counts as a separator too, so "C:a.txt" gives "a.txt". A path that ends in a separator
// gives an empty name.
std::u16string FileNameOnly(const std::u16string& Path) {
  auto p = Path.find_last_of(u"\\/:");
  return p == std::u16string::npos ? Path : Path.substr(p + 1);
}

}  // namespace

bool IsNullGUID(const TGUID& G) { return SameGUID(G, TGUID{}); }

bool SameGUID(const TGUID& A, const TGUID& B) {
  return A.D1 == B.D1 && A.D2 == B.D2 && A.D3 == B.D3 && std::memcmp(A.D4, B.D4, 8) == 0;
}

std::string GUIDToStr(const TGUID& G) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(G.D1), G.D2, G.D3, G.D4[0], G.D4[1], G.D4[2], G.D4[3],
                G.D4[4], G.D4[5], G.D4[6], G.D4[7]);
  return text;
}

void StrToGUIDOrNull(std::string_view Text, TGUID& G) {
  if (Text.empty()) {
    G = TGUID{};
    return;
  }
  static const char* kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  // The whole text is checked against the shape before G is written, so a malformed text leaves G
  // unchanged. It also means the digit reader below never meets the -1 of HexValue. Lower-case
  // digits are accepted.
  bool ok = Text.size() == 38;
  for (std::size_t i = 0; ok && i < 38; ++i) {
    ok = kShape[i] == 'X' ? HexValue(Text[i]) >= 0 : Text[i] == kShape[i];
  }
  if (!ok) throw EGUIDConvertError("'" + std::string(Text) + "' is not a valid GUID value");
  auto hex = [&](std::size_t from, int digits) {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + std::uint32_t(HexValue(Text[from + i]));
    return v;
  };
  // The offsets count from the opening brace at 0 and skip the dashes at 9, 14, 19 and 24.
  G.D1 = hex(1, 8);
  G.D2 = std::uint16_t(hex(10, 4));
  G.D3 = std::uint16_t(hex(15, 4));
  G.D4[0] = std::uint8_t(hex(20, 2));
  G.D4[1] = std::uint8_t(hex(22, 2));
  for (int i = 0; i < 6; ++i) G.D4[2 + i] = std::uint8_t(hex(25 + 2 * i, 2));
}

// DataType is compared as a whole value. For files, Position and Size are left out, so a
// description stays the same stream while its position advances; for type 2 all eight Format bytes
// count, though the packet header carries three.
bool SameInfoIdentity(int DataType, const TVsInfo& A, const TVsInfo& B) {
  switch (DataType) {
    case 1: return A.Kind == B.Kind;
    case 2: return std::memcmp(A.Format, B.Format, 8) == 0;
    case 16: return A.File.Name == B.File.Name && SameGUID(A.File.FileGUID, B.File.FileGUID);
    default: return true;
  }
}

std::uint32_t CRC32(const void* Data, std::size_t Length) {
  // Each entry holds the effect of eight single-bit steps, so the loop below handles a byte per
  // lookup. The static is initialised once, even when threads make the first call together.
  static const auto table = [] {
    struct T { std::uint32_t v[256]; } t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t.v[i] = c;
    }
    return t;
  }();
  // Data is not touched when Length is 0, so it may then be null.
  if (Length == 0) return 0;
  auto* p = static_cast<const std::uint8_t*>(Data);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < Length; ++i) crc = table.v[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void BuildPostRequest(std::string_view Address, std::string_view Host, std::string_view Body,
                      std::string_view Method, std::string& Request) {
  std::string referer;
  LocalIPAddress(referer);
  Request = std::string(Method) + " http://" + std::string(Address) + " HTTP/1.1\r\n" + "Host: " +
            std::string(Host) + "\r\n" + "User-Agent: VsMedia\r\n" + "Referer: " + referer +
            "\r\n" + "Accept: */*;q=0.1\r\n" + "Accept-Language: en-US,en;q=0.9\r\n" +
            "Accept-Charset: windows-1252,utf-8;q=0.7,*;q=0.7\r\n" +
            "Connection: Keep-Alive\r\n" + "Content-Length: " + std::to_string(Body.size()) +
            "\r\n" + "Content-Type: application/x-www-form-urlencoded\r\n\r\n" + std::string(Body);
}

std::size_t BuildPacketHeader(std::uint8_t* Buffer, std::size_t Offset, std::int64_t PacketSize,
                              int DataType, int ConnectionKind, bool GUIDOption,
                              const TVsInfo& Info, const TGUID& SecondAddressGUID,
                              const TGUID& FirstAddressGUID, const TGUID& SenderGUID,
                              std::int64_t Remaining, std::uint16_t PacketNumber,
                              int CompressionKind) {
  std::uint8_t* p = Buffer + Offset;
  std::memcpy(p, "mdBD", 4);
  p += 4;
  // The flags come before everything optional because they tell a reader which GUIDs follow, and
  // so where the channel number starts. The low bits carry the data type; a null GUID is neither
  // flagged nor written.
  std::uint16_t flags = std::uint16_t(DataType);
  if (CompressionKind == 1) flags |= 0x1000;
  if (CompressionKind == 2) flags |= 0x800;
  const bool sender = GUIDOption && !IsNullGUID(SenderGUID);
  const bool first = GUIDOption && !IsNullGUID(FirstAddressGUID);
  const bool second = GUIDOption && !IsNullGUID(SecondAddressGUID);
  if (sender) flags |= 0x100;
  if (first) flags |= 0x200;
  if (second) flags |= 0x400;
  PutLE(p, flags, 2);
  if (sender) PutGUID(p, SenderGUID);
  if (first) PutGUID(p, FirstAddressGUID);
  if (second) PutGUID(p, SecondAddressGUID);
  PutLE(p, Info.Channel, 2);
  PutLE(p, PacketNumber, 2);
  std::int64_t size = Remaining;
  if (ConnectionKind == 1) {
    // The total is counted from the start of Buffer, Offset included, up to the end of this 8-byte
    // size field. With Offset 0 and no GUIDs that is 10 + 8 = 18: 100 bytes remaining give 118,
    // while 1000 are capped at a PacketSize of 512.
    std::int64_t reached = std::int64_t(p - Buffer) + 8;
    size = std::min(reached + Remaining, PacketSize);
  }
  PutLE(p, std::uint64_t(size), 8);
  if (flags & 1) {
    *p++ = Info.Kind;
  } else if (flags & 2) {
    *p++ = Info.Format[0];
    *p++ = Info.Format[1];
    *p++ = Info.Format[4];
  } else if (flags & 16) {
    std::u16string name = FileNameOnly(Info.File.Name);
    // The length byte counts bytes, not characters: 127 characters make 254, while 128 would make
    // 256 and wrap to 0.
    name.resize(std::min<std::size_t>(name.size(), 127));
    *p++ = std::uint8_t(name.size() * 2);
    for (char16_t c : name) PutLE(p, c, 2);
    PutGUID(p, Info.File.FileGUID);
    PutLE(p, std::uint64_t(Info.File.Position), 8);
    PutLE(p, std::uint64_t(Info.File.Size), 8);
  }
  // The offset counts from Buffer, not from Offset, so it is where the next byte in the buffer
  // goes.
  return std::size_t(p - Buffer);
}
