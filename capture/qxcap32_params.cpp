/*
 * Holds the panel's capture, audio and window-placement settings and carries them to the driver.
 * While the panel is disconnected a setter stores its value, and on connecting the Apply methods
 * send what was stored. While connected, a capture setter edits the panel's shared CAPTUREPARMS
 * block or sends a message, and ReadBack brings the fields in line with the driver where it
 * refuses or decides for itself. Audio format changes read, alter and rewrite the driver's wave
 * format. The placement part computes a rectangle from the panel and image sizes and moves the
 * capture window there.
 */
#include "capture/qxcap32_params.h"

#include <cmath>
#include <cstring>

#include "capture/qxcap32.h"

// --- capture parameters

template <typename Write>
bool TqxCap32Parameter::WriteDriver(Write W) {
  // Edits the shared block and sends it whole. On refusal ReadBack loads the driver's own values,
  // so the rejected edit does not stay in the block and go out with a later setter.
  W(owner_.CaptureParms());
  if (owner_.SetCaptureParms()) return true;
  ReadBack();
  return false;
}

// Builds a setter. Disconnected, the value is just stored for Apply; connected, the field changes
// after the driver has accepted the value, and on refusal it holds what ReadBack found.
#define QX_DRIVER_SETTER(Setter, field, DriverField, Convert) \
  void TqxCap32Parameter::Setter(decltype(field) Value) {      \
    if (!owner_.Connected()) {                                  \
      field = Value;                                            \
      return;                                                   \
    }                                                           \
    if (WriteDriver([&](CAPTUREPARMS& P) { P.DriverField = Convert(Value); })) field = Value; \
  }

namespace {
template <typename T>
T Same(T v) { return v; }
std::uint32_t Unsigned(int v) { return std::uint32_t(v); }
}  // namespace

QX_DRIVER_SETTER(SetAbortLeftMouseKey, abortLeftMouse_, fAbortLeftMouse, Same)
QX_DRIVER_SETTER(SetAbortRightMouseKey, abortRightMouse_, fAbortRightMouse, Same)
QX_DRIVER_SETTER(SetYield, yield_, fYield, Same)
QX_DRIVER_SETTER(SetTimeLimitEnabled, timeLimitEnabled_, fLimitEnabled, Same)
QX_DRIVER_SETTER(SetUserHitToCapture, userHitToCapture_, fMakeUserHitOKToCapture, Same)
QX_DRIVER_SETTER(SetMCIControl, mciControl_, fMCIControl, Same)
QX_DRIVER_SETTER(SetChunkGranularity, chunkGranularity_, wChunkGranularity, Unsigned)
QX_DRIVER_SETTER(SetAudioBufferSize, audioBufferSize_, dwAudioBufferSize, Unsigned)
#undef QX_DRIVER_SETTER

void TqxCap32Parameter::SetTimeLimit(int Value) {
  if (!owner_.Connected()) {
    timeLimit_ = Value;
    return;
  }
  if (WriteDriver([&](CAPTUREPARMS& P) { P.wTimeLimit = std::uint32_t(Value); })) timeLimit_ = Value;
}

void TqxCap32Parameter::SetPercentDropForError(int Value) {
  if (Value <= 0) return;
  if (!owner_.Connected()) {
    percentDropForError_ = Value;
    return;
  }
  if (WriteDriver([&](CAPTUREPARMS& P) { P.wPercentDropForError = std::uint32_t(Value); })) percentDropForError_ = Value;
}

void TqxCap32Parameter::SetMCIDeviceStep(bool Value) {
  // Has an effect just while MCI control is on, so SetMCIControl(true) must come first.
  if (!mciControl_) return;
  if (!owner_.Connected()) {
    mciDeviceStep_ = Value;
    return;
  }
  if (WriteDriver([&](CAPTUREPARMS& P) { P.fStepMCIDevice = Value; })) mciDeviceStep_ = Value;
}

void TqxCap32Parameter::SetMCIStartTime(int Value) {
  if (Value <= 0) return;
  if (!owner_.Connected()) {
    mciStartTime_ = Value;
    return;
  }
  if (WriteDriver([&](CAPTUREPARMS& P) { P.dwMCIStartTime = std::uint32_t(Value); })) mciStartTime_ = Value;
}

void TqxCap32Parameter::SetMCIStopTime(int Value) {
  if (Value <= 0) return;
  if (!owner_.Connected()) {
    mciStopTime_ = Value;
    return;
  }
  if (WriteDriver([&](CAPTUREPARMS& P) { P.dwMCIStopTime = std::uint32_t(Value); })) mciStopTime_ = Value;
}

void TqxCap32Parameter::SetIndexSize(int Value) {
  // Accepts 0 or 1800 to 324000, so 1799 is ignored. 0 goes to the driver as it is, and the next
  // ReadBack shows it as 34952.
  if (Value != 0 && (Value < 1800 || Value > 324000)) return;
  if (!owner_.Connected()) {
    indexSize_ = Value;
    return;
  }
  if (WriteDriver([&](CAPTUREPARMS& P) { P.dwIndexSize = std::uint32_t(Value); })) indexSize_ = Value;
}

void TqxCap32Parameter::SetCaptureRate_uspf(int Value) {
  // The unit is microseconds per frame: 40000 asks for 25 frames per second. Zero or less is
  // stored without being sent, even while connected.
  if (!owner_.Connected() || Value <= 0) {
    captureRateUspf_ = Value;
    return;
  }
  if (WriteDriver([&](CAPTUREPARMS& P) { P.dwRequestMicroSecPerFrame = std::uint32_t(Value); })) captureRateUspf_ = Value;
}

void TqxCap32Parameter::SetNumVideoRequested(int Value) {
  if (!owner_.Connected()) {
    numVideoRequested_ = Value;
    return;
  }
  // The driver may settle on another number than the one asked for, so the field comes from
  // ReadBack and not from Value. Zero or less sends nothing and just refreshes the fields.
  if (Value > 0) {
    owner_.CaptureParms().wNumVideoRequested = std::uint32_t(Value);
    owner_.SetCaptureParms();
  }
  ReadBack();
}

void TqxCap32Parameter::SetNumAudioRequested(int Value) {
  if (!owner_.Connected()) {
    numAudioRequested_ = Value;
    return;
  }
  if (Value > 0) {
    owner_.CaptureParms().wNumAudioRequested = std::uint32_t(Value);
    owner_.SetCaptureParms();
  }
  ReadBack();
}

namespace {
std::uint32_t AbortKeyOf(TShortCut Key) {
  // The low byte is the key; Shift adds 16384 and Ctrl 32768, and other modifiers are dropped.
  // Ctrl+Shift+A gives 65 + 16384 + 32768 = 49217.
  std::uint32_t v = Key & 0xFF;
  if (Key & scShift) v += 16384;
  if (Key & scCtrl) v += 32768;
  return v;
}
}  // namespace

void TqxCap32Parameter::SetAbortKey(TShortCut Value) {
  if (!owner_.Connected()) {
    abortKey_ = Value;
    return;
  }
  owner_.CaptureParms().vKeyAbort = AbortKeyOf(Value);
  // A refusal leaves the field without an abort key. ReadBack does not cover this field, so it has
  // to be settled here.
  abortKey_ = owner_.SetCaptureParms() ? Value : 0;
}

void TqxCap32Parameter::SetBufferFile(const TqxFileName& Value) {
  const TqxFileName name = Value.substr(0, qxFileNameMax);
  if (owner_.Connected()) {
    // While connected, a name that is too long throws and bufferFile_ stays as it was. Set while
    // disconnected it is cut to qxFileNameMax characters, and this same test then makes the
    // connect fail when Apply passes it on.
    if (Value.size() >= qxFileNameMax) owner_.ReportError("Pathname of the bufferfile too long", true);
    if (!owner_.SendCapMessage(WM_CAP_FILE_SET_CAPTURE_FILE, 0, LPARAM(name.c_str())))
      owner_.ReportError("setting bufferfile failed", true);
  }
  bufferFile_ = name;
}

void TqxCap32Parameter::SetBufferFileSize_Mb(int Value) {
  // A megabyte here is 1000000 bytes. The 64-bit product matters from 2148 on, since 2148000000 no
  // longer fits in 32 signed bits.
  if (owner_.Connected() && !owner_.SendCapMessage(WM_CAP_FILE_ALLOCATE, 0, LPARAM(std::int64_t(Value) * 1000000)))
    owner_.ReportError("Allocation of bufferfile failed", true);
  bufferFileSizeMb_ = Value;
}

void TqxCap32Parameter::SetSaveFile(const TqxFileName& Value) {
  saveFile_ = Value.substr(0, qxFileNameMax);
  // While connected, setting the name also saves the captured file at once, which can wait and
  // throw.
  if (owner_.Connected()) owner_.SaveCapture();
}

void TqxCap32Parameter::SetPreview(bool Value) {
  if (owner_.Connected()) {
    if (!owner_.SendCapMessage(WM_CAP_SET_PREVIEW, Value ? 1 : 0)) owner_.ReportError("Preview failed or not supported", false);
    ReadBack();
    if (owner_.CapWndDimensions().ScaleOrder() == soFitInPower2) owner_.CapWndDimensions().SetScaleOrder(soFitIn);
  } else {
    preview_ = Value;
  }
  owner_.SyncExternalCtrls();
}

void TqxCap32Parameter::SetOverlay(bool Value) {
  if (!owner_.Connected()) {
    overlay_ = Value;
  } else if (owner_.DriverCaps().HasOverlay()) {
    if (!owner_.SendCapMessage(WM_CAP_SET_OVERLAY, Value ? 1 : 0)) owner_.ReportError("Overlay failed or not supported", false);
    ReadBack();
    if (owner_.CapWndDimensions().ScaleOrder() == soFitIn) owner_.CapWndDimensions().SetScaleOrder(soFitInPower2);
  } else {
    // A driver without an overlay turns the wish off, which lets Apply fall back to the preview.
    overlay_ = false;
  }
  owner_.SyncExternalCtrls();
}

void TqxCap32Parameter::SetPreviewRate_mspf(int Value) {
  if (Value <= 0) return;
  const int old = previewRateMspf_;
  previewRateMspf_ = Value;
  if (owner_.Connected() && !owner_.SendCapMessage(WM_CAP_SET_PREVIEWRATE, WPARAM(Value))) {
    owner_.ReportError("Setting previewrate failed", false);
    previewRateMspf_ = old;
  }
}

void TqxCap32Parameter::SetCapTechnique(TqxCap32CapTechnique Value) {
  // The technique is fixed during a capture, so the stop and grab routines find the one it was
  // started with.
  if (owner_.ManualCaptureActive() || owner_.IsCapturing()) return;
  capTechnique_ = Value;
  owner_.SyncExternalCtrls();
  // Audio goes with streaming into a file; returning to that technique does not turn it on again.
  if (Value != ctStreamIntoFile) owner_.AudioParameter().SetAudioCapEnabled(false);
}

namespace {
void RunDialog(TqxCap32& Owner, bool Value, UINT Msg, const char* Failure) {
  // The dialog properties work as triggers: true opens the dialog, false does nothing, and no
  // state is kept.
  if (!Value) return;
  if (!Owner.Connected()) Owner.ReportError("Driver dialogs can be called only if component is connected", true);
  if (!Owner.SendCapMessage(Msg)) Owner.ReportError(Failure, false);
}
}  // namespace

void TqxCap32Parameter::SetDlgFormat(bool Value) {
  RunDialog(owner_, Value, WM_CAP_DLG_VIDEOFORMAT, "Videoformat dialog failed or not supported");
  if (Value) {
    owner_.GetStatus();
    owner_.CapWndDimensions().Recalculate();
  }
}
void TqxCap32Parameter::SetDlgCompression(bool Value) {
  RunDialog(owner_, Value, WM_CAP_DLG_VIDEOCOMPRESSION, "Videocompression dialog failed or not supported");
}
void TqxCap32Parameter::SetDlgSource(bool Value) {
  RunDialog(owner_, Value, WM_CAP_DLG_VIDEOSOURCE, "Videosource dialog failed or not supported");
}
void TqxCap32Parameter::SetDlgDisplay(bool Value) {
  RunDialog(owner_, Value, WM_CAP_DLG_VIDEODISPLAY, "Videodisplay dialog failed or not supported");
}

int TqxCap32Parameter::ImageWidth() const {
  if (!owner_.Connected()) return 0;
  owner_.GetStatus();
  return int(owner_.Status().uiImageWidth);
}

int TqxCap32Parameter::ImageHeight() const {
  if (!owner_.Connected()) return 0;
  owner_.GetStatus();
  return int(owner_.Status().uiImageHeight);
}

void TqxCap32Parameter::Apply() {
  // Starting from the driver's own block keeps the values of the fields that are not set below.
  owner_.GetCaptureParms();
  CAPTUREPARMS& p = owner_.CaptureParms();
  p.dwRequestMicroSecPerFrame = std::uint32_t(captureRateUspf_);
  p.fAbortLeftMouse = abortLeftMouse_;
  p.fAbortRightMouse = abortRightMouse_;
  p.vKeyAbort = AbortKeyOf(abortKey_);
  p.fYield = yield_;
  p.wTimeLimit = std::uint32_t(timeLimit_);
  p.fLimitEnabled = timeLimitEnabled_;
  p.fMakeUserHitOKToCapture = userHitToCapture_;
  p.wPercentDropForError = std::uint32_t(percentDropForError_);
  p.fMCIControl = mciControl_;
  p.fStepMCIDevice = mciDeviceStep_;
  p.dwMCIStartTime = std::uint32_t(mciStartTime_);
  p.dwMCIStopTime = std::uint32_t(mciStopTime_);
  // 34952 stands in the field for the driver's 0; ReadBack makes the opposite change.
  p.dwIndexSize = indexSize_ == 34952 ? 0 : std::uint32_t(indexSize_);
  p.wChunkGranularity = std::uint32_t(chunkGranularity_);
  p.dwAudioBufferSize = std::uint32_t(audioBufferSize_);
  if (numVideoRequested_ > 0) p.wNumVideoRequested = std::uint32_t(numVideoRequested_);
  if (numAudioRequested_ > 0) p.wNumAudioRequested = std::uint32_t(numAudioRequested_);
  owner_.SetCaptureParms();
  SetBufferFile(bufferFile_);
  SetBufferFileSize_Mb(bufferFileSizeMb_);
  SetPreviewRate_mspf(previewRateMspf_);
  SetCapTechnique(capTechnique_);
  // With both wished for, the overlay is tried first. SetOverlay updates overlay_, so the second
  // test shows whether it worked, and if not the preview is turned on instead.
  if (overlay_ && preview_) {
    SetOverlay(true);
    if (overlay_) preview_ = false;
    else SetPreview(true);
  } else {
    if (preview_) SetPreview(true);
    if (overlay_) SetOverlay(true);
  }
  ReadBack();
}

// Takes preview, overlay and the capture parameters from the driver, overwriting stored values
// that were not sent. The abort key, file names, buffer file size, preview rate and technique are
// not touched.
void TqxCap32Parameter::ReadBack() {
  if (!owner_.Connected()) return;
  owner_.GetStatus();
  preview_ = owner_.Status().fLiveWindow;
  overlay_ = owner_.Status().fOverlayWindow;
  owner_.GetCaptureParms();
  const CAPTUREPARMS& p = owner_.CaptureParms();
  captureRateUspf_ = int(p.dwRequestMicroSecPerFrame);
  abortLeftMouse_ = p.fAbortLeftMouse;
  abortRightMouse_ = p.fAbortRightMouse;
  yield_ = p.fYield;
  timeLimit_ = int(p.wTimeLimit);
  timeLimitEnabled_ = p.fLimitEnabled;
  userHitToCapture_ = p.fMakeUserHitOKToCapture;
  percentDropForError_ = int(p.wPercentDropForError);
  mciControl_ = p.fMCIControl;
  mciDeviceStep_ = p.fStepMCIDevice;
  mciStartTime_ = int(p.dwMCIStartTime);
  mciStopTime_ = int(p.dwMCIStopTime);
  indexSize_ = p.dwIndexSize == 0 ? 34952 : int(p.dwIndexSize);
  chunkGranularity_ = int(p.wChunkGranularity);
  audioBufferSize_ = int(p.dwAudioBufferSize);
  numVideoRequested_ = int(p.wNumVideoRequested);
  numAudioRequested_ = int(p.wNumAudioRequested);
}

// --- driver capabilities

void TqxCap32DriverCaps::Reset() {
  deviceIndex_ = -1;
  hasOverlay_ = hasDlgVideoSource_ = hasDlgVideoFormat_ = hasDlgVideoDisplay_ = driverSuppliesPalettes_ = false;
}

void TqxCap32DriverCaps::Refresh() {
  CAPDRIVERCAPS caps;
  // Called while disconnected, as at the end of Disconnect, or refused by the driver, this clears
  // the capabilities.
  if (!owner_.Connected() || !owner_.SendCapMessage(WM_CAP_DRIVER_GET_CAPS, sizeof caps, LPARAM(&caps))) {
    Reset();
    return;
  }
  deviceIndex_ = int(caps.wDeviceIndex);
  hasOverlay_ = caps.fHasOverlay;
  hasDlgVideoSource_ = caps.fHasDlgVideoSource;
  hasDlgVideoFormat_ = caps.fHasDlgVideoFormat;
  hasDlgVideoDisplay_ = caps.fHasDlgVideoDisplay;
  driverSuppliesPalettes_ = caps.fDriverSuppliesPalettes;
}

// --- capture window placement

void TqxCap32CapWndDimensions::Compute(TqxCap32ScaleOrder Order, int Pw, int Ph, int Iw, int Ih, int& X, int& Y,
                                        int& W, int& H) {
  // X, Y, W and H are read as well as written: soCenter works from the incoming size, and an order
  // that breaks off on a zero image size leaves them as they were.
  auto rnd = [](double v) { return int(std::lround(v)); };
  switch (Order) {
    case soFitIn: X = 0; Y = 0; W = Pw; H = Ph; break;
    case soFitInProportional: {
      if (Iw <= 0 || Ih <= 0) break;
      // The smaller ratio keeps the whole image inside: a 370x280 panel and a 640x480 image give
      // min(0.578, 0.583), so 370x278.
      const double f = std::min(double(Pw) / Iw, double(Ph) / Ih);
      X = 0; Y = 0; W = rnd(Iw * f); H = rnd(Ih * f);
      break;
    }
    case soFitInPower2: {
      if (Iw <= 0 || Ih <= 0 || Pw <= 0 || Ph <= 0) break;
      // Rounds each ratio down to a power of two and takes the smaller: the same 370x280 panel and
      // 640x480 image give 2^-1, so 320x240.
      const double e = std::min(std::floor(std::log2(double(Pw) / Iw)), std::floor(std::log2(double(Ph) / Ih)));
      X = 0; Y = 0; W = rnd(std::pow(2.0, e) * Iw); H = rnd(std::pow(2.0, e) * Ih);
      break;
    }
    case soDouble: X = 0; Y = 0; W = 2 * Iw; H = 2 * Ih; break;
    case soFourfould: X = 0; Y = 0; W = 4 * Iw; H = 4 * Ih; break;
    case soHalf: X = 0; Y = 0; W = Iw / 2; H = Ih / 2; break;
    case soFourth: X = 0; Y = 0; W = Iw / 4; H = Ih / 4; break;
    case soOriginalSize: X = 0; Y = 0; W = Iw; H = Ih; break;
    // A 320x240 window in a 370x280 panel lands at (25, 20); a window larger than the panel gets
    // negative offsets and is cut on both sides.
    case soCenter: X = (Pw - W) / 2; Y = (Ph - H) / 2; break;
    case soLeftTop: X = 0; Y = 0; break;
  }
}

void TqxCap32CapWndDimensions::SetScaleOrder(TqxCap32ScaleOrder Value) {
  if (owner_.Connected()) {
    owner_.GetStatus();
    Compute(Value, owner_.Width(), owner_.Height(), int(owner_.Status().uiImageWidth), int(owner_.Status().uiImageHeight),
            x_, y_, w_, h_);
  }
  // soCenter says nothing about size, so it is not stored and scaleOrder_ keeps the last sizing
  // order. With center_ on, a second pass centres the new size; it does not use the image size and
  // gets 0 for it.
  if (Value != soCenter) {
    scaleOrder_ = Value;
    if (center_ && owner_.Connected()) Compute(soCenter, owner_.Width(), owner_.Height(), 0, 0, x_, y_, w_, h_);
  }
  Move();
}

void TqxCap32CapWndDimensions::Move() {
  if (owner_.Connected()) owner_.MoveCaptureWindow(x_, y_, w_, h_);
}

void TqxCap32CapWndDimensions::Setx(int Value) {
  x_ = Value;
  Move();
}

void TqxCap32CapWndDimensions::Sety(int Value) {
  y_ = Value;
  Move();
  if (center_ && owner_.Connected()) SetScaleOrder(soCenter);
}

void TqxCap32CapWndDimensions::Setw(int Value) {
  if (Value <= 0) return;
  w_ = Value;
  Move();
  if (center_ && owner_.Connected()) SetScaleOrder(soCenter);
}

void TqxCap32CapWndDimensions::Seth(int Value) {
  if (Value <= 0) return;
  h_ = Value;
  Move();
  if (center_ && owner_.Connected()) SetScaleOrder(soCenter);
}

void TqxCap32CapWndDimensions::SetCenter(bool Value) {
  center_ = Value;
  if (Value) SetScaleOrder(soCenter);
}

// --- audio

bool TqxCap32AudioParameter::AudioHardware() const {
  if (!owner_.Connected()) return false;
  owner_.GetStatus();
  return owner_.Status().fAudioHardware;
}

void TqxCap32AudioParameter::SetAudioCapEnabled(bool Value) {
  if (!owner_.Connected()) {
    audioCapEnabled_ = Value;
    return;
  }
  owner_.CaptureParms().fCaptureAudio = Value;
  if (owner_.SetCaptureParms()) {
    audioCapEnabled_ = Value;
    return;
  }
  owner_.Parameter().ReadBack();
  audioCapEnabled_ = owner_.CaptureParms().fCaptureAudio;
}

void TqxCap32AudioParameter::ReadFormat() {
  if (!owner_.Connected() || !AudioHardware()) return;
  format_.clear();
  // The first call asks for the size and the second fills the buffer; if either fails, format_ is
  // left empty, which WriteFormat and ChangeFormat test for.
  const LRESULT size = owner_.SendCapMessage(WM_CAP_GET_AUDIOFORMAT, 0, 0);
  if (size <= 0) return;
  format_.assign(std::size_t(size), 0);
  if (!owner_.SendCapMessage(WM_CAP_GET_AUDIOFORMAT, WPARAM(size), LPARAM(format_.data()))) format_.clear();
}

bool TqxCap32AudioParameter::WriteFormat() {
  if (!owner_.Connected() || !AudioHardware() || format_.empty()) return false;
  if (owner_.SendCapMessage(WM_CAP_SET_AUDIOFORMAT, WPARAM(format_.size()), LPARAM(format_.data()))) return true;
  owner_.ReportError("SET_AUDIOFORMAT failed", false);
  return false;
}

// Reads the driver's format, lets C change one value and writes it back. Field becomes Value when
// the driver accepts, and Default when it refuses or the format is too short or not PCM (tag 1);
// without a format it stays as it was.
template <typename T, typename Change>
void TqxCap32AudioParameter::ChangeFormat(T& Field, T Value, T Default, Change C) {
  ReadFormat();
  if (format_.empty()) return;
  TqxWaveFormat f;
  if (format_.size() < 16) {
    Field = Default;
    return;
  }
  std::memcpy(&f, format_.data(), std::min(format_.size(), sizeof f));
  if (f.wFormatTag != 1) {
    Field = Default;
    return;
  }
  C(f);
  // Both derived sizes must follow the change: 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes per
  // block, and at 44100 Hz 176400 bytes per second.
  f.nBlockAlign = std::uint16_t(f.nChannels * f.wBitsPerSample / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  std::memcpy(format_.data(), &f, std::min(format_.size(), sizeof f));
  Field = WriteFormat() ? Value : Default;
}

void TqxCap32AudioParameter::SetSplFrequ(TqxCap32AudioParameterSplFrequ Value) {
  if (!owner_.Connected() || !AudioHardware()) {
    splFrequ_ = Value;
    return;
  }
  if (Value == fdefault) return;
  // Indexed by the enum value, so the table and the enum must stay in the same order.
  static const std::uint32_t rates[] = {0, 8000, 11025, 22050, 44100};
  ChangeFormat(splFrequ_, Value, fdefault, [&](TqxWaveFormat& f) { f.nSamplesPerSec = rates[Value]; });
}

void TqxCap32AudioParameter::SetSplWidth(TqxCap32AudioParameterSplWidth Value) {
  if (!owner_.Connected() || !AudioHardware()) {
    splWidth_ = Value;
    return;
  }
  if (Value == wdefault) return;
  ChangeFormat(splWidth_, Value, wdefault, [&](TqxWaveFormat& f) { f.wBitsPerSample = Value == w8bit ? 8 : 16; });
}

void TqxCap32AudioParameter::SetChannels(TqxCap32AudioParameterChannels Value) {
  if (!owner_.Connected() || !AudioHardware()) {
    channels_ = Value;
    return;
  }
  if (Value == chdefault) return;
  ChangeFormat(channels_, Value, chdefault, [&](TqxWaveFormat& f) { f.nChannels = Value == chMono ? 1 : 2; });
}

void TqxCap32AudioParameter::Apply() {
  // Each format setter reads what the one before it wrote, so rate, width and channels add up.
  // This runs after the capture parameters' Apply, whose SetCapTechnique may have cleared
  // audioCapEnabled_.
  SetAudioCapEnabled(audioCapEnabled_);
  SetSplFrequ(splFrequ_);
  SetSplWidth(splWidth_);
  SetChannels(channels_);
}
