// The property stream: value tags and payloads byte for byte, exact 80-bit floats, and damaged
// records that end in the stream errors instead of reading past the data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/property_stream.h"

namespace {

std::string Bytes(TMemoryStream& S) { return std::string(S.Bytes().begin(), S.Bytes().end()); }

// Runs the callback on a writer over an empty stream and returns a copy of the bytes, so the
// result outlives the stream.
std::string Written(const std::function<void(TPropertyWriter&)>& Write) {
  TMemoryStream s;
  TPropertyWriter w(s);
  Write(w);
  return Bytes(s);
}

}  // namespace

// The long double form is the 80-bit type's own storage, both ways, over the whole range: normal,
// below the normal range, the extremes, signed zero and infinity; a double gives the same bytes
// by either road.
TEST(PropertyStream, LongDoublesKeepTheirExact80BitForm) {
  // Comparing with the type's own storage makes sense just where long double has the 64-bit
  // mantissa of the x87 format; elsewhere the build stops here.
  static_assert(std::numeric_limits<long double>::digits == 64, "x86 extended long double expected");
  const long double values[] = {0.0L, -0.0L, 1.0L, -1.5L, 1.0L / 3, 12345678901234567890.0L,
                                std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::denorm_min(), -std::numeric_limits<long double>::min() / 3,
                                std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity()};
  for (long double v : values) {
    SCOPED_TRACE(static_cast<double>(v));
    // A long double takes more than 10 bytes because of padding, so own has room for 16 and the
    // comparisons stop after the 10 that hold the value.
    std::uint8_t form[10], own[16] = {};
    LongDoubleToExtended(v, form);
    std::memcpy(own, &v, sizeof v);
    EXPECT_EQ(std::memcmp(form, own, 10), 0);
    const long double back = ExtendedToLongDouble(form);
    // Bytes are compared because == would take -0.0 for 0.0.
    EXPECT_EQ(std::memcmp(&back, own, 10), 0);
  }
  std::uint8_t form[10];
  LongDoubleToExtended(std::numeric_limits<long double>::quiet_NaN(), form);
  // A NaN equals nothing, itself included, so the test asks for the kind of value.
  EXPECT_TRUE(std::isnan(ExtendedToLongDouble(form)));
  // -2.5e-310 and the smallest denormal lie below the normal range of double but inside that of
  // the 80-bit type, so the conversion has to normalise their mantissa.
  for (double d : {0.1, -2.5e-310, 1e300, std::numeric_limits<double>::denorm_min()}) {
    std::uint8_t viaDouble[10], viaLong[10];
    DoubleToExtended(d, viaDouble);
    LongDoubleToExtended(d, viaLong);
    EXPECT_EQ(std::memcmp(viaDouble, viaLong, 10), 0) << d;
  }
}

TEST(PropertyStream, ValuesTakeTheirTagsByteForByte) {
  using namespace std::string_literals;
  // A property is its name behind a length byte, then the tag, then the payload with the low byte
  // first: 300 is 0x012C and becomes 2C 01 after tag 03. The literals are split where the next
  // letter is a hex digit, since the escape would otherwise swallow it, and the s suffix keeps
  // zero bytes inside the string.
  struct Case {
    const char* what;
    std::function<void(TPropertyWriter&)> write;
    std::string bytes;
  } cases[] = {
      {"int8", [](auto& w) { w.WriteInteger("A", -128); }, "\x01" "A\x02\x80"s},
      {"int16", [](auto& w) { w.WriteInteger("A", 300); }, "\x01" "A\x03\x2C\x01"s},
      {"int32", [](auto& w) { w.WriteInteger("A", -40000); }, "\x01" "A\x04\xC0\x63\xFF\xFF"s},
      {"false", [](auto& w) { w.WriteBoolean("B", false); }, "\x01" "B\x08"s},
      {"true", [](auto& w) { w.WriteBoolean("B", true); }, "\x01" "B\x09"s},
      {"ident", [](auto& w) { w.WriteIdent("C", "clRed"); }, "\x01" "C\x07\x05" "clRed"s},
      {"7-bit text", [](auto& w) { w.WriteText("T", "abc"); }, "\x01T\x06\x03" "abc"s},
      {"accented word: UTF-8", [](auto& w) { w.WriteText("T", "caf\xE9"); }, "\x01T\x14\x05\x00\x00\x00" "caf\xC3\xA9"s},
      {"one accented letter: UTF-16", [](auto& w) { w.WriteText("T", "\xE9"); }, "\x01T\x12\x01\x00\x00\x00\xE9\x00"s},
      {"euro sign: UTF-16", [](auto& w) { w.WriteText("T", "\x80"); }, "\x01T\x12\x01\x00\x00\x00\xAC\x20"s},
      {"set", [](auto& w) { w.WriteSet("S", {"fsBold", "fsItalic"}); }, "\x01S\x0B\x06" "fsBold\x08" "fsItalic\x00"s},
      {"binary", [](auto& w) { w.WriteBinary("D", {1, 2}); }, "\x01" "D\x0A\x02\x00\x00\x00\x01\x02"s},
      {"string list", [](auto& w) { w.WriteStringList("L", {"a", "\xE9"}); },
       "\x01L\x01\x06\x01" "a\x14\x02\x00\x00\x00\xC3\xA9\x00"s},
      {"float 1.5", [](auto& w) { w.WriteFloat("F", 1.5); }, "\x01" "F\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"s},
      {"record frame", [](auto& w) { w.BeginRecord("TX"); w.EndRecord(); }, "TPF0\x02TX\x00\x00\x00"s},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.what;

  // 300 characters do not fit a one-byte length, so the text takes tag 0C with a four-byte count,
  // 2C 01 00 00.
  const std::string longText(300, 'x');
  const std::string bytes = Written([&](auto& w) { w.WriteText("T", longText); });
  EXPECT_EQ(bytes.substr(0, 7), std::string("\x01T\x0C\x2C\x01\x00\x00", 7));
}

TEST(PropertyStream, RecordsReadBackWithTextsNarrowedAndFloatsExact) {
  TMemoryStream s;
  TPropertyWriter w(s);
  const double values[] = {0.1, -1234.5e300, std::numeric_limits<double>::denorm_min(), 1.0 / 3};
  w.BeginRecord("TRec");
  w.WriteText("Wide", "\xE9");
  w.WriteText("Utf8", "caf\xE9 \x80");
  for (int i = 0; i < 4; ++i) w.WriteFloat("F" + std::to_string(i), values[i]);
  w.WriteStringList("L", {"x", "y"});
  w.EndRecord();
  // Writing left the position at the end of the record.
  s.SetPosition(0);
  TPropertyReader r(s);
  const TPropRecord rec = r.ReadRecord();
  EXPECT_EQ(rec.ClassName, "TRec");
  EXPECT_EQ(rec.Find("Wide")->Value.Text, "\xE9");
  EXPECT_EQ(rec.Find("Utf8")->Value.Text, "caf\xE9 \x80");
  // Exact equality is meant: a double fits the 80-bit form without rounding.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rec.Find("F" + std::to_string(i))->Value.Float, values[i]) << i;
  ASSERT_EQ(rec.Find("L")->Value.Items.size(), 2u);
  EXPECT_EQ(rec.Find("L")->Value.Items[1].Text, "y");
  // Nothing left means that the reader also took the zero bytes that close the record.
  EXPECT_EQ(r.Remaining(), 0);
}

TEST(PropertyStream, DamagedRecordsRaiseStreamErrors) {
  using namespace std::string_literals;
  // formatError tells the two failures apart: true for a wrong signature, false for data that ends
  // or goes wrong after it.
  struct Case {
    const char* what;
    std::string bytes;
    bool formatError;
  } cases[] = {
      {"no signature", "TPX0\x01" "A\x00\x00\x00"s, true},
      {"length past the end", "TPF0\x01" "A\x00\x01T\x0C\xFF\xFF\xFF\x7F" "ab"s, false},
      {"wide count past the end", "TPF0\x01" "A\x00\x01T\x12\x00\x00\x00\x40"s, false},
      {"unknown tag", "TPF0\x01" "A\x00\x01T\x33"s, false},
      {"cut short", "TPF0\x01" "A\x00\x01T\x02"s, false},
      {"nested lists too deep", "TPF0\x00\x00\x01L"s + std::string(64, '\x01'), false},
  };
  // The declared counts reach 0x7FFFFFFF bytes and 0x40000000 wide characters; the latter make
  // 2^31 bytes, past a signed 32-bit number. The last case opens 64 lists, one within the other.
  for (const Case& c : cases) {
    TMemoryStream s;
    s.WriteBuffer(c.bytes.data(), std::int64_t(c.bytes.size()));
    s.SetPosition(0);
    TPropertyReader r(s);
    try {
      r.ReadRecord();
      ADD_FAILURE() << c.what;
    } catch (const EReadError&) {
      // The first handler that fits wins, so a read error ends here even where EReadError is
      // itself a kind of EStreamError.
      EXPECT_FALSE(c.formatError) << c.what;
    } catch (const EStreamError& e) {
      EXPECT_TRUE(c.formatError) << c.what;
      EXPECT_EQ(e.Message(), "Ung\xFCltiges Stream-Format");
    }
  }
}

TEST(PropertyStream, BitmapDataCarriesItsSize) {
  const std::vector<std::uint8_t> bmp = {'B', 'M', 1, 2, 3};
  const std::vector<std::uint8_t> packed = PackBitmapData(bmp);
  // Four bytes of size stand before the five of data.
  EXPECT_EQ(packed.size(), 9u);
  EXPECT_EQ(UnpackBitmapData(std::string(packed.begin(), packed.end())), bmp);
  // The size says 255 but two bytes follow, so the result is empty rather than a shortened
  // picture.
  EXPECT_TRUE(UnpackBitmapData(std::string("\xFF\x00\x00\x00" "BM", 6)).empty());
}
