/*
 * Routes pictures, items and whole streams by data type and channel, either straight to a local
 * receiver or to a send thread made on demand. A picture passes the channel and filter checks in
 * SendImage, is scaled down and encoded, and reaches SendStream, which queues it. Threads sit in
 * threads_ and report back through ThreadReport, so packet numbers outlive them and the next
 * thread goes on counting. threadLock_ guards the thread tables and the rate meter, itemLock_ the
 * waiting items, infoLock_ the list of picture states. Where two are held together, itemLock_ is
 * taken before threadLock_.
 */
#include "media/sender/vs_stream_sender.h"

#include <algorithm>

#include "media/sender/vs_local_receiver.h"
#include "media/sender/vs_send_thread.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"

// Image info.

TVsImageInfo::TVsImageInfo(const TGUID& G, int I)
    : Guid(G), Index(I), RegionStream(std::make_unique<TMemoryStream>()) {
  RegionStream->SetSize(100000);
  RegionStream->SetSize(0);
}

TVsImageInfo::~TVsImageInfo() = default;

// A forced request is used up by this call, even when another condition also asked for the key
// frame. A limit of 0 switches its counter off. With CountLimit 10, the call after ten counted
// frames returns true. A gap of exactly 5000 ticks does not force a key frame, 5001 does.
bool TVsImageInfo::NeedKeyFrame(std::uint32_t CountLimit, std::uint16_t Limit16, std::uint64_t Now) {
  const bool need = ForcedKey || LastKeyFrameSize == 0 || (CountLimit != 0 && Counter >= CountLimit) ||
                    (Limit16 != 0 && Counter16 >= Limit16) || (HasLastTick && Now - LastTick > 5000);
  ForcedKey = false;
  return need;
}

// Restarts the counts only; ForcedKey, LastKeyFrameSize and LastTick keep their say in
// NeedKeyFrame.
void TVsImageInfo::ClearCounters() {
  Counter = 0;
  Counter16 = 0;
}

// A counter stands still while its limit is 0 and goes on from its old value once a limit is set
// again.
void TVsImageInfo::CountFrame(std::uint32_t CountLimit, std::uint16_t Limit16) {
  if (CountLimit > 0) ++Counter;
  if (Limit16 > 0) ++Counter16;
}

// Sender.

TVsStreamSender::TVsStreamSender(TComponent* AOwner)
    : TComponent(AOwner), notifyTarget_(reinterpret_cast<TVsTargetKey>(this)) {
  RateMeterReset(rateMeter_);
}

// Each thread keeps a pointer to this sender in Owner, so all must be gone before the members are
// destroyed.
TVsStreamSender::~TVsStreamSender() { StopThreads(); }

TVsSendParam TVsStreamSender::SendParam(int DataType) const { return params_[DataTypeSlot(DataType)]; }
void TVsStreamSender::SetSendParam(int DataType, const TVsSendParam& Value) {
  params_[DataTypeSlot(DataType)] = Value;
}
// GetSendThread copies this flag into a new thread, while SendStream reads it afresh on each call.
bool TVsStreamSender::Persistent(int DataType) const { return persistent_[DataTypeSlot(DataType)]; }
void TVsStreamSender::SetPersistent(int DataType, bool Value) { persistent_[DataTypeSlot(DataType)] = Value; }
// Reaches a thread only until it starts; local delivery reads it on each call.
int TVsStreamSender::CompressionKind(int DataType) const { return compression_[DataTypeSlot(DataType)]; }
void TVsStreamSender::SetCompressionKind(int DataType, int Value) { compression_[DataTypeSlot(DataType)] = Value; }

void TVsStreamSender::SetSenderGUID(const std::string& Value) {
  StrToGUIDOrNull(Value, senderGUID_);
  senderGUIDText_ = Value;
}
// Whether an address is set is later decided by the text being non-empty, not by the parsed GUID.
void TVsStreamSender::SetFirstAddressGUID(const std::string& Value) {
  StrToGUIDOrNull(Value, firstGUID_);
  firstGUIDText_ = Value;
}
void TVsStreamSender::SetSecondAddressGUID(const std::string& Value) {
  StrToGUIDOrNull(Value, secondGUID_);
  secondGUIDText_ = Value;
}

double TVsStreamSender::SendRate() {
  std::lock_guard<std::mutex> lock(threadLock_);
  return RateMeterAdd(0, rateMeter_);
}

void TVsStreamSender::CountSentFrames(int Frames) {
  std::lock_guard<std::mutex> lock(threadLock_);
  RateMeterAdd(Frames, rateMeter_);
}

// The returned pointer outlives the lock: infos_ holds owning pointers, so growing the vector does
// not move the objects.
TVsImageInfo* TVsStreamSender::FindImageInfo(const TGUID& Guid, int Index) {
  std::lock_guard<std::mutex> lock(infoLock_);
  for (auto& info : infos_)
    if (info->Index == Index && SameGUID(info->Guid, Guid)) return info.get();
  return nullptr;
}

TVsImageInfo* TVsStreamSender::GetImageInfo(const TGUID& Guid, int Index) {
  if (TVsImageInfo* found = FindImageInfo(Guid, Index)) return found;
  auto info = std::make_unique<TVsImageInfo>(Guid, Index);
  // Set up before the entry joins infos_, so no other thread can find a detector without its
  // settings.
  motionSettings_.ApplyTo(&info->Detector);
  std::lock_guard<std::mutex> lock(infoLock_);
  infos_.push_back(std::move(info));
  return infos_.back().get();
}

// Threads.

TVsSendStreamThread* TVsStreamSender::GetSendThread(int DataType, int Channel, bool Create) {
  std::lock_guard<std::mutex> lock(threadLock_);
  auto it = threads_.find({DataType, Channel});
  if (it != threads_.end()) return it->second;
  // Lets SendStream ask whether a thread still exists without making one.
  if (!Create) return nullptr;
  // Created suspended so that the fields below are set before it runs; callers resume it once it
  // has data.
  auto* t = new TVsSendStreamThread(true);
  // The thread deletes itself after its run, so a pointer to it is good only until its ending
  // report takes it out of threads_ or leaving_.
  t->SetFreeOnTerminate(true);
  t->Owner = this;
  t->DataType = DataType;
  t->Host = host_;
  t->Port = port_;
  t->ConnectionKind = connectionKind_;
  t->Persistent = Persistent(DataType);
  t->Info.Channel = static_cast<std::uint16_t>(Channel);
  t->RequestedPacketSize = SendParam(DataType).PacketSize;
  auto stored = packetNumbers_.find({DataType, Channel});
  t->PacketNumber = stored != packetNumbers_.end() ? stored->second : 0;
  threads_[{DataType, Channel}] = t;
  return t;
}

// Returns 0 when the data was queued or there was none, otherwise the result of QueueData.
// Settings are copied only before the start, so a running thread keeps those it began with.
int TVsStreamSender::PrepareThread(TVsSendStreamThread* Thread, int DataType, const TGUID& First,
                                    const TGUID& Sender, const TGUID& Second, TMemoryStream* Stream,
                                    const TVsInfo& Info) {
  if (!Thread->Started()) {
    // A running thread keeps counting its own packets; a new one continues the stored count.
    Thread->UDPPause = udpPause_;
    Thread->GUIDOption = guidOption_;
    Thread->ConnectionKind = connectionKind_;
    if (DataType != vsdtItems) Thread->CompressionKind = CompressionKind(DataType);
  }
  // SendWholeStream passes null to get the settings applied, then hands its data over through
  // SetPendingStream.
  if (Stream == nullptr) return 0;
  Stream->SetPosition(0);
  return Thread->QueueData(*Stream, First, Sender, Second, Info);
}

TVsSendStreamThread* TVsStreamSender::ReplaceClosingThread(TVsSendStreamThread* Thread, int DataType, int Channel) {
  {
    std::lock_guard<std::mutex> lock(threadLock_);
    auto it = threads_.find({DataType, Channel});
    // Another caller may have replaced the thread already; then the table is left alone and the
    // current entry is returned.
    if (it != threads_.end() && it->second == Thread) {
      threads_.erase(it);
      // Kept here so that StopThreads still waits for it and ThreadReport knows to ignore its
      // count. If it closed at packet number 57, the successor starts from 57.
      leaving_.push_back(Thread);
      // A closing thread sends nothing more (its count was final before it closed).
      packetNumbers_[{DataType, Channel}] = Thread->PacketNumber;
    }
  }
  // Called after the block has released threadLock_, because GetSendThread locks it again and a
  // std::mutex is not recursive.
  return GetSendThread(DataType, Channel, true);
}

void TVsStreamSender::ThreadReport(TVsSendStreamThread* Thread, bool Ending) {
  // Must come before threadLock_ is taken: ReportItems takes itemLock_, and QueueItem holds that
  // while it takes threadLock_, so the reverse order could deadlock.
  if (Thread->DataType == vsdtItems) ReportItems(Thread, Ending);
  std::lock_guard<std::mutex> lock(threadLock_);
  const std::pair<int, int> key{Thread->DataType, Thread->Channel()};
  auto leaving = std::find(leaving_.begin(), leaving_.end(), Thread);
  if (leaving != leaving_.end()) {
    // Replaced while ending: its successor counts the packets from here on.
    if (Ending) leaving_.erase(leaving);
    return;
  }
  // Stored on every report, not just the last, so StoredPacketNumber can follow a running thread.
  packetNumbers_[key] = Thread->PacketNumber;
  if (!Ending) return;
  auto it = threads_.find(key);
  if (it != threads_.end() && it->second == Thread) threads_.erase(it);
}

// At most one address is given: the second counts only when the first has no text. Items differ
// and may carry both.
void TVsStreamSender::StreamGUIDs(TGUID& First, TGUID& Second) const {
  First = TGUID{};
  Second = TGUID{};
  if (!firstGUIDText_.empty()) First = firstGUID_;
  else if (!secondGUIDText_.empty()) Second = secondGUID_;
}

bool TVsStreamSender::DeliverLocally(int DataType, int Channel, const TVsInfo& Info, TStream& Stream,
                                     const std::string& ItemName) {
  if (localReceiver_ == nullptr) return false;
  TGUID first, second;
  if (DataType == vsdtItems) {
    if (!firstGUIDText_.empty()) first = firstGUID_;
    if (!secondGUIDText_.empty()) second = secondGUID_;
  } else {
    StreamGUIDs(first, second);
  }
  // Items whose names mark them as the system's own always go uncompressed.
  bool compressed = CompressionKind(DataType) != 0;
  // Only a match at the very start counts: "VS_Ping" goes uncompressed, "MyVS_Ping" follows the
  // setting.
  if (DataType == vsdtItems)
    for (const char* prefix : {"VS_", "VSS_", "VSSU_"})
      if (ItemName.rfind(prefix, 0) == 0) compressed = false;
  TVsInfo info = Info;
  info.Channel = static_cast<std::uint16_t>(Channel);
  int skipped = 0;
  const int served =
      localReceiver_->Deliver(DataType, senderGUID_, first, second, sendMode_, compressed, info, &Stream, &skipped);
  // A region frame builds on the one before: one that a connection let pass is not taken, so the
  // sender starts again from a key frame.
  if (DataType == vsdtPicture && Info.Kind % 2 == 1 && skipped > 0) return false;
  // Zero served is still a success; only a negative result is a failure.
  return served >= 0;
}

// Takes the stream over, so the caller no longer has it whatever the result.
bool TVsStreamSender::SendWholeStream(int DataType, int Channel, std::unique_ptr<TStream> Stream,
                                      const TVsInfo& Info) {
  if (!active_ || Stream == nullptr) return false;
  TVsInfo info = Info;
  info.Channel = static_cast<std::uint16_t>(Channel);
  // The stream is passed on at its current position, unlike in SendStream and QueueItem, which
  // rewind first.
  if (localDelivery_) return DeliverLocally(DataType, Channel, info, *Stream, "");
  TGUID first, second;
  StreamGUIDs(first, second);
  TVsSendStreamThread* thread = GetSendThread(DataType, Channel, true);
  if (thread->Closing()) thread = ReplaceClosingThread(thread, DataType, Channel);
  PrepareThread(thread, DataType, first, senderGUID_, second, nullptr, info);
  if (!thread->SetPendingStream(std::move(Stream), first, senderGUID_, second, info)) return false;
  ResumeIfSuspended(thread);
  return true;
}

// Returns the number under which OnItemSent reports the item, or 0 if it was not accepted.
std::uint32_t TVsStreamSender::QueueItem(int Channel, const std::string& Name, TMemoryStream& Stream) {
  if (!active_) return 0;
  TGUID first, second;
  if (!firstGUIDText_.empty()) first = firstGUID_;
  if (!secondGUIDText_.empty()) second = secondGUID_;
  TVsInfo info;
  info.Channel = static_cast<std::uint16_t>(Channel);
  if (localDelivery_) {
    // Handed over in place: reported as sent at once.
    Stream.SetPosition(0);
    if (!DeliverLocally(vsdtItems, Channel, info, Stream, Name)) return 0;
    std::uint32_t number;
    {
      std::lock_guard<std::mutex> lock(itemLock_);
      number = ++itemNumber_;
    }
    // Called with itemLock_ released, so the handler may queue another item.
    if (OnItemSent) OnItemSent(this, senderId_, number, Name, Channel);
    return number;
  }
  // Held from queueing until the item is recorded; otherwise a fast thread could report it sent
  // before ReportItems could find it.
  std::lock_guard<std::mutex> lock(itemLock_);
  TVsSendStreamThread* thread = GetSendThread(vsdtItems, Channel, true);
  int queued = PrepareThread(thread, vsdtItems, first, senderGUID_, second, &Stream, info);
  // The thread may be closing and refuse the item; it is then offered once more to a successor.
  // Any other refusal returns 0.
  if (queued == 1 && thread->Closing()) {
    thread = ReplaceClosingThread(thread, vsdtItems, Channel);
    queued = PrepareThread(thread, vsdtItems, first, senderGUID_, second, &Stream, info);
  }
  if (queued != 0) return 0;
  // The ticket is the thread's own queue count, to be compared with its ItemsSent, while the item
  // number runs across all channels.
  waitingItems_.push_back(WaitingItem{thread, thread->ItemsQueued(), ++itemNumber_, Name, Channel});
  ResumeIfSuspended(thread);
  return itemNumber_;
}

int TVsStreamSender::WaitingItems() {
  std::lock_guard<std::mutex> lock(itemLock_);
  return static_cast<int>(waitingItems_.size());
}

// Items the thread has sent are reported and forgotten; when the thread ends, the rest of its
// items are forgotten unreported (they were never sent).
void TVsStreamSender::ReportItems(TVsSendStreamThread* Thread, bool Ending) {
  std::vector<WaitingItem> sent;
  {
    std::lock_guard<std::mutex> lock(itemLock_);
    const std::uint32_t done = Thread->ItemsSent();
    // Stable, so items are reported in the order they were queued. With tickets 1, 2, 3 and two
    // sent, 1 and 2 are reported and 3 stays; if the thread is ending, 3 is dropped as well.
    auto keep = std::stable_partition(waitingItems_.begin(), waitingItems_.end(), [&](const WaitingItem& w) {
      return w.thread != Thread || (w.ticket > done && !Ending);
    });
    for (auto it = keep; it != waitingItems_.end(); ++it)
      if (it->ticket <= done) sent.push_back(std::move(*it));
    waitingItems_.erase(keep, waitingItems_.end());
  }
  // The lock is released by now, so a handler may call QueueItem or WaitingItems.
  if (!OnItemSent) return;
  for (const WaitingItem& w : sent) OnItemSent(this, senderId_, w.number, w.name, w.channel);
}

// The number from the thread's last report, which can lag behind a running thread; 0 if none was
// stored.
std::uint16_t TVsStreamSender::StoredPacketNumber(int DataType, int Channel) {
  std::lock_guard<std::mutex> lock(threadLock_);
  auto it = packetNumbers_.find({DataType, Channel});
  return it != packetNumbers_.end() ? it->second : 0;
}

// Asks the threads to stop, then polls until their ending reports have emptied both tables. It
// must not run on a send thread, which would wait for its own end.
void TVsStreamSender::StopThreads() {
  std::vector<TVsSendStreamThread*> unstarted;
  {
    std::lock_guard<std::mutex> lock(threadLock_);
    for (TVsSendStreamThread* t : leaving_) t->Stop();
    for (auto it = threads_.begin(); it != threads_.end();) {
      TVsSendStreamThread* t = it->second;
      if (!t->Started()) {
        // Never ran: it can go at once (nobody else holds it).
        unstarted.push_back(t);
        // A thread that never ran makes no ending report and does not free itself, so it is
        // removed here and deleted below.
        it = threads_.erase(it);
        continue;
      }
      t->Stop();
      ++it;
    }
  }
  for (TVsSendStreamThread* t : unstarted) delete t;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(threadLock_);
      if (threads_.empty() && leaving_.empty()) return;
    }
    // Sleeps without threadLock_, which ThreadReport needs to take out the ending threads.
    SleepWithSync(5);
  }
}

// Payloads.

std::uint32_t TVsStreamSender::TimeField(std::uint64_t Now) {
  // The first call sets the zero point for both fields, so TimeField has to run before
  // IntervalField. Frames at ticks 1000, 1040 and 4000 get times 0, 40, 3000 and intervals 0, 40,
  // 0, the last because a gap of 2960 is over 2000.
  if (!started_) {
    started_ = true;
    startTick_ = Now;
    lastTick_ = Now;
  }
  return static_cast<std::uint32_t>(Now - startTick_);
}

std::uint32_t TVsStreamSender::IntervalField(std::uint64_t Now) {
  const std::uint64_t gap = Now - lastTick_;
  lastTick_ = Now;
  return gap > 2000 ? 0 : static_cast<std::uint32_t>(gap);
}

bool TVsStreamSender::SendStream(int Index, int Kind, std::uint32_t /*Time*/, TMemoryStream& Stream) {
  if (!active_ || (sendSet_ & 1) == 0) return false;
  TGUID first, second;
  StreamGUIDs(first, second);
  TVsInfo info;
  info.Channel = static_cast<std::uint16_t>(Index);
  info.Kind = static_cast<std::uint8_t>(Kind);
  if (localDelivery_) {
    Stream.SetPosition(0);
    return DeliverLocally(vsdtPicture, Index, info, Stream, "");
  }
  TVsSendStreamThread* thread = GetSendThread(vsdtPicture, Index, false);
  // Without persistence a picture is dropped, not queued, while the earlier thread exists.
  if (thread != nullptr && !Persistent(vsdtPicture)) return false;  // the last batch is still going out
  thread = GetSendThread(vsdtPicture, Index, true);
  const int queued = PrepareThread(thread, vsdtPicture, first, senderGUID_, second, &Stream, info);
  ResumeIfSuspended(thread);
  return queued == 0;
}

// Makes a trial JPEG and picks 1 (JPEG) if it is smaller than the raw picture data, else 3 (BMP).
// A trial that yields nothing also gives 3. The trial is thrown away; EncodePicture encodes again.
int TVsStreamSender::ChooseAutomatic(TVsImageInfo& Info, TVsMCustomBitmap& Picture) {
  TMemoryStream jpeg;
  TVsMBitmap copy;
  copy.CopyFrom(Picture);
  Info.Wrapper.Encode(jpeg, copy.GetBitmap(), quality_);
  return jpeg.Size() > 0 && static_cast<std::uint64_t>(jpeg.Size()) < Picture.GetDataSize() ? 1 : 3;
}

int TVsStreamSender::EncodePicture(TVsImageInfo& Info, TVsMCustomBitmap& Picture, int Encoding, int SourceIndex,
                                   TMemoryStream& Out) {
  TMemoryStream data;
  TVsMBitmap copy;
  switch (Encoding) {
    case 1:
      copy.CopyFrom(Picture);
      // A failed encode may leave part of its output; clearing it makes the data length 0.
      if (!Info.Wrapper.Encode(data, copy.GetBitmap(), quality_)) data.Clear();
      break;
    case 2:
      if (waveletBusy_) break;
      waveletBusy_ = true;
      Info.Wavelet.LoadBitmap(Picture);
      // The reset comes before SetQuality so that it cannot undo the chosen quality.
      Info.Wavelet.ResetCodingParameters();
      Info.Wavelet.SetQuality(quality_);
      Info.Wavelet.EncodeToStream(data);
      waveletBusy_ = false;
      break;
    case 3:
      copy.CopyFrom(Picture);
      copy.GetBitmap()->SaveToStream(data);
      break;
    default:
      break;
  }
  std::int64_t size = data.Size();
  if (OnEncode) {
    data.SetPosition(0);
    OnEncode(this, data, Encoding, SourceIndex, size);
    // Keeps the write below within the bytes data really holds after the handler has run.
    size = std::min(size, data.Size());
  }
  if (size >= 1) Out.WriteBuffer(data.Memory(), size);
  return Encoding;
}

void TVsStreamSender::SendWholePicture(TVsImageInfo& Info, TVsMCustomBitmap& Picture, int SourceIndex,
                                       int Encoding) {
  // Indexed by encoding, 1 to 4; entry 0 is only a filler.
  static const char* const marks[] = {"", "JG", "HW", "BM", "PN"};
  const std::uint64_t now = Now();
  const std::uint32_t time = TimeField(now);
  const std::uint32_t interval = IntervalField(now);
  TMemoryStream data;
  EncodePicture(Info, Picture, Encoding, SourceIndex, data);
  TMemoryStream payload;
  WritePicturePayload(payload, marks[Encoding], time, interval, data.Memory(), static_cast<std::size_t>(data.Size()));
  // Whole pictures get the even kinds 0, 2, 4 and 6, so the odd-kind test for region frames in
  // DeliverLocally passes them by.
  SendStream(SourceIndex, (Encoding - 1) * 2, time, payload);
}

// Shrinks the picture in place to fit the limit, keeping its proportions; a picture of a lower
// resolution class is left as it is.
void TVsStreamSender::LimitResolution(TVsImageInfo& Info, TVsMCustomBitmap& Picture) {
  static const int sizes[][2] = {{0, 0}, {160, 120}, {320, 240}, {640, 480}, {1024, 768}, {1280, 720}, {1900, 1280}};
  const int w = Picture.Width(), h = Picture.Height();
  if (resolution_ == vsDefault || mainSource_ == nullptr || w <= 0 || h <= 0) return;
  if (ResolutionFromSize(w, h) < resolution_) return;
  const int lw = sizes[resolution_][0], lh = sizes[resolution_][1];
  int nw, nh;
  // The side that exceeds its limit by the larger factor decides. For 1920x1080 and a limit of
  // 640x480 the factors are 3.0 and 2.25, so the width becomes 640 and the height 640 * 1080 /
  // 1920 = 360.
  if (static_cast<double>(h) / lh >= static_cast<double>(w) / lw) {
    nw = lh * w / h;
    nh = lh;
  } else {
    nw = lw;
    nh = lw * h / w;
  }
  if (nw == w && nh == h) return;
  // Scaled through Scratch because resizing Picture first would lose the source pixels.
  Info.Scratch.SetSize(nw, nh);
  Info.Scratch.CopyRect(Info.Scratch.GetBounds(), Picture, Picture.GetBounds());
  Picture.CopyFrom(Info.Scratch);
}

void TVsStreamSender::ReceiveFrame(const TVsMCustomBitmap& Frame) {
  // Copied because SendImage may shrink the picture in place and Frame must stay unchanged.
  frameWrapper_.GetBitmap().CopyFrom(Frame);
  SendImage(frameWrapper_, mainSource_, 0, TGUID{});
}

void TVsStreamSender::SendImage(TVsImageWrapper& Wrapper, TVsVideoSource* Source, std::uint16_t Channel,
                                const TGUID& FrameGuid) {
  if (!active_ || (sendSet_ & 1) == 0) return;
  // Index 0 is the main source, further ones are their position plus 1. A source that is null or
  // not listed also keeps index 0 with the main channel and filter.
  int index = 0;
  int channel = mainChannel_;
  const std::string* filter = &mainGUIDFilter_;
  if (Source != mainSource_ || Source == nullptr) {
    for (std::size_t i = 0; i < moreSources_.size(); ++i)
      if (moreSources_[i].Source == Source && Source != nullptr) {
        index = static_cast<int>(i) + 1;
        channel = moreSources_[i].Channel;
        filter = &moreSources_[i].GUIDFilter;
        break;
      }
  }
  // Compared as text, so a filter has to be written exactly as GUIDToStr writes it.
  if (!filter->empty() && *filter != GUIDToStr(FrameGuid)) return;
  if (channel != Channel) return;
  if (sendMode_ < 0 || sendMode_ > 9) return;

  TVsImageInfo* info = GetImageInfo(senderGUID_, index);
  info->Lock();
  TVsMBitmap& picture = Wrapper.GetBitmap();
  // Taken before LimitResolution, so these hold the size of the picture as it came in.
  info->SentWidth = picture.Width();
  info->SentHeight = picture.Height();
  busy_ = true;
  LimitResolution(*info, picture);
  {
    // One lock for all sources, so pictures are encoded and passed on one at a time.
    std::lock_guard<std::mutex> lock(encodeLock_);
    // Even modes send whole pictures, odd ones region frames. Mode 8 chooses between JPEG and BMP
    // for each picture.
    switch (sendMode_) {
      case 0: SendWholePicture(*info, picture, index, 1); break;
      case 2: SendWholePicture(*info, picture, index, 2); break;
      case 4: SendWholePicture(*info, picture, index, 3); break;
      case 6: SendWholePicture(*info, picture, index, 4); break;
      case 8: SendWholePicture(*info, picture, index, ChooseAutomatic(*info, picture)); break;
      default: SendRegions(*info, picture, index); break;
    }
  }
  busy_ = false;
  info->Unlock();
}
