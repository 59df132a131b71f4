// Sound output of the video player: 16-bit interleaved PCM to an ALSA device ("default"
// is the machine's default audio output). It stands in for the sound path the closed
// Windows media player used. Writes never block, so a player thread can always be stopped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class AudioOutput {
public:
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device for signed 16-bit interleaved samples. False (with a reason) when the
  // machine has no such device or it refuses the format; the output then stays closed.
  bool Open(const std::string& device, int rate, int channels, std::string& error);
  void Close();  // drops what is still queued
  bool IsOpen() const;

  // Queues up to `frames` frames; returns the frames taken (0 when the device buffer is
  // full) or -1 when the device failed for good (the output is closed then).
  long Write(const int16_t* samples, long frames);
  // Waits at most `ms` milliseconds for room in the device buffer.
  void WaitWritable(int ms);
  // Seconds of audio queued but not yet heard (0 when unknown).
  double Delay();
  // Starts a device that waits for a full buffer before it begins to play.
  void StartIfIdle();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
