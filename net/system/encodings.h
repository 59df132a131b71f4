// Text encodings of the internet library: every conversion between text and bytes (lines on
// the wire, commands and replies, file names, host names) goes through INetTextEncoding.
//
// INetTextEncoding is a shared reference to an immutable encoding object; nullptr is the unset
// encoding. One shared instance per kind is made on first use (EncodingOfKind).
//
// Indexes: byte and char arrays count from 0, wide text (std::u16string) from 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TNetBytes = std::vector<std::uint8_t>;
using TNetWideChars = std::vector<char16_t>;

class TNetTextEncodingBase;
using INetTextEncoding = std::shared_ptr<const TNetTextEncodingBase>;

// Kinds of the shared encodings (only the low 7 bits count; 8 to 127 act as EncodingOSDefault).
enum TNetEncodingKind : std::uint8_t {
  EncodingDefault = 0,    // the library default: ASCII
  EncodingOSDefault = 1,  // the ANSI code page (Windows-1252)
  Encoding8Bit = 2,
  EncodingASCII = 3,
  EncodingUTF16BE = 4,
  EncodingUTF16LE = 5,
  EncodingUTF7 = 6,
  EncodingUTF8 = 7,
};

inline constexpr TNetEncodingKind NetLibraryDefaultEncodingKind = EncodingASCII;

// Base of every encoding: the interface operations with their argument checks, on top of four
// primitives each encoding implements. Failed argument checks raise Exception (the runtime's
// general class) with "Character index out of bounds (%d)", "Invalid count (%d)",
// "Invalid destination index (%d)", "Invalid destination array" or "Invalid source array".
class TNetTextEncodingBase {
public:
  virtual ~TNetTextEncodingBase() = default;
  TNetTextEncodingBase(const TNetTextEncodingBase&) = delete;
  TNetTextEncodingBase& operator=(const TNetTextEncodingBase&) = delete;

  // Number of bytes the chars encode to.
  int ByteCountOf(const TNetWideChars& chars) const;
  int ByteCountOf(const TNetWideChars& chars, int index, int count) const;
  int ByteCountOf(const char16_t* chars, int count) const { return DoByteCount(chars, count); }
  int ByteCountOf(const std::u16string& text) const;
  int ByteCountOf(const std::u16string& text, int index, int count) const;

  TNetBytes EncodeChars(const TNetWideChars& chars) const;
  TNetBytes EncodeChars(const TNetWideChars& chars, int index, int count) const;
  int EncodeChars(const TNetWideChars& chars, int charIndex, int charCount, TNetBytes& bytes, int byteIndex) const;
  TNetBytes EncodeChars(const char16_t* chars, int count) const;
  int EncodeChars(const char16_t* chars, int charCount, TNetBytes& bytes, int byteIndex) const;
  int EncodeChars(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const {
    return DoEncode(chars, charCount, bytes, byteCount);
  }
  TNetBytes EncodeChars(const std::u16string& text) const;
  TNetBytes EncodeChars(const std::u16string& text, int index, int count) const;
  int EncodeChars(const std::u16string& text, int charIndex, int charCount, TNetBytes& bytes, int byteIndex) const;

  // Number of chars the bytes decode to.
  int CharCountOf(const TNetBytes& bytes) const;
  int CharCountOf(const TNetBytes& bytes, int index, int count) const;
  int CharCountOf(const std::uint8_t* bytes, int count) const { return DoCharCount(bytes, count); }

  TNetWideChars DecodeBytes(const TNetBytes& bytes) const;
  TNetWideChars DecodeBytes(const TNetBytes& bytes, int index, int count) const;
  TNetWideChars DecodeBytes(const std::uint8_t* bytes, int count) const;
  int DecodeBytes(const TNetBytes& bytes, int byteIndex, int byteCount, TNetWideChars& chars, int charIndex) const;
  int DecodeBytes(const std::uint8_t* bytes, int byteCount, TNetWideChars& chars, int charIndex) const;
  int DecodeBytes(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const {
    return DoDecode(bytes, byteCount, chars, charCount);
  }

  bool IsSingleByteEncoding() const { return isSingleByte_; }
  int LargestCharSize() const { return largestCharSize_; }
  virtual int MaxByteCountOf(int charCount) const = 0;
  virtual int MaxCharCountOf(int byteCount) const = 0;
  virtual TNetBytes PreambleBytes() const { return {}; }

  std::u16string DecodeToText(const TNetBytes& bytes) const;
  std::u16string DecodeToText(const TNetBytes& bytes, int index, int count) const;
  std::u16string DecodeToText(const std::uint8_t* bytes, int count) const;

protected:
  TNetTextEncodingBase() = default;

  virtual int DoByteCount(const char16_t* chars, int count) const = 0;
  virtual int DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const = 0;
  virtual int DoCharCount(const std::uint8_t* bytes, int count) const = 0;
  virtual int DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const = 0;

  bool isSingleByte_ = false;
  int largestCharSize_ = 0;
};

// A code page of the system's converters (Windows numbering; 0 is the ANSI code page).
// An unknown code page raises ENetException "Invalid codepage (%d)".
class TNetMBCSEncoding : public TNetTextEncodingBase {
public:
  TNetMBCSEncoding() : TNetMBCSEncoding(0, 0, 0) {}
  explicit TNetMBCSEncoding(int codePage) : TNetMBCSEncoding(codePage, 0, 0) {}
  TNetMBCSEncoding(int codePage, std::uint32_t mbToWideFlags, std::uint32_t wideToMbFlags);

  int CodePageNumber() const { return codePage_; }
  std::uint32_t MBToWideFlags() const { return mbToWideFlags_; }
  std::uint32_t WideToMBFlags() const { return wideToMbFlags_; }

  int MaxByteCountOf(int charCount) const override;
  int MaxCharCountOf(int byteCount) const override;
  TNetBytes PreambleBytes() const override;

protected:
  int DoByteCount(const char16_t* chars, int count) const override;
  int DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const override;
  int DoCharCount(const std::uint8_t* bytes, int count) const override;
  int DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const override;

private:
  int codePage_ = 0;
  std::uint32_t mbToWideFlags_ = 0;
  std::uint32_t wideToMbFlags_ = 0;
};

class TNetUTF7Encoding : public TNetMBCSEncoding {
public:
  TNetUTF7Encoding() : TNetMBCSEncoding(65000) {}
  int MaxByteCountOf(int charCount) const override;
  int MaxCharCountOf(int byteCount) const override;
};

class TNetUTF8Encoding : public TNetMBCSEncoding {
public:
  TNetUTF8Encoding() : TNetMBCSEncoding(65001) {}
  int MaxByteCountOf(int charCount) const override;
  int MaxCharCountOf(int byteCount) const override;
  TNetBytes PreambleBytes() const override;
};

class TNetUTF16LittleEndianEncoding : public TNetTextEncodingBase {
public:
  TNetUTF16LittleEndianEncoding();
  int MaxByteCountOf(int charCount) const override;
  int MaxCharCountOf(int byteCount) const override;
  TNetBytes PreambleBytes() const override;

protected:
  int DoByteCount(const char16_t* chars, int count) const override;
  int DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const override;
  int DoCharCount(const std::uint8_t* bytes, int count) const override;
  int DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const override;
};

class TNetUTF16BigEndianEncoding : public TNetUTF16LittleEndianEncoding {
public:
  TNetBytes PreambleBytes() const override;

protected:
  int DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const override;
  int DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const override;
};

// 7-bit ASCII: other characters become '?', other bytes U+FFFD.
class TNetASCIIEncoding : public TNetTextEncodingBase {
public:
  TNetASCIIEncoding();
  int MaxByteCountOf(int charCount) const override { return charCount; }
  int MaxCharCountOf(int byteCount) const override { return byteCount; }

protected:
  int DoByteCount(const char16_t* chars, int count) const override;
  int DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const override;
  int DoCharCount(const std::uint8_t* bytes, int count) const override;
  int DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const override;
};

// 8-bit: byte n is character n (0..255); other characters become '?'.
class TNet8BitEncoding : public TNetTextEncodingBase {
public:
  TNet8BitEncoding();
  int MaxByteCountOf(int charCount) const override { return charCount; }
  int MaxCharCountOf(int byteCount) const override { return byteCount; }

protected:
  int DoByteCount(const char16_t* chars, int count) const override;
  int DoEncode(const char16_t* chars, int charCount, std::uint8_t* bytes, int byteCount) const override;
  int DoCharCount(const std::uint8_t* bytes, int count) const override;
  int DoDecode(const std::uint8_t* bytes, int byteCount, char16_t* chars, int charCount) const override;
};

// The shared instance of a kind, made on first use; every caller gets the same one.
INetTextEncoding EncodingOfKind(std::uint8_t kind);

// Sets an unset reference to the shared instance of the kind.
void DefaultEncodingIfNil(INetTextEncoding& encoding, std::uint8_t kind = EncodingDefault);

// The first reference when set, else the second, else the shared instance of the kind.
INetTextEncoding ChooseEncoding(const INetTextEncoding& first, const INetTextEncoding& second,
                                std::uint8_t kind = EncodingDefault);

// Re-encodes the bytes from the source encoding into the target; nothing happens when both are
// the same instance. An unset encoding counts as the library default.
void ConvertByteEncoding(TNetBytes& bytes, INetTextEncoding source, INetTextEncoding target);
