// MD5 message digest (RFC 1321): the Digest login of the HTTP client and the checksum commands
// of the FTP server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TMD5Context {
  std::uint32_t State[4];
  std::uint32_t Count[2];  // bit count, low word first
  std::uint8_t Buffer[64];
};

void MD5Init(TMD5Context& Context);
void MD5Update(TMD5Context& Context, const void* Data, std::size_t Count);
// Writes the 16-byte digest and clears the context.
void MD5Final(std::uint8_t Digest[16], TMD5Context& Context);
void MD5Buffer(const void* Data, std::size_t Count, std::uint8_t Digest[16]);
// 32 lower-case hexadecimal digits.
std::string MD5Hex(std::string_view Text);
