/*
 * Stores timed frames per sender, keeps a program-wide table that relates sender time to the local
 * tick, and buffers multi-channel byte tracks. A stored frame normally passes through StoreItem to
 * AddItem, which also updates the sender's clock; Purge later uses that clock to find when the
 * frame was due. The lists share the one clock table. A list's lock may be held while the clock
 * lock is taken, and the clock functions never take a list lock; keep that order, or two threads
 * can deadlock.
 */
#include "media/core/vs_image_list.h"

#include <algorithm>
#include <cstring>

#include "media/core/vs_errors.h"
#include "media/core/vs_threads.h"

namespace {

// The mutex is recursive because UpdateSenderClock calls SenderClockTimer while holding it. The
// swept flag marks that a first sweep has happened, since 0 is a valid tick for lastSweep.
struct SenderClockList {
  std::recursive_mutex lock;
  std::vector<TVsGUIDInfoItem> clocks;
  std::uint32_t lastSweep = 0;
  bool swept = false;
};

SenderClockList& Clocks() {
  static SenderClockList list;
  return list;
}

// The caller holds the lock. The pointer goes stale as soon as a clock is added or removed.
TVsGUIDInfoItem* Find(SenderClockList& L, const TGUID& G) {
  for (TVsGUIDInfoItem& c : L.clocks)
    if (SameGUID(c.GUID, G)) return &c;
  return nullptr;
}

}  // namespace

// Time starts as the local tick; AddItem replaces it with the time stamp it was given.
TVsImageItem::TVsImageItem(const TVsQueueHeader& AHeader, std::uint16_t AStream)
    : Header(AHeader), Time(TickCount()), Stream(AStream) {}

// Clear also empties the shared clock table, so destroying one list drops the clocks of frames in
// other lists; a sender's clock returns with its next added frame.
TVsImageList::~TVsImageList() { Clear(); }

void TVsImageList::Lock() { lock_.lock(); }

void TVsImageList::Unlock() { lock_.unlock(); }

// The count can be outdated on return unless the caller holds Lock around this call and the use of
// the result.
int TVsImageList::Count() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int>(items_.size());
}

void TVsImageList::Delete(int Index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  items_.erase(items_.begin() + Index);
}

TVsImageItem& TVsImageList::Store(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, int Depth,
                                  std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra,
                                  const TVsMCustomBitmap& Picture) {
  return StoreItem(Header, Stream, Resync, Depth, Interval, Time, Extra, &Picture, nullptr);
}

TVsImageItem& TVsImageList::StoreTaking(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, int Depth,
                                        std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra,
                                        TVsMCustomBitmap& Picture) {
  return StoreItem(Header, Stream, Resync, Depth, Interval, Time, Extra, nullptr, &Picture);
}

// Exactly one of Copy and Take is set. The returned reference survives growth of the list, since
// the items are allocated separately, but not the removal of its frame; callers sharing the list
// between threads hold Lock while using it.
TVsImageItem& TVsImageList::StoreItem(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync, int Depth,
                                      std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra,
                                      const TVsMCustomBitmap* Copy, TVsMCustomBitmap* Take) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto same = [&](const TVsImageItem& item) { return item.Stream == Stream && SameGUID(item.Header.Sender, Header.Sender); };
  // The matching frame is updated in place, so its position in the list and its Header stay. When
  // nothing matches, control falls through to AddItem, which creates the frame and its clock.
  if (Depth == 1) {
    for (auto& item : items_)
      if (same(*item)) {
        item->Extra = Extra;
        item->Time = Time;
        item->Interval = Interval;
        if (Take != nullptr)
          item->Picture.SwapPixels(*Take);
        else
          item->Picture.CopyFrom(*Copy);
        return *item;
      }
  }
  std::unique_ptr<TVsImageItem> dropped;
  // The count is taken before the new frame is added. With Depth 3, a fourth frame is added
  // without a removal; from then on each call drops one and adds one, so the list settles at four.
  // No more than one frame goes per call.
  if (Depth != 1) {
    int count = 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (same(*items_[i]) && ++count > Depth) {
        // The oldest of this sender stream makes room.
        for (std::size_t j = 0; j < items_.size(); ++j)
          if (same(*items_[j])) {
            // The frame is moved out rather than just erased, so its pixel buffer outlives the
            // removal and can be handed back below.
            dropped = std::move(items_[j]);
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(j));
            break;
          }
        break;
      }
  }
  // This must precede the swap below: AddItem takes the new pixels and empties Take, which is then
  // ready for the old buffer. The other way round, the old picture would be stored as the new
  // frame.
  TVsImageItem& item = AddItem(Header, Stream, Resync, Interval, Time, Extra, Copy, Take);
  // The dropped frame's buffer goes to the one that handed its own over, to be written again.
  if (Take != nullptr && dropped) Take->SwapPixels(dropped->Picture);
  return item;
}

TVsImageItem& TVsImageList::Add(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync,
                                std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra,
                                const TVsMCustomBitmap& Picture) {
  return AddItem(Header, Stream, Resync, Interval, Time, Extra, &Picture, nullptr);
}

TVsImageItem& TVsImageList::AddItem(const TVsQueueHeader& Header, std::uint16_t Stream, bool Resync,
                                    std::uint32_t Interval, std::uint32_t Time, std::uint32_t Extra,
                                    const TVsMCustomBitmap* Copy, TVsMCustomBitmap* Take) {
  TVsImageItem* item;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    items_.push_back(std::make_unique<TVsImageItem>(Header, Stream));
    item = items_.back().get();
    item->Extra = Extra;
    item->Time = Time;
    item->Interval = Interval;
    if (Take != nullptr) {
      item->Picture.SwapPixels(*Take);
      // After the swap Take holds whatever the fresh item had; setting the size to 0 makes sure
      // the caller gets an empty picture.
      Take->SetSize(0, 0);
    } else {
      item->Picture.CopyFrom(*Copy);
    }
  }
  // Add has released the list lock by now, but StoreItem still holds it.
  UpdateSenderClock(Header.Sender, Time, Resync);
  return *item;
}

void TVsImageList::Purge(std::uint32_t MaxAge, std::uint32_t Now) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (MaxAge == 0) {
    items_.clear();
    return;
  }
  if (Now == 0) Now = TickCount();
  // Unsigned arithmetic that may wrap. With Now 10000 and MaxAge 500 the limit is 9400; given
  // SenderBase 2000 and LocalBase 9000, a frame stamped 2300 is due at 9300 and goes, while one
  // stamped 2400 is due at 9400 and stays.
  const std::uint32_t oldest = Now - MaxAge - 100;
  // Walking from the back keeps the remaining indexes valid after an erase. The lookup also
  // refreshes the clock's last access, so clocks of frames examined here do not expire.
  for (std::size_t i = items_.size(); i-- > 0;) {
    TVsGUIDInfoItem clock;
    if (!FindSenderClock(items_[i]->Header.Sender, clock)) break;
    const std::uint32_t due = static_cast<std::uint32_t>(clock.LocalBase + items_[i]->Time - clock.SenderBase);
    // Signed distance: right across the wrap of the tick.
    if (static_cast<std::int32_t>(due - oldest) < 0) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The frames are appended to what Items already holds. Only the pointers move, so references to
// the frames stay valid; clear then removes the emptied slots.
void TVsImageList::TakeAll(std::vector<std::unique_ptr<TVsImageItem>>& Items) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (auto& item : items_) Items.push_back(std::move(item));
  items_.clear();
}

void TVsImageList::Clear() {
  Purge(0, 0);
  ClearSenderClocks();
}

// The clock is copied out under the lock, because a pointer into the table could go stale once the
// lock is released.
bool FindSenderClock(const TGUID& GUID, TVsGUIDInfoItem& Clock) {
  SenderClockList& l = Clocks();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  TVsGUIDInfoItem* c = Find(l, GUID);
  if (c == nullptr) return false;
  c->LastAccess = TickCount();
  Clock = *c;
  return true;
}

bool UpdateSenderClock(const TGUID& GUID, std::uint32_t SenderTime, bool Resync) {
  return UpdateSenderClock(GUID, SenderTime, Resync, TickCount());
}

bool UpdateSenderClock(const TGUID& GUID, std::uint32_t SenderTime, bool Resync, std::uint32_t Now) {
  SenderClockList& l = Clocks();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  // The sweep runs before the lookup since it may erase entries. A sender unheard of for over an
  // hour thus loses its clock here and gets a new one below. The unsigned difference holds across
  // a tick wrap.
  if (!l.swept || Now - l.lastSweep >= 60000) {
    l.swept = true;
    l.lastSweep = Now;
    SenderClockTimer(Now);
  }
  // Widened to 64 bits so that t + 100 cannot wrap and the differences can be negative.
  const std::int64_t t = SenderTime, now = Now;
  if (TVsGUIDInfoItem* c = Find(l, GUID)) {
    c->LastAccess = now;
    if (!Resync) return false;
    // A step back of up to 100 ms is taken as frames out of order: after 50000, a stamp of 49950
    // keeps the clock, while 1000 restarts it with the frame due now.
    if (t + 100 < c->LastSenderTime) {
      c->SenderBase = t;
      c->LastSenderTime = t;
      c->LocalBase = now;
    } else if (now - t < c->LocalBase - c->SenderBase) {
      c->LocalBase = c->SenderBase + now - t;
    }
    c->LastSenderTime = t;
    return false;
  }
  // The first frame defines the offset and is therefore due at the moment it arrives.
  TVsGUIDInfoItem c;
  c.GUID = GUID;
  c.SenderBase = t;
  c.LocalBase = now;
  c.LastSenderTime = t;
  c.FirstSenderTime = t;
  c.LastAccess = now;
  l.clocks.push_back(c);
  return true;
}

void ClearSenderClocks() {
  SenderClockList& l = Clocks();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  l.clocks.clear();
}

void SenderClockTimer(std::uint32_t Now) {
  SenderClockList& l = Clocks();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  std::erase_if(l.clocks, [Now](const TVsGUIDInfoItem& c) {
    // Both ticks are reduced to 32 bits, so the age is right across a wrap; a clock aged exactly
    // one hour is kept.
    return static_cast<std::uint32_t>(Now - static_cast<std::uint32_t>(c.LastAccess)) > 3600000u;
  });
}

int SenderClockCount() {
  SenderClockList& l = Clocks();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  return static_cast<int>(l.clocks.size());
}

// Channels beyond the requested number stay null, and AppendStreams skips them.
TVsMTrack::TVsMTrack(int Channels) {
  for (int i = 0; i < std::min(Channels, 8); ++i) channels_[i] = std::make_unique<TMemoryStream>();
}

// Length belongs to the track, not to a channel, and grows by Count once per call, even for
// channels that received nothing.
void TVsMTrack::AppendStreams(TMemoryStream* const (&Streams)[8], int Count) {
  for (int i = 0; i < 8; ++i) {
    if (Streams[i] == nullptr || !channels_[i]) continue;
    TMemoryStream& own = *channels_[i];
    // Streams only ever grow here, so memory kept by Clear is reused. Memory is fetched after the
    // resize because that may move the block.
    if (own.Size() < length_ + Count) own.SetSize(length_ + Count);
    // The copy is capped at the source's size, so a stream shorter than Count is not read past its
    // end.
    const std::int64_t n = std::min<std::int64_t>(Count, Streams[i]->Size());
    if (n > 0) std::memcpy(const_cast<std::uint8_t*>(own.Memory()) + length_, Streams[i]->Memory(), static_cast<std::size_t>(n));
  }
  length_ += Count;
}

// Other keeps its data and length; its missing channels arrive as null and are skipped.
void TVsMTrack::Append(TVsMTrack& Other) {
  TMemoryStream* streams[8];
  for (int i = 0; i < 8; ++i) streams[i] = Other.channels_[i].get();
  AppendStreams(streams, Other.length_);
}

// Channel must be one the constructor created. The length check comes first, so a request that is
// too long throws before a byte is copied.
void TVsMTrack::Extract(void* Buffer, int Count, int Channel) {
  if (Count > length_) throw EAssertionFailed("A track extract asks for more bytes than the track holds");
  if (Count <= 0) return;
  TMemoryStream& s = *channels_[static_cast<std::size_t>(Channel)];
  std::uint8_t* data = const_cast<std::uint8_t*>(s.Memory());
  std::memcpy(Buffer, data, static_cast<std::size_t>(Count));
  // Source and target can overlap, which memmove allows and memcpy does not: with 10 bytes held
  // and 3 taken, bytes 3..9 move to 0..6.
  std::memmove(data, data + Count, static_cast<std::size_t>(length_ - Count));
  length_ -= Count;
}
