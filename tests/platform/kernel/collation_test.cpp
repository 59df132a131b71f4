// Texts ordered as the regional settings order words, with and without regard to case.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/collation.h"

namespace {

struct LocaleScope {
  explicit LocaleScope(const std::string& Name) : kept(CollationLocale()) { SetCollationLocale(Name); }
  ~LocaleScope() { SetCollationLocale(kept); }
  std::string kept;
};

}  // namespace

TEST(Collation, WordsOrderAsTheLocaleOrdersThemWithAndWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool ignoreCase;
    int expected;
  };
  const Case cases[] = {
      {"apple", "Banana", false, -1},       // letters before case: not byte order
      {"Zebra", "apple", true, 1},
      {"abc", "ABC", true, 0},
      {"abc", "ABC", false, -1},            // lower case first when case counts
      {"\xc4pfel", "Birne", false, -1},     // an umlaut sorts with its letter, not after z
      {"\xe4rger", "Arger", true, 1},
      {"", "a", false, -1},
      {"item 10", "item 10", false, 0},
  };
  for (const char* locale : {"de_DE", "en_US"}) {
    LocaleScope scope(locale);
    for (const Case& c : cases) {
      EXPECT_EQ(CompareLocaleText(c.a, c.b, c.ignoreCase), c.expected) << locale << ": " << c.a << " / " << c.b;
      EXPECT_EQ(CompareLocaleText(c.b, c.a, c.ignoreCase), -c.expected) << locale << ": " << c.b << " / " << c.a;
    }
  }
  EXPECT_EQ(CompareLocaleText(u"\u00e9t\u00e9", u"ete", true), 1);
  EXPECT_EQ(CompareLocaleText(u"\u4e2d", u"\u4e2d", false), 0);
}
