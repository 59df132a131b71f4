/*
 * Checks the conversions between Windows-1252, UTF-8, UTF-16 and QString, and the detection of the
 * encoding of a text that does not declare it. Single characters come first, then whole strings,
 * then malformed input and detection. Expected results are spelled out as byte escapes, so a
 * mistake made alike in both directions of a conversion still shows.
 */
#include "platform/kernel/qtext.h"
#include "platform/base/textconv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TextConv, Windows1252Table) {
  struct Row {
    unsigned char byte;
    char32_t cp;
  };
  // Bytes such as 0x81 and 0x9D have no character in Windows-1252; they map to the control code of
  // the same number, which gives them a way back.
  const Row rows[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A},
      {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x96, 0x2013},
      {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xDF, 0x00DF},
      {0xE4, 0x00E4}, {0xFC, 0x00FC}, {0xFF, 0x00FF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.byte));
    EXPECT_EQ(Cp1252ToCodePoint(r.byte), r.cp);
    EXPECT_EQ(CodePointToCp1252(r.cp), r.byte);
  }
  // Failure is -1 because 0 to 255 are all valid results.
  EXPECT_EQ(CodePointToCp1252(0x0100), -1);
  EXPECT_EQ(CodePointToCp1252(0x0080), -1);  // 0x80 holds the euro sign, not U+0080
}

TEST(TextConv, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The string starts with a zero byte, so a conversion that stopped at a terminator would return
  // nothing.
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
  EXPECT_EQ(FromQString(ToQString(all)), all);
}

TEST(TextConv, ConversionsOfWholeTexts) {
  // The literals are split because a hex escape takes in every hex digit after it: the b after
  // \xDC would become part of the number.
  EXPECT_EQ(Cp1252ToUtf8("Allgemeine \xDC" "berschrift \x80"), "Allgemeine \xC3\x9C" "berschrift \xE2\x82\xAC");
  EXPECT_EQ(Utf8ToCp1252("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\xFC\xDF" "e");
  EXPECT_EQ(Cp1252ToUtf16("\x84" "a\x93"), u"\u201Ea\u201C");
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u20AC\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"\u20AC\U0001F600"), "\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(ToQString(std::string("K\xF6ln")), QString::fromUtf8("K\xC3\xB6ln"));
}

TEST(TextConv, UnmappableAndMalformedInputBecomesQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* cp1252;
  };
  // A valid character without a Windows-1252 byte costs one question mark however long it is, but
  // malformed input costs one for each bad byte in the overlong and surrogate cases: C0 AF gives
  // two, ED A0 80 three.
  const Case cases[] = {
      {"\xE6\x97\xA5", "?"},           // CJK character
      {"a\xF0\x9F\x98\x80" "b", "a?b"},  // emoji: one character, one '?'
      {"\xC3", "?"},                   // truncated sequence
      {"\xC0\xAF", "??"},              // overlong form
      {"\xED\xA0\x80", "???"},         // encoded surrogate
      {"\x80x", "?x"},                 // stray continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
  EXPECT_EQ(Utf16ToCp1252(u"x\xD800y"), "x?y");   // unpaired surrogate
  // U+1F600 takes two UTF-16 units but yields one question mark, so the pair is read as one
  // character.
  EXPECT_EQ(Utf16ToCp1252(u"\u0100\U0001F600"), "??");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "?");
}

// Text from other programs: a byte-order mark names the encoding; without one the text is UTF-8
// only when it is valid UTF-8 with a multi-byte sequence, also when a sequence crosses blocks.
TEST(TextConv, EncodingOfOtherProgramsText) {
  struct Mark {
    std::string head;
    TTextEncoding encoding;
    std::size_t length;
  } marks[] = {{"\xEF\xBB\xBF" "a", TTextEncoding::Utf8, 3}, {"\xFF\xFE" "a", TTextEncoding::Utf16LE, 2},
               {"\xFE\xFF", TTextEncoding::Utf16BE, 2},      {"\xEF\xBB", TTextEncoding::Cp1252, 0},
               {"abc", TTextEncoding::Cp1252, 0}};
  for (const Mark& m : marks) {
    // 99 is no expected length, so a call that leaves length untouched fails, also where 0 is
    // expected.
    std::size_t length = 99;
    EXPECT_EQ(TextEncodingOfMark(m.head, length), m.encoding) << m.head;
    EXPECT_EQ(length, m.length) << m.head;
  }
  struct Case {
    const char* what;
    std::vector<std::string> blocks;
    bool utf8;
  } cases[] = {
      {"umlauts", {"M\xC3\xBCller K\xC3\xB6ln \xE2\x82\xAC"}, true},
      {"a sequence across two blocks", {"M\xC3", "\xBCller, \xE2\x82", "\xAC"}, true},
      {"a four-byte sequence", {"\xF0\x9F\x98\x80"}, true},
      {"plain ASCII", {"only ascii text, long enough for whole words"}, false},
      {"Windows-1252 umlauts", {"M\xFCller"}, false},
      {"a cut-off sequence at the end", {"ok \xC3\xBC", "\xE2\x82"}, false},
      {"an overlong form", {"\xC0\xAF"}, false},
      {"a surrogate", {"\xED\xA0\x80"}, false},
      {"past U+10FFFF", {"\xF4\x90\x80\x80"}, false},
      {"a stray continuation byte", {"a\x80 b"}, false},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh check, because Feed carries an unfinished sequence over to the next
    // block: C3 ends the first block and BC at the start of the second completes it.
    TUtf8Check check;
    for (const std::string& b : c.blocks) check.Feed(b);
    EXPECT_EQ(check.IsUtf8(), c.utf8) << c.what;
  }
  // The flag selects big-endian order. The lengths are explicit because the bytes contain zeros.
  // In the second text 00 4D and 00 FC make two characters, and the odd fifth byte is dropped.
  EXPECT_EQ(Utf16BytesToUtf8(std::string("M\0\xFC\0l\0", 6), false), "M\xC3\xBCl");
  EXPECT_EQ(Utf16BytesToUtf8(std::string("\0M\0\xFC\x03", 5), true), "M\xC3\xBC");
}
