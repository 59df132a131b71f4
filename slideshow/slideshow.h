// The picture show: a control that shows one picture and changes to the next through a
// transition. Execute starts the change from what is shown to Picture; Stop ends a running one
// where it is; Busy tells whether one runs. The picture is placed centred, proportionally and
// stretched as the switches say, over the background (BgPicture by BgMode, or Color).
//
// The transition effects are not part of this build yet: every style changes at once (a cut),
// and a Manual transition shows the old picture until its progress reaches 100.
#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/graphics/picture.h"

enum TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };

using TCustomDrawEvent = std::function<void(TObject* Sender, TBitmap& Picture, TBitmap& Screen)>;

class TCustomSlideShow : public TCustomControl {
public:
  explicit TCustomSlideShow(TComponent* AOwner);
  ~TCustomSlideShow() override;

  TPicture& Picture() { return picture_; }
  TPicture& BgPicture() { return bgPicture_; }
  TBackgroundMode BgMode() const { return bgMode_; }
  void SetBgMode(TBackgroundMode Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  int Style() const { return style_; }
  void SetStyle(int Value);
  bool Manual() const { return manual_; }
  void SetManual(bool Value) { manual_ = Value; }
  bool Reverse() const { return reverse_; }
  void SetReverse(bool Value) { reverse_ = Value; }
  int Step() const { return step_; }
  void SetStep(int Value);
  int Delay() const { return delay_; }
  void SetDelay(int Value) { delay_ = Value; }
  int FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(int Value);
  TColor FrameColor() const { return frameColor_; }
  void SetFrameColor(TColor Value);

  bool Busy() const { return busy_; }
  int Progress() const { return progress_; }
  // Values above 100 count as 100; only while a transition runs.
  void SetProgress(int Value);

  // Starts the change to Picture; nothing when Picture is empty or a transition runs.
  virtual void Execute();
  // Ends a running transition where it is; OnStop fires, OnComplete does not.
  virtual void Stop();
  // Empties the shown picture when no transition runs.
  virtual void Clear();
  // Where the picture is shown, in client coordinates.
  TRect PictureRect() const { return pictureRect_; }
  // The frame shown now (empty before the first transition).
  const TBitmap& ScreenBitmap() const { return screen_; }

  TNotifyEvent OnChange;
  TNotifyEvent OnProgress;
  TNotifyEvent OnComplete;
  TNotifyEvent OnStop;
  TCustomDrawEvent OnStart;

protected:
  void Paint() override;
  void Resize() override;
  virtual void DrawBackground(TCanvas& Canvas, const TRect& R);
  void CalcPictureRect();
  void RenderFrame();
  void Finish();

private:
  TPicture picture_;
  TPicture bgPicture_;
  TBackgroundMode bgMode_ = bmTiled;
  bool center_ = false;
  bool proportional_ = false;
  bool stretch_ = false;
  int style_ = 51;
  bool manual_ = false;
  bool reverse_ = false;
  int step_ = 4;
  int delay_ = 40;
  int frameWidth_ = 0;
  TColor frameColor_ = clGray;
  bool busy_ = false;
  bool stopping_ = false;
  int progress_ = 0;
  TBitmap screen_;
  std::unique_ptr<TBitmap> old_;
  std::unique_ptr<TBitmap> new_;
  TRect sourceRect_;
  TRect pictureRect_;
};

class TSlideShow : public TCustomSlideShow {
public:
  explicit TSlideShow(TComponent* AOwner) : TCustomSlideShow(AOwner) {}
};
