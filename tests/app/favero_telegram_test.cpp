// Scoreboard telegrams byte for byte, and their alternation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/favero_telegram.h"
#include "tests/support/swallow_log.h"

namespace {
// Takes ints because a braced list of char would reject constants such as 0x82 as narrowing where
// char is signed; the cast keeps the bit pattern.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}
}  // namespace

TEST(FaveroTelegram, TelegramsAreFramedWithTheMaskedChecksum) {
  struct Case {
    const char* name;
    std::string telegram;
    std::string expected;
  };
  // A score telegram is 12 bytes: start 0x82, two right-aligned fields of three, four spaces,
  // checksum. A time telegram is 11: start 0x80, five characters, four spaces, checksum. The
  // checksum is the byte sum masked with 0x7F: for goals 3 and 12 the first eleven bytes add up to
  // 0x1F8, which leaves 0x78.
  const std::vector<Case> cases = {
      {"goals 3 and 12", FaveroScoreTelegram("3", "12"),
       Bytes({0x82, 0x20, 0x20, 0x33, 0x20, 0x31, 0x32, 0x20, 0x20, 0x20, 0x20, 0x78})},
      {"time 12:34", FaveroTimeTelegram("12:34"),
       Bytes({0x80, 0x31, 0x32, 0x3A, 0x33, 0x34, 0x20, 0x20, 0x20, 0x20, 0x04})},
      {"blank scores", FaveroScoreTelegram("  ", "  "),
       Bytes({0x82, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x42})},
      {"blank time", FaveroTimeTelegram("  :  "),
       Bytes({0x80, 0x20, 0x20, 0x3A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x3A})},
      {"four-digit score keeps its last three", FaveroScoreTelegram("1234", "7"),
       Bytes({0x82, 0x32, 0x33, 0x34, 0x20, 0x20, 0x37, 0x20, 0x20, 0x20, 0x20, 0x12})},
      {"short time padded on the left", FaveroTimeTelegram("5:07"),
       Bytes({0x80, 0x20, 0x35, 0x3A, 0x30, 0x37, 0x20, 0x20, 0x20, 0x20, 0x76})},
      {"long time sends its first five", FaveroTimeTelegram("12:345"),
       Bytes({0x80, 0x31, 0x32, 0x3A, 0x33, 0x34, 0x20, 0x20, 0x20, 0x20, 0x04})},
      {"empty texts", FaveroScoreTelegram("", ""),
       Bytes({0x82, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x42})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.telegram, c.expected) << c.name;
}

TEST(FaveroTelegram, TheChecksumNeverLooksLikeAStartByte) {
  // Captions may carry any 8-bit character; the checksum stays below 0x80.
  for (int hi = 0x80; hi <= 0xFF; hi += 0x11) {
    const std::string score(3, static_cast<char>(hi));
    const std::string telegram = FaveroScoreTelegram(score, score);
    // Has to be an ASSERT, since back() on an empty string is undefined.
    ASSERT_EQ(telegram.size(), 12u);
    // Without the unsigned cast a checksum of 0x80 or more would turn negative where char is
    // signed and pass unnoticed.
    EXPECT_LT(static_cast<uint8_t>(telegram.back()), 0x80) << hi;
  }
  // The time text itself is not cut to five characters; that happens only when the telegram is
  // built. The score text is already padded to three.
  EXPECT_EQ(FaveroTimeText("12345678"), "12345678");
  EXPECT_EQ(FaveroScoreText("99"), " 99");
}

TEST(FaveroTelegram, TimeAndScoreAlternateAndAFailedSendIsRepeated) {
  // The phase belongs to the caller: 0 means the time goes next, 1 the score.
  int phase = 0;
  std::vector<std::string> sent;
  bool fail = false;
  auto send = [&](const std::string& telegram) {
    // Throws before recording, so a refused telegram never counts in sent.
    if (fail) throw std::runtime_error("output buffer full");
    sent.push_back(telegram);
  };
  const std::string time = FaveroTimeTelegram("00:10");
  const std::string score = FaveroScoreTelegram("1", "2");

  // Three ticks take the phase 0, 1, 0, 1.
  FaveroScoreboardTick(phase, 1, "1", "2", "00:10", send);
  FaveroScoreboardTick(phase, 1, "1", "2", "00:10", send);
  FaveroScoreboardTick(phase, 1, "1", "2", "00:10", send);
  EXPECT_EQ(sent, (std::vector<std::string>{time, score, time}));
  EXPECT_EQ(phase, 1);

  // A refused send leaves the phase: the score telegram comes again; the refusal is logged.
  SwallowLog swallowed;
  fail = true;
  FaveroScoreboardTick(phase, 1, "1", "2", "00:10", send);
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(swallowed.Lines(), std::vector<std::string>{"Favero scoreboard telegram: output buffer full (ignored)"});
  fail = false;
  FaveroScoreboardTick(phase, 1, "1", "2", "00:10", send);
  EXPECT_EQ(sent.back(), score);
  EXPECT_EQ(sent.size(), 4u);

  // Another scoreboard type sends nothing and starts over with the time.
  phase = 1;
  // Starts from phase 1 so that the return to 0 is visible.
  FaveroScoreboardTick(phase, 0, "1", "2", "00:10", send);
  EXPECT_EQ(phase, 0);
  EXPECT_EQ(sent.size(), 4u);

  // A phase out of range is reset without sending.
  phase = 7;
  FaveroScoreboardTick(phase, 1, "1", "2", "00:10", send);
  EXPECT_EQ(phase, 0);
  EXPECT_EQ(sent.size(), 4u);
  // The tick after the reset sends again, beginning with the time.
  FaveroScoreboardTick(phase, 1, "1", "2", "00:10", send);
  EXPECT_EQ(sent.back(), time);
}
