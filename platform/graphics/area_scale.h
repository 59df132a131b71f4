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

// The target rows of a shrink that the source rows of several parts cover: each part adds its
// rows' weighted sums (from any thread), and a row is written as AreaScale writes it once all of
// its source rows are in.
class TAreaScaleShared {
public:
  TAreaScaleShared(int SW, int SH, std::uint32_t* Target, int TW, int TH, std::ptrdiff_t TargetStride);
  ~TAreaScaleShared();
  TAreaScaleShared(const TAreaScaleShared&) = delete;
  TAreaScaleShared& operator=(const TAreaScaleShared&) = delete;
  // Adds one part's sums of target row Y (SW x 4 of them, one per byte) over Rows of its source rows.
  void Add(int Y, const std::uint16_t* Sums, int Rows);
  // Every row written: all of its source rows have come.
  bool Done() const;

private:
  friend class TAreaScaleRows;
  // Whether this is the shrink of SW x SH onto TW x TH (whose spans its parts may take).
  bool SameShrink(int SW, int SH, int TW, int TH) const;
  struct TState;
  std::unique_ptr<TState> state_;
};

// The source rows that come to a TAreaScaleRows: SourceFirst..SourceLast-1.
struct TAreaScaleSource {
  int first = 0, last = 0;
};

// Target rows First..Last-1 of the same shrink worked out as the source rows come, one after
// another from SourceFirst on, on the calling thread: each target row is written, as AreaScale
// writes it, once its last source row has come. Holds two rows of sums, not the source.
class TAreaScaleRows {
public:
  // Nothing is written for sizes AreaScale refuses or rows outside the target.
  TAreaScaleRows(int SW, int SH, std::uint32_t* Target, int TW, int TH, std::ptrdiff_t TargetStride, int First, int Last);
  // The target rows that the given source rows cover, in whole or in part: a row covered in part
  // (its other source rows come to another part) goes to Shared instead of the target.
  TAreaScaleRows(int SW, int SH, std::uint32_t* Target, int TW, int TH, std::ptrdiff_t TargetStride,
                 TAreaScaleSource Source, TAreaScaleShared& Shared);
  ~TAreaScaleRows();
  TAreaScaleRows(const TAreaScaleRows&) = delete;
  TAreaScaleRows& operator=(const TAreaScaleRows&) = delete;
  // The next source row (SW pixels).
  void Add(const std::uint32_t* Row);
  int SourceWidth() const { return sw_; }
  // Every target row written.
  bool Done() const { return state_ != nullptr && next_ == last_; }

private:
  // The spans of both sides (those of Shared when it is the same shrink) and two rows of sums,
  // for a shrink of SH source rows to TH.
  void MakeState(int SH, int TH, const TAreaScaleShared* Shared);
  struct TState;
  int sw_ = 0, tw_ = 0;
  std::uint8_t* target_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  std::unique_ptr<TState> state_;
  int next_ = 0, last_ = 0, nextSource_ = 0;
  // With a source range: its end, and whether the first target row began before it.
  int sourceFirst_ = 0, sourceLast_ = -1;
  bool sharedFirst_ = false;
  TAreaScaleShared* shared_ = nullptr;
};
