/*
 * Passes stream data to connections held in the same process. Deliver records the sender's
 * details, then offers the item to each connection whose type mask matches. Hand copies it into
 * the connection's single slot, and Take empties that slot. While an item waits, further stream
 * data is refused, so a slow reader misses items instead of holding up the sender. The receiver
 * and each connection have their own lock, and Deliver takes the receiver's first.
 */
#include "media/sender/vs_local_receiver.h"

#include <algorithm>

#include "media/sender/vs_stream_packets.h"
#include "platform/base/streams.h"
#include "platform/base/textconv.h"
#include "platform/kernel/application.h"

// Connection.

TVsLocalConnection::TVsLocalConnection(int DataTypes) : dataTypes_(DataTypes) { RateMeterReset(rate_); }

TVsInfo TVsLocalConnection::Info() {
  std::lock_guard<std::mutex> lock(lock_);
  return info_;
}

bool TVsLocalConnection::HasWaiting() {
  std::lock_guard<std::mutex> lock(lock_);
  return waiting_;
}

bool TVsLocalConnection::Take(std::vector<std::uint8_t>& Data, int* DataType) {
  std::lock_guard<std::mutex> lock(lock_);
  if (!waiting_) return false;
  // The swap hands the bytes over without copying. The caller's old buffer ends up in data_, where
  // it is emptied and reused by the next Hand.
  Data.swap(data_);
  data_.clear();
  waiting_ = false;
  if (DataType != nullptr) *DataType = waitingType_;
  return true;
}

std::int64_t TVsLocalConnection::FileSize() {
  std::lock_guard<std::mutex> lock(lock_);
  return fileSize_;
}

int TVsLocalConnection::Frames() {
  std::lock_guard<std::mutex> lock(lock_);
  return frames_;
}

double TVsLocalConnection::FrameRate() {
  std::lock_guard<std::mutex> lock(lock_);
  // Adds zero frames, so asking for the rate does not count as a frame.
  return RateMeterAdd(0, rate_);
}

bool TVsLocalConnection::Hand(int DataType, const TVsInfo& NewInfo, TStream* Stream) {
  std::lock_guard<std::mutex> lock(lock_);
  info_ = NewInfo;
  // A file item carries only its size, looked up by name, so it neither fills the slot nor is
  // refused by a waiting item.
  if (DataType == vsdtFile) {
    fileSize_ = GetFileSizeByName(Utf16ToUtf8(NewInfo.File.Name));
    return true;
  }
  if (waiting_) return false;
  // Without a stream only info_ changes, yet the connection counts as served.
  if (Stream == nullptr) return true;
  const std::int64_t start = Stream->Position();
  // Copies from the current position to the end: size 1000 at position 200 gives 800 bytes, and a
  // position past the end gives none.
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(Stream->Size() - start, 0)));
  if (!data_.empty()) Stream->ReadBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
  Stream->SetPosition(start);  // the next connection copies the same bytes
  waiting_ = true;
  waitingType_ = DataType;
  if (DataType == vsdtPicture) {
    ++frames_;
    RateMeterAdd(1, rate_);
  }
  return true;
}

// Receiver.

TVsLocalReceiver::TVsLocalReceiver() = default;

TVsLocalConnection* TVsLocalReceiver::AddConnection(int DataTypes) {
  std::lock_guard<std::mutex> lock(lock_);
  connections_.push_back(std::make_unique<TVsLocalConnection>(DataTypes));
  // The receiver keeps ownership. The pointer stays valid while the list grows, until
  // RemoveConnection destroys the object.
  return connections_.back().get();
}

void TVsLocalReceiver::RemoveConnection(TVsLocalConnection* Connection) {
  std::lock_guard<std::mutex> lock(lock_);
  connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                    [&](const auto& c) { return c.get() == Connection; }),
                     connections_.end());
}

TGUID TVsLocalReceiver::SenderGUID() {
  std::lock_guard<std::mutex> lock(lock_);
  return sender_;
}

TGUID TVsLocalReceiver::FirstAddressGUID(int DataType) {
  std::lock_guard<std::mutex> lock(lock_);
  return first_[DataTypeSlot(DataType)];
}

TGUID TVsLocalReceiver::SecondAddressGUID(int DataType) {
  std::lock_guard<std::mutex> lock(lock_);
  return second_[DataTypeSlot(DataType)];
}

int TVsLocalReceiver::SendMode() {
  std::lock_guard<std::mutex> lock(lock_);
  return sendMode_;
}

bool TVsLocalReceiver::Compressed(int DataType) {
  std::lock_guard<std::mutex> lock(lock_);
  return compressed_[DataTypeSlot(DataType)];
}

int TVsLocalReceiver::Deliver(int DataType, const TGUID& Sender, const TGUID& First, const TGUID& Second,
                              int Mode, bool IsCompressed, const TVsInfo& Info, TStream* Stream, int* Skipped) {
  if (Skipped != nullptr) *Skipped = 0;
  // -1 means delivery is off or the application is ending, while 0 means no connection took the
  // item.
  if (!enabled_ || (Application != nullptr && Application->Terminated())) return -1;
  std::lock_guard<std::mutex> lock(lock_);
  const int slot = DataTypeSlot(DataType);
  sender_ = Sender;
  first_[slot] = First;
  second_[slot] = Second;
  if (DataType == vsdtPicture) sendMode_ = Mode;
  compressed_[slot] = IsCompressed;
  int served = 0;
  // The lock is held through the loop, so RemoveConnection cannot destroy a connection during its
  // Hand.
  for (auto& c : connections_) {
    if ((c->DataTypes() & DataType) == 0) continue;
    if (c->Hand(DataType, Info, Stream)) ++served;
    else if (Skipped != nullptr) ++*Skipped;
  }
  return served;
}
