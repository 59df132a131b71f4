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

// Encodings of text from outside (files, other programs).
enum class TTextEncoding { Cp1252, Utf8, Utf16LE, Utf16BE };
// The encoding a byte-order mark at the start of Head names, Length the mark's bytes (EF BB BF,
// FF FE, FE FF); Cp1252 and 0 when Head starts with none.
TTextEncoding TextEncodingOfMark(std::string_view Head, std::size_t& Length);
// Looks at a text handed over in blocks (in order) and tells whether it is UTF-8: valid UTF-8,
// ended whole, with at least one multi-byte sequence. A sequence may cross two blocks.
class TUtf8Check {
public:
  void Feed(std::string_view Block);
  bool IsUtf8() const { return valid_ && multiByte_ && pending_ == 0; }

private:
  bool valid_ = true, multiByte_ = false;
  int pending_ = 0;         // continuation bytes the current sequence still needs
  unsigned char lead_ = 0;  // its lead byte, for the second byte's narrower ranges
  bool second_ = false;     // the next byte is the sequence's second
};
// UTF-16 bytes (after the mark) as UTF-8; an odd last byte is dropped.
std::string Utf16BytesToUtf8(std::string_view Bytes, bool BigEndian);
