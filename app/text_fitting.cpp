#include "app/text_fitting.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/stdctrls.h"

namespace {

class TScreenTextMeasurer : public TTextMeasurer {
public:
  TSize TextExtent(const TFont& Font, const std::string& Text) override {
    canvas_.Font().Assign(Font);
    return canvas_.TextExtent(Text);
  }

private:
  TCanvas canvas_;
};

TTextMeasurer* customMeasurer = nullptr;

TTextMeasurer& DefaultMeasurer() {
  static TScreenTextMeasurer measurer;
  return measurer;
}

}  // namespace

TTextMeasurer* SetTextMeasurer(TTextMeasurer* Measurer) {
  TTextMeasurer* previous = customMeasurer;
  customMeasurer = Measurer;
  return previous;
}

TTextMeasurer& CurrentTextMeasurer() { return customMeasurer != nullptr ? *customMeasurer : DefaultMeasurer(); }

int TextPixelWidth(const TFont& Font, const std::string& Text) {
  return CurrentTextMeasurer().TextExtent(Font, Text).cx;
}

int TextPixelHeight(const TFont& Font, const std::string& Text) {
  return CurrentTextMeasurer().TextExtent(Font, Text).cy;
}

int LabelTextWidth(const TCustomLabel& Label) {
  const std::string text = Label.DisplayText();
  return TextPixelWidth(Label.Font(), text.empty() ? std::string(" ") : text);
}

std::string TrimLabelText(const std::string& Text) {
  std::size_t first = 0, last = Text.size();
  while (first < last && static_cast<unsigned char>(Text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(Text[last - 1]) <= 32) --last;
  return Text.substr(first, last - first);
}

int LargestFittingSizeBelow(int StartSize, const std::function<bool(int Size)>& Fits) {
  int tooBig = std::min(StartSize, MaxFontSize + 1);  // known not to fit (or not to be tried)
  if (tooBig - 1 < MinFontSize) return MinFontSize;
  // Step down in growing strides until a size fits, then narrow the gap.
  int step = 1;
  int fits = 0;
  while (true) {
    const int size = std::max(MinFontSize, tooBig - step);
    if (Fits(size)) {
      fits = size;
      break;
    }
    tooBig = size;
    if (size == MinFontSize) return MinFontSize;
    step *= 2;
  }
  while (tooBig - fits > 1) {
    const int mid = fits + (tooBig - fits) / 2;
    if (Fits(mid))
      fits = mid;
    else
      tooBig = mid;
  }
  return fits;
}

int SmallestCountReaching(int Limit, const std::function<bool(int Count)>& Reached) {
  if (Limit < 1) return Limit;
  int notReached = 0;
  int reached = 0;
  int step = 1;
  while (true) {
    const int n = std::min(Limit, notReached + step);
    if (Reached(n)) {
      reached = n;
      break;
    }
    notReached = n;
    if (n == Limit) return Limit;
    step *= 2;
  }
  while (reached - notReached > 1) {
    const int mid = notReached + (reached - notReached) / 2;
    if (Reached(mid))
      reached = mid;
    else
      notReached = mid;
  }
  return reached;
}

int FontSizeForHeight(TFont& Font, int Height, const std::string& Text) {
  const std::string text = TrimLabelText(Text).empty() ? std::string("FFFF") : Text;
  auto reaches = [&](int size) {
    Font.SetSize(size);
    return TextPixelHeight(Font, text) >= Height;
  };
  constexpr int first = 6;
  int size = first;
  if (!reaches(first)) {
    // The smallest size above 6 that reaches the height: 6 + the smallest step count reaching it.
    size = first + SmallestCountReaching(MaxFontSize - first, [&](int steps) { return reaches(first + steps); });
  }
  Font.SetSize(size);
  return size - 2;
}

int FontSizeForWidth(TFont& Font, int Width, const std::string& Text) {
  const std::string text = TrimLabelText(Text).empty() ? std::string("M") : Text;
  const int present = Font.Size();
  if (TextPixelWidth(Font, text) <= Width) return present;
  const int fits = LargestFittingSizeBelow(present, [&](int size) {
    Font.SetSize(size);
    return TextPixelWidth(Font, text) <= Width;
  });
  const int size = std::max(MinFontSize, fits - 2);
  Font.SetSize(size);
  return size;
}
