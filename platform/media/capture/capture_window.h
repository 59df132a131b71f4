// Stands in for the system's video-capture window: a child window that connects to a capture
// driver (a Video4Linux device, video_device.h), shows its live picture at a preview rate,
// captures sequences into an AVI file or into memory, grabs single frames, saves and copies the
// current frame, and reports through callbacks. It is driven by the capture messages below, sent
// synchronously to its handle; a result of 0 means failure. Files, sound and the conversion of
// frames come from the capture media the program registered (capture_media.h).
//
// Its driver delivers 24-bit bottom-up RGB DIBs whatever the device's own pixel format (raw YUV
// and RGB formats and MJPEG are converted). Overlay and the driver dialogs are not offered: their
// messages fail. Its audio hardware is the sound input of the capture media, looked for when the
// driver connects: with one, a sequence whose parameters ask for audio records PCM
// sound (the format set with WM_CAP_SET_AUDIOFORMAT, 11025 Hz 8-bit mono at first) into the AVI
// file beside the video and hands every block of it to the wave-stream callback; without one the
// audio messages fail and the parameters never ask for audio.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/dib_header.h"
#include "platform/gui/controls.h"
#include "platform/kernel/messages.h"

constexpr UINT WM_CAP_START = WM_USER;
constexpr UINT WM_CAP_SET_CALLBACK_ERROR = WM_CAP_START + 2;
constexpr UINT WM_CAP_SET_CALLBACK_STATUS = WM_CAP_START + 3;
constexpr UINT WM_CAP_SET_CALLBACK_YIELD = WM_CAP_START + 4;
constexpr UINT WM_CAP_SET_CALLBACK_FRAME = WM_CAP_START + 5;
constexpr UINT WM_CAP_SET_CALLBACK_VIDEOSTREAM = WM_CAP_START + 6;
constexpr UINT WM_CAP_SET_CALLBACK_WAVESTREAM = WM_CAP_START + 7;
constexpr UINT WM_CAP_DRIVER_CONNECT = WM_CAP_START + 10;
constexpr UINT WM_CAP_DRIVER_DISCONNECT = WM_CAP_START + 11;
constexpr UINT WM_CAP_DRIVER_GET_CAPS = WM_CAP_START + 14;
constexpr UINT WM_CAP_FILE_SET_CAPTURE_FILE = WM_CAP_START + 20;
constexpr UINT WM_CAP_FILE_ALLOCATE = WM_CAP_START + 22;
constexpr UINT WM_CAP_FILE_SAVEAS = WM_CAP_START + 23;
constexpr UINT WM_CAP_FILE_SAVEDIB = WM_CAP_START + 25;
constexpr UINT WM_CAP_EDIT_COPY = WM_CAP_START + 30;
constexpr UINT WM_CAP_SET_AUDIOFORMAT = WM_CAP_START + 35;
constexpr UINT WM_CAP_GET_AUDIOFORMAT = WM_CAP_START + 36;
constexpr UINT WM_CAP_DLG_VIDEOFORMAT = WM_CAP_START + 41;
constexpr UINT WM_CAP_DLG_VIDEOSOURCE = WM_CAP_START + 42;
constexpr UINT WM_CAP_DLG_VIDEODISPLAY = WM_CAP_START + 43;
constexpr UINT WM_CAP_GET_VIDEOFORMAT = WM_CAP_START + 44;
constexpr UINT WM_CAP_DLG_VIDEOCOMPRESSION = WM_CAP_START + 46;
constexpr UINT WM_CAP_SET_PREVIEW = WM_CAP_START + 50;
constexpr UINT WM_CAP_SET_OVERLAY = WM_CAP_START + 51;
constexpr UINT WM_CAP_SET_PREVIEWRATE = WM_CAP_START + 52;
constexpr UINT WM_CAP_SET_SCALE = WM_CAP_START + 53;
constexpr UINT WM_CAP_GET_STATUS = WM_CAP_START + 54;
constexpr UINT WM_CAP_GRAB_FRAME_NOSTOP = WM_CAP_START + 61;
constexpr UINT WM_CAP_SEQUENCE = WM_CAP_START + 62;
constexpr UINT WM_CAP_SEQUENCE_NOFILE = WM_CAP_START + 63;
constexpr UINT WM_CAP_SET_SEQUENCE_SETUP = WM_CAP_START + 64;
constexpr UINT WM_CAP_GET_SEQUENCE_SETUP = WM_CAP_START + 65;
constexpr UINT WM_CAP_STOP = WM_CAP_START + 68;
constexpr UINT WM_CAP_SINGLE_FRAME_OPEN = WM_CAP_START + 70;
constexpr UINT WM_CAP_SINGLE_FRAME_CLOSE = WM_CAP_START + 71;
constexpr UINT WM_CAP_SINGLE_FRAME = WM_CAP_START + 72;
constexpr UINT WM_CAP_SET_CALLBACK_CAPCONTROL = WM_CAP_START + 85;

// Status callback ids: a capture began, ended.
constexpr int IDS_CAP_BEGIN = 300;
constexpr int IDS_CAP_END = 301;

// One frame: its data first, the capture time in milliseconds as the fourth field.
struct VIDEOHDR {
  std::uint8_t* lpData = nullptr;
  std::uint32_t dwBufferLength = 0;
  std::uint32_t dwBytesUsed = 0;
  std::uint32_t dwTimeCaptured = 0;
  std::uintptr_t dwUser = 0;
  std::uint32_t dwFlags = 0;
};
// One block of recorded sound.
struct WAVEHDR {
  char* lpData = nullptr;
  std::uint32_t dwBufferLength = 0;
  std::uint32_t dwBytesRecorded = 0;
  std::uintptr_t dwUser = 0;
  std::uint32_t dwFlags = 0;
  std::uint32_t dwLoops = 0;
};

// The sound format: tag 1 is PCM, the only one recorded.
struct WAVEFORMATEX {
  std::uint16_t wFormatTag = 1;
  std::uint16_t nChannels = 1;
  std::uint32_t nSamplesPerSec = 11025;
  std::uint32_t nAvgBytesPerSec = 11025;
  std::uint16_t nBlockAlign = 1;
  std::uint16_t wBitsPerSample = 8;
  std::uint16_t cbSize = 0;
};

struct CAPDRIVERCAPS {
  std::uint32_t wDeviceIndex = 0;
  bool fHasOverlay = false;
  bool fHasDlgVideoSource = false;
  bool fHasDlgVideoFormat = false;
  bool fHasDlgVideoDisplay = false;
  bool fCaptureInitialized = false;
  bool fDriverSuppliesPalettes = false;
};

struct CAPSTATUS {
  std::uint32_t uiImageWidth = 0;
  std::uint32_t uiImageHeight = 0;
  bool fLiveWindow = false;
  bool fOverlayWindow = false;
  bool fScale = false;
  bool fUsingDefaultPalette = false;
  bool fAudioHardware = false;
  bool fCapFileExists = false;
  std::uint32_t dwCurrentVideoFrame = 0;
  std::uint32_t dwCurrentVideoFramesDropped = 0;
  std::uint32_t dwCurrentTimeElapsedMS = 0;
  bool fCapturingNow = false;
  std::uint32_t dwReturn = 0;
};

struct CAPTUREPARMS {
  std::uint32_t dwRequestMicroSecPerFrame = 66667;
  bool fMakeUserHitOKToCapture = false;
  std::uint32_t wPercentDropForError = 10;
  bool fYield = false;
  std::uint32_t dwIndexSize = 0;
  std::uint32_t wChunkGranularity = 0;
  std::uint32_t wNumVideoRequested = 0;
  bool fCaptureAudio = false;
  std::uint32_t wNumAudioRequested = 0;
  std::uint32_t vKeyAbort = 0;
  bool fAbortLeftMouse = true;
  bool fAbortRightMouse = true;
  bool fLimitEnabled = false;
  std::uint32_t wTimeLimit = 0;
  bool fMCIControl = false;
  bool fStepMCIDevice = false;
  std::uint32_t dwMCIStartTime = 0;
  std::uint32_t dwMCIStopTime = 0;
  std::uint32_t dwAudioBufferSize = 0;
};

using CAPERRORCALLBACK = LRESULT (*)(HWND Wnd, int ID, const char* Text);
using CAPSTATUSCALLBACK = LRESULT (*)(HWND Wnd, int ID, const char* Text);
using CAPYIELDCALLBACK = LRESULT (*)(HWND Wnd);
using CAPVIDEOCALLBACK = LRESULT (*)(HWND Wnd, VIDEOHDR* Header);
using CAPWAVECALLBACK = LRESULT (*)(HWND Wnd, WAVEHDR* Header);
using CAPCONTROLCALLBACK = LRESULT (*)(HWND Wnd, int State);

// Creates a capture window as a child of Parent at the given place; 0 on failure.
HWND capCreateCaptureWindow(const std::string& WindowName, bool Visible, int X, int Y, int Width, int Height,
                            TWinControl* Parent, int ID);
// Destroys a capture window made above (disconnecting its driver); false for another handle.
bool DestroyCaptureWindow(HWND Wnd);
bool IsCaptureWindow(HWND Wnd);
// Moves, shows or hides a capture window; false for another handle.
bool MoveCaptureWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint);
bool ShowCaptureWindow(HWND Wnd, bool Show);
// Name and version text of capture driver Index (0..9); false when there is none.
bool capGetDriverDescription(int Index, std::string& Name, std::string& Version);

// Mouse input on a capture window, handed to whoever hooked it (window coordinates); the window
// itself does nothing with it.
enum class TCaptureMouseKind { Down, Up, Move };
using TCaptureMouseHook = std::function<void(TCaptureMouseKind Kind, TMouseButton Button, TShiftState Shift, int X, int Y)>;
bool SetCaptureWindowMouseHook(HWND Wnd, TCaptureMouseHook Hook);
