// Stands in for the Windows code-page services (GetCPInfoEx, MultiByteToWideChar,
// WideCharToMultiByte). Code pages keep their Windows numbers. The program's ANSI code page is
// Windows-1252 (code page 0 and 3 mean it). Windows-1252, Latin-1, UTF-8 and UTF-16 are
// converted here directly; every other code page goes through iconv.
//
// Like the Windows converters called without flags, the conversions never fail on bad input:
// an undecodable byte sequence becomes U+FFFD, an unmappable character becomes the code
// page's replacement ('?', or U+FFFD for the Unicode code pages). With the strict flags
// (CP_FLAG_STRICT_DECODE, CP_FLAG_STRICT_ENCODE) such input makes the conversion fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::uint32_t CP_FLAG_STRICT_DECODE = 0x08;  // MB_ERR_INVALID_CHARS
inline constexpr std::uint32_t CP_FLAG_STRICT_ENCODE = 0x80;  // WC_ERR_INVALID_CHARS

inline constexpr int CP_ANSI_DEFAULT = 1252;

struct TCodePageInfo {
  int CodePage = 0;     // the code page actually used (0 becomes 1252)
  int MaxCharSize = 0;  // the longest byte sequence of one character
};

// False when the code page is unknown here.
bool GetCodePageInfo(int codePage, TCodePageInfo& info);

// Decodes bytes of the code page into UTF-16. False only for an unknown code page or, with
// CP_FLAG_STRICT_DECODE, invalid input.
bool MultiByteToWide(int codePage, std::uint32_t flags, const std::uint8_t* bytes, std::size_t count,
                     std::u16string& out);

// Encodes UTF-16 into bytes of the code page. False only for an unknown code page or, with
// CP_FLAG_STRICT_ENCODE, a character the code page cannot hold.
bool WideToMultiByte(int codePage, std::uint32_t flags, const char16_t* chars, std::size_t count,
                     std::string& out);
