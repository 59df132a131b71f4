// The camera stream's byte handling: the input is cut into chunks (sizes from the first bytes)
// and fed through the accumulation and cut of the decode stage, the picture counter over the
// same chunks, and the JPEG check of every cut-out picture in both modes. Nothing may read
// outside the input, a cut must lie inside the accumulated bytes and agree with a plain
// byte-by-byte reading of the markers, and the accumulation must never grow beyond its cap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/core/vs_jpeg_check.h"

namespace {

// The offset after the last FF D9 whose FF is not at offset 0, read byte by byte; 0 when none.
std::size_t PlainLastEnd(const std::vector<std::uint8_t>& V) {
  for (std::size_t i = V.size(); i-- > 2;)
    if (V[i] == 0xD9 && V[i - 1] == 0xFF) return i + 1;
  return 0;
}

// The offset of the first FF D8 before Limit, read byte by byte; Limit when none.
std::size_t PlainFirstStart(const std::vector<std::uint8_t>& V, std::size_t Limit) {
  for (std::size_t i = 0; i + 1 < Limit; ++i)
    if (V[i] == 0xFF && V[i + 1] == 0xD8) return i;
  return Limit;
}

// The cut against a plain reading of the markers: everything through the last end marker goes
// (and a doubled one right after it), a cut-out picture starts with a start marker and ends by
// then, and when no picture walks cleanly it is the stretch from the first start marker.
void CheckCutAgainstPlainReading(const std::vector<std::uint8_t>& V, const TVsJpegCut& Cut) {
  const std::size_t limit = PlainLastEnd(V);
  if (limit == 0) {
    if (Cut.Found || Cut.Consumed != (V.size() >= VS_MAX_ACCUMULATED ? V.size() : 0)) __builtin_trap();
    return;
  }
  const bool doubled = limit + 1 < V.size() && V[limit] == 0xFF && V[limit + 1] == 0xD9;
  if (Cut.Consumed != limit + (doubled ? 2 : 0)) __builtin_trap();
  const std::size_t first = PlainFirstStart(V, limit);
  if (Cut.Found != (first < limit)) __builtin_trap();
  if (!Cut.Found) return;
  if (V[Cut.Start] != 0xFF || V[Cut.Start + 1] != 0xD8 || Cut.Start + Cut.Length > limit) __builtin_trap();
  if (!Cut.Walked && (Cut.Start != first || Cut.Start + Cut.Length != limit)) __builtin_trap();
}

// One pass of the decode stage over the accumulated bytes: the cut must lie inside them, a
// cut-out picture is checked in both modes, the consumed bytes go.
void CutPass(std::vector<std::uint8_t>& Accumulated) {
  const std::vector<std::uint8_t> view(Accumulated);
  const TVsJpegCut cut = FindNewestJpeg(view.data(), view.size());
  if (cut.Consumed > view.size() || (cut.Walked && !cut.Found)) __builtin_trap();
  CheckCutAgainstPlainReading(view, cut);
  if (cut.Found) {
    if (cut.Start + cut.Length > view.size() || cut.Length < 4) __builtin_trap();
    const std::vector<std::uint8_t> picture(view.begin() + std::ptrdiff_t(cut.Start),
                                            view.begin() + std::ptrdiff_t(cut.Start + cut.Length));
    for (TVsJpegIntegrity mode : {vsjiFast, vsjiFull}) {
      std::int64_t start = 0, length = 0;
      CheckJpegIntegrity(picture.data(), picture.size(), start, length, mode);
      if (start < 0 || length < 0 || std::size_t(start + length) > picture.size()) __builtin_trap();
    }
  }
  Accumulated.erase(Accumulated.begin(), Accumulated.begin() + std::ptrdiff_t(cut.Consumed));
  if (Accumulated.size() > VS_MAX_ACCUMULATED) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  const std::size_t chunk = 1 + (std::size_t(Data[0]) << 8 | Data[1]) % 4096;
  Data += 2;
  Size -= 2;
  // Two decode stages: one appends every chunk; the other, as the stage's input does, lets a
  // chunk that holds a complete picture replace what waited.
  std::vector<std::uint8_t> accumulated, fresh;
  std::uint8_t last = 0;
  bool seeking = true, inPicture = false;
  for (std::size_t at = 0; at < Size; at += chunk) {
    const std::size_t n = at + chunk <= Size ? chunk : Size - at;
    // An exact heap copy of the chunk, so an over-read is caught.
    const std::vector<std::uint8_t> piece(Data + at, Data + at + n);
    const int counted = CountMJPEGFrames(piece.data(), piece.size(), last, seeking, inPicture);
    if (counted < 0 || std::size_t(counted) > n) __builtin_trap();
    accumulated.insert(accumulated.end(), piece.begin(), piece.end());
    CutPass(accumulated);
    const TVsJpegCut newest = FindNewestJpeg(piece.data(), piece.size());
    if (newest.Walked) {
      if (!newest.Found || newest.Start + newest.Length > n) __builtin_trap();
      fresh.assign(piece.begin() + std::ptrdiff_t(newest.Start), piece.end());
    } else {
      fresh.insert(fresh.end(), piece.begin(), piece.end());
    }
    CutPass(fresh);
  }
  return 0;
}
