// The worker that owns one connection of a stream sender to its receiver: it opens a TCP, UDP or
// HTTP POST connection (directly or through a proxy that must answer CONNECT with 200), takes
// the data streams the sender queues, sends them as stream packets, keeps an idle TCP or HTTP
// connection alive with "CON_NULL" and reports its state to the sender's notification target:
// 1028 connecting, 1025 connected, 1027 connect, send or keep-alive failed, 1026 disconnected,
// 1038 the kind of queued data changed, 1034 keep-alive bytes sent (value: the data type, or the
// byte count for 1034).
//
// Whole pictures keep only the newest queued entry; region frames are all sent, in order. A persistent thread serves its channel until a
// send fails or the sender becomes inactive; a non-persistent one sends one batch and ends.
// Threads free themselves; before it goes, a thread tells its sender (ThreadEnded).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/core/vs_threads.h"
#include "media/sender/vs_stream_packets.h"

class TStream;
class TVsStreamSender;

class TVsSendStreamThread : public TVsBaseThread {
public:
  explicit TVsSendStreamThread(bool CreateSuspended);
  ~TVsSendStreamThread() override;

  void Stop() override;

  bool Connect();
  void Disconnect();
  bool SendKeepAlive();
  // Region frames waiting at most; more drop them all.
  static constexpr int kMaxQueuedRegionFrames = 50;

  // 0 queued, 1 the socket is closed or the thread takes no more data, 2 region frames were dropped (this one too): the receiver
  // needs a key frame.
  int QueueData(TStream& Stream, const TGUID& FirstAddress, const TGUID& Sender, const TGUID& SecondAddress,
                const TVsInfo& Info);
  // A whole stream (owned from here on) sent from its position in parts of PendingPartSize bytes,
  // ahead of queued data; the sender hears when its first part and when all of it is out. False
  // (and the stream freed) while another one is still pending or the socket is closed.
  bool SetPendingStream(std::unique_ptr<TStream> Stream, const TGUID& FirstAddress, const TGUID& Sender,
                        const TGUID& SecondAddress, const TVsInfo& Info);
  bool HasPendingStream();
  // The thread takes no more data (it ends, or has sent its last batch).
  bool Closing();
  static constexpr std::int64_t PendingPartSize = 65536;

  // Set by the sender before the thread runs.
  TVsStreamSender* Owner = nullptr;
  int DataType = vsdtPicture;
  std::string Host;
  std::uint16_t Port = 0;
  TVsProtocolEx ConnectionKind = vspeTCP;
  bool Persistent = true;
  int RequestedPacketSize = 0;
  int CompressionKind = 0;
  int UDPPause = 0;
  bool GUIDOption = false;
  std::uint16_t PacketNumber = 65535;
  TVsInfo Info;

  int PacketSize() const { return packetSize_; }
  TVsSocket Socket() const { return socket_; }
  // The channel it serves (Info is written by QueueData on the sender's thread).
  int Channel();
  int FramesQueued();
  int QueuedEntries();
  // Named items (data type 8): queued so far, and how many of those have been sent.
  std::uint32_t ItemsQueued();
  std::uint32_t ItemsSent() const { return itemsSent_; }

protected:
  void Run() override;
  // Tells the sender the thread is gone (the thread frees itself afterwards).
  void DoTerminate() override;

private:
  struct Entry {
    TGUID first, sender, second;
    std::vector<std::uint8_t> data;
    TVsInfo info;
  };
  // Count bytes of Data from its position (all when negative).
  bool SendData(TStream& Data, std::int64_t Count, const TGUID& First, const TGUID& Sender, const TGUID& Second,
                TVsInfo& Info);
  bool SendEntry(Entry& E);
  // Sends the next part of the pending stream; false when the send failed.
  bool SendPendingPart();
  bool SendText(const std::string& Text);
  bool ReadProxyAnswer(int TimeOutMs);
  void Post(UINT Id);
  // A thread that is not persistent: true (and no data taken from now on) when nothing is left.
  bool CloseWhenIdle();

  std::mutex queueLock_;
  std::mutex sendLock_;
  std::deque<Entry> queue_;
  std::unique_ptr<TStream> pending_;
  Entry pendingIds_;             // GUIDs and description of the pending stream (no data)
  std::int64_t pendingOrigin_ = 0;  // its position when handed over
  bool pendingStart_ = true;     // its next part is the first
  bool closing_ = false;
  int framesQueued_ = 0;
  std::uint32_t itemsQueued_ = 0;
  std::atomic<std::uint32_t> itemsSent_{0};
  int packetSize_ = 0;
  TVsSockAddr address_;
  std::atomic<TVsSocket> socket_{0};  // 0 until connected, so data can be queued before; -1 once closed
};
