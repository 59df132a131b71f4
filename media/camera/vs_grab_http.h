// The grab threads of network cameras. TVsCamThreadWithFFMPEG holds what the HTTP and RTSP
// threads share: the decoder-first run (while the external decoder is not available the thread
// runs its own loop), login questions and byte reports. TVsCamHTTPGetThread runs the camera's own
// HTTP loop: GET requests through the camera library's client whose response bodies (an MJPEG
// stream or single pictures) go chunk by chunk, unparsed, into the camera's frame pipeline. It
// answers 401 and 407, cycles through a list of picture paths, paces its reads by the frame rate,
// reconnects after a closed stream or repeated decode errors, and backs off after failed reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/core/vs_runtime.h"
#include "media/core/vs_uncleared.h"
#include "media/http/vs_inet.h"

class TVsCamThreadWithFFMPEG : public TVsGrabThread {
public:
  explicit TVsCamThreadWithFFMPEG(TVsGrabThreadParams Params);
  ~TVsCamThreadWithFFMPEG() override;
  // The FFmpeg object of the decoder-first run (nullptr when FFmpeg is not used) and the result of
  // its last run (AVERROR_EOF plays again; another value other than 0 falls back to the own loop
  // for MJPEG cameras).
  TVsStreamPlayerLink* FFmpeg() const { return ffmpeg_.get(); }
  std::int32_t FFmpegResult() const { return ffmpegResult_; }
  // Terminate request, the stopping flag, and every network wait of the thread gives up.
  void Stop() override;
  // Set while the FFmpeg run loop is active (the destructor waits until it is clear).
  bool FFmpegRunning() const { return ffmpegRunning_; }
  // Bytes delivered by the last read and read in the current request.
  int LastReadCount() const { return lastReadCount_; }
  int RequestBytes() const { return requestBytes_; }
  // The Proceed answer of the last login question.
  bool LoginConfirmed() const { return loginConfirmed_; }
  // 1000 / Rate ms, rounded; the loop uses it from its next read on.
  void SetFrameRate(double Rate) override;
  std::uint32_t FrameInterval() const { return frameInterval_; }
  bool Stopping() const { return stopping_; }

protected:
  void Run() override;
  virtual void GrabLoop() = 0;
  // The FFmpeg object with the camera's decoder and proxy settings.
  void CreateFFmpegObject();
  // Plays the stream through FFmpeg again while it ends with end-of-file.
  void RunFFmpeg();
  void PrepareFFmpegRun();
  bool FFmpegFrame(TVsMBitmap& Bitmap);
  // A picture FFmpeg's run left undecoded, since nobody wanted it.
  void FFmpegLeftUndecoded();
  // The FFmpeg object's status (an end of the stream detaches the pictures) and login question.
  void FFmpegStatus(int State);
  void FFmpegLogin(const std::string& Realm, std::string& User, std::string& Password, bool& Proceed);
  // The FFmpeg object's texts: errors end the run, their texts are not shown.
  static void IgnoreFFmpegText(TObject* Sender, int Number, const std::string& Text);
  // OnProgress on the main thread with the bytes read in the current request.
  void ProgressSync(int BytesRead);
  void DetachFFmpegFrames();
  // Asks the camera's login question on the main thread (TVsCamera.DoLogin); LoginConfirmed
  // holds the answer.
  void LoginSync(const std::string& Realm, std::string& User, std::string& Password);
  // Message 1034 to the camera with the host and the byte count.
  void PostDataReceived(const std::string& Host, int Count);
  // The handle whose waits Stop cuts short (the thread sets and clears it).
  void SetActiveHandle(TInet* Handle);

  TVsCamera* camera_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint32_t> frameInterval_;
  std::string user_, password_, proxyUser_, proxyPassword_;
  std::atomic<bool> ffmpegRunning_{false};
  std::atomic<int> lastReadCount_{0};
  std::atomic<int> requestBytes_{0};
  std::atomic<bool> loginConfirmed_{false};

private:
  std::mutex handleLock_;
  std::shared_ptr<TInetAbortFlag> abort_;
  std::unique_ptr<TVsStreamPlayerLink> ffmpeg_;
  std::int32_t ffmpegResult_ = 0;
};

class TVsCamHTTPGetThread : public TVsCamThreadWithFFMPEG {
public:
  explicit TVsCamHTTPGetThread(TVsGrabThreadParams Params);
  void Stop() override;
  // The camera's CycleVideoImages when the thread was made.
  bool CycleImages() const { return cycleImages_; }
  // Reconnects so far (new connection after a closed stream or decode errors).
  int Reconnects() const { return reconnects_; }

protected:
  void GrabLoop() override;

private:
  enum class PassEnd { Next, Leave, Reconnect };
  PassEnd RequestPass(TInet* Connection, const std::string& Path, int& Attempts, int& SendFailures);
  // The answer to a 401 or 407: true when the request may be sent again with the new login.
  bool AnswerLogin(TInet* Connection, TInet* Request, bool ProxyQuestion, int& Attempts);
  // The proxy's login question on the main thread: the camera's OnLogin (Proceed preset true)
  // or its login dialog; LoginConfirmed holds the answer.
  void ProxyLoginSync(const std::string& Realm);
  // True when the stream should be reconnected.
  bool ReadLoop(TInet* Request);
  std::string NextPath(const std::string& BasePath);
  // Lets the camera store the image index (main thread).
  void ImageIndexSync();
  // Waits before the next request after a failure, longer each time (to about a second).
  void BackOff();

  const bool cycleImages_;
  std::string host_;
  std::uint32_t paceTick_ = 0;
  bool paced_ = false;
  int decodeErrors_ = 0;
  std::uint32_t lastErrorTick_ = 0;
  bool errorSeen_ = false;
  int imageIndex_;
  std::uint32_t backoff_ = 0;
  std::atomic<int> reconnects_{0};
  // The bytes received of the response's current picture; reads land at their end, and the
  // buffer goes on to the pipeline once they end a picture (it gives one back).
  TVsByteBuffer buffer_;
};
