// What the capture window needs beyond its capture device: a writer of AVI files, a sound input
// and a converter of captured frames to pixels. The media layer below FFmpeg and ALSA
// (platform/media) provides them; the program hands them over once at start-up with
// RegisterCaptureMedia (platform/media/capture_media_layer.h), so the capture window and the
// libraries above it link neither. Until then the capture window has no audio hardware, writes
// no files and converts no frames (no driver connects).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/capture/video_device.h"

struct TAudioCaptureFormat {
  int SamplesPerSec = 11025;
  int Channels = 1;       // 1 or 2
  int BitsPerSample = 8;  // 8 (unsigned) or 16 (signed, little-endian)
  int BlockAlign() const { return Channels * BitsPerSample / 8; }
  bool IsValid() const;
  friend bool operator==(const TAudioCaptureFormat&, const TAudioCaptureFormat&) = default;
};

// Frames into a file: uncompressed 24-bit frames and, when asked for, a PCM sound track.
class TCaptureFileWriter {
public:
  virtual ~TCaptureFileWriter() = default;
  // Creates (replaces) the file for frames of Width x Height at FramesPerSecond; with Audio the
  // file also gets a sound track in that format. False, with the reason in Error, when the file
  // cannot be written.
  virtual bool Open(const std::string& Path, int Width, int Height, double FramesPerSecond, std::string& Error,
                    const TAudioCaptureFormat* Audio = nullptr) = 0;
  // One frame of 32-bit pixels (blue lowest, rows top-down) of the opened size; with Seconds (the
  // time since the recording began) the frame takes its place on the frame clock.
  virtual bool WriteFrame(const std::uint32_t* Pixels, int Width, int Height, double Seconds = -1) = 0;
  // Interleaved samples (whole frames) for the sound track.
  virtual bool WriteAudio(const std::uint8_t* Data, std::size_t Bytes) = 0;
  // Finishes the file; false when writing failed.
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
};

// A sound input that records on a thread of its own and hands out blocks of samples.
class TCaptureSoundInput {
public:
  // A block of interleaved samples, whole frames, in the opened format.
  using TDataEvent = std::function<void(const std::uint8_t* Data, std::size_t Bytes)>;
  virtual ~TCaptureSoundInput() = default;
  // Opens Device in Format and starts reading; every block goes to OnData on the reading thread.
  // False, with the reason in Error, when the device cannot record in that format.
  virtual bool Start(const std::string& Device, const TAudioCaptureFormat& Format, TDataEvent OnData,
                     std::string& Error) = 0;
  // Ends the reading; OnData is not called afterwards.
  virtual void Stop() = 0;
};

struct TCaptureMedia {
  std::function<std::unique_ptr<TCaptureFileWriter>()> NewFileWriter;
  std::function<std::unique_ptr<TCaptureSoundInput>()> NewSoundInput;
  // The sound input that records now; empty when there is none.
  std::function<std::string()> FindSoundDevice;
  // Whether Device opens for capture and takes Format.
  std::function<bool(const std::string& Device, const TAudioCaptureFormat& Format, std::string& Error)> SoundSupports;
  // Whether frames of the pixel format can be converted.
  std::function<bool(std::uint32_t FourCC)> CanConvert;
  // A frame to 32-bit pixels (blue lowest, rows top-down); false for short or damaged frames.
  std::function<bool(const TVideoCaptureFrame& Frame, std::vector<std::uint32_t>& Pixels, int& Width, int& Height)>
      Convert;
};

// Hands the capture window its media (before the first capture window is made); an empty value
// takes them away again.
void SetCaptureMedia(TCaptureMedia Media);
const TCaptureMedia& CaptureMedia();
