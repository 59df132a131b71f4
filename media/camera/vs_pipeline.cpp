#include "media/camera/vs_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/core/vs_runtime.h"
#include "platform/graphics/jpeg.h"

namespace {

// Pixels the draw stage keeps queued per source at most (the frame count limit applies too).
constexpr std::size_t kQueuedPixelBytes = 128u * 1024 * 1024;

// Passes over which byte buffers' need is measured before they are trimmed, and the room they
// may keep beyond twice that need.
constexpr int kRoomWindow = 32;
constexpr std::size_t kKeptRoom = 1024 * 1024;

// ms per picture at Rate, rounded (halves to even).
std::uint32_t IntervalOf(double Rate) {
  return static_cast<std::uint32_t>(std::nearbyint(1000.0 / std::max(Rate, 0.0001)));
}

}  // namespace

// ---- buffer room

bool TVsRoomKeeper::Passed(std::size_t Used) {
  windowPeak_ = std::max(windowPeak_, Used);
  if (++passes_ < kRoomWindow) return false;
  peak_ = windowPeak_;
  windowPeak_ = 0;
  passes_ = 0;
  return true;
}

bool TVsRoomKeeper::TooRoomy(std::size_t Capacity) const { return Capacity > 2 * peak_ + kKeptRoom; }

// ---- common ground

TVsPipelineStage::TVsPipelineStage() : TVsBaseThread(true) { CreateWakeEvent(); }

void TVsPipelineStage::Stop() {
  TVsBaseThread::Stop();
  stopEvent_.SetEvent();
  WakeEvent()->SetEvent();
}

void TVsPipelineStage::Abort() {
  Clear();
  Stop();
}

bool TVsPipelineStage::SleepUnlessStopped(std::uint32_t Milliseconds) {
  return stopEvent_.WaitFor(Milliseconds) != TWaitResult::wrSignaled && !Terminated();
}

bool TVsPipelineStage::WaitForWork(std::uint32_t Timeout) {
  for (;;) {
    const TWaitResult r = WakeEvent()->WaitFor(Timeout);
    if (Terminated()) return false;
    if (r != TWaitResult::wrSignaled && r != TWaitResult::wrTimeout) return false;
    if (!busy_) return true;
    SleepUnlessStopped(50);
  }
}

// ---- draw stage

TVsDrawImage::TVsDrawImage(TVsVideoSource* Source, const TGUID& Guid)
    : source_(Source), guid_(Guid), startTick_(TickCount()) {}

TVsDrawImage::~TVsDrawImage() {
  std::lock_guard<std::mutex> guard(inputLock_);
  input_.Purge(0, 0);
}

void TVsDrawImage::SetOnGetImage(TVsCamGetImageEvent Handler) {
  std::lock_guard<std::mutex> guard(settingsLock_);
  onGetImage_ = std::move(Handler);
}

void TVsDrawImage::SetOnGetRegions(TVsGetRegionsEvent Handler) {
  std::lock_guard<std::mutex> guard(settingsLock_);
  onGetRegions_ = std::move(Handler);
}

void TVsDrawImage::SetMotionDetection(TVsMotionAnalysis* Detector) {
  std::lock_guard<std::mutex> guard(settingsLock_);
  motion_ = Detector;
}

bool TVsDrawImage::HasGetImageHandler() const {
  std::lock_guard<std::mutex> guard(settingsLock_);
  return static_cast<bool>(onGetImage_);
}

bool TVsDrawImage::CopyLastFrame(TVsMCustomBitmap& Out) const {
  // The newest frame still queued, else the copy the draw thread took of the newest it drew.
  std::lock_guard<std::mutex> guard(inputLock_);
  input_.Lock();
  const int count = input_.Count();
  if (count > 0) Out.CopyFrom(input_.Item(count - 1).Picture);
  input_.Unlock();
  if (count > 0) return true;
  std::lock_guard<std::mutex> last(lastFrameLock_);
  if (drawing_ != nullptr) {
    Out.CopyFrom(drawing_->Picture);
    return true;
  }
  if (!lastFrame_) return false;
  Out.CopyFrom(*lastFrame_);
  return true;
}

int TVsDrawImage::QueueDepth(std::size_t Bytes) const {
  if (latency_ <= 0) return 1;
  // Depth n holds n + 1 frames.
  const std::size_t fit = Bytes == 0 ? 51 : kQueuedPixelBytes / Bytes;
  return static_cast<int>(std::clamp<std::size_t>(fit, 2, 51) - 1);
}

bool TVsDrawImage::NeedsWholeFrames() const {
  {
    std::lock_guard<std::mutex> guard(settingsLock_);
    if (onGetImage_ || (motion_ != nullptr && onGetRegions_)) return true;
  }
  {
    TVsLockGuard guard(fileLock_);
    if (file_) return true;
  }
  return !source_->Receivers().empty() || source_->HasRecorders();
}

bool TVsDrawImage::FramesWanted() const {
  if (NeedsWholeFrames()) return true;
  return smooth_ ? source_->HasViewsOrReceivers() : source_->AnyViewSeen();
}

void TVsDrawImage::NoteFrameLeftUndecoded() {
  std::lock_guard<std::mutex> last(lastFrameLock_);
  if (!lastFrame_) lastFrame_ = std::make_unique<TVsMBitmap>();
}

std::size_t TVsDrawImage::HeldPixelBytes() const {
  std::size_t bytes = 0;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    input_.Lock();
    for (int i = 0; i < input_.Count(); ++i) bytes += input_.Item(i).Picture.AllocatedBytes();
    input_.Unlock();
  }
  {
    TVsLockGuard stage(stageLock_);
    if (smoothWrapper_) bytes += smoothWrapper_->GetBitmap().AllocatedBytes();
    // Pixels it shares with a frame are counted with that frame.
    if (senderWrapper_ && !senderWrapper_->GetBitmap().PixelsHeldElsewhere())
      bytes += senderWrapper_->GetBitmap().AllocatedBytes();
  }
  {
    std::lock_guard<std::mutex> last(lastFrameLock_);
    if (lastFrame_) bytes += lastFrame_->AllocatedBytes();
  }
  std::lock_guard<std::mutex> guard(spareLock_);
  for (const TVsMBitmap& spare : spares_) bytes += spare.AllocatedBytes();
  return bytes;
}

std::uint32_t TVsDrawImage::LastFrameTime() const {
  std::lock_guard<std::mutex> guard(lastFrameLock_);
  return lastFrame_ ? lastFrame_->FrameTime() : 0;
}

void TVsDrawImage::AddFrame(const TVsMCustomBitmap& Bitmap) {
  if (Bitmap.IsEmpty() || Terminated()) return;
  Store(&Bitmap, nullptr, false);
}

void TVsDrawImage::AddFrameTaking(TVsMCustomBitmap& Bitmap, bool DrawHere) {
  if (Bitmap.IsEmpty() || Terminated()) return;
  Store(nullptr, &Bitmap, DrawHere);
  if (!Bitmap.IsEmpty()) return;
  std::lock_guard<std::mutex> guard(spareLock_);
  // A buffer that a view or sender still holds would be given up at the next decode (held
  // memory is never written): one that nobody holds goes first.
  TVsMBitmap* back = nullptr;
  for (TVsMBitmap& spare : spares_) {
    if (spare.IsEmpty()) continue;
    if (!spare.PixelsHeldElsewhere()) {
      back = &spare;
      break;
    }
    if (back == nullptr) back = &spare;
  }
  if (back != nullptr) Bitmap.SwapPixels(*back);
}

void TVsDrawImage::Store(const TVsMCustomBitmap* Copy, TVsMCustomBitmap* Take, bool DrawHere) {
  const TVsMCustomBitmap& picture = Copy != nullptr ? *Copy : *Take;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    {
      // Its frame time tells when the first frame came; the draw thread copies the pictures.
      std::lock_guard<std::mutex> last(lastFrameLock_);
      if (!lastFrame_) lastFrame_ = std::make_unique<TVsMBitmap>();
    }
    const std::uint32_t now = StageTime();
    // A gap of 0 marks a pause (more than a second) and starts the window of frames drawn; a
    // frame added within the same millisecond as the one before is no pause and counts 1 ms.
    std::uint32_t gap = added_ ? std::max<std::uint32_t>(now - lastAddTick_, 1) : 0;
    if (gap > 1000) gap = 0;
    added_ = true;
    lastAddTick_ = now;
    TVsQueueHeader header;
    header.Sender = guid_;
    const int depth = QueueDepth(picture.GetDataSize());
    if (Take != nullptr)
      input_.StoreTaking(header, 0, false, depth, gap, now, 0, *Take);
    else
      input_.Store(header, 0, false, depth, gap, now, 0, *Copy);
  }
  if (DrawHere && DrawOnCallingThread()) return;
  WakeEvent()->SetEvent();
}

bool TVsDrawImage::DrawOnCallingThread() {
  // Only the views take the frames: nothing slow or foreign runs on the caller's thread.
  if (busy_ || Terminated() || NeedsWholeFrames() || !stageLock_.TryLock()) return false;
  const bool drawn = drawLock_.TryLock();
  if (drawn) {
    // The draw thread is between passes: what it would take next is taken here, frames queued
    // before this one included, so the order holds.
    DrawQueued(false);
    drawLock_.Release();
  }
  stageLock_.Release();
  return drawn;
}

void TVsDrawImage::SetToFile(const std::string& FileName, bool On) {
  TVsLockGuard guard(fileLock_);
  fileName_ = FileName;
  toFile_ = On;
  if (!On)
    file_.reset();
  else if (!file_)
    file_ = std::make_unique<TFileStream>(FileName, fmCreate);
}

void TVsDrawImage::Run() {
  NameThreadForDebugging();
  while (WaitForWork(INFINITE)) Pass();
}

void TVsDrawImage::Pass() {
  TVsLockGuard stage(stageLock_);
  TVsLockGuard draw(drawLock_);
  DrawQueued(true);
}

void TVsDrawImage::DrawQueued(bool Paced) {
  std::vector<std::unique_ptr<TVsImageItem>> frames;
  std::size_t newestBytes = 0;
  {
    std::unique_lock<std::mutex> input(inputLock_);
    input_.TakeAll(frames);
    if (frames.empty()) return;
    newestBytes = frames.back()->Picture.GetDataSize();
    // The newest frame as it was added stays the last frame; handed over under the input lock so
    // that CopyLastFrame always finds it. When a consumer may turn or draw on the frames it is
    // copied now, else its pixels move over once the batch is drawn.
    std::lock_guard<std::mutex> last(lastFrameLock_);
    input.unlock();
    if (!lastFrame_) lastFrame_ = std::make_unique<TVsMBitmap>();
    bool changing;
    {
      std::lock_guard<std::mutex> settings(settingsLock_);
      changing = rotation_ != vsrNone || onGetImage_ || (motion_ != nullptr && onGetRegions_);
    }
    if (changing) {
      lastFrame_->CopyFrom(frames.back()->Picture);
    } else {
      drawing_ = frames.back().get();
      // Its pixels move into the block that views hold them by now, under the lock: a view
      // taking them later changes nothing that CopyLastFrame reads.
      drawing_->Picture.SharePixels();
    }
  }
  // Recorded time replayed: walking back from the newest, frames are drawn while their gaps add
  // up to no more than Latency; a gap of 0 (a pause) starts the window.
  std::size_t first = 0;
  const int latency = latency_;
  if (latency > 0) {
    std::int64_t sum = 0;
    first = frames.size() - 1;
    while (first > 0) {
      const std::uint32_t gap = frames[first]->Interval;
      if (gap == 0) break;
      sum += gap;
      if (sum > latency) break;
      --first;
    }
  } else {
    first = frames.size() - 1;
  }
  for (std::size_t i = first; i < frames.size() && !Terminated(); ++i) DrawOne(*frames[i], Paced);
  {
    std::lock_guard<std::mutex> last(lastFrameLock_);
    if (drawing_ != nullptr) {
      lastFrame_->SwapPixels(frames.back()->Picture);
      drawing_ = nullptr;
    }
  }
  // Drawn buffers go back to the decode stage.
  std::lock_guard<std::mutex> guard(spareLock_);
  std::size_t next = frames.size();
  for (TVsMBitmap& spare : spares_) {
    if (!spare.IsEmpty()) continue;
    while (next > 0 && frames[next - 1]->Picture.IsEmpty()) --next;
    if (next == 0) break;
    spare.SwapPixels(frames[--next]->Picture);
  }
  // The decode stage takes the first spare that holds pixels, so a later one may keep the room of
  // a huge frame long after the stream went back to small ones: such a spare lets it go.
  const std::size_t keep = 2 * newestBytes + 4u * 1024 * 1024;
  for (TVsMBitmap& spare : spares_)
    if (!spare.IsEmpty() && spare.AllocatedBytes() > keep) spare.SetSize(0, 0);
}

void TVsDrawImage::DrawOne(TVsImageItem& Frame, bool Paced) {
  TVsCamGetImageEvent onGetImage;
  TVsGetRegionsEvent onGetRegions;
  TVsMotionAnalysis* motion;
  {
    std::lock_guard<std::mutex> guard(settingsLock_);
    onGetImage = onGetImage_;
    onGetRegions = onGetRegions_;
    motion = motion_;
  }
  const TVsRotation rotation = rotation_;
  if (&Frame == drawing_ && (rotation != vsrNone || onGetImage || (motion != nullptr && onGetRegions))) {
    // A consumer came that changes the frame: the last frame is copied before.
    std::lock_guard<std::mutex> last(lastFrameLock_);
    lastFrame_->CopyFrom(Frame.Picture);
    drawing_ = nullptr;
  }
  TVsMBitmap* bitmap = &Frame.Picture;
  if (smooth_) {
    if (!smoothWrapper_) {
      smoothWrapper_ = std::make_unique<TVsImageWrapper>();
      smoothWrapper_->GetBitmap().SetSmoothImage(true);
    }
    smoothWrapper_->GetBitmap().CopyFrom(*bitmap);
    bitmap = &smoothWrapper_->GetBitmap();
  }
  RotatePixelBuffer(*bitmap, rotation);
  if (motion != nullptr && onGetRegions) {
    VsSwallow("motion analysis of a camera frame", [&] {
      motion->AnalyzeFrame(*bitmap);
      onGetRegions(source_, *bitmap, *motion);
    });
  }
  if (onGetImage) VsSwallow("OnGetImage of a camera", [&] { onGetImage(source_, *bitmap); });
  {
    TVsLockGuard guard(fileLock_);
    if (file_) VsSwallow("writing the camera's MJPEG file", [&] { WriteMJPEGFrame(*file_, *bitmap); });
  }
  // A burst of queued frames replays at about twice its recorded speed; a live stream (one frame
  // per pass) is not held back.
  const std::uint32_t now = TickCount();
  const std::uint32_t gap = Frame.Interval, half = gap / 2, since = now - lastDrawTick_;
  if (Paced && latency_ > 0 && since < gap && half > since && half - since > 10) SleepUnlessStopped(half - since);
  lastDrawTick_ = now;

  source_->ForEachView([&](TVsSourceView& view) {
    VsSwallow("a camera view taking a frame", [&] { view.ReceiveFrame(*bitmap); });
  });
  TVsImageWrapper* image = nullptr;
  source_->ForEachReceiver([&](TVsFrameReceiver& receiver) {
    if (image == nullptr) {
      if (smooth_ && smoothWrapper_) {
        image = smoothWrapper_.get();
      } else {
        if (!senderWrapper_) senderWrapper_ = std::make_unique<TVsImageWrapper>();
        // Held, not copied: a receiver that changes the picture writes into a copy of its own.
        senderWrapper_->GetBitmap().ShareFrom(*bitmap);
        image = senderWrapper_.get();
      }
    }
    VsSwallow("a frame receiver of a camera", [&] { receiver.SendImage(*image, source_, 0, guid_); });
  });
  source_->ForEachRecorder(
      [&](TVsFrameReceiver& recorder) { VsSwallow("a recorder of a camera", [&] { recorder.ReceiveFrame(*bitmap); }); });
  ++delivered_;
}

void TVsDrawImage::Clear() {
  busy_ = true;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    // The last frame added stays the last frame.
    input_.Lock();
    if (input_.Count() > 0) {
      std::lock_guard<std::mutex> last(lastFrameLock_);
      if (!lastFrame_) lastFrame_ = std::make_unique<TVsMBitmap>();
      lastFrame_->CopyFrom(input_.Item(input_.Count() - 1).Picture);
    }
    input_.Unlock();
    input_.Purge(0, 0);
  }
  {
    TVsLockGuard stage(stageLock_);
    queue_.Purge(0, 0);
  }
  busy_ = false;
}

// ---- decode stage

TVsDecodeImage::TVsDecodeImage(TVsVideoSource* Source, const TGUID& Guid)
    : source_(Source),
      draw_(std::make_unique<TVsDrawImage>(Source, Guid)),
      decoders_(std::make_unique<TVsDecoderPool>(*draw_, DecodeErrors, decoded_)) {}

TVsDecodeImage::~TVsDecodeImage() {
  // The decoders hand to the draw stage: they go first.
  decoders_.reset();
  TVsDrawImage* draw = draw_.release();
  StopAndFreeThread(draw);
}

void TVsDecodeImage::Stop() {
  TVsPipelineStage::Stop();
  decoders_->Wake();
}

void TVsDecodeImage::PutData(const std::uint8_t* Data, std::size_t Count, int Bits, int Width, int Height, bool Raw) {
  // A batch that holds a complete picture makes everything older stale: the decode stage would
  // drop it anyway, so it is not queued (nor copied) here.
  const TVsJpegCut cut = Raw ? TVsJpegCut{} : FindNewestJpeg(Data, Count);
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    if (Raw != inputRaw_) input_.clear();
    inputRaw_ = Raw;
    inBits_ = Bits;
    inWidth_ = Width;
    inHeight_ = Height;
    if (Raw) {
      input_.clear();
      AppendBytesTo(input_, Data, Count);
    } else if (cut.Walked) {
      input_.clear();
      AppendBytesTo(input_, Data + cut.Start, Count - cut.Start);
      inputFresh_ = true;
    } else {
      if (input_.size() + Count > VS_MAX_ACCUMULATED) {
        // A picture that never ends: its bytes go.
        input_.clear();
        inputFresh_ = true;
      }
      AppendBytesTo(input_, Data, Count);
    }
  }
  WakeEvent()->SetEvent();
}

void TVsDecodeImage::PutReceived(TVsByteBuffer& Bytes, std::size_t Consumed) {
  Consumed = std::min(Consumed, Bytes.size());
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    // Whatever waited is older than the complete picture in Bytes: its buffer goes back, holding
    // what followed the picture.
    TVsByteBuffer back;
    back.swap(input_);
    back.clear();
    AppendBytesTo(back, Bytes.data() + Consumed, Bytes.size() - Consumed);
    Bytes.resize(Consumed);
    input_.swap(Bytes);
    Bytes.swap(back);
    inputRaw_ = false;
    inputFresh_ = true;
  }
  WakeEvent()->SetEvent();
}

bool TVsDecodeImage::DecodeReceivedDirectly(TVsByteBuffer& Bytes, const TVsJpegCut& Cut) {
  // The first picture of a stream is reported through the GUI thread: this stage's thread waits
  // for that, not the caller's.
  if (!Cut.Found || !StreamStarted || busy_ || Terminated() || !stageLock_.TryLock()) return false;
  const bool taken = DecodeReceivedLocked(Bytes, Cut);
  stageLock_.Release();
  return taken;
}

// Under the stage lock, on the caller's thread.
bool TVsDecodeImage::DecodeReceivedLocked(TVsByteBuffer& Bytes, const TVsJpegCut& Cut) {
  {
    // Anything waiting for this stage came before the picture: it goes through the stage.
    std::lock_guard<std::mutex> guard(inputLock_);
    if (!input_.empty() || inputRaw_ || raw_) return false;
  }
  // Not due yet at the frame rate: the stage waits, and decodes what is newest then.
  const std::uint32_t now = TickCount();
  if (DueIn(now) > 0 || !decoders_->HasFreeDecoder()) return false;
  NoteDecodeTick(now);
  // Bytes that accumulated without a complete picture are older than this one.
  accumulated_.clear();
  const std::size_t used = Bytes.size();
  if (!DecodeFrame(Bytes, Cut.Start, Cut.Length, Cut.Consumed))
    Bytes.erase(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(Cut.Consumed, Bytes.size())));
  if (room_.Passed(used)) TrimRoom();
  return true;
}

void TVsDecodeImage::SetFrameRate(double Rate) { frameRate_ = Rate; }

void TVsDecodeImage::Run() {
  NameThreadForDebugging();
  while (WaitForWork(INFINITE)) {
    TVsLockGuard stage(stageLock_);
    TakeInput();
    const std::size_t used = accumulated_.size();
    if (raw_) DecodeRaw();
    else DecodeAccumulated();
    if (room_.Passed(used)) TrimRoom();
  }
}

// Under the stage lock.
void TVsDecodeImage::TrimRoom() {
  room_.Trim(accumulated_);
  decoders_->Trim(room_);
  std::lock_guard<std::mutex> guard(inputLock_);
  room_.Trim(input_);
}

void TVsDecodeImage::TakeInput() {
  std::lock_guard<std::mutex> guard(inputLock_);
  if (!input_.empty()) {
    if (inputRaw_ != raw_) accumulated_.clear();
    raw_ = inputRaw_;
    rawBits_ = inBits_;
    rawWidth_ = inWidth_;
    rawHeight_ = inHeight_;
    if (raw_ || inputFresh_ || accumulated_.empty()) accumulated_.swap(input_);
    else AppendBytesTo(accumulated_, input_.data(), input_.size());
    input_.clear();
    inputFresh_ = false;
  }
  WakeEvent()->ResetEvent();
}

void TVsDecodeImage::DecodeAccumulated() {
  TVsJpegCut cut = FindNewestJpeg(accumulated_.data(), accumulated_.size());
  if (cut.Found) {
    // Decoding keeps to the frame rate; what arrives meanwhile is cut again, so the newest
    // picture is the one decoded.
    const std::uint32_t now = TickCount();
    if (const std::uint32_t wait = DueIn(now); wait > 0) {
      if (!SleepUnlessStopped(wait)) return;
      TakeInput();
      cut = FindNewestJpeg(accumulated_.data(), accumulated_.size());
    }
    NoteDecodeTick(now);
    // Every decoder busy: what arrives until one is free is cut again, as above.
    bool waited = false;
    if (!decoders_->WaitForDecoder([this] { return Terminated(); }, waited)) return;
    if (waited) {
      TakeInput();
      cut = FindNewestJpeg(accumulated_.data(), accumulated_.size());
    }
    // A picture handed to a decoder takes the buffer with it; what followed it stays.
    if (cut.Found && DecodeFrame(accumulated_, cut.Start, cut.Length, cut.Consumed)) return;
  }
  accumulated_.erase(accumulated_.begin(), accumulated_.begin() + static_cast<std::ptrdiff_t>(cut.Consumed));
}

std::uint32_t TVsDecodeImage::DueIn(std::uint32_t Now) const {
  const std::uint32_t interval = IntervalOf(frameRate_), since = Now - lastDecodeTick_;
  return decodedOnce_ && since < interval && interval - since > 10 ? interval - since : 0;
}

void TVsDecodeImage::NoteDecodeTick(std::uint32_t Now) {
  decodedOnce_ = true;
  lastDecodeTick_ = Now;
}

bool TVsDecodeImage::HasConsumers() const {
  return draw_->HasGetImageHandler() || source_->HasViewsOrReceivers() || source_->HasRecorders();
}

bool TVsDecodeImage::DecodeFrame(TVsByteBuffer& Bytes, std::size_t Start, std::size_t Length, std::size_t Consumed) {
  if (Terminated() || Length == 0) return false;
  const std::uint8_t* jpeg = Bytes.data() + Start;
  const TVsJpegIntegrity mode = JpegIntegrity;
  if (mode != vsjiNone) {
    std::int64_t s = 0, l = 0;
    if (!CheckJpegIntegrity(jpeg, Length, s, l, mode)) return false;
  }
  if (Terminated()) return false;
  if (!StreamStarted) {
    Synchronize([this] {
      StreamStarted = true;
      if (OnStreamStart) OnStreamStart();
    });
  }
  if (!HasConsumers()) return false;
  // A JPEG picture stands alone: one nobody would see now is left undecoded, and the first one
  // after a view came on the screen is decoded again.
  if (!draw_->FramesWanted()) {
    CountLeftUndecoded();
    return false;
  }
  // Decoded on a decoder's thread; the draw stage gets it in its turn, or a decode error is counted.
  const int scale = ScaleForViews(jpeg, Length);
  return decoders_->Decode(Bytes, Start, Length, Consumed, scale, room_);
}

void TVsDecodeImage::CountLeftUndecoded() {
  ++leftUndecoded_;
  draw_->NoteFrameLeftUndecoded();
}

int TVsDecodeImage::ScaleForViews(const std::uint8_t* Jpeg, std::size_t Length) const {
  int w = 0, h = 0;
  if (draw_->NeedsWholeFrames() || !ReadJpegSize(Jpeg, Length, w, h)) return 1;
  const TSize need = ViewsNeed(w, h);
  return JpegScaleCovering(w, h, need.cx, need.cy);
}

TSize TVsDecodeImage::ViewsNeed(int Width, int Height) const {
  if (draw_->NeedsWholeFrames()) return TSize{0, 0};
  // The views see the picture turned.
  const TVsRotation rotation = draw_->Rotation();
  const bool turned = rotation == vsr90 || rotation == vsr270;
  int needW = 0, needH = 0;
  // Views nobody sees now need nothing, unless none is seen (then the pictures go to all alike).
  const bool seenOnly = source_->AnyViewSeen();
  source_->ForEachView([&](TVsSourceView& view) {
    if (seenOnly && !view.Seen()) return;
    const TSize need = turned ? view.FrameSizeNeeded(Height, Width) : view.FrameSizeNeeded(Width, Height);
    needW = std::max(needW, turned ? need.cy : need.cx);
    needH = std::max(needH, turned ? need.cx : need.cy);
  });
  return TSize{needW, needH};
}

TVsPipelineMemory TVsDecodeImage::HeldMemory() {
  TVsPipelineMemory held;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    held.Bytes += input_.capacity();
  }
  {
    TVsLockGuard stage(stageLock_);
    held.Bytes += accumulated_.capacity();
    held.Pixels += frame_.AllocatedBytes();
    decoders_->AddHeldMemory(held.Bytes, held.Pixels);
  }
  held.Pixels += draw_->HeldPixelBytes();
  return held;
}

void TVsDecodeImage::DecodeRaw() {
  if (accumulated_.empty()) return;
  // JPEG pictures still in the decoders came first.
  decoders_->WaitUntilDelivered();
  if (frame_.LoadFromBits(rawBits_, rawWidth_, rawHeight_, accumulated_.data(), accumulated_.size(), true, false))
    draw_->AddFrameTaking(frame_);
  accumulated_.clear();
}

void TVsDecodeImage::Clear() {
  busy_ = true;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    input_.clear();
    inputFresh_ = false;
  }
  {
    TVsLockGuard stage(stageLock_);
    accumulated_.clear();
    // A picture in flight would reach the draw stage after it was cleared.
    decoders_->WaitUntilDelivered();
    decoders_->Whiten();
    frame_.FillRectWhite();
    draw_->Clear();
  }
  busy_ = false;
}

// ---- get-data stage

TVsGetData::TVsGetData(TVsVideoSource* Source, const TGUID& Guid)
    : decode_(std::make_unique<TVsDecodeImage>(Source, Guid)) {
  work_.reserve(8912);
}

TVsGetData::~TVsGetData() {
  TVsDecodeImage* decode = decode_.release();
  StopAndFreeThread(decode);
}

void TVsGetData::StartStages() {
  if (started_) return;
  started_ = true;
  ResumeIfSuspended(this);
  ResumeIfSuspended(decode_.get());
  ResumeIfSuspended(&decode_->Draw());
}

void TVsGetData::AppendBytes(const std::uint8_t* Data, std::size_t Count) {
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    if (Terminated()) return;
    // Bytes the get-data thread has not taken for this long are stale.
    if (raw_ || input_.size() + Count > VS_MAX_ACCUMULATED) input_.clear();
    raw_ = false;
    AppendBytesTo(input_, Data, Count);
  }
  WakeEvent()->SetEvent();
}

bool TVsGetData::HandOnDirectly(const std::function<void()>& Hand) {
  if (!started_ || !stageLock_.TryLock()) return false;
  bool idle;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    idle = !Terminated() && !busy_ && !raw_ && input_.empty();
  }
  // Nothing received earlier waits for this thread, and it cannot take anything while the stage
  // lock is held here: the bytes go on in their turn.
  if (idle) Hand();
  stageLock_.Release();
  return idle;
}

void TVsGetData::AppendReceived(TVsByteBuffer& Buffer, std::size_t Count) {
  Count = std::min(Count, Buffer.size());
  // While this thread is idle the grab thread hands the chunk on itself (the decode stage keeps
  // what it needs of it), which spares a wake-up of this thread per chunk, and keeps its buffer.
  if (HandOnDirectly([&] { decode_->PutData(Buffer.data(), Count, 0, 0, 0, false); })) return;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    if (Terminated()) return;
    if (raw_ || input_.size() + Count > VS_MAX_ACCUMULATED) input_.clear();
    raw_ = false;
    if (input_.empty()) {
      Buffer.resize(Count);
      input_.swap(Buffer);
      Buffer.clear();
    } else {
      AppendBytesTo(input_, Buffer.data(), Count);
    }
  }
  WakeEvent()->SetEvent();
}

namespace {

// True when an end-of-image marker ends inside Data[From, Size) (its first byte may lie just
// before From). Searched from the end, where a picture received whole ends.
bool EndMarkerFrom(const std::uint8_t* Data, std::size_t From, std::size_t Size) {
  const std::size_t low = From > 0 ? From : 1;
  std::size_t end = Size;
  while (end > low) {
    const void* d9 = memrchr(Data + low, 0xD9, end - low);
    if (d9 == nullptr) return false;
    const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(d9) - Data);
    if (Data[at - 1] == 0xFF) return true;
    end = at;
  }
  return false;
}

}  // namespace

void TVsGetData::TakeReceived(TVsByteBuffer& Stream, std::size_t Fresh) {
  Fresh = std::min(Fresh, Stream.size());
  // Until a picture ends the bytes stay where they were received.
  if (!EndMarkerFrom(Stream.data(), Fresh, Stream.size())) {
    // A picture that never ends: its bytes go.
    if (Stream.size() >= VS_MAX_ACCUMULATED) Stream.clear();
    return;
  }
  const TVsJpegCut cut = FindNewestJpeg(Stream.data(), Stream.size());
  if (cut.Consumed == 0) return;
  if (!cut.Found) {
    // End markers without a picture before them.
    Stream.erase(Stream.begin(), Stream.begin() + static_cast<std::ptrdiff_t>(cut.Consumed));
    return;
  }
  // While this thread is idle the buffer goes to the decode stage as it is; otherwise the bytes
  // queue behind what waits for this thread.
  if (HandOnDirectly([&] {
        // A decoder that is free takes the picture at once, without a wake-up of the decode stage.
        if (!decode_->DecodeReceivedDirectly(Stream, cut)) decode_->PutReceived(Stream, cut.Consumed);
      }))
    return;
  AppendBytes(Stream.data(), cut.Consumed);
  Stream.erase(Stream.begin(), Stream.begin() + static_cast<std::ptrdiff_t>(cut.Consumed));
}

void TVsGetData::PutRawFrame(const std::uint8_t* Data, std::size_t Count, int Height, int Width, int Bits) {
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    if (Terminated()) return;
    raw_ = true;
    bits_ = Bits;
    width_ = Width;
    height_ = Height;
    input_.clear();
    AppendBytesTo(input_, Data, Count);
  }
  WakeEvent()->SetEvent();
}

void TVsGetData::Run() {
  NameThreadForDebugging();
  while (WaitForWork(INFINITE)) {
    TVsLockGuard stage(stageLock_);
    bool raw;
    int bits, width, height;
    {
      std::lock_guard<std::mutex> guard(inputLock_);
      work_.swap(input_);
      input_.clear();
      raw = raw_;
      bits = bits_;
      width = width_;
      height = height_;
      WakeEvent()->ResetEvent();
    }
    const std::size_t used = work_.size();
    if (!work_.empty()) decode_->PutData(work_.data(), work_.size(), bits, width, height, raw);
    work_.clear();
    if (room_.Passed(used)) {
      room_.Trim(work_);
      std::lock_guard<std::mutex> guard(inputLock_);
      room_.Trim(input_);
    }
  }
}

TVsPipelineMemory TVsGetData::HeldMemory() const {
  TVsPipelineMemory held = decode_->HeldMemory();
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    held.Bytes += input_.capacity();
  }
  TVsLockGuard stage(stageLock_);
  held.Bytes += work_.capacity();
  return held;
}

void TVsGetData::Clear() {
  busy_ = true;
  {
    std::lock_guard<std::mutex> guard(inputLock_);
    input_.clear();
  }
  {
    TVsLockGuard stage(stageLock_);
    work_.clear();
    decode_->Clear();
  }
  busy_ = false;
}
