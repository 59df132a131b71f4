/*
 * Checks the free helper routines and the exception classes with fixed inputs and expected
 * results: formatting, byte arrays, encodings, splitting, searching, number parsing, ticks and
 * time zones. Positions in text count from 1 with 0 for "not found", while indexes into byte
 * arrays and lists count from 0, and many cases sit right at those limits. The tests don't depend
 * on each other. Those that change the numeric locale or the TZ variable save the old value first
 * and put it back at the end.
 */
#include "net/system/exceptions.h"
#include "net/system/routines.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

// Lets the cases write bytes as plain integers; each value is cut to its low 8 bits.
TNetBytes B(std::initializer_list<int> v) {
  TNetBytes out;
  for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}

}  // namespace

TEST(Format, EnglishTemplates) {
  struct Case {
    std::string expected;
    std::string got;
  };
  // Precision pads integers with zeros (%.4d of 42 gives 0042) but cuts texts (%.2s of abc gives
  // ab). An index such as %2:s picks the argument by its 0-based place, and %*d takes its width
  // from the argument before the value, so {3, 7} gives 7 in three columns.
  const Case cases[] = {
      {"Socket Error # 10061\r\nConnection refused.", FormatEnglish(RSSocketError, {10061, "Connection refused."})},
      {"Invalid Port Range (20 - 10)", FormatEnglish(RSInvalidPortRange, {20, 10})},
      {"2024 1 2 3 4 5", FormatEnglish("%4d%2d%2d%2d%2d%2d", {2024, 1, 2, 3, 4, 5})},
      {"   42|42   |0042|-7", FormatEnglish("%5d|%-5d|%.4d|%d", {42, 42, 42, -7})},
      {"FF|0000FFFF|FFFFFFFF", FormatEnglish("%x|%.8x|%x", {255, 65535, -1})},
      {"abc|ab|xy abc", FormatEnglish("%s|%.2s|%2:s %0:s", {"abc", "abc", "xy"})},
      {"1234.57|1,234.57|$1,234.57", FormatEnglish("%.2f|%n|%m", {1234.567, 1234.567, 1234.567})},
      {"1.50000000000000E+003", FormatEnglish("%e", {1500.0})},
      {"100%", FormatEnglish("%d%%", {100})},
      {"  7", FormatEnglish("%*d", {3, 7})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(FormatEnglish("%s %s", {"a", "b"}), "a b");
  EXPECT_EQ(FormatEnglish("%1:s-%0:s", {"a", "b"}), "b-a");

  // Three ways to fail: an argument of the wrong type, too few arguments, and an unknown format
  // letter.
  EXPECT_THROW(FormatEnglish("%d", {"text"}), EConvertError);
  EXPECT_THROW(FormatEnglish("%s %s", {"one"}), EConvertError);
  EXPECT_THROW(FormatEnglish("%q", {1}), EConvertError);
}

TEST(Format, IgnoresTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because later setlocale calls may overwrite the text the pointer refers to.
  std::string saved = old ? old : "C";
  // German writes a decimal comma, which would show up as "2,5". If neither locale is installed,
  // the check runs under the current one.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "de_DE");
  EXPECT_EQ(FormatEnglish("%.1f", {2.5}), "2.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Exceptions, TreeAndTexts) {
  ENetConnClosedGracefully closed;
  EXPECT_EQ(closed.Message(), "Connection Closed Gracefully.");
  // The casts pin the class tree, on which handlers that catch a base class depend.
  EXPECT_NE(dynamic_cast<ENetSilentException*>(&closed), nullptr);

  ENetNotASocket notSock(10038, "x");
  EXPECT_EQ(notSock.SocketErrorCode(), 10038);
  EXPECT_NE(dynamic_cast<ENetSocketError*>(&notSock), nullptr);
  EXPECT_NE(dynamic_cast<Exception*>(&notSock), nullptr);

  EXPECT_EQ(ENetCanNotBindPortInRange(5000, 5010).Message(), "Can not bind in port range (5000 - 5010)");
  ENetIPVersionUnsupported unsupported;
  EXPECT_NE(dynamic_cast<ENetStackError*>(&unsupported), nullptr);
  EXPECT_EQ(ENetStackSetSizeExceeded().Message(), "Set Size Exceeded.");
}

TEST(Exceptions, WinsockStubErrorMessage) {
  // With code 0 the message is the formatted text alone; a nonzero code adds a colon and the
  // system's text for it.
  ENetWinsockStubError plain(0, RSWinsockCallError, {"bind"});
  EXPECT_EQ(plain.Message(), "Error on call to Winsock2 library function bind");
  EXPECT_EQ(plain.Title(), plain.Message());
  EXPECT_TRUE(plain.SystemErrorText().empty());

  ENetWinsockStubError coded(10022, RSWinsockCallError, {"bind"});
  EXPECT_EQ(coded.LastErrorCode(), 10022u);
  EXPECT_FALSE(coded.SystemErrorText().empty());
  EXPECT_EQ(coded.Message(), "Error on call to Winsock2 library function bind: " + coded.SystemErrorText());
}

TEST(Routines, RangeLengths) {
  // The arguments are length, then index; -1 means all that is left. From index 8 of 10 bytes only
  // 2 remain, so a wish for 3 gives 2, and an index past the end gives 0. A negative index raises.
  TNetBytes ten(10);
  EXPECT_EQ(ByteRangeLength(ten, -1, 12), 0);
  EXPECT_EQ(ByteRangeLength(ten, 3, 8), 2);
  EXPECT_EQ(ByteRangeLength(ten, -1, 4), 6);
  EXPECT_EQ(ByteRangeLength(ten, 0, 4), 0);
  EXPECT_THROW(ByteRangeLength(ten, 1, -1), EAssertionFailed);
  // Text counts from 1, so position 2 of "hello" leaves 5 - 2 + 1 = 4 characters, and position 0
  // raises.
  EXPECT_EQ(TextRangeLength("hello", -1, 2), 4);
  EXPECT_EQ(TextRangeLength("hello", 2, 5), 1);
  EXPECT_EQ(TextRangeLength("hello", -1, 9), 0);
  EXPECT_THROW(TextRangeLength("hello", -1, 0), EAssertionFailed);
}

TEST(Routines, ByteArrays) {
  // Numbers are stored low byte first.
  EXPECT_EQ(Int64ToBytes(0x0102030405060708), B({8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(WordToBytes(0xABCD), B({0xCD, 0xAB}));
  EXPECT_EQ(LongWordAt(B({0, 0x78, 0x56, 0x34, 0x12}), 1), 0x12345678u);
  EXPECT_EQ(Int64At(Int64ToBytes(-2), 0), -2);
  // A word needs two bytes from the index on, and only one is there.
  EXPECT_THROW(WordAt(B({1}), 0), EAssertionFailed);

  TNetBytes b = B({1, 2, 3});
  // The arguments are index, count and fill value. An index equal to the size appends, and one
  // beyond it raises.
  InsertFillBytes(b, 1, 2, 9);
  EXPECT_EQ(b, B({1, 9, 9, 2, 3}));
  InsertFillBytes(b, 5, 1, 7);  // at the end: append
  EXPECT_EQ(b, B({1, 9, 9, 2, 3, 7}));
  EXPECT_THROW(InsertFillBytes(b, 7, 1, 0), EAssertionFailed);

  // Overwrites four bytes in place from index 2, low byte first; the array keeps its size.
  StoreLongWord(0x01020304, b, 2);
  EXPECT_EQ(b, B({1, 9, 4, 3, 2, 1}));
  EXPECT_EQ(BytesOfRange(b, 2, 4), B({2, 1}));
  EXPECT_TRUE(BytesOfRange(b, -1, 6).empty());

  EXPECT_EQ(IPv4TextAt(B({0, 192, 168, 0, 10}), 1), "192.168.0.10");
  // Takes 2 bytes from index 1, so 0A is skipped.
  EXPECT_EQ(HexOfBytes(B({0x0A, 0xFF, 0x10}), 2, 1), "FF10");
  // Written high digit first, unlike the stored byte order.
  EXPECT_EQ(HexOfLongWord(0x00AB12CD), "00AB12CD");
  EXPECT_EQ(HexOfBytes(TNetBytes()), "");
}

TEST(Routines, TextAndBytes) {
  // Unset encodings: 8-bit text goes out as ASCII, bytes come back unchanged.
  EXPECT_EQ(TextToBytes("a\xE4"), B({'a', 63}));
  EXPECT_EQ(BytesToText(B({0xE4})), "\xE4");
  EXPECT_EQ(TextToBytes("a\xE4", EncodingOfKind(EncodingUTF8)), B({'a', 0xC3, 0xA4}));
  // Length 2 from position 3 takes "z" and the 8-bit character, which becomes two bytes in UTF-8.
  EXPECT_EQ(TextToBytes("xyz\xE4", 2, 3, nullptr, EncodingOfKind(EncodingUTF8)), B({'z', 0xC3, 0xA4}));
  EXPECT_TRUE(TextToBytes("abc", -1, 4).empty());
  // The first encoding describes the bytes, the second the text to return, so C3 A4 shrinks to the
  // single character E4.
  EXPECT_EQ(BytesToText(B({'a', 0xC3, 0xA4}), EncodingOfKind(EncodingUTF8), EncodingOfKind(EncodingOSDefault)),
            "a\xE4");
  EXPECT_EQ(BytesToText(B({'a', 'b', 'c', 'd'}), 1, 2), "bc");
  // The character 0x80 is the euro sign in Windows-1252, U+20AC, which UTF-8 writes as E2 82 AC.
  EXPECT_EQ(CharToBytes('\x80', EncodingOfKind(EncodingUTF8)), B({0xE2, 0x82, 0xAC}));
}

TEST(Routines, FetchToken) {
  std::string text = "a.b";
  // The token and its delimiter are cut from the text. When no delimiter is left, the whole rest
  // is returned and the text becomes empty.
  EXPECT_EQ(FetchToken(text, "."), "a");
  EXPECT_EQ(text, "b");
  EXPECT_EQ(FetchToken(text, "."), "b");
  EXPECT_EQ(text, "");
  EXPECT_EQ(FetchToken(text, "."), "");

  text = "no delimiter";
  // The third argument set to false leaves the source text as it was.
  EXPECT_EQ(FetchToken(text, ";", false), "no delimiter");
  EXPECT_EQ(text, "no delimiter");
  EXPECT_EQ(FetchToken(text, ";"), "no delimiter");
  EXPECT_EQ(text, "");

  text = "userANDpass";
  // The last argument asks for matching case: "and" is then not found in "AND" and the whole text
  // comes back.
  EXPECT_EQ(FetchToken(text, "and", true, true), "userANDpass");
  text = "userANDpass";
  EXPECT_EQ(FetchToken(text, "and", true, false), "user");
  EXPECT_EQ(text, "pass");

  // The length is given explicitly because a C string would end at the embedded zero.
  text = std::string("ab\0cd", 5);
  EXPECT_EQ(FetchToken(text, std::string(1, '\0')), "ab");
  EXPECT_EQ(text, "cd");
}

TEST(Routines, SplitText) {
  std::vector<std::string> lines;
  std::vector<int> pos;
  // Empty pieces are dropped, and the output vector is replaced on each call.
  SplitText("a,,b", lines, false, ",");
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  // The blank between the commas is a piece of its own, so it survives as an empty text after
  // trimming. Positions refer to the untrimmed source: a is character 2, the blank 5 and b 7.
  SplitText(" a , ,b", lines, true, ",", &pos);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(pos, (std::vector<int>{2, 5, 7}));
  SplitText("   ", lines, true, ",");
  EXPECT_TRUE(lines.empty());
  SplitText("PORT  1,2", lines, true, " ");
  EXPECT_EQ(lines, (std::vector<std::string>{"PORT", "1,2"}));
  SplitText("a<>b<>", lines, false, "<>");
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(Routines, SearchAndCompare) {
  EXPECT_EQ(TextPos("lo", "hello"), 4);
  EXPECT_EQ(TextPos("", "hello"), 0);
  EXPECT_EQ(FindText("l", "hello", 4), 4);
  // A start of 0 searches from the beginning, just as 1 would.
  EXPECT_EQ(FindText("l", "hello", 0), 3);
  EXPECT_EQ(FindText("lo", "hello", 5), 0);
  EXPECT_EQ(ReplaceText("aXbXc", "X", "--"), "a--b--c");
  EXPECT_EQ(ReplaceText("aaa", "a", "b"), "bbb");
  // The pairs are applied one after the other: "abc" becomes "bbc", then "ccc".
  EXPECT_EQ(ReplaceTexts("abc", {"a", "b"}, {"b", "c"}), "ccc");

  // The literal is split after \xDF because the following e would otherwise be read as part of the
  // hex escape.
  EXPECT_TRUE(SameTextIgnoringCase("Stra\xDF" "e \xC4RGER", "stra\xDF" "e \xE4rger"));
  EXPECT_FALSE(SameTextIgnoringCase("ab", "abc"));
  // The order is alphabetical, not by byte value: a comes before B, and between equal letters the
  // small one comes first.
  EXPECT_LT(CompareTextExact("a", "B"), 0);
  EXPECT_LT(CompareTextExact("a", "A"), 0);
  EXPECT_GT(CompareTextExact("b", "A"), 0);
  EXPECT_EQ(CompareTextExact("abc", "abc"), 0);

  EXPECT_TRUE(StartsWithText("anything", ""));
  EXPECT_FALSE(StartsWithText("ab", "abc"));
  EXPECT_TRUE(StartsWithText("Hello", "hE"));
  EXPECT_TRUE(EndsWithText("file.JPG", ".jpg"));

  // The result is the place within the set, not within the text: @ is the second character of
  // ".@".
  EXPECT_EQ(SetIndexOfCharAt("a@b", 2, ".@"), 2);
  EXPECT_EQ(SetIndexOfCharAt("a@b", 9, ".@"), 0);
  EXPECT_THROW(SetIndexOfCharAt("a@b", 0, ".@"), ENetException);
  EXPECT_FALSE(CharAtEquals("abc", 4, 'c'));
  EXPECT_TRUE(CharAtEquals("abc", 3, 'c'));
  // A position past the end is just unequal, but one below 1 raises.
  try {
    CharAtEquals("abc", -1, 'c');
    FAIL();
  } catch (const ENetException& e) {
    EXPECT_EQ(e.Message(), "Invalid ACharPos");
  }
  EXPECT_EQ(IndexOfText("USER", {"pass", "user"}), 1);
  EXPECT_EQ(IndexOfText("USER", {"pass", "user"}, true), -1);
  EXPECT_EQ(IndexOfWord(21, {20, 21}), 1);
}

TEST(Routines, Numbers) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
  };
  // Leading blanks, a sign and the prefixes $, 0x and x are accepted; trailing characters, even a
  // blank, are not. Sixteen F digits fill all 64 bits and so read as -1.
  const Case cases[] = {
      {"123", true, 123},      {"  -42", true, -42},     {"+7", true, 7},
      {"$FF", true, 255},      {"0x1f", true, 31},       {"x10", true, 16},
      {"-$10", true, -16},     {"", false, 0},           {"-", false, 0},
      {"12a", false, 0},       {"12 ", false, 0},        {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},                 {"-9223372036854775808", true, INT64_MIN},
      {"$FFFFFFFFFFFFFFFF", true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsNumericText(c.text), c.ok);
    // The default -99 occurs nowhere in the table, so a wrongly accepted text cannot pass for a
    // rejected one.
    EXPECT_EQ(Int64OfTextDef(c.text, -99), c.ok ? c.value : -99);
  }
  EXPECT_EQ(StrToIntTrimmed(" 21 "), 21);
  // Hex digits may fill all 32 bits and give -1, while the decimal 2147483648 is one above the
  // largest value and raises.
  EXPECT_EQ(StrToIntTrimmed("$FFFFFFFF"), -1);
  EXPECT_THROW(StrToIntTrimmed("2147483648"), EConvertError);
  EXPECT_THROW(StrToIntTrimmed("abc"), EConvertError);
  EXPECT_EQ(StrToIntTrimmedDef("abc", 5), 5);
  EXPECT_EQ(StrToInt64TrimmedDef(" 4294967296 ", 0), 4294967296LL);
  EXPECT_EQ(OctalTextToInt64("012"), 10);
  // The invalid character counts like a 0 digit: 1 * 8 + 0 = 8.
  EXPECT_EQ(OctalTextToInt64("1x"), 8);
  EXPECT_TRUE(IsHexText("0aF"));
  EXPECT_FALSE(IsHexText("0aG"));
  EXPECT_FALSE(IsDecimalText(""));
  // Tests 3 characters from position 2, which skips the x.
  EXPECT_TRUE(IsOctalText("x017", 3, 2));
}

TEST(Routines, Ticks) {
  const std::uint64_t max = UINT64_MAX;
  // The counter wraps: 16 steps lead from max - 15 to 0 and 16 more to 16, 32 in all.
  EXPECT_EQ(TickDiff64(max - 15, 16), 32u);
  EXPECT_EQ(TickDiff64(5, 8), 3u);
  std::uint64_t t = TickCount64();
  SleepMs(20);
  EXPECT_GE(ElapsedTicks(t), 19u);
}

TEST(Routines, TimeZoneOffset) {
  const char* old = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer from getenv.
  std::string saved = old ? old : "";
  setenv("TZ", "UTC-1", 1);  // one hour east of Greenwich, no daylight saving
  // Offsets are fractions of a day, positive east of Greenwich, so going to UTC subtracts them.
  // The sign in TZ runs the other way.
  EXPECT_NEAR(UTCOffsetOfLocalTime(), 1.0 / 24, 1e-12);
  EXPECT_NEAR(LocalToUTC(100.5), 100.5 - 1.0 / 24, 1e-9);
  setenv("TZ", "<-0530>5:30", 1);  // five and a half hours west
  EXPECT_NEAR(UTCOffsetOfLocalTime(), -(5.0 / 24 + 30.0 / 1440), 1e-12);
  // A variable that was not set is removed again, since an empty TZ is not the same as none.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(Routines, SystemQueries) {
  EXPECT_TRUE(CallerIsMainThread());
  // Starts as true, so the check fails unless the thread really stores false.
  bool other = true;
  std::thread([&] { other = CallerIsMainThread(); }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(WithTrailingDelimiter("/tmp"), "/tmp/");
  EXPECT_EQ(WithTrailingDelimiter("/tmp/"), "/tmp/");
  EXPECT_TRUE(DirectoryExistsOf(std::filesystem::temp_directory_path().string()));
  EXPECT_FALSE(DirectoryExistsOf("/no/such/dir/here"));
  // 8-bit names reach the file system as UTF-8.
  std::filesystem::path umlaut = std::filesystem::temp_directory_path() / "dir_\xC3\xA4";
  std::filesystem::create_directories(umlaut);
  // Asks for the same directory with the one-byte form of the letter, which must be converted
  // before the lookup.
  EXPECT_TRUE(DirectoryExistsOf(std::filesystem::temp_directory_path().string() + "/dir_\xE4"));
  std::filesystem::remove(umlaut);
  TNetFormatSettings s;
  EnglishFormatSettings(s);
  EXPECT_EQ(s.ShortMonthNames[11], "Dec");
  EXPECT_EQ(s.LongDayNames[0], "Sunday");
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
}
