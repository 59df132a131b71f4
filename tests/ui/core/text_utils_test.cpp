// The grid's small text routines: tokens, quoting, accents, line-break masking and counting.
#include "ui/core/text_utils.h"

#include "platform/base/strings.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(TextUtils, ClampsAndPositions) {
  EXPECT_EQ(ClampInt(5, 1, 3), 3);
  EXPECT_EQ(ClampInt(-5, 1, 3), 1);
  // Equal limits mean no limit at all, so 50 passes although both are 7.
  EXPECT_EQ(ClampToLimits(50, 7, 7), 50);
  EXPECT_EQ(ClampToLimits(50, 0, 10), 10);
  EXPECT_EQ(ClampToLimits(-5, 0, 10), -5);  // a low bound of 0 does not limit
  // The high bound of 0 does not limit either, so only the low bound of 2 takes effect.
  EXPECT_EQ(ClampToLimits(-5, 2, 0), 2);
  // The right edge belongs to the rectangle: column 3 is inside and 4 is not. Ordinary pixel
  // rectangles leave their right edge out.
  EXPECT_TRUE(PointInGridRect(TRect{1, 1, 3, 3}, 3, 1));
  EXPECT_FALSE(PointInGridRect(TRect{1, 1, 3, 3}, 4, 1));
  int pos = -1;
  // Positions count from 1 and are both returned and stored in pos. A failed search stores 0 and
  // overwrites the former value.
  EXPECT_EQ(CharPosVar('c', "abc", pos), 3);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(PosVar("x", "abc", pos), 0);
  EXPECT_EQ(pos, 0);
  // Only the searched text is put in upper case, not the pattern, so a lower-case pattern finds
  // nothing.
  EXPECT_EQ(UpperPos("BC", "abc"), 2);
  EXPECT_EQ(UpperPos("bc", "abc"), 0);
}

TEST(TextUtils, TokensQuotedListsAndQuotes) {
  std::string s = "a,b,c";
  EXPECT_EQ(SplitOffToken(s, ","), "a");
  EXPECT_EQ(s, "b,c");
  s = "abc";
  // Without a delimiter the token is empty and the text stays, so a loop over tokens must take the
  // last piece itself.
  EXPECT_EQ(SplitOffToken(s, ","), "");
  EXPECT_EQ(s, "abc");
  s = "x::y";
  EXPECT_EQ(SplitOffToken(s, "::"), "x");
  EXPECT_EQ(s, ":y");  // only the delimiter's first character goes

  TStringList list;
  // An element with a blank gets quotes, and the empty element between the two semicolons is kept.
  SplitToQuotedList(";", "a;b c;;d", list);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(1), "\"b c\"");
  EXPECT_EQ(list.Strings(2), "");
  EXPECT_EQ(RemoveQuotes("\"ab\""), "ab");
  // A bare pair of quotes has nothing between them and comes back as it is.
  EXPECT_EQ(RemoveQuotes("\"\""), "\"\"");
  // Each pair becomes one character and a single one stays, so "&&&" gives one from its pair plus
  // the odd one left over.
  EXPECT_EQ(UndoubleChar('&', "a&&b&c&&&"), "a&b&c&&");
}

// Some literals are split after a hex escape because a following hex digit, such as the "a" after
// \x8A, would be read as part of the escape.
TEST(TextUtils, AccentsFoldedAndNonLatin1Dropped) {
  // Windows-1252: "Élève Müller Ša €5 ß æ"
  EXPECT_EQ(RemoveAccents("\xC9l\xE8ve M\xFCller \x8A" "a \x80" "5 \xDF \xE6"), "Eleve Muller Sa 5 \xDF \xE6");
  EXPECT_EQ(RemoveAccents(""), "");
  const std::string longText(5000, '\xE9');
  EXPECT_EQ(RemoveAccents(longText), std::string(5000, 'e'));  // no length limit
  // The two bytes are ä and ü in the OEM code page and move to their Windows-1252 values.
  std::string oem = "\x84\x81";
  OemToAnsiString(oem);
  EXPECT_EQ(oem, "\xE4\xFC");
}

TEST(TextUtils, LineBreaksMaskedAndCut) {
  // The zero byte is added as a character, since a plain C string would end at it.
  const std::string multi = "a\r\nb"s + '\0' + "c";
  const std::string masked = MaskLineBreaks(multi);
  // CR becomes 09, LF becomes 08 and the zero byte becomes 01, each one for one, so the length
  // stays the same.
  EXPECT_EQ(masked, "a\x09\x08" "b\x01" "c");
  EXPECT_EQ(UnmaskLineBreaks(masked, true), multi);
  // With false the text is cut at the first masked break instead of being restored.
  EXPECT_EQ(UnmaskLineBreaks(masked, false), "a");
  EXPECT_EQ(MaskLineBreaks("a\nb"), "a\nb");  // no CR: untouched

  std::string t = "one\r\ntwo\rthree";
  EXPECT_EQ(CutFirstLine(t, true), "one");
  EXPECT_EQ(t, "two\rthree");
  // With false the remaining text is thrown away, so "three" is lost along with the break.
  EXPECT_EQ(CutFirstLine(t, false), "two");
  EXPECT_EQ(t, "");
  t = "single";
  EXPECT_EQ(CutFirstLine(t, true), "single");
  EXPECT_EQ(t, "");

  EXPECT_EQ(CountLines("a\r\nb\r\nc", true), 3);
  // A break at the end does not open another line. With false, the last line without a break of
  // its own is not counted, so "a\r\nb" gives 1.
  EXPECT_EQ(CountLines("a\r\n", true), 1);
  EXPECT_EQ(CountLines("a\r\nb", false), 1);

  std::string q = "a\r\nb";
  QuoteMultiLine(q);
  EXPECT_EQ(q, "\"a\x0B" "b\"");
  std::string v = "a\x0B" "b";
  VerticalTabsToCRLF(v);
  EXPECT_EQ(v, "a\r\nb");
  std::string tl = "a~b";
  TildesToCRLF(tl);
  EXPECT_EQ(tl, "a\r\nb");
  // A lone "^" stands for an empty text.
  tl = "^";
  TildesToCRLF(tl);
  EXPECT_EQ(tl, "");
  // Backslash and n, two characters, become one CR, while a backslash at the end with nothing
  // after it stays.
  EXPECT_EQ(EscapedNewlinesToCR("a\\nb\\"), "a\rb\\");
  EXPECT_EQ(CRToLF("a\rb"), "a\nb");
}

TEST(TextUtils, CountingAndSingleCharacters) {
  int pos = -1;
  // The doubled pair at 2 and 3 is skipped and the single one at 5 is found.
  EXPECT_EQ(PosSingleChar('&', "a&&b&c", pos), 5);
  EXPECT_EQ(PosSingleChar('&', "a&&b", pos), 0);
  EXPECT_EQ(PosSingleChar('&', "ab&&", pos), 4);  // a run reaching the end
  EXPECT_EQ(pos, 4);
  // Both kinds of quotes hide their commas, which leaves the three between the elements.
  EXPECT_EQ(CountCharOutsideQuotes(',', "a,\"b,c\",'d,e',f"), 3);
  EXPECT_EQ(CountCharOutsideQuotes(',', "a,\"b,c"), 2);  // quote left open: all counted
  EXPECT_EQ(CountChar('a', "banana"), 3);
  EXPECT_EQ(CountCharOccurrences('x', ""), 0);
}

TEST(TextUtils, MixedCaseAndReferences) {
  // The pairs cover a capital after "Mc", an apostrophe or a hyphen. Roman numerals go to upper
  // case only as whole words: "iii" becomes "III", but "ivy" becomes "Ivy".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"mcdonald", "McDonald"},        {"henry ii", "Henry II"},   {"JOHN o'neil-smith", "John O'Neil-Smith"},
               {"old mcgregor farm", "Old McGregor Farm"}, {"louis iii", "Louis III"}, {"", ""},
               {"ivy", "Ivy"}};
  for (const auto& c : cases) EXPECT_EQ(ToMixedCase(c.in), c.out) << c.in;
  TPoint p{};
  EXPECT_TRUE(ParseRowColRef("r12c3", p));
  // The column goes to X and the row to Y, the reverse of their order in the text.
  EXPECT_EQ(p.X, 3);
  EXPECT_EQ(p.Y, 12);
  // Each misses the pattern in its own way: no column digits, no row digits, a wrong letter, a
  // trailing character, the parts swapped, or no column part.
  for (const char* bad : {"R1C", "RC12", "R1X2", "R1C2x", "C1R2", "R12"}) EXPECT_FALSE(ParseRowColRef(bad, p)) << bad;
}
