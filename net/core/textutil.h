// Small text helpers shared by the connection and server classes.
#pragma once

#include <cstdint>
#include <string>

#include "net/system/encodings.h"
#include "platform/base/sysutils.h"  // Trim, UpperCase

namespace netcore {

// ASCII case-insensitive equality.
bool SameTextIgnoringCase(const std::string& a, const std::string& b);
// ASCII case-insensitive prefix test.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix);

// 8-bit text (in the ANSI encoding; unset: the system's ANSI code page) to bytes in the wire
// encoding (unset: the library default, 7-bit ASCII), and back.
TNetBytes EncodeText(const std::string& text, const INetTextEncoding& wire, const INetTextEncoding& ansi);
std::string DecodeBytes(const TNetBytes& bytes, const INetTextEncoding& wire, const INetTextEncoding& ansi);

}  // namespace netcore
