/*
 * Runs a capture window that answers WM_CAP messages with a video device, a sound input and a file
 * writer. Frames are converted on the capture thread and sound blocks come in on the sound thread;
 * both are stored under mutex_, and posted messages bring the stream callbacks onto the window's
 * thread. HandleCapMessage carries out the requests there, many of them only between Connect and
 * Disconnect. A capture lasts from StartCapture to StopCapture, and capturing_ is the switch that
 * both worker threads check under the lock. The free functions at the end find windows by handle
 * in a shared map.
 */
#include "platform/media/capture/capture_window.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <deque>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/gui/controls.h"
#include "platform/kernel/application.h"
#include "platform/kernel/tickcount.h"
#include "platform/media/capture/capture_media.h"
#include "platform/media/capture/video_device.h"

namespace {

constexpr UINT WM_CAP_FRAME_ARRIVED = WM_APP + 0x3C1;  // the capture thread has a frame for a memory capture
constexpr UINT WM_CAP_WAVE_ARRIVED = WM_APP + 0x3C2;   // the sound thread has recorded blocks
constexpr std::size_t MaxQueuedWaveBlocks = 64;        // about three seconds; older blocks are dropped
constexpr std::uintptr_t PreviewTimer = 1;
constexpr std::uintptr_t CaptureTimer = 2;

// Stand-ins while the program has registered no capture media: no file is written, no sound is
// recorded.
class TNoFileWriter : public TCaptureFileWriter {
public:
  bool Open(const std::string&, int, int, double, std::string& Error, const TAudioCaptureFormat*) override {
    Error = "no file writer";
    return false;
  }
  bool WriteFrame(const std::uint32_t*, int, int, double) override { return false; }
  bool WriteAudio(const std::uint8_t*, std::size_t) override { return false; }
  bool Close() override { return true; }
  bool IsOpen() const override { return false; }
};

class TNoSoundInput : public TCaptureSoundInput {
public:
  bool Start(const std::string&, const TAudioCaptureFormat&, TDataEvent, std::string& Error) override {
    Error = "no sound input";
    return false;
  }
  void Stop() override {}
};

std::unique_ptr<TCaptureFileWriter> NewFileWriter() {
  const TCaptureMedia& media = CaptureMedia();
  if (media.NewFileWriter)
    if (std::unique_ptr<TCaptureFileWriter> writer = media.NewFileWriter()) return writer;
  return std::make_unique<TNoFileWriter>();
}

std::unique_ptr<TCaptureSoundInput> NewSoundInput() {
  const TCaptureMedia& media = CaptureMedia();
  if (media.NewSoundInput)
    if (std::unique_ptr<TCaptureSoundInput> sound = media.NewSoundInput()) return sound;
  return std::make_unique<TNoSoundInput>();
}

std::string FindSoundDevice() { return CaptureMedia().FindSoundDevice ? CaptureMedia().FindSoundDevice() : std::string(); }

// Without a registered hook the answer is false and Error stays as it was.
bool SoundSupports(const std::string& Device, const TAudioCaptureFormat& Format, std::string& Error) {
  return CaptureMedia().SoundSupports && CaptureMedia().SoundSupports(Device, Format, Error);
}

bool CanConvert(std::uint32_t FourCC) { return CaptureMedia().CanConvert && CaptureMedia().CanConvert(FourCC); }

bool Convert(const TVideoCaptureFrame& Frame, std::vector<std::uint32_t>& Pixels, int& Width, int& Height) {
  return CaptureMedia().Convert && CaptureMedia().Convert(Frame, Pixels, Width, Height);
}

// The capture window's picture: 32-bit pixels, rows top-down.
struct Picture {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::uint32_t time = 0;  // milliseconds since the capture window connected
};

// A packed 24-bit bottom-up DIB of a picture: header, then rows padded to 4 bytes.
std::vector<std::uint8_t> PackedDib(const Picture& P) {
  // Three bytes a pixel, rounded up to a multiple of 4: a width of 5 gives 15 bytes and a stride
  // of 16. The padding keeps the zeros the vector is filled with.
  const std::size_t stride = (std::size_t(P.width) * 3 + 3) & ~std::size_t(3);
  BITMAPINFOHEADER h;
  h.biWidth = P.width;
  h.biHeight = P.height;
  h.biBitCount = 24;
  h.biSizeImage = std::uint32_t(stride * P.height);
  std::vector<std::uint8_t> dib(sizeof h + stride * P.height, 0);
  std::memcpy(dib.data(), &h, sizeof h);
  for (int y = 0; y < P.height; ++y) {
    // Row 0 of the DIB is the bottom of the picture: with 240 rows it is read from source row 239.
    const std::uint32_t* src = P.pixels.data() + std::size_t(P.height - 1 - y) * P.width;
    std::uint8_t* dst = dib.data() + sizeof h + stride * y;
    for (int x = 0; x < P.width; ++x) {
      // Blue, green and red go out in that order; the top byte of the pixel is dropped.
      dst[3 * x] = std::uint8_t(src[x]);
      dst[3 * x + 1] = std::uint8_t(src[x] >> 8);
      dst[3 * x + 2] = std::uint8_t(src[x] >> 16);
    }
  }
  return dib;
}

class TCaptureWindow : public TCustomControl {
public:
  explicit TCaptureWindow(TWinControl* AParent) : TCustomControl(nullptr) {
    SetColor(clBlack);
    SetParent(AParent);
  }
  // Both worker threads call back into this object, so the capture and the device must end before
  // its members go away.
  ~TCaptureWindow() override { Disconnect(); }

  TCaptureMouseHook MouseHook;

protected:
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (MouseHook) MouseHook(TCaptureMouseKind::Down, Button, Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (MouseHook) MouseHook(TCaptureMouseKind::Up, Button, Shift, X, Y);
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    // A move has no button of its own; mbLeft only fills the argument.
    if (MouseHook) MouseHook(TCaptureMouseKind::Move, mbLeft, Shift, X, Y);
  }

private:
  bool Connect(int Index);
  void Disconnect();
  void OnDeviceFrame(const TVideoCaptureFrame& Frame);
  void OnSoundData(const std::uint8_t* Data, std::size_t Bytes);
  void CallWaveCallbacks();
  bool HasAudio() const { return !audioDevice_.empty(); }
  LRESULT GetAudioFormat(WPARAM Size, LPARAM Target);
  LRESULT SetAudioFormat(WPARAM Size, LPARAM Source);
  bool StartSound(std::string& Reason);
  // Waits for a frame newer than the last one taken (up to two seconds) and takes it.
  bool TakeNextFrame(Picture& P);
  bool TakeLatestFrame(Picture& P);
  void ShowPicture(const Picture& P);
  void CallFrameCallback(CAPVIDEOCALLBACK Callback, const Picture& P);
  void Status(int ID, const char* Text) {
    if (status_) status_(Handle(), ID, Text);
  }
  void Error(int ID, const char* Text) {
    if (error_) error_(Handle(), ID, Text);
  }
  bool StartCapture(bool ToFile);
  void StopCapture();
  void CheckCaptureEnd();
  LRESULT HandleCapMessage(TMessage& M);

  TVideoCaptureDevice device_;
  // Index of the connected driver, -1 when there is none; the request handlers use it as the test
  // for a connection.
  int driver_ = -1;
  std::uint32_t connectTick_ = 0;
  CAPERRORCALLBACK error_ = nullptr;
  CAPSTATUSCALLBACK status_ = nullptr;
  CAPYIELDCALLBACK yield_ = nullptr;
  CAPVIDEOCALLBACK frame_ = nullptr;
  CAPVIDEOCALLBACK videoStream_ = nullptr;
  CAPWAVECALLBACK waveStream_ = nullptr;
  CAPCONTROLCALLBACK capControl_ = nullptr;
  CAPTUREPARMS parms_;
  bool preview_ = false;
  bool scale_ = false;
  // Milliseconds between preview ticks; 66 gives about 15 pictures a second.
  int previewRate_ = 66;
  std::string captureFile_ = "capture.avi";
  std::string audioDevice_;  // the sound input found at connect; empty: no audio hardware
  // Goes back to the default format at each successful connect.
  TAudioCaptureFormat audioFormat_;
  std::unique_ptr<TCaptureSoundInput> sound_ = NewSoundInput();

  // Written by the capture thread, read by the window's thread.
  std::mutex mutex_;
  // Signalled after each converted frame; TakeNextFrame waits on it.
  std::condition_variable arrived_;
  Picture latest_;
  // Frames converted since the window connected.
  std::uint64_t frameCount_ = 0;
  // Value of frameCount_ when a picture was last taken; when the two differ, a newer picture is
  // waiting.
  std::uint64_t takenFrame_ = 0;
  // Frames and sound blocks are recorded only while this is set. Read and change it under mutex_.
  bool capturing_ = false;
  bool captureToFile_ = false;
  std::unique_ptr<TCaptureFileWriter> writer_ = NewFileWriter();
  std::uint32_t captureStart_ = 0;
  // In a file capture the frames written successfully, in a memory capture the frames that
  // arrived.
  std::uint32_t capturedFrames_ = 0;
  bool singleFrameOpen_ = false;
  std::deque<std::vector<std::uint8_t>> waveBlocks_;  // recorded, not yet handed to the wave-stream callback

  // The picture on show.
  Picture shown_;
  TBitmap shownBitmap_;
};

std::map<HWND, TCaptureWindow*>& Windows() {
  static std::map<HWND, TCaptureWindow*> windows;
  return windows;
}

TCaptureWindow* WindowOf(HWND Wnd) {
  auto it = Windows().find(Wnd);
  return it == Windows().end() ? nullptr : it->second;
}

// Ends any earlier connection, then keeps the device's current format if it can be converted.
// Otherwise the first listed mode that can be converted and that the device accepts is used.
// driver_ is set only after streaming has started, so a failed connect leaves the window
// disconnected.
bool TCaptureWindow::Connect(int Index) {
  Disconnect();
  std::string reason;
  if (!device_.Open(Index, reason)) return false;
  TVideoCaptureFormat format;
  bool usable = device_.GetFormat(format) && CanConvert(format.FourCC);
  if (!usable) {
    for (const TVideoCaptureMode& mode : device_.Modes()) {
      if (!CanConvert(mode.FourCC)) continue;
      TVideoCaptureFormat actual;
      if (device_.SetFormat(mode.FourCC, mode.Width, mode.Height, actual) == 0) {
        usable = true;
        break;
      }
    }
  }
  if (!usable || device_.StartStreaming([this](const TVideoCaptureFrame& F) { OnDeviceFrame(F); }) != 0) {
    device_.Close();
    return false;
  }
  driver_ = Index;
  connectTick_ = GetTickCount();
  audioDevice_ = FindSoundDevice();
  audioFormat_ = TAudioCaptureFormat{};
  return true;
}

// Finishes the capture and any single-frame file while the device is still open, then closes the
// device, and resets the shared picture state last so that no late frame can fill it again. shown_
// is kept, so the last picture stays visible.
void TCaptureWindow::Disconnect() {
  if (driver_ < 0) return;
  StopCapture();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (singleFrameOpen_) writer_->Close();
    singleFrameOpen_ = false;
  }
  // mutex_ must be free here: the capture thread may be waiting for it in OnDeviceFrame, and Close
  // waits for that thread.
  device_.Close();  // waits for the capture thread
  KillTimer(Handle(), PreviewTimer);
  driver_ = -1;
  preview_ = false;
  audioDevice_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  waveBlocks_.clear();
  latest_ = Picture{};
  frameCount_ = takenFrame_ = 0;
}

// Runs on the capture thread. The conversion is done before the lock is taken, so it does not hold
// up the window's thread. The file is written under the lock, so StopCapture cannot close the
// writer in the middle of a frame.
void TCaptureWindow::OnDeviceFrame(const TVideoCaptureFrame& Frame) {
  Picture p;
  if (!Convert(Frame, p.pixels, p.width, p.height)) return;  // short or damaged: dropped
  p.time = GetTickCount() - connectTick_;
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = std::move(p);
    ++frameCount_;
    if (capturing_) {
      if (captureToFile_) {
        // The time since the start gives the frame its place in the file, so dropped frames do not
        // shorten the recording. 2500 ms become 2.5 seconds.
        const double seconds = (GetTickCount() - captureStart_) / 1000.0;
        if (writer_->WriteFrame(latest_.pixels.data(), latest_.width, latest_.height, seconds)) ++capturedFrames_;
      } else {
        ++capturedFrames_;
        // Only a memory capture needs the message; a file capture has already stored its frame.
        post = true;
      }
    }
  }
  arrived_.notify_all();
  if (post) PostMessage(Handle(), WM_CAP_FRAME_ARRIVED);
}

// Runs on the sound thread. Blocks are queued for file captures as well, because the wave-stream
// callback is served in both kinds of capture.
void TCaptureWindow::OnSoundData(const std::uint8_t* Data, std::size_t Bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!capturing_) return;
    if (captureToFile_) writer_->WriteAudio(Data, Bytes);
    // When the window does not keep up, the oldest waiting block gives way, which bounds the
    // memory used. Only the callback misses it, since a file capture passed it to the writer on
    // arrival.
    if (waveBlocks_.size() >= MaxQueuedWaveBlocks) waveBlocks_.pop_front();
    waveBlocks_.emplace_back(Data, Data + Bytes);
  }
  PostMessage(Handle(), WM_CAP_WAVE_ARRIVED);
}

// Empties the queue in order of arrival and holds the lock only while it moves a block out. The
// callback runs unlocked, so it may send capture messages that lock mutex_ themselves. With no
// callback set the blocks are discarded.
void TCaptureWindow::CallWaveCallbacks() {
  for (;;) {
    std::vector<std::uint8_t> block;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (waveBlocks_.empty()) return;
      block = std::move(waveBlocks_.front());
      waveBlocks_.pop_front();
    }
    if (!waveStream_) continue;
    WAVEHDR header;
    // The header points into the local block, so a callback that wants the samples later must copy
    // them.
    header.lpData = reinterpret_cast<char*>(block.data());
    header.dwBufferLength = header.dwBytesRecorded = std::uint32_t(block.size());
    header.dwFlags = 1;  // done
    waveStream_(Handle(), &header);
  }
}

LRESULT TCaptureWindow::GetAudioFormat(WPARAM Size, LPARAM Target) {
  if (driver_ < 0 || !HasAudio()) return 0;
  // A call without size and buffer asks how large the buffer should be.
  if (Size == 0 && Target == 0) return LRESULT(sizeof(WAVEFORMATEX));
  WAVEFORMATEX f;
  f.nChannels = std::uint16_t(audioFormat_.Channels);
  f.nSamplesPerSec = std::uint32_t(audioFormat_.SamplesPerSec);
  f.wBitsPerSample = std::uint16_t(audioFormat_.BitsPerSample);
  f.nBlockAlign = std::uint16_t(audioFormat_.BlockAlign());
  // For 44100 Hz, 16-bit stereo a frame has 4 bytes, which makes 176400 bytes per second.
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  // The first 16 bytes hold the plain PCM fields up to wBitsPerSample, so a buffer of that size is
  // enough. The result is the number of bytes copied.
  if (!Target || Size < 16) return 0;
  std::memcpy(reinterpret_cast<void*>(Target), &f, std::min<std::size_t>(Size, sizeof f));
  return LRESULT(std::min<std::size_t>(Size, sizeof f));
}

// Takes a PCM format the sound input can record; anything else (another tag, a block alignment
// or byte rate that does not fit, a format the device refuses) leaves the format as it was.
LRESULT TCaptureWindow::SetAudioFormat(WPARAM Size, LPARAM Source) {
  if (driver_ < 0 || !HasAudio() || !Source || Size < 16) return 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The file's sound track and the sound device were opened with the current format, so it must
    // not change during a capture.
    if (capturing_) return 0;
  }
  WAVEFORMATEX f;
  std::memcpy(&f, reinterpret_cast<const void*>(Source), std::min<std::size_t>(Size, sizeof f));
  const TAudioCaptureFormat wanted{int(f.nSamplesPerSec), int(f.nChannels), int(f.wBitsPerSample)};
  // The derived fields must agree with the basic ones: 22050 Hz, 16-bit stereo needs a block
  // alignment of 4 and 88200 bytes per second.
  if (f.wFormatTag != 1 || !wanted.IsValid() || f.nBlockAlign != wanted.BlockAlign() ||
      f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign)
    return 0;
  std::string reason;
  if (!SoundSupports(audioDevice_, wanted, reason)) return 0;
  audioFormat_ = wanted;
  return 1;
}

bool TCaptureWindow::StartSound(std::string& Reason) {
  return sound_->Start(audioDevice_, audioFormat_,
                      [this](const std::uint8_t* Data, std::size_t Bytes) { OnSoundData(Data, Bytes); }, Reason);
}

bool TCaptureWindow::TakeNextFrame(Picture& P) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only frames counted after this point end the wait, so a picture that was already there is not
  // taken.
  const std::uint64_t after = frameCount_;
  // wait_for gives up the lock while it waits, which lets OnDeviceFrame store the new frame. The
  // window's thread is blocked meanwhile.
  if (!arrived_.wait_for(lock, std::chrono::seconds(2), [&] { return frameCount_ > after || driver_ < 0; }) ||
      frameCount_ == after)
    return false;
  P = latest_;
  takenFrame_ = frameCount_;
  return true;
}

// Takes the newest picture even if it was taken before; it fails only while no frame has arrived
// since connecting.
bool TCaptureWindow::TakeLatestFrame(Picture& P) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (frameCount_ == 0) return false;
  P = latest_;
  takenFrame_ = frameCount_;
  return true;
}

// Keeps a copy of the picture and fills the bitmap that Paint draws later. Rows are copied one by
// one because ScanLine gives the address of each.
void TCaptureWindow::ShowPicture(const Picture& P) {
  shown_ = P;
  shownBitmap_.SetSize(P.width, P.height);
  for (int y = 0; y < P.height; ++y)
    std::memcpy(shownBitmap_.ScanLine(y), P.pixels.data() + std::size_t(y) * P.width, std::size_t(P.width) * 4);
  Invalidate();
}

void TCaptureWindow::CallFrameCallback(CAPVIDEOCALLBACK Callback, const Picture& P) {
  if (!Callback) return;
  std::vector<std::uint8_t> dib = PackedDib(P);
  VIDEOHDR header;
  // The callback gets the pixel rows only, without the info header. They live in the local dib, so
  // the pointer is good only during the call.
  header.lpData = dib.data() + sizeof(BITMAPINFOHEADER);
  // A 320 x 240 picture has rows of 960 bytes, so the length is 230400.
  header.dwBufferLength = header.dwBytesUsed = std::uint32_t(dib.size() - sizeof(BITMAPINFOHEADER));
  header.dwTimeCaptured = P.time;
  header.dwFlags = 1;  // done
  Callback(Handle(), &header);
}

void TCaptureWindow::Paint() {
  Canvas().Brush().SetColor(clBlack);
  // The width is 0 until ShowPicture has run for the first time.
  if (shown_.width <= 0) {
    Canvas().FillRect(ClientRect());
    return;
  }
  if (scale_) {
    // The stretched picture covers the whole client area, so no background is filled first.
    Canvas().StretchDraw(ClientRect(), shownBitmap_);
  } else {
    Canvas().FillRect(ClientRect());
    Canvas().Draw(0, 0, shownBitmap_);
  }
}

// Opens the file if one is wanted, switches capturing_ on and then starts the sound; if the sound
// fails, the switch is turned back and the file closed. With fYield set it returns while the
// capture goes on; otherwise it stays in the loop below until the capture has ended.
bool TCaptureWindow::StartCapture(bool ToFile) {
  if (driver_ < 0) return false;
  const bool withSound = parms_.fCaptureAudio && HasAudio();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (capturing_) return false;
    if (ToFile) {
      TVideoCaptureFormat format;
      device_.GetFormat(format);
      // The request is the time per frame: 40000 microseconds give 25 frames per second, and 0
      // means 15.
      const double fps = parms_.dwRequestMicroSecPerFrame ? 1e6 / parms_.dwRequestMicroSecPerFrame : 15.0;
      std::string reason;
      if (!writer_->Open(captureFile_, format.Width, format.Height, fps, reason, withSound ? &audioFormat_ : nullptr)) {
        Error(0, ("cannot write the capture file: " + reason).c_str());
        return false;
      }
    }
    // Must be set before the sound starts, because OnSoundData drops every block that comes while
    // it is false.
    capturing_ = true;
    captureToFile_ = ToFile;
    capturedFrames_ = 0;
    captureStart_ = GetTickCount();
    waveBlocks_.clear();
  }
  std::string reason;
  // Called without the lock: the sound thread may deliver its first block before Start returns,
  // and OnSoundData needs mutex_.
  if (withSound && !StartSound(reason)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      capturing_ = false;
      if (ToFile) writer_->Close();
    }
    Error(0, ("cannot record sound: " + reason).c_str());
    return false;
  }
  Status(IDS_CAP_BEGIN, "Capture Start");
  // Checks the end conditions every 20 ms, which is what ends a capture with fYield, where no loop
  // runs here.
  SetTimer(Handle(), CaptureTimer, 20);
  if (!parms_.fYield) {
    // Without yield the message returns when the capture has ended; the window system keeps
    // running meanwhile so that its end conditions can be seen.
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // StopCapture clears the switch, called either by CheckCaptureEnd below or by a
        // WM_CAP_STOP handled in ProcessMessages.
        if (!capturing_) break;
      }
      if (Application) Application->ProcessMessages();
      CheckCaptureEnd();
      if (yield_) yield_(Handle());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return true;
}

void TCaptureWindow::CheckCaptureEnd() {
  bool end = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!capturing_) return;
    // wTimeLimit is in seconds: a limit of 10 ends the capture once 10000 ms have passed.
    if (parms_.fLimitEnabled && GetTickCount() - captureStart_ >= parms_.wTimeLimit * 1000u) end = true;
  }
  // Qt reports the buttons for the whole application, so a press outside this window can end the
  // capture too.
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  if ((parms_.fAbortLeftMouse && (buttons & Qt::LeftButton)) || (parms_.fAbortRightMouse && (buttons & Qt::RightButton)))
    end = true;
  // Called after the lock is released, since StopCapture locks mutex_ itself and a std::mutex
  // cannot be locked twice by one thread.
  if (end) StopCapture();
}

// Clears the switch first, so that both worker threads ignore what comes later and a second call
// returns at once. Then the sound ends, the file is finished and the remaining blocks are handed
// out.
void TCaptureWindow::StopCapture() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!capturing_) return;
    capturing_ = false;
  }
  // The lock is not held here: the sound thread may be waiting for it in OnSoundData, and Stop
  // ends that thread.
  sound_->Stop();  // after capturing_ is cleared its last block is not written
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (captureToFile_) writer_->Close();
  }
  KillTimer(Handle(), CaptureTimer);
  // Hands out the blocks still queued before the end is reported, so the callback has them all
  // when the status arrives.
  CallWaveCallbacks();
  Status(IDS_CAP_END, "Capture End");
}

void TCaptureWindow::WndProc(TMessage& Message) {
  // Takes the capture range, the two private messages and the window's own two timers; a timer
  // with another number goes on to the base class.
  if ((Message.Msg >= WM_CAP_START && Message.Msg <= WM_CAP_START + 110) || Message.Msg == WM_CAP_FRAME_ARRIVED ||
      Message.Msg == WM_CAP_WAVE_ARRIVED || Message.Msg == WM_TIMER) {
    if (Message.Msg != WM_TIMER || Message.WParam == PreviewTimer || Message.WParam == CaptureTimer) {
      Message.Result = HandleCapMessage(Message);
      return;
    }
  }
  TCustomControl::WndProc(Message);
}

// Copies the whole structure or nothing: a buffer that is too small fails instead of receiving a
// part.
template <typename T>
bool CopyOut(const T& Value, WPARAM Size, LPARAM Target) {
  if (!Target || Size < sizeof(T)) return false;
  std::memcpy(reinterpret_cast<void*>(Target), &Value, sizeof(T));
  return true;
}

// Runs on the window's thread and returns the message result, where 0 stands for a refused or
// failed request. Data shared with the worker threads is locked here or in the method called, and
// a case must not hold mutex_ when it calls a method that locks it.
LRESULT TCaptureWindow::HandleCapMessage(TMessage& M) {
  const bool connected = driver_ >= 0;
  switch (M.Msg) {
    case WM_TIMER:
      if (M.WParam == CaptureTimer) {
        CheckCaptureEnd();
        return 0;
      }
      if (preview_) {
        Picture p;
        bool fresh = false;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // A tick without a new frame neither repaints nor calls the frame callback.
          fresh = frameCount_ != takenFrame_ && frameCount_ > 0;
        }
        if (fresh && TakeLatestFrame(p)) {
          ShowPicture(p);
          CallFrameCallback(frame_, p);
        }
      }
      return 0;
    case WM_CAP_FRAME_ARRIVED: {
      Picture p;
      // Takes the newest picture, so when several frames came in before this message was handled,
      // the last of them is handed out.
      if (videoStream_ && TakeLatestFrame(p)) CallFrameCallback(videoStream_, p);
      return 0;
    }
    case WM_CAP_WAVE_ARRIVED:
      CallWaveCallbacks();
      return 0;
    // Callbacks can be set before connecting, which lets the caller hear of everything from the
    // start; a zero LParam removes one.
    case WM_CAP_SET_CALLBACK_ERROR: error_ = reinterpret_cast<CAPERRORCALLBACK>(M.LParam); return 1;
    case WM_CAP_SET_CALLBACK_STATUS: status_ = reinterpret_cast<CAPSTATUSCALLBACK>(M.LParam); return 1;
    case WM_CAP_SET_CALLBACK_YIELD: yield_ = reinterpret_cast<CAPYIELDCALLBACK>(M.LParam); return 1;
    case WM_CAP_SET_CALLBACK_FRAME: frame_ = reinterpret_cast<CAPVIDEOCALLBACK>(M.LParam); return 1;
    case WM_CAP_SET_CALLBACK_VIDEOSTREAM: videoStream_ = reinterpret_cast<CAPVIDEOCALLBACK>(M.LParam); return 1;
    case WM_CAP_SET_CALLBACK_WAVESTREAM: waveStream_ = reinterpret_cast<CAPWAVECALLBACK>(M.LParam); return 1;
    case WM_CAP_SET_CALLBACK_CAPCONTROL: capControl_ = reinterpret_cast<CAPCONTROLCALLBACK>(M.LParam); return 1;
    case WM_CAP_DRIVER_CONNECT: return Connect(int(M.WParam)) ? 1 : 0;
    case WM_CAP_DRIVER_DISCONNECT:
      if (!connected) return 0;
      Disconnect();
      return 1;
    case WM_CAP_DRIVER_GET_CAPS: {
      if (!connected) return 0;
      CAPDRIVERCAPS caps;
      caps.wDeviceIndex = std::uint32_t(driver_);
      caps.fCaptureInitialized = true;
      return CopyOut(caps, M.WParam, M.LParam) ? 1 : 0;
    }
    case WM_CAP_GET_STATUS: {
      if (!connected) return 0;
      CAPSTATUS status;
      TVideoCaptureFormat format;
      if (device_.GetFormat(format)) {
        status.uiImageWidth = std::uint32_t(format.Width);
        status.uiImageHeight = std::uint32_t(format.Height);
      }
      status.fLiveWindow = preview_;
      status.fScale = scale_;
      status.fAudioHardware = HasAudio();
      status.fCapFileExists = std::filesystem::exists(captureFile_);
      // Covers the fields that the capture thread changes. The frame count of the last capture
      // stays readable after its end, while the elapsed time goes back to 0.
      std::lock_guard<std::mutex> lock(mutex_);
      status.fCapturingNow = capturing_;
      status.dwCurrentVideoFrame = capturedFrames_;
      status.dwCurrentTimeElapsedMS = capturing_ ? GetTickCount() - captureStart_ : 0;
      return CopyOut(status, M.WParam, M.LParam) ? 1 : 0;
    }
    case WM_CAP_GET_SEQUENCE_SETUP:
      return connected && CopyOut(parms_, M.WParam, M.LParam) ? 1 : 0;
    case WM_CAP_SET_SEQUENCE_SETUP:
      if (!connected || !M.LParam || M.WParam < sizeof(CAPTUREPARMS)) return 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        std::memcpy(&parms_, reinterpret_cast<const void*>(M.LParam), sizeof parms_);
        // Turns the request for sound off when there is no sound input, so reading the setup back
        // shows the caller what will be recorded.
        if (!HasAudio()) parms_.fCaptureAudio = false;
      }
      return 1;
    case WM_CAP_GET_VIDEOFORMAT: {
      if (!connected) return 0;
      if (M.WParam == 0 || M.LParam == 0) return LRESULT(sizeof(BITMAPINFOHEADER));
      TVideoCaptureFormat format;
      if (!device_.GetFormat(format)) return 0;
      BITMAPINFOHEADER h;
      h.biWidth = format.Width;
      h.biHeight = format.Height;
      // Describes the converted pictures that callbacks and files get, not the device's own pixel
      // format. For 640 x 480 the rows have 1920 bytes and the image 921600.
      h.biBitCount = 24;
      h.biSizeImage = std::uint32_t(((std::size_t(format.Width) * 3 + 3) & ~std::size_t(3)) * format.Height);
      return CopyOut(h, M.WParam, M.LParam) ? LRESULT(sizeof h) : 0;
    }
    case WM_CAP_SET_PREVIEW:
      if (!connected) return 0;
      preview_ = M.WParam != 0;
      if (preview_) SetTimer(Handle(), PreviewTimer, std::uint32_t(previewRate_));
      else KillTimer(Handle(), PreviewTimer);
      return 1;
    case WM_CAP_SET_PREVIEWRATE:
      if (!connected || M.WParam == 0) return 0;
      // Kept even while the preview is off, and used when it is next switched on.
      previewRate_ = int(M.WParam);
      if (preview_) SetTimer(Handle(), PreviewTimer, std::uint32_t(previewRate_));
      return 1;
    case WM_CAP_SET_SCALE:
      if (!connected) return 0;
      scale_ = M.WParam != 0;
      Invalidate();
      return 1;
    case WM_CAP_GET_AUDIOFORMAT: return GetAudioFormat(M.WParam, M.LParam);
    case WM_CAP_SET_AUDIOFORMAT: return SetAudioFormat(M.WParam, M.LParam);
    case WM_CAP_SET_OVERLAY:
    case WM_CAP_DLG_VIDEOFORMAT:
    case WM_CAP_DLG_VIDEOSOURCE:
    case WM_CAP_DLG_VIDEODISPLAY:
    case WM_CAP_DLG_VIDEOCOMPRESSION:
      return 0;  // no overlay, no driver dialogs
    case WM_CAP_GRAB_FRAME_NOSTOP: {
      Picture p;
      // Waits for a new frame, so the message can take up to two seconds.
      if (!connected || !TakeNextFrame(p)) return 0;
      ShowPicture(p);
      CallFrameCallback(frame_, p);
      return 1;
    }
    case WM_CAP_SEQUENCE: return StartCapture(true) ? 1 : 0;
    case WM_CAP_SEQUENCE_NOFILE: return StartCapture(false) ? 1 : 0;
    case WM_CAP_STOP:
      if (!connected) return 0;
      StopCapture();
      return 1;
    case WM_CAP_FILE_SET_CAPTURE_FILE:
      if (!M.LParam) return 0;
      // The name is copied and takes effect when a file is next opened; a capture already running
      // keeps its file.
      captureFile_ = reinterpret_cast<const char*>(M.LParam);
      return 1;
    case WM_CAP_FILE_ALLOCATE:
      return connected ? 1 : 0;  // the file grows as it is written
    case WM_CAP_FILE_SAVEAS: {
      if (!connected || !M.LParam) return 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The file is incomplete until the capture has ended, so it is not copied before.
        if (capturing_ && captureToFile_) return 0;
      }
      std::error_code failed;
      const std::string target = reinterpret_cast<const char*>(M.LParam);
      if (!std::filesystem::exists(captureFile_)) return 0;
      // When both names mean the same file there is nothing to copy. An error set here, as for a
      // target that does not exist yet, is replaced by the result of copy_file.
      if (std::filesystem::equivalent(captureFile_, target, failed)) return 1;
      std::filesystem::copy_file(captureFile_, target, std::filesystem::copy_options::overwrite_existing, failed);
      return failed ? 0 : 1;
    }
    case WM_CAP_FILE_SAVEDIB: {
      Picture p;
      if (!connected || !M.LParam || !TakeLatestFrame(p)) return 0;
      const std::vector<std::uint8_t> dib = PackedDib(p);
      // The BMP file header has 14 bytes: the letters BM, the file size at byte 2 and the offset
      // of the pixels at byte 10. With a 40-byte info header that offset is 54, and a 320 x 240
      // picture makes a file of 230454 bytes.
      std::vector<std::uint8_t> file(14, 0);
      file[0] = 'B';
      file[1] = 'M';
      const std::uint32_t size = std::uint32_t(14 + dib.size()), offset = 14 + sizeof(BITMAPINFOHEADER);
      std::memcpy(file.data() + 2, &size, 4);
      std::memcpy(file.data() + 10, &offset, 4);
      file.insert(file.end(), dib.begin(), dib.end());
      std::FILE* f = std::fopen(reinterpret_cast<const char*>(M.LParam), "wb");
      if (!f) return 0;
      const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
      // The file is closed even after a short write, and an error on closing, when buffered data
      // is flushed, counts as a failure too.
      return (std::fclose(f) == 0 && written) ? 1 : 0;
    }
    case WM_CAP_EDIT_COPY: {
      Picture p;
      if (!connected || !TakeLatestFrame(p)) return 0;
      // The clipboard takes the DIB alone, without the 14 bytes that a BMP file has in front.
      return SetClipboardDib(PackedDib(p)) ? 1 : 0;
    }
    case WM_CAP_SINGLE_FRAME_OPEN: {
      if (!connected) return 0;
      std::lock_guard<std::mutex> lock(mutex_);
      // Sequences and single frames share writer_, and opening it again would end the file in
      // progress.
      if (singleFrameOpen_ || capturing_) return 0;
      TVideoCaptureFormat format;
      device_.GetFormat(format);
      std::string reason;
      // The frames are later written without a time, so each takes the next place: 30 of them play
      // for two seconds at 15 frames per second.
      if (!writer_->Open(captureFile_, format.Width, format.Height, 15.0, reason)) return 0;
      singleFrameOpen_ = true;
      return 1;
    }
    case WM_CAP_SINGLE_FRAME: {
      Picture p;
      // The wait comes before the lock below, because TakeNextFrame locks mutex_ itself.
      if (!connected || !singleFrameOpen_ || !TakeNextFrame(p)) return 0;
      ShowPicture(p);
      std::lock_guard<std::mutex> lock(mutex_);
      return writer_->WriteFrame(p.pixels.data(), p.width, p.height) ? 1 : 0;
    }
    case WM_CAP_SINGLE_FRAME_CLOSE: {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!singleFrameOpen_) return 0;
      // Cleared before closing, so the single-frame file counts as ended even when Close reports a
      // failure.
      singleFrameOpen_ = false;
      return writer_->Close() ? 1 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// Needs a parent and returns 0 without one. The new window is entered in the map under its handle,
// which is how the functions below find it; the unnamed last argument has no effect.
HWND capCreateCaptureWindow(const std::string& WindowName, bool Visible, int X, int Y, int Width, int Height,
                            TWinControl* Parent, int) {
  if (!Parent) return 0;
  auto* window = new TCaptureWindow(Parent);
  window->SetName(WindowName);
  window->SetBounds(X, Y, Width, Height);
  window->SetVisible(Visible);
  Windows()[window->Handle()] = window;
  return window->Handle();
}

bool DestroyCaptureWindow(HWND Wnd) {
  TCaptureWindow* window = WindowOf(Wnd);
  if (!window) return false;
  // Removed from the map first, so a callback that runs while the destructor disconnects no longer
  // finds the window by its handle.
  Windows().erase(Wnd);
  delete window;
  return true;
}

bool IsCaptureWindow(HWND Wnd) { return WindowOf(Wnd) != nullptr; }

bool MoveCaptureWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint) {
  TCaptureWindow* window = WindowOf(Wnd);
  if (!window) return false;
  window->SetBounds(X, Y, Width, Height);
  if (Repaint) window->Invalidate();
  return true;
}

bool ShowCaptureWindow(HWND Wnd, bool Show) {
  TCaptureWindow* window = WindowOf(Wnd);
  if (!window) return false;
  window->SetVisible(Show);
  return true;
}

// Opens the device just to read its name and version, so one that cannot be opened counts as
// missing. Indexes run from 0 to 9, and on failure Name and Version stay unchanged.
bool capGetDriverDescription(int Index, std::string& Name, std::string& Version) {
  if (Index < 0 || Index > 9) return false;
  TVideoCaptureDevice probe;
  std::string reason;
  if (!probe.Open(Index, reason)) return false;
  Name = probe.CardName();
  Version = probe.Info().VersionText();
  return true;
}

// Replaces any earlier hook; an empty one turns the mouse reports off.
bool SetCaptureWindowMouseHook(HWND Wnd, TCaptureMouseHook Hook) {
  TCaptureWindow* window = WindowOf(Wnd);
  if (!window) return false;
  window->MouseHook = std::move(Hook);
  return true;
}
