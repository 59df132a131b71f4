/*
 * Writes and reads records of named, tagged values in a binary stream, and converts floating-point
 * numbers to and from the 10-byte extended form. A record is a signature, a class name, a record
 * name, then entries of name, tag and value; an empty name ends the entries and one more zero byte
 * ends the record. Writing therefore runs BeginRecord, the value methods, EndRecord, and
 * ReadRecord takes the same layout apart into a TPropRecord. Text is Windows-1252 in memory, while
 * TextTag picks its form in the stream.
 */
#include "platform/base/property_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/textconv.h"

namespace {
// Bounds the recursion of ReadValue: lists at depth 0 to 15 are read, one at depth 16 raises
// EReadError.
constexpr int kMaxListDepth = 16;
}

// With duplicate names the first entry wins. The pointer leads into Entries, so it must not
// outlive a change to them.
const TPropEntry* TPropRecord::Find(const std::string& Name) const {
  for (const TPropEntry& e : Entries)
    if (e.Name == Name) return &e;
  return nullptr;
}

void DoubleToExtended(double Value, std::uint8_t Out[10]) {
  std::memset(Out, 0, 10);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &Value, 8);
  const bool negative = (bits >> 63) != 0;
  const int exp = int((bits >> 52) & 0x7FF);
  std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint16_t e = 0;
  std::uint64_t mant = 0;
  if (exp == 0x7FF) {  // infinity, NaN
    e = 0x7FFF;
    mant = (std::uint64_t{1} << 63) | (frac << 11);
  } else if (exp != 0) {
    e = std::uint16_t(exp - 1023 + 16383);
    mant = (std::uint64_t{1} << 63) | (frac << 11);
  } else if (frac != 0) {  // subnormal double: normal in the wider exponent range
    // Shifts the highest set bit up to the place of the leading one and lowers the exponent to
    // match. The smallest double, 2^-1074, needs 52 shifts and gets 1 - 1023 - 52 + 16383 = 15309.
    int shift = 0;
    while ((frac & (std::uint64_t{1} << 52)) == 0) {
      frac <<= 1;
      ++shift;
    }
    e = std::uint16_t(1 - 1023 - shift + 16383);
    mant = frac << 11;
  }
  if (negative) e |= 0x8000;
  std::memcpy(Out, &mant, 8);
  std::memcpy(Out + 8, &e, 2);
}

// Reads the mantissa as an integer with 63 fraction bits, hence the extra -63 in the exponent. The
// result is rounded to double precision; values beyond its range become infinity and far smaller
// ones zero. For infinity only the explicit leading bit may be set, so that bit is shifted out
// before the test.
double ExtendedToDouble(const std::uint8_t In[10]) {
  std::uint64_t mant = 0;
  std::uint16_t e = 0;
  std::memcpy(&mant, In, 8);
  std::memcpy(&e, In + 8, 2);
  const bool negative = (e & 0x8000) != 0;
  const int exp = e & 0x7FFF;
  double v;
  if (exp == 0x7FFF)
    v = (mant << 1) == 0 ? HUGE_VAL : std::nan("");
  else if (mant == 0)
    v = 0;
  else
    v = std::ldexp(double(mant), exp - 16383 - 63);
  return negative ? -v : v;
}

void LongDoubleToExtended(long double Value, std::uint8_t Out[10]) {
  constexpr int kBias = 16383;
  std::uint16_t e = 0;
  std::uint64_t mant = 0;
  const long double a = std::fabs(Value);
  if (std::isnan(Value)) {
    e = 0x7FFF;
    mant = std::uint64_t{3} << 62;  // quiet NaN
  } else if (std::isinf(Value)) {
    e = 0x7FFF;
    mant = std::uint64_t{1} << 63;
  } else if (a != 0) {
    int exp = 0;
    const long double m = std::frexp(a, &exp);  // a = m * 2^exp, m in [0.5, 1)
    // frexp yields m below 1 while the stored form has its leading one before the point, so the
    // exponent drops by one. For 1.0, m = 0.5 and exp = 1 give 16383 and mantissa 2^63.
    const int biased = exp - 1 + kBias;
    if (biased >= 0x7FFF) {  // beyond the form's range (a wider long double)
      e = 0x7FFF;
      mant = std::uint64_t{1} << 63;
    } else if (biased >= 1) {
      e = static_cast<std::uint16_t>(biased);
      mant = static_cast<std::uint64_t>(std::ldexp(m, 64));
    } else {  // below the normal range: exponent field 0, no explicit leading bit
      // Scaled by the smallest normal exponent: 2^-16383 becomes mantissa 2^62 with exponent field
      // 0.
      mant = static_cast<std::uint64_t>(std::ldexp(a, kBias - 1 + 63));
    }
  }
  // signbit also catches negative zero, which a comparison with 0 would miss.
  if (std::signbit(Value)) e |= 0x8000;
  std::memcpy(Out, &mant, 8);
  std::memcpy(Out + 8, &e, 2);
}

// Exponent field 0 is scaled like field 1, the counterpart of the branch below the normal range in
// LongDoubleToExtended.
long double ExtendedToLongDouble(const std::uint8_t In[10]) {
  std::uint64_t mant = 0;
  std::uint16_t e = 0;
  std::memcpy(&mant, In, 8);
  std::memcpy(&e, In + 8, 2);
  const int exp = e & 0x7FFF;
  long double v;
  if (exp == 0x7FFF)
    v = (mant << 1) == 0 ? HUGE_VALL : std::numeric_limits<long double>::quiet_NaN();
  else
    v = std::ldexp(static_cast<long double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
  return (e & 0x8000) != 0 ? -v : v;
}

// Chooses by size: UTF-16 unless UTF-8 is shorter, and the plain forms when the text is pure
// ASCII. "abc" gives String, 256 such letters LString, "gr\xFCn" (5 bytes against 8) Utf8String.
// Empty text meets the first test, 0 >= 0, and gives WString.
TPropTag TextTag(const std::string& Cp1252Text) {
  const std::string utf8 = Cp1252ToUtf8(Cp1252Text);
  const std::size_t units = Cp1252ToUtf16(Cp1252Text).size();
  if (utf8.size() >= 2 * units) return TPropTag::WString;
  if (utf8 == Cp1252Text) return Cp1252Text.size() <= 255 ? TPropTag::String : TPropTag::LString;
  return TPropTag::Utf8String;
}

// --- writing

void TPropertyWriter::BeginRecord(const std::string& ClassName) {
  s_.WriteBuffer("TPF0", 4);
  WriteShortString(ClassName);
  // The record name stays empty; ReadRecord still expects its length byte.
  WriteShortString(std::string());
}

void TPropertyWriter::EndRecord() {
  // This zero reads as an empty property name and ends the entries; the next one ends the list of
  // child records.
  WriteByte(0);
  WriteByte(0);
}

// The length has one byte, so longer text is cut at 255 without an error. An empty property name
// would be read back as the end of the record.
void TPropertyWriter::WriteShortString(const std::string& Text) {
  const std::size_t n = std::min<std::size_t>(Text.size(), 255);
  WriteByte(std::uint8_t(n));
  if (n) s_.WriteBuffer(Text.data(), std::int64_t(n));
}

void TPropertyWriter::WriteInt32(std::int32_t Value) {
  std::uint8_t b[4];
  const auto u = std::uint32_t(Value);
  for (int i = 0; i < 4; ++i) b[i] = std::uint8_t(u >> (8 * i));
  s_.WriteBuffer(b, 4);
}

// Takes the narrowest form that holds the value: 127 fits Int8, 128 needs Int16, 40000 needs
// Int32.
void TPropertyWriter::WriteIntegerValue(std::int32_t Value) {
  if (Value >= -128 && Value <= 127) {
    WriteByte(std::uint8_t(TPropTag::Int8));
    WriteByte(std::uint8_t(std::int8_t(Value)));
  } else if (Value >= -32768 && Value <= 32767) {
    WriteByte(std::uint8_t(TPropTag::Int16));
    const auto u = std::uint16_t(std::int16_t(Value));
    const std::uint8_t b[2] = {std::uint8_t(u), std::uint8_t(u >> 8)};
    s_.WriteBuffer(b, 2);
  } else {
    WriteByte(std::uint8_t(TPropTag::Int32));
    WriteInt32(Value);
  }
}

void TPropertyWriter::WriteInteger(const std::string& Name, std::int32_t Value) {
  WriteShortString(Name);
  WriteIntegerValue(Value);
}

void TPropertyWriter::WriteFloat(const std::string& Name, double Value) {
  WriteShortString(Name);
  WriteByte(std::uint8_t(TPropTag::Extended));
  std::uint8_t b[10];
  DoubleToExtended(Value, b);
  s_.WriteBuffer(b, 10);
}

void TPropertyWriter::WriteBoolean(const std::string& Name, bool Value) {
  WriteShortString(Name);
  WriteByte(std::uint8_t(Value ? TPropTag::True : TPropTag::False));
}

void TPropertyWriter::WriteIdent(const std::string& Name, const std::string& Ident) {
  WriteShortString(Name);
  WriteByte(std::uint8_t(TPropTag::Ident));
  WriteShortString(Ident);
}

void TPropertyWriter::WriteTextValue(const std::string& Cp1252Text, bool AllowWide) {
  TPropTag tag = TextTag(Cp1252Text);
  // List items come here with AllowWide false, so an empty item is stored as UTF-8 of length 0.
  if (tag == TPropTag::WString && !AllowWide) tag = TPropTag::Utf8String;
  WriteByte(std::uint8_t(tag));
  switch (tag) {
    case TPropTag::String:
      WriteShortString(Cp1252Text);
      break;
    case TPropTag::LString:
      WriteInt32(std::int32_t(Cp1252Text.size()));
      s_.WriteBuffer(Cp1252Text.data(), std::int64_t(Cp1252Text.size()));
      break;
    case TPropTag::WString: {
      const std::u16string wide = Cp1252ToUtf16(Cp1252Text);
      // The length counts UTF-16 units, not bytes.
      WriteInt32(std::int32_t(wide.size()));
      for (char16_t c : wide) {
        const std::uint8_t b[2] = {std::uint8_t(c), std::uint8_t(c >> 8)};
        s_.WriteBuffer(b, 2);
      }
      break;
    }
    default: {
      const std::string utf8 = Cp1252ToUtf8(Cp1252Text);
      WriteInt32(std::int32_t(utf8.size()));
      if (!utf8.empty()) s_.WriteBuffer(utf8.data(), std::int64_t(utf8.size()));
      break;
    }
  }
}

void TPropertyWriter::WriteText(const std::string& Name, const std::string& Cp1252Text) {
  WriteShortString(Name);
  WriteTextValue(Cp1252Text, true);
}

void TPropertyWriter::WriteBinary(const std::string& Name, const std::vector<std::uint8_t>& Data) {
  WriteShortString(Name);
  WriteByte(std::uint8_t(TPropTag::Binary));
  WriteInt32(std::int32_t(Data.size()));
  if (!Data.empty()) s_.WriteBuffer(Data.data(), std::int64_t(Data.size()));
}

// Members end at an empty string, so an empty member would cut the set short and leave the rest to
// be misread.
void TPropertyWriter::WriteSet(const std::string& Name, const std::vector<std::string>& Members) {
  WriteShortString(Name);
  WriteByte(std::uint8_t(TPropTag::Set));
  for (const std::string& m : Members) WriteShortString(m);
  WriteShortString(std::string());
}

void TPropertyWriter::WriteStringList(const std::string& Name, const std::vector<std::string>& Items) {
  WriteShortString(Name);
  WriteByte(std::uint8_t(TPropTag::List));
  for (const std::string& item : Items) WriteTextValue(item, false);
  // A zero where the next item's tag would stand ends the list.
  WriteByte(0);
}

// --- reading

std::int64_t TPropertyReader::Remaining() { return s_.Size() - s_.Position(); }

std::uint8_t TPropertyReader::ReadByte() {
  std::uint8_t b = 0;
  s_.ReadBuffer(&b, 1);
  return b;
}

std::uint32_t TPropertyReader::ReadUInt32() {
  std::uint8_t b[4];
  s_.ReadBuffer(b, 4);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::string TPropertyReader::ReadBytes(std::uint32_t Count) {
  // Checked before the string is allocated, so a damaged length cannot ask for up to 4 GB.
  if (std::int64_t(Count) > Remaining()) throw EReadError("Stream read error");
  std::string out(Count, '\0');
  if (Count) s_.ReadBuffer(out.data(), Count);
  return out;
}

std::string TPropertyReader::ReadShortString() { return ReadBytes(ReadByte()); }

TPropValue TPropertyReader::ReadValue(int Depth) {
  TPropValue v;
  v.Tag = TPropTag(ReadByte());
  switch (v.Tag) {
    case TPropTag::Int8:
      // The signed cast restores negative values: byte 0xFF becomes -1.
      v.Int = std::int8_t(ReadByte());
      break;
    case TPropTag::Int16: {
      // Declarators are evaluated in order, so the low byte is read first.
      const std::uint16_t lo = ReadByte(), hi = ReadByte();
      v.Int = std::int16_t(std::uint16_t(lo | hi << 8));
      break;
    }
    case TPropTag::Int32:
      v.Int = std::int32_t(ReadUInt32());
      break;
    case TPropTag::Extended: {
      std::uint8_t b[10];
      s_.ReadBuffer(b, 10);
      v.Float = ExtendedToDouble(b);
      break;
    }
    case TPropTag::String:
    case TPropTag::Ident:
      v.Text = ReadShortString();
      break;
    case TPropTag::LString:
    // Binary data is also held in Text, byte for byte and without conversion.
    case TPropTag::Binary:
      v.Text = ReadBytes(ReadUInt32());
      break;
    case TPropTag::Utf8String:
      v.Text = Utf8ToCp1252(ReadBytes(ReadUInt32()));
      break;
    case TPropTag::WString: {
      const std::uint32_t units = ReadUInt32();
      // Divides the remaining size because units * 2 could wrap in 32 bits: 0x80000000 would turn
      // into 0.
      if (units > std::uint64_t(Remaining()) / 2) throw EReadError("Stream read error");
      const std::string raw = ReadBytes(units * 2);
      std::u16string wide(units, u'\0');
      for (std::uint32_t i = 0; i < units; ++i)
        wide[i] = char16_t(std::uint8_t(raw[2 * i]) | std::uint8_t(raw[2 * i + 1]) << 8);
      v.Text = Utf16ToCp1252(wide);
      break;
    }
    // No bytes follow; the tag itself is the value.
    case TPropTag::False:
    case TPropTag::True:
      break;
    case TPropTag::Set:
      for (std::string m = ReadShortString(); !m.empty(); m = ReadShortString()) v.Members.push_back(m);
      break;
    case TPropTag::List:
      if (Depth >= kMaxListDepth) throw EReadError("Invalid property value");
      for (;;) {
        if (Remaining() < 1) throw EReadError("Stream read error");
        std::uint8_t next = 0;
        s_.ReadBuffer(&next, 1);
        if (next == 0) break;
        // The byte just read is the item's tag, which the nested ReadValue must read itself; the
        // stream therefore has to support seeking back.
        s_.Seek(-1, TSeekOrigin::soCurrent);
        v.Items.push_back(ReadValue(Depth + 1));
      }
      break;
    default:
      // The length of a value with an unknown tag is unknown too, so reading cannot skip it and go
      // on.
      throw EReadError("Invalid property value");
  }
  return v;
}

TPropRecord TPropertyReader::ReadRecord() {
  char sig[4] = {};
  if (Remaining() < 4) throw EReadError("Stream read error");
  s_.ReadBuffer(sig, 4);
  // A wrong signature raises EStreamError, unlike truncated data, which raises EReadError here.
  if (std::memcmp(sig, "TPF0", 4) != 0) throw EStreamError("Ung\xFCltiges Stream-Format");
  TPropRecord rec;
  rec.ClassName = ReadShortString();
  rec.Name = ReadShortString();
  for (std::string name = ReadShortString(); !name.empty(); name = ReadShortString()) {
    TPropEntry e;
    e.Name = std::move(name);
    e.Value = ReadValue(0);
    rec.Entries.push_back(std::move(e));
  }
  if (ReadByte() != 0) throw EReadError("Invalid property value");  // child records: none here
  return rec;
}

void RaisePropertyNotFound(const std::string& RecordName, const std::string& Name) {
  throw EReadError("Fehler beim Lesen von " + RecordName + "." + Name + ": Eigenschaft " + Name +
                   " existiert nicht.");
}

// Puts the size before the file bytes, low byte first: a file of 258 bytes starts with 2, 1, 0, 0.
std::vector<std::uint8_t> PackBitmapData(const std::vector<std::uint8_t>& BmpFile) {
  std::vector<std::uint8_t> out(4 + BmpFile.size());
  const auto n = std::uint32_t(BmpFile.size());
  for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(n >> (8 * i));
  std::copy(BmpFile.begin(), BmpFile.end(), out.begin() + 4);
  return out;
}

// Reverses PackBitmapData. Data too short for the prefix, or for the size it states, gives an
// empty result instead of an exception; bytes after the stated size are ignored.
std::vector<std::uint8_t> UnpackBitmapData(const std::string& Data) {
  if (Data.size() < 4) return {};
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(Data[i])) << (8 * i);
  // Subtracting on this side avoids a wrap of 4 + n, and the check above keeps the difference from
  // going below zero.
  if (n > Data.size() - 4) return {};
  return std::vector<std::uint8_t>(Data.begin() + 4, Data.begin() + 4 + n);
}
