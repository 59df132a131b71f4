/*
 * Supplies the small operations on byte arrays, text, numbers, time and threads that the other
 * routines build on. Ranges run through ByteRangeLength, which counts from 0, or TextRangeLength,
 * which counts from 1; both clip to the data and take a negative count as "to the end". Integers
 * enter and leave byte arrays lowest byte first through LowFirst and ReadLowFirst. Text becomes
 * bytes, and bytes text, by copying the range raw and then converting it between two encodings.
 * The signed number readers share ParseInteger and differ in width, trimming and what they do on
 * failure.
 */
#include "net/system/routines.h"

#include "net/system/exceptions.h"
#include "net/system/netbase.h"
#include "platform/base/errors.h"
#include "platform/base/textconv.h"
#include "platform/kernel/thread_name.h"
#include "platform/kernel/threads.h"
#include "platform/base/winsock_errors.h"
#include "platform/base/sysutils.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <thread>

// ---- range lengths ----

int ByteRangeLength(const TNetBytes& bytes, int count, int index) {
  // A negative index is a programming error, but one past the end merely gives 0. With 10 bytes,
  // index 8 and count 5 give 2, index 12 gives 0, and count -1 at index 8 gives 2.
  QV_ASSERT(index >= 0, "Byte index below 0");
  int n = static_cast<int>(bytes.size()) - index;
  if (n < 0) n = 0;
  if (count >= 0 && count < n) n = count;
  return n;
}

int TextRangeLength(const std::string& text, int count, int index) {
  QV_ASSERT(index >= 1, "Text index below 1");
  // The + 1 comes from counting from 1: in a text of 5 characters, index 4 leaves positions 4 and
  // 5, so 2.
  int n = static_cast<int>(text.size()) - index + 1;
  if (n < 0) n = 0;
  if (count >= 0 && count < n) n = count;
  return n;
}

// ---- byte arrays ----

void SetBytesTo(TNetBytes& bytes, int count, std::uint8_t value) {
  // The array is not enlarged here; the caller must have given it at least count bytes, and bytes
  // after them stay as they are.
  QV_ASSERT(count >= 0 && count <= static_cast<int>(bytes.size()), "Count beyond the byte array");
  std::fill(bytes.begin(), bytes.begin() + count, value);
}

void CopyByteRange(const TNetBytes& source, int sourceIndex, TNetBytes& dest, int destIndex, int count) {
  // An empty range returns before the checks, so the indexes may then have any value.
  if (count <= 0) return;
  QV_ASSERT(sourceIndex >= 0, "Source index below 0");
  QV_ASSERT(static_cast<int>(source.size()) >= sourceIndex + count, "Source shorter than the range");
  QV_ASSERT(destIndex >= 0 && static_cast<int>(dest.size()) >= destIndex + count, "Destination shorter than the range");
  // memmove allows source and dest to be the same array with overlapping ranges, which memcpy
  // would not.
  std::memmove(dest.data() + destIndex, source.data() + sourceIndex, static_cast<size_t>(count));
}

void StoreWord(std::uint16_t value, TNetBytes& bytes, int index) {
  QV_ASSERT(index >= 0 && static_cast<int>(bytes.size()) >= index + 2, "Byte array too short");
  // Low byte first whatever the machine: 0x1234 is stored as 34 12, and WordAt reads it back.
  bytes[index] = static_cast<std::uint8_t>(value);
  bytes[index + 1] = static_cast<std::uint8_t>(value >> 8);
}

void StoreLongWord(std::uint32_t value, TNetBytes& bytes, int index) {
  QV_ASSERT(index >= 0 && static_cast<int>(bytes.size()) >= index + 4, "Byte array too short");
  for (int i = 0; i < 4; ++i) bytes[index + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void AddByteAtEnd(TNetBytes& bytes, std::uint8_t value) { bytes.push_back(value); }

void InsertFillBytes(TNetBytes& bytes, int index, int count, std::uint8_t fill) {
  if (count < 1) return;
  int len = static_cast<int>(bytes.size());
  // An index equal to the length is allowed and appends; anything beyond would leave a gap and is
  // refused.
  QV_ASSERT(index == len || (index >= 0 && index < len), "Insert index outside the byte array");
  bytes.insert(bytes.begin() + index, static_cast<size_t>(count), fill);
}

TNetBytes BytesOfRange(const TNetBytes& bytes, int count, int index) {
  int n = ByteRangeLength(bytes, count, index);
  // This exit also covers an index past the end, for which the iterators below would be out of
  // range.
  if (n <= 0) return {};
  return TNetBytes(bytes.begin() + index, bytes.begin() + index + n);
}

TNetBytes BytesFromMemory(const void* memory, int count) {
  if (count <= 0 || memory == nullptr) return {};
  const auto* p = static_cast<const std::uint8_t*>(memory);
  return TNetBytes(p, p + count);
}

namespace {

// Writes the lowest size bytes of value, lowest first. Callers convert signed values to unsigned
// first, so -2 as a 32-bit value gives FE FF FF FF.
TNetBytes LowFirst(std::uint64_t value, int size) {
  TNetBytes out(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return out;
}

std::uint64_t ReadLowFirst(const TNetBytes& bytes, int index, int size) {
  QV_ASSERT(index >= 0 && static_cast<int>(bytes.size()) >= index + size, "Byte array too short");
  std::uint64_t v = 0;
  // Starts at the highest byte and shifts it up as lower ones join: for 34 12 it takes 12, then
  // 0x12 * 256 + 0x34 = 0x1234.
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | bytes[index + i];
  return v;
}

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

TNetBytes Int64ToBytes(std::int64_t value) { return LowFirst(static_cast<std::uint64_t>(value), 8); }
TNetBytes Int32ToBytes(std::int32_t value) { return LowFirst(static_cast<std::uint32_t>(value), 4); }
TNetBytes LongWordToBytes(std::uint32_t value) { return LowFirst(value, 4); }
TNetBytes WordToBytes(std::uint16_t value) { return LowFirst(value, 2); }
TNetBytes ByteToBytes(std::uint8_t value) { return LowFirst(value, 1); }
std::int64_t Int64At(const TNetBytes& bytes, int index) { return static_cast<std::int64_t>(ReadLowFirst(bytes, index, 8)); }
std::uint32_t LongWordAt(const TNetBytes& bytes, int index) { return static_cast<std::uint32_t>(ReadLowFirst(bytes, index, 4)); }
std::uint16_t WordAt(const TNetBytes& bytes, int index) { return static_cast<std::uint16_t>(ReadLowFirst(bytes, index, 2)); }

std::string IPv4TextAt(const TNetBytes& bytes, int index) {
  QV_ASSERT(index >= 0 && static_cast<int>(bytes.size()) >= index + 4, "Fewer than 4 bytes");
  return std::to_string(bytes[index]) + "." + std::to_string(bytes[index + 1]) + "." +
         std::to_string(bytes[index + 2]) + "." + std::to_string(bytes[index + 3]);
}

void IPv6AddressAt(const TNetBytes& bytes, int index, TNetIPv6Address& address) {
  QV_ASSERT(index >= 0 && static_cast<int>(bytes.size()) >= index + 16, "Fewer than 16 bytes");
  // The 16 bytes are copied as they stand, without swapping within the groups, so the groups keep
  // the byte order of the array.
  std::memcpy(address.data(), bytes.data() + index, 16);
}

std::string HexOfByte(std::uint8_t value) {
  return std::string{kHexDigits[value >> 4], kHexDigits[value & 15]};
}

std::string HexOfLongWord(std::uint32_t value) {
  std::string out;
  // Highest byte first, the way numbers are read: 0x1234ABCD gives "1234ABCD", whereas HexOfBytes
  // over LongWordToBytes of the same value gives "CDAB3412".
  for (int shift = 24; shift >= 0; shift -= 8) out += HexOfByte(static_cast<std::uint8_t>(value >> shift));
  return out;
}

std::string HexOfBytes(const TNetBytes& bytes, int count, int index) {
  int n = ByteRangeLength(bytes, count, index);
  std::string out;
  out.reserve(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i) out += HexOfByte(bytes[index + i]);
  return out;
}

// ---- text and bytes ----

TNetBytes TextToBytes(const std::string& text, INetTextEncoding target, INetTextEncoding source) {
  // The short form takes target before source, the long form source before target. Both are the
  // same type, so the compiler would not notice a swap.
  return TextToBytes(text, -1, 1, std::move(source), std::move(target));
}

TNetBytes TextToBytes(const std::string& text, int count, int index, INetTextEncoding source,
                      INetTextEncoding target) {
  int n = TextRangeLength(text, count, index);
  if (n < 1) return {};
  // A null encoding is replaced by a default, and the two differ: EncodingDefault for the bytes
  // produced, EncodingOSDefault for the text read. An empty range has already returned, so it
  // touches no encoding.
  DefaultEncodingIfNil(target, EncodingDefault);
  DefaultEncodingIfNil(source, EncodingOSDefault);
  // Takes the characters unchanged as bytes in the source encoding; the conversion then works on
  // this copy, whose length may change.
  TNetBytes bytes(text.begin() + (index - 1), text.begin() + (index - 1) + n);
  ConvertByteEncoding(bytes, source, target);
  return bytes;
}

TNetBytes CharToBytes(char c, INetTextEncoding target, INetTextEncoding source) {
  return TextToBytes(std::string(1, c), std::move(target), std::move(source));
}

std::string BytesToText(const TNetBytes& bytes, INetTextEncoding byteEncoding, INetTextEncoding target) {
  // Here too the order turns round: the short form names the encoding of the bytes first, the long
  // form the target first. Index 0 and count -1 cover the whole array.
  return BytesToText(bytes, 0, -1, std::move(target), std::move(byteEncoding));
}

std::string BytesToText(const TNetBytes& bytes, int index, int count, INetTextEncoding target,
                        INetTextEncoding byteEncoding) {
  int n = ByteRangeLength(bytes, count, index);
  if (n < 1) return {};
  // Unlike TextToBytes, both sides fall back to EncodingDefault.
  DefaultEncodingIfNil(byteEncoding, EncodingDefault);
  DefaultEncodingIfNil(target, EncodingDefault);
  TNetBytes range(bytes.begin() + index, bytes.begin() + index + n);
  ConvertByteEncoding(range, byteEncoding, target);
  return std::string(range.begin(), range.end());
}

std::int64_t ReadBytesFromStream(TStream* stream, TNetBytes& bytes, int count, int index) {
  return TNetStreamHelperVCL::ReadIntoBytes(stream, bytes, count, index);
}

void WriteTextToStream(TStream* stream, const std::string& text, INetTextEncoding source, INetTextEncoding target) {
  WriteTextToStream(stream, text, -1, 1, std::move(source), std::move(target));
}

void WriteTextToStream(TStream* stream, const std::string& text, int count, int index, INetTextEncoding source,
                       INetTextEncoding target) {
  // An empty range returns before the stream is touched, so even a null stream goes unnoticed
  // then.
  if (TextRangeLength(text, count, index) <= 0) return;
  TNetBytes bytes = TextToBytes(text, count, index, std::move(source), std::move(target));
  TNetStreamHelperVCL::WriteFromBytes(stream, bytes);
}

// ---- tokens, search and comparison ----

int TextPos(const std::string& sub, const std::string& text) {
  // An empty search text counts as not found, although std::string::find would report a match at
  // the start. The loops in SplitText depend on this to end with an empty delimiter.
  if (sub.empty()) return 0;
  size_t p = text.find(sub);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

int FindText(const std::string& sub, const std::string& text, int start) {
  if (sub.empty() || text.empty()) return 0;
  if (start < 1) start = 1;
  // Leaves early when sub no longer fits behind start, which also covers a start beyond the end of
  // the text.
  if (static_cast<size_t>(start - 1) + sub.size() > text.size()) return 0;
  size_t p = text.find(sub, static_cast<size_t>(start - 1));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string FetchToken(std::string& text, const std::string& delimiter, bool deleteFlag, bool caseSensitive) {
  // Without case sensitivity the search runs on upper-cased copies, while the token itself is cut
  // from the untouched text.
  int p = caseSensitive ? TextPos(delimiter, text) : TextPos(UpperCase(delimiter), UpperCase(text));
  if (p == 0) {
    // Without a delimiter the whole text is the last token, and deleting empties it, so a caller
    // can loop until the text is empty.
    std::string result = text;
    if (deleteFlag) text.clear();
    return result;
  }
  std::string result = text.substr(0, static_cast<size_t>(p - 1));
  // The delimiter goes along with the token: "a,b" returns "a" and leaves "b". With deleteFlag
  // false the text is unchanged.
  if (deleteFlag) text.erase(0, static_cast<size_t>(p - 1) + delimiter.size());
  return result;
}

void SplitText(const std::string& text, std::vector<std::string>& lines, bool trim, const std::string& delimiter,
               std::vector<int>* positions) {
  lines.clear();
  if (positions) positions->clear();
  std::string work;
  int offset = 0;
  if (trim) {
    work = Trim(text);
    if (work.empty()) return;
    // Counts the leading blanks that trimming removed, so that positions still refer to the
    // caller's text.
    offset = static_cast<int>(text.size() - TrimLeft(text).size());
  } else {
    work = text;
  }
  auto add = [&](int start, int length) {
    std::string part = work.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
    // Parts are trimmed after cutting, so a part of blanks alone is added as an empty line. The
    // position recorded is that of the untrimmed part: " a, b" gives "a" at 2 and "b" at 4, where
    // its blank stands.
    lines.push_back(trim ? Trim(part) : part);
    if (positions) positions->push_back(start + offset);
  };
  int start = 1;
  int pos = TextPos(delimiter, work);
  while (pos > 0) {
    // Delimiters side by side, or one at the start, add nothing: "a,,b" gives "a" at 1 and "b" at
    // 4, with no empty line between.
    if (pos > start) add(start, pos - start);
    start = pos + static_cast<int>(delimiter.size());
    pos = FindText(delimiter, work, start);
  }
  // Adds what follows the last delimiter, or the whole text when there was none; a delimiter at
  // the very end adds nothing.
  if (static_cast<int>(work.size()) >= start) add(start, static_cast<int>(work.size()) - start + 1);
}

std::string ReplaceText(const std::string& text, const std::string& oldPart, const std::string& newPart) {
  if (oldPart.empty()) return text;
  std::string out;
  size_t from = 0;
  for (;;) {
    size_t p = text.find(oldPart, from);
    if (p == std::string::npos) break;
    out.append(text, from, p - from);
    out += newPart;
    // The search goes on in the original text behind the match, so inserted text is not searched
    // again and replacing "a" by "aa" comes to an end.
    from = p + oldPart.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string ReplaceTexts(const std::string& text, const std::vector<std::string>& oldParts,
                         const std::vector<std::string>& newParts) {
  std::string out = text;
  // The pairs are applied one after another, so a later pair also sees what an earlier one put in:
  // a to b, then b to c, turns "a" into "c". Entries without a partner are ignored.
  for (size_t i = 0; i < oldParts.size() && i < newParts.size(); ++i) out = ReplaceText(out, oldParts[i], newParts[i]);
  return out;
}

void DeleteText(std::string& text, int index, int count) {
  // Out-of-range indexes leave the text alone; a count past the end is cut by erase itself.
  if (index < 1 || count <= 0 || index > static_cast<int>(text.size())) return;
  text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

int CompareTextExact(const std::string& a, const std::string& b) {
  // Letters first compare without case; of two texts equal but for case, lower case sorts
  // first, as the system's word comparison does.
  std::string ua = AnsiUpperCase(a), ub = AnsiUpperCase(b);
  int c = ua.compare(ub);
  if (c == 0) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      // Reached at the first character that differs in case alone: "abc" against "aBc" gives -1,
      // as the left one has the lower case.
      return AnsiLowerChar(a[i]) == a[i] ? -1 : 1;
    }
    return 0;
  }
  // byte order of the upper-cased texts, unsigned
  for (size_t i = 0; i < ua.size() && i < ub.size(); ++i)
    if (ua[i] != ub[i]) return static_cast<unsigned char>(ua[i]) < static_cast<unsigned char>(ub[i]) ? -1 : 1;
  // One text is the beginning of the other here, and the shorter sorts first; equal texts were
  // settled above.
  return ua.size() < ub.size() ? -1 : 1;
}

bool StartsWithText(const std::string& text, const std::string& part) {
  // An empty part matches every text, the empty one included.
  if (part.empty()) return true;
  if (text.size() < part.size()) return false;
  return SameTextIgnoringCase(text.substr(0, part.size()), part);
}

bool EndsWithText(const std::string& text, const std::string& part) {
  if (part.empty()) return true;
  if (text.size() < part.size()) return false;
  return SameTextIgnoringCase(text.substr(text.size() - part.size()), part);
}

int SetIndexOfCharAt(const std::string& text, int position, const std::string& set) {
  // Position 0 or below is a caller's error and raises, but one past the end just gives 0, so
  // parsers can test the next character without checking the length first.
  if (position < 1) throw ENetException(RSInvalidCharPos);
  if (position > static_cast<int>(text.size())) return 0;
  size_t p = set.find(text[static_cast<size_t>(position - 1)]);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

bool CharAtIsInSet(const std::string& text, int position, const std::string& set) {
  return SetIndexOfCharAt(text, position, set) > 0;
}

bool CharAtEquals(const std::string& text, int position, char c) {
  if (position < 1) throw ENetException(RSInvalidCharPos);
  if (position > static_cast<int>(text.size())) return false;
  return text[static_cast<size_t>(position - 1)] == c;
}

int IndexOfWord(std::uint16_t value, const std::vector<std::uint16_t>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return static_cast<int>(i);
  // The list is indexed from 0, unlike text positions, so -1 and not 0 means absent.
  return -1;
}

int IndexOfText(const std::string& text, const std::vector<std::string>& texts, bool caseSensitive) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (caseSensitive ? texts[i] == text : SameTextIgnoringCase(texts[i], text)) return static_cast<int>(i);
  return -1;
}

std::vector<std::string>& AddNameValue(std::vector<std::string>& list, const std::string& name,
                                       const std::string& value) {
  list.push_back(name + "=" + value);
  return list;
}

// ---- characters and numbers ----

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

namespace {

template <typename Pred>
bool AllInRange(const std::string& text, int count, int index, Pred pred) {
  int n = TextRangeLength(text, count, index);
  // An empty range holds no digit and so fails, which makes the IsOctalText family answer false
  // for an empty text.
  if (n <= 0) return false;
  for (int i = 0; i < n; ++i)
    if (!pred(text[static_cast<size_t>(index - 1 + i)])) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Relies on the caller having checked IsHexDigit; any other character would give a meaningless
  // value.
  return c - 'a' + 10;
}

// The runtime's integer conversion: leading blanks, a sign, decimal digits or "$", "x", "0x"
// and hexadecimal digits, nothing after them. Decimal values must fit the range; hexadecimal
// ones may use all bits of the size (FFFFFFFF is -1 for 32 bits).
bool ParseInteger(const std::string& text, int bits, std::int64_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with nothing behind it, such as "-" or "0x", is no number. value is written
  // only on success, so callers must look at the result first.
  if (i >= text.size()) return false;
  std::uint64_t mag = 0;
  const std::uint64_t hexLimit = bits == 64 ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFull;
  // A negative number may go one further than a positive one: 32 bits take "-2147483648" but not
  // "2147483648".
  const std::uint64_t decLimit = (bits == 64 ? 0x7FFFFFFFFFFFFFFFull : 0x7FFFFFFFull) + (neg ? 1 : 0);
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (hex) {
      if (!IsHexDigit(c)) return false;
      // Tests before shifting that the top four bits are still free. Leading zeros do no harm, but
      // a ninth significant digit fails for 32 bits.
      if (mag > (hexLimit >> 4)) return false;
      mag = (mag << 4) | static_cast<std::uint64_t>(HexValue(c));
    } else {
      if (!IsDecimalDigit(c)) return false;
      std::uint64_t d = static_cast<std::uint64_t>(c - '0');
      // Asks whether mag * 10 + d would pass the limit without computing it. For 2147483648 in 32
      // bits, the last step has mag 214748364 against (2147483647 - 8) / 10 = 214748363, so it
      // fails; a final 7 would pass.
      if (mag > (decLimit - d) / 10) return false;
      mag = mag * 10 + d;
    }
  }
  std::int64_t v;
  if (hex) {
    v = bits == 64 ? static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(mag)));
  } else {
    v = static_cast<std::int64_t>(mag);  // wraps for -2^63 only, negated below
  }
  // Negating in unsigned arithmetic avoids signed overflow for the lowest 64-bit value, whose
  // positive counterpart does not exist.
  value = neg ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(v)) : v;
  return true;
}

}  // namespace

bool IsOctalText(const std::string& text, int count, int index) { return AllInRange(text, count, index, IsOctalDigit); }
bool IsHexText(const std::string& text, int count, int index) { return AllInRange(text, count, index, IsHexDigit); }
bool IsDecimalText(const std::string& text, int count, int index) { return AllInRange(text, count, index, IsDecimalDigit); }

bool TryTextToInt64(const std::string& text, std::int64_t& value) { return ParseInteger(text, 64, value); }

bool IsNumericText(const std::string& text) {
  std::int64_t v;
  return ParseInteger(text, 64, v);
}

std::int64_t Int64OfTextDef(const std::string& text, std::int64_t defaultValue) {
  std::int64_t v;
  return ParseInteger(text, 64, v) ? v : defaultValue;
}

std::int64_t OctalTextToInt64(const std::string& text) {
  std::uint64_t v = 0;
  // Does no checking: a character that is no decimal digit adds 0 but still takes up a place.
  // "017" gives 1 * 8 + 7 = 15.
  for (char c : text) v = v * 8 + static_cast<std::uint64_t>(IsDecimalDigit(c) ? c - '0' : 0);
  return static_cast<std::int64_t>(v);
}

int StrToIntTrimmed(const std::string& text) {
  std::int64_t v;
  std::string t = Trim(text);
  // The message quotes the trimmed text. Values outside 32 bits land here too, so the cast below
  // loses nothing for decimal input.
  if (!ParseInteger(t, 32, v)) throw EConvertError("'" + t + "' is not a valid integer value");
  return static_cast<int>(v);
}

int StrToIntTrimmedDef(const std::string& text, int defaultValue) {
  std::int64_t v;
  return ParseInteger(Trim(text), 32, v) ? static_cast<int>(v) : defaultValue;
}

std::int64_t StrToInt64TrimmedDef(const std::string& text, std::int64_t defaultValue) {
  std::int64_t v;
  return ParseInteger(Trim(text), 64, v) ? v : defaultValue;
}

// ---- time and ticks ----

std::uint64_t TickCount64() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so differences are reliable; its
  // starting point is arbitrary, and the value is no date.
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t TickDiff64(std::uint64_t oldTicks, std::uint64_t newTicks) {
  if (newTicks >= oldTicks) return newTicks - oldTicks;
  // A newer value below the older one means the counter wrapped. From max - 4 to 5 this gives 4 +
  // 5 + 1 = 10 ticks.
  return (std::numeric_limits<std::uint64_t>::max() - oldTicks) + newTicks + 1;
}

std::uint64_t ElapsedTicks(std::uint64_t oldTicks) { return TickDiff64(oldTicks, TickCount64()); }

TDateTime UTCOffsetOfLocalTime() {
  // localtime_r is not bound to reread the time zone setting, so tzset does it first.
  tzset();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
    throw ENetFailedToRetreiveTimeZoneInfo();
  long bias = -local.tm_gmtoff / 60;  // minutes, UTC minus local time
  long a = bias < 0 ? -bias : bias;
  // A TDateTime counts days, so hours are divided by 24 and minutes by 1440. Two hours ahead of
  // UTC makes tm_gmtoff 7200, bias -120 and the result +2/24; zones behind UTC come out negative.
  TDateTime offset = static_cast<double>(a / 60) / 24.0 + static_cast<double>(a % 60) / 1440.0;
  return bias > 0 ? -offset : offset;
}

// The offset is the one in force at the moment of the call, not at the date in value; the same
// holds for UTCToLocal.
TDateTime LocalToUTC(TDateTime value) { return value - UTCOffsetOfLocalTime(); }
TDateTime UTCToLocal(TDateTime value) { return value + UTCOffsetOfLocalTime(); }

void EnglishFormatSettings(TNetFormatSettings& s) {
  // Fixed values instead of the system's, so that text formatted with them does not vary with the
  // user's locale. Existing contents of s are overwritten field by field.
  s.CurrencyFormat = 0;
  s.NegCurrFormat = 0;
  s.CurrencyString = "$";
  s.CurrencyDecimals = 2;
  s.ThousandSeparator = ',';
  s.DecimalSeparator = '.';
  s.DateSeparator = '/';
  s.TimeSeparator = ':';
  s.ListSeparator = ',';
  s.ShortDateFormat = "M/d/yyyy";
  s.LongDateFormat = "dddd, MMMM dd, yyyy";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.LongTimeFormat = "h:mm:ss AMPM";
  s.ShortTimeFormat = "h:mm AMPM";
  s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  // The day lists begin with Sunday at index 0, the month lists with January at index 0.
  s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}

// ---- threads and system ----

bool CallerIsMainThread() { return CurrentThreadID() == MainThreadID(); }

bool CallerIsThread(const TThread* thread) { return thread != nullptr && CurrentThreadID() == thread->ThreadID(); }

void SetThreadPriorityOf(TThread* thread, TThreadPriority priority) {
  if (thread) thread->SetPriority(priority);
}

void SleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void NameThreadForDebugger(const std::string& name) { SetCurrentThreadName(name); }

std::string WithTrailingDelimiter(const std::string& path) {
  // An empty path becomes "/", the root, so callers that mean the current directory must test for
  // empty first, as MakeUniqueFileName does.
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

bool DirectoryExistsOf(const std::string& path) {
  std::error_code ec;
  // The error_code form turns a failed query into false instead of an exception. The path is held
  // in Windows-1252 and converted for the file system.
  return !path.empty() && std::filesystem::is_directory(Cp1252ToUtf8(path), ec);
}

void RaiseLastSystemError() {
  // errno is saved before anything else, because building the message may call functions that
  // change it.
  int err = errno;
  throw EOSError(err, FormatEnglish("System Error.  Code: %d.\r\n%s", {err, SystemErrorMessage(err)}));
}
