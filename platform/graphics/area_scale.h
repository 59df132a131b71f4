// Shrinking a picture by averaging: every target pixel is the mean of the source area it covers,
// each source pixel weighed by how much of it lies inside (a box filter). Rows of 32-bit pixels;
// all four bytes are averaged. The rows of the target are shared out over threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Source (SW x SH) onto target (TW x TH); strides in bytes. Only shrinking or keeping a side
// is supported (TW <= SW, TH <= SH); false and nothing written otherwise.
bool AreaScale(const std::uint32_t* Source, int SW, int SH, std::ptrdiff_t SourceStride, std::uint32_t* Target,
               int TW, int TH, std::ptrdiff_t TargetStride);

// The source rows SourceFirst..SourceLast-1 that target rows First..Last-1 of a shrink from SH to
// TH rows cover.
void AreaScaleSourceRows(int SH, int TH, int First, int Last, int& SourceFirst, int& SourceLast);
// Target rows First..Last-1 of the same shrink worked out as the source rows come, one after
// another from SourceFirst on, on the calling thread: each target row is written, as AreaScale
// writes it, once its last source row has come. Holds two rows of sums, not the source.
class TAreaScaleRows {
public:
  // Nothing is written for sizes AreaScale refuses or rows outside the target.
  TAreaScaleRows(int SW, int SH, std::uint32_t* Target, int TW, int TH, std::ptrdiff_t TargetStride, int First, int Last);
  ~TAreaScaleRows();
  TAreaScaleRows(const TAreaScaleRows&) = delete;
  TAreaScaleRows& operator=(const TAreaScaleRows&) = delete;
  // The next source row (SW pixels).
  void Add(const std::uint32_t* Row);
  int SourceWidth() const { return sw_; }
  // Every target row written.
  bool Done() const { return state_ != nullptr && next_ == last_; }

private:
  struct TState;
  int sw_ = 0, tw_ = 0;
  std::uint8_t* target_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  std::unique_ptr<TState> state_;
  int next_ = 0, last_ = 0, nextSource_ = 0;
};
