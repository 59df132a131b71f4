// The internet library's shared toolbox: byte arrays, conversions between text, bytes and
// numbers, tokens and text search, tick counts and time-zone offsets, and small system
// queries. Every component of the library uses these instead of its own variants, so their
// edge behaviour (what an empty input or an index out of range gives) is protocol behaviour.
//
// Byte arrays count from 0, 8-bit text (Windows-1252 in std::string) from 1. A count below 0
// means everything from the index on. A broken precondition raises EAssertionFailed.
#pragma once

#include "net/system/encodings.h"
#include "net/system/format.h"
#include "platform/base/sysutils.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A date and time as days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;

// Eight 16-bit groups of an IPv6 address.
using TNetIPv6Address = std::array<std::uint16_t, 8>;

// ---- range lengths ----

// Bytes of the array from the index on, at most count when count is 0 or more.
int ByteRangeLength(const TNetBytes& bytes, int count, int index);
// Characters of the text from the index (from 1) on, at most count when count is 0 or more.
int TextRangeLength(const std::string& text, int count, int index);

// ---- byte arrays ----

void SetBytesTo(TNetBytes& bytes, int count, std::uint8_t value);
void CopyByteRange(const TNetBytes& source, int sourceIndex, TNetBytes& dest, int destIndex, int count);
void StoreWord(std::uint16_t value, TNetBytes& bytes, int index);
void StoreLongWord(std::uint32_t value, TNetBytes& bytes, int index);
void AddByteAtEnd(TNetBytes& bytes, std::uint8_t value);
void InsertFillBytes(TNetBytes& bytes, int index, int count, std::uint8_t fill);
TNetBytes BytesOfRange(const TNetBytes& bytes, int count = -1, int index = 0);
TNetBytes BytesFromMemory(const void* memory, int count);
TNetBytes Int64ToBytes(std::int64_t value);
TNetBytes Int32ToBytes(std::int32_t value);
TNetBytes LongWordToBytes(std::uint32_t value);
TNetBytes WordToBytes(std::uint16_t value);
TNetBytes ByteToBytes(std::uint8_t value);
std::int64_t Int64At(const TNetBytes& bytes, int index);
std::uint32_t LongWordAt(const TNetBytes& bytes, int index);
std::uint16_t WordAt(const TNetBytes& bytes, int index);
std::string IPv4TextAt(const TNetBytes& bytes, int index);
// Copies the 16 bytes at the index into the address as they lie (network order).
void IPv6AddressAt(const TNetBytes& bytes, int index, TNetIPv6Address& address);
std::string HexOfByte(std::uint8_t value);
std::string HexOfLongWord(std::uint32_t value);
std::string HexOfBytes(const TNetBytes& bytes, int count = -1, int index = 0);

// ---- text and bytes ----

// The bytes of the 8-bit text, re-encoded from the source encoding (unset: the ANSI code page)
// into the target (unset: the library default, ASCII).
TNetBytes TextToBytes(const std::string& text, INetTextEncoding target = nullptr, INetTextEncoding source = nullptr);
TNetBytes TextToBytes(const std::string& text, int count, int index, INetTextEncoding source = nullptr,
                      INetTextEncoding target = nullptr);
TNetBytes CharToBytes(char c, INetTextEncoding target = nullptr, INetTextEncoding source = nullptr);
// The bytes re-encoded from the byte encoding into the target encoding, one byte per
// character of the result; unset encodings are the library default.
std::string BytesToText(const TNetBytes& bytes, INetTextEncoding byteEncoding = nullptr,
                        INetTextEncoding target = nullptr);
std::string BytesToText(const TNetBytes& bytes, int index, int count, INetTextEncoding target = nullptr,
                        INetTextEncoding byteEncoding = nullptr);

class TStream;
// Reads count bytes (below 0: the rest) of the stream into the bytes from the index on.
std::int64_t ReadBytesFromStream(TStream* stream, TNetBytes& bytes, int count = -1, int index = 0);
// Writes the 8-bit text (or count characters of it from the index) re-encoded as TextToBytes does.
void WriteTextToStream(TStream* stream, const std::string& text, INetTextEncoding source = nullptr,
                       INetTextEncoding target = nullptr);
void WriteTextToStream(TStream* stream, const std::string& text, int count, int index,
                       INetTextEncoding source = nullptr, INetTextEncoding target = nullptr);

// ---- tokens, search and comparison ----

// The part of the text before the first delimiter; with deleteFlag the text keeps what
// follows the delimiter (or becomes empty when there is none).
std::string FetchToken(std::string& text, const std::string& delimiter = " ", bool deleteFlag = true,
                       bool caseSensitive = true);
// Position (from 1) of the first occurrence, 0 when absent.
int TextPos(const std::string& sub, const std::string& text);
// Position of the first occurrence at or after start (0 counts as 1); 0 when absent.
int FindText(const std::string& sub, const std::string& text, int start);
// Splits at the delimiter into lines (cleared first); empty parts are skipped. With trim the
// text and the parts are trimmed of blanks and control characters. With positions, the
// 1-based position of each part in the given text is stored beside it.
void SplitText(const std::string& text, std::vector<std::string>& lines, bool trim,
               const std::string& delimiter = " ", std::vector<int>* positions = nullptr);
std::string ReplaceText(const std::string& text, const std::string& oldPart, const std::string& newPart);
std::string ReplaceTexts(const std::string& text, const std::vector<std::string>& oldParts,
                         const std::vector<std::string>& newParts);
void DeleteText(std::string& text, int index, int count);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);
int CompareTextExact(const std::string& a, const std::string& b);
bool StartsWithText(const std::string& text, const std::string& part);
bool EndsWithText(const std::string& text, const std::string& part);
// Position (from 1) in the set of the character at the text position; 0 when none or when the
// position lies beyond the text; a position below 1 raises ENetException "Invalid ACharPos".
int SetIndexOfCharAt(const std::string& text, int position, const std::string& set);
bool CharAtIsInSet(const std::string& text, int position, const std::string& set);
bool CharAtEquals(const std::string& text, int position, char c);
int IndexOfWord(std::uint16_t value, const std::vector<std::uint16_t>& values);
int IndexOfText(const std::string& text, const std::vector<std::string>& texts, bool caseSensitive = false);
// Adds "name=value" and returns the list.
std::vector<std::string>& AddNameValue(std::vector<std::string>& list, const std::string& name,
                                       const std::string& value);
inline int ChooseValue(bool condition, int whenTrue, int whenFalse) { return condition ? whenTrue : whenFalse; }
inline std::string ChooseValue(bool condition, const std::string& whenTrue, const std::string& whenFalse) {
  return condition ? whenTrue : whenFalse;
}

// Case (AnsiUpperCase, AnsiLowerCase of Windows-1252; UpperCase of a..z only) and Trim come
// from platform/base/sysutils.h.

// ---- characters and numbers ----

bool IsOctalDigit(char c);
bool IsHexDigit(char c);
bool IsDecimalDigit(char c);
bool IsOctalText(const std::string& text, int count = -1, int index = 1);
bool IsHexText(const std::string& text, int count = -1, int index = 1);
bool IsDecimalText(const std::string& text, int count = -1, int index = 1);
// The runtime's 64-bit conversion: leading blanks, a sign, and "$", "x" or "0x" for hex.
bool TryTextToInt64(const std::string& text, std::int64_t& value);
bool IsNumericText(const std::string& text);
std::int64_t Int64OfTextDef(const std::string& text, std::int64_t defaultValue);
std::int64_t OctalTextToInt64(const std::string& text);
// Strict 32-bit conversion of the trimmed text; raises EConvertError.
int StrToIntTrimmed(const std::string& text);
int StrToIntTrimmedDef(const std::string& text, int defaultValue);
std::int64_t StrToInt64TrimmedDef(const std::string& text, std::int64_t defaultValue);
inline int MaxOf(int a, int b) { return a > b ? a : b; }
inline int MinOf(int a, int b) { return a < b ? a : b; }
inline std::int64_t MinOf(std::int64_t a, std::int64_t b) { return a < b ? a : b; }

// ---- time and ticks ----

// Milliseconds since the system started.
std::uint64_t TickCount64();
// newTicks - oldTicks, across the 64-bit wrap when newTicks is smaller.
std::uint64_t TickDiff64(std::uint64_t oldTicks, std::uint64_t newTicks);
std::uint64_t ElapsedTicks(std::uint64_t oldTicks);
// The local time's offset from UTC as a fraction of a day (positive east of Greenwich);
// raises ENetFailedToRetreiveTimeZoneInfo when the system cannot tell it.
TDateTime UTCOffsetOfLocalTime();
TDateTime LocalToUTC(TDateTime value);
TDateTime UTCToLocal(TDateTime value);

struct TNetFormatSettings {
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  std::string CurrencyString;
  int CurrencyDecimals = 0;
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  std::string ShortDateFormat;
  std::string LongDateFormat;
  std::string TimeAMString;
  std::string TimePMString;
  std::string LongTimeFormat;
  std::string ShortTimeFormat;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;
};

// The fixed English settings every message of the library is formatted with.
void EnglishFormatSettings(TNetFormatSettings& settings);

// ---- threads and system ----

bool CallerIsMainThread();
class TThread;
enum class TThreadPriority;
bool CallerIsThread(const TThread* thread);
void SetThreadPriorityOf(TThread* thread, TThreadPriority priority);
void SleepMs(unsigned milliseconds);
// Names the calling thread for debuggers and process lists.
void NameThreadForDebugger(const std::string& name);
// The path with a trailing path delimiter added when it has none.
std::string WithTrailingDelimiter(const std::string& path);
bool DirectoryExistsOf(const std::string& path);
inline std::uint16_t LittleEndianOf(std::uint16_t value) { return value; }
// Raises EOSError for the calling thread's last system error (errno).
[[noreturn]] void RaiseLastSystemError();
