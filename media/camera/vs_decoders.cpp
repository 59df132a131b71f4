/*
 * Decodes JPEG pictures on several threads while keeping the frames in order. Decode gives an idle
 * decoder the picture and a turn number; decoders work in parallel, but each waits in AwaitTurn
 * until its number is up before it delivers. lock_ guards the busy flags and turn counters, and
 * each decoder's bufferLock_ guards its picture and frame. Where both are held, bufferLock_ is
 * taken first; the reverse order could deadlock. The condition changed_ announces ended turns,
 * stopping and Wake.
 */
#include "media/camera/vs_decoders.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "media/camera/vs_pipeline.h"
#include "media/core/vs_runtime.h"

// ---- one decoder

TVsJpegDecoder::TVsJpegDecoder(TVsDecoderPool& Pool) : TVsBaseThread(true), pool_(Pool) { CreateWakeEvent(); }

void TVsJpegDecoder::Run() {
  NameThreadForDebugging();
  for (;;) {
    WakeEvent()->WaitFor(INFINITE);
    if (Terminated()) return;
    std::uint64_t turn = 0;
    int scale = 1;
    {
      std::lock_guard<std::mutex> guard(pool_.lock_);
      // A wake-up without a picture handed over goes back to waiting.
      if (!busy_) continue;
      turn = turn_;
      scale = scale_;
    }
    // Held from decoding through delivery, so Whiten and AddHeldMemory cannot touch the frame
    // while it is in use.
    std::unique_lock<std::mutex> buffers(bufferLock_);
    const bool decoded = DecodePicture(scale);
    // A failed picture waits for its turn too; skipping it would leave delivering_ stuck at its
    // number and block every later one.
    if (!pool_.AwaitTurn(turn)) return;
    pool_.Deliver(*this, decoded);
    // Released before EndTurn marks the decoder idle, because Decode may then pick it at once and
    // needs this lock.
    buffers.unlock();
    pool_.EndTurn(*this);
  }
}

// Under the buffer lock.
bool TVsJpegDecoder::DecodePicture(int Scale) {
  if (length_ == 0 || start_ + length_ > picture_.size()) return false;
  bool ok = false;
  // Read where the decode stage's buffer holds it.
  VsSwallow("decoding a camera picture",
            [&] { ok = wrapper_.DecodeBytes(picture_.data() + start_, length_, &frame_, Scale); });
  if (wrapper_.DecodeFailed()) {
    ok = false;
    // The flag is reset so that it does not condemn the next picture.
    wrapper_.SetDecodeFailed(false);
  }
  return ok;
}

// ---- the pool

TVsDecoderPool::TVsDecoderPool(TVsDrawImage& Draw, std::atomic<std::uint32_t>& DecodeErrors, std::atomic<std::uint64_t>& Decoded)
    : draw_(Draw), decodeErrors_(DecodeErrors), decoded_(Decoded) {}

TVsDecoderPool::~TVsDecoderPool() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock so that no waiter can miss it between its test and its sleep. Decoders
    // waiting for a turn must be woken before they are stopped, or they would never end.
    stopping_ = true;
  }
  changed_.notify_all();
  for (TVsJpegDecoder*& decoder : decoders_) StopAndFreeThread(decoder);
}

int TVsDecoderPool::MaxDecoders() {
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; 6 gives 3,
  // and 12 gives 6, cut to 4.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency() / 2), 1, 4);
}

// The caller holds lock_. A new thread is made only when all existing ones are busy and the limit
// allows it. The decoder returned is not reserved: busy_ is set later, in Decode.
TVsJpegDecoder* TVsDecoderPool::FreeDecoderLocked() {
  for (TVsJpegDecoder* decoder : decoders_)
    if (!decoder->busy_) return decoder;
  if (static_cast<int>(decoders_.size()) >= MaxDecoders()) return nullptr;
  auto* decoder = new TVsJpegDecoder(*this);
  decoders_.push_back(decoder);
  ResumeIfSuspended(decoder);
  return decoder;
}

bool TVsDecoderPool::WaitForDecoder(const std::function<bool()>& Stopped, bool& Waited) {
  Waited = false;
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    // Stopped runs under lock_, so it must not call pool methods that take that lock. The wait
    // below has no timeout, so whoever changes its answer has to call Wake.
    if (stopping_ || Stopped()) return false;
    if (FreeDecoderLocked() != nullptr) return true;
    Waited = true;
    changed_.wait(lock);
  }
}

bool TVsDecoderPool::HasFreeDecoder() {
  std::lock_guard<std::mutex> lock(lock_);
  return !stopping_ && FreeDecoderLocked() != nullptr;
}

// Pictures must be handed over by one thread at a time, because the chosen decoder is marked busy
// only in the last locked block.
bool TVsDecoderPool::Decode(TVsByteBuffer& Bytes, std::size_t Start, std::size_t Length,
                            std::size_t Consumed, int Scale, const TVsRoomKeeper& Room) {
  TVsJpegDecoder* decoder = nullptr;
  {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [&] { return stopping_ || (decoder = FreeDecoderLocked()) != nullptr; });
    if (stopping_) return false;
  }
  {
    // Idle: nobody else holds its buffers. Its last picture's buffer takes what follows the
    // picture, the picture's buffer goes to the decoder.
    std::lock_guard<std::mutex> buffers(decoder->bufferLock_);
    TVsByteBuffer rest;
    rest.swap(decoder->picture_);
    if (Room.TooRoomy(rest.capacity())) TVsByteBuffer().swap(rest);
    // Keeps the subtraction below from wrapping. With 1000 bytes and 700 consumed, the last 300
    // are copied to rest, the decoder takes the full 1000, and Bytes comes back holding the 300.
    Consumed = std::min(Consumed, Bytes.size());
    rest.clear();
    AppendBytesTo(rest, Bytes.data() + Consumed, Bytes.size() - Consumed);
    decoder->picture_.swap(Bytes);
    Bytes.swap(rest);
    decoder->start_ = Start;
    decoder->length_ = Length;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set only after the buffers are filled, and before the event: a decoder woken earlier would
    // find busy_ false and sleep again.
    decoder->busy_ = true;
    decoder->turn_ = nextTurn_++;
    decoder->scale_ = Scale;
  }
  decoder->WakeEvent()->SetEvent();
  return true;
}

bool TVsDecoderPool::AwaitTurn(std::uint64_t Turn) {
  std::unique_lock<std::mutex> lock(lock_);
  changed_.wait(lock, [&] { return stopping_ || delivering_ == Turn; });
  return !stopping_;
}

// Under the decoder's buffer lock, in its turn.
void TVsDecoderPool::Deliver(TVsJpegDecoder& Decoder, bool Decoded) {
  if (!Decoded) {
    ++decodeErrors_;
    return;
  }
  ++decoded_;
  // In its turn: drawn here when the draw thread is idle, so the order of the frames holds.
  draw_.AddFrameTaking(Decoder.frame_, true);
}

void TVsDecoderPool::EndTurn(TVsJpegDecoder& Decoder) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    Decoder.busy_ = false;
    // Lets the next turn deliver: if turn 6 finished decoding before turn 5, it waits until this
    // raises delivering_ from 5 to 6.
    ++delivering_;
  }
  // Decoders, hand-over callers and WaitUntilDelivered share this condition, so waking just one
  // could pick a waiter that cannot go on.
  changed_.notify_all();
}

void TVsDecoderPool::WaitUntilDelivered() {
  std::unique_lock<std::mutex> lock(lock_);
  // Equal counters mean that no picture handed over is still undelivered.
  while (!stopping_ && delivering_ != nextTurn_) {
    if (changed_.wait_for(lock, std::chrono::milliseconds(10)) != std::cv_status::timeout) continue;
    // A decoder never waits for the GUI thread, but the draw stage it hands to may.
    lock.unlock();
    SleepWithSync(0);
    lock.lock();
  }
}

// Passing through the lock ensures that a waiter which has just tested its condition is really
// asleep before the notification, so the wake-up is not lost.
void TVsDecoderPool::Wake() {
  { std::lock_guard<std::mutex> guard(lock_); }
  changed_.notify_all();
}

// Returns a copy so that callers can take each bufferLock_ without holding lock_, as the lock
// order requires.
std::vector<TVsJpegDecoder*> TVsDecoderPool::DecoderList() const {
  std::lock_guard<std::mutex> guard(lock_);
  return decoders_;
}

void TVsDecoderPool::Whiten() {
  for (TVsJpegDecoder* decoder : DecoderList()) {
    std::lock_guard<std::mutex> buffers(decoder->bufferLock_);
    decoder->frame_.FillRectWhite();
  }
}

void TVsDecoderPool::Trim(const TVsRoomKeeper& Room) {
  for (TVsJpegDecoder* decoder : DecoderList()) {
    // A decoder at work is skipped rather than waited for; trimming can happen another time.
    std::unique_lock<std::mutex> buffers(decoder->bufferLock_, std::try_to_lock);
    if (!buffers.owns_lock()) continue;
    {
      // A picture handed over and not yet taken up by its decoder is in these bytes.
      std::lock_guard<std::mutex> guard(lock_);
      if (decoder->busy_) continue;
    }
    if (Room.TooRoomy(decoder->picture_.capacity())) TVsByteBuffer().swap(decoder->picture_);
  }
}

// Adds to the caller's totals without clearing them, and may wait for a picture being decoded.
// Capacities are counted, not used sizes.
void TVsDecoderPool::AddHeldMemory(std::size_t& Bytes, std::size_t& Pixels) {
  for (TVsJpegDecoder* decoder : DecoderList()) {
    std::lock_guard<std::mutex> buffers(decoder->bufferLock_);
    Bytes += decoder->picture_.capacity();
    Pixels += decoder->frame_.AllocatedBytes() + decoder->wrapper_.GetBitmap().AllocatedBytes();
  }
}

std::uint64_t TVsDecoderPool::HandedOver() const {
  std::lock_guard<std::mutex> guard(lock_);
  return nextTurn_;
}

int TVsDecoderPool::Decoders() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(decoders_.size());
}
