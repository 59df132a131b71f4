/*
 * Chooses the vendor dialect that fits a camera and forwards each request to that dialect's static
 * methods. DetectInterface runs first in every lookup; if it finds no dialect, the caller gets an
 * empty set, empty string, zero, null or false instead of an error. The GetAllowed methods then
 * narrow the dialect's answer to what the logged-in user's level permits. An adapter class at the
 * end exposes most of this through the camera library's vendor interface, and
 * RegisterVendorInterfaces must run before the library can reach it.
 */
#include "media/vendor/vs_ip_camera_api.h"

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_dialects.h"
#include "media/vendor/vs_param_threads.h"

// Builds a set from ranges that include both ends. Numbers outside 0 to 103 are dropped before set
// is called, overlapping ranges simply merge, and a range whose end is below its start adds
// nothing.
TVsParamKindSet KindRanges(std::initializer_list<std::pair<int, int>> Ranges) {
  TVsParamKindSet set;
  for (const auto& [first, last] : Ranges)
    for (int k = first; k <= last && k < 104; ++k)
      if (k >= 0) set.set(static_cast<std::size_t>(k));
  return set;
}

// The null test must come first, as the later tests use the pointer. A busy camera counts as
// having no interface, so every lookup here comes back empty until it is free. Kind is written
// only on success.
bool TVsIPCameraAPI::DetectInterface(const TVsCamera* Camera, int& Kind) {
  if (Camera == nullptr || Camera->DeviceType() != vsdtIPCamera || Camera->IsBusy()) return false;
  const std::uint16_t flags = Camera->ModelFlags();
  // The flags are tested in a fixed order and the first match wins if a model has several. A
  // Foscam model with a variant above 1 is refused at once, without trying the later flags.
  if (flags & VS_MODEL_FOSCAM) {
    if (Camera->ApiVariant() > 1) return false;
    Kind = Camera->ApiVariant() == 0 ? vsikFoscamV1 : vsikFoscamCgiProxy;
  } else if (flags & VS_MODEL_PANASONIC) {
    Kind = vsikPanasonic;
  } else if (flags & VS_MODEL_DLINK) {
    Kind = vsikDLink;
  } else if (flags & VS_MODEL_AXIS) {
    Kind = vsikAxis;
  } else if (flags & VS_MODEL_STREAMING_CHANNELS) {
    Kind = vsikStreamingChannels;
  } else {
    return false;
  }
  return true;
}

// A dialect without a case, here vsikStreamingChannels, supports no parameter kinds and gets the
// empty set.
TVsParamKindSet TVsIPCameraAPI::GetKindSet(TVsCamera* Camera, std::uint8_t Group) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return {};
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::KindSet(Group);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::KindSet(Group);
    case vsikPanasonic: return TVsPanasonicAPI::KindSet(Group);
    case vsikDLink: return TVsDLinkAPI::KindSet(Group);
    case vsikAxis: return TVsAxisAPI::KindSet(Group);
    default: return {};
  }
}

std::uint16_t TVsIPCameraAPI::GetCapabilityWord(TVsCamera* Camera, std::uint8_t Group) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return 0;
  std::uint16_t word = 0;
  switch (kind) {
    case vsikFoscamV1: word = TVsFoscamAPI_Ver1::CapabilityWord(Group); break;
    case vsikFoscamCgiProxy: word = TVsFoscamAPI_Ver1_2::CapabilityWord(Group); break;
    case vsikPanasonic: word = TVsPanasonicAPI::CapabilityWord(Group); break;
    case vsikDLink: word = TVsDLinkAPI::CapabilityWord(Group); break;
    case vsikAxis: word = TVsAxisAPI::CapabilityWord(Group); break;
    default: break;
  }
  // These two bits are added for every detected dialect, including those without a case above. For
  // the first Foscam dialect, group 0 becomes 0x3800 | 0x0600 = 0x3E00.
  if (Group == 0) word |= 0x0600;
  return word;
}

// Narrows GetKindSet by access level. A null camera is harmless in the first call, because
// DetectInterface rejects it before the level is read.
TVsParamKindSet TVsIPCameraAPI::GetAllowedKindSet(TVsCamera* Camera, std::uint8_t Group) {
  TVsParamKindSet set = GetKindSet(Camera, Group);
  if (Camera == nullptr) return {};
  const TVsUserAccess level = Camera->AccessLevel();
  // The steps build on each other: each lower level loses what the previous one lost and more. In
  // the first Foscam dialect group 0 holds 84 and 98, so an operator keeps both and a visitor only
  // 98; group 14 holds just 83 and is empty for everyone but an admin.
  if (Group == 0 || Group == 14) {
    if (level == uaNone) return {};
    if (level == uaAdmin) return set;
    set.reset(83);
    if (level == uaOperator) return set;
    set.reset(84);
    if (level == uaVisitor) return set;
    for (int k = 85; k <= 90; ++k) set.reset(static_cast<std::size_t>(k));
    return set;
  }
  // Kind 82 is kept for admins; other logged-in levels still get the rest of the group.
  if (Group == 12) {
    if (level == uaNone) return {};
    if (level != uaAdmin) set.reset(82);
    return set;
  }
  // All remaining groups are for admins only, whatever the dialect supports.
  return level == uaAdmin ? set : TVsParamKindSet();
}

// Masks the word by level. From 0x3E00 a visitor keeps 0x0600 and an operator 0x0E00.
std::uint16_t TVsIPCameraAPI::GetAllowedCapabilityWord(TVsCamera* Camera, std::uint8_t Group) {
  const std::uint16_t word = GetCapabilityWord(Camera, Group);
  if (Camera == nullptr) return 0;
  switch (Camera->AccessLevel()) {
    case uaVisitor: return word & 0x0600;
    case uaOperator: return word & 0x0E00;
    default: return word;
  }
}

TVsReadHandler TVsIPCameraAPI::GetReadHandler(TVsCamera* Camera, std::uint8_t Group) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return nullptr;
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::ReadHandler(Group);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::ReadHandler(Group);
    case vsikPanasonic: return TVsPanasonicAPI::ReadHandler(Group);
    case vsikDLink: return TVsDLinkAPI::ReadHandler(Group);
    case vsikAxis: return TVsAxisAPI::ReadHandler(Group);
    default: return nullptr;
  }
}

// A false result covers three cases: no dialect, no reader for the group, or a reader that failed.
bool TVsIPCameraAPI::ReadParameters(TVsCamera* Camera, std::uint8_t Group) {
  TVsReadHandler handler = GetReadHandler(Camera, Group);
  return handler != nullptr && handler(*Camera);
}

// Only the two Foscam dialects can write a whole group; for the others a change has to go through
// GetSetPropertyUrl.
TVsWriteHandler TVsIPCameraAPI::GetWriteHandler(TVsCamera* Camera, std::uint8_t Group) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return nullptr;
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::WriteHandler(Group);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::WriteHandler(Group);
    default: return nullptr;
  }
}

// Only builds the URL; sending it is up to the caller. Number is passed on to the handler, which
// may ignore it, as the first Foscam dialect does.
std::string TVsIPCameraAPI::GetWriteUrl(TVsCamera* Camera, std::uint8_t Group, int Number) {
  TVsWriteHandler handler = GetWriteHandler(Camera, Group);
  return handler != nullptr ? handler(*Camera, Number) : std::string();
}

// Kind is the parameter kind and kind the detected dialect; they differ only in case, so take care
// not to swap them.
std::string TVsIPCameraAPI::GetSetPropertyUrl(TVsCamera* Camera, int Kind, const std::string& Value) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return {};
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::SetPropertyUrl(*Camera, Kind, Value);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::SetPropertyUrl(*Camera, Kind, Value);
    case vsikPanasonic: return TVsPanasonicAPI::SetPropertyUrl(*Camera, Kind, Value);
    case vsikDLink: return TVsDLinkAPI::SetPropertyUrl(*Camera, Kind, Value);
    case vsikAxis: return TVsAxisAPI::SetPropertyUrl(*Camera, Kind, Value);
    default: return {};
  }
}

std::string TVsIPCameraAPI::GetMJPEGUrl(TVsCamera* Camera) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return {};
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::MJPEGUrl(*Camera);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::MJPEGUrl(*Camera);
    case vsikPanasonic: return TVsPanasonicAPI::MJPEGUrl(*Camera);
    case vsikDLink: return TVsDLinkAPI::MJPEGUrl(*Camera);
    case vsikAxis: return TVsAxisAPI::MJPEGUrl(*Camera);
    default: return {};
  }
}

std::string TVsIPCameraAPI::GetH264Url(TVsCamera* Camera) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return {};
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::H264Url(*Camera);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::H264Url(*Camera);
    case vsikPanasonic: return TVsPanasonicAPI::H264Url(*Camera);
    case vsikDLink: return TVsDLinkAPI::H264Url(*Camera);
    case vsikAxis: return TVsAxisAPI::H264Url(*Camera);
    // This dialect has no class of its own. Its stream path is built here from the channel number,
    // so channel 1 gives /Streaming/Channels/1.
    case vsikStreamingChannels:
      return RtspUrl(*Camera, "/Streaming/Channels/" + std::to_string(Camera->CameraChannel()));
    default: return {};
  }
}

// Both URLs are cleared before detection, so a failed call cannot leave the caller with the
// addresses of an earlier move. vsikDLink has no case and returns false.
bool TVsIPCameraAPI::GetPTZMoveUrls(TVsCamera* Camera, int Move, std::string& Url1, std::string& Url2) {
  Url1.clear();
  Url2.clear();
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return false;
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::PTZMoveUrls(*Camera, Move, Url1, Url2);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::PTZMoveUrls(*Camera, Move, Url1, Url2);
    case vsikPanasonic: return TVsPanasonicAPI::PTZMoveUrls(*Camera, Move, Url1, Url2);
    case vsikAxis: return TVsAxisAPI::PTZMoveUrls(*Camera, Move, Url1, Url2);
    default: return false;
  }
}

// An empty string means there is no stop request to send, either for this move or for the whole
// dialect; Panasonic has move URLs but no case here.
std::string TVsIPCameraAPI::GetPTZStopUrl(TVsCamera* Camera, int Move) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return {};
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::PTZStopUrl(*Camera, Move);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::PTZStopUrl(*Camera, Move);
    case vsikAxis: return TVsAxisAPI::PTZStopUrl(*Camera, Move);
    default: return {};
  }
}

// Tells the caller which moves are single steps rather than motions that run until stopped: moves
// 3 to 10, and only on Panasonic and Axis.
bool TVsIPCameraAPI::IsPTZStepMove(TVsCamera* Camera, int Move) {
  int kind = 0;
  if (!DetectInterface(Camera, kind)) return false;
  return (kind == vsikPanasonic || kind == vsikAxis) && Move >= 3 && Move <= 10;
}

bool TVsIPCameraAPI::ChangeUser(TVsCamera* Camera, int Operation, int Index) {
  int kind = 0;
  if (!DetectInterface(Camera, kind) || Camera->Users() == nullptr) return false;
  // Index must name an existing entry for every operation, even one that ignores it later, so an
  // empty list is always refused. Checking here lets the dialects use Index without a range test.
  if (Index < 0 || Index >= Camera->Users()->Count()) return false;
  switch (kind) {
    case vsikFoscamV1: return TVsFoscamAPI_Ver1::ChangeUser(*Camera, Operation, Index);
    case vsikFoscamCgiProxy: return TVsFoscamAPI_Ver1_2::ChangeUser(*Camera, Operation, Index);
    case vsikAxis: return TVsAxisAPI::ChangeUser(*Camera, Operation, Index);
    default: return false;
  }
}

// ---- registration with the camera library

namespace {

// Adapter without state of its own: it turns the library's virtual calls with a camera reference
// into the static, pointer-based calls above. One instance can therefore serve all cameras.
class TVsDispatcherVendor final : public TVsCameraVendor {
public:
  bool ReadParameters(TVsCamera& C, std::uint8_t G) override { return TVsIPCameraAPI::ReadParameters(&C, G); }
  TVsParamKindSet GetKindSet(TVsCamera& C, std::uint8_t G) override { return TVsIPCameraAPI::GetKindSet(&C, G); }
  TVsParamKindSet GetAllowedKindSet(TVsCamera& C, std::uint8_t G) override {
    return TVsIPCameraAPI::GetAllowedKindSet(&C, G);
  }
  std::uint16_t GetCapabilityWord(TVsCamera& C, std::uint8_t G) override {
    return TVsIPCameraAPI::GetCapabilityWord(&C, G);
  }
  std::uint16_t GetAllowedCapabilityWord(TVsCamera& C, std::uint8_t G) override {
    return TVsIPCameraAPI::GetAllowedCapabilityWord(&C, G);
  }
  std::string GetWriteUrl(TVsCamera& C, std::uint8_t G, int N) override { return TVsIPCameraAPI::GetWriteUrl(&C, G, N); }
  bool ChangeUser(TVsCamera& C, int Op, int Index) override { return TVsIPCameraAPI::ChangeUser(&C, Op, Index); }
  bool GetPTZMoveUrls(TVsCamera& C, int Move, std::string& Url1, std::string& Url2) override {
    return TVsIPCameraAPI::GetPTZMoveUrls(&C, Move, Url1, Url2);
  }
  std::string GetPTZStopUrl(TVsCamera& C, int Move) override { return TVsIPCameraAPI::GetPTZStopUrl(&C, Move); }
  bool IsPTZStepMove(TVsCamera& C, int Move) override { return TVsIPCameraAPI::IsPTZStepMove(&C, Move); }
  std::string GetSetPropertyUrl(TVsCamera& C, int Kind, const std::string& Value) override {
    return TVsIPCameraAPI::GetSetPropertyUrl(&C, Kind, Value);
  }
  // The new thread object is handed to the caller and no pointer to it is kept here.
  TVsBaseCamThread* CreatePrepareThread(TVsCamera& C, std::uint8_t Variant, std::uint16_t Kind) override {
    return new TPrepareThread(&C, true, Variant, Kind);
  }
  TVsBaseCamThread* CreateSetPropertyThread(TVsCamera& C, const std::string& Url, std::uint8_t G) override {
    auto* thread = new TSetPropertyThread(&C, Url);
    // The group is set before the object is returned, so the caller never receives a thread
    // without it.
    thread->SetParameterGroup(G);
    return thread;
  }
};

}  // namespace

// The static object is created on the first call and lives until the program ends, so the pointer
// given to the library stays valid. Calling this again registers the same object.
void RegisterVendorInterfaces() {
  static TVsDispatcherVendor vendor;
  SetCameraVendor(&vendor);
}
