// What the player asks the framework to build: the settings it copies from the camera, the two
// caps records, and the 1.0 launch text (source part, decoder part, scale part, caps part and the
// app sink named "mysink"). Values from outside (address, user names, passwords, proxy) never
// leave their property: they are written in double quotes, the address with quotes, backslashes
// and control characters percent-encoded; a credential holding any of those is not written at
// all but set on the source element (named "vssource") after the text is parsed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "media/core/vs_decoder_types.h"


// Input and output picture description. Kind: 0 raw, 1 raw RGB, 2 raw YUV, 3 JPEG, 4 H.264,
// 5 AVI with H.264, 6 AVI with MPEG-4, 7 MP4 with MPEG-4, 8 MP4 with H.264, 9 MPEG-4 file.
struct TVsGstCapsRecord {
  std::uint8_t Kind = 1;
  std::uint8_t Format = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Bpp = 24;
  std::int32_t Depth = 24;
  std::int32_t AspectNum = 1;
  std::int32_t AspectDen = 1;
  std::int32_t RedMask = 255;
  std::int32_t GreenMask = 65280;
  std::int32_t BlueMask = 16711680;
  std::int32_t RateNum = 0;
  std::int32_t RateDen = 0;
};

// The player's stream settings (defaults of a new player).
struct TVsGstSettings {
  // Source kind: 0 local capture device, 1 RTSP, 2 HTTP MJPEG, 3 file, 4 HTTP other formats,
  // 5 UDP (RTP), 6 capture device by name, 7 application source, 8 test picture.
  std::uint8_t SourceKind = 8;
  std::uint8_t OutputMode = 1;
  std::string Location;
  std::uint16_t Port = 0;
  std::string UserName;
  std::string Password;
  int BufferSize = 524288;
  int Latency = 100;
  int KBitrate = 2048;
  int Threads = 0;
  bool SlicedThreads = false;
  bool UseVideoScale = false;
  bool UseQueue = false;
  bool UseVsCameraBuffer = false;
  int DropFrameDelayThreshold = 0;
  bool AddBorders = false;
  bool Dither = false;
  double Envelope = 2.0;
  double Sharpen = 0.0;
  double Sharpness = 1.0;
  TVsGVideoScaleMethod Method = vsgvfBilinear;
  std::string LaunchString;
  std::string LaunchStringMiddle;
  bool ProxyUsed = false;
  std::string ProxyHost;
  std::uint16_t ProxyPort = 0;
  std::string ProxyUser;
  std::string ProxyPassword;
  TVsGstCapsRecord InputCaps;
  TVsGstCapsRecord OutputCaps;
  // Output modes other than the app sink (0.10 graphs).
  std::uint16_t NetworkPort = 7777;
  std::string NetworkHost;
  bool UseTcp = false;
  std::string FileName;
  int JpegQuality = 85;
  std::uintptr_t WindowHandle = 0;
  std::string UserAgent = "VsMedia";
  bool AutomaticRedirect = true;
  std::string ApplicationName;
  int DeviceIndex = 0;
  std::string DeviceName;
};

// Double-quoted, with '"' and '\' escaped by a backslash; a NUL ends the value.
std::string GstQuote(const std::string& Value);
// Whether a value can stand in double quotes as it is (no quote, backslash or control character).
bool GstQuotable(const std::string& Value);
// Properties set on the source element after parsing: name and value (8-bit text).
using TVsGstDeferred = std::vector<std::pair<std::string, std::string>>;
// The name the source element gets when properties are deferred.
inline constexpr const char* kGstSourceName = "vssource";
// The run-time float-to-text conversion with its first "," turned into ".".
std::string GstFloatText(double Value);

// The parts of the launch text. SourcePart may change Settings.SourceKind from the address's
// scheme ("rtsp://" 1, "udp://" 5, "http://" 4).
// Deferred receives the credentials that cannot be written (without it they are left out).
std::string GstSourcePart(TVsGstSettings& Settings, TVsGstDeferred* Deferred = nullptr);
std::string GstDecoderPart(const TVsGstSettings& Settings);
std::string GstScalePart(const TVsGstSettings& Settings);
std::string GstCapsPart(const TVsGstSettings& Settings);
// The whole text, in the program's 8-bit text (the player converts it to UTF-8).
std::string GstLaunchText(TVsGstSettings& Settings, TVsGstDeferred* Deferred = nullptr);

// The 0.10 raw caps format name of a format byte (1 "I420" ... 44 "I422_10BE"), else empty.
std::string GstFormatName(int Format);
