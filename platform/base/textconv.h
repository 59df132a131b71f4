// Conversions at the platform edge between the program's 8-bit text (Windows-1252 bytes in a
// std::string) and UTF-8 / UTF-16. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252
// leaves undefined, map to the code points of the same value, so every byte string survives a
// round trip. Characters Windows-1252 cannot hold become '?'; so do malformed UTF-8 sequences and
// unpaired UTF-16 surrogates.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& Out, char32_t CodePoint);
// Equal texts when ASCII letters are compared without regard to case (names of components,
// settings sections and values).
bool SameTextAscii(std::string_view A, std::string_view B);

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char Byte);
// The Windows-1252 byte of a code point, or -1 when there is none.
int CodePointToCp1252(char32_t CodePoint);

std::string Cp1252ToUtf8(std::string_view Text);
std::string Utf8ToCp1252(std::string_view Text);
std::u16string Cp1252ToUtf16(std::string_view Text);
std::string Utf16ToCp1252(std::u16string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text);
std::string Utf16ToUtf8(std::u16string_view Text);
