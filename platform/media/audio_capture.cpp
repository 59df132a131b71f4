// ALSA capture for the capture window (see audio_capture.h).
#include "platform/media/audio_capture.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/media/alsa_quiet.h"

namespace {

// The mutex and the name live inside functions so that they are constructed on first use, even by
// a static initialiser elsewhere.
std::mutex& SettingMutex() {
  static std::mutex m;
  return m;
}
std::string& Setting() {
  static std::string name;
  return name;
}

std::string DeviceError(const std::string& Device, int Code) {
  return "audio device \"" + Device + "\": " + snd_strerror(Code);
}

// Opens Device for capture (without blocking on a busy device) and sets Format with a buffer of
// half a second; null with the reason in Error on failure.
snd_pcm_t* OpenCapture(const std::string& Device, const TAudioCaptureFormat& Format, std::string& Error) {
  QuietAlsaErrors();
  if (!Format.IsValid()) {
    Error = "unsupported sound format";
    return nullptr;
  }
  snd_pcm_t* pcm = nullptr;
  // The non-blocking mode stays in force for reading, which is why Read has to handle -EAGAIN.
  int r = snd_pcm_open(&pcm, Device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (r < 0) {
    Error = DeviceError(Device, r);
    return nullptr;
  }
  r = snd_pcm_set_params(pcm, Format.BitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                         SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(Format.Channels), unsigned(Format.SamplesPerSec),
                         1 /* resample in software where the device needs it */, 500000 /* 0.5 s buffer */);
  if (r < 0) {
    Error = DeviceError(Device, r);
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

// ALSA returns the text in malloc'ed memory that the caller must free, or null when the hint has
// no such entry; null becomes an empty string.
std::string HintText(void* Hint, const char* Id) {
  char* text = snd_device_name_get_hint(Hint, Id);
  if (!text) return {};
  std::string result = text;
  std::free(text);
  return result;
}

}  // namespace

std::vector<TAudioCaptureDeviceInfo> AudioCaptureDevices() {
  QuietAlsaErrors();
  std::vector<TAudioCaptureDeviceInfo> devices;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return devices;
  for (void** h = hints; *h; ++h) {
    const std::string direction = HintText(*h, "IOID");
    // A missing IOID means the device works in both directions, so it is kept.
    if (!direction.empty() && direction != "Input") continue;
    TAudioCaptureDeviceInfo info;
    info.Name = HintText(*h, "NAME");
    // Descriptions may span lines: "Card\nFront" becomes "Card, Front".
    for (char c : HintText(*h, "DESC")) info.Description += c == '\n' ? std::string(", ") : std::string(1, c);
    if (!info.Name.empty()) devices.push_back(std::move(info));
  }
  snd_device_name_free_hint(hints);
  return devices;
}

void SetAudioCaptureDevice(const std::string& Name) {
  std::lock_guard<std::mutex> lock(SettingMutex());
  Setting() = Name;
}

std::string AudioCaptureDeviceSetting() {
  std::lock_guard<std::mutex> lock(SettingMutex());
  return Setting();
}

// Tests by really opening and configuring the device, so one that is busy at the moment fails too.
bool AudioCaptureSupports(const std::string& Device, const TAudioCaptureFormat& Format, std::string& Error) {
  snd_pcm_t* pcm = OpenCapture(Device, Format, Error);
  if (!pcm) return false;
  snd_pcm_close(pcm);
  return true;
}

std::string FindAudioCaptureDevice() {
  const TAudioCaptureFormat probe;
  std::string error;
  const std::string set = AudioCaptureDeviceSetting();
  // A configured device is the sole candidate: when it fails, the result is empty rather than
  // another device the user did not choose.
  if (!set.empty()) return AudioCaptureSupports(set, probe, error) ? set : std::string();
  if (AudioCaptureSupports("default", probe, error)) return "default";
  // "null" records silence without any hardware: it is no sound input of the machine.
  for (const TAudioCaptureDeviceInfo& device : AudioCaptureDevices())
    if (device.Name != "null" && device.Name != "default" && AudioCaptureSupports(device.Name, probe, error))
      return device.Name;
  return {};
}

struct TAudioCapture::Impl {
  // Stays set when Read gives up on a lost device, until Stop closes it.
  snd_pcm_t* pcm = nullptr;
  TAudioCaptureFormat format;
  TDataEvent onData;
};

TAudioCapture::TAudioCapture() : impl_(std::make_unique<Impl>()) {}

TAudioCapture::~TAudioCapture() { Stop(); }

bool TAudioCapture::Start(const std::string& Device, const TAudioCaptureFormat& Format, TDataEvent OnData,
                          std::string& Error) {
  // Ends any earlier recording first, so a failed Start leaves nothing recording.
  Stop();
  snd_pcm_t* pcm = OpenCapture(Device, Format, Error);
  if (!pcm) return false;
  const int r = snd_pcm_start(pcm);
  if (r < 0) {
    Error = DeviceError(Device, r);
    snd_pcm_close(pcm);
    return false;
  }
  impl_->pcm = pcm;
  impl_->format = Format;
  impl_->onData = std::move(OnData);
  // Still true after an earlier Stop and would end Read at once. Everything Read uses is set
  // before the thread starts, as no lock guards it.
  stop_ = false;
  frames_ = 0;
  thread_ = std::thread([this] { Read(); });
  return true;
}

// Joins before closing, because Read uses the device until it returns. Must not be called from
// OnData, where the thread would join itself. Repeated calls do nothing further.
void TAudioCapture::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    thread_.join();
  }
  if (impl_->pcm) {
    snd_pcm_drop(impl_->pcm);
    snd_pcm_close(impl_->pcm);
    impl_->pcm = nullptr;
  }
  impl_->onData = nullptr;
}

void TAudioCapture::Read() {
  using Clock = std::chrono::steady_clock;
  const TAudioCaptureFormat format = impl_->format;
  // A block is a twentieth of a second, at least 64 frames: 44100 Hz gives 2205 frames, which at a
  // BlockAlign of 4 needs 8820 bytes.
  const snd_pcm_uframes_t block = std::max<snd_pcm_uframes_t>(64, snd_pcm_uframes_t(format.SamplesPerSec / 20));
  std::vector<std::uint8_t> buffer(block * std::size_t(format.BlockAlign()));
  const Clock::time_point start = Clock::now();
  while (!stop_) {
    const snd_pcm_sframes_t got = snd_pcm_readi(impl_->pcm, buffer.data(), block);
    if (got == -EAGAIN) {
      // Waits at most 50 ms, so the loop looks at stop_ again even when no sound arrives.
      snd_pcm_wait(impl_->pcm, 50);
      continue;
    }
    if (got < 0) {
      // An overrun or a suspend: recover and read on; a device that is gone ends the recording.
      if (snd_pcm_recover(impl_->pcm, int(got), 1) < 0) break;
      // After an overrun the recovery leaves the stream prepared but not running, so capture is
      // started again.
      snd_pcm_start(impl_->pcm);
      continue;
    }
    if (got == 0) continue;
    // ALSA counts in frames, and a read may return fewer than a full block; the byte count handed
    // on is frames times BlockAlign.
    frames_ += std::uint64_t(got);
    impl_->onData(buffer.data(), std::size_t(got) * std::size_t(format.BlockAlign()));
    // A device that is not timed by hardware is read at the format's own pace.
    const auto due = start + std::chrono::microseconds(frames_ * 1000000 / std::uint64_t(format.SamplesPerSec));
    // The due time comes from the total frame count, so rounding does not add up: at 8000 Hz, 4000
    // frames are due 0.5 s after the start. Sleeping in steps of at most 20 ms lets Stop take
    // effect quickly.
    while (!stop_ && Clock::now() < due)
      std::this_thread::sleep_for(std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(20)));
  }
}
