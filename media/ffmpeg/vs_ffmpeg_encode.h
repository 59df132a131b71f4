// The recording thread: owns an FFmpeg output, keeps the newest picture handed to it and the
// sound not yet encoded, and runs one encoding step per frame period at a steady rate: the newest
// picture (again when none came since) from the first picture on, and with sound every period the
// sound that has come. Stop closes the output (trailer written) before the thread ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/core/vs_image_list.h"
#include "media/ffmpeg/vs_mffmpeg.h"

class TVsFFMpegEncode : public TVsBaseThread {
public:
  // Created suspended. A frame rate of 0 or less is taken as 1. Without FFmpeg there is no encoder.
  TVsFFMpegEncode(TObject* Owner, const std::string& FileName, int FrameRate);
  ~TVsFFMpegEncode() override;

  // Opens the output and starts the thread; false when the output did not open.
  bool OpenFile();
  // The newest picture (copied).
  void PutFrame(const TVsMCustomBitmap& Bitmap);
  // Sound to record: interleaved samples in the encoder's input format, rate and channels.
  void PutAudio(const void* Samples, int Bytes);
  // Forgets the sound not yet encoded.
  void ClearAudio();
  // Closes the output, the sound handed over since the last step encoded with it (no picture is
  // added), then ends the thread.
  void Stop() override;

  TVsMFFMPEG* Encoder() const { return encoder_.get(); }
  int Period() const { return period_; }
  bool NewFrame() const { return newFrame_; }
  // Encoding steps run so far.
  std::int64_t Steps() const { return steps_; }

protected:
  void Run() override;

private:
  void Tick();
  // Moves the sound that came to the encoder's side and takes the newest picture; true when a
  // step is due (sound is recorded, or a picture has come).
  bool PrepareStep();
  // The sound that came goes behind the sound the encoder takes from (audio input before output).
  void MoveAudioToOutput();
  // The encoder's sound callback: Count samples (per channel) into Buffer when that many are
  // there, or what is left when Flush; else Count 0.
  void TakeAudio(std::uint8_t* Buffer, int& Count, bool Flush);
  // The picture into the encoder's BGRA frame: rows of the codec's width, a larger picture cropped
  // at its right and bottom edge.
  void CopyFrame(AVFrame* Frame);

  TObject* owner_;
  std::string fileName_;
  int period_;
  std::mutex inputLock_, encodeLock_;
  TVsMCustomBitmap input_, encode_;
  std::mutex audioInputLock_, audioOutputLock_;
  TVsMTrack audioInput_{1}, audioOutput_{1};
  std::atomic<bool> newFrame_{false};
  std::atomic<std::int64_t> steps_{0};
  std::unique_ptr<TVsMFFMPEG> encoder_;
};
