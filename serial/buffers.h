// Thread-safe first-in-first-out queues of buffers: received data and line events travel in
// them from the read and status threads to the dispatch thread, and dispatch-log entries
// from whoever logs to the log writer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/sync.h"

// A queued buffer. The in-use flag marks a buffer that a reader has peeked at and not yet
// released; the size is what it adds to its queue's byte count.
class TIOBuffer {
public:
  virtual ~TIOBuffer() = default;
  bool InUse() const { return inUse_; }
  void SetInUse(bool value) { inUse_ = value; }
  uint32_t Size() const { return size_; }

protected:
  bool inUse_ = false;
  uint32_t size_ = 0;
};

// A block of received bytes: the producer fills it up to Used, the consumer takes from Taken
// up to Used.
class TDataBuffer : public TIOBuffer {
public:
  // Raises Exception "Insufficient memory to allocate I/O buffer." when the block cannot be
  // allocated.
  explicit TDataBuffer(uint32_t size);
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  uint32_t Used() const { return used_; }
  void SetUsed(uint32_t used) { used_ = used; }
  uint32_t Taken() const { return taken_; }
  void SetTaken(uint32_t taken) { taken_ = taken; }

private:
  std::unique_ptr<uint8_t[]> data_;
  uint32_t used_ = 0;
  uint32_t taken_ = 0;
};

// One device event word; it adds nothing to the byte count.
class TStatusBuffer : public TIOBuffer {
public:
  explicit TStatusBuffer(uint32_t status = 0) : status_(status) {}
  uint32_t Status() const { return status_; }
  void SetStatus(uint32_t status) { status_ = status; }

private:
  uint32_t status_;
};

// A dispatch-log entry with an optional private copy of data bytes.
class TLogBuffer : public TIOBuffer {
public:
  TLogBuffer(uint8_t type, uint32_t size, const void* data, uint32_t value, uint32_t time, uint16_t subType);
  uint8_t Type() const { return type_; }
  uint16_t SubType() const { return subType_; }
  uint32_t Time() const { return time_; }
  uint32_t Value() const { return value_; }
  const uint8_t* Data() const { return data_.get(); }

private:
  uint8_t type_;
  uint16_t subType_;
  uint32_t time_;
  uint32_t value_;
  std::unique_ptr<uint8_t[]> data_;
};

// A queue of buffers with its own lock and an auto-reset event that every Push sets. A
// consumer works on the first buffer with Peek and then releases it (clears its in-use flag)
// or, having used it up, removes it with Pop and frees it.
class TIOQueue {
public:
  TIOQueue() = default;
  ~TIOQueue();
  TIOQueue(const TIOQueue&) = delete;
  TIOQueue& operator=(const TIOQueue&) = delete;

  // Appends the buffer (the queue owns it until it is popped).
  void Push(TIOBuffer* buffer);
  // The first buffer, marked in use; null when the queue is empty or its first buffer is
  // already in use.
  TIOBuffer* Peek();
  // Removes the first buffer, in use or not; the caller owns it. Null when empty.
  TIOBuffer* Pop();
  // Clears the in-use flag of a peeked buffer.
  void Release(TIOBuffer* buffer);
  // Signalled at once when buffers are queued; otherwise waits up to timeoutMs for a Push.
  TWaitResult WaitForBuffer(int timeoutMs);
  // Frees every buffer that is not in use; buffers in use stay queued.
  void Clear();

  uint32_t BytesQueued() const;
  size_t Count() const;

private:
  mutable std::mutex mutex_;
  std::condition_variable pushed_;
  bool signalled_ = false;
  std::deque<TIOBuffer*> buffers_;
  uint32_t bytesQueued_ = 0;
};
