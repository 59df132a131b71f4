// Swallowed failures: the call goes on after any kind of throw, and every one is logged with
// where it happened, to the installed sink or else to the error output.
#include "platform/base/swallow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/exception.h"

namespace {

std::vector<std::string> gLines;
void Collect(const std::string& line) { gLines.push_back(line); }

class SwallowTest : public ::testing::Test {
protected:
  void SetUp() override {
    gLines.clear();
    SetSwallowSink(Collect);
  }
  // The sink outlives a single test, so it is taken out again; with nullptr the lines go to the
  // error output.
  void TearDown() override { SetSwallowSink(nullptr); }
};

TEST_F(SwallowTest, EveryKindOfFailureIsLoggedWithItsPlaceAndTheCallerGoesOn) {
  struct Case {
    void (*thrower)();
    std::string line;
  } cases[] = {
      {[] { throw Exception("Datei fehlt: \xE4.jpg"); }, "load: Datei fehlt: \xE4.jpg (ignored)"},
      {[] { throw std::runtime_error("socket closed"); }, "load: socket closed (ignored)"},
      {[] { throw 42; }, "load: unknown exception (ignored)"},
  };
  for (const Case& c : cases) {
    // One line per case is expected, so the line of the case before must go first.
    gLines.clear();
    EXPECT_FALSE(Swallow("load", c.thrower));
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0], c.line);
  }
}

TEST_F(SwallowTest, ACallThatEndsNormallyRunsOnceAndLogsNothing) {
  int runs = 0;
  // Swallow returns true when the call ended without a throw and false when it swallowed one.
  EXPECT_TRUE(Swallow("count", [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(gLines.empty());
}

TEST_F(SwallowTest, WithoutASinkTheLineGoesToTheErrorOutputInUtf8) {
  // Takes out the sink that SetUp installed.
  SetSwallowSink(nullptr);
  ::testing::internal::CaptureStderr();
  Swallow("close", [] { throw Exception("Ger\xE4t weg"); });
  // The message holds the letter as one byte, E4; the error output gets C3 A4, while a sink
  // receives the line unconverted.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "close: Ger\xC3\xA4t weg (ignored)\n");
}

TEST_F(SwallowTest, ASinkThatThrowsDoesNotEscape) {
  SetSwallowSink([](const std::string&) { throw std::runtime_error("sink broken"); });
  ::testing::internal::CaptureStderr();
  // The result still speaks of the call, not of the logging: the sink's own throw is caught and a
  // notice goes to the error output.
  EXPECT_FALSE(Swallow("flush", [] { throw Exception("disk full"); }));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not be logged"), std::string::npos);
}

}  // namespace
