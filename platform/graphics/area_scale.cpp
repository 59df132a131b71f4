#include "platform/graphics/area_scale.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/graphics/pixel_bands.h"

namespace {

// The source pixels one target pixel covers along a side, with weights that add up to 256.
struct TSpan {
  int first = 0;
  int count = 0;
  int weightsAt = 0;  // index of the first weight in the side's weight list
};

struct TSide {
  std::vector<TSpan> spans;
  std::vector<int> weights;
};

// Target pixel i covers source [i x S / T, (i + 1) x S / T): each source pixel counts with the
// part of it that lies inside, scaled to 256 in all; the rounding goes to the largest weight.
TSide Spans(int S, int T) {
  TSide side;
  side.spans.resize(static_cast<std::size_t>(T));
  for (int i = 0; i < T; ++i) {
    // Edges in units of 1/T source pixel.
    const std::int64_t a = static_cast<std::int64_t>(i) * S, b = static_cast<std::int64_t>(i + 1) * S;
    const int first = static_cast<int>(a / T), last = static_cast<int>((b - 1) / T);
    TSpan& span = side.spans[static_cast<std::size_t>(i)];
    span.first = first;
    span.count = last - first + 1;
    span.weightsAt = static_cast<int>(side.weights.size());
    int sum = 0, largest = span.weightsAt;
    for (int k = first; k <= last; ++k) {
      const std::int64_t lo = std::max<std::int64_t>(a, static_cast<std::int64_t>(k) * T);
      const std::int64_t hi = std::min<std::int64_t>(b, static_cast<std::int64_t>(k + 1) * T);
      const int weight = static_cast<int>(((hi - lo) * 256 + S / 2) / S);
      side.weights.push_back(weight);
      if (weight > side.weights[static_cast<std::size_t>(largest)]) largest = static_cast<int>(side.weights.size()) - 1;
      sum += weight;
    }
    side.weights[static_cast<std::size_t>(largest)] += 256 - sum;
  }
  return side;
}

// Four 32-bit lanes added and multiplied at once: one pixel's four bytes.
using TLanes = std::uint32_t __attribute__((vector_size(16)));

// One target row from its source rows' weighted sums (four per pixel), each pixel's four sums
// weighed at once.
template <typename TSum>
void ScaleColumns(const TSide& across, const TSum* sums, std::uint32_t* out, int TW) {
  const int* weights = across.weights.data();
  for (int x = 0; x < TW; ++x) {
    const TSpan& columns = across.spans[static_cast<std::size_t>(x)];
    const TSum* s = sums + static_cast<std::size_t>(columns.first) * 4;
    const int* weight = weights + columns.weightsAt;
    TLanes pixel = {};
    for (int k = 0; k < columns.count; ++k, s += 4) {
      const TLanes column = {s[0], s[1], s[2], s[3]};
      pixel += column * static_cast<std::uint32_t>(weight[k]);
    }
    // Both passes weigh by 256 in all: the mean is the sum over 65536, rounded.
    pixel = (pixel + 32768u) >> 16;
    out[x] = pixel[0] | pixel[1] << 8 | pixel[2] << 16 | pixel[3] << 24;
  }
}

// Target rows First..Last-1 from the source rows they cover.
void ScaleRows(const TSide& across, const TSide& down, const std::uint8_t* source, int SW, std::ptrdiff_t SourceStride,
               std::uint8_t* target, int TW, std::ptrdiff_t TargetStride, int First, int Last) {
  // One target row: the source rows it covers summed by their weights (four bytes a pixel,
  // 16 bits each), then the columns.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(SW) * 4);
  for (int y = First; y < Last; ++y) {
    const TSpan& rows = down.spans[static_cast<std::size_t>(y)];
    std::fill(sums.begin(), sums.end(), 0u);
    for (int k = 0; k < rows.count; ++k) {
      const std::uint32_t weight = static_cast<std::uint32_t>(down.weights[static_cast<std::size_t>(rows.weightsAt + k)]);
      const std::uint8_t* row = source + (rows.first + k) * SourceStride;
      for (int i = 0; i < SW * 4; ++i) sums[static_cast<std::size_t>(i)] += row[i] * weight;
    }
    ScaleColumns(across, sums.data(), reinterpret_cast<std::uint32_t*>(target + y * TargetStride), TW);
  }
}

}  // namespace

bool AreaScale(const std::uint32_t* Source, int SW, int SH, std::ptrdiff_t SourceStride, std::uint32_t* Target,
               int TW, int TH, std::ptrdiff_t TargetStride) {
  if (TW <= 0 || TH <= 0 || TW > SW || TH > SH) return false;
  const TSide across = Spans(SW, TW), down = Spans(SH, TH);
  const auto* source = reinterpret_cast<const std::uint8_t*>(Source);
  auto* target = reinterpret_cast<std::uint8_t*>(Target);
  ForEachBand(TH, 16, [&](int First, int Last) {
    ScaleRows(across, down, source, SW, SourceStride, target, TW, TargetStride, First, Last);
  });
  return true;
}

void AreaScaleSourceRows(int SH, int TH, int First, int Last, int& SourceFirst, int& SourceLast) {
  // Target row i covers source [i x S / T, (i + 1) x S / T), as Spans cuts it.
  SourceFirst = static_cast<int>(static_cast<std::int64_t>(First) * SH / TH);
  SourceLast = static_cast<int>((static_cast<std::int64_t>(Last) * SH - 1) / TH) + 1;
}

struct TAreaScaleShared::TState {
  TSide across, down;
  int sw = 0, sh = 0, tw = 0;
  std::uint8_t* target = nullptr;
  std::ptrdiff_t stride = 0;
  mutable std::mutex lock;
  // A row's sums stay below 256 x 255 (the weights of its source rows add up to 256): they are
  // kept in 16 bits while they wait for the other parts.
  struct TRow {
    std::vector<std::uint16_t> sums;
    int rows = 0;  // source rows in them
  };
  std::map<int, TRow> rows;  // the rows under way
  bool broken = false;       // more source rows came to a row than it covers
};

struct TAreaScaleRows::TState {
  // The spans of both sides: made here, or those of the shrink's shared rows, which the parts of
  // one shrink all use.
  TSide ownAcross, ownDown;
  const TSide* across = &ownAcross;
  const TSide* down = &ownDown;
  // The weighted sums of two target rows under way (by row parity). A row's weights add up to 256,
  // so its sums stay below 256 x 255 and are kept in 16 bits, which halves what each source row
  // moves through.
  std::vector<std::uint16_t> sums[2];
};

void TAreaScaleRows::MakeState(int SH, int TH, const TAreaScaleShared* Shared) {
  state_ = std::make_unique<TState>();
  if (Shared != nullptr && Shared->SameShrink(sw_, SH, tw_, TH)) {
    state_->across = &Shared->state_->across;
    state_->down = &Shared->state_->down;
  } else {
    state_->ownAcross = Spans(sw_, tw_);
    state_->ownDown = Spans(SH, TH);
  }
  for (auto& sums : state_->sums) sums.assign(static_cast<std::size_t>(sw_) * 4, 0);
}

TAreaScaleRows::TAreaScaleRows(int SW, int SH, std::uint32_t* Target, int TW, int TH, std::ptrdiff_t TargetStride,
                               int First, int Last)
    : sw_(SW), tw_(TW), target_(reinterpret_cast<std::uint8_t*>(Target)), stride_(TargetStride) {
  if (TW <= 0 || TH <= 0 || TW > SW || TH > SH || First < 0 || Last > TH || First >= Last) return;
  MakeState(SH, TH, nullptr);
  next_ = First;
  last_ = Last;
  nextSource_ = state_->down->spans[static_cast<std::size_t>(First)].first;
}

TAreaScaleRows::TAreaScaleRows(int SW, int SH, std::uint32_t* Target, int TW, int TH, std::ptrdiff_t TargetStride,
                               TAreaScaleSource Source, TAreaScaleShared& Shared)
    : sw_(SW), tw_(TW), target_(reinterpret_cast<std::uint8_t*>(Target)), stride_(TargetStride), shared_(&Shared) {
  if (TW <= 0 || TH <= 0 || TW > SW || TH > SH || Source.first < 0 || Source.last > SH || Source.first >= Source.last) return;
  MakeState(SH, TH, &Shared);
  // Source row s lies under target row s x T / S (rounded down) and, where it is shared, the next.
  next_ = static_cast<int>(static_cast<std::int64_t>(Source.first) * TH / SH);
  last_ = static_cast<int>(static_cast<std::int64_t>(Source.last - 1) * TH / SH) + 1;
  if (last_ < TH && state_->down->spans[static_cast<std::size_t>(last_)].first < Source.last) ++last_;
  nextSource_ = Source.first;
  sourceFirst_ = Source.first;
  sourceLast_ = Source.last;
  sharedFirst_ = state_->down->spans[static_cast<std::size_t>(next_)].first < Source.first;
}

TAreaScaleRows::~TAreaScaleRows() = default;

void TAreaScaleRows::Add(const std::uint32_t* Row) {
  if (!state_ || next_ >= last_) return;
  const int s = nextSource_++;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(Row);
  // A source row lies under at most two target rows (the sides only shrink): the next one to
  // finish and the one after it.
  for (int y = next_; y < last_ && y <= next_ + 1; ++y) {
    const TSpan& rows = state_->down->spans[static_cast<std::size_t>(y)];
    if (s < rows.first || s >= rows.first + rows.count) continue;
    const auto weight = static_cast<std::uint16_t>(state_->down->weights[static_cast<std::size_t>(rows.weightsAt + s - rows.first)]);
    std::uint16_t* sums = state_->sums[y & 1].data();
    for (int i = 0; i < sw_ * 4; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + static_cast<std::uint16_t>(bytes[i] * weight));
  }
  while (next_ < last_) {
    const TSpan& rows = state_->down->spans[static_cast<std::size_t>(next_)];
    // The rows after the last source row of a range are covered in part.
    const bool ended = s + 1 == sourceLast_;
    if (rows.first + rows.count - 1 != s && !ended) break;
    std::vector<std::uint16_t>& sums = state_->sums[next_ & 1];
    if (shared_ != nullptr && (sharedFirst_ || rows.first + rows.count - 1 != s))
      shared_->Add(next_, sums.data(), std::min(rows.first + rows.count, sourceLast_) - std::max(rows.first, sourceFirst_));
    else
      ScaleColumns(*state_->across, sums.data(), reinterpret_cast<std::uint32_t*>(target_ + next_ * stride_), tw_);
    sharedFirst_ = false;
    std::fill(sums.begin(), sums.end(), std::uint16_t{0});
    ++next_;
  }
}

TAreaScaleShared::TAreaScaleShared(int SW, int SH, std::uint32_t* Target, int TW, int TH, std::ptrdiff_t TargetStride)
    : state_(std::make_unique<TState>()) {
  if (TW <= 0 || TH <= 0 || TW > SW || TH > SH) return;
  state_->across = Spans(SW, TW);
  state_->down = Spans(SH, TH);
  state_->sw = SW;
  state_->sh = SH;
  state_->tw = TW;
  state_->target = reinterpret_cast<std::uint8_t*>(Target);
  state_->stride = TargetStride;
}

TAreaScaleShared::~TAreaScaleShared() = default;

void TAreaScaleShared::Add(int Y, const std::uint16_t* Sums, int Rows) {
  const std::lock_guard<std::mutex> guard(state_->lock);
  if (Y < 0 || static_cast<std::size_t>(Y) >= state_->down.spans.size()) {
    state_->broken = true;
    return;
  }
  TState::TRow& row = state_->rows[Y];
  if (row.sums.empty()) row.sums.assign(static_cast<std::size_t>(state_->sw) * 4, 0u);
  for (std::size_t i = 0; i < row.sums.size(); ++i) row.sums[i] = static_cast<std::uint16_t>(row.sums[i] + Sums[i]);
  row.rows += Rows;
  const int covered = state_->down.spans[static_cast<std::size_t>(Y)].count;
  if (row.rows < covered) return;
  if (row.rows > covered) state_->broken = true;
  ScaleColumns(state_->across, row.sums.data(), reinterpret_cast<std::uint32_t*>(state_->target + Y * state_->stride),
               state_->tw);
  state_->rows.erase(Y);
}

bool TAreaScaleShared::SameShrink(int SW, int SH, int TW, int TH) const {
  return state_->sw == SW && state_->tw == TW && state_->down.spans.size() == static_cast<std::size_t>(TH) &&
         state_->sh == SH && TW > 0;
}

bool TAreaScaleShared::Done() const {
  const std::lock_guard<std::mutex> guard(state_->lock);
  return state_->rows.empty() && !state_->broken;
}