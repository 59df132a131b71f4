// Frames into an AVI file through FFmpeg's muxer: uncompressed 24-bit DIB frames (rows bottom-up,
// padded to 4 bytes), as the capture window records sequences and single frames, and, when asked
// for, a PCM sound track beside them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/capture/capture_media.h"

class TAviWriter : public TCaptureFileWriter {
public:
  TAviWriter();
  ~TAviWriter() override;
  TAviWriter(const TAviWriter&) = delete;
  TAviWriter& operator=(const TAviWriter&) = delete;

  // Creates (replaces) the file for frames of Width x Height at FramesPerSecond. False, with the
  // reason in Error, when the file cannot be written.
  // With Audio the file also gets a sound track in that format.
  bool Open(const std::string& Path, int Width, int Height, double FramesPerSecond, std::string& Error,
            const TAudioCaptureFormat* Audio = nullptr) override;
  // Appends one frame of 32-bit pixels (blue lowest, rows top-down) of the opened size. With
  // Seconds (the time since the recording began) the frame takes its place on the frame clock,
  // so that the picture stays in step with the sound when frames come late or are dropped; a
  // frame never takes the place of an earlier one.
  bool WriteFrame(const std::uint32_t* Pixels, int Width, int Height, double Seconds = -1) override;
  // Appends interleaved samples (whole frames) to the sound track.
  bool WriteAudio(const std::uint8_t* Data, std::size_t Bytes) override;
  bool HasAudio() const;
  // Finishes the file (its index); false when writing failed.
  bool Close() override;
  bool IsOpen() const override;
  std::uint32_t FrameCount() const { return frames_; }

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint32_t frames_ = 0;
};
