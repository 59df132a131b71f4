// Identities and wire texts of the stream sender: GUIDs, the CRC-32 of region frames, the POST
// request that opens an HTTP stream connection and the stream packet header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/exception.h"

// The system GUID; all zero means "none".
struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};
};

// A malformed GUID text.
class EGUIDConvertError : public Exception {
public:
  using Exception::Exception;
};

bool IsNullGUID(const TGUID& G);
bool SameGUID(const TGUID& A, const TGUID& B);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string GUIDToStr(const TGUID& G);
// Empty text: the null GUID; otherwise the braced form, raising EGUIDConvertError when malformed.
void StrToGUIDOrNull(std::string_view Text, TGUID& G);

// The file part of a stream description.
struct TVsFileInfo {
  std::u16string Name;
  TGUID FileGUID;
  std::int64_t Position = 0;
  std::int64_t Size = 0;
};

// The description of one data stream of the sender.
struct TVsInfo {
  std::uint16_t Channel = 0;
  std::uint8_t Kind = 0;
  std::uint8_t Format[8] = {};  // bytes 0, 1 and 4 are sent (offsets 4, 5 and 8 of the record)
  TVsFileInfo File;
};

// Whether two descriptions of the data type describe the same stream.
bool SameInfoIdentity(int DataType, const TVsInfo& A, const TVsInfo& B);

// CRC-32 of IEEE 802.3 and zlib; 0 for no data.
std::uint32_t CRC32(const void* Data, std::size_t Length);

void BuildPostRequest(std::string_view Address, std::string_view Host, std::string_view Body,
                      std::string_view Method, std::string& Request);

// Writes a packet header at Buffer + Offset and returns the offset just after it. The buffer
// must hold 66 bytes plus the extra of the data type (type 16: 33 + 2 * name length).
std::size_t BuildPacketHeader(std::uint8_t* Buffer, std::size_t Offset, std::int64_t PacketSize,
                              int DataType, int ConnectionKind, bool GUIDOption,
                              const TVsInfo& Info, const TGUID& SecondAddressGUID,
                              const TGUID& FirstAddressGUID, const TGUID& SenderGUID,
                              std::int64_t Remaining, std::uint16_t PacketNumber,
                              int CompressionKind);
