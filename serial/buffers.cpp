/*
 * Allocates the buffers that travel between threads and queues them under one mutex. A consumer
 * either peeks at the front buffer, which marks it in use, and releases it later, or pops it and
 * then owns it. Clear passes over buffers in use, so one that a reader still holds is not freed
 * under it.
 */
#include "serial/buffers.h"

#include <chrono>
#include <cstring>
#include <new>

#include "platform/base/exception.h"

TDataBuffer::TDataBuffer(uint32_t size) {
  // At least one byte is allocated, so a size of 0 still gives a valid pointer; the trailing
  // parentheses zero the block.
  data_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]());
  if (!data_) throw Exception("Insufficient memory to allocate I/O buffer.");
  size_ = size;
}

TLogBuffer::TLogBuffer(uint8_t type, uint32_t size, const void* data, uint32_t value, uint32_t time,
                       uint16_t subType)
    : type_(type), subType_(subType), time_(time), value_(value) {
  if (size > 0 && data != nullptr) {
    data_.reset(new uint8_t[size]);
    std::memcpy(data_.get(), data, size);
    size_ = size;
  }
}

TIOQueue::~TIOQueue() {
  Clear();
  // Buffers still marked in use belong to no reader any more once the queue goes.
  for (TIOBuffer* buffer : buffers_) delete buffer;
}

void TIOQueue::Push(TIOBuffer* buffer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    buffers_.push_back(buffer);
    bytesQueued_ += buffer->Size();
    signalled_ = true;
  }
  // Notified outside the lock, so the woken waiter does not block on it at once.
  pushed_.notify_one();
}

TIOBuffer* TIOQueue::Peek() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (buffers_.empty() || buffers_.front()->InUse()) return nullptr;
  buffers_.front()->SetInUse(true);
  return buffers_.front();
}

TIOBuffer* TIOQueue::Pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (buffers_.empty()) return nullptr;
  TIOBuffer* buffer = buffers_.front();
  buffers_.pop_front();
  bytesQueued_ -= buffer->Size();
  return buffer;
}

void TIOQueue::Release(TIOBuffer* buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  buffer->SetInUse(false);
}

TWaitResult TIOQueue::WaitForBuffer(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!buffers_.empty()) return TWaitResult::wrSignaled;
  // The flag, not the queue, is the condition: a Push whose buffer was already popped still
  // counts, so wrSignaled can come with an empty queue.
  const bool set = pushed_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                    [this] { return signalled_; });
  if (!set) return TWaitResult::wrTimeout;
  signalled_ = false;  // auto-reset
  return TWaitResult::wrSignaled;
}

void TIOQueue::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if ((*it)->InUse()) {
      ++it;
      continue;
    }
    bytesQueued_ -= (*it)->Size();
    delete *it;
    it = buffers_.erase(it);
  }
}

uint32_t TIOQueue::BytesQueued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytesQueued_;
}

size_t TIOQueue::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffers_.size();
}
