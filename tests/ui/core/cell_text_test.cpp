// Cell text kinds, the wide-text codec, number kinds and texts, short dates and date steps.
#include "ui/core/cell_text.h"

#include "platform/base/date_values.h"
#include "platform/base/errors.h"
#include "tests/support/locale_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace std::string_literals;

TEST(CellTextKind, RecognisedFromTheFirstCharacters) {
  struct Case {
    std::string text;
    // Whether HTML may be recognised at all: the same tagged text is ctkHtml with true and
    // ctkPlain with false.
    bool html;
    int kind;
  } cases[] = {
      {"", true, ctkPlain},
      {"plain", true, ctkPlain},
      {"=A1+B1", false, ctkFormula},
      {"=<b>x</b>", true, ctkHtml},
      {"=<b>x</b>", false, ctkPlain},
      {"{\\rtf1 x}", true, ctkRichText},
      {"{\\rtf1 http://x}", true, ctkRichText},  // returned without the URL test
      {"see http://host/a", false, ctkUrl},
      {"mailto:a@b", false, ctkUrl},
      {"MAILTO:a@b", false, ctkPlain},
      {"a<br>b", true, ctkHtml},
      {"a<Img src", true, ctkHtml},
      {"a<co", true, ctkHtml},
      {"a<b>x", true, ctkPlain},  // only "<" followed by "/", IM, IN, BR, HR or CO
      {"a<", true, ctkPlain},
      {"|\\"s + '\0' + "=", false, ctkWide},                  // the wide text "="
      {"|\\"s + '\0' + "=" + '\0' + "1", false, ctkFormula},  // the wide text "=1"
      {"|\\"s + '\0' + "A", false, ctkWide},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GetCellTextKind(c.text, c.html), c.kind);
  }
}

TEST(CellTextKind, UrlSchemeStrippedAndWrappedInAnchor) {
  std::string s = "see http://a/b";
  // Whatever precedes the scheme goes as well, here the word "see" and its blank.
  StripUrlScheme(s);
  EXPECT_EQ(s, "a/b");
  s = "mailto:x@y";
  StripUrlScheme(s);
  EXPECT_EQ(s, "x@y");

  std::string result = "untouched";
  // Without a match the function returns false and leaves the result as it was, so callers must
  // not read it as the converted text.
  EXPECT_FALSE(WrapUrlInAnchor("no link here", "HTTP://", result));
  EXPECT_EQ(result, "untouched");
  ASSERT_TRUE(WrapUrlInAnchor("go to http://host/x?a=1 now", "HTTP://", result));
  EXPECT_EQ(result, "go to <a href=\"http://host/x?a=1\">http://host/x?a=1</a> now");
  // The search text is in capitals, yet finds the lower-case address. The link ends at the closing
  // bracket, and the characters around it are escaped so that they are not taken for tags.
  ASSERT_TRUE(WrapUrlInAnchor("<b>www.site.de>more", "WWW.", result));
  EXPECT_EQ(result, "&lt;b&gt;<a href=\"www.site.de\">www.site.de</a>&gt;more");
}

TEST(WideCellText, RoundTripOverRandomUnitsAndOddTail) {
  // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
  std::mt19937 rng(29);
  // The full range of units includes zero and unpaired surrogates. The codec has to carry units
  // over as they are, without checking that they form valid text.
  std::uniform_int_distribution<int> unit(0, 0xFFFF), len(0, 40);
  for (int round = 0; round < 200; ++round) {
    std::u16string w;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) w += static_cast<char16_t>(unit(rng));
    // The first round is replaced by a fixed text with zeros at both ends, which a codec stopping
    // at a zero would cut short.
    if (round == 0) w = std::u16string{u'\0', u'\xFFFF', u'\0'};
    const std::string encoded = EncodeWideCellText(w);
    // The encoding is a two-byte mark followed by two bytes per unit, high byte first: two units
    // take 6 bytes.
    ASSERT_EQ(encoded.size(), 2 + 2 * w.size());
    ASSERT_EQ(DecodeWideCellText(encoded), w);
  }
  EXPECT_EQ(EncodeWideCellText(u"A\u00E9"), "|\\"s + '\0' + "A" + '\0' + "\xE9");
  EXPECT_EQ(DecodeWideCellText("|\\"s + '\0' + "A" + "\x20"), u"A");  // odd last byte dropped
  // Without the mark the bytes are read in the code page, where 80 is the euro sign U+20AC and E4
  // stays U+00E4.
  EXPECT_EQ(DecodeWideCellText("\x80 \xE4"), u"\u20AC \u00E4");         // plain text widened
  // Positions count from 1, which leaves 0 free for not found. An empty search text also gives 0.
  EXPECT_EQ(WidePos(u"lo", u"hello"), 4);
  EXPECT_EQ(WidePos(u"", u"hello"), 0);
  EXPECT_EQ(WidePos(u"hello!", u"hello"), 0);
  const char16_t* text = u"abcabc";
  // The result points into the searched text itself, here at the third character, and is null when
  // there is no match.
  EXPECT_EQ(WideStrPos(u"ca", text), text + 2);
  EXPECT_EQ(WideStrPos(nullptr, text), nullptr);
  EXPECT_EQ(WideStrPos(u"x", text), nullptr);
}

TEST(NumberKind, ClassifiedWithGivenSeparators) {
  ScopedLocale en(EnglishLocale());  // date separator "/", time separator ":"
  struct Case {
    const char* text;
    int kind;
  } cases[] = {{"-", nkInteger},      {"123", nkInteger},     {"1.5", nkDecimal},   {"1,234,567", nkDecimal},
               {"1,2,3", nkText},     {"1e5", nkExponent},    {"1e", nkText},       {"e5", nkText},
               {"1.5E-3", nkExponent}, {"1,5e3", nkText},      {"12:30", nkTime},    {"1/2/2020", nkDate},
               {"1/2", nkText},       {"1//2", nkText},       {"1.2.3", nkText},    {"", nkText},
               {"--5", nkText},       {"5-", nkInteger},       {"abc", nkText},      {"1 000", nkText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The point is the decimal separator and the comma the grouping one. Groups after the first
    // need three digits, so 1,234,567 is a number and 1,2,3 is text. The date and time separators
    // still come from the locale set above.
    EXPECT_EQ(GetNumberKindEx(c.text, '.', ','), c.kind);
  }
}

TEST(NumberKind, LocaleDecidesSeparators) {
  {
    // The block ends the German locale before the English one is set up.
    ScopedLocale de(GermanLocale());
    EXPECT_EQ(GetNumberKind("1.234,5"), nkDecimal);
    // In this locale the point both groups digits and separates dates. The parts 2 and 2020 are no
    // groups of three digits, so the text is read as a date.
    EXPECT_EQ(GetNumberKind("1.2.2020"), nkDate);
    EXPECT_EQ(NumberToDotDecimal("1.234,5"), "1234.5");
    EXPECT_EQ(NumberToDotDecimal("abc"), "abc");
    EXPECT_EQ(DotDecimalToLocal("1234.5"), "1234,5");
    // Brackets around an amount mean a negative number. The grouping points are dropped and the
    // comma becomes a point, so (1.234,50) gives -1234.50.
    EXPECT_EQ(NormalizeNumberText("(1.234,50)"), "-1234.50");
    EXPECT_EQ(NormalizeNumberText("12,5 kg"), "12.5");
    EXPECT_TRUE(IsNumericKeyChar(','));
    EXPECT_TRUE(IsNumberChar('.'));
  }
  ScopedLocale en(EnglishLocale());
  EXPECT_EQ(GetNumberKind("1,234.5"), nkDecimal);
  EXPECT_EQ(GetNumberKind("1.2.3"), nkText);
  EXPECT_EQ(NumberToDotDecimal("1,234.5"), "1234.5");
  EXPECT_EQ(NormalizeNumberText("(1,234.50)"), "-1234.50");
  EXPECT_EQ(NormalizeNumberText("$ -12"), "-12");
  EXPECT_EQ(NormalizeNumberText(""), "");
  EXPECT_FALSE(IsNumericKeyChar('a'));
}

namespace {
std::string Ymd(double date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Month and day are written without leading zeros, so the expected texts read 2025-2-1.
  return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
}
}  // namespace

TEST(ShortDate, PartsCenturiesAndErrors) {
  EXPECT_EQ(Ymd(ParseDateDMY("31.12.99")), "1999-12-31");
  EXPECT_EQ(Ymd(ParseDateDMY("1-2-25")), "2025-2-1");
  // Two-digit years change century between 25 and 26: 25 above gives 2025, 26 here gives 1926.
  EXPECT_EQ(Ymd(ParseDateMDY("2/1/26")), "1926-2-1");
  // Years written with three or four digits stay as written.
  EXPECT_EQ(Ymd(ParseDateDMY("1.2.2020")), "2020-2-1");
  EXPECT_EQ(Ymd(ParseDateMDY("12/24/1999")), "1999-12-24");
  EXPECT_EQ(Ymd(ParseDateDMY("3.4.999")), "999-4-3");
  // A text without three numeric parts gives 0 and raises nothing. Three numbers that name no real
  // day, such as 31 February, raise an error instead.
  EXPECT_EQ(ParseDateDMY("1/2"), 0);
  EXPECT_EQ(ParseDateDMY("a.2.20"), 0);
  EXPECT_EQ(ParseDateDMY("nothing"), 0);
  EXPECT_THROW(ParseDateDMY("31.2.99"), EConvertError);
  // The reporting reader: what the other one raises or reads as 0 is a failure.
  double date = -1;
  EXPECT_FALSE(TryParseShortDate("31.2.99", false, date));
  EXPECT_FALSE(TryParseShortDate("1/2", true, date));
  // Read month first, 13 is no month and the call fails; the same text read day first is 13
  // January.
  EXPECT_FALSE(TryParseShortDate("13/1/2020", true, date));
  EXPECT_EQ(date, -1);
  ASSERT_TRUE(TryParseShortDate("13/1/2020", false, date));
  EXPECT_EQ(Ymd(date), "2020-1-13");
  ASSERT_TRUE(TryParseShortDate("2/1/26", true, date));
  EXPECT_EQ(Ymd(date), "1926-2-1");
  ScopedLocale de(GermanLocale());
  EXPECT_TRUE(LooksLikeDate("1.2.3"));
  // Three parts are needed and none may be empty, so a leading point, a doubled one or a single
  // one is not enough.
  EXPECT_FALSE(LooksLikeDate(".1.2"));
  EXPECT_FALSE(LooksLikeDate("1..2"));
  EXPECT_FALSE(LooksLikeDate("1.2"));
}

TEST(ShortDate, StepsByOneUnitWithNormalMonthArithmetic) {
  // The half is noon. It lets the test see that a step keeps the time of day.
  const double jan15 = EncodeDate(2021, 1, 15) + 0.5;
  EXPECT_EQ(Ymd(StepDate(0, -1, 0, jan15, 0)), "2020-12-15");
  EXPECT_EQ(Ymd(StepDate(0, -2, 0, jan15, 0)), "2020-11-15");
  // The arguments are years, months and days. Counted from January 2021, 25 months are two years
  // and one month, which is February 2023.
  EXPECT_EQ(Ymd(StepDate(0, 25, 0, jan15, 0)), "2023-2-15");
  EXPECT_EQ(Ymd(StepDate(0, -13, 0, jan15, 0)), "2019-12-15");
  // February has no 31st, so the day is cut to the last one of the target month. The step of one
  // year from 29 February below does the same.
  EXPECT_EQ(Ymd(StepDate(0, 1, 0, EncodeDate(2021, 1, 31), 0)), "2021-2-28");
  EXPECT_EQ(Ymd(StepDate(1, 0, 0, EncodeDate(2020, 2, 29), 0)), "2021-2-28");
  EXPECT_EQ(Ymd(StepDate(0, 0, 20, jan15, 0)), "2021-2-4");
  EXPECT_DOUBLE_EQ(StepDate(0, -1, 0, jan15, 0) - static_cast<int>(StepDate(0, -1, 0, jan15, 0)), 0.5);
  EXPECT_DOUBLE_EQ(StepDate(0, 0, 0, jan15, 0.25), jan15 + 0.25);
  // With two units given at once the date does not move at all, and just the time offset is added.
  EXPECT_DOUBLE_EQ(StepDate(1, 1, 0, jan15, 0.25), jan15 + 0.25);
  // The step would lead beyond year 9999, which cannot be encoded as a date.
  EXPECT_THROW(StepDate(10000, 0, 0, jan15, 0), EConvertError);
}
