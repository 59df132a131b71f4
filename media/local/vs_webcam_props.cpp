// The web camera's device properties, image settings, focus and pan/tilt moves.
#include "media/core/vs_errors.h"
#include "media/local/vs_webcam.h"
#include "platform/media/capture/video_device.h"

namespace {
const char* const NotSupported = "The selected web camera does not support the specified property";
const char* const AccessFailed = "Error when accessing a web camera property";

// The image-setting kinds: brightness, contrast, saturation, hue, sharpness.
int PropertyOfKind(int Kind) {
  // The index is the kind and the entry is the property number. The order is not ascending: kind 2
  // gives 10 and kind 3 gives 9.
  static const int properties[] = {7, 8, 10, 9, 11};
  return Kind >= 0 && Kind <= 4 ? properties[Kind] : -1;
}
// The range test must come first, because shifting by a negative count or by 32 and more is
// undefined.
bool HasBit(int Mask, int P) { return P >= 0 && P <= 31 && (Mask & (1 << P)) != 0; }
}  // namespace

// --- the base: short-cuts and moves over the property access

void TVsCustomWebCam::GetPropertyRange(int, int& Min, int& Max, int& Step, int& Flags) {
  // An empty range: with the base GetProperty also returning 0, CanStep finds no room in either
  // direction.
  Min = 0;
  Max = 0;
  Step = 1;
  Flags = 0;
}

void TVsCustomWebCam::SetImageSetting(int Kind, int Value) {
  const int p = PropertyOfKind(Kind);
  // Unknown kinds and unsupported properties are ignored here, whereas TVsWebCam::SetProperty
  // would raise.
  if (p >= 0 && HasBit(GetCapabilities(), p)) SetProperty(p, Value);
}

int TVsCustomWebCam::GetImageSetting(int Kind) {
  const int p = PropertyOfKind(Kind);
  return p >= 0 && HasBit(GetCapabilities(), p) ? GetProperty(p) : 0;
}

void TVsCustomWebCam::SetFocus(int Value) {
  if (HasBit(GetCapabilities(), 6)) SetProperty(6, Value);
}

int TVsCustomWebCam::GetFocus() { return HasBit(GetCapabilities(), 6) ? GetProperty(6) : 0; }

void TVsCustomWebCam::StepProperty(int P, int Delta) {
  // Must return before GetProperty, which raises in TVsWebCam for an axis the device lacks:
  // command 3 on a pan-only camera still calls StepProperty(1, 0).
  if (Delta == 0) return;
  const int current = GetProperty(P);
  int min = 0, max = 0, step = 1, flags = 0;
  GetPropertyRange(P, min, max, step, flags);
  // Computed in 64 bits so the sum cannot overflow before it is clamped. With range 0 to 100, step
  // 10 and current 95, a Delta of 1 gives 105, which becomes 100.
  long long next = (long long)current + (long long)step * Delta;
  if (next < min) next = min;
  if (next > max) next = max;
  if (next != current) SetProperty(P, int(next));
}

bool TVsCustomWebCam::CanStep(int P, int Delta) {
  if (Delta == 0) return false;
  const int current = GetProperty(P);
  int min = 0, max = 0, step = 1, flags = 0;
  GetPropertyRange(P, min, max, step, flags);
  // Looks only for room, not for a whole step: 95 of 100 with step 10 still counts, since
  // StepProperty clamps.
  return (Delta > 0 && current < max) || (Delta < 0 && current > min);
}

bool TVsCustomWebCam::MoveSteps(std::uint8_t Command, int& Dx, int& Dy) {
  // Indexed by Command - 3, as pan and tilt: command 8 takes row 5, {1, 1}.
  static const int steps[][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  if (Command < 3 || Command > 10) return false;
  Dx = steps[Command - 3][0];
  Dy = steps[Command - 3][1];
  const int caps = GetCapabilities();
  // A diagonal needs both axes, so a pan-only camera accepts commands 3 and 5 and refuses 7 to 10.
  if ((Dx != 0 && !HasBit(caps, 0)) || (Dy != 0 && !HasBit(caps, 1))) return false;
  if (PanReversed()) Dx = -Dx;
  if (TiltReversed()) Dy = -Dy;
  return true;
}

bool TVsCustomWebCam::MoveCamera(std::uint8_t Command) {
  if (Command == 0) {
    const int caps = GetCapabilities();
    bool result = false;
    // Home puts each supported axis at its default, and one supported axis is enough for true.
    if (HasBit(caps, 0)) {
      SetProperty(0, GetPropertyDefault(0));
      result = true;
    }
    if (HasBit(caps, 1)) {
      SetProperty(1, GetPropertyDefault(1));
      result = true;
    }
    return result;
  }
  int dx = 0, dy = 0;
  if (!MoveSteps(Command, dx, dy)) return false;
  // The axes are clamped separately, so a diagonal with one axis at its limit still moves the
  // other.
  StepProperty(0, dx);
  StepProperty(1, dy);
  return true;
}

bool TVsCustomWebCam::CanMoveCamera(std::uint8_t Command) {
  if (Command == 0) {
    const int caps = GetCapabilities();
    return HasBit(caps, 0) || HasBit(caps, 1);
  }
  int dx = 0, dy = 0;
  if (!MoveSteps(Command, dx, dy)) return false;
  // A diagonal is offered only when both axes have room. In a straight move one delta is 0, for
  // which CanStep is false, so the moving axis decides.
  if (dx != 0 && dy != 0) return CanStep(0, dx) && CanStep(1, dy);
  return CanStep(0, dx) || CanStep(1, dy);
}

void TVsCustomWebCam::ResetImageSettings() {
  for (int kind = 0; kind <= 4; ++kind) {
    const int p = PropertyOfKind(kind);
    if (!HasBit(GetCapabilities(), p)) continue;
    SetProperty(p, GetPropertyDefault(p));
    int min = 0, max = 0, step = 1, flags = 0;
    GetPropertyRange(p, min, max, step, flags);
    // Automatic mode comes after the default, because SetProperty switches the property to manual.
    if (flags == 3) SetPropertyAuto(p, true);
  }
}

// --- the web camera's device controls

int TVsWebCam::GetCapabilities() {
  TVideoCaptureDevice* device = CaptureDevice();
  auto readRanges = [&](int First, int Last) {
    for (int p = First; p <= Last; ++p) {
      capabilities_ &= ~(1u << p);
      TVideoControlRange range;
      if (device->QueryControl(static_cast<TVideoControl>(p), range)) {
        ranges_[std::size_t(p)] = TVsPropertyRange{range.Min, range.Max, range.Step, range.Default, range.HasAuto ? 3 : 2};
        capabilities_ |= 1u << p;
      }
    }
  };
  // Each group is read once and then served from capabilities_ and ranges_. Without a device the
  // flag stays false, so a later call tries again.
  if (!cameraControlRead_ && device) {
    readRanges(0, 6);
    cameraControlRead_ = true;
  }
  if (!procAmpRead_ && device) {
    readRanges(7, 16);
    procAmpRead_ = true;
  }
  return int(capabilities_);
}

void TVsWebCam::CheckSupported(int P) {
  // The P > 16 test keeps P inside the 17 entries of ranges_. GetCapabilities also fills ranges_
  // on first use, so this call must precede any read of that array.
  if (P < 0 || P > 31 || !HasBit(GetCapabilities(), P) || P > 16) throw EVsMediaError(NotSupported);
}

void TVsWebCam::ReadProperty(int P, int& Value, bool& Auto) {
  CheckSupported(P);
  TVideoCaptureDevice* device = CaptureDevice();
  if (!device || !device->GetControl(static_cast<TVideoControl>(P), Value, Auto)) throw EVsMediaError(AccessFailed);
}

int TVsWebCam::GetProperty(int P) {
  int value = 0;
  bool automatic = false;
  ReadProperty(P, value, automatic);
  return value;
}

void TVsWebCam::SetProperty(int P, int Value) {
  CheckSupported(P);
  TVideoCaptureDevice* device = CaptureDevice();
  // The false turns automatic mode off, so every value written here makes the property manual.
  if (!device || !device->SetControl(static_cast<TVideoControl>(P), Value, false)) throw EVsMediaError(AccessFailed);
}

bool TVsWebCam::GetPropertyAuto(int P) {
  int value = 0;
  bool automatic = false;
  ReadProperty(P, value, automatic);
  return automatic;
}

void TVsWebCam::SetPropertyAuto(int P, bool Auto) {
  int value = 0;
  bool automatic = false;
  // The mode is written together with a value, so the current one is read and sent back unchanged.
  // This read raises when there is no device, hence no null test below.
  ReadProperty(P, value, automatic);
  if (!CaptureDevice()->SetControl(static_cast<TVideoControl>(P), value, Auto)) throw EVsMediaError(AccessFailed);
}

void TVsWebCam::GetPropertyRange(int P, int& Min, int& Max, int& Step, int& Flags) {
  CheckSupported(P);
  const TVsPropertyRange& r = ranges_[std::size_t(P)];
  Min = r.Min;
  Max = r.Max;
  Step = r.Step;
  Flags = r.Flags;
}

int TVsWebCam::GetPropertyDefault(int P) {
  CheckSupported(P);
  return ranges_[std::size_t(P)].Default;
}
