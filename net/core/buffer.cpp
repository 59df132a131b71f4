/*
 * Queues bytes in one vector, the unread ones lying from head_ up to head_ + size_. Writing to a
 * non-empty queue first slides them to the front and then appends; reads copy from the head and
 * finish in Remove, which advances head_, compacts or frees the storage and fires the removal
 * event. PositionOf and Peek look without consuming, at positions relative to the head.
 */
#include "net/core/buffer.h"

#include <climits>
#include <cstring>

#include "net/core/exceptions.h"
#include "net/core/textutil.h"

TNetBuffer::TNetBuffer(TBytesRemovedEvent onBytesRemoved) : onBytesRemoved_(std::move(onBytesRemoved)) {}

TNetBuffer::~TNetBuffer() = default;

void TNetBuffer::Clear() {
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  TNetBytes().swap(bytes_);
  head_ = 0;
  size_ = 0;
}

// Requests past the end are cut, not refused: from 10 bytes, offset 4 with count 20 appends 6.
void TNetBuffer::Write(const TNetBytes& bytes, int count, int offset) {
  if (offset < 0) offset = 0;
  long long avail = static_cast<long long>(bytes.size()) - offset;
  if (avail <= 0) return;
  if (count >= 0 && count < avail) avail = count;
  Write(bytes.data() + offset, static_cast<int>(avail));
}

void TNetBuffer::Write(const uint8_t* data, int count) {
  if (count <= 0) return;
  if (static_cast<long long>(size_) + count > INT_MAX) throw ENetTooMuchDataInBuffer("Too much data in buffer.");
  if (size_ == 0) {
    bytes_.assign(data, data + count);
    head_ = 0;
    size_ = count;
    return;
  }
  // Puts the tail at index size_, where the memcpy below writes. With 100 bytes stored, no spare
  // room and the default growth, adding 50 makes the storage 100 + 50 + 2048 = 2198.
  CompactHead(false);
  const long long room = static_cast<long long>(bytes_.size()) - size_;
  if (room < count) bytes_.resize(static_cast<size_t>(size_) + count + growthFactor_);
  std::memcpy(bytes_.data() + size_, data, static_cast<size_t>(count));
  size_ += count;
}

void TNetBuffer::Remove(int count) {
  if (count >= size_) {
    Clear();
  } else {
    head_ += count;
    size_ -= count;
    // Waiting until more than growthFactor_ bytes are used up spares small reads from moving the
    // remainder every time.
    if (head_ > growthFactor_) CompactHead(true);
  }
  if (onBytesRemoved_) onBytesRemoved_(this, count);
}

void TNetBuffer::CompactHead(bool shrink) {
  if (head_ > 0) {
    std::memmove(bytes_.data(), bytes_.data() + head_, static_cast<size_t>(size_));
    head_ = 0;
  }
  if (shrink && static_cast<long long>(bytes_.size()) - size_ > growthFactor_) {
    bytes_.resize(static_cast<size_t>(size_) + growthFactor_);
    bytes_.shrink_to_fit();
  }
}

void TNetBuffer::CheckAvailable(int count) const {
  if (count > size_)
    throw ENetNotEnoughDataInBuffer("Not enough data in buffer. (" + std::to_string(count) + "/" +
                                    std::to_string(size_) + ")");
}

void TNetBuffer::TakeBytes(TNetBytes& dest, int count, bool append) {
  if (count < 0) count = size_;
  if (count == 0 || size_ == 0) return;
  CheckAvailable(count);
  if (append) {
    const size_t old = dest.size();
    dest.resize(old + static_cast<size_t>(count));
    std::memcpy(dest.data() + old, bytes_.data() + head_, static_cast<size_t>(count));
  } else {
    // Bytes of dest beyond count survive: taking 3 into an array of 5 leaves the last two as they
    // were.
    if (dest.size() < static_cast<size_t>(count)) dest.resize(static_cast<size_t>(count));
    std::memcpy(dest.data(), bytes_.data() + head_, static_cast<size_t>(count));
  }
  Remove(count);
}

std::string TNetBuffer::TakeString(int count, const INetTextEncoding& byteEncoding,
                                   const INetTextEncoding& ansiEncoding) {
  if (count < 0) count = size_;
  if (count < 1) return {};
  TNetBytes raw;
  TakeBytes(raw, count, true);
  return netcore::DecodeBytes(raw, byteEncoding, ansiEncoding);
}

void TNetBuffer::TakeStream(TStream* stream, int count) {
  if (stream == nullptr) return;
  // The write below starts at index 0, so the head must be moved there first. Remove follows the
  // write, so the bytes stay queued if the stream throws.
  CompactHead(true);
  if (count < 0) count = size_;
  if (count == 0) return;
  CheckAvailable(count);
  stream->WriteBuffer(bytes_.data(), count);
  Remove(count);
}

uint8_t TNetBuffer::ExtractToByte() {
  CheckAvailable(1);
  const uint8_t b = bytes_[static_cast<size_t>(head_)];
  Remove(1);
  return b;
}

// With convert the first byte is the most significant, as in network order: 00 00 01 02 gives 258,
// or 33619968 without it. The value is built before Remove, which may free the storage p points
// into.
uint32_t TNetBuffer::ExtractToUInt32(bool convert) {
  CheckAvailable(4);
  const uint8_t* p = bytes_.data() + head_;
  uint32_t v = convert ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                       : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
  Remove(4);
  return v;
}

int64_t TNetBuffer::ExtractToInt64(bool convert) {
  CheckAvailable(8);
  const uint8_t* p = bytes_.data() + head_;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[convert ? i : 7 - i];
  Remove(8);
  return static_cast<int64_t>(v);
}

// The result can serve as a count for TakeBytes: a CR LF after two letters is found at 2, and
// taking 2 bytes yields the letters. An empty buffer gives -1 before the arguments are checked.
int TNetBuffer::PositionOf(const TNetBytes& sequence, int start) const {
  if (size_ == 0) return -1;
  if (sequence.empty()) throw ENetException("Buffer terminator must be specified.");
  if (start < 0 || start >= size_) throw ENetException("Buffer start position is invalid.");
  const int len = static_cast<int>(sequence.size());
  const uint8_t* base = bytes_.data() + head_;
  for (int i = start; i + len <= size_; ++i) {
    if (base[i] == sequence[0] && std::memcmp(base + i, sequence.data(), static_cast<size_t>(len)) == 0) return i;
  }
  return -1;
}

uint8_t TNetBuffer::Peek(int index) const {
  if (size_ == 0) throw ENetException("No bytes in buffer.");
  if (index < 0 || index >= size_) throw ENetException("Index out of bounds.");
  return bytes_[static_cast<size_t>(head_ + index)];
}
