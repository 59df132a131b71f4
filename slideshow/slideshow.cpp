#include "slideshow/slideshow.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/graphics/rastercopy.h"
#include "platform/graphics/region.h"
#include "platform/kernel/application.h"
#include "slideshow/effects/effects.h"

namespace {

constexpr UINT WM_SHOW_FINISH = WM_USER + 1;    // the timer reached the end: finish on the GUI thread
constexpr UINT WM_SHOW_PROGRESS = WM_USER + 2;  // a tick's progress notification
constexpr UINT WM_SHOW_FRAME = WM_USER + 3;     // a new frame to put on the screen

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TCustomSlideShow::TCustomSlideShow(TComponent* AOwner)
    : TCustomControl(AOwner), timers_(&TPeriodicTimers::System()) {
  SetBounds(0, 0, 100, 100);
  SetColor(clWindow);
  SetOpaquePaint(true);
  picture_.OnChange = [this](TPicture&) {
    if (destroying_) return;
    if (picture_.Graphic() != nullptr && autoSize_) AdjustSize();
    DoChange();
  };
  bgPicture_.OnChange = [this](TPicture&) {
    if (bgMode_ == bmNone) return;
    if (backgroundAsOld_ && old_) UpdateBackground();
    Invalidate();
  };
}

TCustomSlideShow::~TCustomSlideShow() {
  destroying_ = true;
  Stop();
}

// --- properties

void TCustomSlideShow::SetBgMode(TBackgroundMode Value) {
  if (Value == bgMode_) return;
  bgMode_ = Value;
  if (bgPicture_.Empty()) return;
  if (backgroundAsOld_ && old_) UpdateBackground();
  Invalidate();
}

void TCustomSlideShow::SetCenter(bool Value) {
  if (Value == center_) return;
  center_ = Value;
  CalcPictureRect();
  if (!screen_.Empty()) Invalidate();
}

void TCustomSlideShow::SetProportional(bool Value) {
  if (Value == proportional_) return;
  proportional_ = Value;
  CalcPictureRect();
  if (!screen_.Empty()) Invalidate();
}

void TCustomSlideShow::SetStretch(bool Value) {
  if (Value == stretch_) return;
  stretch_ = Value;
  CalcPictureRect();
  if (!screen_.Empty()) Invalidate();
}

void TCustomSlideShow::SetStyle(int Value) {
  if (Value < 0 || Value > EffectCount || Value == style_) return;
  style_ = Value;
  if (busy_ && manual_ && !stopping_) {
    RenderFrame();
    Invalidate();
  }
}

std::string TCustomSlideShow::StyleName() const { return EffectName(style_); }

void TCustomSlideShow::SetStyleName(const std::string& Value) {
  const int style = FindEffect(Value);
  if (style >= 0) SetStyle(style);
}

void TCustomSlideShow::SetManual(bool Value) {
  if (Value == manual_) return;
  manual_ = Value;
  StopTimer();
  if (!busy_)
    progress_ = reverse_ ? 100 : 0;
  else if (!manual_)
    Animate();
}

void TCustomSlideShow::SetStep(int Value) {
  if (Value <= 0) Value = 1;
  if (Value > 100) Value = 99;
  step_ = Value;
}

void TCustomSlideShow::SetFrameWidth(int Value) {
  Value = std::max(0, Value);
  if (Value == frameWidth_) return;
  frameWidth_ = Value;
  if (autoSize_) AdjustSize();
  if (!screen_.Empty()) {
    CalcPictureRect();
    Invalidate();
  }
}

void TCustomSlideShow::SetAutoSize(bool Value) {
  if (Value == autoSize_) return;
  autoSize_ = Value;
  if (autoSize_) AdjustSize();
}

void TCustomSlideShow::AdjustSize() {
  int w = Width(), h = Height();
  if (CanAutoSize(w, h) && (w != Width() || h != Height())) SetBounds(Left(), Top(), w, h);
}

bool TCustomSlideShow::CanAutoSize(int& NewWidth, int& NewHeight) {
  TGraphic* graphic = picture_.Graphic();
  if (graphic == nullptr || graphic->Empty() || Align() == alClient) return true;
  if (Align() != alTop && Align() != alBottom)
    NewWidth = graphic->Width() + 2 * frameWidth_ + (Width() - ClientWidth());
  if (Align() != alLeft && Align() != alRight)
    NewHeight = graphic->Height() + 2 * frameWidth_ + (Height() - ClientHeight());
  return true;
}

void TCustomSlideShow::SetFrameColor(TColor Value) {
  if (Value == frameColor_) return;
  frameColor_ = Value;
  if (frameWidth_ != 0 && !screen_.Empty()) Invalidate();
}

// --- placing the picture

TRect TCustomSlideShow::PlacePicture(int a, int b) const {
  const int cw = ClientWidth() - 2 * frameWidth_, ch = ClientHeight() - 2 * frameWidth_;
  if (proportional_ && a > 0 && b > 0 && (stretch_ || cw < a || ch < b)) {
    if (static_cast<double>(ch) / b > static_cast<double>(cw) / a) {
      b = MulDiv(b, cw, a);
      a = cw;
    } else {
      a = MulDiv(a, ch, b);
      b = ch;
    }
  } else if (stretch_) {
    a = cw;
    b = ch;
  }
  int dx = frameWidth_, dy = frameWidth_;
  if (center_) {
    dx += (cw - a) / 2;
    dy += (ch - b) / 2;
  }
  return Bounds(dx, dy, a, b);
}

void TCustomSlideShow::CalcPictureRect() {
  {
    std::lock_guard guard(lock_);
    pictureRect_ = PlacePicture(sourceRect_.Width(), sourceRect_.Height());
  }
  if (backgroundAsOld_ && old_) UpdateBackground();
}

TSize TCustomSlideShow::WorkSize(int w, int h) const {
  if (!stretch_) return TSize{w, h};
  const TRect drawn = PlacePicture(w, h);
  if (drawn.Width() <= 0 || drawn.Height() <= 0) return TSize{w, h};
  return TSize{std::min(w, drawn.Width()), std::min(h, drawn.Height())};
}

// The old picture becomes the part of the background under the picture rectangle, scaled to
// the picture's size.
void TCustomSlideShow::UpdateBackground() {
  std::lock_guard guard(lock_);
  if (!old_) return;
  const TRect r = pictureRect_;
  if (r.IsEmpty()) return;
  TBitmap back;
  back.Canvas().Brush().SetColor(Color());
  back.SetSize(std::max(ClientWidth(), r.Right), std::max(ClientHeight(), r.Bottom));
  DrawBackground(back.Canvas(), ClientRect());
  back.Canvas().Release();
  StretchBits(*old_, 0, 0, old_->Width(), old_->Height(), back, r.Left, r.Top, r.Width(), r.Height());
  if (busy_ && manual_ && !stopping_) RenderFrame();
}

void TCustomSlideShow::Resize() {
  CalcPictureRect();
  if (!screen_.Empty()) Invalidate();
  TCustomControl::Resize();
}

// --- running a transition

void TCustomSlideShow::Execute() {
  if (picture_.Empty() || busy_) return;
  busy_ = true;
  try {
    Prepare();
    if (!manual_ && !stopping_) Animate();
  } catch (...) {
    {
      std::lock_guard guard(lock_);
      old_.reset();
      new_.reset();
    }
    busy_ = false;
    throw;
  }
}

// The work bitmaps have the size the picture is drawn at when the show shrinks it to the page,
// else the picture's own size; the source rectangle stays the picture's.
void TCustomSlideShow::Prepare() {
  const int pw = picture_.Width(), ph = picture_.Height();
  const TSize work = WorkSize(pw, ph);
  const int w = work.cx, h = work.cy;
  auto oldBitmap = std::make_unique<TBitmap>();
  auto newBitmap = std::make_unique<TBitmap>();
  const bool fromBackground = !overDraw_ || screen_.Empty() || sourceRect_.Width() != pw ||
                              sourceRect_.Height() != ph || screen_.Width() != w || screen_.Height() != h;
  oldBitmap->Canvas().Brush().SetColor(Color());
  if (fromBackground)
    oldBitmap->SetSize(w, h);
  else
    oldBitmap->Assign(screen_);
  newBitmap->Canvas().Brush().SetColor(Color());
  DrawNewPicture(*newBitmap, w, h);
  {
    std::lock_guard guard(lock_);
    backgroundAsOld_ = fromBackground;
    old_ = std::move(oldBitmap);
    new_ = std::move(newBitmap);
    screen_.Canvas().Brush().SetColor(Color());
    screen_.SetSize(w, h);
    sourceRect_ = Rect(0, 0, pw, ph);
    // One random pattern per transition for the styles that draw one.
    seed_ = static_cast<std::uint32_t>(NowMs()) * 2654435761u + (run_ + 1) * 40503u;
  }
  CalcPictureRect();
  {
    std::lock_guard guard(lock_);
    CopyBits(screen_, 0, 0, w, h, *old_, 0, 0);
    progress_ = reverse_ ? 100 : 0;
  }
  Invalidate();
  DoStart(*new_, *old_);
}

// Picture's graphic into the new picture bitmap, made W x H, with the picture's change
// notification unhooked: at its own size, or scaled once with a smoothing filter to the size it
// is drawn at (onto pixels left unset where the scaling writes every one of them).
void TCustomSlideShow::DrawNewPicture(TBitmap& Target, int W, int H) {
  auto hook = std::move(picture_.OnChange);
  picture_.OnChange = nullptr;
  try {
    const bool scaled = W != picture_.Width() || H != picture_.Height();
    if (scaled && RenderScaledCovers(*picture_.Graphic()))
      Target.SetSizeForOverwrite(W, H);
    else
      Target.SetSize(W, H);
    if (!scaled)
      Target.Canvas().Draw(0, 0, *picture_.Graphic());
    else
      RenderScaled(*picture_.Graphic(), Target);
  } catch (...) {
    picture_.OnChange = std::move(hook);
    throw;
  }
  picture_.OnChange = std::move(hook);
  Target.Canvas().Release();
}

void TCustomSlideShow::Animate() {
  lastTick_ = timers_->NowMs();
  if (threaded_) {
    StartTimer();
    return;
  }
  while (AdvanceStep() && !manual_ && !stopping_) {
    const std::int64_t start = NowMs();
    do {
      Application->ProcessMessages();
      if (NowMs() - start < delay_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (NowMs() - start < delay_ && busy_);
    if (!busy_) return;  // stopped by a handler
  }
  if (stopping_ || !manual_) Finish();
}

void TCustomSlideShow::StartTimer() {
  if (timerId_ != 0 || HasState(csLoading)) return;
  TTimerCaps caps;
  if (timers_->GetCaps(caps)) {
    if (caps.PeriodMax < delay_) delay_ = static_cast<std::uint16_t>(caps.PeriodMax);
    if (delay_ / 10u < caps.PeriodMin && delay_ < caps.PeriodMin) delay_ = static_cast<std::uint16_t>(caps.PeriodMin);
  }
  // Without known limits the default period is used, so the transition still runs.
  if (delay_ == 0) delay_ = 40;
  const std::uint32_t resolution = std::max<std::uint32_t>(delay_ / 10u, caps.PeriodMin);
  ticking_ = true;
  timerId_ = timers_->Start(delay_, resolution, [this] { TimerProc(); });
  if (timerId_ == 0) ticking_ = false;
}

void TCustomSlideShow::StopTimer() {
  ticking_ = false;
  if (timerId_ == 0) return;
  const std::uint32_t id = timerId_;
  timerId_ = 0;
  timers_->Kill(id);  // waits for a tick that is still drawing
  std::lock_guard guard(lock_);
}

void TCustomSlideShow::TimerProc() {
  if (!ticking_) return;
  if (!AdvanceStep()) {
    ticking_ = false;
    PostMessage(Handle(), WM_SHOW_FINISH, run_, 0);
  }
}

bool TCustomSlideShow::AdvanceStep() {
  // Exact timing measures by the timer service's clock, so the time between steps is the one
  // the ticks were measured by.
  const std::int64_t now = timers_->NowMs();
  int d = step_;
  if (exactTiming_) d = MulDiv(step_, static_cast<int>(now - lastTick_), std::max<int>(delay_, 1));
  lastTick_ = now;
  const int p = progress_;
  int next;
  if (reverse_)
    next = d < p ? p - d : 0;
  else
    next = p < 100 - d ? p + d : 100;
  SetProgress(next);
  return reverse_ ? progress_ != 0 : progress_ != 100;
}

void TCustomSlideShow::SetProgress(int Value) {
  if (Value > 100) Value = 100;
  if (Value < 0) Value = 0;
  if (!busy_ || Value == progress_) return;
  progress_ = Value;
  RenderFrame();
  const bool fromTimer = threaded_ && !manual_;
  if (fromTimer) {
    // Qt paints widgets only on the GUI thread: the frame goes there as a queued repaint, in
    // order before the progress notification, numbered so that only the newest one paints.
    PostMessage(Handle(), WM_SHOW_FRAME, run_, ++framesPosted_);
    PostMessage(Handle(), WM_SHOW_PROGRESS, run_, 0);
  } else {
    Invalidate();
    DoProgress();
  }
}

void TCustomSlideShow::RenderFrame() {
  std::lock_guard guard(lock_);
  if (!old_ || !new_) return;
  const int w = screen_.Width(), h = screen_.Height();
  const int p = progress_;
  if (p > 0 && p < 100 && style_ != 0 && !OnBeforeNewFrame) {
    // Nothing looks at the old picture in the screen before the effect: the effect draws over
    // the old picture itself.
    RunEffectFrom(style_, screen_, *old_, *new_, p, seed_);
    if (OnAfterNewFrame) OnAfterNewFrame(this, *new_, screen_);
    return;
  }
  if (p >= 100 && !OnBeforeNewFrame) {
    // The last frame is the new picture whole: the old one need not be copied under it first.
    CopyBits(screen_, 0, 0, w, h, *new_, 0, 0);
    if (OnAfterNewFrame) OnAfterNewFrame(this, *new_, screen_);
    return;
  }
  CopyBits(screen_, 0, 0, w, h, *old_, 0, 0);
  // The events are called directly here (not through DoBeforeNewFrame and DoAfterNewFrame).
  if (OnBeforeNewFrame) OnBeforeNewFrame(this, *new_, screen_);
  if (p >= 100) {
    CopyBits(screen_, 0, 0, w, h, *new_, 0, 0);
  } else if (p > 0) {
    if (style_ == 0)
      DoCustomDraw(*new_, screen_);
    else
      RunEffect(style_, screen_, *new_, p, seed_);
  }
  if (OnAfterNewFrame) OnAfterNewFrame(this, *new_, screen_);
}

void TCustomSlideShow::Finish() {
  {
    std::lock_guard guard(lock_);
    busy_ = false;
    ++run_;
    old_.reset();
    new_.reset();
  }
  Invalidate();
  if (destroying_) return;
  if (!stopping_) DoComplete();
  DoStop();
}

void TCustomSlideShow::Stop() {
  if (!busy_ || stopping_) return;
  stopping_ = true;
  try {
    StopTimer();
    Finish();
  } catch (...) {
    stopping_ = false;
    throw;
  }
  stopping_ = false;
}

void TCustomSlideShow::Clear() {
  if (busy_ || screen_.Empty()) return;
  {
    std::lock_guard guard(lock_);
    screen_.SetSize(0, 0);
    sourceRect_ = TRect{};
    pictureRect_ = TRect{};
  }
  Invalidate();
}

void TCustomSlideShow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SHOW_FINISH:
      if (busy_ && Message.WParam == run_) {
        StopTimer();
        Finish();
      }
      return;
    case WM_SHOW_PROGRESS:
      if (busy_ && Message.WParam == run_) DoProgress();
      return;
    case WM_SHOW_FRAME:
      // The frame goes onto the screen now rather than behind every other message as a later
      // update; frames that a newer one has already replaced are not painted.
      if (Message.WParam == run_ && static_cast<std::uint32_t>(Message.LParam) == framesPosted_) Repaint();
      return;
    case CM_MOUSEENTER:
      TCustomControl::WndProc(Message);
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      TCustomControl::WndProc(Message);
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    default: TCustomControl::WndProc(Message);
  }
}

// --- events

void TCustomSlideShow::DoChange() {
  if (OnChange) OnChange(this);
}
void TCustomSlideShow::DoProgress() {
  if (OnProgress) OnProgress(this);
}
void TCustomSlideShow::DoCustomDraw(TBitmap& APicture, TBitmap& AScreen) {
  if (OnCustomDraw) OnCustomDraw(this, APicture, AScreen);
}
void TCustomSlideShow::DoBeforeNewFrame(TBitmap& APicture, TBitmap& AScreen) {
  if (OnBeforeNewFrame) OnBeforeNewFrame(this, APicture, AScreen);
}
void TCustomSlideShow::DoAfterNewFrame(TBitmap& APicture, TBitmap& AScreen) {
  if (OnAfterNewFrame) OnAfterNewFrame(this, APicture, AScreen);
}
void TCustomSlideShow::DoComplete() {
  if (OnComplete) OnComplete(this);
}
void TCustomSlideShow::DoStart(TBitmap& APicture, TBitmap& AScreen) {
  if (OnStart) OnStart(this, APicture, AScreen);
}
void TCustomSlideShow::DoStop() {
  if (OnStop) OnStop(this);
}

// --- painting

void TCustomSlideShow::DrawBackground(TCanvas& Canvas, const TRect& R) {
  TGraphic* bg = bgPicture_.Graphic();
  TBackgroundMode mode = bgMode_;
  if (bg == nullptr || bg->Empty()) mode = bmNone;
  // The colour also lies under a stretched picture, which may let it through.
  Canvas.Brush().SetColor(Color());
  Canvas.FillRect(R);
  if (mode == bmNone) return;
  auto hook = std::move(bgPicture_.OnChange);
  bgPicture_.OnChange = nullptr;
  const int bw = bg->Width(), bh = bg->Height();
  switch (mode) {
    case bmStretched: Canvas.StretchDraw(R, *bg); break;
    case bmCentered: Canvas.Draw(R.Left + (R.Width() - bw) / 2, R.Top + (R.Height() - bh) / 2, *bg); break;
    case bmTiled: TileDraw(Canvas, R, *bg); break;
    default: break;
  }
  bgPicture_.OnChange = std::move(hook);
}

void TCustomSlideShow::TileDraw(TCanvas& Canvas, const TRect& R, TGraphic& Graphic) {
  const int gw = Graphic.Width(), gh = Graphic.Height();
  if (gw <= 0 || gh <= 0) return;
  const int state = Canvas.SaveState();
  Canvas.CombineClipRegion(TRegion(R), static_cast<int>(TRegionOp::roAnd));
  const TRect box = Canvas.ClipRegion() != nullptr ? Canvas.ClipRegion()->BoundingRect() : R;
  if (box.IsEmpty()) {
    Canvas.RestoreState(state);
    return;
  }
  // The first tile boundary (counted from R's corner) at or before the clip box.
  const int left = box.Left - (box.Left - R.Left) % gw;
  const int top = box.Top - (box.Top - R.Top) % gh;
  for (int y = top; y < box.Bottom; y += gh)
    for (int x = left; x < box.Right; x += gw) Canvas.StretchDraw(Rect(x, y, x + gw, y + gh), Graphic);
  Canvas.RestoreState(state);
}

void TCustomSlideShow::DrawPicture(TCanvas& Canvas) {
  std::lock_guard guard(lock_);
  if (screen_.Empty()) {
    DrawBackground(Canvas, ClientRect());
    return;
  }
  TRect r = pictureRect_;
  StretchBitsToCanvas(Canvas, r, screen_, Rect(0, 0, screen_.Width(), screen_.Height()));
  if (frameWidth_ != 0) {
    r = Rect(r.Left - frameWidth_, r.Top - frameWidth_, r.Right + frameWidth_, r.Bottom + frameWidth_);
    Canvas.Brush().SetColor(frameColor_);
    for (int i = 0; i < frameWidth_; ++i)
      Canvas.FrameRect(Rect(r.Left + i, r.Top + i, r.Right - i, r.Bottom - i));
  }
  TRegion rest(ClientRect());
  rest.Combine(TRegion(r), TRegionOp::roDiff);
  if (rest.IsEmpty()) return;
  Canvas.SelectClipRegion(&rest);
  DrawBackground(Canvas, ClientRect());
  Canvas.SelectClipRegion(nullptr);
}

void TCustomSlideShow::Paint() { DrawPicture(Canvas()); }
