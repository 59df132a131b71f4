/*
 * Stores decoder settings and carries a real change to whatever is using them. Setters limit the
 * value first and compare it with the stored one, so setting the same value again disturbs
 * nothing. GStreamer changes go through ApplyToPlayer, except the launch texts and the on/off
 * switch, which have their own paths. FFmpeg changes end in RestartIfPlaying, which restarts the
 * whole camera. The Assign methods write the fields directly and so bypass both.
 */
#include "media/camera/vs_decoder_settings.h"

#include <algorithm>

#include "media/camera/vs_camera.h"

// --- TVsGStreamerProperty

void TVsGStreamerProperty::SetNumber(int& Field, int Value) {
  // Field refers to a member of v_, so the new value is already in place when ApplyToPlayer hands
  // this object to the player.
  if (Field == Value) return;
  Field = Value;
  ApplyToPlayer();
}

void TVsGStreamerProperty::SetFlag(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  ApplyToPlayer();
}

void TVsGStreamerProperty::SetKBitrate(int Value) { SetNumber(v_.kBitrate_, std::clamp(Value, 0, 102400)); }
// The limit applies before the comparison: with 4 stored, a request for 9 becomes 4, equals the
// stored value and restarts nothing.
void TVsGStreamerProperty::SetThreads(int Value) { SetNumber(v_.threads_, std::clamp(Value, 0, 4)); }
void TVsGStreamerProperty::SetEnvelope(int Value) { SetNumber(v_.envelope_, std::clamp(Value, 100, 500)); }
void TVsGStreamerProperty::SetSharpen(int Value) { SetNumber(v_.sharpen_, std::clamp(Value, 0, 100)); }
void TVsGStreamerProperty::SetSharpness(int Value) { SetNumber(v_.sharpness_, std::clamp(Value, 50, 150)); }

void TVsGStreamerProperty::SetMethod(TVsGVideoScaleMethod Value) {
  if (v_.method_ == Value) return;
  v_.method_ = Value;
  ApplyToPlayer();
}

void TVsGStreamerProperty::SetUseGStreamer(bool Value) {
  if (v_.useGStreamer_ == Value) return;
  v_.useGStreamer_ = Value;
  // Switching on builds nothing now: the player is made at the camera's next source switch.
  if (!Value && camera_ != nullptr) camera_->ReleaseGStreamer();
}

// Unlike ApplyToPlayer, this does not reset the camera's pipeline, and it restarts the player only
// for an active RTSP or HTTP source. In other cases the player takes the text without being
// stopped.
void TVsGStreamerProperty::SetLaunchText(std::string& Field, const std::string& Value) {
  if (Field == Value) return;
  Field = Value;
  if (camera_ == nullptr || !camera_->GStreamerAvailable()) return;
  TVsGStreamerPlayerLink* player = camera_->GStreamerPlayer();
  if (player == nullptr) return;
  const TVsDeviceType type = camera_->DeviceType();
  const bool restart = (type == vsdtRTSP || type == vsdtHTTP) && player->IsActive();
  if (restart) player->RequestStop(true);
  player->TakeSettings(*this);
  if (restart) player->RequestStart();
}

void TVsGStreamerProperty::ApplyToPlayer() {
  if (camera_ == nullptr || !camera_->GStreamerAvailable()) return;
  TVsGStreamerPlayerLink* player = camera_->GStreamerPlayer();
  if (player == nullptr) return;
  // Read before the stop, which is meant to change it. An idle player still takes the settings and
  // has the pipeline reset, but is not started.
  const bool wasActive = player->IsActive();
  if (wasActive) player->RequestStop(true);
  player->TakeSettings(*this);
  camera_->ResetPipeline();
  if (wasActive) player->RequestStart();
}

void TVsGStreamerProperty::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TVsGStreamerProperty*>(Source);
  // The cast also gives null for a null Source; both that and a foreign type are left to the base
  // class.
  if (s == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (s == this) return;
  // The values sit in one struct so that a single copy covers them all; camera_ lies outside it
  // and keeps pointing to this object's own camera.
  v_ = s->v_;
}

// --- TVsFFMpegProperty

TVsFFMpegProperty::~TVsFFMpegProperty() = default;

// A request for 10 is stored as 32; if 32 is already there, nothing restarts.
void TVsFFMpegProperty::SetProbeSize(std::int64_t Value) { Set(probeSize_, std::max<std::int64_t>(Value, 32)); }

// The list belongs to this object, and the pointer dies when SetCustomProperties is given nullptr.
// Merely calling this makes HasCustomProperties true.
TStringList* TVsFFMpegProperty::CustomProperties() {
  if (!custom_) custom_ = std::make_unique<TStringList>();
  return custom_.get();
}

void TVsFFMpegProperty::SetCustomProperties(const TStrings* Value) {
  if (Value == nullptr) {
    custom_.reset();
    return;
  }
  // The caller may pass back the list it got from CustomProperties; it already holds the wanted
  // lines, so it is not copied onto itself.
  if (Value == custom_.get()) return;
  CustomProperties()->Assign(Value);
}

void TVsFFMpegProperty::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TVsFFMpegProperty*>(Source);
  if (s == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (s == this) return;
  // Written directly rather than through Set, which could restart the camera once per field.
  // camera_ and restartOnChange_ are not copied. A new setting has to be added both here and in
  // SameValues.
  useFFMpeg_ = s->useFFMpeg_;
  threads_ = s->threads_;
  video_ = s->video_;
  audio_ = s->audio_;
  maxDelay_ = s->maxDelay_;
  sTimeout_ = s->sTimeout_;
  recvBufferSize_ = s->recvBufferSize_;
  tcpNodelay_ = s->tcpNodelay_;
  udpFifoBufferSize_ = s->udpFifoBufferSize_;
  rtspFlags_ = s->rtspFlags_;
  overrunNonfatal_ = s->overrunNonfatal_;
  useVideoScale_ = s->useVideoScale_;
  rtspTransport_ = s->rtspTransport_;
  timeOut_ = s->timeOut_;
  videoWidth_ = s->videoWidth_;
  videoHeight_ = s->videoHeight_;
  videoFilter_ = s->videoFilter_;
  probeSize_ = s->probeSize_;
  frameDrop_ = s->frameDrop_;
  useFFMpegProperty_ = s->useFFMpegProperty_;
  // A list the source never made counts as empty.
  CustomProperties()->Clear();
  if (s->custom_) custom_->Assign(s->custom_.get());
}

bool TVsFFMpegProperty::SameValues(const TVsFFMpegProperty& Other) const {
  // Compares the lists as text, so the order of the lines counts.
  const auto listText = [](const std::unique_ptr<TStringList>& List) { return List ? List->Text() : std::string(); };
  return useFFMpeg_ == Other.useFFMpeg_ && threads_ == Other.threads_ && video_ == Other.video_ &&
         audio_ == Other.audio_ && maxDelay_ == Other.maxDelay_ && sTimeout_ == Other.sTimeout_ &&
         recvBufferSize_ == Other.recvBufferSize_ && tcpNodelay_ == Other.tcpNodelay_ &&
         udpFifoBufferSize_ == Other.udpFifoBufferSize_ && rtspFlags_ == Other.rtspFlags_ &&
         overrunNonfatal_ == Other.overrunNonfatal_ && useVideoScale_ == Other.useVideoScale_ &&
         rtspTransport_ == Other.rtspTransport_ && timeOut_ == Other.timeOut_ && videoWidth_ == Other.videoWidth_ &&
         videoHeight_ == Other.videoHeight_ && videoFilter_ == Other.videoFilter_ && probeSize_ == Other.probeSize_ &&
         frameDrop_ == Other.frameDrop_ && useFFMpegProperty_ == Other.useFFMpegProperty_ &&
         listText(custom_) == listText(Other.custom_);
}

void TVsFFMpegProperty::RestartIfPlaying() {
  if (!restartOnChange_ || camera_ == nullptr || !camera_->FFmpegAvailable() || !camera_->IsPlaying()) return;
  camera_->Stop();
  // The old grab threads must be finished before Play, so that the new ones prepare their decoders
  // with the changed value.
  camera_->WaitForGrabThreads();
  camera_->Play();
}
