// What a network camera's grab thread needs of the external decoder that plays its stream
// address first (the FFmpeg road). The FFmpeg library implements it and registers it with
// TVsCamera::SetStreamPlayerHooks; without a maker the camera has no external decoder and its
// grab threads run their own loops.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_decoder_types.h"
#include "platform/base/object.h"
#include "platform/graphics/graphics.h"

class TStrings;
class TVsCamera;

// The decoder's end of file: a run that ended with it plays again.
constexpr std::int32_t VsStreamEof = static_cast<std::int32_t>(0xDFB9B0BBu);

// The source settings of an input (the grab threads copy them from the camera's FFmpeg
// settings).
struct TVsFFmpegSourceSettings {
  std::string Url;
  std::string UserName;
  std::string Password;
  int HttpPort = 0;  // 0: the port of the address
  int RtspPort = 0;
  bool ProxyUsed = false;
  std::string ProxyHost;
  int ProxyPort = 0;
  std::string ProxyUserName;
  std::string ProxyPassword;
  // Demuxer options, handed over only when UseFFMpegProperty is set.
  bool UseFFMpegProperty = false;
  int Threads = 0;
  TVsProtocolsEx RTSPTransport{vspeTCP, vspeUDP};
  TVsRTSPFlags RTSPFlags{vsfPreferTCP};
  int TimeOut = -1;  // -1: not set
  bool Video = true;
  bool Audio = true;
  int MaxDelay = 0;
  int STimeout = 0;
  int RecvBufferSize = 65535;
  bool TcpNodelay = false;
  int BufferSize = 1000000;
  int Bitrate = 8000;
  int BurstBits = 32;
  int PktSize = 65535;
  bool OverrunNonfatal = true;
  std::int64_t ProbeSize = 5000000;
  // Extra "name=value" lines (replace entries of the same name).
  std::vector<std::string> CustomOptions;
  // Output picture.
  bool UseVideoScale = false;
  int VideoWidth = 0;
  int VideoHeight = 0;
  TVsFFMpegFilter VideoFilter = vsffBilinear;
};

class TVsStreamPlayerLink : public TVsFFmpegSourceSettings {
public:
  virtual ~TVsStreamPlayerLink() = default;
  // Opens, reads and decodes the address on the calling thread until the stream ends, fails or
  // is aborted; LastError then says which (0, VsStreamEof or the decoder's error).
  virtual void Play() = 0;
  // Any thread: the run stops at its next packet.
  virtual void Abort() = 0;
  virtual std::int32_t LastError() const = 0;
  // Keeps a copy of the "name=value" lines for the next open.
  virtual void SetOptions(const TStrings* List) = 0;

  // Late pictures may be dropped (never more than 5 in a row).
  bool FrameDrop = false;
  // The run's state: 2 opening, 3 playing, 4 ended after playing, 5 failed, 1 ready again.
  std::function<void(TObject* Sender, int State)> OnStatus;
  std::function<void(TObject* Sender, int Number, const std::string& Text)> OnText;
  // A decoded picture; false stops the run. Without a handler pictures are decoded and dropped.
  std::function<bool(TObject* Sender, TVsMBitmap& Bitmap)> OnFrame;
  // The size a Width x Height picture must still cover (0 x 0 or no handler: its full size).
  std::function<TSize(int Width, int Height)> CoverSize;
  // Whether anyone wants the pictures now (no handler: always). Where each picture stands alone
  // (MJPEG) one nobody wants is read and paced but left undecoded, and OnLeftUndecoded hears of
  // it instead of OnFrame.
  std::function<bool()> PicturesWanted;
  std::function<void(TObject* Sender)> OnLeftUndecoded;
  std::function<void(TObject* Sender, const std::string& Realm, std::string& UserName, std::string& Password,
                     bool& Proceed)>
      OnLogin;
  std::function<void(TObject* Sender, const std::string& Url)> OnLoginFailed;
};

// The external decoder's library: whether its libraries can be used on this machine, and the
// maker of a decoder owned by Camera.
struct TVsStreamPlayerHooks {
  std::function<bool()> Available;
  std::function<std::unique_ptr<TVsStreamPlayerLink>(TVsCamera* Camera)> Create;
};
