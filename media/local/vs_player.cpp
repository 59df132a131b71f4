/*
 * Plays one video file for a camera on a worker thread and feeds its pictures into the camera's
 * pipeline. Requests set atomic flags and the wake event; Run takes them up, lets Play raise the
 * start events and then stays in RunDecoder or RunStream while the file plays. Decoder frames and
 * the stream's frame sink meet in Deliver. The stream is driven under streamLock_, busy_ makes
 * pictures drop during a stop or restart, and playing_ is the state callers see. The link at the
 * end owns the player and prepares it fully before its thread is resumed.
 */
#include "media/local/vs_player.h"

#include <algorithm>
#include <cmath>

#include "media/core/vs_runtime.h"
#include "platform/media/mediastream.h"

// The scale is logarithmic: 100 gives 5000 * 2 - 10000 = 0, and 50 gives 8495 - 10000 = -1505.
// Zero skips the logarithm, which has no value there, and lands on -10000. Input outside 0..100 is
// clamped first.
int VolumeToLevel(int Volume) {
  int v = std::clamp(Volume, 0, 100);
  if (v > 0) v = static_cast<int>(std::lround(5000 * std::log10(v)));
  return v - 10000;
}

// Inverse of VolumeToLevel: -1505 gives 10^(8495 / 5000), rounded to 50. The floor is caught
// first, because the power would yield 1 there instead of silence.
int LevelToVolume(int Level) {
  if (Level <= -10000) return 0;
  return static_cast<int>(std::lround(std::pow(10.0, (Level + 10000) / 5000.0)));
}

int BalanceToLevel(int Balance) { return std::clamp(Balance, 0, 100) * 100 - 10000; }

// Whether decoder_ exists is settled here and selects the road for the player's whole life: the
// other methods test the pointer, not the camera's property. The decoder's settings are copied
// once, so later changes to the property do not reach this player.
TVsPlayer::TVsPlayer(bool CreateSuspended, TVsCamera* Camera, const std::string& FileName)
    : TVsBaseThread(CreateSuspended), camera_(Camera), fileName_(FileName) {
  CreateWakeEvent();
  if (FFmpegAvailable() && camera_->FFMpegProperty().UseFFMpeg()) {
    decoder_ = std::make_unique<TVsMFFMPEG>(camera_, false);
    const TVsFFMpegProperty& p = camera_->FFMpegProperty();
    decoder_->Threads = p.Threads();
    decoder_->RTSPTransport = p.RTSPTransport();
    decoder_->TimeOut = p.TimeOut();
    decoder_->UseVideoScale = p.UseVideoScale();
    decoder_->VideoWidth = p.VideoWidth();
    decoder_->VideoHeight = p.VideoHeight();
  }
}

// Waits until RunDecoder has left the decoder, since the members it works on are destroyed right
// after this body.
TVsPlayer::~TVsPlayer() {
  while (decoderRunning_) SleepWithSync(50);
  std::lock_guard<std::mutex> guard(streamLock_);
  stream_.reset();
}

void TVsPlayer::RequestPlay() {
  // Playing from the request on, so that the camera counts as playing at once.
  playing_ = decoder_ != nullptr || stream_ != nullptr;
  // The flag goes up before the event, so the woken thread finds the request.
  playRequested_ = true;
  WakeEvent()->SetEvent();
}

void TVsPlayer::RequestStop() {
  stopRequested_ = true;
  WakeEvent()->SetEvent();
}

// Returns false for an empty name or a stream that cannot be opened; the display name is set even
// in the second case. It is the part after the last slash of either kind, so "a/b\c.avi" gives
// "c.avi".
bool TVsPlayer::OpenFile() {
  displayName_.clear();
  if (fileName_.empty()) return false;
  const std::size_t slash = fileName_.find_last_of("/\\");
  displayName_ = slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
  if (decoder_) return true;  // the decoder opens the file when it plays
  std::string error;
  std::unique_ptr<MediaStream> stream = MediaStream::Open(ToUtf8(fileName_), error);
  if (!stream) return false;
  // The sink is installed before the stream is published in stream_, so no playing can start
  // without it. Pictures are refused while a stop or restart holds busy_ up.
  stream->SetFrameSink([this](const VideoFrame& Frame) {
    if (busy_ || Terminated() || !Frame.pixels) return;
    TVsMCustomBitmap bitmap(Frame.width, Frame.height);
    // Rows are copied one by one because the source stride may be larger than the width times four
    // bytes.
    for (int y = 0; y < Frame.height; ++y)
      std::copy_n(reinterpret_cast<const std::uint32_t*>(Frame.pixels.get() + static_cast<std::ptrdiff_t>(y) * Frame.stride),
                  Frame.width, bitmap.ScanLine(y));
    Deliver(bitmap);
    if (!firstFrameSeen_.exchange(true) && OnStartVideoFile)
      Synchronize([this] {
        // Tested again inside the synchronized call, because the link may have cleared the handler
        // in the meantime.
        if (OnStartVideoFile) OnStartVideoFile(camera_);
      });
  });
  std::lock_guard<std::mutex> guard(streamLock_);
  stream_ = std::move(stream);
  // Settings made before the stream existed are applied now. The stream takes volume as 0..1 and
  // balance as -1..1: level 0 becomes 1.0, balance 50 becomes 0.0 and balance 0 becomes -1.0.
  stream_->SetVolume(LevelToVolume(volumeLevel_) / 100.0);
  stream_->SetBalance((balance_ - 50) / 50.0);
  return true;
}

void TVsPlayer::CloseFile() {
  if (decoder_) {
    decoder_->Abort();
  } else {
    std::lock_guard<std::mutex> guard(streamLock_);
    if (!stream_) return;
    stream_->Stop();
  }
  if (OnEndVideoStream)
    Synchronize([this] {
      if (OnEndVideoStream) OnEndVideoStream(camera_, 0);
    });
}

bool TVsPlayer::IsPlaying() const { return playing_; }

void TVsPlayer::Run() {
  while (!Terminated()) {
    WakeEvent()->WaitFor(INFINITE);
    if (Terminated()) break;
    // A play request is taken before a stop request. RunDecoder or RunStream then keeps the thread
    // here until the playing is over.
    if (playRequested_.exchange(false)) {
      Play();
      if (decoder_) RunDecoder();
      else RunStream();
    } else if (stopRequested_.exchange(false)) {
      // Stop raises its events directly, so it is handed over to the main thread. It also calls
      // Terminate, which ends the loop.
      Synchronize([this] { Stop(); });
    }
    // A stop request that came up during the playing is still set here and ends the thread.
    if (stopRequested_) break;
  }
}

void TVsPlayer::Play() {
  if (!decoder_ && !stream_) return;
  if (busy_) {
    playing_ = false;
    camera_->ClearViews();
    return;
  }
  if (OnVideoStart)
    Synchronize([this] {
      if (OnVideoStart) OnVideoStart(camera_);
    });
  // Lowered before the playing starts, so the first picture of this run raises OnStartVideoFile
  // again.
  firstFrameSeen_ = false;
  playing_ = true;
  camera_->NotifyViewsStarting();
}

void TVsPlayer::RunDecoder() {
  decoderRunning_ = true;
  camera_->ConfigurePipeline();
  camera_->ClearStopped();
  if (!fileName_.empty() && decoder_) {
    decoder_->Url = fileName_;
    // States 4 and 5 become a stop request, which Run sees once the decoder's Play has returned.
    decoder_->OnStatus = [this](TObject*, int State) {
      if (State == 4 || State == 5) RequestStop();
    };
    decoder_->OnText = nullptr;
    decoder_->OnFrame = [this](TObject*, TVsMBitmap& Bitmap) { return DecoderFrame(Bitmap); };
    if (!busy_ && !Terminated()) decoder_->Play();
  }
  playing_ = false;
  // Must stay the last step: the destructor goes on as soon as this flag drops.
  decoderRunning_ = false;
}

void TVsPlayer::RunStream() {
  {
    std::lock_guard<std::mutex> guard(streamLock_);
    if (!stream_) {
      playing_ = false;
      return;
    }
    stream_->Play();
  }
  // The stream presents its pictures on its own threads; its end stops the player.
  while (!Terminated() && !stopRequested_) {
    bool running;
    {
      // The lock is held for the query alone, so volume, position and the like can be set between
      // two polls, which lie up to 50 ms apart.
      std::lock_guard<std::mutex> guard(streamLock_);
      running = stream_ && stream_->Playing();
    }
    if (!running) {
      playing_ = false;
      RequestStop();
      break;
    }
    WakeEvent()->WaitFor(50);
  }
}

bool TVsPlayer::DecoderFrame(TVsMBitmap& Bitmap) {
  if (busy_ || Terminated()) return false;
  Deliver(Bitmap);
  return true;
}

void TVsPlayer::Deliver(const TVsMCustomBitmap& Bitmap) {
  if (camera_->Pipeline() == nullptr) return;
  VsSwallow("a picture of the file player", [&] {
    camera_->PushFrame(Bitmap);
    TVsFrameInfoHandler handler;
    {
      std::lock_guard<std::mutex> guard(handlerLock_);
      // The handler is copied under the lock and called outside it, so a handler that calls
      // SetFrameInfoHandler does not block on itself.
      handler = frameInfoHandler_;
    }
    if (handler) handler(camera_, fileName_, static_cast<std::int64_t>(Bitmap.GetDataSize()));
  });
}

void TVsPlayer::SetFrameInfoHandler(TVsFrameInfoHandler Handler) {
  std::lock_guard<std::mutex> guard(handlerLock_);
  frameInfoHandler_ = std::move(Handler);
}

void TVsPlayer::Stop() {
  // Terminate comes first so the playing loops see it. A second call that finds busy_ up returns
  // at once, so the end is not reported twice by overlapping stops. The method does not wait for
  // the thread to finish.
  Terminate();
  if (busy_.exchange(true)) return;
  if (decoder_) decoder_->Abort();
  {
    std::lock_guard<std::mutex> guard(streamLock_);
    if (stream_) stream_->Stop();
  }
  playing_ = false;
  WakeEvent()->SetEvent();
  if (OnEndVideoStream) OnEndVideoStream(camera_, 0);
  camera_->NotifyViewsStopped(0);
  busy_ = false;
}

void TVsPlayer::SetVolume(int Value) {
  // The level is kept without a stream too, and OpenFile applies it later. The stream gets the
  // value converted back: 50 becomes -1505, then 50, then 0.5.
  volumeLevel_ = VolumeToLevel(Value);
  std::lock_guard<std::mutex> guard(streamLock_);
  if (stream_) stream_->SetVolume(LevelToVolume(volumeLevel_) / 100.0);
}

int TVsPlayer::GetVolume() const { return LevelToVolume(volumeLevel_); }

void TVsPlayer::SetBalance(int Value) {
  balance_ = std::clamp(Value, 0, 100);
  std::lock_guard<std::mutex> guard(streamLock_);
  if (stream_) stream_->SetBalance((balance_ - 50) / 50.0);
}

int TVsPlayer::GetVideoWidth() const {
  std::lock_guard<std::mutex> guard(streamLock_);
  return stream_ ? stream_->GetInfo().width : decoder_ ? decoder_->VideoWidth : 0;
}

int TVsPlayer::GetVideoHeight() const {
  std::lock_guard<std::mutex> guard(streamLock_);
  return stream_ ? stream_->GetInfo().height : decoder_ ? decoder_->VideoHeight : 0;
}

double TVsPlayer::GetDuration() const {
  std::lock_guard<std::mutex> guard(streamLock_);
  return stream_ ? stream_->GetInfo().duration : -1.0;
}

double TVsPlayer::GetPosition() const {
  std::lock_guard<std::mutex> guard(streamLock_);
  return stream_ ? stream_->Position() : -1.0;
}

void TVsPlayer::SetPosition(double Seconds) {
  std::lock_guard<std::mutex> guard(streamLock_);
  if (stream_) stream_->SetPosition(Seconds);
}

double TVsPlayer::GetRate() const {
  std::lock_guard<std::mutex> guard(streamLock_);
  return stream_ ? stream_->Rate() : -1.0;
}

void TVsPlayer::SetRate(double Rate) {
  std::lock_guard<std::mutex> guard(streamLock_);
  if (stream_) stream_->SetRate(Rate);
}

void TVsPlayer::SetVideoResolution(TVsVideoResolution Value) {
  {
    std::lock_guard<std::mutex> guard(streamLock_);
    if (!stream_) {
      videoResolution_ = Value;
      return;
    }
  }
  // Never blocks on the lock for long: up to 50 tries 50 ms apart.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (streamLock_.try_lock()) {
      std::lock_guard<std::mutex> guard(streamLock_, std::adopt_lock);
      // busy_ keeps the sink from delivering during the restart. Holding the lock across stop and
      // play matters as well: RunStream asks for Playing under the same lock and would otherwise
      // take the gap for the end of the file.
      busy_ = true;
      if (stream_ && stream_->Playing()) {
        const double at = stream_->Position();
        stream_->Stop();
        stream_->SetPosition(at);
        stream_->Play();
      }
      busy_ = false;
      return;
    }
    SleepWithSync(50);
  }
}

void TVsPlayer::SetFramePerSec(double) { SetVideoResolution(videoResolution_); }

// --- the camera's link

TVsFilePlayerLink::~TVsFilePlayerLink() { Release(); }

// The handlers are cleared before CloseFile, so dropping a player raises no end event at the
// camera. Free-on-terminate is switched off because StopAndFreeThread frees the object, and it
// must not be freed twice.
void TVsFilePlayerLink::Release() {
  if (player_ == nullptr) return;
  player_->SetFreeOnTerminate(false);
  player_->OnVideoStart = nullptr;
  player_->OnStartVideoStream = nullptr;
  player_->OnEndVideoStream = nullptr;
  player_->OnStartVideoFile = nullptr;
  player_->SetFrameInfoHandler(nullptr);
  player_->CloseFile();
  StopAndFreeThread(player_);
}

// The player is created suspended, so handlers and file are in place before its thread runs. The
// resolution is set while there is no stream yet and is therefore just stored. If OpenFile fails
// without a decoder, RequestPlay leaves playing_ false and Play returns early.
void TVsFilePlayerLink::Start() {
  Release();
  player_ = new TVsPlayer(true, camera_, camera_->SourceFileName());
  player_->OnVideoStart = camera_->OnVideoStart;
  player_->OnStartVideoStream = camera_->OnStartVideoStream;
  player_->OnEndVideoStream = camera_->OnEndVideoStream;
  player_->OnStartVideoFile = camera_->OnStartVideoFile;
  player_->SetFrameInfoHandler(camera_->GetFrameInfoHandler());
  player_->SetVideoResolution(camera_->VideoResolution());
  player_->SetFramePerSec(camera_->FramePerSec());
  player_->OpenFile();
  ResumeIfSuspended(player_);
  player_->RequestPlay();
}

void TVsFilePlayerLink::Stop() {
  // The player object stays until the next Start or the destructor releases it.
  if (player_) player_->Stop();
}

bool TVsFilePlayerLink::IsRunning() const { return player_ && player_->IsPlaying(); }

void TVsFilePlayerLink::SetFramePerSec(double Value) {
  if (player_) player_->SetFramePerSec(Value);
}

void TVsFilePlayerLink::SetVideoResolution(TVsVideoResolution Value) {
  if (player_) player_->SetVideoResolution(Value);
}

void TVsFilePlayerLink::SetFrameInfoHandler(const TVsFrameInfoHandler& Handler) {
  if (player_) player_->SetFrameInfoHandler(Handler);
}
