// Text measuring and font-size fitting of the display pages. Every measurement goes through one
// replaceable text measurer, so a layout can be computed with exact, known numbers; the default
// measures as the labels draw (the font's metrics on the screen).
//
// The searches give the sizes a step-by-step search (one point at a time) would give, assuming
// that a text does not shrink when its font grows, but measure only a logarithmic number of
// sizes. Sizes are bounded: never below MinFontSize, never above MaxFontSize, so a zero-sized or
// tiny label, or a huge one, returns at once.
#pragma once

#include <functional>
#include <string>

#include "platform/graphics/graphics.h"

class TCustomLabel;

constexpr int MinFontSize = 1;
constexpr int MaxFontSize = 4000;

class TTextMeasurer {
public:
  virtual ~TTextMeasurer() = default;
  // The extent of the text (one line) in the font, in pixels.
  virtual TSize TextExtent(const TFont& Font, const std::string& Text) = 0;
};

// Replaces the measurer of the process (null restores the default) and returns the previous one.
TTextMeasurer* SetTextMeasurer(TTextMeasurer* Measurer);
TTextMeasurer& CurrentTextMeasurer();

int TextPixelWidth(const TFont& Font, const std::string& Text);
int TextPixelHeight(const TFont& Font, const std::string& Text);
// The text a label's width is measured by: its caption as drawn, a blank when that is empty.
std::string LabelMeasuredText(const TCustomLabel& Label);
// The width an auto-sizing label has for its caption in its font, by the current measurer.
int LabelTextWidth(const TCustomLabel& Label);

// The text without the characters of code 32 and below at either end.
std::string TrimLabelText(const std::string& Text);

// Sets the font to the smallest size from 6 up whose text height reaches Height (MaxFontSize at
// most) and returns that size minus 2. An empty text is measured as "FFFF".
int FontSizeForHeight(TFont& Font, int Height, const std::string& Text);
// Keeps the font's size when the text fits Width in it; otherwise sets it 2 below the largest
// smaller size at which it fits (MinFontSize at least). Returns the font's final size. An empty
// text is measured as "M".
int FontSizeForWidth(TFont& Font, int Width, const std::string& Text);
// The largest size below StartSize (MinFontSize at least) at which Fits holds; MinFontSize when
// none does.
int LargestFittingSizeBelow(int StartSize, const std::function<bool(int Size)>& Fits);
// The smallest n from 1 up to Limit for which Reached holds; Limit when none does.
int SmallestCountReaching(int Limit, const std::function<bool(int Count)>& Reached);
