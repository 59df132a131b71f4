// The vendor dispatcher: picks the camera maker's CGI dialect from the camera's ModelFlags and
// ApiVariant and forwards every settings, stream and pan/tilt operation to it. With ModelFlags 0,
// another device type than vsdtIPCamera or a busy camera every operation gives its empty result
// (empty text, empty set, 0, false, no handler), and callers fall back to the camera's own URL.
#pragma once

#include <cstdint>
#include <string>

#include "media/camera/vs_cam_params.h"

class TVsCamera;

// Interface kinds of DetectInterface.
enum TVsInterfaceKind : int {
  vsikFoscamV1 = 0,        // TVsFoscamAPI_Ver1
  vsikFoscamCgiProxy = 1,  // TVsFoscamAPI_Ver1_2
  vsikPanasonic = 2,       // TVsPanasonicAPI
  vsikDLink = 3,           // TVsDLinkAPI
  vsikAxis = 4,            // TVsAxisAPI
  vsikStreamingChannels = 5,  // only an RTSP URL of the form /Streaming/Channels/<channel>
};

// Model bits of ModelFlags.
inline constexpr std::uint16_t VS_MODEL_FOSCAM = 0x0001;
inline constexpr std::uint16_t VS_MODEL_PANASONIC = 0x0002;
inline constexpr std::uint16_t VS_MODEL_AXIS = 0x0040;
inline constexpr std::uint16_t VS_MODEL_DLINK = 0x0080;
inline constexpr std::uint16_t VS_MODEL_STREAMING_CHANNELS = 0x1000;

// Pan/tilt move codes.
enum TVsPTZMove : int {
  vspmHome = 0, vspmHPatrol = 1, vspmVPatrol = 2, vspmLeft = 3, vspmUp = 4, vspmRight = 5, vspmDown = 6,
  vspmUpLeft = 7, vspmUpRight = 8, vspmDownLeft = 9, vspmDownRight = 10,
};

// A read handler sends the dialect's queries and parses the answers into the group; it answers
// whether an answer came. A write handler gives the URL of write request Number of its group.
using TVsReadHandler = bool (*)(TVsCamera& Camera);
using TVsWriteHandler = std::string (*)(TVsCamera& Camera, int Number);

// A set of the kinds First..Last (both included) for each pair.
TVsParamKindSet KindRanges(std::initializer_list<std::pair<int, int>> Ranges);

class TVsIPCameraAPI {
public:
  TVsIPCameraAPI() = delete;
  static bool DetectInterface(const TVsCamera* Camera, int& Kind);
  static TVsParamKindSet GetKindSet(TVsCamera* Camera, std::uint8_t Group);
  static std::uint16_t GetCapabilityWord(TVsCamera* Camera, std::uint8_t Group);
  static TVsParamKindSet GetAllowedKindSet(TVsCamera* Camera, std::uint8_t Group);
  static std::uint16_t GetAllowedCapabilityWord(TVsCamera* Camera, std::uint8_t Group);
  static TVsReadHandler GetReadHandler(TVsCamera* Camera, std::uint8_t Group);
  static bool ReadParameters(TVsCamera* Camera, std::uint8_t Group);
  static TVsWriteHandler GetWriteHandler(TVsCamera* Camera, std::uint8_t Group);
  static std::string GetWriteUrl(TVsCamera* Camera, std::uint8_t Group, int Number);
  static std::string GetSetPropertyUrl(TVsCamera* Camera, int Kind, const std::string& Value);
  static std::string GetMJPEGUrl(TVsCamera* Camera);
  static std::string GetH264Url(TVsCamera* Camera);
  // False when the dialect has no URL for the move; Url2 only for two-step diagonals.
  static bool GetPTZMoveUrls(TVsCamera* Camera, int Move, std::string& Url1, std::string& Url2);
  static std::string GetPTZStopUrl(TVsCamera* Camera, int Move);
  static bool IsPTZStepMove(TVsCamera* Camera, int Move);
  // Operation 0 add, 1 delete, 2 change of the user at Index.
  static bool ChangeUser(TVsCamera* Camera, int Operation, int Index);
};

// Registers the dispatcher and the parameter threads with the camera library (idempotent).
void RegisterVendorInterfaces();
