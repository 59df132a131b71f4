// Runtime text routines of the base layer: Format, number texts under both locales, Windows-1252
// case mapping, the logical compare, date values, string lists and collections.
#include "platform/base/collection.h"
#include "platform/base/date_values.h"
#include "platform/base/errors.h"
#include "platform/base/fold_string.h"
#include "platform/base/list.h"
#include "platform/base/logical_compare.h"
#include "platform/base/oem_text.h"
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "tests/support/locale_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

TEST(FormatText, TypesWidthPrecisionUnderBothLocales) {
  {
    ScopedLocale de(GermanLocale());
    EXPECT_EQ(Format("%d|%5d|%-5d|%.3d", {42, 7, 7, 5}), "42|    7|7    |005");
    // Without a precision, %f and %n give two decimals, and %n adds the thousands separators. 2.25
    // is exact in binary, so "2,2" shows a tie going to the even digit.
    EXPECT_EQ(Format("%f|%.1f|%n", {1.5, 2.25, 1234567.891}), "1,50|2,2|1.234.567,89");
    EXPECT_EQ(Format("%g|%e", {0.5, 1234.5}), "0,5|1,23450000000000E+003");
    EXPECT_EQ(Format("%x|%.4x|%u", {255, 255, -1}), "FF|00FF|4294967295");
    EXPECT_EQ(Format("%s|%.2s|%6s|%%", {"abc", "abc", "ab"}), "abc|ab|    ab|%");
    // An explicit index also moves the place from which later specifiers read: after %0:s the
    // plain %s takes argument 1, "b".
    EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b"}), "b a b");
    // The star takes its width from the argument list, so 4 is used up as the width and 3 is the
    // value printed.
    EXPECT_EQ(Format("%*d", {4, 3}), "   3");
  }
  ScopedLocale en(EnglishLocale());
  // -0.004 rounds to zero at two decimals, and the text must then drop the minus sign.
  EXPECT_EQ(Format("%.2f|%n", {-0.004, -1234.5}), "0.00|-1,234.50");
}

TEST(FormatText, BadFormatsRaiseConvertError) {
  // With a floating-point argument, %d and %s fail on the type. The others fail on the format
  // itself: an unknown letter, a text that ends after the percent sign, and a precision point
  // without digits.
  for (const char* fmt : {"%d", "%s", "%q", "%", "%.d"}) {
    SCOPED_TRACE(fmt);
    EXPECT_THROW(Format(fmt, {1.5}), EConvertError);
  }
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);
}

TEST(NumberText, FloatToStrKeepsFifteenDigits) {
  ScopedLocale de(GermanLocale());
  // The sum is stored as 0.30000000000000004; cut to fifteen significant digits it reads 0,3
  // again.
  EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
  EXPECT_EQ(FloatToStr(1.0 / 3), "0,333333333333333");
  EXPECT_EQ(FloatToStr(-12345.678), "-12345,678");
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
  EXPECT_EQ(FloatToStr(100.0), "100");
  EXPECT_EQ(FloatToStr(0.0), "0");
  // 80-bit values keep their range: beyond a double they are no infinity and no zero.
  EXPECT_EQ(FloatToStr(-2.00623e622L), "-2,00623E622");
  EXPECT_EQ(FloatToStr(1.5e-4000L), "1,5E-4000");
  EXPECT_EQ(FloatToStr(1.0L / 3), "0,333333333333333");
}

TEST(NumberText, IntegerTextsAndFirstBadPosition) {
  // The code is 0 on success, otherwise the 1-based position of the first character that can't be
  // used. "12a" stops at 3, and "-" gives 2, one past its end, because a digit is missing there.
  // The 19-digit number is one above the 64-bit maximum and fails at its last digit. A leading
  // blank is accepted, a trailing one is not.
  struct Case {
    const char* text;
    long long value;
    int code;
  } cases[] = {{"123", 123, 0},  {" -45", -45, 0}, {"$1F", 31, 0},  {"0x10", 16, 0},
               {"12a", 0, 3},    {"", 0, 1},       {"-", 0, 2},     {"9223372036854775808", 0, 19},
               {"+7", 7, 0},     {"1 ", 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Neither start value occurs in the table, so an output that Val leaves unset shows up as a
    // failure.
    long long v = -1;
    int code = -1;
    Val(c.text, v, code);
    EXPECT_EQ(code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(v, c.value);
    }
  }
  // Written as a subtraction because 2147483648 doesn't fit an int, so the plain negated literal
  // would have a wider type.
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  EXPECT_THROW(StrToInt("2147483648"), EConvertError);
  try {
    StrToInt("x1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
}

TEST(NumberText, FloatParsingFollowsTheLocale) {
  // The two flags say whether the text parses under each locale; value counts only where one is
  // true. Blanks around the number are accepted, but a thousands separator isn't, so "1.000,5"
  // fails even under the German settings. An exponent needs digits both before and after its
  // letter.
  struct Case {
    const char* text;
    bool german, english;
    double value;
  } cases[] = {{"1,5", true, false, 1.5},   {"1.5", false, true, 1.5}, {" -2,5E3 ", true, false, -2500},
               {"1.000,5", false, false, 0}, {"e5", false, false, 0},   {"", false, false, 0},
               {"3", true, true, 3},         {"1e", false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 0;
    {
      ScopedLocale de(GermanLocale());
      EXPECT_EQ(TryStrToFloat(c.text, v), c.german);
      if (c.german) {
        EXPECT_DOUBLE_EQ(v, c.value);
      }
    }
    ScopedLocale en(EnglishLocale());
    EXPECT_EQ(TryStrToFloat(c.text, v), c.english);
    if (c.english) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
  ScopedLocale en(EnglishLocale());
  EXPECT_THROW(StrToFloat("1,5"), EConvertError);
}

// The literals are split after \xDF because a hex escape takes in every hex digit that follows,
// and the next letter is an "e". The sharp s has no capital in Windows-1252 and stays. \xFF and
// \x9A have their capitals at \x9F and \x8A, so a mapping limited to the \xC0 to \xDE capitals
// would miss them.
TEST(AnsiText, CaseMappingAndCaseBlindCompare) {
  // Windows-1252 bytes: straße äöü ÿ š é / ÄÖÜ É Œ / müller.
  EXPECT_EQ(AnsiUpperCase("stra\xDF" "e \xE4\xF6\xFC \xFF \x9A \xE9"), "STRA\xDF" "E \xC4\xD6\xDC \x9F \x8A \xC9");
  EXPECT_EQ(AnsiLowerCase("\xC4\xD6\xDC \xC9 \x8C"), "\xE4\xF6\xFC \xE9 \x9C");
  EXPECT_EQ(AnsiCompareText("m\xFCller", "M\xDCLLER"), 0);
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
  EXPECT_GT(AnsiCompareText("abcd", "ABC"), 0);
  EXPECT_EQ(UpCase('\xE4'), '\xE4');
  // The ASCII-only mapping leaves the accented letters alone.
  EXPECT_EQ(UpperCase("Jpeg \xE4 \xFF"), "JPEG \xE4 \xFF");
  EXPECT_EQ(LowerCase("/DEBUG \xC4 \xC9"), "/debug \xC4 \xC9");
}

TEST(AnsiText, TrimDropsControlsOrOnlyTheGivenBlanks) {
  struct Case {
    const char* text;
    const char* blanks;  // nullptr: the runtime's Trim (every character up to the blank)
    const char* result;
  } cases[] = {{" \t\r\n a b\x01 ", nullptr, "a b"},  {"\xA0x\xA0", nullptr, "\xA0x\xA0"},
               {" \t a b\t ", " \t", "a b"},            {" \r\na\n ", " \t", "\r\na\n"},
               {"\t a \t", " ", "\t a \t"},             {"   ", " ", ""},
               {"", " \t", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Plain Trim leaves \xA0 alone because it lies above the blank. With a given set, trimming
    // stops at the first character outside it: " \r\na\n " loses its outer blanks but keeps the
    // line breaks.
    EXPECT_EQ(c.blanks ? Trim(c.text, c.blanks) : Trim(c.text), c.result);
  }
}

// Only the last name part's dot counts; both slashes end a folder name.
TEST(FileNameText, ExtensionOfTheLastNamePart) {
  // A name that starts with its only dot is all extension, and a trailing dot alone counts as the
  // extension ".".
  const struct {
    const char* name;
    const char* ext;
  } cases[] = {{"/a/b/Bild.JPG", ".JPG"}, {"c.tar.gz", ".gz"},    {"dir.d/file", ""},
               {"C:\\x.y\\z", ""},       {"C:\\x\\z.Csv", ".Csv"}, {"name.", "."},
               {"/home/.profile", ".profile"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
}

TEST(LogicalCompare, DigitRunsAsNumbersRestCaseBlind) {
  // Leading zeros don't count, so "a01" equals "a1". In "x9y" against "x10a" the numbers 9 and 10
  // decide before the letters behind them are looked at. A text that is the start of another sorts
  // first.
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int result;
  } cases[] = {{u"file2", u"file10", -1}, {u"File10", u"file9", 1}, {u"abc", u"ABC", 0},
               {u"a01", u"a1", 0},        {u"a", u"a1", -1},         {u"x9y", u"x10a", -1},
               {u"", u"", 0},             {u"b", u"a100", 1},        {u"Ärger", u"ärger", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::u16string(c.a).size());
    EXPECT_EQ(StrCmpLogicalW(c.a, c.b), c.result);
    // Swapping the arguments must flip the sign; std::sort below depends on such a consistent
    // order.
    EXPECT_EQ(StrCmpLogicalW(c.b, c.a), -c.result);
  }
  std::vector<std::u16string> names{u"img12", u"img2", u"IMG1", u"img10b", u"img10a"};
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return StrCmpLogicalW(a, b) < 0; });
  EXPECT_EQ(names, (std::vector<std::u16string>{u"IMG1", u"img2", u"img10a", u"img10b", u"img12"}));
}

// The compare starts where two texts first differ (but for case); around that point digit runs
// must still compare as whole numbers. Every pair of short texts over letters of both cases,
// digits with zeros and a separator against the compare's plain definition.
namespace {
// Serves as the reference for the two tests below, walking both texts with one cursor each. Where
// both cursors stand on a digit, whole runs are compared as numbers, otherwise single case-folded
// units. For "a010" against "a9" the zeros are skipped, leaving "10" and "9", and the longer run
// makes the result 1.
int PlainLogicalCompare(std::u16string_view a, std::u16string_view b) {
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  auto fold = [](char16_t c) {
    // The capitals of ASCII and Latin-1 lie 32 below their small letters. 0xD7 is the
    // multiplication sign inside that range and must not be folded.
    const bool upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    return upper ? char16_t(c + 32) : c;
  };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      while (i < a.size() && a[i] == u'0') ++i;
      while (j < b.size() && b[j] == u'0') ++j;
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // With the leading zeros gone, the longer run is the larger number. Nothing is converted to
      // an integer, so runs of any length compare without overflow.
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      const int c = a.substr(i, ei - i).compare(b.substr(j, ej - j));
      if (c != 0) return c < 0 ? -1 : 1;
      // Equal runs are passed over whole, even when their zero counts differ. Runs of zeros alone
      // are both empty by now and count as equal, so "00" equals "0".
      i = ei;
      j = ej;
      continue;
    }
    if (fold(a[i]) != fold(b[j])) return fold(a[i]) < fold(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  // One text has ended without a difference, and the one with units left is the greater.
  return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
}
}  // namespace

TEST(LogicalCompare, AgreesWithItsDefinitionOnEveryShortPair) {
  const char16_t letters[] = u"aB0019_";
  std::vector<std::u16string> texts{u""};
  // Each round appends every letter to the texts of the previous length, which lie between from
  // and to. That gives 1 + 7 + 49 + 343 + 2401 = 2801 texts of up to four units. The inner bound
  // leaves out the literal's closing null.
  for (std::size_t from = 0; texts.back().size() < 4;) {
    const std::size_t to = texts.size();
    for (std::size_t k = from; k < to; ++k)
      for (std::size_t l = 0; l + 1 < sizeof letters / sizeof letters[0]; ++l) texts.push_back(texts[k] + letters[l]);
    from = to;
  }
  // Counts every mismatch, but only the first five are printed, so a broken compare doesn't flood
  // the output with millions of pairs.
  int wrong = 0;
  for (const auto& a : texts)
    for (const auto& b : texts)
      if (StrCmpLogicalW(a, b) != PlainLogicalCompare(a, b) && ++wrong <= 5)
        ADD_FAILURE() << std::string(a.begin(), a.end()) << " against " << std::string(b.begin(), b.end());
  EXPECT_EQ(wrong, 0);
}

// The compare works on blocks of units where the texts are long enough: random pairs of texts
// that share most of their units, over units next to the digit and letter ranges (also with the
// top bit set), Latin-1 letters of both cases, leading zeros and long digit runs, against the
// plain definition.
TEST(LogicalCompare, AgreesWithItsDefinitionOnRandomLongerPairs) {
  // The zero stands there four times so that random runs contain zeros more often than other
  // digits.
  const std::u16string units = u"0000123456789aAbBzZ@[`{/:_. -\u00C0\u00E0\u00D7\u00F7\u00DE\u00FE\u00DF\u00FF"
                               u"\u0100\u0130\u8030\u8039\u8041\uFFFF";
  // The fixed seed yields the same pairs in each run, so the pair number in a failure message can
  // be reproduced.
  std::mt19937 rng(20261213);
  auto unit = [&] { return units[rng() % units.size()]; };
  int wrong = 0;
  for (int i = 0; i < 1000000; ++i) {
    std::u16string a;  // runs of any units and digit runs, some with leading zeros
    // Zero to four runs are joined. A mixed run has up to 11 units; a digit run has 1 to 20, and
    // about a third of those begin with one to three zeros, as far as the run's length allows.
    for (unsigned runs = rng() % 5; runs > 0; --runs)
      if (rng() % 2 != 0)
        for (unsigned k = rng() % 12; k > 0; --k) a.push_back(unit());
      else
        for (unsigned k = 1 + rng() % 20, zeros = rng() % 3 == 0 ? 1 + rng() % 3 : 0; k > 0; --k, zeros -= zeros > 0)
          a.push_back(zeros > 0 ? u'0' : char16_t(u'0' + rng() % 10));
    std::u16string b = a;
    for (unsigned changes = rng() % 3; changes > 0; --changes) {
      // The position may equal the size, so insertions can also append. Replacing needs the check
      // in case 0, while erasing at the end simply removes nothing.
      const std::size_t at = rng() % (b.size() + 1);
      switch (rng() % 6) {
        case 0: if (at < b.size()) b[at] = unit(); break;
        case 1: b.insert(b.begin() + at, unit()); break;
        case 2: b.erase(at, 1); break;
        case 3: b.insert(b.begin() + at, u'0'); break;
        case 4: b.resize(at); break;
        default:
          // Up to 19 digits go in at one place, which can lengthen a number on one side only or
          // split a run of letters.
          for (unsigned k = rng() % 20; k > 0; --k) b.insert(b.begin() + at, char16_t(u'0' + rng() % 10));
      }
    }
    // Small letters become capitals by subtracting 32. 0xF7 is the division sign and is left out,
    // since 0xD7 is no capital of it and the texts would then really differ.
    for (auto& c : b)  // letters to the other case, here and there
      if (rng() % 4 == 0 && ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))) c -= 32;
    // Each text alone in a block of its size, so that a sanitizer sees any read past either end.
    const auto exact = [](const std::u16string& s) {
      auto copy = std::make_unique<char16_t[]>(s.size());
      std::copy(s.begin(), s.end(), copy.get());
      return copy;
    };
    const auto copyA = exact(a), copyB = exact(b);
    const std::u16string_view viewA(copyA.get(), a.size()), viewB(copyB.get(), b.size());
    const int expected = PlainLogicalCompare(a, b);
    if ((StrCmpLogicalW(viewA, viewB) != expected || StrCmpLogicalW(viewB, viewA) != -expected) && ++wrong <= 5)
      ADD_FAILURE() << "pair " << i << ": " << std::string(a.begin(), a.end()) << " against "
                    << std::string(b.begin(), b.end());
  }
  EXPECT_EQ(wrong, 0);
}

TEST(FoldText, CompositesSplitAndOemConverted) {
  // The accented letters split into base letter and combining mark, É into E and U+0301, š into s
  // and U+030C. The sharp s has no such parts and stays whole.
  EXPECT_EQ(FoldComposite(u"Éa\u00DF\u0161"), std::u16string(u"E\u0301a\u00DFs\u030C"));
  EXPECT_EQ(OemToAnsi("\x84\x94\x81\xE1"), "\xE4\xF6\xFC\xDF");
}

TEST(DateValues, EncodeDecodeAndImpossibleDates) {
  // Dates count whole days from 30 December 1899, so that day is 0 and 1 January 2000 is 36526.
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
  int y, m, d;
  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);
  // Packing the fields into one decimal number checks all three at once, and a failure still shows
  // which one is off.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
  int h, n, s, ms;
  // The time is the fraction of a day, here 45015.25 of 86400 seconds. Added to a day number in
  // the forty thousands it loses low bits, and decoding must still return exactly 250
  // milliseconds.
  DecodeTime(EncodeDate(2020, 1, 1) + EncodeTime(12, 30, 15, 250), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 123015250);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

// The patterns of the regional settings: letter runs of either case, padding by run length, the
// settings' separators for "/" and ":", other characters copied as they stand.
TEST(DateValues, PatternFillsLetterRunsAndTheSettingsSeparators) {
  // These separators differ from the "/" and ":" written in the patterns, so the results show that
  // those are replaced. The dots in "D.M.Y" are merely copied.
  TFormatSettings dashes = GermanLocale();
  dashes.DateSeparator = '-';
  dashes.TimeSeparator = '.';
  const ScopedLocale locale(dashes);
  // Run length picks the form: one or two y give a two-digit year, longer runs all four digits,
  // and "mmm" is still a number, not a month name. Minutes are written with n, so m is free for
  // the month.
  const struct {
    const char* pattern;
    const char* text;
  } cases[] = {{"dd/mm/yyyy", "05-03-2024"}, {"d/m/yy", "5-3-24"},   {"D.M.Y", "5.3.24"},
               {"yyyyy mmm", "2024 03"},     {"hh:nn:ss", "07.08.09"}, {"h:n:s", "7.8.9"},
               {"HH:NN (x)", "07.08 (x)"},   {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(FillDatePattern(c.pattern, 2024, 3, 5, 7, 8, 9), c.text) << c.pattern;
}

// A morning/afternoon marker is no month: it gives the half of the day, and the hours count on a
// 12-hour clock (the US settings' long time "h:nn:ss AMPM").
TEST(DateValues, AMorningOrAfternoonMarkerPutsTheHoursOnATwelveHourClock) {
  const ScopedLocale locale(GermanLocale());
  // On the 12-hour clock, hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1. The undivided
  // marker gives capitals even when written small, whereas "am/pm" gives small letters. The slash
  // inside a marker isn't replaced by the date separator.
  const struct {
    const char* pattern;
    int hour;
    const char* text;
  } cases[] = {{"h:nn:ss AMPM", 7, "7:08:09 AM"},  {"h:nn:ss AMPM", 19, "7:08:09 PM"},
               {"h:nn:ss AMPM", 0, "12:08:09 AM"}, {"hh:nn ampm", 12, "12:08 PM"},
               {"h:nn am/pm", 13, "1:08 pm"},      {"h:nn A/P", 11, "11:08 A"},
               {"hh:nn:ss", 19, "19:08:09"}};
  for (const auto& c : cases)
    EXPECT_EQ(FillDatePattern(c.pattern, 2024, 3, 5, c.hour, 8, 9), c.text) << c.pattern << " " << c.hour;
}

TEST(StringList, CommaTextQuotesAndSplits) {
  TStringList list;
  // Blanks outside quotes separate entries just as commas do, and a blank after a comma adds no
  // empty entry. A doubled quote inside quotes stands for one quote, and the comma at the end
  // opens a sixth, empty entry.
  list.SetCommaText("3, 5,7 \"a b\",\"q\"\"x\",");
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Strings(3), "a b");
  EXPECT_EQ(list.Strings(4), "q\"x");
  EXPECT_EQ(list.Strings(5), "");
  // Quotes are written only where reading back needs them. The last empty entry must appear as a
  // quoted empty text, or the round trip below would lose it.
  EXPECT_EQ(list.CommaText(), "3,5,7,\"a b\",\"q\"\"x\",\"\"");
  TStringList copy;
  copy.SetCommaText(list.CommaText());
  EXPECT_EQ(copy.Text(), list.Text());
}

TEST(StringList, SortedDuplicatesCaseAndOwnedObjects) {
  TStringList list;
  list.SetSorted(true);
  list.Add("b");
  list.Add("A");
  // Add returns the place of the entry already there, "A" at 0, instead of a new one.
  EXPECT_EQ(list.Add("a"), 0);  // ignored duplicate (case-blind)
  EXPECT_EQ(list.Count(), 2);
  list.SetDuplicates(dupError);
  EXPECT_THROW(list.Add("B"), EStringListError);
  // From here on "B" and "b" are different texts, and the sorted order places the capital first.
  list.SetCaseSensitive(true);
  list.SetDuplicates(dupAccept);
  list.Add("B");
  EXPECT_EQ(list.CommaText(), "A,B,b");
  // A sorted list chooses each entry's place itself, so inserting at a given index is refused.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);

  // Adds one to the caller's counter on destruction, so the counter must outlive the object.
  struct Counted : TObject {
    explicit Counted(int& n) : n_(n) {}
    ~Counted() override { ++n_; }
    int& n_;
  };
  int freed = 0;
  {
    TStringList owning;
    owning.SetOwnsObjects(true);
    owning.AddObject("x", new Counted(freed));
    owning.AddObject("y", new Counted(freed));
    // Deleting an entry frees its object at once; the object still in the list is freed when the
    // list goes out of scope.
    owning.Delete(0);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 2);
}

namespace {
class NamedItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  std::string name;
  // A source of another type, or a null one, fails the cast and leaves the name as it was.
  void Assign(const TPersistent* Source) override {
    if (auto* s = dynamic_cast<const NamedItem*>(Source)) name = s->name;
  }
};
}  // namespace

TEST(Collection, UpdatesHeldBackAndAssignCopies) {
  // The function passed in creates the items, which is why the casts to NamedItem in these tests
  // hold.
  TCollection c([](TCollection* owner) { return new NamedItem(owner); });
  int updates = 0;
  c.OnUpdate = [&](TCollectionItem*) { ++updates; };
  c.Add();
  EXPECT_EQ(updates, 1);
  // Two additions and a deletion inside the bracket lead to one notice, sent when EndUpdate closes
  // it.
  c.BeginUpdate();
  c.Add();
  c.Add();
  c.Delete(0);
  EXPECT_EQ(updates, 1);
  c.EndUpdate();
  EXPECT_EQ(updates, 2);
  static_cast<NamedItem*>(c.Items(0))->name = "first";
  TCollection d([](TCollection* owner) { return new NamedItem(owner); });
  d.Assign(&c);
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(static_cast<NamedItem*>(d.Items(0))->name, "first");
  // Freeing an item directly also removes it from its collection, so index 1 is out of range
  // afterwards.
  delete d.Items(1);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_THROW(d.Items(1), EListError);
}

// A collection of named items that notes each item's name as it is extracted.
struct WatchedCollection : TCollection {
  explicit WatchedCollection(std::initializer_list<const char*> Names)
      : TCollection([](TCollection* owner) { return new NamedItem(owner); }) {
    for (const char* n : Names) static_cast<NamedItem*>(Add())->name = n;
  }
  // Names are stored rather than pointers, so the entries remain readable after the items have
  // been freed.
  std::vector<std::string> extracted;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    if (Action == cnExtracting) extracted.push_back(static_cast<NamedItem*>(Item)->name);
  }
};

TEST(Collection, ExtractAllHandsTheItemsOverInOrderAndReportsOnce) {
  struct Watched : TCollection {
    using TCollection::TCollection;
    std::vector<TCollectionItem*> extracted;
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
      if (Action == cnExtracting) extracted.push_back(Item);
    }
  } c([](TCollection* owner) { return new NamedItem(owner); });
  for (const char* n : {"a", "b", "c"}) static_cast<NamedItem*>(c.Add())->name = n;
  int updates = 0;
  c.OnUpdate = [&](TCollectionItem*) { ++updates; };
  std::vector<TCollectionItem*> items = c.ExtractAll();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(updates, 1);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(static_cast<NamedItem*>(items[0])->name, "a");
  // The notices run from the last item to the first, although the returned items are in collection
  // order.
  EXPECT_EQ(c.extracted, (std::vector<TCollectionItem*>{items[2], items[1], items[0]}));
  for (TCollectionItem* item : items) {
    EXPECT_EQ(item->Collection(), nullptr);
    delete item;  // out of the collection: freeing it touches the collection no more
  }
  EXPECT_EQ(c.extracted.size(), 3u);
  EXPECT_TRUE(c.ExtractAll().empty());
  EXPECT_EQ(updates, 1);
}

TEST(Collection, ExtractEachVisitsTheItemsInOrderOutOfTheCollection) {
  WatchedCollection c({"a", "b", "c", "d"});
  int updates = 0;
  c.OnUpdate = [&](TCollectionItem*) { ++updates; };
  std::vector<std::string> visited;
  // The item is already detached when the visitor gets it, and the collection already reports
  // itself empty. The visitor owns the item and may free it.
  c.ExtractEach([&](TCollectionItem* Item) {
    EXPECT_EQ(Item->Collection(), nullptr);
    EXPECT_EQ(c.Count(), 0);
    visited.push_back(static_cast<NamedItem*>(Item)->name);
    delete Item;
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(c.extracted, visited);
  EXPECT_EQ(updates, 1);
  c.ExtractEach([](TCollectionItem*) { ADD_FAILURE() << "an empty collection has nothing to visit"; });
  EXPECT_EQ(updates, 1);

  // A visit that throws: the items not yet visited stay in the collection, in their order.
  for (const char* n : {"e", "f", "g"}) static_cast<NamedItem*>(c.Add())->name = n;
  TCollectionItem* thrower = nullptr;
  EXPECT_THROW(c.ExtractEach([&](TCollectionItem* Item) {
    if (static_cast<NamedItem*>(Item)->name == "f") {
      // The item whose visit throws belongs to neither the collection nor the exception, so its
      // pointer is kept here to be freed at the end. "e" was freed by its own visit, and only "g"
      // remains.
      thrower = Item;
      throw std::runtime_error("visit failed");
    }
    delete Item;
  }),
               std::runtime_error);
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(static_cast<NamedItem*>(c.Items(0))->name, "g");
  EXPECT_EQ(c.Items(0)->Collection(), &c);
  ASSERT_NE(thrower, nullptr);
  EXPECT_EQ(thrower->Collection(), nullptr);
  delete thrower;
}

TEST(Collection, TakeAllEmptiesAtOnceAndEachItemIsReportedWhenReleased) {
  WatchedCollection c({"a", "b", "c"});
  int updates = 0;
  c.OnUpdate = [&](TCollectionItem*) { ++updates; };
  // The collection empties and sends its one update now, but the extraction notices wait for
  // ReleaseTaken.
  const std::vector<TCollectionItem*> items = c.TakeAll();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(c.extracted.empty());
  // Released in the caller's order; freeing a released item touches the collection no more.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // Must come before the delete, because the notice reads the item's name and this call clears
    // its link to the collection.
    c.ReleaseTaken(*it);
    EXPECT_EQ((*it)->Collection(), nullptr);
    delete *it;
  }
  EXPECT_EQ(c.extracted, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(c.TakeAll().empty());
  EXPECT_EQ(updates, 1);
}

TEST(Collection, ExtractIfTakesTheNamedItemsAndReportsOnce) {
  TCollection c([](TCollection* owner) { return new NamedItem(owner); });
  for (const char* n : {"a", "b", "c", "d"}) static_cast<NamedItem*>(c.Add())->name = n;
  // ExtractIf hands nothing back, so the pointers are collected beforehand; the loop below needs
  // them to free the extracted items.
  std::vector<TCollectionItem*> all;
  for (int i = 0; i < c.Count(); ++i) all.push_back(c.Items(i));
  int updates = 0;
  c.OnUpdate = [&](TCollectionItem*) { ++updates; };
  // True means that the item is taken out, so only "c" stays.
  c.ExtractIf([](const TCollectionItem* I) { return static_cast<const NamedItem*>(I)->name != "c"; });
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(static_cast<NamedItem*>(c.Items(0))->name, "c");
  EXPECT_EQ(updates, 1);
  for (TCollectionItem* item : all)
    if (item != c.Items(0)) {
      EXPECT_EQ(item->Collection(), nullptr);
      delete item;
    }
  // No item matches, so no update is sent.
  c.ExtractIf([](const TCollectionItem*) { return false; });
  EXPECT_EQ(updates, 1);
}

TEST(Collection, ReorderTakesAPermutationOrNothing) {
  TCollection c([](TCollection* owner) { return new NamedItem(owner); });
  for (const char* n : {"a", "b", "c", "d"}) static_cast<NamedItem*>(c.Add())->name = n;
  auto names = [&c] {
    std::string s;
    for (int i = 0; i < c.Count(); ++i) s += static_cast<NamedItem*>(c.Items(i))->name;
    return s;
  };
  // Each entry names the old place of the item that moves to this position: old 2, 0, 3 and 1 turn
  // "abcd" into "cadb".
  c.Reorder({2, 0, 3, 1});
  EXPECT_EQ(names(), "cadb");
  EXPECT_EQ(c.Items(1)->Index(), 1);
  // A place named twice, one left out, a count that differs: refused, the order stays.
  for (const std::vector<int>& bad : {std::vector<int>{0, 0, 1, 2}, std::vector<int>{0, 1, 2}, std::vector<int>{0, 1, 2, 4}}) {
    // The whole list must be checked before anything moves, since the order has to be unchanged
    // after a refusal. In the last case, 4 lies outside the valid places 0 to 3.
    EXPECT_THROW(c.Reorder(bad), EListError);
    EXPECT_EQ(names(), "cadb");
  }
}
