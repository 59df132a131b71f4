/*
 * Builds an encoder thread from the recorder's settings and feeds it pictures and sound. SetActive
 * creates or frees the encoder, while AddFrame and AddAudio use it under encoderLock_, so
 * FreeEncoder can take the pointer away before it stops the thread. A picture of another size is
 * scaled or leads to a restart, which waits until the lock is released.
 */
#include "media/ffmpeg/vs_file_recorder.h"

#include <algorithm>

#include "media/ffmpeg/vs_ffmpeg_access.h"

namespace {

// Never negative: 641 gives 640, and -3 gives 0.
int EvenDown(int X) { return std::max(X % 2 != 0 ? X - 1 : X, 0); }

}  // namespace

TVsFileRecorder::TVsFileRecorder(TComponent* AOwner) : TComponent(AOwner) {}

// The encoder goes first; a picture that still arrives before the source is left finds encoder_
// null and is dropped.
TVsFileRecorder::~TVsFileRecorder() {
  FreeEncoder();
  SetVideoSource(nullptr);
}

void TVsFileRecorder::SetVideoSource(TVsVideoSource* Value) {
  if (Value == videoSource_) return;
  if (videoSource_) videoSource_->RemoveRecorder(this);
  videoSource_ = Value;
  if (videoSource_) videoSource_->AddRecorder(this);
}

bool TVsFileRecorder::IsRecording() const {
  return encoder_ != nullptr && encoder_->Encoder() != nullptr && !encoder_->Encoder()->OutputClosed();
}

// While loading or designing only the flag changes. If the output did not open, the nested call
// frees the encoder and leaves Active off, which is how a caller sees the failure.
void TVsFileRecorder::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  if (HasState(csLoading) || HasState(csDesigning)) return;
  if (Value && encoder_ == nullptr) {
    CreateEncoder();
    if (!IsRecording()) SetActive(false);
  } else if (!Value) {
    FreeEncoder();
  }
}

void TVsFileRecorder::CreateEncoder() {
  if (!active_ || !FFmpegAvailable()) return;
  firstFrame_ = false;
  auto* encoder = new TVsFFMpegEncode(this, fileName_, frameRate_);
  if (TVsMFFMPEG* f = encoder->Encoder()) {
    const int level = FFmpegApiLevel();
    f->WithVideo = video_ && videoSource_ != nullptr;
    f->WithAudio = audio_ && audioSource_ != nullptr;
    f->VideoCodecId = FFVideoCodecOfKind(level, videoCodec_);
    f->VideoBitRate = videoBitRate_;
    f->OutWidth = width_;
    f->OutHeight = height_;
    f->FrameRate = std::max(frameRate_, 1);
    // Only the low seven bits count, so 6 and 0x86 both take the MJPEG pixel format.
    f->PixelFormat = (videoCodec_ & 0x7F) == 6 ? FFMjpegEncoderPixelFormat(level) : FFDefaultEncoderPixelFormat(level);
    f->AudioCodecId = FFAudioCodecOfKind(level, audioCodec_, sampleFormatKind_);
    f->SampleFormat = SampleFormatOfKind(sampleFormatKind_);
    f->AudioBitRate = audioBitRate_;
    f->SampleRate = sampleRate_;
    f->Channels = channels_;
    f->ChannelLayout = ChannelLayoutOfCount(channels_);
    f->InputSampleFormat = inputSampleFormat_;
    f->InputSampleRate = inputSampleRate_;
    f->InputChannels = inputChannels_;
  }
  encoder->OpenFile();
  // The encoder is published only after OpenFile, so the draw stage's thread cannot reach one
  // still being set up.
  std::lock_guard<std::mutex> guard(encoderLock_);
  encoder_ = encoder;
}

// The thread is stopped outside the lock so that the draw stage need not wait for it. scale_ needs
// no lock here, as AddFrame uses it only while encoder_ is set.
void TVsFileRecorder::FreeEncoder() {
  TVsFFMpegEncode* encoder;
  {
    std::lock_guard<std::mutex> guard(encoderLock_);
    encoder = encoder_;
    encoder_ = nullptr;
  }
  if (encoder != nullptr) {
    encoder->Stop();
    StopAndFreeThread(encoder);
  }
  scale_.reset();
}

void TVsFileRecorder::Restart() {
  if (HasState(csDesigning)) return;
  const bool was = active_;
  if (was && !HasState(csLoading)) SetActive(false);
  if (was) SetActive(true);
}

void TVsFileRecorder::ReceiveFrame(const TVsMCustomBitmap& Frame) { AddFrame(Frame, TGUID{}, 0); }

void TVsFileRecorder::AddFrame(const TVsMCustomBitmap& Bitmap, const TGUID& Guid, std::uint16_t Index) {
  if (HasState(csDesigning)) return;
  if (!cameraGuid_.empty() && cameraGuid_ != GUIDToStr(Guid)) return;
  if (Index != index_) return;
  bool restart = false;
  {
    std::lock_guard<std::mutex> guard(encoderLock_);
    if (encoder_ == nullptr || encoder_->IsFinished()) return;
    const int w = EvenDown(Bitmap.Width()), h = EvenDown(Bitmap.Height());
    if (w == EvenDown(width_) && h == EvenDown(height_)) {
      encoder_->PutFrame(Bitmap);  // an odd last column or row is cropped by the encoder
    } else if (restartOnSizeChange_) {
      width_ = w;
      height_ = h;
      // Only noted here: FreeEncoder locks encoderLock_ again, and one thread must not lock a
      // std::mutex twice.
      restart = true;
    } else {
      if (!scale_) scale_ = std::make_unique<TVsMCustomBitmap>(std::max(EvenDown(width_), 2), std::max(EvenDown(height_), 2));
      TVsMCustomBitmap source(Bitmap);
      scale_->StretchDraw(scale_->GetBounds(), source);
      encoder_->PutFrame(*scale_);
    }
  }
  if (restart) {
    Restart();
    return;
  }
  FireRecordStarted();
}

void TVsFileRecorder::AddAudio(const void* Samples, int Bytes) {
  std::lock_guard<std::mutex> guard(encoderLock_);
  if (encoder_ != nullptr && !encoder_->IsFinished()) encoder_->PutAudio(Samples, Bytes);
}

// Fires once per encoder, since CreateEncoder clears firstFrame_.
void TVsFileRecorder::FireRecordStarted() {
  if (firstFrame_) return;
  firstFrame_ = true;
  if (OnRecordStarted) OnRecordStarted(this);
}
