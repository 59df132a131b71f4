// One media file being played: demuxing and decoding with FFmpeg on a thread of its own,
// pictures scaled to 32-bit frames and handed out at their presentation time, sound sent
// to an AudioOutput in step with the pictures. It stands in for the inner working of the
// closed Windows media-player library; mediaplayer.h is the face the application sees.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A decoded picture: 32-bit pixels 0xffRRGGBB in native byte order, rows `stride` bytes apart.
struct VideoFrame {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::shared_ptr<uint8_t> pixels;
};

class MediaStream {
public:
  struct Info {
    bool hasVideo = false;
    int width = 0;              // coded picture size
    int height = 0;
    double displayAspect = 0;   // width / height as the picture is meant to be seen
    bool hasAudio = false;
    double duration = 0;        // seconds, 0 when unknown
  };

  // Opens the file (a path in the local file system encoding) and its decoders. Null, with
  // a reason in `error`, when it cannot be opened or holds nothing that can be decoded.
  static std::unique_ptr<MediaStream> Open(const std::string& path, std::string& error);

  ~MediaStream();  // stops playing and waits for the threads
  MediaStream(const MediaStream&) = delete;
  MediaStream& operator=(const MediaStream&) = delete;

  const Info& GetInfo() const;

  // Receives each picture when it is due; called on the player's presentation thread.
  // Set it before Play.
  void SetFrameSink(std::function<void(const VideoFrame&)> sink);
  // Size the pictures are scaled to (0 x 0: coded size). May change while playing.
  void SetTargetSize(int width, int height);
  // Sound goes to this ALSA device; an empty name, a missing device or a file without
  // sound plays the pictures on their own clock.
  void SetAudioDevice(const std::string& device);

  // Loudness 0 (silent) .. 1 (as recorded) and balance -1 (left only) .. 1 (right only), 0 both
  // sides as recorded; values outside are clamped. May change while playing.
  void SetVolume(double volume);
  double Volume() const;
  void SetBalance(double balance);
  double Balance() const;

  // Starts playing from the beginning, or from the position set with SetPosition since the
  // last run; does nothing while already playing.
  void Play();
  // Seconds into the stream: where the play clock stands while playing, else where it stopped
  // (0 before the first run).
  double Position() const;
  // Moves to Seconds (clamped to the stream's length when known): a playing stream goes on
  // from there, a stopped one starts there at the next Play.
  void SetPosition(double seconds);
  // Playing speed, 1 as recorded; changes take effect at once. Rates of 0 or less, or above 16,
  // are refused (false). Away from 1 the sound is left out and the pictures keep the pace.
  bool SetRate(double rate);
  double Rate() const;
  // Stops and waits until every thread of the stream has ended (bounded by a short wait).
  void Stop();
  // True from Play until Stop or until the end of the file has been presented.
  bool Playing() const;

  // Interleaved 16-bit samples scaled by the volume; with two channels the side the balance
  // leans away from is turned down.
  static void ApplyVolumeBalance(int16_t* samples, long frames, int channels, double volume, double balance);

private:
  MediaStream();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
