// A text measurer with exact, known numbers for layout tests: a text of n characters in a font of
// pixel size p is n × p × WidthTenthsPerChar / 10 pixels wide (an empty text 0) and
// p × HeightTenths / 10 + HeightExtra pixels high.
#pragma once

#include "app/text_fitting.h"

struct FakeMetrics {
  int WidthTenthsPerChar = 10;
  int HeightTenths = 20;
  int HeightExtra = 0;
};

class FakeMeasurer : public TTextMeasurer {
public:
  explicit FakeMeasurer(FakeMetrics Metrics) : metrics_(Metrics) {}
  TSize TextExtent(const TFont& Font, const std::string& Text) override {
    ++calls;
    const int p = Font.PixelSize();
    const int chars = static_cast<int>(Text.size());
    return {chars * p * metrics_.WidthTenthsPerChar / 10, p * metrics_.HeightTenths / 10 + metrics_.HeightExtra};
  }
  int calls = 0;

private:
  FakeMetrics metrics_;
};

class ScopedFakeMeasurer {
public:
  explicit ScopedFakeMeasurer(FakeMetrics Metrics) : measurer(Metrics) { previous_ = SetTextMeasurer(&measurer); }
  ~ScopedFakeMeasurer() { SetTextMeasurer(previous_); }
  FakeMeasurer measurer;

private:
  TTextMeasurer* previous_;
};
