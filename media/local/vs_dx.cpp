/*
 * Turns system error numbers into HRESULT values, texts and exceptions, passes a picture callback
 * to a playback stream, and draws a bitmap through an off-screen surface. The drawing routine
 * fills that surface, tests the primary one, clips the target and blits. It holds no surfaces
 * itself: the caller keeps the descriptors and references and must pass the same ones each time,
 * since they record what can be reused. The query for the program's active state is shared by all
 * callers and guarded by a mutex.
 */
#include "media/local/vs_dx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_errors.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/forms.h"
#include "platform/media/mediastream.h"
#include "platform/os/system_errors.h"

HRESULT MediaResultFromSystemError(int SystemError) {
  if (SystemError == 0) return S_OK;
  // Error 5 becomes 0x80070005. The set top bit makes the value negative, which is what
  // CheckResult tests for.
  return static_cast<HRESULT>(0x80070000u | (static_cast<std::uint32_t>(SystemError) & 0xFFFFu));
}

std::string GetDirectShowErrorText(HRESULT ErrorCode, int MaxLength) {
  const std::uint32_t code = static_cast<std::uint32_t>(ErrorCode);
  std::string text;
  // Only codes whose upper half is 0x8007 carry a system error number; for others the text stays
  // empty.
  if ((code & 0xFFFF0000u) == 0x80070000u) text = SystemErrorText(int(code & 0xFFFFu));
  if (MaxLength >= 0 && text.size() > std::size_t(MaxLength)) text.resize(std::size_t(MaxLength));
  return text;
}

std::string MediaErrorMessage(HRESULT ErrorCode) {
  char code[16];
  std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(ErrorCode));
  return GetDirectShowErrorText(ErrorCode) + " ($" + code + ").";
}

HRESULT CheckResult(HRESULT Result) {
  // Only negative codes throw, so S_FALSE (1) passes as a success.
  if (Result < 0) throw EVsMediaError(MediaErrorMessage(Result));
  return Result;
}

void ReplaceVideoRenderer(MediaStream& Graph, std::function<void(const VideoFrame&)> Grabber) {
  Graph.SetFrameSink(std::move(Grabber));
}

// --- accelerated blit
namespace {
std::mutex activeMutex;
std::function<bool()> activeQuery;
int directDrawUsers = 0;

bool ProgramActive() {
  // The query is copied under the lock and called after its release, so a query that itself calls
  // SetDirectDrawActiveQuery cannot deadlock.
  std::function<bool()> query;
  {
    std::lock_guard<std::mutex> lock(activeMutex);
    query = activeQuery;
  }
  if (query) return query();
  return Screen && Screen->ActiveForm() != nullptr;
}

void ShowCode(HRESULT Code) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(Code));
  ShowMessage(text);
}
}  // namespace

void SetDirectDrawActiveQuery(std::function<bool()> Query) {
  std::lock_guard<std::mutex> lock(activeMutex);
  activeQuery = std::move(Query);
}

// No driver library exists for the accelerated path on this system: loading never finds the
// entry point, so the user count stays 0 and CallDirectDrawCreate reports failure.
bool LoadDirectDraw(const std::string&) { return false; }

void UnloadDirectDraw() {
  if (directDrawUsers > 0) --directDrawUsers;
}

HRESULT CallDirectDrawCreate(const void*, TVsDirectDrawRef& DirectDraw, void*) {
  DirectDraw.reset();
  return S_FALSE;
}

void ClipToWorkArea(TRect& Dest, TRect& Source, const TRect& WorkArea) {
  const TRect clip{std::max(Dest.Left, WorkArea.Left), std::max(Dest.Top, WorkArea.Top),
                   std::min(Dest.Right, WorkArea.Right), std::min(Dest.Bottom, WorkArea.Bottom)};
  // Source pixels per target pixel; the minimum of 1 avoids dividing by zero. With Dest from -50
  // to 150, a source 100 wide and a work area starting at 0, the scale is 0.5 and Source becomes
  // 25 to 100.
  const double scaleX = double(Source.Right) / std::max(Dest.Right - Dest.Left, 1);
  const double scaleY = double(Source.Bottom) / std::max(Dest.Bottom - Dest.Top, 1);
  auto round = [](double v) { return int(std::nearbyint(v)); };
  Source = TRect{round((clip.Left - Dest.Left) * scaleX), round((clip.Top - Dest.Top) * scaleY),
                 round((clip.Right - Dest.Left) * scaleX), round((clip.Bottom - Dest.Top) * scaleY)};
  // Dest is replaced last because the source edges are measured from its unclipped corner.
  Dest = clip;
}

void ClipToWorkArea(TRect& Dest, TRect& Source) {
  TRect area{0, 0, 0, 0};
  if (Screen && Screen->MonitorCount() > 0) {
    const TMonitor m = Screen->Monitors(0);
    area = TRect{m.Left, m.Top, m.Left + m.Width, m.Top + m.Height};
  }
  ClipToWorkArea(Dest, Source, area);
}

void DrawBitmapDirectDraw(TVsMCustomBitmap& Bitmap, TPoint Offset, TRect Dest, bool ForceProbe,
                          TVsDDSurfaceDesc& OffscreenDesc, TVsDDSurfaceDesc& PrimaryDesc,
                          TVsDirectDrawSurfaceRef& Offscreen, TVsDirectDrawSurfaceRef& Primary,
                          TVsDirectDrawRef& DirectDraw) {
  if (!Primary || !ProgramActive()) return;
  TRect target{Dest.Left + Offset.X, Dest.Top + Offset.Y, Dest.Right + Offset.X, Dest.Bottom + Offset.Y};
  TRect source{0, 0, Bitmap.Width(), Bitmap.Height()};

  // The descriptor doubles as the record of the surface's size, so it must stay paired with
  // Offscreen between calls.
  if (!Offscreen || OffscreenDesc.Width != std::uint32_t(Bitmap.Width()) ||
      OffscreenDesc.Height != std::uint32_t(Bitmap.Height())) {
    Offscreen.reset();
    OffscreenDesc = TVsDDSurfaceDesc{};
    OffscreenDesc.Flags = 0x1007;
    OffscreenDesc.Height = std::uint32_t(Bitmap.Height());
    OffscreenDesc.Width = std::uint32_t(Bitmap.Width());
    OffscreenDesc.Caps = 0x40;
    OffscreenDesc.PixelFormat.Flags = 0x40;
    OffscreenDesc.PixelFormat.RGBBitCount = 32;
    OffscreenDesc.PixelFormat.RBitMask = 0xFF0000;
    OffscreenDesc.PixelFormat.GBitMask = 0x00FF00;
    OffscreenDesc.PixelFormat.BBitMask = 0x0000FF;
    // The descriptor already holds the new size here, so the reference is cleared on failure to
    // make the next call try again.
    if (!DirectDraw || DirectDraw->CreateSurface(OffscreenDesc, Offscreen) != S_OK || !Offscreen) {
      Offscreen.reset();
      return;
    }
  }

  HRESULT hr = Offscreen->Lock(OffscreenDesc);
  if (hr != S_OK) {
    ShowCode(hr);
    return;
  }
  if (OffscreenDesc.Surface) {
    auto* dest = static_cast<std::uint8_t*>(OffscreenDesc.Surface);
    if (OffscreenDesc.Pitch == Bitmap.Stride()) {
      std::memcpy(dest, Bitmap.Pixels(), Bitmap.GetDataSize());
    } else {
      // The shorter of both row lengths keeps the copy inside each buffer: with a stride of 2560
      // and a pitch of 2816, 2560 bytes are copied and dest advances by 2816. A negative pitch
      // gives a length of 0.
      const std::size_t row = std::min<std::size_t>(std::size_t(Bitmap.Stride()), std::size_t(std::max(OffscreenDesc.Pitch, 0)));
      for (int y = 0; y < Bitmap.Height(); ++y, dest += OffscreenDesc.Pitch) std::memcpy(dest, Bitmap.ScanLine(y), row);
    }
  }
  Offscreen->Unlock();
  OffscreenDesc.Surface = nullptr;

  // This lock only tests the primary surface. PrimaryDesc.Surface is left set after the unlock as
  // the mark of a passed test, so later calls skip it unless ForceProbe is set; it is not a
  // pointer to write through.
  if (ForceProbe || !PrimaryDesc.Surface) {
    PrimaryDesc = TVsDDSurfaceDesc{};
    hr = Primary->Lock(PrimaryDesc);
    if (hr != S_OK) {
      // With Primary empty, later calls return at their first check until the caller supplies a
      // new surface.
      Primary.reset();
      DirectDraw.reset();
      ShowCode(hr);
      return;
    }
    Primary->Unlock();
  }
  ClipToWorkArea(target, source);
  Primary->Blt(target, *Offscreen, source);
}
