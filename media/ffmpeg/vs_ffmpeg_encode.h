// The recording thread: owns an FFmpeg output, keeps the newest picture handed to it and encodes
// one picture per frame period at a steady rate (the newest again when none came since), from the
// first picture on. Stop closes the output (trailer written) before the thread ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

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
  // The picture into the encoder's BGRA frame: rows of the codec's width, a larger picture cropped
  // at its right and bottom edge.
  void CopyFrame(AVFrame* Frame);

  TObject* owner_;
  std::string fileName_;
  int period_;
  std::mutex inputLock_, encodeLock_;
  TVsMCustomBitmap input_, encode_;
  std::atomic<bool> newFrame_{false};
  std::atomic<std::int64_t> steps_{0};
  std::unique_ptr<TVsMFFMPEG> encoder_;
};
