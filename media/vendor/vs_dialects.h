// The camera makers' CGI dialects. Each class has only class operations: the dispatcher
// (vs_ip_camera_api.h) forwards to them once it has picked the dialect. URL operations build
// URLs from the camera's settings and parameter objects; read handlers send their queries
// through the camera and parse the answers; the Parse operations take an answer text alone
// (a missing or unreadable key leaves its field as it was).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "media/vendor/vs_ip_camera_api.h"
#include "media/vendor/vs_vendor_common.h"

// Foscam first-generation CGI: name.cgi requests answered by "var name=value;" lists.
class TVsFoscamAPI_Ver1 {
public:
  TVsFoscamAPI_Ver1() = delete;
  static TVsParamKindSet KindSet(std::uint8_t Group);
  static std::uint16_t CapabilityWord(std::uint8_t Group);
  static TVsReadHandler ReadHandler(std::uint8_t Group);
  static TVsWriteHandler WriteHandler(std::uint8_t Group);
  static std::string SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value);
  static std::string MJPEGUrl(TVsCamera& Camera);
  static std::string H264Url(TVsCamera& Camera);
  static bool PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2);
  static std::string PTZStopUrl(TVsCamera& Camera, int Move);
  static bool ChangeUser(TVsCamera& Camera, int Operation, int Index);

  // "http://host/" + Command + ".cgi" [+ "?" + parameters and credentials].
  static std::string Url(const TVsCamera& Camera, const std::string& Command, TVsParams Params = {});
  // The write request of a group (empty when the group has none).
  static std::string WriteUrl(TVsCamera& Camera, std::uint8_t Group);
  // get_params parts.
  static void ParseDevice(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseDateTime(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseNetwork(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseWireless(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParsePPPoE(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseMail(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseFtp(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseAlarm(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseDecoder(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseUsers(std::string_view Answer, TVsAnswerTarget& Target);
  // get_misc and get_camera_params.
  static void ParseMisc(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParsePicture(std::string_view Answer, TVsAnswerTarget& Target);
  // Every parser above on one text.
  static void ParseAll(std::string_view Answer, TVsAnswerTarget& Target);
  // Baud rate of a decoder code (2097152 for an unknown code) and the code for a rate ("" below 1200).
  static int BaudOfCode(int Code);
  static std::string CodeOfBaud(int Baud);
};

// Foscam CGIProxy.fcgi commands answered by XML elements.
class TVsFoscamAPI_Ver1_2 {
public:
  TVsFoscamAPI_Ver1_2() = delete;
  static TVsParamKindSet KindSet(std::uint8_t Group);
  static std::uint16_t CapabilityWord(std::uint8_t Group);
  static TVsReadHandler ReadHandler(std::uint8_t Group);
  static TVsWriteHandler WriteHandler(std::uint8_t Group);
  static std::string SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value);
  static std::string MJPEGUrl(TVsCamera& Camera);
  static std::string H264Url(TVsCamera& Camera);
  static bool PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2);
  static std::string PTZStopUrl(TVsCamera& Camera, int Move);
  static bool ChangeUser(TVsCamera& Camera, int Operation, int Index);

  // ".../cgi-bin/CGIProxy.fcgi?cmd=" + Command + parameters + credentials; empty without a command.
  static std::string Url(const TVsCamera& Camera, const std::string& Command, TVsParams Params = {});
  // Write request Number of a group (alarm: 0 motion, 1 local record, 2 snapshots).
  static std::string WriteUrl(TVsCamera& Camera, std::uint8_t Group, int Number);
  // The stream type the camera reports (getMain/SubVideoStreamType; "0" when none came).
  static std::string QueryStreamType(TVsCamera& Camera, bool Main);
  static bool MainStreamWanted(const TVsCamera& Camera);

  static void ParseDevInfo(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseUPnP(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseDateTime(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseNetwork(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseWireless(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseMail(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseFtp(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseLocalRecord(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseSnap(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseIOAlarm(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseMotion(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParsePTZSpeed(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseInfraLed(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseImage(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseMirrorFlip(std::string_view Answer, TVsAnswerTarget& Target);
  // getVideoStreamParam: the resolution (value table) and bit rate of a stream type.
  static void ParseStreamParam(std::string_view Answer, const std::string& StreamType, TVsAnswerTarget& Target);
  // The parameter threads' reading of resolution codes 0..5.
  static void ParseStreamParamIndex(std::string_view Answer, const std::string& StreamType, TVsAnswerTarget& Target);
  // getUserList: the names and privileges (passwords come with getPassword).
  static void ParseUserList(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseAll(std::string_view Answer, TVsAnswerTarget& Target);
  // Reads the user list and each user's password (but the first's).
  static bool ReadUsers(TVsCamera& Camera);
  static std::string ResolutionCode(TVsVideoResolution Resolution);
  static TVsVideoResolution ResolutionOfCode(int Code);
};

// Panasonic: credentials in the authority, few parameters, stepwise pan and tilt.
class TVsPanasonicAPI {
public:
  TVsPanasonicAPI() = delete;
  static TVsParamKindSet KindSet(std::uint8_t Group);
  static std::uint16_t CapabilityWord(std::uint8_t Group);
  static TVsReadHandler ReadHandler(std::uint8_t Group);
  static std::string SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value);
  static std::string MJPEGUrl(TVsCamera& Camera);
  static std::string H264Url(TVsCamera& Camera);
  static bool PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2);
  static void ParseBrightness(std::string_view Answer, TVsAnswerTarget& Target);
  // "http://" + credentials + host + "/" + Path [+ "?" + parameters].
  static std::string Url(const TVsCamera& Camera, const std::string& Path, const TVsParams& Params = {});
};

// D-Link: device information and the camera name; MJPEG path by the camera's path variant.
class TVsDLinkAPI {
public:
  TVsDLinkAPI() = delete;
  static TVsParamKindSet KindSet(std::uint8_t Group);
  static std::uint16_t CapabilityWord(std::uint8_t Group);
  static TVsReadHandler ReadHandler(std::uint8_t Group);
  static std::string SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value);
  static std::string MJPEGUrl(TVsCamera& Camera);
  static std::string H264Url(TVsCamera& Camera);
  static void ParseDevice(std::string_view Answer, TVsAnswerTarget& Target);
};

// Axis: /axis-cgi/ scripts answered by Group.Name=value lists.
class TVsAxisAPI {
public:
  TVsAxisAPI() = delete;
  static TVsParamKindSet KindSet(std::uint8_t Group);
  static std::uint16_t CapabilityWord(std::uint8_t Group);
  static TVsReadHandler ReadHandler(std::uint8_t Group);
  static std::string SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value);
  static std::string MJPEGUrl(TVsCamera& Camera);
  static std::string H264Url(TVsCamera& Camera);
  static bool PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2);
  static std::string PTZStopUrl(TVsCamera& Camera, int Move);
  static bool ChangeUser(TVsCamera& Camera, int Operation, int Index);

  // "http://" + credentials + host + "/axis-cgi/" + Script + ".cgi" [+ "?" + parameters].
  static std::string Url(const TVsCamera& Camera, const std::string& Script, const TVsParams& Params = {});
  // The camera's parameter script ("param" when none is set).
  static std::string ParamScript(const TVsCamera& Camera);
  static void ParseDevice(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseNetwork(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseMail(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseFtp(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseDateTime(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParseLed(std::string_view Answer, TVsAnswerTarget& Target);
  static void ParsePtzInfo(std::string_view Answer, TVsAnswerTarget& Target);
  // pwdgrp's group keys into users (admin, operator, ptz, viewer, anonymous).
  static void ParseUsers(std::string_view Answer, TVsAnswerTarget& Target);
  // The offset of a POSIX time-zone text in seconds, west of UTC positive as the text writes
  // it ("CET-1CEST..." gives -3600); false when the text names no offset.
  static bool PosixZoneSeconds(std::string_view Zone, int& Seconds);
};
