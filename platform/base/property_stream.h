// The component property stream: records of published properties as the component streaming
// system writes them. A record is "TPF0", the class name and the (empty) object name as short
// strings, property entries (a short-string name, a tag byte and its payload), and two 0 bytes
// (end of the properties, end of the empty child list). Numbers are little-endian; floats travel
// as 80-bit extended values. Texts are 8-bit Windows-1252 here and are widened on the way out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/streams.h"

enum class TPropTag : std::uint8_t {
  Null = 0,
  List = 1,
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,
  String = 6,
  Ident = 7,
  False = 8,
  True = 9,
  Binary = 10,
  Set = 11,
  LString = 12,
  WString = 18,
  Utf8String = 20,
};

// One value read from a record: integers, floats, texts (narrowed to Windows-1252), identifiers,
// Booleans, binary data, sets (member names) and lists (items in Items).
struct TPropValue {
  TPropTag Tag = TPropTag::Null;
  std::int64_t Int = 0;
  double Float = 0;
  std::string Text;  // String, LString, WString, Utf8String, Ident, Binary
  std::vector<std::string> Members;
  std::vector<TPropValue> Items;
  bool IsInteger() const { return Tag == TPropTag::Int8 || Tag == TPropTag::Int16 || Tag == TPropTag::Int32; }
  bool IsText() const {
    return Tag == TPropTag::String || Tag == TPropTag::LString || Tag == TPropTag::WString ||
           Tag == TPropTag::Utf8String;
  }
  bool IsBoolean() const { return Tag == TPropTag::False || Tag == TPropTag::True; }
};

struct TPropEntry {
  std::string Name;
  TPropValue Value;
};

struct TPropRecord {
  std::string ClassName;
  std::string Name;
  std::vector<TPropEntry> Entries;
  // The entry of that name; null when the record has none.
  const TPropEntry* Find(const std::string& Name) const;
};

// The 80-bit extended form of a double (exact) and back (rounded to nearest).
void DoubleToExtended(double Value, std::uint8_t Out[10]);
double ExtendedToDouble(const std::uint8_t In[10]);
// The same form of a long double and back: exact both ways where long double is the 80-bit
// extended type (x86, which the calculator's arithmetic needs); elsewhere rounded to it.
void LongDoubleToExtended(long double Value, std::uint8_t Out[10]);
long double ExtendedToLongDouble(const std::uint8_t In[10]);

// The tag a text takes: String or LString for pure 7-bit text (by length), WString when its UTF-8
// form is not shorter than twice its UTF-16 units, else Utf8String.
TPropTag TextTag(const std::string& Cp1252Text);

class TPropertyWriter {
public:
  explicit TPropertyWriter(TStream& Stream) : s_(Stream) {}
  // "TPF0", the class name, an empty object name.
  void BeginRecord(const std::string& ClassName);
  // The end of the properties and of the (empty) child list.
  void EndRecord();

  // Integers take the smallest of the three integer tags.
  void WriteInteger(const std::string& Name, std::int32_t Value);
  void WriteFloat(const std::string& Name, double Value);
  void WriteBoolean(const std::string& Name, bool Value);
  void WriteIdent(const std::string& Name, const std::string& Ident);
  // The tag by TextTag.
  void WriteText(const std::string& Name, const std::string& Cp1252Text);
  void WriteBinary(const std::string& Name, const std::vector<std::uint8_t>& Data);
  void WriteSet(const std::string& Name, const std::vector<std::string>& Members);
  // A list of texts (each by TextTag, but never WString: UTF-8 then).
  void WriteStringList(const std::string& Name, const std::vector<std::string>& Items);

  void WriteShortString(const std::string& Text);

private:
  void WriteByte(std::uint8_t Byte) { s_.WriteBuffer(&Byte, 1); }
  void WriteInt32(std::int32_t Value);
  void WriteIntegerValue(std::int32_t Value);
  void WriteTextValue(const std::string& Cp1252Text, bool AllowWide);
  TStream& s_;
};

// Reads records; every length is checked against the bytes the stream still holds, so damaged
// data ends in EReadError, never in a huge allocation. A record that does not begin with "TPF0"
// raises EStreamError "Ungültiges Stream-Format".
class TPropertyReader {
public:
  explicit TPropertyReader(TStream& Stream) : s_(Stream) {}
  TPropRecord ReadRecord();
  std::int64_t Remaining();

private:
  std::uint8_t ReadByte();
  std::uint32_t ReadUInt32();
  std::string ReadBytes(std::uint32_t Count);
  std::string ReadShortString();
  TPropValue ReadValue(int Depth);
  TStream& s_;
};

// The read error of a property the receiving record does not have:
// "Fehler beim Lesen von <record>.<name>: Eigenschaft <name> existiert nicht."
[[noreturn]] void RaisePropertyNotFound(const std::string& RecordName, const std::string& Name);

// Bitmap data of a property stream: a 4-byte size, then the BMP file; the file alone back
// (empty when the size does not fit the data).
std::vector<std::uint8_t> PackBitmapData(const std::vector<std::uint8_t>& BmpFile);
std::vector<std::uint8_t> UnpackBitmapData(const std::string& Data);
