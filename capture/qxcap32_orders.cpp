// Capture orders and frame copies of the capture panel.
#include <filesystem>

#include "capture/qxcap32.h"
#include "capture/qxdib.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/kernel/tickcount.h"

namespace {
bool Streams(TqxCap32CapTechnique T) { return T == ctStreamIntoFile || T == ctStreamIntoMem; }
bool Manual(TqxCap32CapTechnique T) { return T == ctManualIntoMem || T == ctManualIntoFile; }
}  // namespace

// A technique that is not a streaming one goes to the single-frame routines, which check again
// that it is a manual one.
void TqxCap32::SetCapOrder(TqxCap32CapOrder Value) {
  if (!connected_) return;
  const TqxCap32CapTechnique technique = parameter_.CapTechnique();
  if (Value == coStart && !parameter_.Yield() && !parameter_.AbortLeftMouseKey() && !parameter_.AbortRightMouseKey() &&
      parameter_.AbortKey() == 0)
    parameter_.SetYield(true);  // a capture never blocks without a way to end it
  switch (Value) {
    case coStart:
      if (Streams(technique)) StartStreaming();
      else StartSingleFrameCapture();
      break;
    case coStop:
      if (Streams(technique)) StopStreaming();
      else StopSingleFrameCapture();
      break;
    case coSave:
      SaveCapture();
      break;
    case coGrab:
      if (Manual(technique)) GrabFrame();
      break;
  }
}

void TqxCap32::StartStreaming() {
  const TqxCap32CapTechnique technique = parameter_.CapTechnique();
  if (!Streams(technique) || IsCapturing()) return;
  // The format is read afresh because DeliverFrame describes the streamed frames with it.
  GetVideoFormat();
  savedPreview_ = parameter_.Preview();
  if (!parameter_.Overlay()) {
    // SetPreview reads the state back from the driver, so the loop tests what the driver did and
    // gives up after 20 tries.
    for (int i = 0; i < 20 && parameter_.Preview(); ++i) parameter_.SetPreview(false);
    BusyWait(10);
  }
  const UINT msg = technique == ctStreamIntoFile ? WM_CAP_SEQUENCE : WM_CAP_SEQUENCE_NOFILE;
  const bool first = SendCapMessage(msg) != 0;
  if (!first) BusyWait(100);
  // With startTwiceEnabled_ the start message is sent a second time, but just for the first
  // capture after the parameters were written.
  if (startTwiceEnabled_ && parmsWritten_) {
    SendCapMessage(msg);
    parmsWritten_ = false;
  }
  if (!first) ReportError("Startmessage not confirmed", false);
}

// Sends the stop up to 20 times, 10 ms apart. If the capture has already ended this returns at the
// top, and restoring the preview is left to DoStatus.
void TqxCap32::StopStreaming() {
  if (!Streams(parameter_.CapTechnique()) || !IsCapturing()) return;
  bool stopped = false;
  for (int i = 0; i < 20 && !stopped; ++i) {
    stopped = SendCapMessage(WM_CAP_STOP) != 0;
    if (!stopped) BusyWait(10);
  }
  if (!stopped) ReportError("Stopmessage not confirmed", false);
  parameter_.SetPreview(savedPreview_);
}

void TqxCap32::SaveCapture() {
  if (!connected_) return;
  const std::string name = parameter_.SaveFile();
  // SetSaveFile cuts names to qxFileNameMax characters, so a longer one arrives here with exactly
  // that length and >= still catches it.
  if (name.size() >= qxFileNameMax) ReportError("Pathname of the savefile is too long", true);
  bool saved = false;
  for (int i = 0; i < 20 && !saved; ++i) {
    saved = SendCapMessage(WM_CAP_FILE_SAVEAS, 0, LPARAM(name.c_str())) != 0;
    if (!saved) BusyWait(100);
  }
  if (!saved) ReportError("Savemessage not confirmed", true);
  SyncExternalCtrls();
  // Waits up to 100 * 100 ms = 10 s for the file to appear and then returns without an error; a
  // file that was there before ends the wait at once.
  for (int i = 0; i < 100 && !std::filesystem::exists(name); ++i) BusyWait(100);
}

void TqxCap32::StartSingleFrameCapture() {
  const TqxCap32CapTechnique technique = parameter_.CapTechnique();
  if (!Manual(technique) || !connected_ || manualActive_) return;
  savedPreview_ = parameter_.Preview();
  savedOverlay_ = parameter_.Overlay();
  GetVideoFormat();
  if (technique == ctManualIntoFile) {
    if (!SendCapMessage(WM_CAP_SINGLE_FRAME_OPEN)) ReportError("SingleFrameOpen failed", false);
  } else {
    SetFrameCallback(true);
    // Frames that reach DoFrame now go to OnFrame alone until GrabFrame asks for one.
    frameRequested_ = false;
  }
  manualActive_ = true;
  SyncExternalCtrls();
}

void TqxCap32::GrabFrame() {
  const TqxCap32CapTechnique technique = parameter_.CapTechnique();
  if (!manualActive_ || !Manual(technique)) return;
  bool ok;
  if (technique == ctManualIntoMem) {
    // Set before the message, because the frame callback may run before the send returns.
    frameRequested_ = true;
    ok = SendCapMessage(WM_CAP_GRAB_FRAME_NOSTOP) != 0;
  } else {
    ok = SendCapMessage(WM_CAP_SINGLE_FRAME) != 0;
  }
  if (!ok) {
    // After a refused grab, further grabs are ignored until StartSingleFrameCapture runs again.
    manualActive_ = false;
    ReportError("Grabframe failed!", false);
  }
}

void TqxCap32::StopSingleFrameCapture() {
  // This is still the technique the capture was started with, because SetCapTechnique refuses
  // changes while manualActive_ is set.
  const TqxCap32CapTechnique technique = parameter_.CapTechnique();
  if (!manualActive_ || !Manual(technique)) return;
  manualActive_ = false;
  if (technique == ctManualIntoFile) {
    if (!SendCapMessage(WM_CAP_SINGLE_FRAME_CLOSE)) ReportError("SingleFrameClose failed", false);
  } else {
    SetFrameCallback(false);
  }
  if (parameter_.Overlay()) {
    parameter_.SetOverlay(false);
    parameter_.SetOverlay(true);
  }
  parameter_.SetPreview(savedPreview_);
  SyncExternalCtrls();
}

void TqxCap32::SetCopyToClipBoard(bool Value) {
  if (!Value || !connected_) return;
  const std::uint32_t tick = GetTickCount();
  if (!SendCapMessage(WM_CAP_EDIT_COPY)) ReportError("Copy failed", false);
  if (OnDib || OnBitmap) {
    const std::vector<std::uint8_t> clip = GetClipboardDib();
    const std::vector<std::uint8_t> copy = CopyPackedDib(clip.data(), clip.size());
    // The header and bits given to OnDib point into this local copy, so they are valid just during
    // the call. An empty copy raises no event.
    if (!copy.empty()) {
      const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(copy.data());
      const std::uint8_t* bits = copy.data() + DibHeaderSize(*header);
      if (OnDib) OnDib(this, header, bits, tick);
      if (OnBitmap) {
        std::unique_ptr<TBitmap> bitmap = PackedDibToBitmap(copy.data(), copy.size());
        if (bitmap) OnBitmap(this, std::move(bitmap), tick);
      }
    }
  }
  if (parameter_.Overlay()) {
    parameter_.SetOverlay(false);
    parameter_.SetOverlay(true);
  }
}

void TqxCap32::SetSaveAsBMP(const TqxFileName& Value) {
  const TqxFileName name = Value.substr(0, qxFileNameMax);
  if (!connected_) ReportError("Not Connected", true);
  // Reached just while connected, since the ReportError above throws. saveAsBMP_ keeps the last
  // name the driver accepted.
  if (SendCapMessage(WM_CAP_FILE_SAVEDIB, 0, LPARAM(name.c_str()))) saveAsBMP_ = name;
  else ReportError("SaveAsDib failed", false);
}
