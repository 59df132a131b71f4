// The camera library's one picture type: 32-bit pixels with blue, green, red and alpha bytes in
// that order (alpha 255 opaque), rows top-down without gaps (Stride = 4 * Width). Frames travel
// in it from the sources through the pipeline to the views. It converts from raw frame memory
// and platform bitmaps, copies rectangles with scaling, and can average the last three frames to
// calm a noisy camera picture.
//
// TVsMBitmapVcl (TVsMBitmap is the class to create) keeps a platform TBitmap in step lazily for
// the JPEG engines, canvases and painting: writing pixels marks the bitmap stale, drawing on the
// bitmap's canvas marks the pixels stale (CanvasChanged or SetCanvasDirty).
//
// A buffer has no lock; its owner guards it. Its pixels may be held by readers on other threads
// (SharePixels, ShareFrom: a frame shown by a view while the pipeline goes on): held memory is
// never written again; the owner that writes or resizes takes memory of its own instead (copied
// when it keeps the pixels), or takes the memory back once no one else holds it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "media/core/vs_uncleared.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/pixel_memory.h"

class TBitmap;
class TGraphic;

// Pixel memory shared by a bitmap and its readers: freed when the last holder lets go.
struct TVsPixelBlock {
  std::atomic<int> holders{1};
  std::vector<std::uint32_t, TPixelAllocator<std::uint32_t>> pixels;
  // Adopted memory, used instead of pixels while set.
  std::shared_ptr<std::uint32_t> foreign;
  const std::uint32_t* Data() const { return foreign ? foreign.get() : pixels.data(); }
};

// A reader's hold on a bitmap's pixels as they were when it was made: Width x Height pixels, rows
// top-down without gaps, unchanged while the hold lasts. Copies hold the same memory.
class TVsSharedPixels {
public:
  TVsSharedPixels() = default;
  TVsSharedPixels(const TVsSharedPixels& Other);
  TVsSharedPixels(TVsSharedPixels&& Other) noexcept;
  TVsSharedPixels& operator=(TVsSharedPixels Other) noexcept;
  ~TVsSharedPixels();

  const std::uint32_t* Data() const { return block_ != nullptr ? block_->Data() : nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return block_ == nullptr; }
  // The holders of the memory, this one and its owner's bitmap included (0 when empty).
  int Holders() const { return block_ != nullptr ? block_->holders.load(std::memory_order_acquire) : 0; }
  void Reset();

private:
  friend class TVsMCustomBitmap;
  TVsPixelBlock* block_ = nullptr;
  int width_ = 0, height_ = 0;
};

class TVsMCustomBitmap {
public:
  // 0 x 0; FrameTime = now.
  TVsMCustomBitmap();
  // W x H, every byte 255 (white); FrameTime 0.
  TVsMCustomBitmap(int W, int H);
  // A plain copy of the pixels (smoothing off).
  TVsMCustomBitmap(const TVsMCustomBitmap& Source);
  TVsMCustomBitmap& operator=(const TVsMCustomBitmap& Source);
  virtual ~TVsMCustomBitmap();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return 4 * width_; }
  std::size_t GetPixelCount() const { return static_cast<std::size_t>(width_) * height_; }
  std::size_t GetDataSize() const { return static_cast<std::size_t>(Stride()) * height_; }
  // Bytes of pixel memory the buffer holds, used or not.
  std::size_t AllocatedBytes() const;
  TRect GetBounds() const { return TRect{0, 0, width_, height_}; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }

  // Nothing when unchanged. The pixel array is reallocated only when the pixel count changes
  // (kept values up to the shorter length, new ones 0); negative sizes count as 0. A buffer that
  // shrinks far below its memory (after one huge frame) gives the memory back.
  virtual void SetSize(int W, int H);
  // For a caller that writes every pixel next (a decoder, a copy): like SetSize, but pixels the
  // buffer did not hold before are left as the memory was, not cleared, and none is kept.
  void SetSizeForOverwrite(int W, int H);
  void SetWidth(int W);
  void SetHeight(int H);
  // Row Y (no range check).
  std::uint32_t* ScanLine(int Y) { return Data() + static_cast<std::size_t>(Y) * width_; }
  const std::uint32_t* ScanLine(int Y) const { return Data() + static_cast<std::size_t>(Y) * width_; }
  std::uint32_t* Pixels() { return Data(); }
  const std::uint32_t* Pixels() const { return Data(); }
  // Takes over a buffer of W x H pixels (rows top-down without gaps) that nobody else writes,
  // instead of copying it; Pixels keeps its owner alive until the bitmap is resized or freed.
  void AdoptPixels(std::shared_ptr<std::uint32_t> Pixels, int W, int H);
  // A hold on the pixels as they are (empty for an empty bitmap); the bitmap writes its next
  // pixels into other memory while the hold lasts. Only the bitmap's owner calls it.
  TVsSharedPixels SharePixels() const;
  // Shows Source's pixels without copying them (holding them as SharePixels does), with its size
  // and whether it is known opaque; not its frame time or count. Smoothing is left out.
  void ShareFrom(const TVsMCustomBitmap& Source);
  // Another holder reads the pixels (a view, a sender): writing them now would copy them first.
  bool PixelsHeldElsewhere() const { return block_ != nullptr && block_->holders.load(std::memory_order_acquire) > 1; }
  // Every pixel's alpha is 255: set by whoever wrote them all so (a decoder); any write through
  // ScanLine or Pixels clears it.
  bool KnownOpaque() const { return opaque_; }
  void MarkOpaque() { opaque_ = true; }
  std::uint32_t Pixel(int X, int Y) const { return ScanLine(Y)[X]; }

  void FillBytes(std::size_t PixelIndex, std::size_t ByteCount, std::uint8_t Value);
  void Fill(std::uint8_t Value);
  void FillWhite() { Fill(255); }
  void FillRectWhite(const TRect& Rect);
  void FillRectWhite() { FillRectWhite(GetBounds()); }

  // Raw frame memory: H rows of ((W * BitsPerPixel + 31) & ~31) / 8 bytes (15 bits stored in 16),
  // bottom row first when
  // BottomUp; 32, 24, 16 (5-6-5) and 15 (5-5-5) bits; red and blue swapped with SwapRB (except
  // for top-down 32 bits, which are copied as they are). False, and nothing changed, when
  // BitsLength is shorter than those rows. Other depths only take the size.
  bool LoadFromBits(int BitsPerPixel, int W, int H, const void* Bits, std::size_t BitsLength, bool BottomUp,
                    bool SwapRB);
  // Takes Source's size and pixels (averaged when smoothing is on); not its frame time or count.
  void CopyFrom(const TVsMCustomBitmap& Source);
  void Assign(const TVsMCustomBitmap& Source) { CopyFrom(Source); }
  // Exchanges size and pixels with Other without copying (frames handed from stage to stage);
  // both are marked changed. Frame time, counter and smoothing stay with each buffer.
  void SwapPixels(TVsMCustomBitmap& Other);

  // Platform bitmaps (TVsMBitmapVcl); the base does nothing here.
  virtual void LoadFromBitmap(TBitmap& Bitmap, bool BottomUp);
  void LoadFromGraphic(TGraphic& Graphic, bool BottomUp);
  virtual TBitmap* GetBitmap();
  virtual void CanvasChanged();
  virtual void PrepareCanvas();
  void SyncCanvas();
  void BeginUpdate() {}
  void EndUpdate() {}
  void MarkNewFrame();

  // Copies SrcRect of Source into DestRect, both clipped to their buffers. Same size: row copies;
  // otherwise nearest rows and columns, and a reduction by 1.5 or more across averages two
  // neighbouring pixels (alpha 255). With Transparent, source pixels equal to TransparentColor
  // leave the destination as it is.
  void CopyRect(const TRect& DestRect, TVsMCustomBitmap& Source, const TRect& SrcRect, bool Transparent = false,
                std::uint32_t TransparentColor = 0);
  void Draw(int X, int Y, TVsMCustomBitmap& Source, bool Transparent = false, std::uint32_t TransparentColor = 0);
  void StretchDraw(const TRect& DestRect, TVsMCustomBitmap& Source, bool Transparent = false,
                   std::uint32_t TransparentColor = 0);
  void DrawBitmap(int X, int Y, TBitmap& Bitmap, bool Transparent = false, std::uint32_t TransparentColor = 0);

  // Temporal averaging of the frames CopyFrom brings: up to three frames that arrive within
  // 100 ms of each other; a frame that differs from the shown picture in more than 10 % of its
  // pixels (by more than 10 in a byte) is shown as it is and starts a new average.
  bool SmoothImage() const { return smoothImage_; }
  void SetSmoothImage(bool On);
  void ResetAverage();
  int SmoothCount() const { return smoothCount_; }

  bool PixelsDirty() const { return pixelsDirty_; }
  bool CanvasDirty() const { return canvasDirty_; }
  // Whoever drew on GetBitmap()'s canvas says so here (or calls CanvasChanged).
  void SetCanvasDirty(bool Value) { canvasDirty_ = Value; }
  // Whoever wrote pixels through ScanLine says so here.
  void MarkPixelsChanged() { pixelsDirty_ = true; }
  std::uint32_t FrameTime() const { return frameTime_; }
  int FrameCounter() const { return frameCounter_; }

protected:
  // The clock of the averaging (milliseconds, wrapping).
  virtual std::uint32_t Now() const;
  void SmoothFrame(const TVsMCustomBitmap& Frame);
  // New pixels are 0, or left unset (and old ones not kept) for a caller that overwrites them all.
  void Reallocate(bool Overwrite = false);

  std::unique_ptr<TBitmap> cachedBitmap_;
  bool pixelsDirty_ = false;
  bool canvasDirty_ = false;

private:
  void Resize(int W, int H, bool Overwrite);
  // The pixels leave the shared block: taken back when no one else holds it, else copied (Keep)
  // or given up (the bitmap is then 0 x 0).
  void LeaveBlock(bool Keep);

  int width_ = 0;
  int height_ = 0;
  std::uint32_t* Data() {
    if (block_ != nullptr) LeaveBlock(true);
    opaque_ = false;
    return foreign_ ? foreign_.get() : pixels_.data();
  }
  const std::uint32_t* Data() const {
    return block_ != nullptr ? block_->Data() : foreign_ ? foreign_.get() : pixels_.data();
  }

  // Grows without clearing what it adds (value-initialised only where a caller asks for 0).
  // SharePixels moves both into a block held with the readers (it changes how the pixels are
  // kept, not the pixels, hence mutable).
  mutable std::vector<std::uint32_t, TPixelAllocator<std::uint32_t>> pixels_;
  // An adopted buffer, used instead of pixels_ while set.
  mutable std::shared_ptr<std::uint32_t> foreign_;
  // While set the pixels are here, pixels_ and foreign_ empty.
  mutable TVsPixelBlock* block_ = nullptr;
  bool opaque_ = false;
  bool smoothImage_ = false;
  std::vector<std::unique_ptr<TVsMCustomBitmap>> smoothFrames_;
  std::vector<std::array<std::uint16_t, 4>> smoothSums_;
  int smoothCount_ = 0;
  std::uint32_t lastSmoothTime_ = 0;
  std::uint32_t frameTime_ = 0;
  int frameCounter_ = 0;
};

class TVsMBitmapVcl : public TVsMCustomBitmap {
public:
  using TVsMCustomBitmap::TVsMCustomBitmap;
  // Sized from the bitmap; pf24bit/pfDevice opaque, pf32bit as stored (BottomUp ignored), pf8bit
  // grey levels; the bitmap's canvas is locked meanwhile.
  void LoadFromBitmap(TBitmap& Bitmap, bool BottomUp) override;
  // The cached pf24bit bitmap, brought up to date.
  TBitmap* GetBitmap() override;
  // The cached bitmap was drawn on: its pixels come back into the buffer.
  void CanvasChanged() override;
  void PrepareCanvas() override;
  // Writes the pixels into Bitmap (resized, pf24bit, alpha dropped) under its canvas lock.
  void AssignTo(TBitmap& Bitmap) const;
  void AssignGraphic(TGraphic& Graphic) { LoadFromGraphic(Graphic, false); }
};

class TVsMBitmap : public TVsMBitmapVcl {
public:
  using TVsMBitmapVcl::TVsMBitmapVcl;
  explicit TVsMBitmap(TBitmap& Bitmap) { LoadFromBitmap(Bitmap, false); pixelsDirty_ = canvasDirty_ = false; }
};
