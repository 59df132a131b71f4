/*
 * Records at a fixed pace on a thread of its own, keeping those who supply pictures and sound
 * apart from the encoder. PutFrame and PutAudio write to an input side; each Tick moves that to an
 * encode side and runs one encoder step, and the encoder fetches its data through the callbacks
 * CopyFrame and TakeAudio. Each side has its own lock, so a supplier does not wait for a whole
 * encoding step. Stop hands over the remaining sound and closes the output before it ends the
 * thread.
 */
#include "media/ffmpeg/vs_ffmpeg_encode.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "media/core/vs_errors.h"
#include "media/core/vs_runtime.h"
#include "platform/base/streams.h"

// The period is in whole milliseconds, rounded down: 25 frames per second give 40, 30 give 33.
TVsFFMpegEncode::TVsFFMpegEncode(TObject* Owner, const std::string& FileName, int FrameRate)
    : TVsBaseThread(true), owner_(Owner), fileName_(FileName), period_(1000 / std::max(FrameRate, 1)) {
  CreateWakeEvent();
  if (FFmpegAvailable()) {
    encoder_ = std::make_unique<TVsMFFMPEG>(this, true);
    encoder_->FrameRate = std::max(FrameRate, 1);
    // The callbacks use this object's locks and buffers. encoder_ is the last member declared and
    // so the first destroyed, which keeps those alive for as long as the encoder exists.
    encoder_->OnGetVideoFrame = [this](AVFrame* Frame) { CopyFrame(Frame); };
    encoder_->OnGetAudioSamples = [this](std::uint8_t* Buffer, int& Count, bool Flush) {
      TakeAudio(Buffer, Count, Flush);
    };
  }
}

TVsFFMpegEncode::~TVsFFMpegEncode() {
  if (encoder_) encoder_->CloseOutput();
}

bool TVsFFMpegEncode::OpenFile() {
  const bool ok = encoder_ && encoder_->OpenOutput(ToUtf8(fileName_));
  // The thread is resumed even when opening failed; without an encoder its ticks do nothing.
  ResumeIfSuspended(this);
  return ok;
}

void TVsFFMpegEncode::PutFrame(const TVsMCustomBitmap& Bitmap) {
  std::lock_guard<std::mutex> guard(inputLock_);
  input_ = Bitmap;
  // Nothing here resets this flag, so after the first picture each period is due and the last
  // picture is repeated.
  newFrame_ = true;
}

void TVsFFMpegEncode::PutAudio(const void* Samples, int Bytes) {
  if (Bytes <= 0) return;
  // The samples are copied into a local stream before the lock is taken, which keeps the locked
  // part short.
  TMemoryStream data;
  data.WriteBuffer(Samples, Bytes);
  TMemoryStream* const streams[8] = {&data};
  std::lock_guard<std::mutex> guard(audioInputLock_);
  audioInput_.AppendStreams(streams, Bytes);
}

void TVsFFMpegEncode::ClearAudio() {
  {
    std::lock_guard<std::mutex> guard(audioInputLock_);
    audioInput_.Clear();
  }
  std::lock_guard<std::mutex> guard(audioOutputLock_);
  audioOutput_.Clear();
}

// Count goes in as samples per channel wanted and comes back as samples delivered. For 16-bit
// stereo a frame is 2 * 2 = 4 bytes, so 1024 samples need 4096 bytes.
void TVsFFMpegEncode::TakeAudio(std::uint8_t* Buffer, int& Count, bool Flush) {
  if (Count <= 0) return;
  std::lock_guard<std::mutex> guard(audioOutputLock_);
  if (audioOutput_.Length() > 0) {
    const int format = TVsMFFMPEG::PackedSampleFormat(encoder_->InputSampleFormat);
    // Going through the layout bounds the channel count: 0 counts as 1 and anything above 8 as 8.
    const int frameBytes = BytesPerSample(format) * ChannelCountOfLayout(ChannelLayoutOfCount(encoder_->InputChannels));
    const int wanted = frameBytes * Count;
    if (encoder_->InputBufferBytes() < wanted) throw EVsMediaError("Too small input buffer for audio encoding");
    const int available = std::min(audioOutput_.Length(), wanted);
    if (available >= wanted || Flush) {
      // On a flush only whole frames are taken: 1002 bytes left at 4 bytes a frame give a Count of
      // 250 and 1000 bytes.
      Count = available / frameBytes;
      audioOutput_.Extract(Buffer, Count * frameBytes, 0);
      return;
    }
  }
  Count = 0;
}

void TVsFFMpegEncode::Stop() {
  if (encoder_) {
    // Sound that came after the last step is encoded with the rest when the output closes.
    if (encoder_->WithAudio) MoveAudioToOutput();
    encoder_->CloseOutput();
  }
  TVsBaseThread::Stop();
  // Cuts short a wait in Run, which checks Terminated as soon as the wait returns.
  if (WakeEvent()) WakeEvent()->SetEvent();
}

void TVsFFMpegEncode::Run() {
  NameThreadForDebugging();
  // NewFrame starts false with the object: a picture handed over before the thread got going counts.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::int64_t i = 0;
  while (!Terminated()) {
    if (i > 0) {
      // Step i runs at start + i periods, never earlier; a late step runs at once.
      const auto due = start + std::chrono::milliseconds(static_cast<std::int64_t>(period_) * i);
      const auto now = Clock::now();
      // Due times count from the start, so delays do not add up: with a period of 40, step 3 is
      // due at 120 ms; if it only begins at 130, step 4 is still due at 160.
      if (due > now) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
        // The remainder is cut to whole milliseconds, so 0.4 ms would become 0; the minimum of 1
        // avoids spinning until the step is due.
        WakeEvent()->WaitFor(static_cast<std::uint32_t>(std::max<std::int64_t>(wait, 1)));
        if (Terminated()) break;
        // The wait may end early, so the loop goes round again with i unchanged and waits for the
        // rest.
        if (Clock::now() < due) continue;
      }
    }
    Tick();
    ++i;
  }
}

void TVsFFMpegEncode::MoveAudioToOutput() {
  std::lock_guard<std::mutex> in(audioInputLock_);
  if (audioInput_.Length() > 0) {
    std::lock_guard<std::mutex> out(audioOutputLock_);
    audioOutput_.Append(audioInput_);
    // Cleared under the same input lock as the append; otherwise sound arriving in between would
    // be lost.
    audioInput_.Clear();
  }
}

bool TVsFFMpegEncode::PrepareStep() {
  const bool withAudio = encoder_->WithAudio;
  if (withAudio) MoveAudioToOutput();
  {
    // Both locks are taken together without risk of deadlock and released before EncodeStep, since
    // CopyFrame locks encodeLock_ again and a std::mutex must not be locked twice by one thread.
    std::scoped_lock guard(inputLock_, encodeLock_);
    encode_ = input_;
  }
  return withAudio || newFrame_;
}

void TVsFFMpegEncode::Tick() {
  if (!encoder_ || !PrepareStep()) return;
  encoder_->EncodeStep();
  // Counts only steps that ran, whereas i in Run also counts periods with nothing to encode.
  ++steps_;
}

void TVsFFMpegEncode::CopyFrame(AVFrame* Frame) {
  std::lock_guard<std::mutex> guard(encodeLock_);
  const int w = Frame->width, h = Frame->height;
  // A smaller picture sits at the top left and the rest is zeroed: 600x400 in a 640x480 frame
  // clears 40 pixels in rows 0 to 399 and all of rows 400 to 479.
  const int copyW = std::min(w, encode_.Width()), copyH = std::min(h, encode_.Height());
  for (int y = 0; y < h; ++y) {
    // linesize is the distance between rows in bytes and may exceed width * 4, so rows cannot be
    // treated as one continuous block.
    auto* row = reinterpret_cast<std::uint32_t*>(Frame->data[0] + static_cast<std::ptrdiff_t>(y) * Frame->linesize[0]);
    if (y < copyH) {
      std::memcpy(row, encode_.ScanLine(y), static_cast<std::size_t>(copyW) * 4);
      std::fill(row + copyW, row + w, 0u);
    } else {
      std::fill(row, row + w, 0u);
    }
  }
}
