/*
 * Runs one connection of a stream sender on a thread of its own. The sender's side puts data in
 * queue_ or pending_ under queueLock_ and sets the wake event; Run wakes, takes the work and sends
 * it through SendData without holding that lock. Run connects first, and on its way out closes the
 * socket and drops what is left. socket_ shows both sides the state: 0 before the connection,
 * VS_NO_SOCKET at the end, after which new data is refused. Results go back as posted messages and
 * as calls on Owner.
 */
#include "media/sender/vs_send_thread.h"

#include <algorithm>
#include <cstring>

#include "media/core/vs_messages.h"
#include "media/core/vs_runtime.h"
#include "media/sender/vs_stream_sender.h"
#include "platform/base/streams.h"

namespace {

// Milliseconds to wait for the proxy's answer when no connect time-out above 0 is set, so that a
// silent proxy cannot hold the thread for good.
constexpr int kProxyAnswerDefaultMs = 10000;

// Offset of the interval field in a picture payload of the kind: whole pictures (even kinds)
// after mark, length and time; region frames (odd kinds) after mark, check, size, sides, time.
int IntervalOffset(int Kind) { return Kind % 2 == 0 ? 11 : 20; }

}  // namespace

TVsSendStreamThread::TVsSendStreamThread(bool CreateSuspended) : TVsBaseThread(CreateSuspended) {
  // QueueData, SetPendingStream and Run use the wake event without a null test, so it has to exist
  // before they are called.
  CreateWakeEvent();
}

TVsSendStreamThread::~TVsSendStreamThread() {
  TVsSocket s = socket_;
  // The test leaves out 0 (no socket was made) and VS_NO_SOCKET (Run has closed it already).
  if (s > 0) SockClose(s);
}

void TVsSendStreamThread::Stop() {
  TVsBaseThread::Stop();
  // Run may be asleep in its wait, for UDP without a time limit; the event wakes it so that it
  // sees Terminated.
  if (WakeEvent() != nullptr) WakeEvent()->SetEvent();
}

void TVsSendStreamThread::Post(UINT Id) {
  const TVsTargetKey key = Owner != nullptr ? Owner->NotifyTarget() : 0;
  if (key != 0) MessagingSystem().PostMessage(key, Id, std::nullopt, static_cast<std::uint32_t>(DataType));
}

bool TVsSendStreamThread::SendText(const std::string& Text) {
  // A send may take only part of the text, so the loop goes on from done. A result of 0 counts as
  // failure too, which keeps the loop from spinning.
  std::size_t done = 0;
  while (done < Text.size()) {
    const int n = SockSend(socket_, Text.data() + done, static_cast<int>(Text.size() - done), 0);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  if (Owner != nullptr && Owner->LogStream() != nullptr)
    Owner->LogStream()->WriteBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
  return true;
}

// The proxy's answer to CONNECT, up to its empty line; true for status 200.
bool TVsSendStreamThread::ReadProxyAnswer(int TimeOutMs) {
  std::string answer;
  const std::uint32_t start = TickCount();
  // The size limit ends an answer that never reaches its empty line; the status is then judged
  // from what has come.
  while (answer.find("\r\n\r\n") == std::string::npos && answer.size() < 8192) {
    // Unsigned subtraction stays right when the counter wraps: a start of 0xFFFFFFF0 and a present
    // value of 0x10 give 0x20.
    const std::uint32_t spent = TickCount() - start;
    if (Terminated() || spent >= static_cast<std::uint32_t>(TimeOutMs)) return false;
    // Waits in slices of at most 100 ms, so that a request to stop is noticed long before the
    // whole time-out is over.
    if (!SockWaitReadable(socket_, static_cast<int>(std::min<std::uint32_t>(TimeOutMs - spent, 100)))) continue;
    char buffer[512];
    // One byte at a time: whatever follows the answer belongs to the receiver.
    const int n = SockRecv(socket_, buffer, 1, 0);
    if (n <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  // "HTTP/1.1 200 OK" passes: it begins with HTTP/ and the three characters after its first space
  // are 200. An answer with another status, or without a space, gives false.
  const std::size_t space = answer.find(' ');
  return answer.compare(0, 5, "HTTP/") == 0 && space != std::string::npos && answer.compare(space + 1, 3, "200") == 0;
}

bool TVsSendStreamThread::Connect() {
  if (ConnectionKind == vspeUDP) socket_ = SockCreate(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP);
  else if (ConnectionKind == vspeTCP || ConnectionKind == vspeHTTP) socket_ = SockCreate(WS_AF_INET, WS_SOCK_STREAM, 0);
  else return false;
  if (socket_ < 0) return false;
  Post(VSM_CONNECTING);
  const bool proxy = Owner != nullptr && Owner->ProxyEnabled();
  const std::uint32_t ip = LookupAddress(proxy ? Owner->ProxyHost() : Host);
  address_ = MakeSockAddr(ip, proxy ? Owner->ProxyPort() : Port);
  // UDP has no connection to open: address_ goes along with each packet when it is sent.
  if (ConnectionKind == vspeUDP) return true;
  const int timeOut = Owner != nullptr && Owner->ConnectTimeOutEnabled() ? Owner->ConnectTimeOut() : 0;
  // An ip of 0 fails without an attempt to connect. The socket stays open on this way out; Run
  // closes it when Connect returns false.
  if (ip == 0 || !ConnectWithTimeout(socket_, address_, timeOut)) {
    Post(VSM_VALUE);
    return false;
  }
  // With a proxy this tells only that the proxy was reached; a refused tunnel still posts
  // VSM_VALUE afterwards.
  Post(VSM_REPAINT);
  if (proxy) {
    const std::string request =
        Port == 0 ? "CONNECT " + Host + "\r\n" : "CONNECT " + Host + ":" + std::to_string(Port) + "\r\n";
    // Only a 200 opens the tunnel; anything else (or silence) ends the thread.
    if (!SendText(request) || !ReadProxyAnswer(timeOut > 0 ? timeOut : kProxyAnswerDefaultMs)) {
      Post(VSM_VALUE);
      return false;
    }
  }
  // The request goes out once per connection; the stream packets follow it on the same socket.
  if (ConnectionKind == vspeHTTP) {
    std::string request;
    BuildPostRequest(Host, Host, "", "POST", request);
    if (!SendText(request)) return false;
  }
  return true;
}

void TVsSendStreamThread::Disconnect() {
  TVsSocket s = socket_;
  SockClose(s);
  // socket_ takes back whatever value SockClose leaves in the local copy.
  socket_ = s;
  Post(VSM_DISCONNECTED);
}

// Run calls this only after a wait that timed out with nothing to send. UDP waits without limit
// and so does not get here.
bool TVsSendStreamThread::SendKeepAlive() {
  if (Terminated()) return false;
  const int n = SockSend(socket_, kKeepAlive, 8, 0);
  if (n > 0 && Owner != nullptr && Owner->LogStream() != nullptr) Owner->LogStream()->WriteBuffer(kKeepAlive, n);
  if (n <= 0) {
    Post(VSM_VALUE);
    return false;
  }
  // This message carries the number of bytes sent instead of the data type, so Post does not serve
  // here.
  const TVsTargetKey key = Owner != nullptr ? Owner->NotifyTarget() : 0;
  if (key != 0) MessagingSystem().PostMessage(key, VSM_TEXT, std::string(), static_cast<std::uint32_t>(n));
  return true;
}

int TVsSendStreamThread::QueueData(TStream& Stream, const TGUID& FirstAddress, const TGUID& Sender,
                                   const TGUID& SecondAddress, const TVsInfo& NewInfo) {
  // Only the closed state is refused. A socket of 0 is let through, so data can wait for the
  // connection.
  if (socket_ == VS_NO_SOCKET) return 1;
  Entry entry{FirstAddress, Sender, SecondAddress, {}, NewInfo};
  // A position beyond the end counts as no data. The bytes are copied before queueLock_ is taken,
  // so a long read does not hold up Run.
  const std::int64_t remaining = std::max<std::int64_t>(Stream.Size() - Stream.Position(), 0);
  entry.data.resize(static_cast<std::size_t>(remaining));
  if (remaining > 0) Stream.ReadBuffer(entry.data.data(), remaining);
  bool kindChanged = false;
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (closing_) return 1;  // the thread has sent its last batch: the data would be lost
    // The first region frame into an empty queue, or one of another identity, takes the general
    // path below, which also renews Info.
    const bool regionFrame = DataType == vsdtPicture && NewInfo.Kind % 2 == 1;
    if (regionFrame && SameInfoIdentity(DataType, Info, NewInfo) && !queue_.empty()) {
      // Region frames build on one another: none may be left out. When too many wait, all go
      // and the sender hears of it (it then starts again with a key frame).
      if (static_cast<int>(queue_.size()) >= kMaxQueuedRegionFrames) {
        // With 50 frames waiting, the 51st empties the queue and is itself not queued.
        queue_.clear();
        framesQueued_ = 0;
        return 2;
      }
      ++framesQueued_;
      queue_.push_back(std::move(entry));
      WakeEvent()->SetEvent();
      return 0;
    }
    if (DataType == vsdtPicture && !queue_.empty()) {
      // Only the newest picture is worth sending; its interval no longer follows the last sent.
      queue_.clear();
      framesQueued_ = 0;
      const std::size_t at = static_cast<std::size_t>(IntervalOffset(NewInfo.Kind));
      // In a whole picture the field lies at 3 mark + 4 length + 4 time = 11 bytes; a payload that
      // ends before the field does is left as it is.
      if (entry.data.size() >= at + 4) std::memset(&entry.data[at], 0, 4);
    }
    // Data waiting under the old description is dropped for every data type. The message about it
    // is posted only after the lock is released.
    if (!SameInfoIdentity(DataType, Info, NewInfo)) {
      queue_.clear();
      kindChanged = true;
    }
    Info = NewInfo;
    ++framesQueued_;
    if (DataType == vsdtItems) ++itemsQueued_;
    // Data for the same three GUIDs joins the last entry and leaves as one stream with the newest
    // description. Looking at the last entry only keeps the order between different addresses.
    // Pictures do not merge, since their queue is empty by now.
    if (!queue_.empty() && SameGUID(queue_.back().first, FirstAddress) && SameGUID(queue_.back().sender, Sender) &&
        SameGUID(queue_.back().second, SecondAddress)) {
      queue_.back().data.insert(queue_.back().data.end(), entry.data.begin(), entry.data.end());
      queue_.back().info = NewInfo;
    } else
      queue_.push_back(std::move(entry));
  }
  if (kindChanged) {
    const TVsTargetKey key = Owner != nullptr ? Owner->NotifyTarget() : 0;
    if (key != 0)
      MessagingSystem().PostMessage(key, VSM_DATA_KIND, std::string(16, '\0'), static_cast<std::uint32_t>(DataType));
  }
  WakeEvent()->SetEvent();
  return 0;
}

int TVsSendStreamThread::Channel() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return Info.Channel;
}

int TVsSendStreamThread::FramesQueued() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return framesQueued_;
}

// A running total that Run never sets back, to be compared with ItemsSent; merged items count one
// by one.
std::uint32_t TVsSendStreamThread::ItemsQueued() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return itemsQueued_;
}

int TVsSendStreamThread::QueuedEntries() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return static_cast<int>(queue_.size());
}

bool TVsSendStreamThread::SetPendingStream(std::unique_ptr<TStream> Stream, const TGUID& FirstAddress,
                                           const TGUID& Sender, const TGUID& SecondAddress, const TVsInfo& NewInfo) {
  if (Stream == nullptr || socket_ == VS_NO_SOCKET) return false;
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (pending_ != nullptr || closing_) return false;
    // Kept because the position has moved on by the time the first part is reported;
    // OnStreamStarted is called only for a stream handed over at position 0.
    pendingOrigin_ = Stream->Position();
    pending_ = std::move(Stream);
    pendingIds_ = Entry{FirstAddress, Sender, SecondAddress, {}, NewInfo};
    pendingStart_ = true;
  }
  WakeEvent()->SetEvent();
  return true;
}

bool TVsSendStreamThread::Closing() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return closing_;
}

bool TVsSendStreamThread::CloseWhenIdle() {
  std::lock_guard<std::mutex> lock(queueLock_);
  // The test and the mark happen under the lock that QueueData and SetPendingStream also take: new
  // data is either seen here or refused there, and cannot be accepted by a thread about to end.
  if (queue_.empty() && pending_ == nullptr) closing_ = true;
  return closing_;
}

bool TVsSendStreamThread::HasPendingStream() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return pending_ != nullptr;
}

bool TVsSendStreamThread::SendPendingPart() {
  // Only this thread frees the pending stream; the sender only sets a new one when none is left.
  TStream* stream;
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    stream = pending_.get();
  }
  // Read without the lock: SetPendingStream writes these only while pending_ is null, and pending_
  // stays set until the end of this method.
  Entry& ids = pendingIds_;
  // Each call goes on from the stream's position, so 150000 bytes leave as parts of 65536, 65536
  // and 18928.
  if (!SendData(*stream, PendingPartSize, ids.first, ids.sender, ids.second, ids.info)) return false;
  const std::int64_t size = stream->Size();
  if (pendingStart_) {
    pendingStart_ = false;
    if (pendingOrigin_ == 0 && Owner != nullptr && Owner->OnStreamStarted)
      Owner->OnStreamStarted(Owner, Owner->SenderId(), ids.sender, ids.first, ids.second, socket_, size,
                             ids.info.Channel);
  }
  if (stream->Position() < size) {
    WakeEvent()->SetEvent();  // the next part goes at once
    return true;
  }
  if (Owner != nullptr && Owner->OnStreamSent)
    Owner->OnStreamSent(Owner, Owner->SenderId(), ids.sender, ids.first, ids.second, socket_, size, ids.info.Channel);
  // Takes the stream out under the lock but frees it after the lock is released, when the method
  // returns.
  std::unique_ptr<TStream> done;
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    done = std::move(pending_);
    pendingStart_ = true;
  }
  return true;
}

bool TVsSendStreamThread::SendEntry(Entry& E) {
  TMemoryStream data;
  if (!E.data.empty()) data.WriteBuffer(E.data.data(), static_cast<std::int64_t>(E.data.size()));
  // Writing left the position at the end, and SendData reads from the position onwards.
  data.SetPosition(0);
  return SendData(data, -1, E.first, E.sender, E.second, E.info);
}

bool TVsSendStreamThread::SendData(TStream& Data, std::int64_t Count, const TGUID& First, const TGUID& Sender,
                                   const TGUID& Second, TVsInfo& DataInfo) {
  // Keeps the packets of two sends from mixing on the socket. It is not queueLock_, so the sender
  // can go on queueing during a slow send.
  std::lock_guard<std::mutex> lock(sendLock_);
  TVsPacketSender s;
  s.Socket = socket_;
  s.Address = address_;
  s.ConnectionKind = ConnectionKind;
  s.CompressionKind = CompressionKind;
  s.DataType = DataType;
  s.Params = Owner != nullptr ? Owner->SendParam(DataType) : TVsSendParam{RequestedPacketSize, 0};
  if (s.Params.PacketSize <= 0) s.Params.PacketSize = SockMaxMessageSize(socket_, 8192);
  // The largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP header.
  if (ConnectionKind == vspeUDP) s.Params.PacketSize = std::min(s.Params.PacketSize, 65507);
  packetSize_ = s.Params.PacketSize;
  s.GUIDOption = GUIDOption;
  s.FirstAddressGUID = First;
  s.SenderGUID = Sender;
  s.SecondAddressGUID = Second;
  s.UDPPause = UDPPause;
  if (Owner != nullptr) {
    s.LogStream = Owner->LogStream();
    s.NotifyWindow = Owner->NotifyTarget();
    s.Statistics = Owner->Statistics();
  }
  if (DataType == vsdtFile && Owner != nullptr && Owner->OnPacketSent) {
    TVsStreamSender* owner = Owner;
    const TGUID sender = Sender, first = First, second = Second;
    s.PacketSent = [owner, sender, first, second](TVsSocket Socket, const TVsInfo& Info, int Type) {
      owner->OnPacketSent(owner, owner->SenderId(), sender, first, second, Socket, Info, Type);
    };
  }
  s.Terminated = [this] { return Terminated(); };
  // The result is -1 after a failure and 0 when a stop came before the first packet; both count as
  // not sent. PacketNumber goes by reference, so the numbering runs on from stream to stream.
  return SendStreamPackets(s, PacketNumber, DataInfo, Data, Count) > 0;
}

void TVsSendStreamThread::Run() {
  NameThreadForDebugging();
  bool connected = !Terminated() && Connect();
  if (connected) {
    bool goOn = true;
    while (goOn) {
      const TWaitResult wait = WakeEvent()->WaitFor(ConnectionKind == vspeUDP ? INFINITE : 1000);
      if (Terminated()) break;
      bool empty, pending;
      {
        std::lock_guard<std::mutex> lock(queueLock_);
        pending = pending_ != nullptr;
        empty = queue_.empty() && !pending;
      }
      if (wait == TWaitResult::wrTimeout && empty) {
        goOn = SendKeepAlive();
        continue;
      }
      // A time-out with data queued (the wake-up consumed between the wait and the check) sends
      // that data like a wake-up does.
      if (wait != TWaitResult::wrSignaled && wait != TWaitResult::wrTimeout) break;
      // A pending stream goes ahead of the queue, one part per pass, so a stop or an inactive
      // sender is noticed between parts.
      if (pending) {
        const bool ok = SendPendingPart();
        if (ok && QueuedEntries() > 0) WakeEvent()->SetEvent();  // data queued meanwhile goes next
        if (Owner != nullptr && Persistent) Owner->ThreadReport(this, false);
        goOn = !Terminated() && ok && (Owner == nullptr || Owner->Active());
        // Even a thread that is not persistent stays until its whole stream and what was queued
        // meanwhile are out.
        if (goOn && !Persistent) goOn = !CloseWhenIdle();
        continue;
      }
      std::deque<Entry> batch;
      std::uint32_t itemsTaken;
      {
        // The swap empties queue_ at once and new data gathers there during the sending. The item
        // total is read under the same lock, so it covers just this batch and those before it.
        std::lock_guard<std::mutex> lock(queueLock_);
        batch.swap(queue_);
        itemsTaken = itemsQueued_;
      }
      if (Owner != nullptr && Persistent) Owner->ThreadReport(this, false);
      bool ok = true;
      for (Entry& e : batch) {
        ok = SendEntry(e);
        // The entries behind a failed one are dropped, since goOn turns false and the thread ends.
        if (!ok) break;
        if (DataType == vsdtPicture && Owner != nullptr) {
          int frames;
          {
            // Read and set back in one step, so a frame queued at this moment is neither missed
            // nor counted twice.
            std::lock_guard<std::mutex> lock(queueLock_);
            frames = framesQueued_;
            framesQueued_ = 0;
          }
          Owner->CountSentFrames(frames);
        }
      }
      if (ok && DataType == vsdtItems) {
        // The items of the batch are out: the sender reports them now, not when the thread ends.
        itemsSent_ = itemsTaken;
        if (Owner != nullptr) Owner->ThreadReport(this, false);
      }
      goOn = !Terminated() && ok && (Owner == nullptr || Owner->Active());
      // A thread that is not persistent ends after its batch unless more was queued meanwhile.
      if (goOn && !Persistent) goOn = !CloseWhenIdle();
    }
    // Every way out of the loop comes here, a stop or a failed send included, so the disconnect is
    // always posted once a connection stood.
    Disconnect();
  } else if (socket_ > 0) {
    TVsSocket s = socket_;
    SockClose(s);
  }
  // The mark and the clearing share one lock, so QueueData cannot add an entry to a queue that
  // nobody will empty.
  std::lock_guard<std::mutex> lock(queueLock_);
  closing_ = true;
  socket_ = VS_NO_SOCKET;
  queue_.clear();
  framesQueued_ = 0;
  pending_.reset();
}

// Runs also for a thread stopped before its body began.
void TVsSendStreamThread::DoTerminate() {
  // For a thread whose body never ran, this is what makes QueueData and SetPendingStream refuse
  // data. The owner hears of the end before the base class finishes.
  socket_ = VS_NO_SOCKET;
  if (Owner != nullptr) Owner->ThreadReport(this, true);
  TVsBaseThread::DoTerminate();
}
