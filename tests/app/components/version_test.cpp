// Version keywords and the version text.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/components/version.h"

namespace {

TEST(Version, KeywordValues) {
  struct Case {
    const char* keyword;
    const char* expected;
  };
  const Case cases[] = {
      {"$Version: 00.02.21 $", "00.02.21"},
      {"$VersDate: 2023-AUG-19 $", "2023-AUG-19"},
      {"$VersTime: 18:35 $", "18:35"},       // only the first colon separates
      {"$Version 00.02.21 $", "default"},    // no colon
      {"$Version: $", "default"},            // nothing but blanks before the last two characters
      {"$V:$", "default"},                   // the colon lies in the last two characters
      {":", "default"},
      {"", "default"},
      {"$K: a b\tc\x01 $", "abc"},           // blanks and control characters go
      {"$K: Gr\xFC\xDF"
       "e $",
       "Gr\xFC\xDF"
       "e"},                                  // bytes above 127 stay
      {"$K:xyz", "x"},                        // the last two characters are dropped whatever they are
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractKeywordValue("default", c.keyword), c.expected) << c.keyword;
}

TEST(Version, TextJoinsNumberDateAndTime) {
  EXPECT_TRUE(std::regex_match(GetVersionNumber(), std::regex(R"(\d\d\.\d\d\.\d\d)"))) << GetVersionNumber();
  EXPECT_NE(GetVersionNumber(), "00.00.00");
  EXPECT_EQ(GetVersionDate(), "2023-AUG-19");
  EXPECT_EQ(GetVersionTime(), "18:35");
  EXPECT_EQ(GetVersionText(), GetVersionNumber() + " (2023-AUG-19; 18:35)");
}

}  // namespace
