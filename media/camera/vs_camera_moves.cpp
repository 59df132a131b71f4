// Pan/tilt moves of the camera: per-direction state, the vendor's move and stop requests, the
// web camera's steps and the 100 ms repeat of cameras that move one step per request.
#include <algorithm>
#include <functional>

#include "media/camera/vs_cam_vendor.h"
#include "media/camera/vs_camera.h"
#include "media/camera/vs_camera_commands.h"

namespace {

// CanMove tests this bit in the word from GetCapabilities. A web camera can gain it through
// 0x0E00, which is 0x0800 + 0x0400 + 0x0200; the fallback 0x0600 does not contain it.
constexpr std::uint16_t kPanTiltCapability = 0x0800;
constexpr std::uintptr_t kRepeatTimerId = 100;
constexpr std::uint32_t kRepeatInterval = 100;

bool IsDirection(std::uint8_t Code) { return Code >= 1 && Code <= 6; }
bool IsDiagonal(std::uint8_t Code) { return Code >= 7 && Code <= 10; }

// The vertical and horizontal components of a diagonal.
void DiagonalParts(std::uint8_t Code, std::uint8_t& Vertical, std::uint8_t& Horizontal) {
  // Meaningful for 7..10 only: 7 is 4 with 3, 8 is 4 with 5, 9 is 6 with 3, 10 is 6 with 5. Other
  // codes would come out as 6 with 5, so callers test IsDiagonal first.
  Vertical = Code == 7 || Code == 8 ? 4 : 6;
  Horizontal = Code == 7 || Code == 9 ? 3 : 5;
}

// A function-local static is built on first use, so the table exists even if SetCamControlCalls
// runs during static initialization.
TVsCamControlCalls& PadCalls() {
  static TVsCamControlCalls calls;
  return calls;
}

}  // namespace

void SetCamControlCalls(const TVsCamControlCalls& Calls) { PadCalls() = Calls; }

// The old pad is signed off while cameraControl_ still points to it, then the new one is signed
// on. Without a Component call in the table only the pointer is stored.
void TVsCamera::SetCameraControl(TVsCamControl* Value) {
  if (Value == cameraControl_) return;
  const TVsCamControlCalls& calls = PadCalls();
  if (cameraControl_ != nullptr && calls.Component != nullptr) {
    RemoveFreeNotification(calls.Component(cameraControl_));
    calls.RemoveCamera(cameraControl_, this);
  }
  cameraControl_ = Value;
  if (cameraControl_ != nullptr && calls.Component != nullptr) {
    FreeNotification(calls.Component(cameraControl_));
    calls.AddCamera(cameraControl_, this);
  }
}

void TVsCamera::Notification(TComponent* AComponent, TOperation Operation) {
  TVsVideoSource::Notification(AComponent, Operation);
  const TVsCamControlCalls& calls = PadCalls();
  if (Operation == TOperation::opRemove && cameraControl_ != nullptr && calls.Component != nullptr &&
      AComponent == calls.Component(cameraControl_)) {
    // The pad is going: it is not called any more.
    cameraControl_ = nullptr;
    MoveDoneHandler = nullptr;
  }
}

// Orientation bit 2 swaps left and right, bit 1 swaps up and down. The switches run in turn: with
// both bits set, code 7 becomes 8 in the first and 10 in the second. Codes 1 and 2 pass unchanged.
std::uint8_t TVsCamera::MirrorMove(std::uint8_t Code) const {
  const int bits = imageSettings_.Orientation;
  if (bits & 2) {
    switch (Code) {
      case 3: Code = 5; break;
      case 5: Code = 3; break;
      case 7: Code = 8; break;
      case 8: Code = 7; break;
      case 9: Code = 10; break;
      case 10: Code = 9; break;
      default: break;
    }
  }
  if (bits & 1) {
    switch (Code) {
      case 4: Code = 6; break;
      case 6: Code = 4; break;
      case 7: Code = 9; break;
      case 9: Code = 7; break;
      case 8: Code = 10; break;
      case 10: Code = 8; break;
      default: break;
    }
  }
  return Code;
}

// Latched starts wait for a request to end, so a direction whose request is outstanding refuses
// another; a waiting stop refuses either kind. Codes outside 1..10 mark nothing and still return
// true.
bool TVsCamera::MarkStart(std::uint8_t Code, bool Latched) {
  auto refused = [&](std::uint8_t d) { return (Latched && outstanding_[d]) || stopPending_[d]; };
  auto mark = [&](std::uint8_t d) {
    outstanding_[d] = Latched;
    stopPending_[d] = false;
    moving_[d] = true;
  };
  if (IsDirection(Code)) {
    if (refused(Code)) return false;
    mark(Code);
    return true;
  }
  if (IsDiagonal(Code)) {
    std::uint8_t v = 0, h = 0;
    DiagonalParts(Code, v, h);
    // Both parts are tested before either is marked, so a refused diagonal leaves no half-started
    // move. With 3 outstanding, code 7 is refused and 4 stays as it was.
    if (refused(v) || refused(h)) return false;
    mark(v);
    mark(h);
  }
  return true;
}

bool TVsCamera::StartMove(std::uint8_t Code) {
  if (deviceType_ == vsdtIPCamera) {
    // IsBusy comes first because MarkStart changes the direction flags; a busy camera must leave
    // them alone.
    if (IsBusy() || !MarkStart(Code, true)) return false;
    TVsCameraVendor* vendor = CameraVendor();
    const std::uint8_t mirrored = MirrorMove(Code);
    // Asked before the request: the vendor answers nothing while the camera is busy.
    const bool step = vendor != nullptr && vendor->IsPTZStepMove(*this, Code);
    std::string url1, url2;
    bool result = false;
    bool sent = false;
    if (vendor != nullptr && vendor->GetPTZMoveUrls(*this, mirrored, url1, url2) && !url1.empty()) {
      auto done = [this](TObject* Thread) { MoveDone(Thread); };
      // The URLs hold the mirrored move, but the thread carries the unmirrored Code, so that
      // MoveDone clears the same directions MarkStart set.
      result = url2.empty() ? ExecuteCommand(url1, Code, done) : ExecuteCommand2(url1, url2, done, Code);
      sent = true;
    }
    if (!sent) {
      // Nothing went out: the start leaves no request to wait for.
      ResetDirectionsOf(Code);
      return false;
    }
    if (step) StartRepeat();
    return result;
  }
  if (deviceType_ == vsdtWebCamera && webCam_) {
    const bool marked = MarkStart(Code, false);
    const bool moved = webCam_->MoveCamera(Code);
    // A step the camera cannot make leaves no direction held for the repeat.
    if (marked && !moved) ResetDirectionsOf(Code);
    // HeldDirection can only produce 3..10, so a repeat for codes 1 and 2 would have nothing to
    // send.
    if (marked && moved && Code >= 3 && Code <= 10) StartRepeat();
    return marked && moved;
  }
  return false;
}

// Undoes MarkStart's outstanding_ and moving_ marks. Both parts of a diagonal are cleared;
// stopPending_ and stopSent_ are left alone.
void TVsCamera::ResetDirectionsOf(std::uint8_t Code) {
  auto clear = [&](std::uint8_t d) {
    outstanding_[d] = false;
    moving_[d] = false;
  };
  if (IsDirection(Code)) {
    clear(Code);
  } else if (IsDiagonal(Code)) {
    std::uint8_t v = 0, h = 0;
    DiagonalParts(Code, v, h);
    clear(v);
    clear(h);
  }
}

// Code indexes the arrays directly, so the caller must have checked its range, as StopMove does
// with IsDirection.
bool TVsCamera::CanStop(std::uint8_t Code) const { return !stopSent_[Code] && !stopPending_[Code]; }

// Turns a moving direction into one whose stop is sent. A direction that is not moving changes
// nothing and gives false.
bool TVsCamera::TakeStop(std::uint8_t Code) {
  const bool was = moving_[Code];
  if (was) {
    stopPending_[Code] = false;
    stopSent_[Code] = true;
    moving_[Code] = false;
  }
  return was;
}

// Takes single directions only; a diagonal is stopped by one call for each of its parts.
bool TVsCamera::StopMove(std::uint8_t Code) {
  if (!IsDirection(Code)) return false;
  if (deviceType_ == vsdtIPCamera) {
    if (!CanStop(Code)) return false;
    // The start request is still under way. The stop is only noted here, and MoveDone sends it
    // once the start has succeeded.
    if (outstanding_[Code]) {
      stopPending_[Code] = true;
      return true;
    }
    // The busy test must precede TakeStop, which would otherwise clear moving_ for a stop that
    // never goes out.
    if (IsBusy() || !TakeStop(Code)) return false;
    TVsCameraVendor* vendor = CameraVendor();
    if (vendor == nullptr) return false;
    bool result = false;
    const bool step = vendor->IsPTZStepMove(*this, Code);
    const std::string url = vendor->GetPTZStopUrl(*this, MirrorMove(Code));
    if (!url.empty()) result = ExecuteCommand(url, Code, [this](TObject* Thread) { MoveDone(Thread); });
    // A step camera moves only as long as requests repeat, so ending the repeat counts as a stop
    // even when the vendor has no stop URL.
    if (step) {
      result = true;
      ResetMoves();
    }
    return result;
  }
  if (deviceType_ == vsdtWebCamera) {
    if (CanStop(Code) || TakeStop(Code)) ResetMoves();
  }
  return false;
}

void TVsCamera::MoveDone(TObject* Thread) {
  auto* command = static_cast<TVsCamCommandThread*>(Thread);
  if (destroying_) {
    commandThread_ = nullptr;
    return;
  }
  lastStatus_ = command->Result();
  const std::uint8_t code = command->CommandCode();
  if (commandMode_ == vssmNoWait && Thread == commandThread_) commandThread_ = nullptr;
  // Must come before the handlers and the waiting stops below, since StartMove and StopMove refuse
  // while the camera is busy.
  LeaveBusy();
  auto forEachPart = [&](const std::function<void(std::uint8_t)>& Fn) {
    if (IsDirection(code)) {
      Fn(code);
    } else if (IsDiagonal(code)) {
      std::uint8_t v = 0, h = 0;
      DiagonalParts(code, v, h);
      Fn(v);
      Fn(h);
    }
  };
  // The request has ended before anyone hears of it: a pad or view that still holds the
  // direction may send the next one from its handler (a stop that waits refuses it).
  forEachPart([&](std::uint8_t d) { outstanding_[d] = false; });
  const int status = lastStatus_ ? 0 : 1;
  if (OnMoved) OnMoved(this, status);
  if (MoveDoneHandler) MoveDoneHandler(this, status);
  // The views, then the other receivers (stream senders). A handler may detach views or
  // receivers: each is asked only while it is still attached.
  auto tellAttached = [&](auto List) {
    for (auto* entry : List()) {
      const auto now = List();
      if (std::find(now.begin(), now.end(), entry) != now.end()) entry->DoEndMove(this, status);
    }
  };
  tellAttached([this] { return Views(); });
  tellAttached([this] { return Receivers(); });
  // Copied because handlers and StopMove can run further commands, whose end overwrites
  // lastStatus_.
  const bool succeeded = lastStatus_;
  forEachPart([&](std::uint8_t d) {
    if (succeeded && stopPending_[d]) {
      // Cleared before the call, as CanStop would refuse a direction whose stop is still pending.
      stopPending_[d] = false;
      StopMove(d);
    } else {
      // A failed start drops the stop that waited for it.
      stopPending_[d] = false;
    }
    stopSent_[d] = false;
  });
}

// A repeat already running is left alone, so the StartMove calls made by RepeatMove do not keep
// rearming the timer.
void TVsCamera::StartRepeat() {
  if (repeatActive_ || (deviceType_ != vsdtIPCamera && deviceType_ != vsdtWebCamera)) return;
  repeatActive_ = true;
  if (!window_) return;
  window_->SetTimerActive(false);
  window_->SetInterval(kRepeatInterval);
  window_->SetTimerId(kRepeatTimerId);
  window_->SetTimerActive(true);
}

// A tick that finds the camera busy is skipped, so requests do not pile up when one takes longer
// than the interval. StartMove marks the direction again, which works because MoveDone clears
// outstanding_ but leaves moving_ set.
void TVsCamera::RepeatMove() {
  if (IsBusy() || (deviceType_ != vsdtIPCamera && deviceType_ != vsdtWebCamera)) return;
  std::uint8_t code = 0;
  if (HeldDirection(code)) StartMove(code);
}

// Combines the moving_ flags into one code: 4 and 5 together give 8. Up wins over down, and left
// over right when a vertical part is held too; up and down alone give 4.
bool TVsCamera::HeldDirection(std::uint8_t& Code) const {
  const bool left = moving_[3], up = moving_[4], right = moving_[5], down = moving_[6];
  if (up && left) Code = 7;
  else if (up && right) Code = 8;
  else if (down && left) Code = 9;
  else if (down && right) Code = 10;
  else if (up) Code = 4;
  else if (down) Code = 6;
  else if (left) Code = 3;
  else if (right) Code = 5;
  else return false;
  return true;
}

void TVsCamera::ResetMoves() {
  if (window_) window_->SetTimerActive(false);
  for (int d = 1; d <= 6; ++d) {
    outstanding_[d] = false;
    stopPending_[d] = false;
    // Set, not cleared: CanStop then refuses further stops until MoveDone ends a later move in
    // that direction.
    stopSent_[d] = true;
    moving_[d] = false;
  }
  repeatActive_ = false;
}

bool TVsCamera::CanMove(std::uint8_t Code) {
  if (!IsPlaying() || (GetCapabilities() & kPanTiltCapability) == 0) return false;
  if (deviceType_ == vsdtWebCamera) return webCam_ && webCam_->CanMoveCamera(Code);
  return true;
}

std::uint16_t TVsCamera::GetCapabilities() {
  if (deviceType_ == vsdtIPCamera) {
    TVsCameraVendor* vendor = CameraVendor();
    if (vendor == nullptr) return 0;
    return static_cast<std::uint16_t>(vendor->GetCapabilityWord(*this, 0) | vendor->GetCapabilityWord(*this, 14) |
                                      vendor->GetCapabilityWord(*this, 13));
  }
  const std::uint16_t allowed = parameters_ ? parameters_->GetAllowedCapabilities() : 0;
  // With allowed 0 and capability bit 2 set, the result is 0x0E00 and CanMove goes on to ask the
  // web camera itself. Without either of the low two bits it is 0x0600, which fails the pan/tilt
  // test.
  if (deviceType_ == vsdtWebCamera && webCam_ && (webCam_->GetCapabilities() & 3) != 0)
    return static_cast<std::uint16_t>(allowed | 0x0E00);
  return static_cast<std::uint16_t>(allowed | 0x0600);
}
