// JPEG pictures through libjpeg (6b interface): decoding into a 32-bit bitmap and encoding at a
// chosen quality. Stands in for the GUI framework's TJPEGImage; no Qt image plugin is involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/pixel_memory.h"

// A damaged or unsupported JPEG stream.
class EJPEG : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
};

class TJPEGImage : public TGraphic {
public:
  // Pictures with more pixels than this are refused when loaded (EJPEG).
  static constexpr std::int64_t MaxPixels = 200'000'000;
  // Decoded pixels are kept below this by decoding shrunk (1/2, 1/4, 1/8).
  static constexpr std::int64_t MaxDecodedPixels = 40'000'000;

  TJPEGImage();
  TJPEGImage(const TJPEGImage& other);
  ~TJPEGImage() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Grayscale() const { return grayscale_; }
  // 1..100; used when a bitmap is compressed.
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality);

  // Takes the stream as it is; its header must be readable (the pixels are decoded on first use).
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;
  // Reads the stream's bytes as the picture's own (a large file is not copied once more).
  void LoadFromStream(TStream& stream) override;
  std::vector<std::uint8_t> SaveToBytes() override;
  // Takes the pixels of a bitmap (compressed when saved).
  void Assign(const TGraphic& source);
  // Drawn smaller than its decode, the picture is decoded and shrunk straight to the place's size
  // (DecodeShrunkInto) and kept at that size for the repaints; a place of another size decodes it
  // anew.
  void Draw(TCanvas& canvas, const TRect& dest) override;
  std::unique_ptr<TGraphic> Clone() const override;
  // Decodes the stream (once) and returns the pixels; a picture beyond MaxDecodedPixels comes
  // shrunk. Drawing decodes only as large as the place it is drawn into.
  const TBitmap& Bitmap() const;
  // The picture decoded for a Width x Height place: at the smallest DCT scale (1/2, 1/4, 1/8)
  // whose result still covers it in both directions (the full size when none does), without
  // keeping the pixels. A picture that was assigned pixels comes as it is.
  TBitmap DecodeCovering(int width, int height) const;
  // Target's pixels: the picture decoded as DecodeCovering decodes it for Target's size and
  // averaged by area onto it (the pixels AreaScale makes of that, within kScaledRowsTolerance
  // where our own reader decodes the pieces: see DecodeJpegInPieces), without holding the decoded
  // picture, in pieces on several threads. False, with Target's pixels undefined, when the
  // picture cannot be decoded so (too small to be cut, a stream that does not allow it, a Target
  // that is not smaller than the decoded picture, pixels that were assigned): the caller then
  // draws it the usual way.
  bool DecodeShrunkInto(TBitmap& Target) const;

private:
  // A photo's stream runs to tens of megabytes: it is held in large pages (few faults when it is
  // read in, few address translations when it is decoded), read in without clearing first, and
  // given back to the system as soon as the picture lets it go.
  using TStreamBytes = std::vector<std::uint8_t, TReturnedPixelAllocator<std::uint8_t>>;
  // The stream's bytes (none for a picture that was assigned pixels).
  const TStreamBytes& Stream() const;
  // Takes Bytes as the picture's stream once their header reads; the decoded pictures go.
  void Adopt(TStreamBytes Bytes);
  void Decode(int scaleDenom) const;
  // Draws the picture shrunk to dest's size (made or kept); false when it cannot be made so.
  bool DrawShrunk(TCanvas& canvas, const TRect& dest);

  // The stream's bytes, shared by copies of the picture (a large photo shown in two places is
  // held once); never changed in place.
  std::shared_ptr<const TStreamBytes> data_;
  mutable std::unique_ptr<TBitmap> bitmap_;
  int width_ = 0;
  int height_ = 0;
  bool grayscale_ = false;
  int quality_ = 90;
  mutable int decodedDenom_ = 1;  // the shrink bitmap_ was decoded with
  std::unique_ptr<TBitmap> shown_;  // the picture shrunk to the place it was last drawn into
  int unshrunkWidth_ = 0, unshrunkHeight_ = 0;  // a place it could not be shrunk to
};

// Plain routines over libjpeg, for callers that hold raw pixels (camera frames).
// Decodes into rows of 32-bit pixels, blue in the lowest byte; throws EJPEG. scaleDenom (1, 2, 4
// or 8) shrinks the picture while it is decoded (each side rounded up).
void DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height,
                std::vector<std::uint32_t>& pixels, int scaleDenom = 1);
// The same into storage the caller gives for the decoded size (rows of Width pixels back to
// back; null refuses the picture); fast takes the fast integer DCT without fancy upsampling.
void DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height,
                const std::function<std::uint32_t*(int Width, int Height)>& store, int scaleDenom = 1,
                bool fast = false);
// The same cut into Pieces pieces of block rows decoded on several threads (the picture page and
// the show cut large pictures only), a stream without restarts first read in Chunks chunks side
// by side to find where its rows start: the pixels of the whole decode (shrunk without restarts,
// the pieces may be decoded by our own reader, within kScaledRowsTolerance of them). False, with
// nothing decoded, when the stream cannot be cut so (the whole decode then decodes it as it can).
bool DecodeJpegInPieces(const std::uint8_t* data, std::size_t size, int& width, int& height,
                        std::vector<std::uint32_t>& pixels, int scaleDenom, int pieces, int chunks);
// The picture decoded at 1/scaleDenom (1, 2, 4 or 8) and averaged by area onto TargetWidth x
// TargetHeight pixels (rows Stride bytes apart), the target's rows cut into Pieces pieces decoded
// and shrunk on several threads, each from only the source rows its target rows cover: the pixels
// AreaScale makes of the whole decode (within kScaledRowsTolerance, as DecodeJpegInPieces). False when the stream cannot be cut (as DecodeJpegInPieces)
// or the target is larger than the decoded picture in either direction; the target's pixels are
// then undefined.
bool DecodeJpegShrunkInPieces(const std::uint8_t* data, std::size_t size, int scaleDenom, std::uint32_t* target,
                              int targetWidth, int targetHeight, std::ptrdiff_t stride, int pieces, int chunks);
// The picture size a JPEG stream's header declares; false when the header cannot be read.
bool ReadJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height);
// The largest DCT shrink (8, 4 or 2) of a width x height picture whose result still covers
// coverWidth x coverHeight in both directions; 1 when none does or nothing is to be covered
// (a cover side of 0 or less).
int JpegScaleCovering(int width, int height, int coverWidth, int coverHeight);
// Encodes rows of 32-bit pixels (blue in the lowest byte); throws EJPEG. With restartRows the
// coder restarts after every that many rows of blocks, as many cameras write their pictures.
std::vector<std::uint8_t> EncodeJpeg(const std::uint32_t* pixels, int width, int height, int quality,
                                     int restartRows = 0);
