// Frames into an AVI file through FFmpeg's muxer: uncompressed 24-bit DIB frames (rows bottom-up,
// padded to 4 bytes), as the capture window records sequences and single frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TAviWriter {
public:
  TAviWriter();
  ~TAviWriter();
  TAviWriter(const TAviWriter&) = delete;
  TAviWriter& operator=(const TAviWriter&) = delete;

  // Creates (replaces) the file for frames of Width x Height at FramesPerSecond. False, with the
  // reason in Error, when the file cannot be written.
  bool Open(const std::string& Path, int Width, int Height, double FramesPerSecond, std::string& Error);
  // Appends one frame of 32-bit pixels (blue lowest, rows top-down) of the opened size.
  bool WriteFrame(const std::uint32_t* Pixels, int Width, int Height);
  // Finishes the file (its index); false when writing failed.
  bool Close();
  bool IsOpen() const;
  std::uint32_t FrameCount() const { return frames_; }

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint32_t frames_ = 0;
};
