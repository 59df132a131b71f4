// The date and time readers report failure instead of raising it: the regional settings' ones
// under German and English settings, and the variant reader under the United States rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/date_parse.h"
#include "platform/base/date_values.h"
#include "platform/base/datetime.h"

namespace {

// Settings for one test, the process's own back at its end.
struct Settings {
  // The member initialiser copies the process settings before the body changes them. Three fields
  // are replaced here; the rest keep their current values.
  explicit Settings(bool German) : kept(FormatSettings) {
    FormatSettings.DateSeparator = German ? '.' : '/';
    FormatSettings.ShortDateFormat = German ? "dd.mm.yyyy" : "m/d/yyyy";
    FormatSettings.TimeSeparator = ':';
  }
  // Runs also when an assertion leaves the test early, so a failing case cannot hand its settings
  // to the next test.
  ~Settings() { FormatSettings = kept; }
  TFormatSettings kept;
};

// Gives the time as a fraction of a day, so it can be added to a date: Time(6, 30) is 6.5 / 24.
// Arguments that do not encode fail the running test.
double Time(int H, int M, int S = 0, int Ms = 0) {
  double t = 0;
  EXPECT_TRUE(TryEncodeTime(H, M, S, Ms, t));
  return t;
}

// The value counts where ok is true; for refused texts the loops skip it and 0 is a filler.
struct Case {
  const char* text;
  bool ok;
  double value;
};

}  // namespace

TEST(DateParse, TheRegionalSettingsDecideTheOrderOfDayAndMonth) {
  // The same digits mean two days: 3 May with the day first, 5 March with the month first.
  const double may3 = EncodeDate(2021, 5, 3), mar5 = EncodeDate(2021, 3, 5);
  struct Table {
    bool german;
    Case cases[8];
  };
  const Table tables[] = {
      {true,
       {{"03.05.2021", true, may3},
        {" 3.5.2021 14:30 ", true, may3 + Time(14, 30)},
        {"03.05.21", true, may3},
        {"31.02.2021", false, 0},
        {"03/05/2021", false, 0},
        {"14:30:15", true, Time(14, 30, 15)},
        {"03.05.2021 25:00", false, 0},
        {"", false, 0}}},
      {false,
       {{"3/5/2021", true, mar5},
        {"3/5/2021 2:30 PM", true, mar5 + Time(14, 30)},
        {"2021/3/5", true, mar5},
        {"13/5/2021", false, 0},
        {"3.5.2021", false, 0},
        {"12:00 AM", true, 0},
        {"3/5", false, 0},
        {"x", false, 0}}},
  };
  for (const Table& table : tables) {
    // Built inside the loop, so the German settings are undone before the English table starts.
    Settings settings(table.german);
    for (const Case& c : table.cases) {
      double value = -1;
      EXPECT_EQ(TryStrToDateTime(c.text, value), c.ok) << c.text;
      if (c.ok) {
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
      }
    }
  }
}

TEST(DateParse, TimesAloneWithSecondsMillisecondsAndMeridiem) {
  Settings settings(true);
  // Digits after the point are a fraction of a second, so .25 is 250 ms, and four of them are
  // refused. A bare 7 is no time, but 7 PM is 19:00.
  const Case cases[] = {
      {"7:05", true, Time(7, 5)},          {"07:05:09.25", true, Time(7, 5, 9, 250)},
      {"7 PM", true, Time(19, 0)},         {"12:15 am", true, Time(0, 15)},
      {"13:00 PM", false, 0},              {"24:00", false, 0},
      {"7", false, 0},                     {"7:60", false, 0},
      {"1:2:3:4", false, 0},               {"07:05:09.2500", false, 0},
  };
  for (const Case& c : cases) {
    double value = -1;
    EXPECT_EQ(TryStrToTime(c.text, value), c.ok) << c.text;
    if (c.ok) {
      // 1e-9 of a day is about 0.09 ms, so an error of one millisecond still fails.
      EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
  }
}

TEST(DateParse, TheVariantReaderFollowsTheUnitedStatesRulesWhateverTheSettings) {
  Settings settings(true);  // German settings do not change it
  const double d = EncodeDate(2020, 1, 5);
  // Two-digit years fall into two centuries: 20 gives 2020, but 45 gives 1945.
  const Case cases[] = {
      {"1/5/2020", true, d},
      {"1-5-2020", true, d},
      {"2020-01-05", true, d},
      {"Jan 5 2020", true, d},
      {"5 January 2020", true, d},
      {"January 5, 2020", true, d},
      {"1/5/20", true, d},
      {"1/5/45", true, EncodeDate(1945, 1, 5)},
      {"1/5/2020 6:30 PM", true, d + Time(18, 30)},
      {"6:30", true, Time(6, 30)},
      {"5 PM", true, Time(17, 0)},
      {"13/5/2020", false, 0},
      {"Foo 5 2020", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    double value = -1;
    EXPECT_EQ(VarDateFromStr(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
  }
}
