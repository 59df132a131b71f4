/*
 * Checks the conversion of IP address texts to numbers and back. The IPv4 reader is lenient: it
 * accepts short, octal and hexadecimal forms and cuts oversized parts, while the IPv6 reader
 * rejects anything malformed. The canonical functions report failure with an empty string, the
 * numeric ones through an error flag or, in the overload without that flag, by an exception.
 */
#include "net/system/exceptions.h"
#include "net/system/ip_address_text.h"

#include <gtest/gtest.h>

TEST(IPAddressText, TolerantIPv4Forms) {
  struct Case {
    const char* text;
    bool error;
    std::uint32_t value;
  };
  // The last part fills the bytes still open: in "1.65538" the value 0x10002 takes the lower
  // three, giving 0x01010002. A leading 0 means octal, so "012" is 10 and "010" is 8.
  const Case cases[] = {
      {"127.0.0.1", false, 0x7F000001},  {"127.1", false, 0x7F000001},      {"0x7f.0.0.1", false, 0x7F000001},
      {"0X7F.1", false, 0x7F000001},     {"012.0.0.010", false, 0x0A000008}, {"1.2", false, 0x01000002},
      {"1.65538", false, 0x01010002},    {"16909060", false, 0x01020304},    {"255.255.255.255", false, 0xFFFFFFFF},
      {"1.2.3.256", false, 0x01020300},  // a part is cut to its byte
      {"1.2.3.4.5", false, 0x02030405},  // a fifth part shifts the first one out
      {"1.2.3.z", true, 0},              {"0x.1", true, 0},                  {"0x1g.1", true, 0},
      {"", true, 0},                     {"a", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Left unset on purpose of the check below: the function has to assign it on success as well
    // as on failure.
    bool error;
    std::uint32_t v = IPv4TextToUInt32(c.text, error);
    EXPECT_EQ(error, c.error);
    if (!c.error) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(CanonicalIPv4Text(c.text), UInt32ToIPv4Text(c.value));
    } else {
      EXPECT_EQ(CanonicalIPv4Text(c.text), "");
    }
  }
  EXPECT_EQ(CanonicalIPv4Text("127.1"), "127.0.0.1");
  // With 2 the value is cut to its low 16 bits, and with 7 to its low 8.
  EXPECT_EQ(IPv4PartInRange(2, 0x12345), 0x2345u);
  EXPECT_EQ(IPv4PartInRange(7, 0x1FF), 0xFFu);
}

TEST(IPAddressText, CanonicalIPv6) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  const Case cases[] = {
      {"::1", "0:0:0:0:0:0:0:1"},
      {"::", "0:0:0:0:0:0:0:0"},
      {"fe80::1", "FE80:0:0:0:0:0:0:1"},
      {"1::", "1:0:0:0:0:0:0:0"},
      {"2001:DB8:0:0:8:800:200C:417A", "2001:DB8:0:0:8:800:200C:417A"},
      {"2001:0db8::0008:0800:200c:417a", "2001:DB8:0:0:8:800:200C:417A"},
      {"::ffff:1.2.3.4", "0:0:0:0:0:FFFF:0102:0304"},
      {"::1.2.3.4", "0:0:0:0:0:0:0102:0304"},
      {"1:2:3:4:5:6:10.0.0.255", "1:2:3:4:5:6:0A00:00FF"},
      {"1::2::3", ""},
      {"1.2.3.4", ""},
      {"12345::1", ""},
      {"::1.2.3.4567", ""},
      {"::1.2.3.256", ""},
      {"::a.1.2.3", ""},
      {"1:2:3", ""},                // groups missing without "::"
      {"1:2:3:4:5:6:7:8:9", ""},
      {"::1.2.3", ""},
      {"::g", ""},
      {"1:2:3:4:5:6:1.2.3.4:1", ""},
      {"", ""},
      {"fe80::1%eth0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CanonicalIPv6Text(c.text), c.canonical);
  }
}

TEST(IPAddressText, IPv6Words) {
  TNetIPv6Address words;
  bool error;
  IPv6TextToWords("fe80::1:2", words, error);
  EXPECT_FALSE(error);
  // Words are in reading order; three of the eight are given, so "::" stands for five zeros.
  EXPECT_EQ(words, (TNetIPv6Address{0xFE80, 0, 0, 0, 0, 0, 1, 2}));
  IPv6TextToWords("::ffff:1.2.3.4", words, error);
  EXPECT_EQ(words, (TNetIPv6Address{0, 0, 0, 0, 0, 0xFFFF, 0x0102, 0x0304}));
  IPv6TextToWords("nope", words, error);
  EXPECT_TRUE(error);
  try {
    IPv6TextToWords("1::2::3", words);
    // Reached only if nothing was thrown, and it leaves the test at once.
    FAIL();
  } catch (const ENetInvalidIPv6Address& e) {
    EXPECT_EQ(e.Message(), "1::2::3 is not a valid IPv6 address");
  }
  // This form pads each word to four digits, unlike the canonical text.
  EXPECT_EQ(IPv6WordsToText({0, 0, 0, 0, 0, 0, 0, 1}), "0000:0000:0000:0000:0000:0000:0000:0001");
  EXPECT_EQ(IPv6WordsToText({0xFE80, 0xABC, 0, 0, 0, 0, 0, 0xFFFF}), "FE80:0ABC:0000:0000:0000:0000:0000:FFFF");
}
