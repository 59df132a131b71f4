// Motion detection: a frame is compared with a reference picture, the changed pixels are grouped
// into rectangles (the changed areas), small ones are dropped, the rest grown to a minimum side
// and near ones merged; areas of the previous frame are reported once more. Large frames are
// analysed at a reduced size (longer side at most 320) and the areas scaled back.
//
// The camera's draw stage runs one detector while its OnGetRegions event is assigned; the stream
// sender keeps one per receiver state to send only the changed parts of a picture.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_media_source.h"
#include "platform/base/persistent.h"
#include "platform/graphics/graphics.h"

enum TVsChangedAreaProcessingMode { vscapmOriginalSize, vscapmAuto };
enum TVsBoundsTestMode { vsstmNone, vsstmChangedFragments };

class TVsGlobalMotionDetectorProperties;

class TVsMotionDetector : public TVsMotionAnalysis {
public:
  TVsMotionDetector();
  ~TVsMotionDetector() override;
  TVsMotionDetector(const TVsMotionDetector&) = delete;
  TVsMotionDetector& operator=(const TVsMotionDetector&) = delete;

  // Analyses Frame against Previous (callers pass ReferenceFrame) and returns the number of
  // result entries (1 in test mode). In test mode DiffImage receives a new picture of the
  // frame's size showing the changed pixels and the areas' frames; otherwise it is reset.
  int DetectMotion(TVsMCustomBitmap& Frame, TVsMCustomBitmap& Previous, std::unique_ptr<TVsMBitmap>& DiffImage);

  // The camera's draw stage step: the settings' pending change (when the detector belongs to a
  // settings object) becomes the re-initialise flag, the frame is analysed against
  // ReferenceFrame, and the reference takes the whole frame in test mode, else the changed areas
  // (the whole frame while it is empty or of another size). Returns the number of entries.
  int AnalyzeFrame(TVsMCustomBitmap& Frame) override;
  void SetSettings(TVsGlobalMotionDetectorProperties* Settings) { settings_ = Settings; }

  // Area of result entry I; an empty rectangle for entries merged into others (and out of range).
  TRect GetArea(int I) const;
  bool IsAreaValid(int I) const;
  // Number of entries of the last result.
  int AreaCount() const { return resultCount_; }

  void SetProcessingMode(TVsChangedAreaProcessingMode Mode);
  TVsChangedAreaProcessingMode ProcessingMode() const { return mode_; }
  void SetTestMode(TVsBoundsTestMode Value);
  TVsBoundsTestMode TestMode() const { return testMode_; }
  // Releases the work arrays; the next frame sizes them again.
  void Reset();

  bool ReinitialiseFlag() const { return reinit_; }
  void SetReinitialiseFlag(bool Value) { reinit_ = Value; }

  // Analysis size of a W x H frame in auto mode.
  static void ComputeAnalysisSize(int W, int H, int& AW, int& AH);

  int PixelColorThreshold = 8;  // negative: the three per-byte thresholds below apply
  int PixelColorThresholdR = 8;
  int PixelColorThresholdG = 8;
  int PixelColorThresholdB = 8;
  int MinChangeAreaSize = 10;
  int MaxChangeAreaCount = 30;
  TVsMBitmap ReferenceFrame;

private:
  void PrepareScaledBuffers(int W, int H);
  void PrepareBuffers(int AW, int AH);
  void BuildChangeMask(const TVsMCustomBitmap& Cur, const TVsMCustomBitmap& Prev, TVsMCustomBitmap* Diff);
  int LabelChangedPixels(int AW, int AH);
  int FindAreas(TVsMCustomBitmap* Target, int EnlargeSide, int AW, int AH);
  void MergeNearAreas(int N);
  int HoldPreviousAreas(int N);
  TRect& EntryArea(int I) { return areaRects_[indexList_[I]]; }

  int prevCount_ = 0;
  int bufferWidth_ = -1, bufferHeight_ = -1;
  int lastWidth_ = -1, lastHeight_ = -1;
  std::unique_ptr<TVsMBitmap> scaledCur_, scaledPrev_;
  std::vector<int> mask_;
  bool maskExists_ = false;
  TVsChangedAreaProcessingMode mode_ = vscapmAuto;
  TVsBoundsTestMode testMode_ = vsstmNone;
  std::vector<TRect> labelRects_;
  std::vector<TRect> areaRects_;
  std::vector<int> indexList_;
  std::vector<TRect> prevAreas_;
  std::vector<TRect> curAreas_;
  int labelCount_ = 0;
  int resultCount_ = 0;
  bool reinit_ = true;
  TVsGlobalMotionDetectorProperties* settings_ = nullptr;
};

// The published settings of a detector.
class TCustomVsMotionDetectorProperties : public TPersistent {
public:
  explicit TCustomVsMotionDetectorProperties(TObject* Camera = nullptr) : camera_(Camera) {}

  TObject* Camera() const { return camera_; }

  bool SearchRegion() const { return searchRegion_; }
  void SetSearchRegion(bool Value);
  int MinChangeAreaSize() const { return minChangeAreaSize_; }
  void SetMinChangeAreaSize(int Value);
  int MaxChangeAreaCount() const { return maxChangeAreaCount_; }
  void SetMaxChangeAreaCount(int Value);
  TVsChangedAreaProcessingMode ChangedAreaProcessingMode() const { return processingMode_; }
  void SetChangedAreaProcessingMode(TVsChangedAreaProcessingMode Value);
  int PixelColorThreshold() const { return threshold_; }
  void SetPixelColorThreshold(int Value);
  int PixelColorThresholdR() const { return thresholdR_; }
  void SetPixelColorThresholdR(int Value);
  int PixelColorThresholdG() const { return thresholdG_; }
  void SetPixelColorThresholdG(int Value);
  int PixelColorThresholdB() const { return thresholdB_; }
  void SetPixelColorThresholdB(int Value);
  TVsBoundsTestMode TestMode() const { return testMode_; }
  void SetTestMode(TVsBoundsTestMode Value);

  // Set by a change of the processing mode and by Assign; the draw stage hands it to the
  // detector as its re-initialise flag and clears it.
  bool Changed() const { return changed_; }
  void SetChanged(bool Value) { changed_ = Value; }

  // Copies the nine settings from another settings object and sets Changed.
  void Assign(const TPersistent* Source) override;
  // Processing mode, test mode, thresholds, area count and area size into the detector.
  void ApplyTo(TVsMotionDetector* Detector) const;

protected:
  virtual void SettingsChanged() {}

private:
  TObject* camera_;
  bool searchRegion_ = false;
  int minChangeAreaSize_ = 10;
  int maxChangeAreaCount_ = 30;
  TVsChangedAreaProcessingMode processingMode_ = vscapmAuto;
  int threshold_ = 8;
  int thresholdR_ = 8;
  int thresholdG_ = 8;
  int thresholdB_ = 8;
  TVsBoundsTestMode testMode_ = vsstmNone;
  bool changed_ = true;
};

// The camera's settings object; it holds the camera's detector.
class TVsGlobalMotionDetectorProperties : public TCustomVsMotionDetectorProperties {
public:
  using TCustomVsMotionDetectorProperties::TCustomVsMotionDetectorProperties;

  // The held detector, made with these settings on first use; the camera's draw stage runs it
  // (TVsCamera::SetMotionDetection) and hands it to OnGetRegions.
  TVsMotionDetector* GetDetector();

protected:
  void SettingsChanged() override;

private:
  std::unique_ptr<TVsMotionDetector> detector_;
};

// What the draw stage asks of a source that publishes detector settings.
class IGlobalMotionDetectorProperties {
public:
  virtual ~IGlobalMotionDetectorProperties() = default;
  virtual TVsGlobalMotionDetectorProperties* GetMotionDetectorProperties() = 0;
};

