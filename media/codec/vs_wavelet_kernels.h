// Numerical kernels of the wavelet picture codec: a multilevel two-dimensional Haar transform on
// planes of doubles (Mallat band order) with a smoothing inverse, the RGB <-> YUV
// plane transform, removal of small detail coefficients, per-band quantisation to small signed
// integers with a table of scale factors, and the coder that turns a plane of integers into
// 2-bit symbols (0 zero, 1 zero run, 2 positive, 3 negative) and fixed-width magnitudes.
//
// Levels L means L + 1 decomposition levels; level k works on (W >> k) x (H >> k). A scale table
// holds L + 2 entries: the scale of each level band k = 0..L, then that of the low-low band.
// All routines work on caller-owned buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavelet {

inline constexpr int kMaxLevels = 16;     // L; a scale table then holds 18 entries
inline constexpr int kMaxSide = 3000;     // widest and highest plane the coder takes
inline constexpr int kScaleEntries = kMaxLevels + 2;

// Forward transform of the A x N region (row stride Stride) with L + 1 levels; Src and Dst may be
// the same plane. An odd last column or row is not read; its outputs are 0. The encoder runs the
// float form.
void WaveletForward(const double* Src, double* Dst, int A, int L, int Stride, int N);
void WaveletForward(const float* Src, float* Dst, int A, int L, int Stride, int N);
// Inverse transform; reconstructs the coarser levels of Src in place first. Inner pairs whose
// detail is 0 are blended with their neighbours instead of repeating the low-pass value.
void WaveletInverse(double* Src, double* Dst, int A, int L, int Stride, int N);

// R, G, B planes (W x H) into Y, U, V coefficient planes, and back (each may alias its partner).
void ForwardColour(const double* R, const double* G, const double* B, int L, int W, int H, double* Y, double* U,
                   double* V);
void InverseColour(double* Y, double* U, double* V, int L, int W, int H, double* R, double* G, double* B);

// Detail coefficients that are not finite, or with 0 < |c| <= Threshold, become 0.
void ThresholdDetails(double* Plane, int W, int H, int L, double Threshold);

// Each band's largest magnitude maps to 2^Bits - 1; ScaleTable gets L + 2 entries (0: band all 0).
void QuantizePlane(double* Coefficients, std::int32_t* Integers, int W, int H, int L, int Bits, double* ScaleTable);
// (The bands FirstBand .. L + 1 only.)
void DequantizePlane(const std::int32_t* Integers, double* Coefficients, int W, int H, int L, const double* ScaleTable,
                     int FirstBand = 0);

struct TPlaneSymbols {
  std::vector<std::uint8_t> Symbols;  // one 2-bit symbol per entry
  std::vector<std::uint8_t> Values;   // one Bits-wide magnitude per symbol 1, 2 or 3
};
void EncodePlaneSymbols(const std::int32_t* Integers, int W, int H, int Bits, TPlaneSymbols& Out);
// Fills W x H integers from the symbols; integers not reached stay 0. A run reaching the last
// coefficient, or a run without its length, ends the decoding.
void DecodePlaneSymbols(const std::uint8_t* Symbols, std::size_t SymbolCount, const std::uint8_t* Values,
                        std::size_t ValueCount, int Bits, int W, int H, std::int32_t* Integers);

// Four symbols a byte, the first in bits 0-1.
std::size_t PackedSymbolBytes(std::size_t Count);
void PackSymbols(const std::vector<std::uint8_t>& Symbols, std::vector<std::uint8_t>& Out);
void UnpackSymbols(const std::uint8_t* Bytes, std::size_t Count, std::vector<std::uint8_t>& Symbols);
// Values of Bits bits, least significant bit first.
std::size_t PackedValueBytes(std::size_t Count, int Bits);
void PackValues(const std::vector<std::uint8_t>& Values, int Bits, std::vector<std::uint8_t>& Out);
void UnpackValues(const std::uint8_t* Bytes, std::size_t Count, int Bits, std::vector<std::uint8_t>& Values);

// The codec's picture passes: the arithmetic of the routines above, taken a pair of rows at a
// time so each plane is read and written once per pass. The encoder works in float (its streams
// decode like those of a double-precision encoder); the decoder in double, so it gives the
// pictures of every earlier version (its exact comparisons and roundings depend on it).

// Level 0 of the forward transform straight from 32-bit pixels (W x H, rows without gaps): grey
// takes byte 0 into Planes[0]; colour takes bytes 2, 1, 0 as R, G, B through the colour
// transform into Planes[0..2] (Y, U, V). ThresholdDetails is applied to the detail band of the
// level on the way; Peaks[p] gets that band's largest magnitude in plane p.
void ForwardPictureLevel(const std::uint32_t* Pixels, int W, int H, bool Grey, float* const* Planes, double Threshold,
                         float* Peaks);
// ThresholdDetails and the largest magnitude of the bands FirstBand .. L + 1 (Peaks as a scale
// table).
void ThresholdAndPeaks(float* Plane, int W, int H, int L, double Threshold, float* Peaks, int FirstBand = 0);
// Band scales for the peaks: (2^Bits - 1) / peak, 0 for a band that is all 0.
void ScalesFromPeaks(const float* Peaks, int L, int Bits, double* ScaleTable);
void ScalesFromPeaks(const double* Peaks, int L, int Bits, double* ScaleTable);
// QuantizePlane with the scales already known.
void QuantizeWithScales(const float* Coefficients, std::int32_t* Integers, int W, int H, int L,
                        const double* ScaleTable);

// The decoder's last inverse level and the smoothing cycle: Coded holds the decoded coefficient
// planes (1 or 3) with levels 1..L dequantised and inverted (the first level's detail band of
// Coded is neither read nor written); that band is dequantised here from Integers with the band's
// scale (DetailScales, one per plane). The inverse of level 0 (and for colour InverseColour)
// gives the picture planes, whose one-level forward transform (for colour through ForwardColour)
// goes to Smooth with the peaks of its two bands (2 entries per plane). This pass and the next
// share a picture's rows among the codec's worker threads (the results do not depend on it).
void InverseAndSmoothForward(const double* const* Coded, const std::int32_t* const* Integers,
                             const double* DetailScales, double* const* Smooth, int Count, int W, int H,
                             double* Peaks);
// Quantisation of the smoothing planes to 8 bits and back (Scales: two per plane, the detail
// band's then the low-low band's), the smoothing inverse (and InverseColour for three planes)
// into opaque 32-bit pixels; an odd last column or row repeats its neighbour. Smooth is only read.
void SmoothToPixels(const double* const* Smooth, int Count, int W, int H, const double* Scales,
                    std::uint32_t* Pixels);

}  // namespace wavelet
