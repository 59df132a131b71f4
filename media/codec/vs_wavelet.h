// The wavelet picture codec: codes a 32-bit picture, grey or colour, at a quality of 0..100 into
// a compact stream and decodes such a stream back. One coded picture:
//
//   0  "HWL"            3 bytes
//   3  width, height    unsigned 16-bit each, little-endian
//   7  bit depth        8 grey (one plane), 24 colour (planes Y, U, V)
//   8  levels L         L + 1 transform levels
//   9  symbol counts    three unsigned 32-bit (planes 2 and 3 are 0 in grey streams)
//  21  value counts     three unsigned 32-bit
//  33  value bits       one byte per plane
//  36  scale tables     (L + 2) little-endian doubles per plane
//      then per plane:  packed 2-bit symbols, packed values
//
// Pictures may follow one another in one stream. Decoding checks the header and that every
// section lies inside the stream; a stream that fails leaves the output picture as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "media/codec/vs_wavelet_kernels.h"
#include "media/core/vs_bitmap.h"

class TStream;

class TWavelet {
public:
  static constexpr int kHeaderSize = 36;

  TWavelet();
  TWavelet(const TWavelet&) = delete;
  TWavelet& operator=(const TWavelet&) = delete;

  // The work picture becomes a copy of Source (coded at Source's own size).
  void LoadBitmap(const TVsMCustomBitmap& Source);
  // L := the maximum levels of the last coded picture, threshold 25, value bits 6, 8, 8.
  void ResetCodingParameters();
  // Threshold, levels and value bits for quality Q (clamped into 0..100).
  void SetQuality(int Q);
  // Codes the work picture at the stream's position (nothing for a picture under 2 x 2); the
  // position ends after the coded picture.
  void EncodeToStream(TStream& Stream);
  // Decodes one coded picture at the stream's position into the output picture and moves past
  // it. False, with the output and the position unchanged, for a stream that does not hold one
  // whole, well-formed picture.
  bool DecodeFromStream(TStream& Stream);
  // The output picture (opaque pixels).
  TVsMBitmap& GetBitmap() { return output_; }

  int BitDepth() const { return bitDepth_; }
  void SetBitDepth(int Value) { bitDepth_ = Value; }
  int Levels() const { return levels_; }
  int MaximumLevels() const { return maxLevels_; }
  double Threshold() const { return threshold_; }
  int ValueBitsY() const { return bitsY_; }
  int ValueBitsU() const { return bitsU_; }
  int ValueBitsV() const { return bitsV_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

private:
  struct Plane {
    std::vector<float> coefficients;  // the encoder's
    std::vector<double> decoded, smooth;  // the decoder's, and its smoothing cycle
    std::vector<std::int32_t> integers;
    std::vector<std::uint8_t> symbolBuffer, valueBuffer;  // the decoder's unpacked sections
    double scale[wavelet::kScaleEntries] = {};
  };
  void GrowPlanes(int Count, std::size_t Size, bool Decoding);
  void CodePlanes(int Count, int L, const int* Bits, const float* LevelPeaks);
  void WriteCodedPicture(TStream& Stream, int Count, int L, const int* Bits);
  struct PlaneSection;
  // Plane Index of a W x H picture from its section up to the last inverse level.
  void DecodePlane(const std::uint8_t* Section, const PlaneSection& S, int Index, int W, int H, int L);
  // The decoded planes once more through one coding cycle at full precision, into the output.
  void SmoothIntoOutput(int Count);

  TVsMBitmap work_;
  TVsMBitmap output_;
  int width_ = 0, height_ = 0;
  int bitDepth_ = 24;
  int levels_ = 0;
  int maxLevels_ = 0;
  double threshold_ = 0;
  int bitsY_ = 6, bitsU_ = 8, bitsV_ = 8;
  Plane planes_[3];
  // Kept between pictures: a stream of pictures allocates nothing once the first is coded.
  wavelet::TPlaneSymbols symbols_[3];
  std::vector<std::uint8_t> bytes_, packed_;
};
