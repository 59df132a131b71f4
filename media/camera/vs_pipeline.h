// The frame pipeline of a camera: three worker threads.
//   TVsGetData     takes the bytes a grab thread received (or one raw picture) and hands them on
//                  in batches (a grab thread's chunk that finds it idle goes on at once);
//   TVsDecodeImage accumulates the bytes, cuts out the newest complete JPEG, optionally checks it,
//                  paces decoding to the frame rate and hands it to a decoder; older pictures of
//                  the batch are dropped. Its decoders (vs_decoders.h) decode several pictures at
//                  once when they come faster than one thread decodes them, and deliver them in
//                  the order they were cut. A picture the grab thread cut while this stage is
//                  idle, due at the frame rate, goes to a free decoder from the grab thread;
//   TVsDrawImage   queues decoded pictures (and those pushed by local sources) and hands each to
//                  smoothing, rotation, motion analysis, OnGetImage, the MJPEG file, the views,
//                  the receivers and the recorders, on its own thread; while it is idle and only
//                  views take the frames, a decoder draws its frame itself in its turn.
// Pictures are dropped, never queued without bound: a batch that holds a complete picture
// replaces whatever waited for the decode stage, the decode stage takes one picture of what
// accumulated, the draw stage keeps at most 51 frames per source (1 with Latency 0; fewer when
// the frames are large: about 128 MB of pixels per source), and a view takes a frame only when
// it has painted the previous one. Pictures travel without copies: the HTTP grab thread receives
// into a buffer that goes on whole once it holds a complete picture, the decode stage hands its
// byte buffer with the cut picture to the decoder and keeps one of the decoder's for what follows,
// decoded pixel buffers are handed to the draw stage and it returns a drawn one for reuse.
//
// Buffers keep their room from pass to pass, but not the room one huge picture took: byte
// buffers shrink to what the recent passes needed, pixel buffers with the next smaller frame. A
// picture that only views take, each drawing it smaller, is decoded shrunk by the largest DCT
// scale (1/2 .. 1/8) that still covers the largest of them (of those seen, when one is). A JPEG
// picture that nobody would see (every view off the screen, no other consumer) is cut out but left
// undecoded; the first one after a view comes on the screen is decoded again.
//
// Locks, outer to inner: a stage's own lock, its input lock, the next stage's input lock; the
// draw lock is held while frames are delivered, and the source's list lock inside it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/camera/vs_decoders.h"
#include "media/core/vs_image_list.h"
#include "media/core/vs_image_wrapper.h"
#include "media/core/vs_jpeg_check.h"
#include "media/core/vs_media_source.h"
#include "media/core/vs_threads.h"
#include "media/core/vs_uncleared.h"
#include "platform/base/streams.h"

using TVsCamGetImageEvent = std::function<void(TObject* Sender, TVsMBitmap& Img)>;

// Memory a pipeline holds for its work (buffers' room, used or not), in bytes.
struct TVsPipelineMemory {
  std::size_t Bytes = 0;   // received and cut-out JPEG bytes
  std::size_t Pixels = 0;  // decoded pictures: the decode target, queued, spare and kept frames
};

// Room of byte buffers that swap and refill pass after pass: the most a window of passes used is
// what the buffers may keep (twice that and 1 MiB more); beyond it they are made anew.
class TVsRoomKeeper {
public:
  // After a pass that needed Used bytes; true when the window ended and buffers are to be trimmed.
  bool Passed(std::size_t Used);
  // Trims Buffer to the window's need when it holds more room than allowed.
  template <class Bytes>
  void Trim(Bytes& Buffer) const {
    if (!TooRoomy(Buffer.capacity())) return;
    Bytes fresh;
    fresh.reserve(std::max(peak_, Buffer.size()));
    fresh.assign(Buffer.begin(), Buffer.end());
    Buffer.swap(fresh);
  }
  bool TooRoomy(std::size_t Capacity) const;

private:
  std::size_t peak_ = 0, windowPeak_ = 0;
  int passes_ = 0;
};

// Common ground of the three stages: a wake event, a stop event that cuts sleeps short, and the
// busy flag that holds the loop while buffers are cleared.
class TVsPipelineStage : public TVsBaseThread {
public:
  TVsPipelineStage();
  void Stop() override;
  void Abort() override;
  virtual void Clear() = 0;

protected:
  // False when the stage was stopped meanwhile.
  bool SleepUnlessStopped(std::uint32_t Milliseconds);
  bool WaitForWork(std::uint32_t Timeout);
  TEvent stopEvent_{true, false};
  std::atomic<bool> busy_{false};
};

class TVsDrawImage : public TVsPipelineStage {
public:
  // Drawn frames' buffers kept for the decoders: one per decoder at work, and one drawn meanwhile.
  static constexpr int kSpareFrames = 5;

  // Source: whose views, receivers and recorders get the frames (the Sender of the events).
  TVsDrawImage(TVsVideoSource* Source, const TGUID& Guid);
  ~TVsDrawImage() override;

  // Any thread. An empty bitmap is ignored.
  void AddFrame(const TVsMCustomBitmap& Bitmap);
  // The same, taking Bitmap's pixels instead of copying them; Bitmap gets back a buffer to
  // reuse (a frame that was replaced or already drawn), or is left empty. With DrawHere, while
  // the draw thread is idle and only views take the frames, the frame is drawn on the calling
  // thread (no wake-up of the draw thread, no replay pacing: it is a live frame).
  void AddFrameTaking(TVsMCustomBitmap& Bitmap, bool DrawHere = false);
  // Off closes the file (it stays); on creates it anew when it is not open.
  void SetToFile(const std::string& FileName, bool On);
  void SetOnGetImage(TVsCamGetImageEvent Handler);
  void SetOnGetRegions(TVsGetRegionsEvent Handler);
  void SetMotionDetection(TVsMotionAnalysis* Detector);
  void SetSmoothImage(bool On) { smooth_ = On; }
  void SetRotation(TVsRotation Value) { rotation_ = Value; }
  // ms of recorded time replayed; 0 keeps one frame per source.
  void SetLatency(int Value) { latency_ = Value; }
  int Latency() const { return latency_; }
  bool HasGetImageHandler() const;
  // Frames queued for a source whose pictures have Bytes of pixels each (the Depth of the queue).
  int QueueDepth(std::size_t Bytes) const;
  // A copy of the last frame added; false before the first.
  bool CopyLastFrame(TVsMCustomBitmap& Out) const;
  std::uint32_t LastFrameTime() const;
  void Clear() override;
  // Frames handed to the consumers so far.
  std::uint64_t Delivered() const { return delivered_; }
  TVsRotation Rotation() const { return rotation_; }
  // A consumer besides the views takes the frames as they come (OnGetImage, motion analysis,
  // the MJPEG file, receivers or recorders): frames are decoded at their full size.
  bool NeedsWholeFrames() const;
  // Someone takes the frames now: a consumer besides the views, or a view that is seen (with
  // smoothing any view, since an average over a gap would show an old picture in the new one).
  // Pictures that stand alone (JPEG) are left undecoded while nobody wants them.
  bool FramesWanted() const;
  // A picture came but was left undecoded: the last frame's time still tells when the first came.
  void NoteFrameLeftUndecoded();
  // Pixel memory of the queued, kept and spare frames.
  std::size_t HeldPixelBytes() const;

protected:
  void Run() override;

private:
  void Pass();
  void Store(const TVsMCustomBitmap* Copy, TVsMCustomBitmap* Take, bool DrawHere);
  // True when the queued frames were drawn on the calling thread.
  bool DrawOnCallingThread();
  // Paced: a burst of queued frames replays at about twice its recorded speed.
  void DrawQueued(bool Paced);
  void DrawOne(TVsImageItem& Frame, bool Paced);
  std::uint32_t StageTime() const { return TickCount() - startTick_; }

  TVsVideoSource* source_;
  TGUID guid_;
  mutable TVsImageList input_;
  TVsImageList queue_;
  mutable std::mutex inputLock_;
  mutable TVsCriticalSection stageLock_, fileLock_, drawLock_;
  mutable std::mutex settingsLock_;
  TVsCamGetImageEvent onGetImage_;
  TVsGetRegionsEvent onGetRegions_;
  TVsMotionAnalysis* motion_ = nullptr;
  std::atomic<bool> smooth_{false};
  std::atomic<TVsRotation> rotation_{vsrNone};
  std::atomic<int> latency_{1000};
  std::unique_ptr<TFileStream> file_;
  std::string fileName_;
  bool toFile_ = false;
  std::uint32_t startTick_;
  std::uint32_t lastAddTick_ = 0;
  bool added_ = false;
  std::uint32_t lastDrawTick_ = 0;
  mutable std::mutex lastFrameLock_;
  // Made at the first frame (its frame time tells when); holds the newest frame drawn.
  std::unique_ptr<TVsMBitmap> lastFrame_;
  // The newest frame of the batch being drawn while no consumer changes it; its pixels move to
  // lastFrame_ when the batch is done.
  const TVsImageItem* drawing_ = nullptr;
  std::unique_ptr<TVsImageWrapper> smoothWrapper_, senderWrapper_;
  // Drawn frames' pixel buffers waiting to be decoded into again.
  mutable std::mutex spareLock_;
  TVsMBitmap spares_[kSpareFrames];
  std::atomic<std::uint64_t> delivered_{0};
};

class TVsDecodeImage : public TVsPipelineStage {
public:
  TVsDecodeImage(TVsVideoSource* Source, const TGUID& Guid);
  ~TVsDecodeImage() override;

  // JPEG bytes are appended; a raw picture replaces what waits.
  void PutData(const std::uint8_t* Data, std::size_t Count, int Bits, int Width, int Height, bool Raw);
  // JPEG bytes whose first Consumed end with a complete picture, taken instead of copied: they
  // replace what waits, and Bytes gets back a buffer holding what followed them.
  void PutReceived(TVsByteBuffer& Bytes, std::size_t Consumed);
  // The caller's thread, while nothing waits for the get-data stage: the complete picture Cut
  // names in Bytes goes straight to a decoder when this stage is idle with nothing waiting, a
  // decoder is free and the frame rate lets it be decoded now; Bytes then gets back a buffer
  // holding what followed the picture. False, and Bytes untouched, when it is to be put as
  // PutReceived does. The first picture of a stream always goes through this stage.
  bool DecodeReceivedDirectly(TVsByteBuffer& Bytes, const TVsJpegCut& Cut);
  void SetFrameRate(double Rate);
  TVsDrawImage& Draw() { return *draw_; }
  TVsDecoderPool& Decoders() { return *decoders_; }
  void Stop() override;
  std::atomic<TVsJpegIntegrity> JpegIntegrity{vsjiNone};
  // Pictures that could not be decoded since the HTTP grab thread last took the count.
  std::atomic<std::uint32_t> DecodeErrors{0};
  // The first picture of the current stream has been reported.
  std::atomic<bool> StreamStarted{false};
  // Main thread, at the first picture of a stream (through Synchronize).
  std::function<void()> OnStreamStart;
  // Pictures decoded and delivered so far.
  std::uint64_t Decoded() const { return decoded_; }
  // JPEG pictures left undecoded because nobody wanted them (FramesWanted), on any road.
  std::uint64_t LeftUndecoded() const { return leftUndecoded_; }
  // A road that decodes elsewhere (FFmpeg) left one undecoded.
  void CountLeftUndecoded();
  void Clear() override;
  TVsPipelineMemory HeldMemory();
  // The size a Width x Height picture must still cover for the views that take it (turned as
  // they see it); 0 x 0 when the whole picture is needed (another consumer takes it too).
  TSize ViewsNeed(int Width, int Height) const;

protected:
  void Run() override;

private:
  void TakeInput();
  void DecodeAccumulated();
  // True when the picture in Bytes went to a decoder: Bytes then holds what followed Consumed.
  bool DecodeFrame(TVsByteBuffer& Bytes, std::size_t Start, std::size_t Length, std::size_t Consumed);
  bool DecodeReceivedLocked(TVsByteBuffer& Bytes, const TVsJpegCut& Cut);
  void DecodeRaw();
  bool HasConsumers() const;
  // Milliseconds until the next picture is due at the frame rate, taken at Now; 0 when it may be
  // decoded now (the first one, or less than 10 ms to go).
  std::uint32_t DueIn(std::uint32_t Now) const;
  // A picture went to a decoder at Now: the next one is due a frame interval later.
  void NoteDecodeTick(std::uint32_t Now);
  // 1, or the DCT shrink the picture may be decoded with for the views that take it.
  int ScaleForViews(const std::uint8_t* Jpeg, std::size_t Length) const;
  void TrimRoom();

  TVsVideoSource* source_;
  std::unique_ptr<TVsDrawImage> draw_;
  mutable std::mutex inputLock_;
  mutable TVsCriticalSection stageLock_;
  TVsByteBuffer input_, accumulated_;
  TVsRoomKeeper room_;
  // The input starts with a complete picture: what accumulated before it is stale.
  bool inputFresh_ = false;
  bool inputRaw_ = false, raw_ = false;
  int rawBits_ = 0, rawWidth_ = 0, rawHeight_ = 0;
  int inBits_ = 0, inWidth_ = 0, inHeight_ = 0;
  std::atomic<double> frameRate_{25.0};
  std::uint32_t lastDecodeTick_ = 0;
  bool decodedOnce_ = false;
  // The buffer raw pictures are loaded into before they are handed to the draw stage.
  TVsMBitmap frame_;
  std::atomic<std::uint64_t> decoded_{0};
  std::atomic<std::uint64_t> leftUndecoded_{0};
  std::unique_ptr<TVsDecoderPool> decoders_;
};

class TVsGetData : public TVsPipelineStage {
public:
  // Makes the decode stage, which makes the draw stage; all three suspended until Start.
  TVsGetData(TVsVideoSource* Source, const TGUID& Guid);
  ~TVsGetData() override;

  // Resumes the three stages (get-data, decode, draw) once.
  void StartStages();
  bool StagesStarted() const { return started_; }
  // Grab thread: one received chunk.
  void AppendBytes(const std::uint8_t* Data, std::size_t Count);
  // Grab thread: the chunk of the first Count bytes of Buffer, which the grab thread reads into
  // again next. While the get-data thread is idle (started, nothing waiting for it) the chunk is
  // handed to the decode stage on the calling thread and Buffer is kept. Otherwise, while nothing
  // else waits for the get-data thread the buffer itself is taken and Buffer gets an empty one of
  // the same kind back, so received bytes are not copied; else they are appended as AppendBytes
  // does.
  void AppendReceived(TVsByteBuffer& Buffer, std::size_t Count);
  // Grab thread: Stream holds the bytes received so far, the last ones from Fresh on. Once they
  // end a picture, the bytes up to the newest complete one go on in Stream's own buffer (to the
  // decode stage while this thread is idle, else copied behind what waits for it) and Stream is
  // left with what followed them, in a buffer given back; until then they stay in Stream, so the
  // grab thread receives straight into the buffer the decoder reads. Bytes that never end a
  // picture are dropped at VS_MAX_ACCUMULATED.
  void TakeReceived(TVsByteBuffer& Stream, std::size_t Fresh);
  // One raw picture (rows bottom-up) replacing whatever waits.
  void PutRawFrame(const std::uint8_t* Data, std::size_t Count, int Height, int Width, int Bits);
  TVsDecodeImage& Decode() { return *decode_; }
  TVsDrawImage& Draw() { return decode_->Draw(); }
  // Empties every buffer and queue of the three stages (main thread safe).
  void Clear() override;
  // The memory the three stages hold (main thread safe).
  TVsPipelineMemory HeldMemory() const;

protected:
  void Run() override;

private:
  // Hand hands received bytes to the decode stage at once when this stage is idle; false when
  // it is not (Hand was not called).
  bool HandOnDirectly(const std::function<void()>& Hand);

  std::unique_ptr<TVsDecodeImage> decode_;
  mutable std::mutex inputLock_;
  mutable TVsCriticalSection stageLock_;
  TVsByteBuffer input_, work_;
  TVsRoomKeeper room_;
  bool raw_ = false;
  int bits_ = 0, width_ = 0, height_ = 0;
  std::atomic<bool> started_{false};
};
