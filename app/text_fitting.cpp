#include "app/text_fitting.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/graphics/canvas.h"
#include "platform/gui/stdctrls.h"

namespace {

// Measures with the font's metrics as the labels draw. A layout pass measures the same texts at
// the same sizes again and again, and every new size costs the font engine a set-up, so the
// extents are kept (the colour does not change them).
class TScreenTextMeasurer : public TTextMeasurer {
public:
  TSize TextExtent(const TFont& Font, const std::string& Text) override {
    Key key{Font.Name(), Font.Height(), Font.Style(), static_cast<int>(Font.Pitch()), Text};
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (cache_.size() >= MaxEntries) cache_.clear();
    canvas_.Font().Assign(Font);
    const TSize extent = canvas_.TextExtent(Text);
    cache_.emplace(std::move(key), extent);
    return extent;
  }

private:
  static constexpr std::size_t MaxEntries = 20000;
  using Key = std::tuple<std::string, int, unsigned, int, std::string>;
  TCanvas canvas_;
  std::map<Key, TSize> cache_;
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

std::string LabelMeasuredText(const TCustomLabel& Label) {
  const std::string text = Label.DisplayText();
  return text.empty() ? std::string(" ") : text;
}

int LabelTextWidth(const TCustomLabel& Label) { return TextPixelWidth(Label.Font(), LabelMeasuredText(Label)); }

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
  TFont probe(Font);  // tried sizes do not reach the font's owner
  auto reaches = [&](int size) {
    probe.SetSize(size);
    return TextPixelHeight(probe, text) >= Height;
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
  TFont probe(Font);
  const int fits = LargestFittingSizeBelow(present, [&](int size) {
    probe.SetSize(size);
    return TextPixelWidth(probe, text) <= Width;
  });
  const int size = std::max(MinFontSize, fits - 2);
  Font.SetSize(size);
  return size;
}
