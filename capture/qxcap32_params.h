// The capture panel's settings: capture parameters, driver capabilities, the capture window's
// placement and the audio format. While the panel is disconnected their setters only store; on
// connect the panel applies them; while connected each setter talks to the driver at once and
// failures are reported through the panel's ReportError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/persistent.h"
#include "platform/gui/menus.h"
#include "platform/media/capture/capture_window.h"

class TqxCap32;

enum TqxCap32CapTechnique { ctStreamIntoFile, ctStreamIntoMem, ctManualIntoMem, ctManualIntoFile };
enum TqxCap32ScaleOrder {
  soFitIn, soFitInProportional, soFitInPower2, soDouble, soFourfould, soHalf, soFourth, soOriginalSize, soCenter, soLeftTop
};
enum TqxCap32AudioParameterSplFrequ { fdefault, f8000Hz, f11025Hz, f22050Hz, f44100Hz };
enum TqxCap32AudioParameterSplWidth { wdefault, w8bit, w16bit };
enum TqxCap32AudioParameterChannels { chdefault, chMono, chStereo };

// A file name of at most 128 characters.
using TqxFileName = std::string;
constexpr std::size_t qxFileNameMax = 128;

class TqxCap32Parameter : public TPersistent {
public:
  explicit TqxCap32Parameter(TqxCap32& Owner) : owner_(Owner) {}

  const TqxFileName& BufferFile() const { return bufferFile_; }
  void SetBufferFile(const TqxFileName& Value);
  int BufferFileSize_Mb() const { return bufferFileSizeMb_; }
  void SetBufferFileSize_Mb(int Value);
  const TqxFileName& SaveFile() const { return saveFile_; }
  void SetSaveFile(const TqxFileName& Value);
  bool Preview() const { return preview_; }
  void SetPreview(bool Value);
  int PreviewRate_mspf() const { return previewRateMspf_; }
  void SetPreviewRate_mspf(int Value);
  int PreviewRate_fps() const { return previewRateMspf_ > 0 ? 1000 / previewRateMspf_ : -1; }
  void SetPreviewRate_fps(int Value) { if (Value > 0) SetPreviewRate_mspf(1000 / Value); }
  bool Overlay() const { return overlay_; }
  void SetOverlay(bool Value);
  int CaptureRate_uspf() const { return captureRateUspf_; }
  void SetCaptureRate_uspf(int Value);
  int CaptureRate_fps() const { return captureRateUspf_ > 0 ? 1000000 / captureRateUspf_ : -1; }
  void SetCaptureRate_fps(int Value) { if (Value > 0) SetCaptureRate_uspf(1000000 / Value); }
  bool AbortLeftMouseKey() const { return abortLeftMouse_; }
  void SetAbortLeftMouseKey(bool Value);
  bool AbortRightMouseKey() const { return abortRightMouse_; }
  void SetAbortRightMouseKey(bool Value);
  bool Yield() const { return yield_; }
  void SetYield(bool Value);
  TqxCap32CapTechnique CapTechnique() const { return capTechnique_; }
  void SetCapTechnique(TqxCap32CapTechnique Value);
  bool DlgFormat() const { return false; }
  void SetDlgFormat(bool Value);
  bool DlgCompression() const { return false; }
  void SetDlgCompression(bool Value);
  bool DlgSource() const { return false; }
  void SetDlgSource(bool Value);
  bool DlgDisplay() const { return false; }
  void SetDlgDisplay(bool Value);
  int TimeLimit() const { return timeLimit_; }
  void SetTimeLimit(int Value);
  bool TimeLimitEnabled() const { return timeLimitEnabled_; }
  void SetTimeLimitEnabled(bool Value);
  bool UserHitToCapture() const { return userHitToCapture_; }
  void SetUserHitToCapture(bool Value);
  TShortCut AbortKey() const { return abortKey_; }
  void SetAbortKey(TShortCut Value);
  int ImageWidth() const;
  int ImageHeight() const;
  int PercentDropForError() const { return percentDropForError_; }
  void SetPercentDropForError(int Value);
  bool MCIControl() const { return mciControl_; }
  void SetMCIControl(bool Value);
  bool MCIDeviceStep() const { return mciDeviceStep_; }
  void SetMCIDeviceStep(bool Value);
  int MCIStartTime() const { return mciStartTime_; }
  void SetMCIStartTime(int Value);
  int MCIStopTime() const { return mciStopTime_; }
  void SetMCIStopTime(int Value);
  int IndexSize() const { return indexSize_; }
  void SetIndexSize(int Value);
  int ChunkGranularity() const { return chunkGranularity_; }
  void SetChunkGranularity(int Value);
  int AudioBufferSize() const { return audioBufferSize_; }
  void SetAudioBufferSize(int Value);
  int NumVideoRequested() const { return numVideoRequested_; }
  void SetNumVideoRequested(int Value);
  int NumAudioRequested() const { return numAudioRequested_; }
  void SetNumAudioRequested(int Value);

  // Writes every stored value to the driver (on connect).
  void Apply();
  // Takes the driver's status and capture parameters back into the properties.
  void ReadBack();

private:
  friend class TqxCap32;
  // Writes one field of the driver's capture parameters; true when the driver took it.
  template <typename Write>
  bool WriteDriver(Write W);

  TqxCap32& owner_;
  TqxFileName bufferFile_ = "C:\\Capture.avi";
  int bufferFileSizeMb_ = 100;
  TqxFileName saveFile_ = "C:\\SaveFile.avi";
  bool preview_ = true;
  int previewRateMspf_ = 100;
  bool overlay_ = true;
  int captureRateUspf_ = 66667;
  bool abortLeftMouse_ = true;
  bool abortRightMouse_ = true;
  bool yield_ = false;
  TqxCap32CapTechnique capTechnique_ = ctStreamIntoFile;
  int timeLimit_ = 10;
  bool timeLimitEnabled_ = false;
  bool userHitToCapture_ = false;
  TShortCut abortKey_ = 0;
  int percentDropForError_ = 20;
  bool mciControl_ = false;
  bool mciDeviceStep_ = false;
  int mciStartTime_ = 0;
  int mciStopTime_ = 0;
  int indexSize_ = 0;
  int chunkGranularity_ = 0;
  int audioBufferSize_ = 0;
  int numVideoRequested_ = 0;
  int numAudioRequested_ = 0;
};

class TqxCap32DriverCaps : public TPersistent {
public:
  explicit TqxCap32DriverCaps(TqxCap32& Owner) : owner_(Owner) {}
  int DeviceIndex() const { return deviceIndex_; }
  bool HasOverlay() const { return hasOverlay_; }
  bool HasDlgVideoSource() const { return hasDlgVideoSource_; }
  bool HasDlgVideoFormat() const { return hasDlgVideoFormat_; }
  bool HasDlgVideoDisplay() const { return hasDlgVideoDisplay_; }
  bool DriverSuppliesPalettes() const { return driverSuppliesPalettes_; }
  // Reads the driver's capabilities while connected; otherwise (or when that fails) resets.
  void Refresh();

private:
  void Reset();
  TqxCap32& owner_;
  int deviceIndex_ = -1;
  bool hasOverlay_ = false, hasDlgVideoSource_ = false, hasDlgVideoFormat_ = false, hasDlgVideoDisplay_ = false,
       driverSuppliesPalettes_ = false;
};

class TqxCap32CapWndDimensions : public TPersistent {
public:
  explicit TqxCap32CapWndDimensions(TqxCap32& Owner) : owner_(Owner) {}
  int x() const { return x_; }
  void Setx(int Value);
  int y() const { return y_; }
  void Sety(int Value);
  int w() const { return w_; }
  void Setw(int Value);
  int h() const { return h_; }
  void Seth(int Value);
  TqxCap32ScaleOrder ScaleOrder() const { return scaleOrder_; }
  void SetScaleOrder(TqxCap32ScaleOrder Value);
  bool RecalcOnResize() const { return recalcOnResize_; }
  void SetRecalcOnResize(bool Value) { recalcOnResize_ = Value; }
  bool Center() const { return center_; }
  void SetCenter(bool Value);
  // ScaleOrder := ScaleOrder (on connect and on resize).
  void Recalculate() { SetScaleOrder(scaleOrder_); }
  // The placement rectangle for a panel of Pw x Ph and an image of Iw x Ih.
  static void Compute(TqxCap32ScaleOrder Order, int Pw, int Ph, int Iw, int Ih, int& X, int& Y, int& W, int& H);

private:
  void Move();
  TqxCap32& owner_;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  TqxCap32ScaleOrder scaleOrder_ = soFitIn;
  bool recalcOnResize_ = true;
  bool center_ = true;
};

// The capture window's sound format record.
using TqxWaveFormat = WAVEFORMATEX;

class TqxCap32AudioParameter : public TPersistent {
public:
  explicit TqxCap32AudioParameter(TqxCap32& Owner) : owner_(Owner) {}
  bool AudioHardware() const;
  bool AudioCapEnabled() const { return audioCapEnabled_; }
  void SetAudioCapEnabled(bool Value);
  TqxCap32AudioParameterSplFrequ SplFrequ() const { return splFrequ_; }
  void SetSplFrequ(TqxCap32AudioParameterSplFrequ Value);
  TqxCap32AudioParameterSplWidth SplWidth() const { return splWidth_; }
  void SetSplWidth(TqxCap32AudioParameterSplWidth Value);
  TqxCap32AudioParameterChannels Channels() const { return channels_; }
  void SetChannels(TqxCap32AudioParameterChannels Value);
  // The copy of the driver's format (empty when none was read).
  const std::vector<std::uint8_t>& Format() const { return format_; }
  // Re-runs the four setters with their stored values (on connect).
  void Apply();
  void ReadFormat();

private:
  bool WriteFormat();
  // Changes one field of a PCM format and stores Value in Field, or the default when the
  // format is not PCM or was not written; without a format copy nothing changes.
  template <typename T, typename Change>
  void ChangeFormat(T& Field, T Value, T Default, Change C);
  TqxCap32& owner_;
  bool audioCapEnabled_ = true;
  TqxCap32AudioParameterSplFrequ splFrequ_ = fdefault;
  TqxCap32AudioParameterSplWidth splWidth_ = wdefault;
  TqxCap32AudioParameterChannels channels_ = chdefault;
  std::vector<std::uint8_t> format_;
};
