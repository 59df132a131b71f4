// Running-time frames of the two timing devices, fed byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/time_source.h"

using namespace std::string_literals;

namespace {
// Feeds the bytes and collects the values of the completed frames.
std::vector<std::string> Feed(TTimeFrameAssembler& frames, int protocol, const std::string& bytes) {
  std::vector<std::string> values;
  for (const char c : bytes) {
    // A fresh string for each byte, so a collected value comes from the very call that completed
    // its frame.
    std::string value;
    // The cast passes 0xE9 as 233 even where char is signed.
    if (frames.Take(protocol, static_cast<uint8_t>(c), value)) values.push_back(value);
  }
  return values;
}

struct Case {
  const char* name;
  std::string bytes;
  // An empty list means that no frame was completed; {""} means one was, with no text in it.
  std::vector<std::string> values;
};

void Check(int protocol, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Each case gets its own assembler, so bytes of an unfinished frame cannot run into the next
    // case.
    TTimeFrameAssembler frames;
    EXPECT_EQ(Feed(frames, protocol, c.bytes), c.values) << c.name;
  }
}
}  // namespace

// SOH (01) starts a frame and EOT (04) completes it. Literals are split after an escape because \x
// takes in each hex digit that follows, and the s suffix keeps the NUL byte from ending the
// string.
TEST(TimeSource, OmegaFramesGiveTheTextAfterTheLastStx) {
  const std::string fifty(50, '7');
  Check(tpOmegaUnt, {
      {"value with both blanks", "\x01" "AB\x02" " 1:23.45 " "\x04", {" 1:23.45 "}},
      {"last STX counts", "\x01" "A\x02" "xx\x02" "9.87\x04", {"9.87"}},
      {"no STX keeps all", "\x01" "12.3\x04", {"12.3"}},
      {"form feed empties", "\x01" "\x02" "1:00.00\x0C\x04", {""}},
      {"ignored controls", "\x01\x02" "1\x03" "2\x0D" ":\x1F" "3\x00" "4\x04"s, {"12:34"}},
      {"kept controls", "\x01\x02" "1\x08" "2\x14" "\x04", {"1\x08" "2\x14"}},
      {"SOH discards earlier bytes", "junk\x01\x02" "5.5\x04", {"5.5"}},
      {"two frames", "\x01\x02" "1\x04\x01\x02" "2\x04", {"1", "2"}},
      {"a 51st byte is dropped", "\x01" + fifty + "89\x04", {fifty}},
      {"high bytes are data", "\x01\x02" "\xE9\xFF\x04", {"\xE9\xFF"}},
      {"no end byte, no value", "\x01\x02" "1:23", {}},
  });
}

// The carriage return completes a frame, and characters are placed by position: "123456" gives 12,
// 34 and 56. The result is eight characters wide even for short frames, blanks filling the rest. A
// separator is blank too when its part is: "   234" gives four blanks and "2,34", without a colon.
TEST(TimeSource, TimetronicsFramesAreSplitIntoMinutesSecondsAndHundredths) {
  Check(tpTimetronics, {
      {"six digits", "123456\r", {"12:34,56"}},
      {"two digits", "12\r", {"12:     "}},
      {"four digits", "1234\r", {"12:34   "}},
      {"blank minutes", "   234\r", {"    2,34"}},
      {"D discards what came before", "99D123456\r", {"12:34,56"}},
      {"D in the middle", "12D3456\r", {"34:56   "}},
      {"only the first six count", "12345678\r", {"12:34,56"}},
      {"ignored controls", "12\x03" "34\x1F" "56\r", {"12:34,56"}},
      {"empty frame", "\r", {"        "}},
      {"two frames", "D000001\rD000002\r", {"00:00,01", "00:00,02"}},
  });
}

// The bytes hold a complete frame for each of the two protocols, so falling back to either would
// yield a value.
TEST(TimeSource, WithoutAProtocolNothingIsAssembled) {
  for (int protocol : {int{tpNone}, 3, -1}) {
    TTimeFrameAssembler frames;
    EXPECT_TRUE(Feed(frames, protocol, "\x01\x02" "1.0\x04" "123456\r").empty()) << protocol;
    EXPECT_TRUE(frames.Buffer().empty()) << protocol;
  }
}

TEST(TimeSource, TheBufferNeverPassesFiftyCharacters) {
  TTimeFrameAssembler frames;
  // No carriage return is sent, so nothing completes and only the length limit can stop the
  // growth.
  Feed(frames, tpTimetronics, std::string(200, '1'));
  EXPECT_EQ(frames.Buffer().size(), TTimeFrameAssembler::MaxLength);
  frames.Clear();
  EXPECT_TRUE(frames.Buffer().empty());
}

// Mode 1 shows even an empty value. Mode 2 wants a digit other than zero: "   0,0  " is hidden,
// "10,05" is shown. The other modes tried show nothing.
TEST(TimeSource, ValuesAreShownByThePopupMode) {
  struct ModeCase {
    int mode;
    std::string value;
    bool shown;
  };
  const std::vector<ModeCase> cases = {
      {1, "12:34,56", true},  {1, "", true},          {1, " 0,0 ", true},
      {2, "12:34,56", true},  {2, "", false},         {2, "   0,0  ", false},
      {2, "  0.0 0", false},  {2, "10,05", true},     {0, "12:34,56", false},
      {3, "12:34,56", false}, {-1, "12:34,56", false},
  };
  for (const ModeCase& c : cases)
    EXPECT_EQ(RunningTimeMayShow(c.mode, c.value), c.shown) << c.mode << " '" << c.value << "'";
}
