// The camera view: a control that shows the pictures of one video source. The source's draw
// thread hands it each frame; the view keeps a copy of the newest one and asks the GUI thread,
// through the camera library's messaging system (message 1025), to repaint. A frame is taken
// only after the previous one was painted, so a slow GUI drops frames instead of queueing them.
// Painting places the picture by the view mode, fills the margins with the view's colour, draws
// the caption bar and the frame line, and shows "No Video" in the view's language while there
// is no picture. Without RememberLastFrame a picture that is not renewed for 5 to 10 seconds is
// forgotten.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_localize.h"
#include "media/core/vs_media_source.h"
#include "media/core/vs_messages.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"

class TTimer;

enum TVsCamViewMode { vvmNormal, vvmCenter, vvmCut, vvmAspect, vvmStretch };

enum TVsCameraCaptionPart { vsccpAddress, vsccpAlias, vsccpDate, vsccpTime };
using TVsCameraCaptionParts = std::uint8_t;  // bits 1 << TVsCameraCaptionPart
constexpr TVsCameraCaptionParts CaptionPart(TVsCameraCaptionPart P) { return static_cast<TVsCameraCaptionParts>(1u << P); }

// Where a picture of PictureW x PictureH lands in Area by Mode; the whole area when a side is 0.
TRect CamViewVideoRect(const TRect& Area, int PictureW, int PictureH, TVsCamViewMode Mode);
// The camera resolution that suits a picture shown Width x Height pixels large.
TVsVideoResolution OptimalVideoResolution(int Width, int Height);

class TVsCamView : public TCustomControl, public TVsSourceView {
public:
  explicit TVsCamView(TComponent* AOwner);
  ~TVsCamView() override;

  TVsVideoSource* VideoSource() const { return source_; }
  void SetVideoSource(TVsVideoSource* Value);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool Value);
  int CaptionHeight() const { return captionHeight_; }
  void SetCaptionHeight(int Value);
  TColor CaptionColor() const { return captionColor_; }
  void SetCaptionColor(TColor Value);
  TVsCameraCaptionParts CaptionParts() const { return captionParts_; }
  void SetCaptionParts(TVsCameraCaptionParts Value);
  bool ShowFrameRect() const { return showFrameRect_; }
  void SetShowFrameRect(bool Value);
  TColor FocusLineColor() const { return focusLineColor_; }
  void SetFocusLineColor(TColor Value);
  TColor HoverLineColor() const { return hoverLineColor_; }
  void SetHoverLineColor(TColor Value);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value);
  TVsMLanguage Language() const { return language_; }
  void SetLanguage(TVsMLanguage Value);
  bool IsInFocus() const { return isInFocus_; }
  void SetIsInFocus(bool Value);
  TVsCamViewMode ViewMode() const { return viewMode_; }
  void SetViewMode(TVsCamViewMode Value);
  bool RememberLastFrame() const { return rememberLastFrame_; }
  void SetRememberLastFrame(bool Value) { rememberLastFrame_ = Value; }
  bool UseOptimalVideoResolution() const { return useOptimalResolution_; }
  // On: the source is offered the resolution that suits VideoRect (also at every resize and
  // stream start).
  void SetUseOptimalVideoResolution(bool Value);
  // On: the view takes the size of the pictures (unless it fills its parent).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value) { autoSize_ = Value; }
  // The mouse is over the view: the frame line shows HoverLineColor.
  bool MouseInside() const { return mouseInside_; }
  // Takes the settings, colours, source and handlers of another view.
  void Assign(const TVsCamView& Source);
  // The view is scaled by M / D: the caption font with it.
  void ChangeScale(int M, int D);
  bool AllowEmptyGUID() const { return allowEmptyGUID_; }
  void SetAllowEmptyGUID(bool Value) { allowEmptyGUID_ = Value; }
  const std::string& GUIDFrom() const { return guidFrom_; }
  void SetGUIDFrom(const std::string& Value) { guidFrom_ = Value; }
  std::uint16_t IndexFrom() const { return indexFrom_; }
  void SetIndexFrom(std::uint16_t Value) { indexFrom_ = Value; }
  TFont& CaptionFont() { return captionFont_; }
  bool HasPicture() const;
  // The "No Video" text of the view's language.
  std::string NoVideoText() const;
  // The caption bar, the area below it (all of the view without caption) and where the picture
  // lands in that area.
  TRect CaptionRect() const;
  TRect VideoArea() const;
  TRect VideoRect() const;
  // The caption text as painted now.
  std::string CaptionText() const;
  // Frames its source handed to the view since it was made (taken or dropped).
  std::uint64_t FramesReceived() const { return framesReceived_; }
  // Frames taken since the view was made.
  std::uint64_t FramesTaken() const { return framesTaken_; }
  // Paints done (each clears the pending frame).
  std::uint64_t Paints() const { return paints_; }

  // --- called by the source
  // The direct route (the draw stage).
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override;
  // Other routes: accepted when AllowEmptyGUID is set, or when Guid and Index match GUIDFrom and
  // IndexFrom.
  void ReceiveFrameFrom(const TVsMCustomBitmap& Frame, const std::string& Guid, std::uint16_t Index);
  void SourceStarting() override;
  void SourceStopped() override;
  void ClearPicture() override;
  void SourceFreed(TVsVideoSource* Source) override;

  // The picture check (also run by its 5 s timer).
  void StaleCheckTick();

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TColor BackgroundColor() const override { return clNone; }

private:
  bool TakeFrame(const TVsMCustomBitmap& Frame);
  void PostRepaint(bool Whole);
  void RepaintMessage(bool Whole);
  void RepaintAll() { Invalidate(); }
  void RepaintVideo();
  void DrawPicture(TCanvas& Canvas);
  void DrawNoVideo(TCanvas& Canvas);
  void DrawFrameLine(TCanvas& Canvas);
  void DrawCaption(TCanvas& Canvas);
  void FitToPicture();
  TColor LineColor() const;
  bool CanPaint() const;

  TVsVideoSource* source_ = nullptr;
  bool showCaption_ = true;
  int captionHeight_ = 20;
  TColor captionColor_ = static_cast<TColor>(0xA77E4F);
  TVsCameraCaptionParts captionParts_ = CaptionPart(vsccpAddress) | CaptionPart(vsccpAlias);
  bool showFrameRect_ = true;
  TColor focusLineColor_ = clRed;
  TColor hoverLineColor_ = static_cast<TColor>(0xB78E5F);
  std::string title_;
  TVsMLanguage language_ = vsmlEnglish;
  bool isInFocus_ = false;
  TVsCamViewMode viewMode_ = vvmAspect;
  bool rememberLastFrame_ = true;
  bool useOptimalResolution_ = false;
  bool autoSize_ = false;
  bool mouseInside_ = false;
  bool allowEmptyGUID_ = true;
  std::string guidFrom_;
  std::uint16_t indexFrom_ = 0;
  TFont captionFont_;

  mutable std::mutex lock_;
  TVsMBitmap picture_;
  TBitmap shown_;  // the picture as the canvas draws it
  bool hasPicture_ = false;
  bool firstFrame_ = false;
  bool pending_ = false;
  int frameCount_ = 0;
  std::atomic<std::uint64_t> framesReceived_{0};
  std::uint64_t framesTaken_ = 0;
  std::uint64_t paints_ = 0;
  bool destroying_ = false;
  TVsTargetKey key_ = 0;
  TTimer* staleTimer_ = nullptr;
};
