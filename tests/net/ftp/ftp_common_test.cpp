/*
 * Checks the FTP helper functions for paths, parameter lists, time stamps, permissions, XAUT text
 * and date encoding by calling them directly, with no server or connection. Expected values are
 * mostly literals, so a changed result shows up as a changed format or rule. The tests share no
 * state except the anonymous namespace's Lines alias, and can run in any order. XAUT decoding is
 * checked against a small encoder written here, and the time tests lean on the date encoding that
 * the last test pins to known day numbers.
 */
#include <gtest/gtest.h>

#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_rtl.h"

#include <cmath>

namespace {

using Lines = std::vector<std::string>;

// An absolute path replaces the base, and ".." cancels the step before it, so "/pub" with
// "incoming/../files/" gives "/pub/files/", trailing slash kept. Steps above the root are dropped,
// while a "." step stays. Climbing to the very top yields an empty string, not "/".
TEST(FtpPaths, ProcessPathResolvesAgainstTheBase) {
  struct Case {
    std::string base, path, expected;
  };
  const Case cases[] = {
      {"/pub", "incoming/../files/", "/pub/files/"},
      {"/pub", "incoming/../files", "/pub/files"},
      {"/pub", "/abs", "/abs"},
      {"/", "..", ""},
      {"/", "../x", "/x"},
      {"/", "a", "/a"},
      {"/", "", "/"},
      {"/pub/", "", "/pub/"},
      {"/pub", "a//b///c", "/pub/a/b/c"},
      {"/pub", "./a", "/pub/./a"},
      {"/a/b", "../../..", ""},
      {"/", "../../etc/passwd", "/etc/passwd"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FTPProcessPath(c.base, c.path, "/"), c.expected) << c.base << " + " << c.path;
}

TEST(FtpPaths, SplittingAndDelimiters) {
  // Positions count from one, which leaves 0 free to mean that there is no delimiter.
  EXPECT_EQ(FTPLastDelimiterPos("a/b\\c"), 4);
  EXPECT_EQ(FTPLastDelimiterPos("abc"), 0);
  EXPECT_EQ(FTPExtractPath("/pub/x.jpg"), "/pub");
  EXPECT_EQ(FTPExtractPath("x.jpg"), "");
  EXPECT_EQ(FTPExtractName("/pub\\x.jpg"), "x.jpg");
  EXPECT_EQ(FTPExtractName("x.jpg"), "x.jpg");
  EXPECT_EQ(FTPStripLeadingDelimiter("\\x"), "x");
  EXPECT_TRUE(FTPIsNavigationEntry("/.."));
  EXPECT_TRUE(FTPIsNavigationEntry("."));
  EXPECT_FALSE(FTPIsNavigationEntry("/..x"));
  // Each adjacent pair shrinks to one character, and a mixed pair becomes a slash. The result is
  // not scanned again: in "///" the first two merge and the third stays, giving "//".
  EXPECT_EQ(FTPCollapseDelimiters("a//b\\/c"), "a/b/c");
  EXPECT_EQ(FTPCollapseDelimiters("///"), "//");
  EXPECT_EQ(FTPCollapseDelimiters("a\\\\b/\\c"), "a\\b/c");
  EXPECT_EQ(FTPSlashesToBackslashes("/a/b"), "\\a\\b");
  EXPECT_EQ(FTPBackslashesToSlashes("\\a\\b"), "/a/b");
}

TEST(FtpParams, QuotedListAndFactList) {
  Lines list;
  FTPParseQuotedList("\"a b.txt\", \"c.txt\"", list);
  EXPECT_EQ(list, (Lines{"\"a b.txt\"", "\"c.txt\""}));
  // The same list is reused on purpose: old entries must be gone after each call. Empty entries
  // and the blanks after a comma are dropped, while quotes stay part of the entry.
  FTPParseQuotedList("x.txt,  y.txt,,z", list);
  EXPECT_EQ(list, (Lines{"x.txt", "y.txt", "z"}));
  FTPParseQuotedList("", list);
  EXPECT_TRUE(list.empty());

  std::string rest;
  // The first space ends the facts, so later spaces belong to the name in rest. Unlike the quoted
  // list, empty text here yields one empty entry.
  FTPSplitFactList("Modify=20090301040506;Create=;unknown x/y z.txt", list, ";", rest, " ");
  EXPECT_EQ(list, (Lines{"Modify=20090301040506", "Create=", "unknown"}));
  EXPECT_EQ(rest, "x/y z.txt");
  FTPSplitFactList("", list, ";", rest, " ");
  EXPECT_EQ(list, (Lines{""}));
  EXPECT_EQ(rest, "");
}

TEST(FtpTime, FactTimeRoundTrip) {
  const TDateTime t = EncodeDateTime(2009, 3, 1, 4, 5, 6, 7);
  EXPECT_EQ(FTPDateTimeToFactTime(t, true), "20090301040506.007");
  EXPECT_EQ(FTPDateTimeToFactTime(t, false), "20090301040506");
  // A zero fraction is left out even when milliseconds are asked for.
  EXPECT_EQ(FTPDateTimeToFactTime(EncodeDateTime(2009, 3, 1, 4, 5, 6, 0), true), "20090301040506");
  EXPECT_DOUBLE_EQ(FTPFactTimeToDateTime("20090301040506.007"), t);
  // ".5" is five milliseconds.
  EXPECT_DOUBLE_EQ(FTPFactTimeToDateTime("20090301040506.5"), EncodeDateTime(2009, 3, 1, 4, 5, 6, 5));
  EXPECT_EQ(FTPFactTimeToDateTime(""), 0);
  EXPECT_EQ(FTPFactTimeToLocal(""), 0);
  EXPECT_THROW(FTPFactTimeToDateTime("20091301000000"), EConvertError);
  EXPECT_THROW(FTPFactTimeToDateTime("20090101250000"), EConvertError);
  // Local and GMT conversions undo each other.
  EXPECT_NEAR(FTPFactTimeToLocal(FTPLocalToFactTimeGMT(t, true)), t, 1e-9);
}

TEST(FtpTime, TimeStampValidation) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Hour 24 passes but second 60 does not, and a dot or sign needs digits after it.
  const Case cases[] = {
      {"20090301040506", true},   {"20090301040506.5", true},  {"20090301040506+60", true},
      {"20090301040506-60", true}, {"2009030104050", false},    {"20091301040506", false},
      {"20090301240000", true},   {"20090301040560", false},   {"2009030104050x", false},
      {"20090301040506.", false}, {"20090301040506+", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FTPIsValidTimeStamp(c.text), c.valid) << c.text;
}

TEST(FtpTime, TimeStampWithZoneOffset) {
  // A positive offset moves the time forward: 04:05:06 with +60 becomes 05:05:06, so the two
  // results lie two hours apart.
  const TDateTime plus = FTPTimeStampToDateTime("20090301040506+60");
  const TDateTime minus = FTPTimeStampToDateTime("20090301040506-60");
  EXPECT_NEAR(plus - minus, 2.0 / 24.0, 1e-9);
  EXPECT_NEAR(plus, EncodeDateTime(2009, 3, 1, 5, 5, 6, 0), 1e-9);
  EXPECT_EQ(FTPTimeStampToDateTime(""), 0);
  // The helper returns days with the sign reversed: 90 minutes become -1.5/24, or -0.0625.
  EXPECT_NEAR(FTPZoneMinutesToOffset("90"), -1.5 / 24.0, 1e-12);
  EXPECT_NEAR(FTPZoneMinutesToOffset(" -30 "), 0.5 / 24.0, 1e-12);
}

TEST(FtpTime, UnixTextAndSixMonths) {
  EXPECT_EQ(FTPDateTimeToUnixText(25569.0), "0");
  EXPECT_EQ(FTPDateTimeToUnixText(25570.0), "86400");
  EXPECT_EQ(FTPDateTimeToUnixText(25569.5), "43200");
  EXPECT_EQ(FTPDateTimeToUnixText(25568.0), "-86400");

  // Day 1 is used below because it exists in every month; keeping today's day would make
  // EncodeDate throw on 29 February.
  const TNetDateTimeParts today = DecodeDateTime(TodayLocal());
  EXPECT_TRUE(FTPWithinSixMonths(TodayLocal()));
  EXPECT_TRUE(FTPWithinSixMonths(TodayLocal() + 400));  // the future counts as recent
  EXPECT_FALSE(FTPWithinSixMonths(EncodeDate(today.Year - 1, today.Month, 1)));
}

TEST(FtpPermissions, ModesAndOctalDigits) {
  // The result is a decimal number that reads like octal digits. In the third case s-type and
  // t-type marks add 4+2+1 in front, and capitals mean no execute bit, giving 7644.
  EXPECT_EQ(UnixPermissionsToOctal("rwx", "r-x", "r-x"), 755u);
  EXPECT_EQ(UnixPermissionsToOctal("rws", "r-x", "r-t"), 5755u);
  EXPECT_EQ(UnixPermissionsToOctal("rwS", "r-S", "r-T"), 7644u);
  EXPECT_EQ(UnixPermissionsToMode("rw-"), 0600u);
  EXPECT_TRUE(UnixPermissionsExecutable("rw-", "r--", "r-x"));
  EXPECT_TRUE(UnixPermissionsExecutable("rwS", "r--", "r--"));
  EXPECT_FALSE(UnixPermissionsExecutable("rw-", "r--", "r--"));
  // One group of the wrong length makes the answer false, whatever the others hold.
  EXPECT_FALSE(UnixPermissionsExecutable("rwx", "r-", "r-x"));
}

// Scrambles text the way a client of the scheme does, for the decoder to undo.
std::string Scramble(const std::string& plain, std::uint32_t session, bool scheme2) {
  std::string out = scheme2 ? "2 " : "1 ";
  for (size_t i = 0; i < plain.size(); ++i) {
    // The session's bytes are used in turn, lowest first. For 'a' under scheme 1, 0x61 ^ 0x78 is
    // 0x19, written as 0x36 and 0x3A.
    std::uint8_t b = static_cast<std::uint8_t>(plain[i]) ^ static_cast<std::uint8_t>(session >> (8 * (i % 4)));
    if (scheme2) b ^= static_cast<std::uint8_t>(XAUTConstant >> (8 * (i % 4)));
    out += static_cast<char>(0x35 + (b >> 4));
    out += static_cast<char>(0x31 + (b & 15));
  }
  return out;
}

TEST(FtpXaut, DecodesBothSchemes) {
  const std::uint32_t session = 0x12345678;
  EXPECT_EQ(XAUTDecode(Scramble("KELMOR:secret~kqz7m3", session, true), session), "KELMOR:secret~kqz7m3");
  EXPECT_EQ(XAUTDecode(Scramble("KELMOR:secret", session, false), session), "KELMOR:secret");
  // The same payload under the other scheme differs by the constant.
  const std::string p2 = Scramble("ab", session, true);
  // Only the scheme digit changes, so the decoder leaves the constant's lowest two bytes in the
  // text.
  const std::string asScheme1 = XAUTDecode("1" + p2.substr(1), session);
  ASSERT_EQ(asScheme1.size(), 2u);
  EXPECT_EQ(static_cast<std::uint8_t>(asScheme1[0]), static_cast<std::uint8_t>('a' ^ 0x58));
  EXPECT_EQ(static_cast<std::uint8_t>(asScheme1[1]), static_cast<std::uint8_t>('b' ^ 0x1C));
  EXPECT_EQ(XAUTDecode("2", session), "");
  EXPECT_EQ(XAUTDecode("2 ", session), "");
  // An odd last character is ignored; a pair outside the byte range is an error.
  EXPECT_EQ(XAUTDecode(Scramble("a", session, true) + "7", session), "a");
  EXPECT_THROW(XAUTDecode("2 !!", session), ERangeError);
  EXPECT_THROW(XAUTDecode("2 zz", session), ERangeError);
}

TEST(FtpXaut, SessionValuesAvoidTheExcludedValues) {
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t v = XAUTNewSessionValue();
    EXPECT_NE(v, 0u);
    EXPECT_NE(v, XAUTConstant);
    // A top byte of at most 126 keeps the value positive as a signed 32-bit number.
    EXPECT_LE(v >> 24, 126u);
    EXPECT_LE((v >> 16) & 0xFF, 254u);
    EXPECT_LE(v & 0xFF, 254u);
  }
}

TEST(FtpRuntime, DateEncodingRoundTrip) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1970, 1, 1), 25569);
  // This day follows 29 February 2000, so it also covers the 400-year leap rule.
  EXPECT_EQ(EncodeDate(2000, 3, 1), 36586);
  const TNetDateTimeParts p = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 2);
  EXPECT_EQ(p.Day, 29);
  EXPECT_EQ(p.Hour, 23);
  EXPECT_EQ(p.Minute, 59);
  EXPECT_EQ(p.Second, 59);
  EXPECT_EQ(p.MilliSecond, 999);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(23, 60, 0, 0), EConvertError);
  EXPECT_DOUBLE_EQ(EncodeTime(24, 0, 0, 0), 1.0);
}

}  // namespace
