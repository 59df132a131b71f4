#include "slideshow/slideshow.h"

#include <algorithm>

#include "platform/kernel/application.h"

TCustomSlideShow::TCustomSlideShow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 100, 100);
  SetColor(clWindow);
  picture_.OnChange = [this](TPicture&) {
    if (OnChange) SafeCall([this] { OnChange(this); });
  };
  bgPicture_.OnChange = [this](TPicture&) { Invalidate(); };
}

TCustomSlideShow::~TCustomSlideShow() = default;

void TCustomSlideShow::SetBgMode(TBackgroundMode Value) {
  bgMode_ = Value;
  Invalidate();
}

void TCustomSlideShow::SetCenter(bool Value) {
  center_ = Value;
  CalcPictureRect();
  Invalidate();
}

void TCustomSlideShow::SetProportional(bool Value) {
  proportional_ = Value;
  CalcPictureRect();
  Invalidate();
}

void TCustomSlideShow::SetStretch(bool Value) {
  stretch_ = Value;
  CalcPictureRect();
  Invalidate();
}

void TCustomSlideShow::SetStyle(int Value) { style_ = std::clamp(Value, 0, 176); }

void TCustomSlideShow::SetStep(int Value) {
  if (Value <= 0) Value = 1;
  if (Value > 100) Value = 99;
  step_ = Value;
}

void TCustomSlideShow::SetFrameWidth(int Value) {
  frameWidth_ = std::max(0, Value);
  CalcPictureRect();
  Invalidate();
}

void TCustomSlideShow::SetFrameColor(TColor Value) {
  frameColor_ = Value;
  Invalidate();
}

void TCustomSlideShow::CalcPictureRect() {
  const int cw = ClientWidth() - 2 * frameWidth_, ch = ClientHeight() - 2 * frameWidth_;
  int a = sourceRect_.Width(), b = sourceRect_.Height();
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
  pictureRect_ = Bounds(dx, dy, a, b);
}

void TCustomSlideShow::Resize() {
  CalcPictureRect();
  TCustomControl::Resize();
}

void TCustomSlideShow::Execute() {
  if (picture_.Empty() || busy_) return;
  busy_ = true;
  try {
    const int w = picture_.Width(), h = picture_.Height();
    old_ = std::make_unique<TBitmap>();
    if (screen_.Width() == w && screen_.Height() == h) {
      old_->Assign(screen_);
    } else {
      old_->Canvas().Brush().SetColor(Color());
      old_->SetSize(w, h);
    }
    new_ = std::make_unique<TBitmap>();
    new_->Canvas().Brush().SetColor(Color());
    new_->SetSize(w, h);
    new_->Canvas().Draw(0, 0, *picture_.Graphic());
    screen_.SetSize(w, h);
    sourceRect_ = Rect(0, 0, w, h);
    CalcPictureRect();
    screen_.Assign(*old_);
    progress_ = reverse_ ? 100 : 0;
    Invalidate();
    if (OnStart) OnStart(this, *new_, *old_);
    if (!manual_) SetProgress(reverse_ ? 0 : 100);
  } catch (...) {
    old_.reset();
    new_.reset();
    busy_ = false;
    throw;
  }
}

void TCustomSlideShow::SetProgress(int Value) {
  if (Value > 100) Value = 100;
  if (Value < 0) Value = 0;
  if (!busy_ || Value == progress_) return;
  progress_ = Value;
  RenderFrame();
  Invalidate();
  if (OnProgress) OnProgress(this);
  const bool atEnd = reverse_ ? progress_ == 0 : progress_ == 100;
  if (atEnd && !manual_) Finish();
}

void TCustomSlideShow::RenderFrame() {
  if (!old_ || !new_) return;
  const bool done = reverse_ ? progress_ == 0 : progress_ == 100;
  screen_.Assign(done ? *new_ : *old_);
}

void TCustomSlideShow::Finish() {
  if (!busy_) return;
  old_.reset();
  new_.reset();
  busy_ = false;
  Invalidate();
  if (stopping_) {
    if (OnStop) OnStop(this);
  } else if (OnComplete) {
    OnComplete(this);
  }
}

void TCustomSlideShow::Stop() {
  if (!busy_ || stopping_) return;
  stopping_ = true;
  Finish();
  stopping_ = false;
}

void TCustomSlideShow::Clear() {
  if (busy_ || screen_.Empty()) return;
  screen_.SetSize(0, 0);
  sourceRect_ = TRect{};
  pictureRect_ = TRect{};
  Invalidate();
}

void TCustomSlideShow::DrawBackground(TCanvas& Canvas, const TRect& R) {
  Canvas.Brush().SetColor(Color());
  Canvas.FillRect(R);
  TGraphic* bg = bgPicture_.Graphic();
  if (bg == nullptr || bg->Empty() || bgMode_ == bmNone) return;
  const int bw = bg->Width(), bh = bg->Height();
  switch (bgMode_) {
    case bmStretched: Canvas.StretchDraw(R, *bg); break;
    case bmCentered: Canvas.Draw(R.Left + (R.Width() - bw) / 2, R.Top + (R.Height() - bh) / 2, *bg); break;
    case bmTiled:
      for (int y = R.Top; y < R.Bottom; y += bh)
        for (int x = R.Left; x < R.Right; x += bw) Canvas.Draw(x, y, *bg);
      break;
    default: break;
  }
}

void TCustomSlideShow::Paint() {
  TCanvas& canvas = Canvas();
  DrawBackground(canvas, ClientRect());
  if (!screen_.Empty()) canvas.StretchDraw(pictureRect_, screen_);
  if (frameWidth_ > 0 && !pictureRect_.IsEmpty()) {
    canvas.Brush().SetColor(frameColor_);
    for (int i = 1; i <= frameWidth_; ++i)
      canvas.FrameRect(Rect(pictureRect_.Left - i, pictureRect_.Top - i, pictureRect_.Right + i, pictureRect_.Bottom + i));
  }
}
