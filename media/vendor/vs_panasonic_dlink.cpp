/*
 * Builds the request URLs for two camera dialects, Panasonic and D-Link, and reads the few
 * settings they answer. Every HTTP URL goes through VendorPathUrl, which puts credentials, host,
 * path and encoded query together, while the H.264 addresses come from RtspUrl. The group
 * functions and the read handlers have to agree: a group has a kind set here exactly when
 * ReadHandler returns a handler for it. A read handler sends its query and passes the answer to
 * the matching parser, which writes into the camera through the answer target. Kinds, variants and
 * moves without a case give empty text or false.
 */
#include <algorithm>

#include "media/camera/vs_camera.h"
#include "media/http/vs_url.h"
#include "media/vendor/vs_dialects.h"

namespace {

// The query is encoded pair by pair in JoinParams, so a value containing "&" stays one value. The
// "?" is written only when there are parameters, which lets callers pass {} for a bare path.
std::string VendorPathUrl(const TVsCamera& Camera, const std::string& Path, const TVsParams& Params) {
  std::string url = "http://" + AuthorityCredentials(Camera) +
                    UrlEncode(HostWithPort(Camera.CameraHost(), Camera.CameraPort())) + "/" + UrlEncode(Path);
  const std::string query = JoinParams(Params);
  return query.empty() ? url : url + "?" + query;
}

std::string KindDigit(const TVsCamera& Camera) { return Camera.AccessLevel() == uaAdmin ? "1" : "0"; }

std::string QualityText(TVsCamera& Camera) {
  const std::uint8_t q = Camera.ImageSettings().Quality;
  return q == 1 ? "Motion" : q == 2 ? "Clarity" : "Standard";
}

// Cap limits the resolution before the lookup: with a cap of 3, a resolution of 5 becomes 3 and
// gives "640x480". A result of 0, or one above 3 that the cap lets through, gives empty text.
std::string PanasonicSize(const TVsCamera& Camera, int Cap) {
  switch (std::min(static_cast<int>(Camera.VideoResolution()), Cap)) {
    case 1: return "192x144";
    case 2: return "320x240";
    case 3: return "640x480";
    default: return {};
  }
}

// Brightness and focus codes of the values 0, 1 and 2.
std::string ModeCode(const std::string& Value) {
  // -1 only initialises v; text that is no whole number returns before the lookup. "1" gives "4",
  // while "7" and "abc" both give empty text.
  int v = -1;
  if (!TryParseInt(Value, v)) return {};
  return v == 0 ? "5" : v == 1 ? "4" : v == 2 ? "6" : "";
}

bool ReadPanasonicBrightness(TVsCamera& Camera) {
  std::string answer;
  // QueryAndParse is not used here because a non-empty answer is not enough: only one with a Data
  // field counts as a successful read, and PreparePanasonic relies on that result to keep the
  // brightness.
  Camera.HttpGetText(TVsPanasonicAPI::Url(Camera, "Get", {{"Func", "Bright"}, {"Kind", KindDigit(Camera)}}), answer);
  if (!HasHeaderField(answer, "Data")) return false;
  ParseForCamera(Camera, answer, [](std::string_view A, TVsAnswerTarget& T) { TVsPanasonicAPI::ParseBrightness(A, T); });
  return true;
}

bool ReadDLinkDevice(TVsCamera& Camera) {
  return QueryAndParse(Camera, VendorPathUrl(Camera, "isystem.cgi", {}),
                       [](std::string_view A, TVsAnswerTarget& T) { TVsDLinkAPI::ParseDevice(A, T); });
}

// Indexed by the TVsPTZMove code, so the rows must keep the order of that enum. The second column
// is filled only for diagonals, which take two requests: move 7 (up left) is PanLeft, then TiltUp.
const char* const kDirections[11][2] = {{"HomePosition", ""}, {"PanScan", ""},   {"TiltScan", ""},
                                        {"PanLeft", ""},      {"TiltUp", ""},    {"PanRight", ""},
                                        {"TiltDown", ""},     {"PanLeft", "TiltUp"}, {"PanRight", "TiltUp"},
                                        {"PanLeft", "TiltDown"}, {"PanRight", "TiltDown"}};

}  // namespace

// ---- Panasonic

std::string TVsPanasonicAPI::Url(const TVsCamera& Camera, const std::string& Path, const TVsParams& Params) {
  return VendorPathUrl(Camera, Path, Params);
}

TVsParamKindSet TVsPanasonicAPI::KindSet(std::uint8_t Group) {
  return Group == 13 ? KindRanges({{87, 87}, {89, 89}, {97, 97}}) : TVsParamKindSet();
}

std::uint16_t TVsPanasonicAPI::CapabilityWord(std::uint8_t Group) {
  return Group == 0 ? 0x0800 : Group == 12 ? 0x0080 : 0;
}

TVsReadHandler TVsPanasonicAPI::ReadHandler(std::uint8_t Group) {
  return Group == 13 ? &ReadPanasonicBrightness : nullptr;
}

void TVsPanasonicAPI::ParseBrightness(std::string_view A, TVsAnswerTarget& T) {
  if (!HasHeaderField(A, "Data")) return;
  int v = 0;
  // Data that is not a number leaves the brightness as it was.
  if (TryParseInt(GetHeaderField(A, "Data"), v)) T.Image->Brightness = v;
}

std::string TVsPanasonicAPI::SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value) {
  switch (Kind) {
    case 81: return Url(Camera, "nphManipulateCamera", {{"PAGE", "NameTime"}, {"HeadingName", Value}});
    case 89:
      // The save switch is appended as finished query text; this works because the URL already has
      // its "?" from the parameters before it.
      return Url(Camera, "Set", {{"Func", "Bright"}, {"Kind", KindDigit(Camera)}, {"Data", ModeCode(Value)}}) + "&Save=OK";
    case 97: return Url(Camera, "Set", {{"Func", "Focus"}, {"Kind", KindDigit(Camera)}, {"FocusMode", ModeCode(Value)}});
    default: return {};
  }
}

std::string TVsPanasonicAPI::MJPEGUrl(TVsCamera& Camera) {
  TVsParams q;
  // The cap of 3 keeps larger resolutions at 640x480. At resolution 0 there is no size, and the
  // Resolution parameter is left out altogether.
  const std::string size = PanasonicSize(Camera, 3);
  if (!size.empty()) q.emplace_back("Resolution", size);
  q.emplace_back("Quality", QualityText(Camera));
  return Url(Camera, "nphMotionJpeg", q);
}

std::string TVsPanasonicAPI::H264Url(TVsCamera& Camera) { return RtspUrl(Camera, "/ONVIF/MediaInput"); }

bool TVsPanasonicAPI::PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2) {
  // Both outputs are emptied first so that a refused move leaves no URL from an earlier call. The
  // range check then guards the index into kDirections.
  Url1.clear();
  Url2.clear();
  if (Move < 0 || Move > 10) return false;
  auto url = [&](const char* Direction) {
    return Url(Camera, "nphControlCamera",
               {{"Direction", Direction}, {"Resolution", PanasonicSize(Camera, 6)}, {"Quality", QualityText(Camera)},
                {"RPeriod", "0"}, {"Size", "STD"}, {"PresetOperation", "Move"}});
  };
  Url1 = url(kDirections[Move][0]);
  // Url2 stays empty for straight moves, which tells the caller that one request is enough.
  if (kDirections[Move][1][0] != '\0') Url2 = url(kDirections[Move][1]);
  return true;
}

// ---- D-Link

TVsParamKindSet TVsDLinkAPI::KindSet(std::uint8_t Group) {
  // The range includes both ends, so this is the set 79, 80 and 81. Only 81 can be written, see
  // SetPropertyUrl.
  return Group == 12 ? KindRanges({{79, 81}}) : TVsParamKindSet();
}

std::uint16_t TVsDLinkAPI::CapabilityWord(std::uint8_t) { return 0; }

TVsReadHandler TVsDLinkAPI::ReadHandler(std::uint8_t Group) { return Group == 12 ? &ReadDLinkDevice : nullptr; }

void TVsDLinkAPI::ParseDevice(std::string_view A, TVsAnswerTarget& T) {
  // Each text is replaced only when its key is in the answer; a missing key leaves the earlier
  // value.
  ReadKeyText(A, "Model", T.Params->CameraId);
  ReadKeyText(A, "FirmwareVersion", T.Params->SystemVersion);
  ReadKeyText(A, "CameraName", T.Params->Alias);
}

std::string TVsDLinkAPI::SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value) {
  return Kind == 81 ? VendorPathUrl(Camera, "system.cgi", {{"CameraName", Value}}) : std::string();
}

std::string TVsDLinkAPI::MJPEGUrl(TVsCamera& Camera) {
  // The variant number stored in the camera selects the path; any value outside 1 to 6 has no
  // stream URL.
  switch (Camera.DLinkPathVariant()) {
    case 1: return VendorPathUrl(Camera, "video/mjpg.cgi", {});
    case 2: return VendorPathUrl(Camera, "mjpeg.cgi", {});
    case 3: return VendorPathUrl(Camera, "video.mjpg", {});
    case 4: return VendorPathUrl(Camera, "video.cgi", {});
    case 5: return VendorPathUrl(Camera, "cgi-bin/video.jpg", {});
    case 6: return VendorPathUrl(Camera, "cgi-bin/video.cgi", {{"cam", "1"}, {"quality", "5"}, {"size", "5"}});
    default: return {};
  }
}

std::string TVsDLinkAPI::H264Url(TVsCamera& Camera) { return RtspUrl(Camera, "/live1.sdp"); }
