// First-in, first-out byte queue behind every I/O handler: the input buffer that receives fill
// and readers drain, and the optional write buffer that gathers outgoing bytes.
//
// Bytes are appended at the tail and taken from the head. The head advances without moving
// memory until it has passed GrowthFactor bytes; storage grows in steps of GrowthFactor spare
// bytes, and an emptied buffer releases its storage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/streams.h"
#include "net/system/encodings.h"

class TNetBuffer {
public:
  using TBytesRemovedEvent = std::function<void(TNetBuffer* sender, int count)>;

  explicit TNetBuffer(TBytesRemovedEvent onBytesRemoved = nullptr);
  ~TNetBuffer();

  TNetBuffer(const TNetBuffer&) = delete;
  TNetBuffer& operator=(const TNetBuffer&) = delete;

  int Size() const { return size_; }
  int Capacity() const { return static_cast<int>(bytes_.size()); }
  int HeadIndex() const { return head_; }
  int GrowthFactor() const { return growthFactor_; }
  void SetGrowthFactor(int v) { growthFactor_ = v; }
  void SetOnBytesRemoved(TBytesRemovedEvent e) { onBytesRemoved_ = std::move(e); }

  void Clear();
  // Appends count bytes of the array from the offset (count -1: all after the offset).
  void Write(const TNetBytes& bytes, int count = -1, int offset = 0);
  void Write(const uint8_t* data, int count);
  void Remove(int count);
  void CompactHead(bool shrink = true);

  // Moves count bytes (-1: all) from the head into dest, appended or over its start.
  void TakeBytes(TNetBytes& dest, int count = -1, bool append = true);
  // Moves count bytes (negative: all) and decodes them from the byte encoding into the 8-bit
  // encoding (null: the library defaults).
  std::string TakeString(int count = -1, const INetTextEncoding& byteEncoding = nullptr,
                         const INetTextEncoding& ansiEncoding = nullptr);
  void TakeStream(TStream* stream, int count = -1);

  uint8_t ExtractToByte();
  uint32_t ExtractToUInt32(bool convert = true);
  int64_t ExtractToInt64(bool convert = true);

  // Position of the sequence relative to the head, searched from start; -1 when absent.
  int PositionOf(const TNetBytes& sequence, int start = 0) const;
  uint8_t Peek(int index) const;

private:
  void CheckAvailable(int count) const;

  TNetBytes bytes_;
  int head_ = 0;
  int size_ = 0;
  int growthFactor_ = 2048;
  TBytesRemovedEvent onBytesRemoved_;
};
