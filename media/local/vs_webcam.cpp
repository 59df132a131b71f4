/*
 * Captures pictures from a video device through a filter graph and pushes them to the camera as
 * 32-bit frames. EnumerateDevices must fill the device list and the monikers first; OpenDevice
 * then builds the graph and picks a mode, and StartCapture runs it. Samples reach FrameHandler on
 * the device's capture thread, where ConvertWebCamSample turns them into the shared frame. lock_
 * keeps graph changes and samples apart, and busy_ turns samples away while a mode change or stop
 * is under way. Changing mode, resolution or rate on a running graph stops it and runs it again.
 */
#include "media/local/vs_webcam.h"

#include <cmath>
#include <cstring>

#include "media/codec/vs_yuv_to_rgb.h"
#include "media/core/vs_errors.h"
#include "platform/graphics/jpeg.h"
#include "platform/gui/dialogs.h"
#include "platform/kernel/application.h"
#include "platform/kernel/sync.h"
#include "platform/media/capture/video_device.h"

namespace {

// One row of the format table. The class is 0 for RGB with alpha, 1 for plain RGB, 2 for YUV and 3
// for the rest; the bit count is the average per pixel, so NV12 has 12. Names are not unique: two
// byte orders share "RGB24".
struct SubtypeInfo {
  std::uint32_t fourCC;
  const char* name;
  std::uint8_t subtypeClass;
  int bitCount;
};

// The pixel formats a capture device may offer, with the names and classes the mode list shows.
const SubtypeInfo Subtypes[] = {
    {VideoFourCC('A', 'Y', 'U', 'V'), "AYUV", 2, 32}, {video_format::YUYV, "YUY2", 2, 16},
    {video_format::UYVY, "UYVY", 2, 16},              {VideoFourCC('I', 'M', 'C', '1'), "IMC1", 2, 12},
    {VideoFourCC('I', 'M', 'C', '2'), "IMC2", 2, 12}, {VideoFourCC('I', 'M', 'C', '3'), "IMC3", 2, 12},
    {VideoFourCC('I', 'M', 'C', '4'), "IMC4", 2, 12}, {video_format::YV12, "YV12", 2, 12},
    {video_format::NV12, "NV12", 2, 12},              {VideoFourCC('I', 'Y', 'U', 'V'), "IYUV", 2, 12},
    {video_format::I420, "I420", 2, 12},              {VideoFourCC('Y', '2', '1', '1'), "Y211", 2, 8},
    {VideoFourCC('4', '1', '1', 'P'), "Y411", 2, 12}, {VideoFourCC('Y', '4', '1', 'P'), "Y41P", 2, 12},
    {VideoFourCC('Y', 'V', 'U', '9'), "YVU9", 2, 9},  {video_format::YVYU, "YVYU", 2, 16},
    {VideoFourCC('R', 'G', 'B', '1'), "RGB1", 1, 1},  {VideoFourCC('R', 'G', 'B', '4'), "RGB4", 1, 4},
    {VideoFourCC('R', 'G', 'B', '8'), "RGB8", 1, 8},  {video_format::RGB565, "RGB565", 1, 16},
    {video_format::RGB555, "RGB555", 1, 16},          {video_format::BGR24, "RGB24", 1, 24},
    {video_format::RGB24, "RGB24", 1, 24},            {video_format::BGR32, "RGB32", 1, 32},
    {VideoFourCC('A', 'R', '1', '5'), "ARGB1555", 0, 16}, {VideoFourCC('A', 'R', '1', '2'), "ARGB4444", 0, 16},
    {VideoFourCC('A', 'R', '2', '4'), "ARGB32", 0, 32},   {video_format::MJPEG, "MJPEG", 3, 24},
};

// Returns a pointer into the static table, or null for a format that is not listed.
const SubtypeInfo* FindSubtype(std::uint32_t FourCC) {
  for (const SubtypeInfo& s : Subtypes)
    if (s.fourCC == FourCC) return &s;
  return nullptr;
}

// Width -1 is the mark for "not read from the device yet" that GetCurrentMode tests.
TVsCamVideoMode EmptyMode() {
  TVsCamVideoMode m;
  m.Index = -1;
  m.Width = -1;
  m.Height = -1;
  m.BitCount = 0;
  m.SubtypeClass = 3;
  return m;
}

// Index is left out on purpose: a mode read back from the device carries -1 there until
// GetCurrentModeIndex has found it in the list.
bool SameMode(const TVsCamVideoMode& A, const TVsCamVideoMode& B) {
  return A.Width == B.Width && A.Height == B.Height && A.BitCount == B.BitCount && A.SubtypeClass == B.SubtypeClass &&
         A.SubtypeName == B.SubtypeName && A.MajorType == B.MajorType && A.FormatType == B.FormatType &&
         A.Subtype == B.Subtype;
}

// The bytes a raw sample of the format needs; 0 for compressed and unknown formats.
std::size_t RawSampleBytes(std::uint32_t FourCC, int W, int H) {
  switch (FourCC) {
    case video_format::YUYV: return YuvFrameSize(TVsYuvLayout::YUY2, W, H);
    case video_format::YVYU: return YuvFrameSize(TVsYuvLayout::YVYU, W, H);
    case video_format::UYVY: return YuvFrameSize(TVsYuvLayout::UYVY, W, H);
    case video_format::NV12: return YuvFrameSize(TVsYuvLayout::NV12, W, H);
    case video_format::I420: return YuvFrameSize(TVsYuvLayout::I420, W, H);
    case video_format::YV12: return YuvFrameSize(TVsYuvLayout::YV12, W, H);
    case video_format::BGR24:
    // The factor is a std::size_t, so the product is not computed in int. A 640 x 480 picture
    // needs 3 * 640 * 480 = 921600 bytes.
    case video_format::RGB24: return std::size_t(3) * W * H;
    case video_format::BGR32: return std::size_t(4) * W * H;
    case video_format::RGB565:
    case video_format::RGB555: return std::size_t(2) * W * H;
    default: return 0;
  }
}

}  // namespace

// An unlisted format becomes "Other" in class 3, the class MJPEG has too, so the class alone does
// not tell them apart.
void ClassifySubtype(std::uint32_t FourCC, std::string& Name, std::uint8_t& SubtypeClass) {
  if (const SubtypeInfo* s = FindSubtype(FourCC)) {
    Name = s->name;
    SubtypeClass = s->subtypeClass;
  } else {
    Name = "Other";
    SubtypeClass = 3;
  }
}

// An unknown format has 0 bits, which also makes the sample size computed in SetGrabberType 0.
int BitCountOfFourCC(std::uint32_t FourCC) {
  const SubtypeInfo* s = FindSubtype(FourCC);
  return s ? s->bitCount : 0;
}

// --- the base

TVsCustomWebCam::TVsCustomWebCam(bool CreateSuspended) : TVsBaseThread(CreateSuspended) {}

TVsCustomWebCam::~TVsCustomWebCam() = default;

// This thread handles no pictures; it just stays alive until it is terminated. Waits are limited
// to 1000 ms, or 50 ms without an event, so termination is noticed even when nobody signals.
void TVsCustomWebCam::Run() {
  while (!Terminated()) {
    if (WakeEvent()) {
      WakeEvent()->WaitFor(1000);
      WakeEvent()->ResetEvent();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

void TVsCustomWebCam::Sync(const std::function<void()>& Method) { TThread::Synchronize(nullptr, Method); }

int TVsCustomWebCam::GetDeviceCount() { return VideoDeviceList().GetCount(); }

// The name is cleared first, so a negative index or a missing device yields an empty string, not
// the caller's old text.
void TVsCustomWebCam::GetDeviceName(int Index, std::string& Name) {
  Name.clear();
  if (Index < 0) return;
  TVsMVideoDevice* d = VideoDeviceList().GetDevice(Index);
  if (d) Name = d->Name();
}

void TVsCustomWebCam::GetDevicePath(int Index, std::string& Path) {
  Path.clear();
  if (Index < 0) return;
  TVsMVideoDevice* d = VideoDeviceList().GetDevice(Index);
  if (d) Path = d->DevicePath();
}

// An index past the end selects the last device: with two devices, 5 becomes 1. Without devices
// the result is -1, which BuildGraph ignores.
void TVsCustomWebCam::SelectDevice(int Index) { OpenDevice(std::min(Index, GetDeviceCount() - 1)); }

void TVsCustomWebCam::GetDeviceNames(std::vector<std::string>& Strings) {
  Strings.clear();
  for (int i = 0; i < VideoDeviceList().GetCount(); ++i) Strings.push_back(VideoDeviceList().GetDevice(i)->Name());
}

// --- the web camera

TVsWebCam::TVsWebCam(bool CreateSuspended) : TVsCustomWebCam(CreateSuspended) {
  graph_ = std::make_unique<TVsFilterGraph>(nullptr);
  captureFilter_ = std::make_unique<TVsFilter>(nullptr);
  grabber_ = std::make_unique<TVsSampleGrabber>(nullptr);
  // Both filters are tied to the one graph, so BuildGraph can switch them together through
  // SetActive. They are released before the graph in the destructor.
  captureFilter_->SetFilterGraph(graph_.get());
  grabber_->SetFilterGraph(graph_.get());
  grabber_->OnSample = [this](TObject*, double, const TVsMediaSample& Sample) { return FrameHandler(Sample); };
  grabber_->OnBuffer = [](TObject*, double, const std::uint8_t*, int) {};
  CreateWakeEvent();
}

// The order matters. The alive flag drops first, so a queued first-frame call does nothing;
// CloseDevice then ends the capture thread that uses the members; after that the own thread is
// ended, and the filters go before their graph.
TVsWebCam::~TVsWebCam() {
  *alive_ = false;
  CloseDevice();
  Terminate();
  // A thread that was not started or has already finished is not waited for. Terminate comes
  // before the event, so the woken loop sees the flag and leaves.
  if (Started() && !Finished()) {
    if (WakeEvent()) WakeEvent()->SetEvent();
    WaitFor();
  }
  grabber_.reset();
  captureFilter_.reset();
  graph_.reset();
}

// Returns null for an index outside the list, so callers need no range check of their own.
TVsMVideoDevice* TVsWebCam::Device(int Index) const {
  if (Index < 0 || Index >= VideoDeviceList().GetCount()) return nullptr;
  return VideoDeviceList().GetDevice(Index);
}

TVideoCaptureDevice* TVsWebCam::CaptureDevice() const { return captureFilter_ ? captureFilter_->Device() : nullptr; }

void TVsWebCam::EnumerateDevices() {
  TVsLockGuard guard(lock_);
  // The old index is given up, because after a new enumeration it could name another device.
  deviceIndex_ = -1;
  VideoDeviceList().Clear();
  monikers_.clear();
  for (const TVideoDeviceInfo& info : EnumerateVideoDevices()) {
    // One list: a device the list takes as a duplicate gets no moniker either, so an index
    // always names the same device in both.
    const int before = VideoDeviceList().GetCount();
    VideoDeviceList().AddDevice(info.Card, info.Path);
    if (VideoDeviceList().GetCount() > before) monikers_.push_back(info.Path);
  }
}

void TVsWebCam::OpenDevice(int Index) {
  // The mode index -2 means that no mode was asked for, so BuildGraph chooses one by resolution.
  // The two read flags are lowered because they belong to the device opened before.
  BuildGraph(Index, -2, videoResolution_);
  cameraControlRead_ = false;
  procAmpRead_ = false;
}

// Opens the device behind a moniker and leaves the graph ready to run. A capture that was running
// is stopped first and started again at the end if the build succeeds. An index outside the
// monikers changes nothing.
void TVsWebCam::BuildGraph(int Index, int ModeIndex, TVsVideoResolution Resolution) {
  if (Index < 0 || Index >= int(monikers_.size())) return;
  const bool wasRunning = IsRunning();
  if (wasRunning) StopCapture();
  // ApplyMode takes lock_ again on this thread further down, so the lock has to be recursive.
  // Samples arriving in the meantime are dropped by the TryLock in FrameHandler.
  lock_.Lock();
  bool locked = true;
  // Lets each exit give up the lock by hand before StartCapture or a return; a second call does
  // nothing.
  auto release = [&] {
    if (locked) lock_.Release();
    locked = false;
  };
  try {
    graph_->ClearGraph();
    graph_->SetActive(false);
    // The moniker is set while the graph is inactive. The device is looked for only after the
    // graph has been switched on again.
    captureFilter_->BaseFilter().SetMoniker(monikers_[std::size_t(Index)]);
    graph_->SetActive(true);
    if (!CaptureDevice()) throw EVsMediaError(MediaErrorMessage(MediaResultFromSystemError(2)));
    TVsMVideoDevice* device = Device(Index);
    if (!device) throw EVsMediaError("no such device");
    // Forgets the mode of an earlier opening, so GetCurrentMode asks the device again.
    device->CurrentMode() = EmptyMode();
    LoadModes(Index);
    if (device->GetModeCount() > 0) {
      TVsCamVideoMode first;
      // An index that does not fit falls back to the first mode: with five modes, 3 stays 3, while
      // -2 and 9 become 0.
      device->GetMode(std::max(ModeIndex, 0) < device->GetModeCount() ? std::max(ModeIndex, 0) : 0, first);
      grabber_->MediaType().SetMajorType(first.MajorType);
      grabber_->MediaType().SetSubtype(first.Subtype);
      grabber_->MediaType().SetFormatType(first.FormatType);
      grabber_->UpdateMediaType();
    }
    // Set before a mode is applied, because ApplyMode and ChooseModeForResolution find the device
    // through it.
    deviceIndex_ = Index;
  } catch (const Exception&) {
    lastError_ = vsweOpenFailed;
    deviceIndex_ = -1;
    release();
    return;
  }
  if (ModeIndex >= 0) ApplyMode(ModeIndex);
  else ChooseModeForResolution(Resolution);
  // Comes after the mode, since it reads back the format now in force and adds the rate to it.
  ApplyStreamFrameRate(framePerSec_);
  if (!graph_->AddFilter("NullRender")) {
    lastError_ = vsweNullRendererAdd;
    release();
    return;
  }
  // The capture stream runs through the grabber into the sink: both must be in the graph.
  const std::vector<std::string> filters = graph_->Filters();
  if (CaptureDevice() && std::find(filters.begin(), filters.end(), grabber_->GetName()) != filters.end()) {
    deviceIndex_ = Index;
    release();
    if (wasRunning) StartCapture();
  } else {
    deviceIndex_ = -1;
    lastError_ = vsweRenderFailed;
    release();
  }
}

// The modes are read once and kept in the device's list entry; a filled list is left alone, so
// calling this repeatedly costs little. Sizes are stored without sign, because a format may give a
// negative height for its row order.
void TVsWebCam::LoadModes(int Index) {
  TVsMVideoDevice* device = Device(Index);
  TVideoCaptureDevice* capture = CaptureDevice();
  if (!device || !capture || device->GetModeCount() > 0) return;
  const std::vector<TVideoCaptureMode> modes = capture->Modes();
  for (std::size_t i = 0; i < modes.size(); ++i) {
    TVsCamVideoMode m;
    m.Index = int(i);
    m.Width = std::abs(modes[i].Width);
    m.Height = std::abs(modes[i].Height);
    m.BitCount = std::uint8_t(BitCountOfFourCC(modes[i].FourCC));
    ClassifySubtype(modes[i].FourCC, m.SubtypeName, m.SubtypeClass);
    m.MajorType = MEDIATYPE_Video;
    m.Subtype = MediaSubtypeOf(modes[i].FourCC);
    m.FormatType = FORMAT_VideoInfo;
    device->AddMode(m);
  }
}

// Picks the largest listed mode that fits into the wanted size. choosingMode_ stops a nested call.
// When the resolution has no size of its own, the device keeps its present mode.
void TVsWebCam::ChooseModeForResolution(TVsVideoResolution Resolution) {
  if (choosingMode_ || deviceIndex_ < 0 || deviceIndex_ >= GetDeviceCount()) return;
  choosingMode_ = true;
  int W = 0, H = 0;
  VideoResolutionToSize(Resolution, W, H);
  if (W > 0) {
    TVsMVideoDevice* device = Device(deviceIndex_);
    int bestW = 0, bestH = 0, best = -1;
    for (int i = 0; device && i < device->GetModeCount(); ++i) {
      TVsCamVideoMode m;
      device->GetMode(i, m);
      // Both sides must grow for a mode to replace the best one. For 1280 x 720, the modes 640 x
      // 480, 1280 x 720 and 1920 x 1080 give the second. After 640 x 480, an 800 x 480 mode is
      // passed over, and of equal sizes the first wins.
      if (W >= m.Width && H >= m.Height && bestW < m.Width && bestH < m.Height) {
        best = i;
        bestW = m.Width;
        bestH = m.Height;
      }
    }
    if (best != -1 && best != GetCurrentModeIndex()) ApplyMode(best);
  }
  choosingMode_ = false;
}

void TVsWebCam::SetGrabberType(const TVsCamVideoMode& Mode, double Fps) {
  TVsMediaType& type = grabber_->MediaType();
  type.SetMajorType(Mode.MajorType);
  type.SetSubtype(Mode.Subtype);
  type.SetFormatType(Mode.FormatType);
  // The format block is allocated and zeroed before VideoInfo is used to fill it.
  type.Format().assign(sizeof(VIDEOINFOHEADER), 0);
  VIDEOINFOHEADER* vi = type.VideoInfo();
  // The time per frame is in units of 100 ns: 25 frames per second give 400000. A rate of zero or
  // less counts as 25, and the result is at least 1.
  vi->AvgTimePerFrame = std::max<std::int64_t>(1, std::int64_t(std::nearbyint(10000000.0 / (Fps > 0 ? Fps : 25.0))));
  // The width is rounded up to a multiple of four pixels: 638 becomes 640, so with 480 rows of 16
  // bits the size is 16 * 480 * 640 / 8 = 614400 bytes.
  const std::uint32_t sampleSize = std::uint32_t(Mode.BitCount) * std::uint32_t(Mode.Height) *
                                   ((std::uint32_t(Mode.Width) + 3) & ~3u) / 8;
  vi->bmiHeader.biWidth = Mode.Width;
  vi->bmiHeader.biHeight = Mode.Height;
  vi->bmiHeader.biBitCount = Mode.BitCount;
  vi->bmiHeader.biSizeImage = sampleSize;
  type.SampleSize = sampleSize;
}

// Switches the device to a listed mode, stopping a running graph for it and running it again
// whether or not the mode was taken. Returns false for an inactive graph, a bad index or a
// refusal.
bool TVsWebCam::ApplyMode(int Index) {
  if (!graph_->Active() || Index < 0) return false;
  TVsLockGuard guard(lock_);
  // While this is up, FrameHandler drops samples and StopCapture returns at once.
  busy_ = true;
  const int wasState = graph_->GetState();
  if (wasState == 2 && !graph_->StopGraph()) lastError_ = vsweStopFailed;
  bool result = false;
  try {
    LoadModes(deviceIndex_);
    TVsMVideoDevice* device = Device(deviceIndex_);
    TVideoCaptureDevice* capture = CaptureDevice();
    if (device && capture && Index < device->GetModeCount()) {
      TVsCamVideoMode mode;
      device->GetMode(Index, mode);
      SetGrabberType(mode, framePerSec_);
      grabber_->UpdateMediaType();
      TVideoCaptureFormat actual;
      // The device may answer with another size than asked. If 1280 x 720 is requested and 640 x
      // 480 comes back, the call counts as failed and CurrentMode keeps its old value.
      if (capture->SetFormat(FourCCOfSubtype(mode.Subtype), mode.Width, mode.Height, actual) == 0 &&
          actual.Width == mode.Width && actual.Height == mode.Height) {
        device->CurrentMode() = mode;
        result = true;
      }
    }
  } catch (const Exception&) {
    result = false;
  }
  busy_ = false;
  if (wasState == 2) RunAgain(wasState);
  return result;
}

// A false return is stored as an error and reported as the end of the stream; an exception from
// Run passes through to the caller.
void TVsWebCam::RunAgain(int) {
  if (!graph_->Run()) {  // raises on a failure code
    lastError_ = vsweRunFailed;
    if (OnEndVideoStream) Sync([this] { OnEndVideoStream(Camera, lastError_); });
  }
}

bool TVsWebCam::SetModeIndex(int Index) {
  if (deviceIndex_ < 0 || deviceIndex_ >= GetDeviceCount()) return false;
  const int current = GetCurrentModeIndex();
  if (Index == current) return true;
  const bool result = ApplyMode(Index);
  // After a refusal the former mode is applied again, yet the result stays false. This is not
  // possible when the former mode was not in the list.
  if (!result && current >= 0) ApplyMode(current);
  return result;
}

void TVsWebCam::SetVideoResolution(TVsVideoResolution Value) {
  if (Value != videoResolution_) ApplyResolution(Value);
}

void TVsWebCam::ApplyResolution(TVsVideoResolution Value) {
  if (deviceIndex_ < 0) return;
  // With an inactive graph the wish is just stored; BuildGraph uses it when the device is opened.
  if (!graph_->Active()) {
    videoResolution_ = Value;
    return;
  }
  int W = 0, H = 0;
  VideoResolutionToSize(Value, W, H);
  if (W == 0) {
    videoResolution_ = vsDefault;
    return;
  }
  busy_ = true;
  const int wasState = graph_->GetState();
  // Stopping here means ApplyMode finds the graph already stopped and does not run it itself, so
  // trying two modes in a row causes a single restart at the end.
  if (wasState == 2 && !graph_->StopGraph()) lastError_ = vsweStopFailed;
  TVsMVideoDevice* device = Device(deviceIndex_);
  const int nearest = device ? device->FindNearestMode(W, H) : -1;
  const bool ok = SetModeIndex(nearest);
  // A refused mode falls back to the first one; the wanted resolution is then not what the
  // device delivers, so the setting keeps its old value.
  if (!ok && nearest != 0 && GetModeCount() > 0) SetModeIndex(0);
  busy_ = false;
  if (wasState == 2) RunAgain(wasState);
  if (ok) videoResolution_ = Value;
}

void TVsWebCam::SetFramePerSec(double Value) {
  if (std::fabs(framePerSec_ - Value) <= 0.00001) return;
  framePerSec_ = Value;
  if (!graph_->Active()) return;
  const bool wasRunning = IsRunning();
  // Rebuilds the graph, and BuildGraph passes the new rate to the device through
  // ApplyStreamFrameRate.
  OpenDevice(deviceIndex_);
  if (wasRunning) StartCapture();
}

// Takes the device's present format, writes it with the rate into the grabber's type and then sets
// the rate at the device. framePerSec_ changes only when the device accepts it.
bool TVsWebCam::ApplyStreamFrameRate(double Fps) {
  if (!graph_->Active()) return false;
  TVideoCaptureDevice* capture = CaptureDevice();
  if (!capture) return false;
  try {
    TVideoCaptureFormat format;
    if (!capture->GetFormat(format)) return false;
    TVsCamVideoMode mode;
    mode.MajorType = MEDIATYPE_Video;
    mode.Subtype = MediaSubtypeOf(format.FourCC);
    mode.FormatType = FORMAT_VideoInfo;
    mode.Width = format.Width;
    mode.Height = format.Height;
    mode.BitCount = std::uint8_t(BitCountOfFourCC(format.FourCC));
    SetGrabberType(mode, Fps);
    grabber_->UpdateMediaType();
    if (capture->SetFrameRate(Fps) != 0) return false;
    framePerSec_ = Fps;
    return true;
  } catch (const Exception& e) {
    MessageBox(0, e.Message(), "", MB_OK | MB_ICONERROR);
    return false;
  }
}

// Answers from the stored mode when there is one; otherwise asks the device and stores the answer.
// That answer has Index -1 until GetCurrentModeIndex matches it with the list.
bool TVsWebCam::GetCurrentMode(TVsCamVideoMode& Mode) {
  TVsMVideoDevice* device = Device(deviceIndex_);
  if (deviceIndex_ < 0 || !device) return false;
  Mode = device->CurrentMode();
  if (Mode.Width != -1) return true;
  TVideoCaptureDevice* capture = CaptureDevice();
  TVideoCaptureFormat format;
  if (!capture || !capture->GetFormat(format)) return false;
  Mode = EmptyMode();
  Mode.Width = format.Width;
  Mode.Height = format.Height;
  Mode.BitCount = std::uint8_t(BitCountOfFourCC(format.FourCC));
  ClassifySubtype(format.FourCC, Mode.SubtypeName, Mode.SubtypeClass);
  Mode.MajorType = MEDIATYPE_Video;
  Mode.Subtype = MediaSubtypeOf(format.FourCC);
  Mode.FormatType = FORMAT_VideoInfo;
  device->CurrentMode() = Mode;
  return true;
}

// Returns the position of the current mode in the list and notes its Index in the stored mode, or
// -1 when the device delivers a format that is not listed.
int TVsWebCam::GetCurrentModeIndex() {
  TVsCamVideoMode current;
  if (!GetCurrentMode(current)) return -1;
  TVsMVideoDevice* device = Device(deviceIndex_);
  for (int i = 0; device && i < device->GetModeCount(); ++i) {
    TVsCamVideoMode m;
    device->GetMode(i, m);
    if (SameMode(m, current)) {
      device->CurrentMode().Index = m.Index;
      return i;
    }
  }
  return -1;
}

// Loads the modes on demand, so a count can be had right after opening.
int TVsWebCam::GetModeCount() {
  if (!graph_ || deviceIndex_ < 0) return 0;
  LoadModes(deviceIndex_);
  TVsMVideoDevice* device = Device(deviceIndex_);
  return device ? device->GetModeCount() : 0;
}

bool TVsWebCam::GetMode(int Index, TVsCamVideoMode& Mode) {
  // A positive count implies that the device exists, so the next line needs no null test.
  if (!graph_ || Index < 0 || Index >= GetModeCount()) return false;
  Device(deviceIndex_)->GetMode(Index, Mode);
  return true;
}

// State 2 is the running state, the one the mode changes compare with as well.
bool TVsWebCam::IsRunning() { return graph_ && graph_->GetState() == 2; }

// Events come in a fixed order: OnVideoStart, then the graph runs, then the views are told, then
// OnStartVideoStream. A busy or inactive graph leads to cleared views instead, and without a
// camera nothing happens.
void TVsWebCam::StartCapture() {
  if (Camera && graph_->Active() && !busy_) {
    if (OnVideoStart) Sync([this] { OnVideoStart(Camera); });
    // Lowered before Run, because the first sample may arrive on the capture thread before Run
    // returns.
    firstFrameSeen_ = false;
    bool ran = false;
    try {
      ran = graph_->Run();
    } catch (const Exception&) {
      lastError_ = vsweRunFailed;
      return;
    }
    if (!ran) {
      lastError_ = vsweRunFailed;
      if (OnEndVideoStream) Sync([this] { OnEndVideoStream(Camera, lastError_); });
      return;
    }
    Camera->NotifyViewsStarting();
    if (OnStartVideoStream) Sync([this] { OnStartVideoStream(Camera); });
  } else if (Camera) {
    Camera->ClearViews();
  }
}

void TVsWebCam::StopCapture() {
  if (!graph_ || busy_) return;
  TVsLockGuard guard(lock_);
  lastError_ = 0;
  // Turns samples away during the stop, and makes a StopCapture called from one of the handlers
  // below return at once.
  busy_ = true;
  if (graph_->Active()) {
    if (IsRunning() && !graph_->StopGraph()) lastError_ = vsweStopFailed;
    // Raised for an active graph even if it was not running. The error is 0 unless stopping
    // failed.
    if (OnEndVideoStream) Sync([this] { OnEndVideoStream(Camera, lastError_); });
    if (Camera) Sync([this] { Camera->NotifyViewsStopped(lastError_); });
  }
  busy_ = false;
}

// Unlike StopCapture, this raises no events. The sample handlers are removed after the capture
// thread has ended, so they do not change under a running call.
void TVsWebCam::CloseDevice() {
  if (!graph_) return;
  {
    TVsLockGuard guard(lock_);
    lastError_ = 0;
    if (IsRunning() && !graph_->StopGraph()) lastError_ = vsweStopFailed;
    graph_->SetActive(false);  // stops the device's capture thread and waits for it
    if (deviceIndex_ >= 0) deviceIndex_ = -1;
    grabber_->OnSample = nullptr;
    grabber_->OnBuffer = nullptr;
  }
}

// Skipped means there was nothing usable, such as an empty sample or no header; Dropped means the
// data was too short or damaged. Scratch is a buffer of the caller's, reused for decoding JPEG
// pictures.
TVsSampleConversion ConvertWebCamSample(const TVsMediaSample& Sample, TVsMCustomBitmap& Frame,
                                        std::vector<std::uint32_t>& Scratch) {
  if (Sample.Size == 0 || !Sample.MediaType || !Sample.Buffer) return TVsSampleConversion::Skipped;
  const BITMAPINFOHEADER* header = Sample.MediaType->BitmapHeader();
  if (!header) return TVsSampleConversion::Skipped;
  // The header's sizes may be negative, so their absolute values are taken in long long, and the
  // limit of 16384 is checked before they become int.
  const long long w = std::llabs(header->biWidth), h = std::llabs(header->biHeight);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return TVsSampleConversion::Skipped;
  const int width = int(w), height = int(h);
  // The smaller of the two lengths counts. A 640 x 480 RGB565 sample needs 614400 bytes; with a
  // Size of 614400 but an ActualLength of 600000 it is dropped.
  const std::size_t length = std::min(Sample.ActualLength, Sample.Size);
  const std::uint32_t fourCC = FourCCOfSubtype(Sample.MediaType->Subtype);
  // A sample shorter than its format needs is dropped, never read past its end.
  if (RawSampleBytes(fourCC, width, height) > length) return TVsSampleConversion::Dropped;
  const std::uint8_t* buffer = Sample.Buffer;
  bool converted = true;
  switch (fourCC) {
    case video_format::YUYV:
    case video_format::YVYU:
    case video_format::UYVY:
    case video_format::NV12:
    case video_format::I420:
    case video_format::YV12:
      Frame.SetSize(width, height);
      if (fourCC == video_format::YUYV) ConvertYUY2(buffer, Frame.Pixels(), height, width);
      else if (fourCC == video_format::YVYU) ConvertYVYU(buffer, Frame.Pixels(), height, width);
      else if (fourCC == video_format::UYVY) ConvertUYVY(buffer, Frame.Pixels(), height, width);
      else if (fourCC == video_format::NV12) ConvertNV12(buffer, Frame.Pixels(), height, width);
      else if (fourCC == video_format::I420) ConvertI420(buffer, Frame.Pixels(), height, width);
      else ConvertYV12(buffer, Frame.Pixels(), height, width);
      // The converters write straight into the pixel memory, so the bitmap has to be told about
      // the change.
      Frame.MarkPixelsChanged();
      break;
    // The devices deliver their rows top-down.
    case video_format::BGR24: converted = Frame.LoadFromBits(24, width, height, buffer, length, false, false); break;
    // Differs from BGR24 only in the last argument, which goes with the swapped order of red and
    // blue.
    case video_format::RGB24: converted = Frame.LoadFromBits(24, width, height, buffer, length, false, true); break;
    case video_format::BGR32: converted = Frame.LoadFromBits(32, width, height, buffer, length, false, false); break;
    case video_format::RGB565: converted = Frame.LoadFromBits(16, width, height, buffer, length, false, false); break;
    // The depth 15 tells this layout from RGB565, which has 16, though both take two bytes per
    // pixel.
    case video_format::RGB555: converted = Frame.LoadFromBits(15, width, height, buffer, length, false, false); break;
    case video_format::MJPEG:
      try {
        int jw = 0, jh = 0;
        // MJPEG has no fixed length, so it passes the length test with 0 and damage shows up here
        // as an exception. Decoding goes to Scratch first, and the frame takes the size found in
        // the picture, not the header's.
        DecodeJpeg(buffer, length, jw, jh, Scratch);
        Frame.SetSize(jw, jh);
        std::memcpy(Frame.Pixels(), Scratch.data(), std::size_t(jw) * jh * 4);
        Frame.MarkPixelsChanged();
      } catch (const Exception&) {
        converted = false;  // a damaged picture leaves the frame as it was
      }
      break;
    default:
      break;  // no converter: the frame keeps its contents
  }
  // A format without a converter also counts as Converted, so FrameHandler pushes the unchanged
  // frame for it.
  return converted ? TVsSampleConversion::Converted : TVsSampleConversion::Dropped;
}

HRESULT TVsWebCam::FrameHandler(const TVsMediaSample& Sample) {
  // TryLock instead of waiting is essential: CloseDevice holds lock_ while it waits for this
  // capture thread to end, so blocking here would hang both. It is tested last, so an early return
  // leaves no lock behind.
  if (busy_ || (Application && Application->Terminated()) || !lock_.TryLock()) return S_OK;
  // Gives lock_ back on each return below.
  struct Release {
    TVsCriticalSection& s;
    ~Release() { s.Release(); }
  } release{lock_};
  {
    // Protects the frame and the decode buffer until PushFrame has returned; it is taken after
    // lock_.
    TVsLockGuard frameGuard(frameLock_);
    const TVsSampleConversion result = ConvertWebCamSample(Sample, frame_, decoded_);
    if (result == TVsSampleConversion::Skipped) return S_OK;
    if (result == TVsSampleConversion::Dropped) {
      // Counts short or damaged samples; skipped ones are not counted.
      ++samplesDropped_;
      return S_OK;
    }
    ++framesDelivered_;
    if (Camera) Camera->PushFrame(frame_);
  }
  if (!(Application && Application->Terminated()) && !firstFrameSeen_.exchange(true) && OnStartVideoFile) {
    // Handed over without waiting: a stop on the GUI thread waits for this thread.
    std::weak_ptr<bool> alive = alive_;
    // The call may run after this object is gone. The weak pointer then fails to lock, and during
    // destruction the flag is already false, so members are touched only after both tests.
    TThread::Queue(nullptr, [this, alive] {
      auto a = alive.lock();
      if (a && *a && OnStartVideoFile) OnStartVideoFile(Camera);
    });
  }
  return S_OK;
}
