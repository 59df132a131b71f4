/*
 * Holds 32-bit pixels in one of three places: the bitmap's own vector, memory adopted from
 * elsewhere, or a reference-counted block shared with other bitmaps and pixel handles. SharePixels
 * moves the memory into such a block, and LeaveBlock takes it out again, copying only if someone
 * else still holds it. Loading, rectangle copies and fills work on those pixels. With smoothing
 * on, a frame copied in passes through a running average of up to three frames. Two dirty flags
 * tell whether the pixels or the cached TBitmap are newer; TVsMBitmapVcl converts between them.
 */
#include "media/core/vs_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "media/core/vs_graphics.h"
#include "media/core/vs_threads.h"
#include "platform/graphics/bitmap.h"

namespace {

// Pixels a shrunk buffer may keep unused beyond twice its picture (1 MiB).
constexpr std::size_t kKeptSparePixels = 256 * 1024;

// Rounded to the nearest integer, ties to the even neighbour.
inline long long Near(double V) { return static_cast<long long>(std::nearbyint(V)); }

inline std::uint8_t Byte(std::uint32_t V, int I) { return static_cast<std::uint8_t>(V >> (8 * I)); }

// The 5- and 6-bit fields stretched to 8 bits (the top bits repeated below).
inline std::uint8_t Expand5(unsigned V) { return static_cast<std::uint8_t>((V << 3) | (V >> 2)); }
// Repeating the top bits makes the range end at 255: 63 gives 252 | 3 = 255, where the shift alone
// would stop at 252.
inline std::uint8_t Expand6(unsigned V) { return static_cast<std::uint8_t>((V << 2) | (V >> 4)); }

#if defined(__x86_64__)
// Four 3-byte pixels a step, each widened to four bytes with alpha 255. A step reads 16 bytes,
// so it stops where that would pass the row's last pixel; returns the pixels done.
__attribute__((target("ssse3"))) int WidenRowSsse3(const std::uint8_t* Source, std::uint32_t* Dest, int Width) {
  // An index of -1 makes the shuffle write a zero byte, which the OR with alpha then fills.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  // With six pixels left, 18 bytes remain and the 16-byte load fits; with five, only 15 remain.
  // Each step still finishes just four pixels.
  for (; x + 6 <= Width; x += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + 3 * static_cast<std::size_t>(x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest + x), _mm_or_si128(_mm_shuffle_epi8(bytes, spread), alpha));
  }
  return x;
}
#endif

// One row of 3-byte pixels (blue, green, red) widened to four bytes with alpha 255.
void WidenRow(const std::uint8_t* Source, std::uint32_t* Dest, int Width) {
  int x = 0;
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  // Without SSSE3 x stays 0 and the loops below do the whole row; otherwise they only finish its
  // end.
  if (ssse3) x = WidenRowSsse3(Source, Dest, Width);
#endif
  static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
  // Four bytes read at once (the fourth is the next pixel's), all but the row's last pixel.
  for (; x + 1 < Width; ++x) {
    std::uint32_t v;
    std::memcpy(&v, Source + 3 * static_cast<std::size_t>(x), 4);
    // The top byte came from the next pixel's blue; the OR makes it 255 whatever it held.
    Dest[x] = v | 0xFF000000u;
  }
  // A four-byte read of the last pixel would go one byte past the row, so it is put together from
  // its three bytes.
  for (; x < Width; ++x) Dest[x] = PackRGBA(Source[3 * x], Source[3 * x + 1], Source[3 * x + 2], false, 255);
}

// Lets go of Block; the last holder frees it.
void Release(TVsPixelBlock* Block) {
  // fetch_sub returns the count before the decrement, so 1 means the last holder. Acquire and
  // release order the other holders' use of the pixels before the delete.
  if (Block != nullptr && Block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete Block;
}

}  // namespace

// ---- shared pixels

TVsSharedPixels::TVsSharedPixels(const TVsSharedPixels& Other)
    : block_(Other.block_), width_(Other.width_), height_(Other.height_) {
  // Relaxed is enough: Other already holds the block, so the count cannot reach zero meanwhile.
  if (block_ != nullptr) block_->holders.fetch_add(1, std::memory_order_relaxed);
}

// The hold passes over with the pointer, so the count does not change and the emptied Other
// releases nothing.
TVsSharedPixels::TVsSharedPixels(TVsSharedPixels&& Other) noexcept
    : block_(std::exchange(Other.block_, nullptr)),
      width_(std::exchange(Other.width_, 0)),
      height_(std::exchange(Other.height_, 0)) {}

// Other is a copy or a moved value of its own. After the swap it carries the old block and
// releases it when it is destroyed, which also makes self-assignment work.
TVsSharedPixels& TVsSharedPixels::operator=(TVsSharedPixels Other) noexcept {
  std::swap(block_, Other.block_);
  std::swap(width_, Other.width_);
  std::swap(height_, Other.height_);
  return *this;
}

TVsSharedPixels::~TVsSharedPixels() { Release(block_); }

void TVsSharedPixels::Reset() { *this = TVsSharedPixels(); }

// ---- bitmap

TVsMCustomBitmap::TVsMCustomBitmap() : frameTime_(TickCount()) {}

TVsMCustomBitmap::TVsMCustomBitmap(int W, int H) {
  SetSizeForOverwrite(W, H);
  std::fill(pixels_.begin(), pixels_.end(), 0xFFFFFFFFu);
  // There is no cached TBitmap to bring up to date yet; GetBitmap raises the flag itself when it
  // creates one.
  pixelsDirty_ = false;
}

TVsMCustomBitmap::TVsMCustomBitmap(const TVsMCustomBitmap& Source) : frameTime_(TickCount()) {
  CopyFrom(Source);
  pixelsDirty_ = canvasDirty_ = false;
}

TVsMCustomBitmap& TVsMCustomBitmap::operator=(const TVsMCustomBitmap& Source) {
  if (&Source != this) CopyFrom(Source);
  return *this;
}

TVsMCustomBitmap::~TVsMCustomBitmap() {
  SetSmoothImage(false);
  // The block outlives the bitmap while a handle or another bitmap still holds it.
  Release(block_);
}

// Gives out a hold on the bitmap's pixels without copying them. Although const, the first call
// changes where the pixels live: from then on this bitmap too reaches them through block_. Later
// calls just add a holder, and an empty bitmap gives an empty handle.
TVsSharedPixels TVsMCustomBitmap::SharePixels() const {
  TVsSharedPixels shared;
  if (IsEmpty()) return shared;
  if (block_ == nullptr) {
    // The memory itself moves into the block: the pixels stay where they are.
    block_ = new TVsPixelBlock;
    block_->pixels.swap(pixels_);
    block_->foreign.swap(foreign_);
  }
  block_->holders.fetch_add(1, std::memory_order_relaxed);
  shared.block_ = block_;
  shared.width_ = width_;
  shared.height_ = height_;
  return shared;
}

void TVsMCustomBitmap::ShareFrom(const TVsMCustomBitmap& Source) {
  if (&Source == this) return;
  TVsSharedPixels shared = Source.SharePixels();
  if (shared.IsEmpty()) {
    SetSize(0, 0);
    return;
  }
  const bool resized = shared.width_ != width_ || shared.height_ != height_;
  Release(block_);
  // Takes over the hold that SharePixels counted for the handle; the handle is left null, so its
  // destructor does not give that hold back.
  block_ = std::exchange(shared.block_, nullptr);
  pixels_ = {};
  foreign_.reset();
  width_ = shared.width_;
  height_ = shared.height_;
  opaque_ = Source.opaque_;
  pixelsDirty_ = true;
  // The running sums have one entry per pixel, so a new size starts them over.
  if (resized && smoothImage_) ResetAverage();
}

// Takes the bitmap out of its shared block; block_ must not be null. A sole holder gets the memory
// back without a copy, whatever Keep says. Otherwise the block stays unchanged for its other
// holders, and the bitmap either copies the pixels or gives up its size.
void TVsMCustomBitmap::LeaveBlock(bool Keep) {
  TVsPixelBlock* block = std::exchange(block_, nullptr);
  pixelsDirty_ = true;
  // The acquire pairs with the release in Release: once the count reads 1, the former holders are
  // done with the pixels and this bitmap may write them.
  if (block->holders.load(std::memory_order_acquire) == 1) {
    // No one else holds it: the memory is the bitmap's again.
    pixels_.swap(block->pixels);
    foreign_.swap(block->foreign);
    delete block;
    return;
  }
  if (Keep) {
    pixels_.resize(GetPixelCount());
    if (!pixels_.empty()) std::memcpy(pixels_.data(), block->Data(), GetDataSize());
  } else {
    // Resize compares sizes next. With zeros here it goes on to allocate even if the picture keeps
    // its size, such as a shared 640 x 480 frame overwritten by another of 640 x 480.
    width_ = height_ = 0;
  }
  // Only after the copy, because once this hold is gone another holder may free the block.
  Release(block);
}

std::uint32_t TVsMCustomBitmap::Now() const { return TickCount(); }

// Fits the memory to width_ and height_, which the caller has already set, with block_ null by
// then. Without Overwrite the vector keeps its leading values in linear order, not row by row, and
// added pixels are zero; adopted memory is dropped and replaced by zeros.
void TVsMCustomBitmap::Reallocate(bool Overwrite) {
  pixelsDirty_ = true;
  const std::size_t count = GetPixelCount();
  if (foreign_) {
    foreign_.reset();
    if (Overwrite)
      pixels_.resize(count);
    else
      pixels_.assign(count, 0);
    if (smoothImage_) ResetAverage();
  } else if (count != pixels_.size()) {
    if (Overwrite) {
      // Nothing to keep: a buffer too small is replaced, not copied over.
      if (count > pixels_.capacity()) pixels_.clear();
      pixels_.resize(count);
    } else {
      pixels_.resize(count, 0);
    }
    // A picture much smaller than the buffer (after one huge frame) gives the memory back.
    if (pixels_.capacity() > 2 * count + kKeptSparePixels) pixels_.shrink_to_fit();
    if (smoothImage_) ResetAverage();
  }
}

std::size_t TVsMCustomBitmap::AllocatedBytes() const {
  // The capacity of adopted memory is not known, so the picture's size is counted for it.
  if (block_ != nullptr) return block_->foreign ? GetDataSize() : block_->pixels.capacity() * sizeof(std::uint32_t);
  return foreign_ ? GetDataSize() : pixels_.capacity() * sizeof(std::uint32_t);
}

// Uses the caller's memory without copying; it must hold W * H pixels, and the shared pointer
// keeps it alive. A null pointer or a size of 0 or less empties the bitmap instead.
void TVsMCustomBitmap::AdoptPixels(std::shared_ptr<std::uint32_t> Pixels, int W, int H) {
  if (!Pixels || W <= 0 || H <= 0) {
    SetSize(0, 0);
    return;
  }
  const bool resized = W != width_ || H != height_;
  Release(std::exchange(block_, nullptr));
  opaque_ = false;
  width_ = W;
  height_ = H;
  foreign_ = std::move(Pixels);
  pixels_ = {};
  pixelsDirty_ = true;
  if (resized && smoothImage_) ResetAverage();
}

void TVsMCustomBitmap::Resize(int W, int H, bool Overwrite) {
  W = std::max(W, 0);
  H = std::max(H, 0);
  // Held memory is not written: the pixels are copied only when they are kept and still needed.
  if (block_ != nullptr) LeaveBlock(!Overwrite && W > 0 && H > 0);
  // A bitmap that was the sole holder of its block also returns here at an unchanged size: it has
  // its memory back and needs no new one.
  if (W == width_ && H == height_) return;
  width_ = W;
  height_ = H;
  Reallocate(Overwrite);
}

void TVsMCustomBitmap::SetSize(int W, int H) { Resize(W, H, false); }

void TVsMCustomBitmap::SetSizeForOverwrite(int W, int H) { Resize(W, H, true); }

void TVsMCustomBitmap::SetWidth(int W) {
  // Before the size changes, because LeaveBlock copies as many pixels as the old width and height
  // give.
  if (block_ != nullptr) LeaveBlock(true);
  width_ = std::max(W, 0);
  Reallocate();
}

void TVsMCustomBitmap::SetHeight(int H) {
  if (block_ != nullptr) LeaveBlock(true);
  height_ = std::max(H, 0);
  Reallocate();
}

// PixelIndex counts pixels but ByteCount counts bytes. Both are cut to the picture: with 10
// pixels, index 8 and 100 bytes, the start is byte 32 and 8 bytes are set.
void TVsMCustomBitmap::FillBytes(std::size_t PixelIndex, std::size_t ByteCount, std::uint8_t Value) {
  const std::size_t start = std::min(PixelIndex * 4, GetDataSize());
  ByteCount = std::min(ByteCount, GetDataSize() - start);
  std::memset(reinterpret_cast<std::uint8_t*>(Data()) + start, Value, ByteCount);
  pixelsDirty_ = true;
  // The sums describe the pixels just overwritten, so averaging begins again with the next frame.
  if (smoothImage_) ResetAverage();
}

void TVsMCustomBitmap::Fill(std::uint8_t Value) {
  if (IsEmpty()) return;
  pixelsDirty_ = true;
  std::memset(Data(), Value, GetDataSize());
  if (smoothImage_) ResetAverage();
}

void TVsMCustomBitmap::FillRectWhite(const TRect& Rect) {
  pixelsDirty_ = true;
  TRect r;
  // Clipping first keeps ScanLine and the column offsets inside the bitmap for any rectangle.
  if (!IntersectRects(r, Rect, GetBounds())) return;
  for (int y = r.Top; y < r.Bottom; ++y) std::fill(ScanLine(y) + r.Left, ScanLine(y) + r.Right, 0xFFFFFFFFu);
}

bool TVsMCustomBitmap::LoadFromBits(int BitsPerPixel, int W, int H, const void* Bits, std::size_t BitsLength,
                                    bool BottomUp, bool SwapRB) {
  W = std::max(W, 0);
  H = std::max(H, 0);
  // 15-bit pixels take two bytes like 16-bit ones.
  const int storedBits = BitsPerPixel == 15 ? 16 : std::max(BitsPerPixel, 0);
  // Source rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, rounded up to 128, so
  // 16 bytes. The 64-bit type keeps wide rows from overflowing.
  const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(W) * storedBits + 31) & ~31ull) / 8;
  // Checked before anything is changed, so a refused call leaves the old picture in place.
  if (W > 0 && H > 0 && (Bits == nullptr || rowBytes * H > BitsLength)) return false;
  pixelsDirty_ = true;
  // The depths below write every pixel.
  if (BitsPerPixel == 32 || BitsPerPixel == 24 || BitsPerPixel == 16 || BitsPerPixel == 15)
    SetSizeForOverwrite(W, H);
  else
    SetSize(W, H);
  if (IsEmpty()) return true;
  const auto* src = static_cast<const std::uint8_t*>(Bits);
  // The source row for picture row y; bottom-up with H = 4, row 0 is read from source row 3.
  auto sourceRow = [&](int y) { return src + static_cast<std::size_t>(BottomUp ? H - 1 - y : y) * rowBytes; };
  switch (BitsPerPixel) {
    case 32:
      if (!BottomUp) {
        std::memcpy(Data(), src, GetDataSize());
        break;
      }
      for (int y = 0; y < H; ++y) {
        const std::uint8_t* s = sourceRow(y);
        std::uint32_t* d = ScanLine(y);
        for (int x = 0; x < W; ++x, s += 4) d[x] = PackRGBA(s[0], s[1], s[2], SwapRB, s[3]);
      }
      break;
    case 24:
      for (int y = 0; y < H; ++y) {
        const std::uint8_t* s = sourceRow(y);
        std::uint32_t* d = ScanLine(y);
        if (SwapRB) {
          for (int x = 0; x < W; ++x, s += 3) d[x] = PackRGBA(s[0], s[1], s[2], true, 255);
          continue;
        }
        WidenRow(s, d, W);
      }
      break;
    case 15:
    case 16:
      for (int y = 0; y < H; ++y) {
        const std::uint8_t* s = sourceRow(y);
        std::uint32_t* d = ScanLine(y);
        for (int x = 0; x < W; ++x, s += 2) {
          // Low byte first. The word 0xF800 is full red at 16 bits (31 becomes 255); at 15 bits
          // its top bit is ignored and red is 30, which becomes 247.
          const unsigned w = s[0] | (s[1] << 8);
          std::uint8_t r, g, b = Expand5(w & 31);
          if (BitsPerPixel == 16) {
            r = Expand5((w >> 11) & 31);
            g = Expand6((w >> 5) & 63);
          } else {
            r = Expand5((w >> 10) & 31);
            g = Expand5((w >> 5) & 31);
          }
          d[x] = PackRGBA(b, g, r, SwapRB, 255);
        }
      }
      break;
    default:
      break;
  }
  return true;
}

void TVsMCustomBitmap::CopyFrom(const TVsMCustomBitmap& Source) {
  if (&Source == this) return;
  pixelsDirty_ = true;
  // SmoothFrame compares the incoming frame with the pixels shown before, so those must survive
  // when the size stays the same; a plain copy replaces them all.
  if (smoothImage_)
    SetSize(Source.width_, Source.height_);
  else
    SetSizeForOverwrite(Source.width_, Source.height_);
  if (GetPixelCount() == 0) return;
  if (smoothImage_) {
    SmoothFrame(Source);
  } else {
    std::memcpy(Data(), Source.Data(), GetDataSize());
    opaque_ = Source.opaque_;
  }
}

// Exchanges the pixels by swapping pointers and sizes, without copying. The smoothing state stays
// with each bitmap, and SmoothFrame restarts its sums if they no longer match the pixel count.
void TVsMCustomBitmap::SwapPixels(TVsMCustomBitmap& Other) {
  if (&Other == this) return;
  std::swap(width_, Other.width_);
  std::swap(height_, Other.height_);
  pixels_.swap(Other.pixels_);
  foreign_.swap(Other.foreign_);
  std::swap(block_, Other.block_);
  std::swap(opaque_, Other.opaque_);
  pixelsDirty_ = Other.pixelsDirty_ = true;
}

// Does nothing here; TVsMBitmapVcl has the version that converts.
void TVsMCustomBitmap::LoadFromBitmap(TBitmap&, bool) {}

void TVsMCustomBitmap::LoadFromGraphic(TGraphic& Graphic, bool BottomUp) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(&Graphic)) {
    LoadFromBitmap(*bitmap, BottomUp);
    return;
  }
  TBitmap temporary;
  temporary.Assign(Graphic);
  LoadFromBitmap(temporary, BottomUp);
}

TBitmap* TVsMCustomBitmap::GetBitmap() { return cachedBitmap_.get(); }

void TVsMCustomBitmap::CanvasChanged() { MarkNewFrame(); }

void TVsMCustomBitmap::PrepareCanvas() { MarkNewFrame(); }

// Brings the pixels and the cached TBitmap to the same picture. If both flags are set the canvas
// wins: its drawing is loaded back, and the pixels are not written over it.
void TVsMCustomBitmap::SyncCanvas() {
  if (cachedBitmap_) {
    if (canvasDirty_)
      LoadFromBitmap(*cachedBitmap_, false);
    else if (pixelsDirty_)
      if (auto* vcl = dynamic_cast<TVsMBitmapVcl*>(this)) vcl->AssignTo(*cachedBitmap_);
  }
  pixelsDirty_ = canvasDirty_ = false;
}

void TVsMCustomBitmap::MarkNewFrame() {
  frameTime_ = TickCount();
  // Runs from 0 to 2147483646 and then starts again at 0, so it stays within a signed 32-bit
  // range.
  frameCounter_ = frameCounter_ >= 2147483646 ? 0 : frameCounter_ + 1;
}

// Each rectangle is clipped to its own bitmap, and the clipped sizes then choose the path: a
// whole-picture copy, a row-by-row copy at equal size, or scaling. Nothing happens if either
// rectangle is empty after clipping. With Transparent, source pixels equal to TransparentColor
// leave the destination as it was.
void TVsMCustomBitmap::CopyRect(const TRect& DestRect, TVsMCustomBitmap& Source, const TRect& SrcRect,
                                bool Transparent, std::uint32_t TransparentColor) {
  TRect d, s;
  if (!IntersectRects(d, DestRect, GetBounds()) || !IntersectRects(s, SrcRect, Source.GetBounds())) return;
  // Drawing done on the source's canvas must be in its pixels before they are read.
  Source.SyncCanvas();
  pixelsDirty_ = true;
  const int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
  // Going through CopyFrom means that a whole frame is smoothed if smoothing is on; the partial
  // and scaled copies below are not.
  if (d == GetBounds() && s == Source.GetBounds() && width_ == Source.width_ && height_ == Source.height_ &&
      !Transparent) {
    CopyFrom(Source);
    return;
  }
  if (dw == sw && dh == sh) {
    for (int k = 0; k < sh; ++k) {
      const std::uint32_t* from = Source.ScanLine(s.Top + k) + s.Left;
      std::uint32_t* to = ScanLine(d.Top + k) + d.Left;
      if (!Transparent) {
        // Source may be this same bitmap, so the two runs within a row can overlap.
        std::memmove(to, from, static_cast<std::size_t>(sw) * 4);
      } else {
        for (int c = 0; c < sw; ++c)
          if (from[c] != TransparentColor) to[c] = from[c];
      }
    }
    return;
  }
  // Source pixels per destination pixel: 300 columns drawn into 100 give xs = 3.
  const double xs = static_cast<double>(sw) / dw, ys = static_cast<double>(sh) / dh;
  const bool reduce = xs >= 1 && ys >= 1;
  const std::uint32_t* src = Source.Data();
  for (int k = 0; k < dh; ++k) {
    // Rounding can pass the last row: 2 rows drawn into 4 give ys = 0.5, and k = 3 lands on 1.5,
    // which rounds to 2 and is cut to 1.
    const long long row = s.Top + std::min<long long>(Near(k * ys), sh - 1);
    const long long rowStart = row * Source.width_ + s.Left;
    const long long rowLast = rowStart + sw - 1;
    std::uint32_t* to = ScanLine(d.Top + k) + d.Left;
    for (int c = 0; c < dw; ++c) {
      if (reduce && xs >= 1.5) {
        const long long i = Near(static_cast<double>(rowStart) + c * xs);
        // From 1.5 source columns per pixel on, two neighbours are averaged: with xs = 2, c = 1
        // uses columns 2 and 3. The last column pairs with itself, so the next row is not touched.
        // Transparency is decided by the first of the two alone.
        const std::uint32_t a = src[i], b = src[i < rowLast ? i + 1 : i];
        if (Transparent && a == TransparentColor) continue;
        std::uint32_t avg = 0xFF000000u;
        for (int ch = 0; ch < 3; ++ch) avg |= static_cast<std::uint32_t>((Byte(a, ch) + Byte(b, ch)) / 2) << (8 * ch);
        to[c] = avg;
      } else {
        // When reducing, c * xs is at most sw - xs and so stays within the row; otherwise rounding
        // could pass its end, hence the cap.
        const double off = reduce ? c * xs : std::min<double>(c * xs, sw - 1);
        const std::uint32_t p = src[Near(static_cast<double>(rowStart) + off)];
        if (Transparent && p == TransparentColor) continue;
        to[c] = p;
      }
    }
  }
}

void TVsMCustomBitmap::Draw(int X, int Y, TVsMCustomBitmap& Source, bool Transparent, std::uint32_t TransparentColor) {
  CopyRect(MakeBounds(X, Y, Source.width_, Source.height_), Source, Source.GetBounds(), Transparent,
           TransparentColor);
}

void TVsMCustomBitmap::StretchDraw(const TRect& DestRect, TVsMCustomBitmap& Source, bool Transparent,
                                   std::uint32_t TransparentColor) {
  CopyRect(DestRect, Source, Source.GetBounds(), Transparent, TransparentColor);
}

void TVsMCustomBitmap::DrawBitmap(int X, int Y, TBitmap& Bitmap, bool Transparent, std::uint32_t TransparentColor) {
  TVsMBitmap wrapped(Bitmap);
  Draw(X, Y, wrapped, Transparent, TransparentColor);
}

void TVsMCustomBitmap::SetSmoothImage(bool On) {
  if (On == smoothImage_) return;
  smoothImage_ = On;
  if (On) {
    smoothCount_ = 0;
    smoothFrames_.clear();
    ResetAverage();
  } else {
    smoothFrames_.clear();
    // clear() alone would keep the capacity, so the memory is given back explicitly.
    smoothFrames_.shrink_to_fit();
    smoothSums_.clear();
    smoothSums_.shrink_to_fit();
  }
}

// Sizes and zeroes the sums and sets the frame count to 0, so the next frame is shown as it is.
// The stored frames stay allocated and are overwritten as the count grows again.
void TVsMCustomBitmap::ResetAverage() {
  smoothSums_.assign(GetPixelCount(), {0, 0, 0, 0});
  if (smoothSums_.capacity() > 2 * smoothSums_.size() + kKeptSparePixels / 2) smoothSums_.shrink_to_fit();
  smoothCount_ = 0;
}

// Writes the average of the last one to three frames, keeping per-channel sums so that each frame
// costs one addition and, once three are stored, one subtraction. Channel values 100, 104, 108,
// 112 come out as 100, 102, 104, 108. A pause of over 100 ms, a new pixel count or a scene change
// starts the average over.
void TVsMCustomBitmap::SmoothFrame(const TVsMCustomBitmap& Frame) {
  const std::uint32_t now = Now();
  if (TickDiff(now, lastSmoothTime_) > 100) ResetAverage();
  lastSmoothTime_ = now;
  if (smoothSums_.size() != GetPixelCount()) ResetAverage();
  // Taken before the count grows: the third frame still only adds to the sums, and the fourth is
  // the first to replace one.
  const bool full = smoothCount_ == 3;
  if (!full) {
    const std::size_t slot = static_cast<std::size_t>(smoothCount_);
    if (slot >= smoothFrames_.size()) smoothFrames_.push_back(std::make_unique<TVsMCustomBitmap>());
    smoothFrames_[slot]->CopyFrom(Frame);
    ++smoothCount_;
  }
  const std::size_t count = GetPixelCount();
  const std::uint32_t* in = Frame.Data();
  std::uint32_t* out = Data();
  auto takeFrame = [&] {
    for (std::size_t i = 0; i < count; ++i)
      for (int ch = 0; ch < 4; ++ch) smoothSums_[i][ch] = Byte(in[i], ch);
    std::memcpy(out, in, count * 4);
  };
  if (!full && smoothCount_ == 1) {
    takeFrame();
    return;
  }
  // A tenth of the pixels: for 640 x 480 that is 30720, and the 30721st jumping pixel makes it a
  // scene change.
  const std::size_t threshold = static_cast<std::size_t>(Near(0.1 * static_cast<double>(count)));
  std::size_t jumps = 0;
  bool sceneChange = false;
  std::uint32_t* oldest = nullptr;
  if (full) {
    // The oldest frame moves from slot 0 to slot 2, where its pixels are subtracted and then
    // overwritten by the new frame, leaving the slots in age order.
    std::rotate(smoothFrames_.begin(), smoothFrames_.begin() + 1, smoothFrames_.begin() + 3);
    oldest = smoothFrames_[2]->Data();
  }
  const unsigned divisor = static_cast<unsigned>(smoothCount_);
  for (std::size_t i = 0; i < count && !sceneChange; ++i) {
    auto& sum = smoothSums_[i];
    std::uint32_t avg = 0;
    bool jumped = false;
    for (int ch = 0; ch < 4; ++ch) {
      if (full)
        sum[ch] = static_cast<std::uint16_t>(sum[ch] + Byte(in[i], ch) - Byte(oldest[i], ch));
      else
        sum[ch] = static_cast<std::uint16_t>(sum[ch] + Byte(in[i], ch));
      const unsigned a = sum[ch] / divisor;
      // out[i] still holds the value shown last, so it may be written only after all four channels
      // are compared. From 100, a new average of 111 is a jump and 110 is not.
      if (std::abs(static_cast<int>(a) - static_cast<int>(Byte(out[i], ch))) > 10) jumped = true;
      avg |= a << (8 * ch);
    }
    // After the channel loop, since each channel's old value had to be subtracted first.
    if (full) oldest[i] = in[i];
    if (jumped && ++jumps > threshold) {
      sceneChange = true;
      break;
    }
    out[i] = avg;
  }
  if (!sceneChange) return;
  // The loop stopped midway with some averages written and some sums updated; this replaces both
  // for the whole picture.
  takeFrame();
  // The new frame has to end up in slot 0, as the next one goes to slot 1. While filling, it lies
  // complete in the newest slot and a swap is enough; when full, slot 2 was overwritten only up to
  // the break, so the frame is copied.
  if (!full && smoothCount_ > 1) {
    std::swap(smoothFrames_[0], smoothFrames_[static_cast<std::size_t>(smoothCount_) - 1]);
  } else if (full) {
    smoothFrames_[0]->CopyFrom(Frame);
  }
  smoothCount_ = 1;
}

// ---------------------------------------------------------------------------------------------

void TVsMBitmapVcl::LoadFromBitmap(TBitmap& Bitmap, bool BottomUp) {
  const int w = Bitmap.Width(), h = Bitmap.Height();
  SetSize(w, h);
  pixelsDirty_ = true;
  if (IsEmpty()) return;
  TCanvas& canvas = Bitmap.Canvas();
  canvas.Lock();
  try {
    switch (Bitmap.PixelFormat()) {
      case TPixelFormat::pf24bit:
      case TPixelFormat::pfDevice:
        for (int y = 0; y < h; ++y) {
          const std::uint32_t* s = Bitmap.ScanLine(BottomUp ? h - 1 - y : y);
          std::uint32_t* d = ScanLine(y);
          for (int x = 0; x < w; ++x) d[x] = s[x] | 0xFF000000u;
        }
        break;
      case TPixelFormat::pf32bit:
        for (int y = 0; y < h; ++y) std::memcpy(ScanLine(y), Bitmap.ScanLine(y), static_cast<std::size_t>(w) * 4);
        break;
      case TPixelFormat::pf8bit:
        for (int y = 0; y < h; ++y) {
          const std::uint8_t* s = Bitmap.ScanLineBytes(BottomUp ? h - 1 - y : y);
          std::uint32_t* d = ScanLine(y);
          // The byte is used directly as a grey level for all three colours, without a palette.
          for (int x = 0; x < w; ++x) d[x] = PackRGBA(s[x], s[x], s[x], false, 255);
        }
        break;
    }
  } catch (...) {
    // The canvas must not stay locked when an exception leaves the function.
    canvas.Unlock();
    throw;
  }
  canvas.Unlock();
}

// Leaves the dirty flags alone; GetBitmap and SyncCanvas clear them after the call.
void TVsMBitmapVcl::AssignTo(TBitmap& Bitmap) const {
  if (Bitmap.Width() != Width() || Bitmap.Height() != Height()) Bitmap.SetSize(Width(), Height());
  if (Bitmap.PixelFormat() != TPixelFormat::pf24bit) Bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  if (IsEmpty()) return;
  TCanvas& canvas = Bitmap.Canvas();
  canvas.Lock();
  for (int y = 0; y < Height(); ++y) {
    const std::uint32_t* s = ScanLine(y);
    std::uint32_t* d = Bitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) d[x] = s[x] | 0xFF000000u;
  }
  canvas.Unlock();
}

TBitmap* TVsMBitmapVcl::GetBitmap() {
  if (!cachedBitmap_) {
    cachedBitmap_ = std::make_unique<TBitmap>();
    cachedBitmap_->SetPixelFormat(TPixelFormat::pf24bit);
    // A new TBitmap has none of the pixels yet, so the copy below must run.
    pixelsDirty_ = true;
  }
  if (pixelsDirty_) AssignTo(*cachedBitmap_);
  pixelsDirty_ = canvasDirty_ = false;
  return cachedBitmap_.get();
}

void TVsMBitmapVcl::CanvasChanged() {
  if (!cachedBitmap_) return;
  LoadFromBitmap(*cachedBitmap_, false);
  // LoadFromBitmap has just raised pixelsDirty_, but both sides now hold the same picture; left
  // set, it would cause a needless copy back.
  pixelsDirty_ = canvasDirty_ = false;
}

// Creates or refreshes the cached TBitmap, so that drawing starts from the current pixels.
void TVsMBitmapVcl::PrepareCanvas() { GetBitmap(); }
