// The filter matcher: operators, comparisons as numbers, dates and texts, negation, wildcards,
// quotes and groups, under the German and the English regional settings.
#include "ui/core/filter_match.h"

#include "platform/base/date_values.h"
#include "tests/support/locale_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
struct Case {
  const char* condition;
  const char* value;
  bool match;
};

// Both the matcher and the compiled form of the condition.
void Check(const Case* begin, const Case* end, bool caseSensitive = false) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(MatchFilterExpression(c->condition, c->value, caseSensitive), c->match)
        << "'" << c->condition << "' against '" << c->value << "'";
    EXPECT_EQ(CompiledFilter(c->condition, caseSensitive).Matches(c->value), c->match)
        << "compiled '" << c->condition << "' against '" << c->value << "'";
  }
}
}  // namespace

TEST(FilterMatch, OperatorsAndComparisons) {
  ScopedLocale en(EnglishLocale());
  const Case cases[] = {
      {">=10&<20", "10", true},   {">=10&<20", "19.5", true}, {">=10&<20", "20", false},
      {">=10&<20", "abc", false}, {">5<10", "3", true},       {">5<10", "20", false},
      {"A*|B*", "Apple", true},   {"A*|B*", "Banana", true},  {"A*|B*", "Cherry", false},
      {"A*|B*", "apple", true},   {"A*;B*", "b", true},       {"A*^B*", "b", true},
      {"=A*", "Apple", true},     {"==A*", "Apple", false},   {"!*test*", "a TEST b", false},
      {"!*test*", "tes", true},   {"A!B", "AB", false},       {"A!B", "XB", true},
      {"\"\"", "", true},         {"\"\"", "x", false},       {"", "", true},
      {"", "x", false},           {"\"a b\"", "a b", true},   {"a b", "ab", true},
      {"?", "x", true},           {"?", "", false},           {"a?c", "abc", true},
      {"*", "", true},            {"a**b", "ab", true},       {"*a", "ba", true},
      {"a*", "ba", false},        {"a\"\"b", "a\"b", true},   {"\"!x\"", "!x", true},
      {"  A*  ", "apple", true},  {"x|", "", true},           {"x&", "x", false},
      {">b", "c", true},          {"<=b", "b", true},         {">\"a b\"", "b", true},
  };
  Check(std::begin(cases), std::end(cases));
  EXPECT_FALSE(MatchFilterExpression("A*", "apple", true));
  EXPECT_TRUE(MatchFilterExpression("a*", "apple", true));
}

TEST(FilterMatch, GroupsAreEvaluatedFirst) {
  ScopedLocale en(EnglishLocale());
  const Case cases[] = {
      {"(A|B)&C*", "C", false},      {"(A*|B*)&*x", "Ax", true}, {"(A*|B*)&*x", "Cx", false},
      {"(>5&<10)", "7", true},       {"(>5&<10)", "10", false},   {"x|(>5&<10)", "7", true},
      {"((a|b))", "b", true},        {"(a", "(a", true},          {"(a|b)c", "a", false},
  };
  Check(std::begin(cases), std::end(cases));
  std::string deep(100, '(');
  deep += "a" + std::string(100, ')');
  EXPECT_FALSE(MatchFilterExpression(deep, "a", false));  // nesting is bounded, no crash
}

TEST(FilterMatch, NumbersAndDatesFollowTheLocale) {
  {
    ScopedLocale de(GermanLocale());
    const Case cases[] = {
        {">1,5", "2", true},                     {">1,5", "1,2", false},
        {">01.01.2020", "10.01.2020", true},     {">01.01.2020", "31.12.2019", false},
        // Blanks outside quotes go, so a date with a time is written in quotes.
        {">\"10.01.2020 12:00\"", "10.01.2020 12:30", true},
        {">\"10.01.2020 12:45\"", "10.01.2020 12:30", false},
        {">1.000", "999", false},                {">1.000", "1.001", true},
    };
    Check(std::begin(cases), std::end(cases));
  }
  ScopedLocale en(EnglishLocale());
  const Case cases[] = {
      {">1.5", "2", true},
      {">1.5", "1.2", false},
      {">1,5", "2", false},  // "1,5" is fifteen here
      {">12/31/2019", "1/10/2020", true},
      {"<1/10/2020", "12/31/2019", true},
  };
  Check(std::begin(cases), std::end(cases));
}

TEST(FilterMatch, DateTimeTexts) {
  ScopedLocale de(GermanLocale());
  double dt = 0;
  ASSERT_TRUE(ParseDateTimeLocal("10.01.2020 12:30", dt));
  EXPECT_DOUBLE_EQ(dt, EncodeDate(2020, 1, 10) + EncodeTime(12, 30, 0, 0));
  ASSERT_TRUE(ParseDateTimeLocal("10.01.2020 12:30:15", dt));
  EXPECT_DOUBLE_EQ(dt, EncodeDate(2020, 1, 10) + EncodeTime(12, 30, 15, 0));
  for (const char* bad : {"32.01.2020", "10.13.2020", "10.01.2020 x", "10.01.2020 24:00", "10.01.2020 1:60",
                          "31.02.2020", "10.01", "1x.01.2020", "10.01.2020 12:30:60", ""})
    EXPECT_FALSE(ParseDateTimeLocal(bad, dt)) << bad;
  ScopedLocale en(EnglishLocale());
  ASSERT_TRUE(ParseDateTimeLocal("1/10/2020", dt));
  EXPECT_DOUBLE_EQ(dt, EncodeDate(2020, 1, 10));
}

TEST(FilterMatch, HelpersAndQuotes) {
  EXPECT_EQ(RemoveBlanksOutsideQuotes(" a b \" c d \" e"), "ab\" c d \"e");
  EXPECT_EQ(MatchingParenPos("(a(b)c)d"), 7u);
  EXPECT_EQ(MatchingParenPos("(a(b"), 0u);
  EXPECT_EQ(FindCharOutsideQuotes("\"a|b\"|c", '|'), 5u);
  std::size_t pos = 0;
  EXPECT_EQ(FindFilterOperator("(a|b)&c", pos), '&');
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(FindFilterOperator("\"a|b\"", pos), 0);
  ScopedLocale de(GermanLocale());
  EXPECT_EQ(LocalToDotDecimal("1.234,5"), "1234.5");
}

TEST(FilterMatch, StarPatternsRunInLinearTime) {
  const std::string value(200000, 'a');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(MatchFilterExpression("*a*a*a*a*b", value, false));
  EXPECT_FALSE(MatchFilterExpression("*a*a*a*a*a*a*a*a*a*a*a*a*b", value, true));
  EXPECT_TRUE(MatchFilterExpression("*a*a*a*a*", value, false));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 2000);
}

// Every condition against every value, in both regional settings and both case modes: a condition
// compiled once answers as the matcher does, whichever values it met before.
TEST(FilterMatch, CompiledConditionAnswersAsTheMatcher) {
  const char* conditions[] = {
      ">=100&<500", ">=10&<20", ">5<10", ">1,5", ">1.5", "<=1.000", ">-3", ">1e2", ">=01.01.2020",
      "<\"10.01.2020 12:45\"", ">12/31/2019", "<1/10/2020", "A*", "*ab*c?", "a?c", "A*|B*|C*", "A*;b*^c*",
      "!*x*", "!A*", "A!B", ">a!", "!>5", ">5^<2", "<5&>2", "\"\"", "", "=A*", "==A*", "(A*|B*)&*x",
      "(>5&<10)|\"\"", "x|(>5&<10)", "(a|b)c", "(a", "\"a b\"", "a**b", "a\"\"b", "\"!x\"", "x|", "x&",
      ">b", "<=b", ">\"a b\"", "\xE4\xF6*", ">\xC4", "*1?",
      // One value read as a number by one term and as a date by the next, in both orders; a
      // comparison that falls back to a pattern without wildcards.
      ">5|>01.01.2020", "<01.01.2020|>5", "<500", "!abc",
      // A "!" and an "&" or "^" left in one term by a stray ")": decided without a comparison.
      "x)&!", "x)^!",
  };
  const char* values[] = {
      "", "0", "7", "10", "19.5", "99", "100", "123", "499", "500", "1.000", "1,5", "1.001", "2", "-4", "1e3",
      "01.01.2020", "10.01.2020 12:30", "31.12.2019", "1/10/2020", "12/31/2019", "Apple", "apple", "abacus",
      "Cable", "box", "xenon", "AppleBanana12", "abc", "a b", "ab", "a\"b", "!x", "x", "Ax", "Cx", "c", "b",
      "\xE4\xF6\xFC", "\xC4\xD6", "\xE4x",
      // Numbers behind blanks, signs or a separator, whole numbers around the 18 digits read
      // without the float parser, a date whose first field is hexadecimal, the pattern itself.
      " 7", "+5", ",5", ".5", "7 ", "123456789012345678", "1234567890123456789", "$A.01.2020", "<500",
      "x)&", "x)^",
  };
  for (const bool german : {false, true}) {
    ScopedLocale locale(german ? GermanLocale() : EnglishLocale());
    for (const bool caseSensitive : {false, true})
      for (const char* condition : conditions) {
        const CompiledFilter compiled(condition, caseSensitive);
        for (const char* value : values)
          EXPECT_EQ(compiled.Matches(value), MatchFilterExpression(condition, value, caseSensitive))
              << "'" << condition << "' against '" << value << "'" << (german ? " German" : " English")
              << (caseSensitive ? " case-sensitive" : "");
      }
  }
}
