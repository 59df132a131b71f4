// The camera view: a control that shows the newest picture of its video source, placed by its
// view mode, on its colour (black here), with "No Video" in the view's language while there is no
// picture. Frames may arrive on any thread; the view copies the newest one and repaints on the
// GUI thread.
#pragma once

#include <mutex>
#include <string>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_localize.h"
#include "media/core/vs_media_source.h"
#include "platform/gui/controls.h"

enum TVsCamViewMode { vvmStretch, vvmAspect, vvmCenter };

class TVsCamView : public TCustomControl, public TVsSourceView {
public:
  explicit TVsCamView(TComponent* AOwner);
  ~TVsCamView() override;

  TVsVideoSource* VideoSource() const { return source_; }
  void SetVideoSource(TVsVideoSource* Value);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool Value);
  bool ShowFrameRect() const { return showFrameRect_; }
  void SetShowFrameRect(bool Value);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value);
  TVsMLanguage Language() const { return language_; }
  void SetLanguage(TVsMLanguage Value);
  bool IsInFocus() const { return isInFocus_; }
  void SetIsInFocus(bool Value);
  TVsCamViewMode ViewMode() const { return viewMode_; }
  void SetViewMode(TVsCamViewMode Value);
  TFont& CaptionFont() { return captionFont_; }
  bool HasPicture() const;
  // The "No Video" text of the view's language.
  std::string NoVideoText() const;

  // --- called by the source (any thread for ReceiveFrame)
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override;
  void SourceStarting() override;
  void SourceStopped() override;
  void ClearPicture() override;
  void SourceFreed(TVsVideoSource* Source) override;

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TVsVideoSource* source_ = nullptr;
  bool showCaption_ = true;
  bool showFrameRect_ = true;
  std::string title_;
  TVsMLanguage language_ = vsmlEnglish;
  bool isInFocus_ = false;
  TVsCamViewMode viewMode_ = vvmAspect;
  TFont captionFont_;
  mutable std::mutex lock_;
  TVsMBitmap picture_;
  bool hasPicture_ = false;
  bool repaintPending_ = false;
};
