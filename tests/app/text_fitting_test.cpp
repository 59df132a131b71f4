// Font-size searches: the same sizes as a one-step-at-a-time search, bounded for any label size.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/text_fitting.h"
#include "fake_measurer.h"

namespace {

// The sizes the plain step-by-step searches give (reference, unbounded but for the test ranges).
int LinearHeightSearch(TFont& font, int height, const std::string& text) {
  const std::string t = TrimLabelText(text).empty() ? "FFFF" : text;
  font.SetSize(6);
  while (TextPixelHeight(font, t) < height) font.SetSize(font.Size() + 1);
  return font.Size() - 2;
}

int LinearWidthSearch(TFont& font, int width, const std::string& text) {
  const std::string t = TrimLabelText(text).empty() ? "M" : text;
  if (TextPixelWidth(font, t) <= width) return font.Size();
  // (Stopped where the sizes lose their meaning; the searched version has a floor instead.)
  while (TextPixelWidth(font, t) > width && font.Size() > -10) font.SetSize(font.Size() - 1);
  font.SetSize(font.Size() - 2);
  return font.Size();
}

TEST(TextFitting, TrimDropsControlCharactersAndBlanks) {
  EXPECT_EQ(TrimLabelText("  a b \t\r\n"), "a b");
  EXPECT_EQ(TrimLabelText("\x01\x1F"), "");
  EXPECT_EQ(TrimLabelText("\xA0x\xA0"), "\xA0x\xA0");  // a no-break space is text
}

TEST(TextFitting, HeightSearchMatchesTheStepSearch) {
  for (const auto& metrics : {FakeMetrics{10, 20, 0}, FakeMetrics{7, 23, 3}, FakeMetrics{13, 11, 1}}) {
    ScopedFakeMeasurer fake(metrics);
    for (int height = -5; height <= 400; ++height)
      for (const std::string text : {"Heim", "", "  "}) {
        TFont a, b;
        const int expected = LinearHeightSearch(a, height, text);
        EXPECT_EQ(FontSizeForHeight(b, height, text), expected) << height << " '" << text << "'";
        EXPECT_EQ(b.Size(), a.Size()) << height;  // the font keeps the size reached (result + 2)
      }
  }
  // Known numbers: the text is twice the pixel size high (FakeMetrics{10, 20, 0}); 40 pixels are
  // reached at 15 points (20 pixels).
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  TFont font;
  EXPECT_EQ(FontSizeForHeight(font, 40, "x"), 13);
  EXPECT_EQ(font.Size(), 15);
  EXPECT_EQ(FontSizeForHeight(font, 0, "x"), 4);  // a label without height: size 6 at once
}

TEST(TextFitting, WidthSearchMatchesTheStepSearch) {
  ScopedFakeMeasurer fake(FakeMetrics{6, 20, 2});
  for (int start : {8, 30, 200})
    for (int width = 40; width <= 1400; width += 7)
      for (const std::string text : {"Gäste", "Wettkampf 100 m", ""}) {
        TFont a, b;
        a.SetSize(start);
        b.SetSize(start);
        const int expected = LinearWidthSearch(a, width, text);
        if (expected < MinFontSize) continue;  // where the step search would run away
        EXPECT_EQ(FontSizeForWidth(b, width, text), expected) << start << " " << width << " " << text;
        EXPECT_EQ(b.Size(), expected);
      }
}

TEST(TextFitting, DegenerateLabelsReturnPromptly) {
  ScopedFakeMeasurer fake(FakeMetrics{10, 20, 0});
  const auto start = std::chrono::steady_clock::now();
  TFont font;
  font.SetSize(30);
  // Nothing fits a zero width: the size stops at the floor.
  EXPECT_EQ(FontSizeForWidth(font, 0, "Text"), MinFontSize);
  font.SetSize(30);
  EXPECT_EQ(FontSizeForWidth(font, -100, ""), MinFontSize);
  // A height no size reaches stops at the ceiling.
  EXPECT_EQ(FontSizeForHeight(font, 1000000000, "Text"), MaxFontSize - 2);
  // A measurer that reports nothing at all.
  ScopedFakeMeasurer zero(FakeMetrics{0, 0, 0});
  EXPECT_EQ(FontSizeForHeight(font, 10, "Text"), MaxFontSize - 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(TextFitting, SearchHelpersFindTheBoundary) {
  for (int boundary = 1; boundary <= 200; ++boundary) {
    int calls = 0;
    EXPECT_EQ(SmallestCountReaching(300, [&](int n) { ++calls; return n >= boundary; }), boundary);
    EXPECT_LE(calls, 20);
    EXPECT_EQ(LargestFittingSizeBelow(250, [&](int s) { return s <= boundary; }), std::min(boundary, 249));
  }
  EXPECT_EQ(SmallestCountReaching(50, [](int) { return false; }), 50);
  EXPECT_EQ(LargestFittingSizeBelow(100, [](int) { return false; }), MinFontSize);
  EXPECT_EQ(LargestFittingSizeBelow(MinFontSize, [](int) { return true; }), MinFontSize);
}

}  // namespace
