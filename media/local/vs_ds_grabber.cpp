/*
 * Runs a capture device and passes its frames to callbacks through a small filter graph.
 * Components join with SetFilterGraph, and the graph tells them of each step by number: 0 before
 * and 1 after joining, 2 before and 3 after leaving. In these steps TVsFilter opens its device and
 * lends it to the graph, and TVsSampleGrabber installs the frame sink, so the graph must be active
 * before Run. The media type and memory classes hold settings and turn them into byte records and
 * back.
 */
#include "media/local/vs_ds_grabber.h"

#include <algorithm>
#include <cstring>

#include "media/core/vs_errors.h"
#include "platform/media/capture/video_device.h"
#include "platform/os/system_errors.h"

bool operator==(const TGUID& A, const TGUID& B) {
  return A.D1 == B.D1 && A.D2 == B.D2 && A.D3 == B.D3 && std::memcmp(A.D4, B.D4, 8) == 0;
}

namespace {
// Our GUIDs share one tail; the kind is told by the first field.
constexpr std::uint8_t Tail[8] = {'Q', 'V', 'M', 'E', 'D', 'I', 'A', '1'};
// D2 keeps media types, format types and sample subtypes apart even where their D1 values
// coincide.
TGUID Make(std::uint32_t D1, std::uint16_t D2) {
  TGUID g;
  g.D1 = D1;
  g.D2 = D2;
  g.D3 = 0x5156;
  std::memcpy(g.D4, Tail, 8);
  return g;
}
constexpr std::uint16_t SubtypeKind = 0x0000;
}  // namespace

// These are set by function calls at program start, so the initialiser of a global in another
// source file cannot rely on them.
const TGUID MEDIATYPE_Video = Make(0x73646976, 0x0001);  // "vids"
const TGUID FORMAT_VideoInfo = Make(0x05589F80, 0x0002);
const TGUID FORMAT_VideoInfo2 = Make(0xF72A76A0, 0x0002);

TGUID MediaSubtypeOf(std::uint32_t FourCC) { return Make(FourCC, SubtypeKind); }

std::uint32_t FourCCOfSubtype(const TGUID& Subtype) {
  // Rebuilds the subtype from its own D1; a foreign GUID, or a media or format type, differs
  // elsewhere and gives 0.
  return Subtype == Make(Subtype.D1, SubtypeKind) ? Subtype.D1 : 0;
}

// --- media type

TVsMediaType::TVsMediaType(const TGUID& Major) : MajorType(Major) {}

void TVsMediaType::Assign(const TVsMediaType& Source) {
  if (&Source == this) throw EAssertionFailed("A media type cannot be assigned to itself");
  MajorType = Source.MajorType;
  Subtype = Source.Subtype;
  FormatType = Source.FormatType;
  FixedSizeSamples = Source.FixedSizeSamples;
  TemporalCompression = Source.TemporalCompression;
  SampleSize = Source.SampleSize;
  format_ = Source.format_;
}

void TVsMediaType::Assign(const TPersistent* Source) {
  if (const auto* m = dynamic_cast<const TVsMediaType*>(Source)) Assign(*m);
  else TPersistent::Assign(Source);
}

// The two flags and the sample size are left out, so types that differ only there count as equal.
bool TVsMediaType::Equal(const TVsMediaType& Other) const {
  return MajorType == Other.MajorType && Subtype == Other.Subtype && FormatType == Other.FormatType &&
         format_ == Other.format_;
}

// The result points into format_ and must not be used after the format block is replaced. Callers
// must expect null, for instance for a type that is not video or a block that is too short.
const BITMAPINFOHEADER* TVsMediaType::BitmapHeader() const {
  if (MajorType != MEDIATYPE_Video) return nullptr;
  if ((FormatType == FORMAT_VideoInfo || FormatType == FORMAT_VideoInfo2) && format_.size() >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(format_.data())->bmiHeader;
  return nullptr;
}

// Checks the size of the block but not its type.
VIDEOINFOHEADER* TVsMediaType::VideoInfo() {
  if (format_.size() < sizeof(VIDEOINFOHEADER)) return nullptr;
  return reinterpret_cast<VIDEOINFOHEADER*>(format_.data());
}

namespace {
// The 72-byte record: three GUIDs, two flags, the sample size, a reserved object slot and the
// format size (the pointers of the original record carry no meaning once stored).
constexpr std::size_t RecordSize = 72;
void PutGuid(std::uint8_t* P, const TGUID& G) { std::memcpy(P, &G, 16); }
TGUID GetGuid(const std::uint8_t* P) {
  TGUID g;
  std::memcpy(&g, P, 16);
  return g;
}
// Writes the lowest byte first whatever the machine's byte order: 0x0102 becomes 02 01 00 00.
void Put32(std::uint8_t* P, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = std::uint8_t(V >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* P) {
  return std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16 | std::uint32_t(P[3]) << 24;
}
}  // namespace

std::vector<std::uint8_t> TVsMediaType::SaveToBytes() const {
  static_assert(sizeof(TGUID) == 16);
  // The record and the format block after it, in one allocation.
  std::vector<std::uint8_t> data(RecordSize + format_.size(), 0);
  // LoadFromBytes uses the same offsets, so both must change together. The format type fills 44 to
  // 59; 60 to 63 and 68 to 71 keep the zeros of the allocation.
  PutGuid(&data[0], MajorType);
  PutGuid(&data[16], Subtype);
  Put32(&data[32], FixedSizeSamples ? 1 : 0);
  Put32(&data[36], TemporalCompression ? 1 : 0);
  Put32(&data[40], SampleSize);
  PutGuid(&data[44], FormatType);
  Put32(&data[64], FormatSize());
  std::copy(format_.begin(), format_.end(), data.begin() + RecordSize);
  return data;
}

bool TVsMediaType::LoadFromBytes(const std::vector<std::uint8_t>& Data) {
  // The size must fit exactly: a record that names 10 format bytes needs 82 in all. The checks
  // precede the first assignment, so a refused record leaves the object unchanged, and the minimum
  // test keeps the subtraction below from wrapping.
  if (Data.size() < RecordSize) return false;
  const std::uint32_t formatSize = Get32(&Data[64]);
  if (Data.size() - RecordSize != formatSize) return false;
  MajorType = GetGuid(&Data[0]);
  Subtype = GetGuid(&Data[16]);
  FixedSizeSamples = Get32(&Data[32]) != 0;
  TemporalCompression = Get32(&Data[36]) != 0;
  SampleSize = Get32(&Data[40]);
  FormatType = GetGuid(&Data[44]);
  format_.assign(Data.begin() + RecordSize, Data.end());
  return true;
}

// --- persistent memory

void TVsPersistentMemory::SetSize(std::size_t N) { data_.assign(N, 0); }

void TVsPersistentMemory::Assign(const TPersistent* Source) {
  if (const auto* m = dynamic_cast<const TVsPersistentMemory*>(Source)) data_ = m->data_;
  else TPersistent::Assign(Source);
}

// An empty block equals nothing, not even another empty block.
bool TVsPersistentMemory::Equal(const TVsPersistentMemory& Other) const {
  return !data_.empty() && data_ == Other.data_;
}

std::vector<std::uint8_t> TVsPersistentMemory::SaveToBytes() const {
  std::vector<std::uint8_t> out(4 + data_.size());
  Put32(out.data(), std::uint32_t(data_.size()));
  std::copy(data_.begin(), data_.end(), out.begin() + 4);
  return out;
}

bool TVsPersistentMemory::LoadFromBytes(const std::vector<std::uint8_t>& Data) {
  // The minimum test runs first so that Get32 has its four bytes. An empty block is stored as four
  // zero bytes and loads as empty again.
  if (Data.size() < 4 || Get32(Data.data()) != Data.size() - 4) return false;
  data_.assign(Data.begin() + 4, Data.end());
  return true;
}

void TVsBaseFilter::SetMoniker(const std::string& DevicePath) { data_.assign(DevicePath.begin(), DevicePath.end()); }

std::string TVsBaseFilter::GetMoniker() const { return std::string(data_.begin(), data_.end()); }

// Null when no path is set or the device does not open; the reason text is dropped. The graph then
// has no device, which shows as a not-ready error in Run.
std::unique_ptr<TVideoCaptureDevice> TVsBaseFilter::CreateFilter() const {
  if (data_.empty()) return nullptr;
  auto device = std::make_unique<TVideoCaptureDevice>();
  std::string reason;
  if (!device->OpenPath(GetMoniker(), reason)) return nullptr;
  return device;
}

// --- filter graph

TVsFilterGraph::TVsFilterGraph(TComponent* AOwner) : TComponent(AOwner) {}

TVsFilterGraph::~TVsFilterGraph() {
  // Deactivates while the components are still attached, so that they get steps 2 and 3. The loop
  // below walks a copy, because SetFilterGraph(nullptr) erases the component from attached_.
  SetActive(false);
  for (IVsFilterComponent* c : std::vector<IVsFilterComponent*>(attached_))
    if (auto* component = dynamic_cast<TVsFilterComponent*>(c)) component->SetFilterGraph(nullptr);
}

void TVsFilterGraph::SetActive(bool Value) {
  if (Value == active_) return;
  if (Value) {
    // Set before the loop because AddFilter refuses names while the graph is inactive. Handlers of
    // these steps must not attach or detach components, as the loop walks attached_ itself.
    active_ = true;
    for (IVsFilterComponent* c : attached_) {
      c->NotifyFilter(0);
      AddFilter(c->GetName());
      c->NotifyFilter(1);
    }
  } else {
    // Streaming is stopped before the components withdraw their sink and device.
    StopGraph();
    for (IVsFilterComponent* c : attached_) {
      c->NotifyFilter(2);
      RemoveFilter(c->GetName());
      c->NotifyFilter(3);
    }
    filters_.clear();
    active_ = false;
  }
}

// 2 means running, 0 stopped. The device is asked too, because running_ only records that Run
// started it.
int TVsFilterGraph::GetState() const { return running_ && device_ && device_->Streaming() ? 2 : 0; }

bool TVsFilterGraph::Run() {
  // CheckResult has to leave by an exception here, as the code below uses device_.
  if (!active_ || !device_) CheckResult(MediaResultFromSystemError(sys_error::NotReady));
  // A second call during streaming changes nothing; if streaming has ended since, the device is
  // started again.
  if (running_ && device_->Streaming()) return true;
  const int error = device_->StartStreaming(sink_);
  CheckResult(MediaResultFromSystemError(error));
  running_ = true;
  return true;
}

bool TVsFilterGraph::StopGraph() {
  if (device_) device_->StopStreaming();
  running_ = false;
  return true;
}

void TVsFilterGraph::DisconnectAll() { StopGraph(); }

void TVsFilterGraph::ClearGraph() {
  if (!active_) return;
  StopGraph();
  DisconnectAll();
  std::vector<std::string> own;
  for (IVsFilterComponent* c : attached_) own.push_back(c->GetName());
  // Names of attached components stay and the others go. The copy is needed because RemoveFilter
  // erases from filters_.
  for (const std::string& name : std::vector<std::string>(filters_))
    if (std::find(own.begin(), own.end(), name) == own.end()) RemoveFilter(name);
}

bool TVsFilterGraph::AddFilter(const std::string& Name) {
  if (!active_ || std::find(filters_.begin(), filters_.end(), Name) != filters_.end()) return false;
  filters_.push_back(Name);
  return true;
}

bool TVsFilterGraph::RemoveFilter(const std::string& Name) {
  auto it = std::find(filters_.begin(), filters_.end(), Name);
  if (it == filters_.end()) return false;
  filters_.erase(it);
  return true;
}

void TVsFilterGraph::AttachFilter(IVsFilterComponent* Component) {
  if (!attachList_) attachList_ = std::make_unique<int>(0);
  attached_.push_back(Component);
  // Joining an active graph runs steps 0 and 1 for this component alone, as SetActive does for
  // those already attached.
  if (active_) {
    Component->NotifyFilter(0);
    AddFilter(Component->GetName());
    Component->NotifyFilter(1);
  }
}

void TVsFilterGraph::DetachFilter(IVsFilterComponent* Component) {
  auto it = std::find(attached_.begin(), attached_.end(), Component);
  if (it == attached_.end()) return;
  // The component still holds its graph pointer at this point, since SetFilterGraph changes it
  // only afterwards; the handlers of step 3 need it to withdraw their sink or device.
  attached_.erase(it);
  if (active_) {
    Component->NotifyFilter(2);
    RemoveFilter(Component->GetName());
    Component->NotifyFilter(3);
  }
  if (attached_.empty()) attachList_.reset();
}

// --- filter components

void TVsFilterComponent::SetFilterGraph(TVsFilterGraph* Value) {
  if (Value == graph_) return;
  if (graph_) {
    graph_->RemoveFreeNotification(this);
    graph_->DetachFilter(this);
  }
  // Set before AttachFilter, because an active graph calls the handlers from there and they reach
  // the graph through graph_.
  graph_ = Value;
  if (graph_) {
    graph_->FreeNotification(this);
    graph_->AttachFilter(this);
  }
}

void TVsFilterComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == graph_) graph_ = nullptr;
}

// --- sample grabber

TVsSampleGrabber::TVsSampleGrabber(TComponent* AOwner) : TVsFilterComponent(AOwner) {
  mediaType_.SetSubtype(MediaSubtypeOf(VideoFourCC('B', 'G', 'R', '3')));
  mediaType_.SetFormatType(FORMAT_VideoInfo);
}

// Detaching has to happen in this destructor: in the base class's, the virtual NotifyFilter would
// no longer reach this class, and an active graph would keep a sink that refers to a destroyed
// object.
TVsSampleGrabber::~TVsSampleGrabber() { SetFilterGraph(nullptr); }

namespace {
// The media type of the frames a device delivers.
void DescribeFrameFormat(const TVideoCaptureFormat& F, TVsMediaType& Type) {
  Type.SetMajorType(MEDIATYPE_Video);
  Type.SetSubtype(MediaSubtypeOf(F.FourCC));
  Type.SetFormatType(FORMAT_VideoInfo);
  // The block is sized before VideoInfo is called, which gives null for a shorter one. The zero
  // fill leaves biBitCount at 0 for the frame sink to set.
  Type.Format().assign(sizeof(VIDEOINFOHEADER), 0);
  VIDEOINFOHEADER* vi = Type.VideoInfo();
  vi->bmiHeader.biWidth = F.Width;
  vi->bmiHeader.biHeight = F.Height;
  vi->bmiHeader.biSizeImage = F.SizeImage;
  vi->bmiHeader.biCompression = F.FourCC;
  Type.SampleSize = F.SizeImage;
}
}  // namespace

void TVsSampleGrabber::NotifyFilter(int Operation) {
  switch (Operation) {
    case 1:
      inGraph_ = true;
      UpdateMediaType();
      if (graph_) {
        // The sink captures this, so step 3 must remove it. The sample and its media type live for
        // one frame only; a handler must copy what it wants to keep. OnSample is called before
        // OnBuffer.
        graph_->SetSampleSink([this](const TVideoCaptureFrame& Frame) {
          TVsMediaSample sample;
          sample.Buffer = Frame.Data;
          sample.Size = Frame.BufferLength;
          sample.ActualLength = Frame.Length;
          // Microseconds become seconds: 2500000 gives 2.5.
          sample.Time = double(Frame.TimestampUs) / 1e6;
          TVsMediaType type;
          DescribeFrameFormat(Frame.Format, type);
          if (const BITMAPINFOHEADER* accepted = connected_.BitmapHeader())
            type.VideoInfo()->bmiHeader.biBitCount = accepted->biBitCount;
          sample.MediaType = &type;
          SampleCB(sample.Time, sample);
          BufferCB(sample.Time, Frame.Data, int(Frame.Length));
        });
      }
      break;
    case 2:
      if (graph_) graph_->StopGraph();
      break;
    case 3:
      if (graph_) graph_->SetSampleSink(nullptr);
      inGraph_ = false;
      break;
    case 4:
      UpdateMediaType();
      break;
    default:
      break;
  }
}

HRESULT TVsSampleGrabber::UpdateMediaType() {
  if (!inGraph_) return S_FALSE;
  // Streaming stops before connected_ is replaced, because the frame sink reads it. It is not
  // resumed here, so Run must be called again.
  if (graph_) graph_->StopGraph();
  connected_ = mediaType_;
  return S_OK;
}

HRESULT TVsSampleGrabber::SampleCB(double SampleTime, const TVsMediaSample& Sample) {
  if (!OnSample) return S_OK;
  return OnSample(this, SampleTime, Sample);
}

HRESULT TVsSampleGrabber::BufferCB(double SampleTime, const std::uint8_t* Buffer, int Length) {
  if (OnBuffer) {
    // The handler runs with lock_ held; std::mutex is not recursive, so nothing it calls may take
    // lock_ again.
    std::lock_guard<std::mutex> guard(lock_);
    OnBuffer(this, SampleTime, Buffer, Length);
  }
  return S_OK;
}

// --- device filter

TVsFilter::TVsFilter(TComponent* AOwner) : TVsFilterComponent(AOwner) {}

TVsFilter::~TVsFilter() { SetFilterGraph(nullptr); }

void TVsFilter::NotifyFilter(int Operation) {
  switch (Operation) {
    case 0:
      // Opened in step 0 so that step 1 can lend the device to the graph; this object stays its
      // owner.
      device_ = baseFilter_.CreateFilter();
      break;
    case 1:
      if (graph_) graph_->SetDevice(device_.get());
      break;
    case 2:
      if (device_) device_->StopStreaming();
      break;
    case 3:
      // The graph's plain pointer is withdrawn before the device is destroyed. The comparison
      // spares a device that another filter has set since.
      if (graph_ && graph_->Device() == device_.get()) graph_->SetDevice(nullptr);
      device_.reset();
      break;
    case 4:
      if (graph_) {
        // In an active graph, leaving and rejoining runs steps 2, 3, 0 and 1 and so reopens the
        // device with the current path. The local copy is needed because the first call clears
        // graph_.
        TVsFilterGraph* g = graph_;
        SetFilterGraph(nullptr);
        SetFilterGraph(g);
      }
      break;
    default:
      break;
  }
}
