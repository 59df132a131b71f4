// The web camera's capture graph as components: TVsFilterGraph owns the graph of one capture
// device, TVsFilter holds the device (kept as its persisted name, the device path), and
// TVsSampleGrabber receives the device's samples in its events. Filter components attach to a
// graph component; whenever the graph becomes active they are created and added, whenever it
// becomes inactive they are removed, so a graph can be rebuilt around the same components.
//
// The graph stands on the system's video capture devices (platform/media/capture/video_device.h): the
// device filter opens the device, the graph's run and stop start and stop its streaming, and the
// grabber's accepted media type is the format the device is set to. Graph registration for an
// external graph editor is not offered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/core/vs_identity.h"
#include "media/local/vs_dx.h"
#include "platform/base/component.h"
#include "platform/base/persistent.h"
#include "platform/graphics/dib_header.h"

class TVideoCaptureDevice;
struct TVideoCaptureFrame;

bool operator==(const TGUID& A, const TGUID& B);
inline bool operator!=(const TGUID& A, const TGUID& B) { return !(A == B); }

// The media kinds the graph speaks of.
extern const TGUID MEDIATYPE_Video;
extern const TGUID FORMAT_VideoInfo;
extern const TGUID FORMAT_VideoInfo2;
// A media subtype of a four-character pixel format code.
TGUID MediaSubtypeOf(std::uint32_t FourCC);
// The four-character code of a subtype made above; 0 for other GUIDs.
std::uint32_t FourCCOfSubtype(const TGUID& Subtype);

// The video format block: the picture's frame interval (100 ns units) and bitmap header.
#pragma pack(push, 1)
struct VIDEOINFOHEADER {
  std::int32_t rcSource[4] = {};
  std::int32_t rcTarget[4] = {};
  std::uint32_t dwBitRate = 0;
  std::uint32_t dwBitErrorRate = 0;
  std::int64_t AvgTimePerFrame = 0;
  BITMAPINFOHEADER bmiHeader;
};
#pragma pack(pop)
static_assert(sizeof(VIDEOINFOHEADER) == 88);

class TVsMediaType : public TPersistent {
public:
  explicit TVsMediaType(const TGUID& MajorType = MEDIATYPE_Video);
  TVsMediaType(const TVsMediaType& Other) : TPersistent() { Assign(Other); }
  TVsMediaType& operator=(const TVsMediaType& Other) {
    if (this != &Other) Assign(Other);
    return *this;
  }

  TGUID MajorType;
  TGUID Subtype;
  TGUID FormatType;
  bool FixedSizeSamples = true;
  bool TemporalCompression = false;
  std::uint32_t SampleSize = 1;

  void Assign(const TVsMediaType& Source);
  void Assign(const TPersistent* Source) override;
  bool Equal(const TVsMediaType& Other) const;
  void SetMajorType(const TGUID& Value) { MajorType = Value; }
  void SetSubtype(const TGUID& Value) { Subtype = Value; }
  void SetFormatType(const TGUID& Value) { FormatType = Value; }
  std::uint32_t FormatSize() const { return std::uint32_t(format_.size()); }
  std::vector<std::uint8_t>& Format() { return format_; }
  const std::vector<std::uint8_t>& Format() const { return format_; }
  // The bitmap header of a video-info format block of at least 88 bytes; null otherwise.
  const BITMAPINFOHEADER* BitmapHeader() const;
  VIDEOINFOHEADER* VideoInfo();

  // The stored form ("data"): the 72-byte record, then the format block.
  std::vector<std::uint8_t> SaveToBytes() const;
  // False, and nothing changed, for a block that is not such a form.
  bool LoadFromBytes(const std::vector<std::uint8_t>& Data);

private:
  std::vector<std::uint8_t> format_;
};

class TVsPersistentMemory : public TPersistent {
public:
  void SetSize(std::size_t N);
  std::size_t Size() const { return data_.size(); }
  std::uint8_t* Data() { return data_.data(); }
  const std::uint8_t* Data() const { return data_.data(); }
  void Assign(const TPersistent* Source) override;
  bool Equal(const TVsPersistentMemory& Other) const;
  // The stored form ("data"): the size as 32 bits little-endian, then the bytes.
  std::vector<std::uint8_t> SaveToBytes() const;
  bool LoadFromBytes(const std::vector<std::uint8_t>& Data);

protected:
  std::vector<std::uint8_t> data_;
};

// A capture device kept by its persisted name (the device path).
class TVsBaseFilter : public TVsPersistentMemory {
public:
  void SetMoniker(const std::string& DevicePath);
  std::string GetMoniker() const;
  // Opens the device; null when it cannot be opened.
  std::unique_ptr<TVideoCaptureDevice> CreateFilter() const;
};

// One delivered sample: the device buffer, its filled length and time (seconds).
struct TVsMediaSample {
  const std::uint8_t* Buffer = nullptr;
  std::size_t Size = 0;          // the whole buffer
  std::size_t ActualLength = 0;  // the bytes the device filled
  double Time = 0;
  const TVsMediaType* MediaType = nullptr;  // the connected media type
};

class TVsFilterGraph;

// The graph's protocol for its filter components; the codes of NotifyFilter:
// 0 create, 1 added, 2 about to be removed, 3 removed (release), 4 refresh.
class IVsFilterComponent {
public:
  virtual ~IVsFilterComponent() = default;
  virtual std::string GetName() const = 0;
  virtual void NotifyFilter(int Operation) = 0;
};

class TVsFilterGraph : public TComponent {
public:
  explicit TVsFilterGraph(TComponent* AOwner);
  ~TVsFilterGraph() override;

  bool Active() const { return active_; }
  void SetActive(bool Value);
  bool GraphEdit() const { return false; }
  void SetGraphEdit(bool) {}
  // 0 stopped, 2 running (no paused state here).
  int GetState() const;
  // True when the graph runs; raises EVsMediaError on a failure code.
  bool Run();
  // True when the graph is stopped.
  bool StopGraph();
  void DisconnectAll();
  // Stops the graph and removes every filter that no attached component made.
  void ClearGraph();
  void AttachFilter(IVsFilterComponent* Component);
  void DetachFilter(IVsFilterComponent* Component);
  int AttachedCount() const { return int(attached_.size()); }
  bool HasAttachList() const { return attachList_ != nullptr; }

  // --- the platform graph
  // The device of the graph's capture filter (null while there is none).
  TVideoCaptureDevice* Device() const { return device_; }
  void SetDevice(TVideoCaptureDevice* Device) { device_ = Device; }
  // Where the device's samples go while the graph runs.
  void SetSampleSink(std::function<void(const TVideoCaptureFrame&)> Sink) { sink_ = std::move(Sink); }
  // Filters of the graph by name (the attached components' and any added by the graph itself).
  std::vector<std::string> Filters() const { return filters_; }
  bool AddFilter(const std::string& Name);
  bool RemoveFilter(const std::string& Name);

private:
  bool active_ = false;
  std::vector<IVsFilterComponent*> attached_;
  std::unique_ptr<int> attachList_;  // exists while components are attached
  std::vector<std::string> filters_;
  TVideoCaptureDevice* device_ = nullptr;
  std::function<void(const TVideoCaptureFrame&)> sink_;
  bool running_ = false;
};

// A component that attaches its filter to a graph component.
class TVsFilterComponent : public TComponent, public IVsFilterComponent {
public:
  using TComponent::TComponent;
  TVsFilterGraph* FilterGraph() const { return graph_; }
  // Detaches from the old graph and attaches to the new one.
  void SetFilterGraph(TVsFilterGraph* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TVsFilterGraph* graph_ = nullptr;
};

class TVsSampleGrabber : public TVsFilterComponent {
public:
  using TVsOnBufferEvent = std::function<void(TObject* Sender, double SampleTime, const std::uint8_t* pBuffer, int BufferLen)>;
  using TVsOnSampleEvent = std::function<HRESULT(TObject* Sender, double SampleTime, const TVsMediaSample& Sample)>;

  explicit TVsSampleGrabber(TComponent* AOwner);
  ~TVsSampleGrabber() override;

  TVsOnBufferEvent OnBuffer;
  TVsOnSampleEvent OnSample;
  TVsMediaType& MediaType() { return mediaType_; }
  // The accepted media type applied again; 1 without a grabber control (not in a graph).
  HRESULT UpdateMediaType();
  // The media type the grabber is connected with.
  const TVsMediaType& ConnectedMediaType() const { return connected_; }

  std::string GetName() const override { return Name().empty() ? "SampleGrabber" : Name(); }
  void NotifyFilter(int Operation) override;
  // The graph's streaming thread hands a sample here.
  HRESULT SampleCB(double SampleTime, const TVsMediaSample& Sample);
  HRESULT BufferCB(double SampleTime, const std::uint8_t* Buffer, int Length);

private:
  std::mutex lock_;
  TVsMediaType mediaType_;
  TVsMediaType connected_;
  bool inGraph_ = false;
};

class TVsFilter : public TVsFilterComponent {
public:
  explicit TVsFilter(TComponent* AOwner);
  ~TVsFilter() override;

  TVsBaseFilter& BaseFilter() { return baseFilter_; }
  // The device bound from BaseFilter while the graph is active.
  TVideoCaptureDevice* Device() const { return device_.get(); }

  std::string GetName() const override { return Name().empty() ? "CaptureFilter" : Name(); }
  void NotifyFilter(int Operation) override;

private:
  TVsBaseFilter baseFilter_;
  std::unique_ptr<TVideoCaptureDevice> device_;
};
