// The picture show: a control that shows one picture and changes to the next through one of the
// transition styles of slideshow/effects (or, for style 0, the OnCustomDraw handler). Execute
// starts the change from what is shown to Picture; Stop ends a running one where it is; Busy
// tells whether one runs. Progress runs from 0 to 100 (100 down to 0 with Reverse) by Step per
// tick, on a periodic timer (Threaded, the default) or in a loop on the calling thread that keeps
// the messages flowing; with Manual the caller sets Progress.
//
// With Threaded the frames are drawn on the timer's thread under the control's lock and shown by
// a queued repaint on the GUI thread; OnBeforeNewFrame, OnAfterNewFrame and OnCustomDraw run on
// the timer's thread, OnProgress, OnComplete and OnStop on the GUI thread. One complete run raises
// OnStart; per tick OnBeforeNewFrame, OnAfterNewFrame, OnProgress; then OnComplete and OnStop.
// Stop raises OnStop alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/gui/controls.h"
#include "platform/kernel/periodic_timer.h"

enum TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };

// The system colour of an active window's border (resolved by ColorToRGB like the others).
constexpr TColor clActiveBorder = static_cast<TColor>(0x8000000A);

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
  // 0 draws through OnCustomDraw, 1..176 are the effect table's styles; others are ignored.
  int Style() const { return style_; }
  void SetStyle(int Value);
  // "Custom" for style 0, else the table name; writing looks the name up (case ignored, the
  // first match wins) and leaves the style alone when no name matches.
  std::string StyleName() const;
  void SetStyleName(const std::string& Value);
  bool Manual() const { return manual_; }
  void SetManual(bool Value);
  bool Reverse() const { return reverse_; }
  void SetReverse(bool Value) { reverse_ = Value; }
  bool ExactTiming() const { return exactTiming_; }
  void SetExactTiming(bool Value) { exactTiming_ = Value; }
  bool Threaded() const { return threaded_; }
  void SetThreaded(bool Value) { threaded_ = Value; }
  bool OverDraw() const { return overDraw_; }
  void SetOverDraw(bool Value) { overDraw_ = Value; }
  // Progress per tick: 0 is stored as 1, values above 100 as 99.
  int Step() const { return step_; }
  void SetStep(int Value);
  // Milliseconds between ticks; the timer set-up fits it to the timer's limits.
  int Delay() const { return delay_; }
  void SetDelay(int Value) { delay_ = static_cast<std::uint16_t>(Value); }
  int FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(int Value);
  // On: the control takes the picture's size plus the frame (unless it fills its parent).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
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
  // The frame shown now (empty before the first transition). With Stretch on, a picture larger
  // than the place it is shown in is kept at the size it is drawn at (a JPEG decoded shrunk by
  // its DCT scale, then smoothly scaled once); otherwise at the picture's own size.
  const TBitmap& ScreenBitmap() const { return screen_; }

  // The show paints every pixel of itself (the picture and the background around it), so nothing
  // fills it before it paints and nothing behind it is painted first.
  TColor BackgroundColor() const override { return clNone; }

  // The timer service the threaded transitions tick on (the system's unless replaced; tests
  // drive the ticks through their own). Null restores the system's.
  void SetTimers(TPeriodicTimers* Timers) { timers_ = Timers != nullptr ? Timers : &TPeriodicTimers::System(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnProgress;
  TNotifyEvent OnComplete;
  TNotifyEvent OnStop;
  TCustomDrawEvent OnStart;
  TCustomDrawEvent OnCustomDraw;
  TCustomDrawEvent OnBeforeNewFrame;
  TCustomDrawEvent OnAfterNewFrame;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

protected:
  void Paint() override;
  void Resize() override;
  void WndProc(TMessage& Message) override;
  virtual void DrawBackground(TCanvas& Canvas, const TRect& R);
  virtual void DrawPicture(TCanvas& Canvas);
  virtual void DoChange();
  virtual void DoProgress();
  virtual void DoCustomDraw(TBitmap& APicture, TBitmap& AScreen);
  virtual void DoBeforeNewFrame(TBitmap& APicture, TBitmap& AScreen);
  virtual void DoAfterNewFrame(TBitmap& APicture, TBitmap& AScreen);
  virtual void DoComplete();
  virtual void DoStart(TBitmap& APicture, TBitmap& AScreen);
  virtual void DoStop();
  // The size the control takes with AutoSize: the picture's plus the frame and the border, each
  // side only where the alignment leaves it free. Accepts always.
  virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
  // Tiles the graphic at its own size over the part of R that is visible, the tiles counted
  // from R's top left corner; nothing is drawn outside R.
  void TileDraw(TCanvas& Canvas, const TRect& R, TGraphic& Graphic);

private:
  void AdjustSize();
  void Prepare();
  void DrawNewPicture(TBitmap& Target, int W, int H);
  // Where a picture of a x b pixels is shown, in client coordinates.
  TRect PlacePicture(int a, int b) const;
  // The size the work bitmaps get for a picture of w x h pixels.
  TSize WorkSize(int w, int h) const;
  void CalcPictureRect();
  void UpdateBackground();
  void Animate();
  void StartTimer();
  void StopTimer();
  void TimerProc();
  bool AdvanceStep();
  void RenderFrame();
  void Finish();
  bool AtEnd() const { return reverse_ ? progress_ == 0 : progress_ == 100; }

  TPicture picture_;
  TPicture bgPicture_;
  TBackgroundMode bgMode_ = bmTiled;
  bool center_ = false;
  bool proportional_ = false;
  bool stretch_ = false;
  int style_ = 51;
  bool manual_ = false;
  bool reverse_ = false;
  bool exactTiming_ = false;
  bool threaded_ = true;
  bool overDraw_ = true;
  int step_ = 4;
  std::uint16_t delay_ = 40;
  int frameWidth_ = 0;
  bool autoSize_ = false;
  TColor frameColor_ = clActiveBorder;

  std::atomic<bool> busy_{false};
  bool stopping_ = false;
  bool destroying_ = false;
  bool backgroundAsOld_ = false;
  std::atomic<int> progress_{0};
  // A transition's number: messages posted by an earlier transition are dropped.
  std::atomic<std::uint32_t> run_{0};
  std::atomic<bool> ticking_{false};
  // The number of the newest frame posted to the GUI thread.
  std::atomic<std::uint32_t> framesPosted_{0};
  std::uint32_t seed_ = 0;

  TBitmap screen_;
  std::unique_ptr<TBitmap> old_;
  std::unique_ptr<TBitmap> new_;
  // The picture's own rectangle (0, 0, width, height): what the picture rectangle is placed for.
  TRect sourceRect_;
  TRect pictureRect_;

  TPeriodicTimers* timers_;
  std::uint32_t timerId_ = 0;
  std::int64_t lastTick_ = 0;
  std::recursive_mutex lock_;
};

class TSlideShow : public TCustomSlideShow {
public:
  explicit TSlideShow(TComponent* AOwner) : TCustomSlideShow(AOwner) {}
};
