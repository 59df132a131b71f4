// The stream sender: turns the frames of a camera into a picture stream for one receiver. Each
// frame is sent whole (JPEG, wavelet, BMP, PNG or an automatic choice of JPEG and BMP) or as a
// frame of the regions that changed since the last one (send modes 1, 3, 5, 7, 9), coded against
// the sender's copy of what the receiver shows; key frames (the whole picture as one region)
// start every epoch. Payloads go to one send thread per data type and channel.
//
// Send modes: 0 JPEG, 1 JPEG regions, 2 wavelet, 3 wavelet regions, 4 BMP, 5 BMP regions,
// 6 PNG, 7 PNG regions, 8 automatic, 9 automatic regions; above 9 nothing is sent.
//
// The camera's draw stage calls SendImage for every frame on its own thread; settings are
// changed while no frame is being sent.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/codec/vs_motion.h"
#include "media/codec/vs_wavelet.h"
#include "media/core/vs_image_wrapper.h"
#include "media/core/vs_media_source.h"
#include "media/core/vs_runtime.h"
#include "media/sender/vs_stream_packets.h"

class TMemoryStream;
class TStream;
class TVsLocalReceiver;
class TVsSendStreamThread;

// The sender's state per (sender GUID, source index): its copies of the pictures and its coders.
class TVsImageInfo {
public:
  TVsImageInfo(const TGUID& Guid, int Index);
  ~TVsImageInfo();

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }
  bool NeedKeyFrame(std::uint32_t CountLimit, std::uint16_t Limit16, std::uint64_t Now);
  void ClearCounters();
  void CountFrame(std::uint32_t CountLimit, std::uint16_t Limit16);

  TGUID Guid;
  int Index;
  TVsMBitmap LastSize, Previous, Reconstruction, Scratch;
  int SentWidth = 0, SentHeight = 0;
  std::uint8_t Sequence = 0;
  std::int64_t LastKeyFrameSize = 0;
  bool ForcedKey = true;
  int LastFrameWidth = -1, LastFrameHeight = -1;
  std::uint32_t Counter = 0;
  std::uint16_t Counter16 = 0;
  std::uint64_t LastTick = 0;
  bool HasLastTick = false;
  TVsMotionDetector Detector;
  TVsImageWrapper Wrapper;
  TWavelet Wavelet;
  std::unique_ptr<TMemoryStream> RegionStream;
  std::unique_ptr<TMemoryStream> KeyFrameStream;

private:
  std::recursive_mutex lock_;
};

// A further source of the sender: its frames go out on index (item position + 1).
struct TVsSenderSource {
  TVsVideoSource* Source = nullptr;
  int Channel = 0;
  std::string GUIDFilter;  // empty: any frame GUID
};

// Rewrites an encoded picture: Stream holds the data; Size may be lowered to cut it.
using TVsEncodeEvent =
    std::function<void(TObject* Sender, TMemoryStream& Stream, int Encoding, int SourceIndex, std::int64_t& Size)>;
// A whole stream handed over with SendWholeStream has started (its first part is out) or has
// been sent completely. Size: the stream's size.
using TVsStreamEvent =
    std::function<void(TObject* Sender, int SenderId, const TGUID& SenderGuid, const TGUID& FirstAddress,
                       const TGUID& SecondAddress, TVsSocket Socket, std::int64_t Size, int Channel)>;
// One packet of a file stream has gone out; Info holds the file's position and size in it.
using TVsPacketSentEvent =
    std::function<void(TObject* Sender, int SenderId, const TGUID& SenderGuid, const TGUID& FirstAddress,
                       const TGUID& SecondAddress, TVsSocket Socket, const TVsInfo& Info, int DataType)>;
// A named item queued with QueueItem has been sent whole.
using TVsItemSentEvent =
    std::function<void(TObject* Sender, int SenderId, std::uint32_t Number, const std::string& Name, int Channel)>;

class TVsStreamSender : public TComponent, public TVsFrameReceiver {
public:
  explicit TVsStreamSender(TComponent* AOwner = nullptr);
  ~TVsStreamSender() override;

  // One frame of Source (the draw stage: a wrapper holding a copy of the frame, its camera,
  // channel 0, the frame's GUID). The wrapper's picture may come back smaller (resolution limit).
  void SendImage(TVsImageWrapper& Wrapper, TVsVideoSource* Source, std::uint16_t Channel,
                 const TGUID& FrameGuid) override;
  // A frame without a source: sent as the main source's on channel 0.
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override;
  // Hands one payload to the channel's thread (or to the local receiver); false when it was not
  // taken.
  bool SendStream(int Index, int Kind, std::uint32_t Time, TMemoryStream& Stream);
  // Hands a whole stream of the data type (the sender owns it from here on) to the channel's
  // thread, which sends it from its position in parts ahead of queued data and frees it when all
  // is out (OnStreamStarted, OnStreamSent). With local delivery the receiver gets it at once.
  // False when it was not taken (inactive, or the channel's thread still has one to send).
  bool SendWholeStream(int DataType, int Channel, std::unique_ptr<TStream> Stream, const TVsInfo& Info);

  // Connection.
  bool Active() const { return active_; }
  void SetActive(bool Value) { active_ = Value; }
  const std::string& Host() const { return host_; }
  void SetHost(const std::string& Value) { host_ = Value; }
  std::uint16_t Port() const { return port_; }
  void SetPort(std::uint16_t Value) { port_ = Value; }
  TVsProtocolEx ConnectionKind() const { return connectionKind_; }
  void SetConnectionKind(TVsProtocolEx Value) { connectionKind_ = Value; }
  bool GUIDOption() const { return guidOption_; }
  void SetGUIDOption(bool Value) { guidOption_ = Value; }
  int UDPPause() const { return udpPause_; }
  void SetUDPPause(int Value) { udpPause_ = Value; }
  bool ConnectTimeOutEnabled() const { return connectTimeOutEnabled_; }
  void SetConnectTimeOutEnabled(bool Value) { connectTimeOutEnabled_ = Value; }
  int ConnectTimeOut() const { return connectTimeOut_; }
  void SetConnectTimeOut(int Value) { connectTimeOut_ = Value; }
  bool ProxyEnabled() const { return proxyEnabled_; }
  void SetProxyEnabled(bool Value) { proxyEnabled_ = Value; }
  const std::string& ProxyHost() const { return proxyHost_; }
  void SetProxyHost(const std::string& Value) { proxyHost_ = Value; }
  std::uint16_t ProxyPort() const { return proxyPort_; }
  void SetProxyPort(std::uint16_t Value) { proxyPort_ = Value; }
  // Local delivery: streams go to the local receiver (in this process) instead of a connection.
  bool LocalDelivery() const { return localDelivery_; }
  void SetLocalDelivery(bool Value) { localDelivery_ = Value; }
  TVsLocalReceiver* LocalReceiver() const { return localReceiver_; }
  void SetLocalReceiver(TVsLocalReceiver* Value) { localReceiver_ = Value; }
  // Per data type (1, 2, 4, 8, 16).
  TVsSendParam SendParam(int DataType) const;
  void SetSendParam(int DataType, const TVsSendParam& Value);
  bool Persistent(int DataType) const;
  void SetPersistent(int DataType, bool Value);
  int CompressionKind(int DataType) const;
  void SetCompressionKind(int DataType, int Value);
  TStream* LogStream() const { return logStream_; }
  void SetLogStream(TStream* Value) { logStream_ = Value; }
  // Where notifications go (MessagingSystem key); the sender's own address by default.
  TVsTargetKey NotifyTarget() const { return notifyTarget_; }
  void SetNotifyTarget(TVsTargetKey Value) { notifyTarget_ = Value; }
  bool Statistics() const { return statistics_; }
  void SetStatistics(bool Value) { statistics_ = Value; }
  int SenderId() const { return senderId_; }
  void SetSenderId(int Value) { senderId_ = Value; }
  double SendRate();

  // Pictures.
  int SendSet() const { return sendSet_; }
  void SetSendSet(int Value) { sendSet_ = Value; }
  int SendMode() const { return sendMode_; }
  void SetSendMode(int Value) { sendMode_ = Value; }
  int Quality() const { return quality_; }
  void SetQuality(int Value) { quality_ = Value; }
  TVsVideoResolution Resolution() const { return resolution_; }
  void SetResolution(TVsVideoResolution Value) { resolution_ = Value; }
  TVsVideoSource* MainSource() const { return mainSource_; }
  void SetMainSource(TVsVideoSource* Value) { mainSource_ = Value; }
  int MainChannel() const { return mainChannel_; }
  void SetMainChannel(int Value) { mainChannel_ = Value; }
  const std::string& MainGUIDFilter() const { return mainGUIDFilter_; }
  void SetMainGUIDFilter(const std::string& Value) { mainGUIDFilter_ = Value; }
  std::vector<TVsSenderSource>& MoreSources() { return moreSources_; }
  // GUID texts ("" = none); a malformed text raises EGUIDConvertError and changes nothing.
  const std::string& SenderGUID() const { return senderGUIDText_; }
  void SetSenderGUID(const std::string& Value);
  const std::string& FirstAddressGUID() const { return firstGUIDText_; }
  void SetFirstAddressGUID(const std::string& Value);
  const std::string& SecondAddressGUID() const { return secondGUIDText_; }
  void SetSecondAddressGUID(const std::string& Value);
  bool Smoothing() const { return smoothing_; }
  void SetSmoothing(bool Value) { smoothing_ = Value; }
  // Region modes send the motion detector's difference picture instead of the regions.
  bool TestMode() const { return testMode_; }
  void SetTestMode(bool Value) { testMode_ = Value; }
  // Region frames allowed after a key frame (0: no limit); the 16-bit one also turns on
  // difference coding of the regions.
  std::uint32_t KeyFrameLimit() const { return keyFrameLimit_; }
  void SetKeyFrameLimit(std::uint32_t Value) { keyFrameLimit_ = Value; }
  std::uint16_t KeyFrameLimit16() const { return keyFrameLimit16_; }
  void SetKeyFrameLimit16(std::uint16_t Value) { keyFrameLimit16_ = Value; }
  // Settings given to the motion detectors of new image infos.
  TCustomVsMotionDetectorProperties& MotionSettings() { return motionSettings_; }

  TVsEncodeEvent OnEncode;
  TVsStreamEvent OnStreamStarted;
  TVsStreamEvent OnStreamSent;
  TVsPacketSentEvent OnPacketSent;  // data type 16
  TVsItemSentEvent OnItemSent;      // data type 8
  // Milliseconds, for the time fields and the key-frame pause; TickCount by default.
  std::function<std::uint64_t()> Clock;

  // Image infos.
  TVsImageInfo* FindImageInfo(const TGUID& Guid, int Index);
  TVsImageInfo* GetImageInfo(const TGUID& Guid, int Index);

  // Send threads per data type and channel.
  TVsSendStreamThread* GetSendThread(int DataType, int Channel, bool Create);
  // Queues a named item (data type 8) on the channel's thread; its number (counted from 1 per
  // sender) comes back with OnItemSent once the item has gone out. 0 when it was not taken.
  std::uint32_t QueueItem(int Channel, const std::string& Name, TMemoryStream& Stream);
  int WaitingItems();
  // The QueueData result (0 when there is no stream).
  int PrepareThread(TVsSendStreamThread* Thread, int DataType, const TGUID& First, const TGUID& Sender,
                    const TGUID& Second, TMemoryStream* Stream, const TVsInfo& Info);
  // A thread of the pair that takes no more data gives up its slot to a new one (which is returned).
  TVsSendStreamThread* ReplaceClosingThread(TVsSendStreamThread* Thread, int DataType, int Channel);
  // The thread of the pair (type, channel) has taken a batch (Ending false) or ends.
  void ThreadReport(TVsSendStreamThread* Thread, bool Ending);
  std::uint16_t StoredPacketNumber(int DataType, int Channel);
  // Stops every send thread and waits until they have let go of the sender.
  void StopThreads();
  void CountSentFrames(int Frames);

  // Encoding of one picture: data written to Out (through OnEncode when set); returns the
  // encoding number 1 JPEG, 2 wavelet, 3 BMP, 4 PNG (0 when nothing could be encoded).
  int EncodePicture(TVsImageInfo& Info, TVsMCustomBitmap& Picture, int Encoding, int SourceIndex,
                    TMemoryStream& Out);

private:
  std::uint64_t Now() { return Clock ? Clock() : TickCount(); }
  std::uint32_t TimeField(std::uint64_t Now);
  std::uint32_t IntervalField(std::uint64_t Now);
  void SendWholePicture(TVsImageInfo& Info, TVsMCustomBitmap& Picture, int SourceIndex, int Encoding);
  void SendRegions(TVsImageInfo& Info, TVsMCustomBitmap& Picture, int SourceIndex);
  bool WriteRegionRecord(TVsImageInfo& Info, TVsMCustomBitmap& Frame, const TRect& R, TMemoryStream& Out,
                         int SourceIndex, bool Difference);
  int ChooseAutomatic(TVsImageInfo& Info, TVsMCustomBitmap& Picture);
  void LimitResolution(TVsImageInfo& Info, TVsMCustomBitmap& Picture);
  // The stream's three GUIDs: the sender's; the first address's when set, else the second's.
  void StreamGUIDs(TGUID& First, TGUID& Second) const;
  // Local delivery of one stream: true when the receiver took it.
  bool DeliverLocally(int DataType, int Channel, const TVsInfo& Info, TStream& Stream, const std::string& ItemName);

  bool active_ = false;
  std::string host_;
  std::uint16_t port_ = 0;
  TVsProtocolEx connectionKind_ = vspeTCP;
  bool guidOption_ = false;
  int udpPause_ = 0;
  bool connectTimeOutEnabled_ = true;
  int connectTimeOut_ = 5000;
  bool proxyEnabled_ = false;
  std::string proxyHost_;
  std::uint16_t proxyPort_ = 0;
  bool localDelivery_ = false;
  TVsLocalReceiver* localReceiver_ = nullptr;
  TVsSendParam params_[5];
  bool persistent_[5] = {true, true, true, true, true};
  int compression_[5] = {};
  TStream* logStream_ = nullptr;
  TVsTargetKey notifyTarget_;
  bool statistics_ = false;
  int senderId_ = 0;

  int sendSet_ = 1;
  int sendMode_ = 0;
  int quality_ = 75;
  TVsVideoResolution resolution_ = vsDefault;
  TVsVideoSource* mainSource_ = nullptr;
  int mainChannel_ = 0;
  std::string mainGUIDFilter_;
  std::vector<TVsSenderSource> moreSources_;
  std::string senderGUIDText_, firstGUIDText_, secondGUIDText_;
  TGUID senderGUID_, firstGUID_, secondGUID_;
  bool smoothing_ = false;
  bool testMode_ = false;
  std::uint32_t keyFrameLimit_ = 0;
  std::uint16_t keyFrameLimit16_ = 0;
  TCustomVsMotionDetectorProperties motionSettings_;

  std::mutex encodeLock_;
  TVsImageWrapper frameWrapper_;
  bool busy_ = false;
  bool waveletBusy_ = false;
  bool started_ = false;
  std::uint64_t startTick_ = 0, lastTick_ = 0;
  std::mutex infoLock_;
  std::vector<std::unique_ptr<TVsImageInfo>> infos_;

  std::mutex threadLock_;
  std::map<std::pair<int, int>, TVsSendStreamThread*> threads_;
  std::vector<TVsSendStreamThread*> leaving_;  // replaced, still ending: waited for like the others
  std::map<std::pair<int, int>, std::uint16_t> packetNumbers_;
  TVsRateMeter rateMeter_;

  // Items queued and not yet reported: the thread carrying each and its place in that thread's
  // count of queued items.
  struct WaitingItem {
    TVsSendStreamThread* thread;
    std::uint32_t ticket, number;
    std::string name;
    int channel;
  };
  void ReportItems(TVsSendStreamThread* Thread, bool Ending);
  std::mutex itemLock_;
  std::vector<WaitingItem> waitingItems_;
  std::uint32_t itemNumber_ = 0;
};
