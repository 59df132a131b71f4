// The decoders of a camera's decode stage. The stage cuts the pictures out of the stream and
// hands each to a decoder; up to MaxDecoders() pictures are decoded at once, each on a thread of
// its own, and they reach the draw stage in the order they were handed over: a decoder that is
// done before the one ahead of it waits for its turn. A picture that cannot be decoded still
// takes its turn (it counts a decode error instead of adding a frame), so it holds nothing back.
// Decoder threads are made when a picture finds every decoder busy: a camera held to its frame
// rate keeps to one.
//
// Locks, outer to inner: a decoder's buffer lock (held while it decodes and delivers), the pool's
// lock, the draw stage's input lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_image_wrapper.h"
#include "media/core/vs_threads.h"
#include "media/core/vs_uncleared.h"

class TVsDrawImage;
class TVsRoomKeeper;
class TVsDecoderPool;

// One decoder: a thread that decodes the picture it was handed, then delivers it in its turn.
class TVsJpegDecoder : public TVsBaseThread {
public:
  explicit TVsJpegDecoder(TVsDecoderPool& Pool);

protected:
  void Run() override;

private:
  friend class TVsDecoderPool;
  // Decodes the picture in picture_ into frame_; false when nothing came of it.
  bool DecodePicture(int Scale);

  TVsDecoderPool& pool_;
  // Under the pool's lock: a picture was handed over and is not delivered yet, its turn, its scale.
  bool busy_ = false;
  std::uint64_t turn_ = 0;
  int scale_ = 1;
  // Held while the buffers below change.
  std::mutex bufferLock_;
  // The bytes the decode stage handed over, and where in them the picture lies.
  TVsByteBuffer picture_;
  std::size_t start_ = 0, length_ = 0;
  TVsImageWrapper wrapper_;
  TVsMBitmap frame_;
};

class TVsDecoderPool {
public:
  // Decoded pictures go to Draw; a failed one adds one to DecodeErrors; Decoded counts those
  // delivered.
  TVsDecoderPool(TVsDrawImage& Draw, std::atomic<std::uint32_t>& DecodeErrors, std::atomic<std::uint64_t>& Decoded);
  // Stops the decoders; pictures not delivered yet are dropped.
  ~TVsDecoderPool();
  TVsDecoderPool(const TVsDecoderPool&) = delete;
  TVsDecoderPool& operator=(const TVsDecoderPool&) = delete;

  // Decoders a pool makes at most: half the cores (1 .. 4), the rest left to the grab, get-data
  // and draw threads, the views and other cameras.
  static int MaxDecoders();

  // Decode stage: true at once when a decoder is free or can be made; otherwise waits until one
  // is free (Waited set) or Stopped() holds (false). Wake cuts the wait short.
  bool WaitForDecoder(const std::function<bool()>& Stopped, bool& Waited);
  // The same without waiting: false when every decoder is busy and no more may be made, or the
  // pool stopped.
  bool HasFreeDecoder();
  // Decode stage, after WaitForDecoder: the Length bytes at Start in Bytes are decoded at 1/Scale.
  // Bytes itself goes to the decoder, not a copy; it gets back a buffer of the decoder's (none
  // roomier than Room allows) holding what followed the first Consumed bytes. False, and Bytes
  // untouched, when the pool stopped.
  bool Decode(TVsByteBuffer& Bytes, std::size_t Start, std::size_t Length, std::size_t Consumed, int Scale,
              const TVsRoomKeeper& Room);
  // Until every picture handed over has been delivered (or the pool stops); on the GUI thread
  // the pending Synchronize calls run meanwhile.
  void WaitUntilDelivered();
  void Wake();

  // Whitens the decoders' pictures (nothing may be in flight).
  void Whiten();
  // Idle decoders drop picture buffers roomier than Room allows.
  void Trim(const TVsRoomKeeper& Room);
  // Adds the room of the decoders' byte and pixel buffers.
  void AddHeldMemory(std::size_t& Bytes, std::size_t& Pixels);
  // Pictures handed over so far, and decoder threads made.
  std::uint64_t HandedOver() const;
  int Decoders() const;

private:
  friend class TVsJpegDecoder;
  // Under lock_: an idle decoder, a new one when there is room for it, else none.
  TVsJpegDecoder* FreeDecoderLocked();
  std::vector<TVsJpegDecoder*> DecoderList() const;
  // Decoder threads: false when the pool stopped before Turn came.
  bool AwaitTurn(std::uint64_t Turn);
  void Deliver(TVsJpegDecoder& Decoder, bool Decoded);
  void EndTurn(TVsJpegDecoder& Decoder);

  TVsDrawImage& draw_;
  std::atomic<std::uint32_t>& decodeErrors_;
  std::atomic<std::uint64_t>& decoded_;
  mutable std::mutex lock_;
  // Signalled when a turn ends, a decoder becomes free, or the pool is woken or stops.
  std::condition_variable changed_;
  std::vector<TVsJpegDecoder*> decoders_;
  // The next picture's turn, and the turn whose picture is delivered next.
  std::uint64_t nextTurn_ = 0, delivering_ = 0;
  bool stopping_ = false;
};
