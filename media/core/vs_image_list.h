// Timed frames and sender clocks. TVsImageList is a locked list of frames, each with a copy of
// its picture, the GUID of the sender that produced it, the sender's time stamp and a stream
// number. The sender clocks (one global list) map a sender's time stamps onto the local tick, so
// frames can be shown at a steady pace and the ones that are too late purged. TVsMTrack collects
// up to eight byte channels of equal length (the encoder's audio samples).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_identity.h"
#include "platform/base/streams.h"

// The header of a queued stream entry: a mark, the data length and three GUIDs (the sender's in
// the middle). The draw stage fills only the sender GUID.
struct TVsQueueHeader {
  char Mark[4] = {0, 0, 0, 0};
  std::int64_t DataLength = 0;
  TGUID Address1;
  TGUID Sender;
  TGUID Address2;
};

class TVsImageItem {
public:
  TVsImageItem(const TVsQueueHeader& AHeader, std::uint16_t AStream);
  TVsQueueHeader Header;
  TVsMBitmap Picture;
  std::uint32_t Extra = 0;
  std::uint32_t Time = 0;      // the sender's time stamp, ms
  std::uint32_t Interval = 0;  // ms since the sender's previous frame, 0 after a long pause
  std::uint16_t Stream = 0;
};

class TVsImageList {
public:
  TVsImageList() = default;
  ~TVsImageList();
  TVsImageList(const TVsImageList&) = delete;
  TVsImageList& operator=(const TVsImageList&) = delete;

  // Re-entrant; callers that walk the items themselves hold it meanwhile.
  void Lock();
  void Unlock();
  int Count() const;
  // The caller holds the lock.
  TVsImageItem& Item(int Index) { return *items_[static_cast<std::size_t>(Index)]; }
  void Delete(int Index);
  // Depth 1 replaces the frame of the same sender and stream (the sender clock untouched);
  // Depth n > 1 first removes that sender stream's oldest frame when more than n are held, then
  // adds the frame.
  TVsImageItem& Store(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, int Depth,
                      std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra, const TVsMCustomBitmap& Picture);
  TVsImageItem& Add(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, std::uint32_t Interval,
                    std::uint32_t Time, std::uint32_t Extra, const TVsMCustomBitmap& Picture);
  // Store that takes Picture's pixels instead of copying them; Picture gets back the pixels of
  // the frame it replaced (Depth 1) or of the oldest frame dropped to make room, else it is left
  // empty.
  TVsImageItem& StoreTaking(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, int Depth,
                            std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra, TVsMCustomBitmap& Picture);
  // MaxAge 0 removes every frame. Otherwise, newest first, frames due more than MaxAge + 100 ms
  // before Now (0: the current tick) are removed; the walk stops at a frame without a sender clock.
  void Purge(std::uint32_t MaxAge, std::uint32_t Now);
  // Purge(0, 0), then every sender clock goes.
  void Clear();
  // Moves every item out, in order, leaving the list empty.
  void TakeAll(std::vector<std::unique_ptr<TVsImageItem>>& Items);

private:
  TVsImageItem& StoreItem(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, int Depth,
                          std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra, const TVsMCustomBitmap* Copy,
                          TVsMCustomBitmap* Take);
  TVsImageItem& AddItem(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, std::uint32_t Interval,
                        std::uint32_t Time, std::uint32_t Extra, const TVsMCustomBitmap* Copy, TVsMCustomBitmap* Take);

  mutable std::recursive_mutex lock_;
  std::vector<std::unique_ptr<TVsImageItem>> items_;
};

// The clock of one sender: a frame stamped T is due at local tick T + LocalBase - SenderBase.
struct TVsGUIDInfoItem {
  TGUID GUID;
  std::int64_t SenderBase = 0;
  std::int64_t LocalBase = 0;
  std::int64_t FirstSenderTime = 0;
  std::int64_t LastAccess = 0;
  std::int64_t LastSenderTime = 0;
};

// A copy of the sender's clock, its last access set to now; false when there is none.
bool FindSenderClock(const TGUID& GUID, TVsGUIDInfoItem& Clock);
// Creates the clock at the first time stamp (answers true then). With Resync, a clock that went
// back by more than 100 ms starts anew at T; otherwise the offset shrinks to the smallest delay
// seen.
bool UpdateSenderClock(const TGUID& GUID, std::uint32_t SenderTime, bool Resync, std::uint32_t Now);
bool UpdateSenderClock(const TGUID& GUID, std::uint32_t SenderTime, bool Resync);
void ClearSenderClocks();
// Removes the clocks looked up last more than an hour before Now; runs by itself once a minute
// from UpdateSenderClock.
void SenderClockTimer(std::uint32_t Now);
int SenderClockCount();

class TVsMTrack {
public:
  // At most eight channels.
  explicit TVsMTrack(int Channels);
  int Length() const { return length_; }
  TMemoryStream* Channel(int Index) { return channels_[static_cast<std::size_t>(Index)].get(); }
  // Length 0; the streams keep their memory.
  void Clear() { length_ = 0; }
  // For each given stream, Count bytes from its start go to this track's channel at the same
  // position, written at offset Length; then Length grows by Count.
  void AppendStreams(TMemoryStream* const (&Streams)[8], int Count);
  void Append(TVsMTrack& Other);
  // The first Count bytes of the channel; the rest moves to its front and Length shrinks.
  // Count above Length raises EAssertionFailed.
  void Extract(void* Buffer, int Count, int Channel);

private:
  int length_ = 0;
  std::unique_ptr<TMemoryStream> channels_[8];
};
