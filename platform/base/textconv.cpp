/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 by way of single code points. Each
 * conversion loops over its input, decodes one character, and appends it in the target encoding;
 * the decoders advance the caller's index themselves and report malformed input as kInvalid, which
 * the loops turn into '?'. Separately, a byte-order mark can be recognised, and TUtf8Check judges
 * text that arrives in blocks, carrying an unfinished sequence from one Feed to the next.
 */
#include "platform/base/textconv.h"

#include <cstdint>
#include <cstring>

namespace {

// 0x80..0x9F; the undefined bytes keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};


// Code points from 0x10000 up take a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
// 0xD83D and whose lower ten bits give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Lies above the last code point 0x10FFFF, so it cannot be mistaken for a decoded character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at i (advancing i); kInvalid for a malformed sequence, which consumes
// one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  // The caller must make sure that i is inside s. For E2 82 AC the lead byte gives 2, and the two
  // continuation bytes extend it to 0x82 and then 0x20AC.
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len;
  char32_t cp;
  // The smallest code point that needs this length; anything lower is an overlong form and is
  // refused below.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return kInvalid;
  }
  // Only the lead byte is skipped, so the bytes after it are decoded on their own: a text ending
  // in E2 82 yields two '?'.
  if (i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return kInvalid;
  }
  for (int k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kInvalid;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kInvalid;
  }
  i += static_cast<size_t>(len);
  return cp;
}

// Takes one unit, or two for a high surrogate followed by a low one. After an unpaired high
// surrogate the next unit is not consumed and gets its own turn.
char32_t DecodeUtf16(std::u16string_view s, size_t& i) {
  const char16_t c = s[i++];
  if (c < 0xD800 || c > 0xDFFF) return c;
  if (c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i] - 0xDC00);
    ++i;
    return cp;
  }
  return kInvalid;
}

char ToCp1252OrQuestion(char32_t cp) {
  const int b = cp == kInvalid ? -1 : CodePointToCp1252(cp);
  return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

// Does no range check: callers replace kInvalid before they get here. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Bytes above 0x7F must match exactly, so accented letters that differ in case count as different,
// unlike in AnsiSameText.
bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

char32_t Cp1252ToCodePoint(unsigned char Byte) {
  if (Byte >= 0x80 && Byte <= 0x9F) return kHigh[Byte - 0x80];
  return Byte;
}

int CodePointToCp1252(char32_t CodePoint) {
  // 0x80 to 0x9F cannot pass straight through, because most of these bytes stand for other
  // characters. U+0080 is not in the table and gives -1, while U+0081 is found there and gives
  // 0x81.
  if (CodePoint < 0x80 || (CodePoint >= 0xA0 && CodePoint <= 0xFF)) return static_cast<int>(CodePoint);
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == CodePoint) return 0x80 + k;
  return -1;
}

std::string Cp1252ToUtf8(std::string_view Text) {
  std::string out;
  // Only a first estimate: a byte above 0x7F grows to two or three bytes in UTF-8.
  out.reserve(Text.size());
  for (char c : Text) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) out += ToCp1252OrQuestion(DecodeUtf8(Text, i));
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  // Every code point the mapping yields is below 0x10000, so one unit per byte is enough and no
  // surrogates arise.
  for (char c : Text) out += static_cast<char16_t>(Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf16ToCp1252(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) out += ToCp1252OrQuestion(DecodeUtf16(Text, i));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const char32_t cp = DecodeUtf8(Text, i);
    // The marker must be replaced first; AppendUtf16 would split it into meaningless units.
    AppendUtf16(out, cp == kInvalid ? U'?' : cp);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const char32_t cp = DecodeUtf16(Text, i);
    AppendUtf8(out, cp == kInvalid ? U'?' : cp);
  }
  return out;
}

TTextEncoding TextEncodingOfMark(std::string_view Head, std::size_t& Length) {
  Length = 0;
  // substr shortens itself to what is there, so a Head of fewer bytes simply does not match.
  if (Head.substr(0, 3) == "\xEF\xBB\xBF") {
    Length = 3;
    return TTextEncoding::Utf8;
  }
  if (Head.substr(0, 2) == "\xFF\xFE") {
    Length = 2;
    return TTextEncoding::Utf16LE;
  }
  if (Head.substr(0, 2) == "\xFE\xFF") {
    Length = 2;
    return TTextEncoding::Utf16BE;
  }
  return TTextEncoding::Cp1252;
}

// Blocks must come in order, since pending_, lead_ and second_ carry an open sequence across the
// border. Once valid_ is false, later input is ignored.
void TUtf8Check::Feed(std::string_view Block) {
  const std::size_t n = Block.size();
  std::size_t i = 0;
  while (i < n && valid_) {
    if (pending_ == 0) {
      // ASCII runs go eight bytes at a time.
      while (i + 8 <= n) {
        std::uint64_t w;
        // memcpy permits any alignment, and the mask tests the top bit of each byte, so byte order
        // does not matter.
        std::memcpy(&w, Block.data() + i, 8);
        if (w & 0x8080808080808080ull) break;
        i += 8;
      }
      if (i >= n) break;
      const unsigned char b = static_cast<unsigned char>(Block[i++]);
      if (b < 0x80) continue;
      multiByte_ = true;
      // C0 and C1 could only begin overlong forms and F5 upward would pass U+10FFFF, so they are
      // refused like stray continuation bytes.
      if (b >= 0xC2 && b <= 0xDF) pending_ = 1;
      else if (b >= 0xE0 && b <= 0xEF) pending_ = 2;
      else if (b >= 0xF0 && b <= 0xF4) pending_ = 3;
      else valid_ = false;
      lead_ = b;
      second_ = true;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(Block[i++]);
    unsigned char lo = 0x80, hi = 0xBF;
    // Only the second byte has narrower limits: after E0 a byte below A0 would encode something
    // under U+0800, which fits in two bytes.
    if (second_) {
      // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
      if (lead_ == 0xE0) lo = 0xA0;
      else if (lead_ == 0xED) hi = 0x9F;
      else if (lead_ == 0xF0) lo = 0x90;
      else if (lead_ == 0xF4) hi = 0x8F;
      second_ = false;
    }
    if (b < lo || b > hi) valid_ = false;
    --pending_;
  }
}

std::string Utf16BytesToUtf8(std::string_view Bytes, bool BigEndian) {
  std::u16string wide(Bytes.size() / 2, u'\0');
  for (std::size_t k = 0; k < wide.size(); ++k) {
    const unsigned char a = static_cast<unsigned char>(Bytes[2 * k]), b = static_cast<unsigned char>(Bytes[2 * k + 1]);
    // The little-endian bytes AC 20 and the big-endian bytes 20 AC both give 0x20AC.
    wide[k] = static_cast<char16_t>(BigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return Utf16ToUtf8(wide);
}
