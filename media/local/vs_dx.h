// Media error texts, the frame tap of a playback stream and the screen blit of the camera view.
//
// Media errors are HRESULT values: failures of the capture and playback layers carry the
// system error number in their low 16 bits (0x8007xxxx), and their text is the system's.
// The accelerated blit path has no driver in this system: CallDirectDrawCreate always fails, so
// the camera view keeps to its ordinary painting; the blit itself, with its clipping to the
// screen's work area and its reusable off-screen surface, still stands for the day a surface
// layer is provided.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/graphics.h"

class TVsMCustomBitmap;
class MediaStream;
struct VideoFrame;

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

// The HRESULT of a system error number (0 stays success).
HRESULT MediaResultFromSystemError(int SystemError);
// The system's text for a media error, at most MaxLength characters; empty when it has none.
std::string GetDirectShowErrorText(HRESULT ErrorCode, int MaxLength = 255);
// Text + " ($%x)." as media failures are reported.
std::string MediaErrorMessage(HRESULT ErrorCode);
// Returns a success code unchanged; raises EVsMediaError with MediaErrorMessage otherwise.
HRESULT CheckResult(HRESULT Result);

// Hands every picture of a playback stream to Grabber instead of the stream's own presentation
// (the sample tap of the file player). An empty grabber removes the tap.
void ReplaceVideoRenderer(MediaStream& Graph, std::function<void(const VideoFrame&)> Grabber);

// --- accelerated blit
struct TVsDDPixelFormat {
  std::uint32_t Size = 32;
  std::uint32_t Flags = 0;
  std::uint32_t RGBBitCount = 0;
  std::uint32_t RBitMask = 0, GBitMask = 0, BBitMask = 0, AlphaMask = 0;
};

struct TVsDDSurfaceDesc {
  std::uint32_t Size = 108;
  std::uint32_t Flags = 0;
  std::uint32_t Height = 0;
  std::uint32_t Width = 0;
  std::int32_t Pitch = 0;
  void* Surface = nullptr;  // the locked memory, null while unlocked
  std::uint32_t Caps = 0;
  TVsDDPixelFormat PixelFormat;
};

class IVsDirectDrawSurface {
public:
  virtual ~IVsDirectDrawSurface() = default;
  virtual HRESULT Lock(TVsDDSurfaceDesc& Desc) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT Blt(const TRect& Dest, IVsDirectDrawSurface& Source, const TRect& SourceRect) = 0;
};

class IVsDirectDraw {
public:
  virtual ~IVsDirectDraw() = default;
  virtual HRESULT CreateSurface(const TVsDDSurfaceDesc& Desc, std::shared_ptr<IVsDirectDrawSurface>& Surface) = 0;
};

using TVsDirectDrawSurfaceRef = std::shared_ptr<IVsDirectDrawSurface>;
using TVsDirectDrawRef = std::shared_ptr<IVsDirectDraw>;

bool LoadDirectDraw(const std::string& LibraryName);
void UnloadDirectDraw();
// Clears DirectDraw first; 1 (failure) without a driver.
HRESULT CallDirectDrawCreate(const void* Guid, TVsDirectDrawRef& DirectDraw, void* Outer);

// Clips Dest to WorkArea and moves Source (which starts at 0, 0) along in proportion, rounding
// halves to even.
void ClipToWorkArea(TRect& Dest, TRect& Source, const TRect& WorkArea);
// The same against the primary screen.
void ClipToWorkArea(TRect& Dest, TRect& Source);

// Copies Bitmap into the off-screen surface (made anew when its size changed) and blits it to
// Dest moved by Offset, clipped to the work area. Lock failures show the code as 8 hex digits;
// a failed primary lock drops the caller's DirectDraw object and primary surface.
void DrawBitmapDirectDraw(TVsMCustomBitmap& Bitmap, TPoint Offset, TRect Dest, bool ForceProbe,
                          TVsDDSurfaceDesc& OffscreenDesc, TVsDDSurfaceDesc& PrimaryDesc,
                          TVsDirectDrawSurfaceRef& Offscreen, TVsDirectDrawSurfaceRef& Primary,
                          TVsDirectDrawRef& DirectDraw);
// Whether the program is the active one (the blit draws only then); tests replace it.
void SetDirectDrawActiveQuery(std::function<bool()> Query);
