// Message ids: prefix, day number and two-second count in hexadecimal, suffix.
#include <gtest/gtest.h>

#include <regex>

#include "app/components/gen_serials.h"

namespace {

using namespace std::chrono;

TGenSerials::TTimeStamp At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

TEST(GenSerials, IdsForKnownMoments) {
  struct Case {
    TGenSerials::TTimeStamp stamp;
    const char* prefix;
    const char* suffix;
    const char* id;
  };
  const Case cases[] = {
      {At(2024, 1, 1, 12), "TBQ", "", "TBQ22B65460"},
      {At(1999, 9, 3), "TBQ", "", "TBQ00000000"},
      // The last two-second step of a day, then midnight of the next day.
      {At(2024, 1, 1, 23, 59, 59, 999), "", "", "22B6A8BF"},
      {At(2024, 1, 2), "", "", "22B70000"},
      // Within one two-second step the id stays the same.
      {At(2024, 1, 1, 12, 0, 1, 999), "TBQ", "", "TBQ22B65460"},
      {At(2024, 1, 1, 12, 0, 2), "TBQ", "", "TBQ22B65461"},
      {At(2024, 1, 1, 12), "", "-X", "22B65460-X"},
      // Past FFFF days the day number takes five digits; before the epoch day it is the
      // two's complement of the negative number.
      {At(2179, 6, 20), "A", "", "A100850000"},
      {At(1999, 9, 2), "A", "", "AFFFFFFFFFFFFFFFF0000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TGenSerials::MakeSerialFromStamp(c.stamp, c.prefix, c.suffix), c.id) << c.id;
}

TEST(GenSerials, CurrentIdHasTheFormTheReceiverChecks) {
  std::string id = TGenSerials::MakeSerial("TBQ", "");
  EXPECT_TRUE(std::regex_match(id, std::regex("TBQ[0-9A-F]{8}"))) << id;
}

}  // namespace
