/*
 * Converts between UTF-16 text and bytes in several encodings. The public overloads check ranges
 * and then reduce to four virtual steps: DoByteCount and DoEncode one way, DoCharCount and
 * DoDecode the other. Each conversion measures first, sizes or checks the destination, and then
 * converts. The concrete encodings supply these steps, either through code-page conversion or with
 * direct loops. EncodingOfKind builds shared instances on first use, and ConvertByteEncoding
 * chains a decode and an encode through them.
 */
#include "net/system/encodings.h"

#include "net/system/exceptions.h"
#include "platform/base/codepages.h"

#include <algorithm>
#include <atomic>

namespace {

[[noreturn]] void Fail(const char* templ) { throw Exception(templ); }
[[noreturn]] void Fail(const char* templ, int value) { throw Exception(FormatEnglish(templ, {value})); }

constexpr const char* kCharIndexOut = "Character index out of bounds (%d)";
constexpr const char* kInvalidCount = "Invalid count (%d)";
constexpr const char* kInvalidDestIndex = "Invalid destination index (%d)";
constexpr const char* kInvalidDestArray = "Invalid destination array";
constexpr const char* kInvalidSourceArray = "Invalid source array";

// K: a range of a chars array.
void CheckCharsRange(int length, int index, int count) {
  // The index must name an existing element even when count is 0, so an empty array fails for any
  // index. Comparing count with length - index avoids overflowing index + count: with length 5 and
  // index 3, at most 2 elements are allowed.
  if (index < 0 || index >= length) Fail(kCharIndexOut, index);
  if (count < 0 || count > length - index) Fail(kInvalidCount, count);
}

// S: a range of wide text, index from 1.
void CheckTextRange(int length, int index, int count) {
  if (index < 1) Fail(kCharIndexOut, index);
  // The + 1 makes up for the index starting at 1: with length 5 and index 4, two characters
  // remain. Index 6 with count 0 passes as the empty range at the end, while index 7 fails for
  // every count.
  if (count < 0 || count > length - index + 1) Fail(kInvalidCount, count);
}

// R: a range of a bytes array.
void CheckBytesRange(int length, int index, int count) {
  if (index < 0 || index >= length) Fail(kInvalidDestIndex, index);
  // A negative count passes here; the callers treat any count of 0 or less as nothing to do.
  if (count > length - index) Fail(kInvalidDestArray);
}

int Len(const TNetBytes& b) { return static_cast<int>(b.size()); }
int Len(const TNetWideChars& c) { return static_cast<int>(c.size()); }
int Len(const std::u16string& s) { return static_cast<int>(s.size()); }

}  // namespace

// ---- interface operations ----

int TNetTextEncodingBase::ByteCountOf(const TNetWideChars& chars) const {
  if (chars.empty()) return 0;
  return DoByteCount(chars.data(), Len(chars));
}

int TNetTextEncodingBase::ByteCountOf(const TNetWideChars& chars, int index, int count) const {
  CheckCharsRange(Len(chars), index, count);
  if (count == 0) return 0;
  return DoByteCount(chars.data() + index, count);
}

int TNetTextEncodingBase::ByteCountOf(const std::u16string& text) const {
  if (text.empty()) return 0;
  return DoByteCount(text.data(), Len(text));
}

int TNetTextEncodingBase::ByteCountOf(const std::u16string& text, int index, int count) const {
  CheckTextRange(Len(text), index, count);
  if (count == 0) return 0;
  // Text positions start at 1 and pointers at 0, hence the - 1.
  return DoByteCount(text.data() + index - 1, count);
}

TNetBytes TNetTextEncodingBase::EncodeChars(const TNetWideChars& chars) const {
  if (chars.empty()) return {};
  return EncodeChars(chars.data(), Len(chars));
}

TNetBytes TNetTextEncodingBase::EncodeChars(const TNetWideChars& chars, int index, int count) const {
  CheckCharsRange(Len(chars), index, count);
  int n = count == 0 ? 0 : DoByteCount(chars.data() + index, count);
  if (n <= 0) return {};
  TNetBytes out(static_cast<size_t>(n));
  int written = DoEncode(chars.data() + index, count, out.data(), n);
  // The measured size is only an upper limit here. The result shrinks to what DoEncode reports,
  // and a negative report counts as 0.
  out.resize(static_cast<size_t>(std::clamp(written, 0, n)));
  return out;
}

int TNetTextEncodingBase::EncodeChars(const TNetWideChars& chars, int charIndex, int charCount, TNetBytes& bytes,
                                      int byteIndex) const {
  CheckCharsRange(Len(chars), charIndex, charCount);
  return EncodeChars(chars.data() + charIndex, charCount, bytes, byteIndex);
}

TNetBytes TNetTextEncodingBase::EncodeChars(const char16_t* chars, int count) const {
  // No range check is made at this level. A null pointer still gives an empty result: for ASCII
  // with count 3, DoByteCount answers 3, DoEncode writes nothing, and the array is cut to 0.
  int n = DoByteCount(chars, count);
  if (n <= 0) return {};
  TNetBytes out(static_cast<size_t>(n));
  int written = DoEncode(chars, count, out.data(), n);
  out.resize(static_cast<size_t>(std::clamp(written, 0, n)));
  return out;
}

int TNetTextEncodingBase::EncodeChars(const char16_t* chars, int charCount, TNetBytes& bytes, int byteIndex) const {
  // D
  if (chars == nullptr && charCount != 0) Fail(kInvalidSourceArray);
  if (bytes.empty() && charCount != 0) Fail(kInvalidDestArray);
  if (charCount < 0) Fail(kInvalidCount, charCount);
  // B
  int needed = charCount == 0 ? 0 : DoByteCount(chars, charCount);
  // byteIndex must name an existing byte even when charCount is 0, so an empty destination is
  // refused in every case. All checks come before the first write, which leaves the destination
  // untouched on failure.
  if (byteIndex < 0 || byteIndex >= Len(bytes)) Fail(kInvalidDestIndex, byteIndex);
  // With 4 bytes and byteIndex 2, an encoding that needs 3 bytes is refused rather than cut short.
  if (needed > Len(bytes) - byteIndex) Fail(kInvalidDestArray);
  if (charCount < 1) return 0;
  // Passes the measured size as the capacity, not the whole remaining space, so the bytes after
  // the encoded text keep their values.
  return DoEncode(chars, charCount, bytes.data() + byteIndex, needed);
}

TNetBytes TNetTextEncodingBase::EncodeChars(const std::u16string& text) const {
  if (text.empty()) return {};
  return EncodeChars(text.data(), Len(text));
}

TNetBytes TNetTextEncodingBase::EncodeChars(const std::u16string& text, int index, int count) const {
  CheckTextRange(Len(text), index, count);
  if (count == 0) return {};
  return EncodeChars(text.data() + index - 1, count);
}

int TNetTextEncodingBase::EncodeChars(const std::u16string& text, int charIndex, int charCount, TNetBytes& bytes,
                                      int byteIndex) const {
  CheckTextRange(Len(text), charIndex, charCount);
  if (charCount == 0) return 0;
  return EncodeChars(text.data() + charIndex - 1, charCount, bytes, byteIndex);
}

int TNetTextEncodingBase::CharCountOf(const TNetBytes& bytes) const {
  if (bytes.empty()) return 0;
  return DoCharCount(bytes.data(), Len(bytes));
}

int TNetTextEncodingBase::CharCountOf(const TNetBytes& bytes, int index, int count) const {
  CheckBytesRange(Len(bytes), index, count);
  if (count <= 0) return 0;
  return DoCharCount(bytes.data() + index, count);
}

TNetWideChars TNetTextEncodingBase::DecodeBytes(const TNetBytes& bytes) const {
  if (bytes.empty()) return {};
  return DecodeBytes(bytes.data(), Len(bytes));
}

TNetWideChars TNetTextEncodingBase::DecodeBytes(const TNetBytes& bytes, int index, int count) const {
  CheckBytesRange(Len(bytes), index, count);
  if (count <= 0) return {};
  return DecodeBytes(bytes.data() + index, count);
}

// Mirrors the pointer form of EncodeChars: measure, allocate, decode, then cut the array to the
// characters really written.
TNetWideChars TNetTextEncodingBase::DecodeBytes(const std::uint8_t* bytes, int count) const {
  int n = DoCharCount(bytes, count);
  if (n <= 0) return {};
  TNetWideChars out(static_cast<size_t>(n));
  int written = DoDecode(bytes, count, out.data(), n);
  out.resize(static_cast<size_t>(std::clamp(written, 0, n)));
  return out;
}

int TNetTextEncodingBase::DecodeBytes(const TNetBytes& bytes, int byteIndex, int byteCount, TNetWideChars& chars,
                                      int charIndex) const {
  CheckBytesRange(Len(bytes), byteIndex, byteCount);
  if (byteCount <= 0) return 0;
  return DecodeBytes(bytes.data() + byteIndex, byteCount, chars, charIndex);
}

int TNetTextEncodingBase::DecodeBytes(const std::uint8_t* bytes, int byteCount, TNetWideChars& chars,
                                      int charIndex) const {
  // T
  if (bytes == nullptr && byteCount != 0) Fail(kInvalidSourceArray);
  if (byteCount < 0) Fail(kInvalidCount, byteCount);
  // Here the index may equal the array's length, so input that yields no characters is accepted at
  // the end of the array.
  if (charIndex < 0 || charIndex > Len(chars)) Fail(kInvalidDestIndex, charIndex);
  int produced = byteCount == 0 ? 0 : DoCharCount(bytes, byteCount);
  if (produced > Len(chars) - charIndex) Fail(kInvalidDestArray);
  if (produced <= 0) return 0;
  return DoDecode(bytes, byteCount, chars.data() + charIndex, produced);
}

std::u16string TNetTextEncodingBase::DecodeToText(const TNetBytes& bytes) const {
  if (bytes.empty()) return {};
  return DecodeToText(bytes.data(), Len(bytes));
}

std::u16string TNetTextEncodingBase::DecodeToText(const TNetBytes& bytes, int index, int count) const {
  CheckBytesRange(Len(bytes), index, count);
  if (count <= 0) return {};
  return DecodeToText(bytes.data() + index, count);
}

std::u16string TNetTextEncodingBase::DecodeToText(const std::uint8_t* bytes, int count) const {
  int n = DoCharCount(bytes, count);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  // Decodes straight into the string's own buffer, which is why the string is created at full size
  // first and shortened afterwards.
  int written = DoDecode(bytes, count, out.data(), n);
  out.resize(static_cast<size_t>(std::clamp(written, 0, n)));
  return out;
}

// ---- code-page encodings ----

TNetMBCSEncoding::TNetMBCSEncoding(int codePage, std::uint32_t mbToWideFlags, std::uint32_t wideToMbFlags)
    : codePage_(codePage), mbToWideFlags_(mbToWideFlags), wideToMbFlags_(wideToMbFlags) {
  TCodePageInfo info;
  bool found = GetCodePageInfo(codePage, info);
  // Code page 20127 is US-ASCII. When the platform has no data for it, 1252 or else 437 stands in;
  // both agree with ASCII for the values below 128.
  if (!found && codePage == 20127) found = GetCodePageInfo(1252, info) || GetCodePageInfo(437, info);
  if (!found) throw ENetException(FormatEnglish(RSInvalidCodePage, {codePage}));
  // Keeps the page number from the lookup instead of the requested one, so the conversions and
  // PreambleBytes work with the page really found.
  codePage_ = info.CodePage;
  largestCharSize_ = info.MaxCharSize;
  isSingleByte_ = info.MaxCharSize == 1;
}

int TNetMBCSEncoding::DoByteCount(const char16_t* chars, int count) const {
  if (chars == nullptr || count <= 0) return 0;
  std::string out;
  // The size is found by running the whole conversion into a temporary string, so a measured
  // encode converts the text twice. A failed conversion counts as 0 bytes, which the callers turn
  // into an empty result.
  if (!WideToMultiByte(codePage_, wideToMbFlags_, chars, static_cast<size_t>(count), out)) return 0;
  return static_cast<int>(out.size());
}

int TNetMBCSEncoding::DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const {
  if (chars == nullptr || charCount <= 0 || bytes == nullptr || byteCount <= 0) return 0;
  std::string out;
  if (!WideToMultiByte(codePage_, wideToMbFlags_, chars, static_cast<size_t>(charCount), out)) return 0;
  if (static_cast<int>(out.size()) > byteCount) return 0;  // the buffer is too small: nothing written
  std::copy(out.begin(), out.end(), bytes);
  return static_cast<int>(out.size());
}

int TNetMBCSEncoding::DoCharCount(const std::uint8_t* bytes, int count) const {
  if (bytes == nullptr || count <= 0) return 0;
  std::u16string out;
  if (!MultiByteToWide(codePage_, mbToWideFlags_, bytes, static_cast<size_t>(count), out)) return 0;
  return static_cast<int>(out.size());
}

int TNetMBCSEncoding::DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const {
  if (bytes == nullptr || byteCount <= 0 || chars == nullptr || charCount <= 0) return 0;
  std::u16string out;
  if (!MultiByteToWide(codePage_, mbToWideFlags_, bytes, static_cast<size_t>(byteCount), out)) return 0;
  // All or nothing, as in DoEncode: if the decoded text does not fit, no character is written and
  // 0 is returned. The UTF-16, ASCII and 8-bit classes instead convert as much as fits.
  if (static_cast<int>(out.size()) > charCount) return 0;
  std::copy(out.begin(), out.end(), chars);
  return static_cast<int>(out.size());
}

// Reserves room for one character more than asked: 10 characters at a largest size of 4 give 44
// bytes.
int TNetMBCSEncoding::MaxByteCountOf(int charCount) const { return (charCount + 1) * largestCharSize_; }
int TNetMBCSEncoding::MaxCharCountOf(int byteCount) const { return byteCount; }

TNetBytes TNetMBCSEncoding::PreambleBytes() const {
  // Byte order marks for the Unicode pages: 1200 and 1201 are UTF-16 in little and big endian,
  // 12000 and 12001 the same for UTF-32, and 65001 is UTF-8. Other pages have none.
  switch (codePage_) {
    case 1200: return {0xFF, 0xFE};
    case 1201: return {0xFE, 0xFF};
    case 12000: return {0xFF, 0xFE, 0x00, 0x00};
    case 12001: return {0x00, 0x00, 0xFE, 0xFF};
    case 65001: return {0xEF, 0xBB, 0xBF};
    default: return {};
  }
}

int TNetUTF7Encoding::MaxByteCountOf(int charCount) const { return charCount * 3 + 2; }
int TNetUTF7Encoding::MaxCharCountOf(int byteCount) const { return byteCount; }

// One UTF-16 unit needs at most 3 bytes in UTF-8; a surrogate pair takes 4 bytes for its two
// units. With the extra 3, 10 units give 33.
int TNetUTF8Encoding::MaxByteCountOf(int charCount) const { return charCount * 3 + 3; }
int TNetUTF8Encoding::MaxCharCountOf(int byteCount) const { return byteCount + 1; }
TNetBytes TNetUTF8Encoding::PreambleBytes() const { return {0xEF, 0xBB, 0xBF}; }

// ---- UTF-16 ----

TNetUTF16LittleEndianEncoding::TNetUTF16LittleEndianEncoding() {
  isSingleByte_ = false;
  // A character outside the basic plane is a surrogate pair, two units of 2 bytes each.
  largestCharSize_ = 4;
}

int TNetUTF16LittleEndianEncoding::DoByteCount(const char16_t*, int count) const { return count * 2; }

int TNetUTF16LittleEndianEncoding::DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes,
                                            int byteCount) const {
  // Writes whole units only: 3 characters into 5 bytes gives m = 2 and 4 bytes written. Surrogates
  // are copied as they stand, without checking that they form pairs.
  int m = std::min(charCount, byteCount / 2);
  if (chars == nullptr || bytes == nullptr || m <= 0) return 0;
  for (int i = 0; i < m; ++i) {
    // Low byte first: U+20AC becomes AC 20.
    bytes[2 * i] = static_cast<std::uint8_t>(chars[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(chars[i] >> 8);
  }
  return 2 * m;
}

// An odd byte at the end is not counted, and DoDecode skips it too: 5 bytes give 2 characters.
int TNetUTF16LittleEndianEncoding::DoCharCount(const std::uint8_t*, int count) const { return count / 2; }

int TNetUTF16LittleEndianEncoding::DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars,
                                            int charCount) const {
  int m = std::min(byteCount / 2, charCount);
  if (bytes == nullptr || chars == nullptr || m <= 0) return 0;
  for (int i = 0; i < m; ++i) chars[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return m;
}

int TNetUTF16LittleEndianEncoding::MaxByteCountOf(int charCount) const { return charCount * 2 + 2; }
int TNetUTF16LittleEndianEncoding::MaxCharCountOf(int byteCount) const {
  // Counts an odd last byte as a character of its own and adds one more, so 5 bytes give 2 + 1 + 1
  // = 4, above the 2 that DoDecode produces.
  return byteCount / 2 + byteCount % 2 + 1;
}
TNetBytes TNetUTF16LittleEndianEncoding::PreambleBytes() const { return {0xFF, 0xFE}; }

int TNetUTF16BigEndianEncoding::DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes,
                                         int byteCount) const {
  int m = std::min(charCount, byteCount / 2);
  if (chars == nullptr || bytes == nullptr || m <= 0) return 0;
  for (int i = 0; i < m; ++i) {
    // High byte first: U+20AC becomes 20 AC. Apart from the byte order, the limits match the
    // little-endian version.
    bytes[2 * i] = static_cast<std::uint8_t>(chars[i] >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(chars[i] & 0xFF);
  }
  return 2 * m;
}

int TNetUTF16BigEndianEncoding::DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars,
                                         int charCount) const {
  int m = std::min(byteCount / 2, charCount);  // never reads past the given bytes
  if (bytes == nullptr || chars == nullptr || m <= 0) return 0;
  for (int i = 0; i < m; ++i) chars[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  return m;
}

TNetBytes TNetUTF16BigEndianEncoding::PreambleBytes() const { return {0xFE, 0xFF}; }

// ---- ASCII and 8-bit ----

TNetASCIIEncoding::TNetASCIIEncoding() {
  isSingleByte_ = true;
  largestCharSize_ = 1;
}

int TNetASCIIEncoding::DoByteCount(const char16_t*, int count) const { return count; }
int TNetASCIIEncoding::DoCharCount(const std::uint8_t*, int count) const { return count; }

int TNetASCIIEncoding::DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const {
  int m = std::min(charCount, byteCount);
  if (chars == nullptr || bytes == nullptr || m <= 0) return 0;
  // Units from 128 up become 63, the question mark. The test works on UTF-16 units, so a surrogate
  // pair yields two question marks and the length always equals the unit count.
  for (int i = 0; i < m; ++i) bytes[i] = chars[i] < 128 ? static_cast<std::uint8_t>(chars[i]) : 63;
  return m;
}

int TNetASCIIEncoding::DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const {
  int m = std::min(byteCount, charCount);
  if (bytes == nullptr || chars == nullptr || m <= 0) return 0;
  // Bytes from 128 up are not ASCII and become U+FFFD, the replacement character. Encoding that
  // again gives a question mark, so such bytes do not survive a round trip.
  for (int i = 0; i < m; ++i) chars[i] = bytes[i] < 128 ? static_cast<char16_t>(bytes[i]) : char16_t(0xFFFD);
  return m;
}

TNet8BitEncoding::TNet8BitEncoding() {
  isSingleByte_ = true;
  largestCharSize_ = 1;
}

int TNet8BitEncoding::DoByteCount(const char16_t*, int count) const { return count; }
int TNet8BitEncoding::DoCharCount(const std::uint8_t*, int count) const { return count; }

int TNet8BitEncoding::DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const {
  int m = std::min(charCount, byteCount);
  if (chars == nullptr || bytes == nullptr || m <= 0) return 0;
  // Units below 256 keep their value as one byte, and the rest become a question mark: U+00E9
  // gives E9, while U+20AC gives 63.
  for (int i = 0; i < m; ++i) bytes[i] = chars[i] < 256 ? static_cast<std::uint8_t>(chars[i]) : 63;
  return m;
}

int TNet8BitEncoding::DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const {
  int m = std::min(byteCount, charCount);
  if (bytes == nullptr || chars == nullptr || m <= 0) return 0;
  // Each byte becomes the unit of the same value, so decoding and then encoding with this class
  // returns any byte sequence unchanged.
  for (int i = 0; i < m; ++i) chars[i] = bytes[i];
  return m;
}

// ---- shared instances ----

namespace {

// One slot for each encoding kind, empty until first requested. EncodingOfKind uses the kind as
// the index, so a new kind above the present ones needs a larger array as well as a case in
// MakeEncoding.
std::atomic<std::shared_ptr<const TNetTextEncodingBase>> gEncodings[8];

std::shared_ptr<const TNetTextEncodingBase> MakeEncoding(int kind) {
  switch (kind) {
    case Encoding8Bit: return std::make_shared<TNet8BitEncoding>();
    case EncodingASCII: return std::make_shared<TNetASCIIEncoding>();
    case EncodingUTF16BE: return std::make_shared<TNetUTF16BigEndianEncoding>();
    case EncodingUTF16LE: return std::make_shared<TNetUTF16LittleEndianEncoding>();
    case EncodingUTF7: return std::make_shared<TNetUTF7Encoding>();
    case EncodingUTF8: return std::make_shared<TNetUTF8Encoding>();
    default: return std::make_shared<TNetMBCSEncoding>(0);
  }
}

}  // namespace

INetTextEncoding EncodingOfKind(std::uint8_t kind) {
  // Drops the top bit, so 0x83 selects the same kind as 3. The default kind is replaced next, and
  // values above EncodingUTF8 fall back to the system's encoding, which keeps the index inside the
  // array.
  int k = kind & 0x7F;
  if (k == EncodingDefault) k = NetLibraryDefaultEncodingKind;
  if (k > EncodingUTF8) k = EncodingOSDefault;
  auto& slot = gEncodings[k];
  std::shared_ptr<const TNetTextEncodingBase> current = slot.load();
  if (current) return current;
  // Built without a lock, so two threads may each make an instance. If construction throws, the
  // slot stays empty and the next call tries again.
  std::shared_ptr<const TNetTextEncodingBase> made = MakeEncoding(k);
  std::shared_ptr<const TNetTextEncodingBase> expected;
  // Publishes the instance only if the slot is still empty. On failure the exchange loads the
  // winner into expected, so all callers share one object for each kind, which the pointer
  // comparison in ConvertByteEncoding relies on.
  if (slot.compare_exchange_strong(expected, made)) return made;
  return expected;  // another thread published first; ours is released
}

void DefaultEncodingIfNil(INetTextEncoding& encoding, std::uint8_t kind) {
  if (!encoding) encoding = EncodingOfKind(kind);
}

INetTextEncoding ChooseEncoding(const INetTextEncoding& first, const INetTextEncoding& second, std::uint8_t kind) {
  // The first encoding that is set wins; the shared instance for kind is fetched only when both
  // are null.
  if (first) return first;
  if (second) return second;
  return EncodingOfKind(kind);
}

void ConvertByteEncoding(TNetBytes& bytes, INetTextEncoding source, INetTextEncoding target) {
  DefaultEncodingIfNil(source);
  DefaultEncodingIfNil(target);
  // Compares objects, not kinds. For the same object the bytes stay exactly as they are, even
  // those it could not decode; two separate instances of one encoding still go through the full
  // conversion.
  if (source == target) return;
  // Goes through UTF-16, so whatever the target cannot express is lost: the 8-bit byte E9 becomes
  // U+00E9 and then a question mark in ASCII. The input is replaced only after both steps succeed,
  // so an exception leaves it unchanged.
  bytes = target->EncodeChars(source->DecodeBytes(bytes));
}
