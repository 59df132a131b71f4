// Textual forms of IPv4 and IPv6 addresses: a tolerant IPv4 reader (shortened, octal and
// hexadecimal dotted forms), the canonical IPv4 writer, a validating IPv6 normaliser that gives
// every valid IPv6 text one fixed eight-group form, and the conversions between IPv6 text and
// eight 16-bit groups.
#pragma once

#include "net/system/routines.h"

#include <cstdint>
#include <string>

// Reads dotted IPv4 forms: "127.0.0.1", "127.1" (a last part fills the remaining bytes),
// "0x7f.0.0.1", "012.0.0.010" (octal). error is set when a part is no number; an empty text
// is no address either.
std::uint32_t IPv4TextToUInt32(const std::string& text, bool& error);
// The value cut to the bytes a part stands for (2: 16 bits, 3: 24 bits, 4: 32 bits, else 8).
std::uint32_t IPv4PartInRange(int bytes, std::int64_t value);
std::string UInt32ToIPv4Text(std::uint32_t value);
// "a.b.c.d", or empty text when the text is no IPv4 address.
std::string CanonicalIPv4Text(const std::string& text);
// Eight groups joined by ":", each in upper-case hexadecimal without leading zeros, an IPv4 tail
// as two groups of two-digit bytes ("::ffff:1.2.3.4" is "0:0:0:0:0:FFFF:0102:0304"); empty text
// when the text is no valid IPv6 address.
std::string CanonicalIPv6Text(const std::string& text);
// The eight groups (host order, most significant first); error is set for an invalid text.
void IPv6TextToWords(const std::string& text, TNetIPv6Address& words, bool& error);
// As above, raising ENetInvalidIPv6Address "%s is not a valid IPv6 address".
void IPv6TextToWords(const std::string& text, TNetIPv6Address& words);
// Each group as exactly four upper-case hexadecimal digits, joined by ":".
std::string IPv6WordsToText(const TNetIPv6Address& words);
