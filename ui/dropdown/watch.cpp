// The watch's model: appearance and settings objects, the time, clicks, keys and the two timers.
#include "ui/dropdown/watch.h"

#include <cmath>
#include <numbers>

#include "platform/base/date_values.h"
#include "platform/base/errors.h"
#include "platform/kernel/timer.h"
#include "ui/controls/date_texts.h"
#include "ui/dropdown/version_text.h"

double WatchDegToRad(double Degrees) { return Degrees * std::numbers::pi / 180.0; }

namespace {
// Rounds halves to even, as the watch's arithmetic does.
int RoundEven(double V) { return static_cast<int>(std::nearbyint(V)); }

struct Hms {
  int h = 0, m = 0, s = 0, ms = 0;
};
Hms Split(double Value) {
  Hms t;
  DecodeTime(Value, t.h, t.m, t.s, t.ms);
  return t;
}
// Builds a time of day from its parts and throws EConvertError when they form no valid time. The
// result has no date part.
double Join(int H, int M, int S, int MS) {
  double v = 0;
  if (!TryEncodeTime(H, M, S, MS, v)) throw EConvertError("Invalid time");
  return v;
}
}  // namespace

// --- TWatchAppearance

TWatchAppearance::TWatchAppearance() : picture_(std::make_unique<TPicture>()) {
  hourFont_.SetName("Tahoma");
  hourFont_.SetSize(8);
  ampmFont_.SetName("Tahoma");
  ampmFont_.SetSize(10);
  picture_->OnChange = [this](TPicture&) { Changed(); };
}

// The picture's handler captures this object, so it is detached before the members are destroyed.
TWatchAppearance::~TWatchAppearance() { picture_->OnChange = nullptr; }

void TWatchAppearance::Changed() {
  if (!assigning_ && OnChange) OnChange(this);
}

void TWatchAppearance::SetHourFont(const TFont& V) {
  hourFont_.Assign(V);
  Changed();
}

void TWatchAppearance::SetAMPMFont(const TFont& V) {
  ampmFont_.Assign(V);
  Changed();
}

void TWatchAppearance::SetPicture(const TPicture& V) {
  picture_->Assign(V);
  Changed();
}

// Copies the fields directly, so nothing is reported. Assign and ResetToCreation both rely on it;
// a new field has to be added here or in both of them. The fonts, the picture and the three fields
// Assign sets last are left to the callers.
void TWatchAppearance::SetFields(const TWatchAppearance& S) {
  size_ = S.size_;
  hourPointer_ = S.hourPointer_;
  backgroundColor_ = S.backgroundColor_;
  minutePointerShadow_ = S.minutePointerShadow_;
  backgroundColorTo_ = S.backgroundColorTo_;
  hourPointerShadow_ = S.hourPointerShadow_;
  secondPointer_ = S.secondPointer_;
  borderColor_ = S.borderColor_;
  minutePointer_ = S.minutePointer_;
  ampmFrame_ = S.ampmFrame_;
  shape_ = S.shape_;
  pointerStyle_ = S.pointerStyle_;
  hourPointerSize_ = S.hourPointerSize_;
  secondPointerSize_ = S.secondPointerSize_;
  minutePointerSize_ = S.minutePointerSize_;
  hourColor_ = S.hourColor_;
  minuteColor_ = S.minuteColor_;
  centerPointSize_ = S.centerPointSize_;
  centerPointColor_ = S.centerPointColor_;
  centerPointBorderColor_ = S.centerPointBorderColor_;
  backgroundGradient_ = S.backgroundGradient_;
  hourMarkLength_ = S.hourMarkLength_;
  hourMarkWidth_ = S.hourMarkWidth_;
  minuteMarkLength_ = S.minuteMarkLength_;
  minuteMarkWidth_ = S.minuteMarkWidth_;
  borderWidth_ = S.borderWidth_;
  ampmColor_ = S.ampmColor_;
  ampmBorderColor_ = S.ampmBorderColor_;
}

// Copies every field quietly; only the last three, set through their setters, report.
void TWatchAppearance::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TWatchAppearance*>(Source);
  if (s == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Without the flag the picture's own OnChange would report a change while the copy is half done.
  assigning_ = true;
  SetFields(*s);
  hourFont_.Assign(s->hourFont_);
  ampmFont_.Assign(s->ampmFont_);
  picture_->Assign(*s->picture_);
  assigning_ = false;
  SetCenterPointOuterBorderColor(s->centerPointOuterBorderColor_);
  SetTickMarks(s->tickMarks_);
  SetHourMarkStyle(s->hourMarkStyle_);
}

// Takes the defaults from a newly built object, so that they are written down in one place only.
// The picture stays as it is, the fonts get back their name and size, and OnChange is not raised.
void TWatchAppearance::ResetToCreation() {
  const TWatchAppearance fresh;
  SetFields(fresh);
  centerPointOuterBorderColor_ = fresh.centerPointOuterBorderColor_;
  tickMarks_ = fresh.tickMarks_;
  hourMarkStyle_ = fresh.hourMarkStyle_;
  assigning_ = true;
  hourFont_.SetName(fresh.hourFont_.Name());
  hourFont_.SetSize(fresh.hourFont_.Size());
  ampmFont_.SetName(fresh.ampmFont_.Name());
  ampmFont_.SetSize(fresh.ampmFont_.Size());
  assigning_ = false;
}

// --- TWatchSettings

void TWatchSettings::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TWatchSettings*>(Source);
  if (s == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  second_ = s->second_;
  timeOffset_ = s->timeOffset_;
  SetAuto(s->auto_);
}

void TWatchSettings::SetAuto(bool V) {
  if (auto_ == V) return;
  auto_ = V;
  if (OnChange) OnChange(this);
}

void TWatchSettings::SetSecond(bool V) {
  if (second_ == V) return;
  second_ = V;
  if (OnChange) OnChange(this);
}

void TWatchSettings::SetTimeOffset(int V) {
  if (timeOffset_ == V) return;
  timeOffset_ = V;
  if (OnChange) OnChange(this);
}

// --- TQvWatch

TQvWatch::TQvWatch(TComponent* AOwner)
    : TCustomControl(AOwner),
      appearance_(std::make_unique<TWatchAppearance>()),
      settings_(std::make_unique<TWatchSettings>()) {
  SetBounds(Left(), Top(), 180, 180);
  SetDoubleBuffered(true);
  appearance_->OnChange = [this](TObject*) { Invalidate(); };
  settings_->OnChange = [this](TObject*) { SettingsChanged(); };
  autoTimer_ = new TTimer(this);
  // The timers start switched off and run only while there is work: automatic mode, a moving hand,
  // or a rolling AM/PM box.
  autoTimer_->SetEnabled(false);
  autoTimer_->SetInterval(100);
  autoTimer_->OnTimer = [this](TObject*) { AutoTick(); };
  animationTimer_ = new TTimer(this);
  animationTimer_->SetEnabled(false);
  animationTimer_->SetInterval(1);
  animationTimer_->OnTimer = [this](TObject*) { AnimationTick(); };
  rollTimer_ = new TTimer(this);
  rollTimer_->SetEnabled(false);
  rollTimer_->SetInterval(10);
  rollTimer_->OnTimer = [this](TObject*) { AMPMRollStep(); };
}

TQvWatch::~TQvWatch() {
  // The timers go first, so that no tick can reach a partly destroyed watch; then the handlers
  // that capture this object are cleared.
  delete rollTimer_;
  delete animationTimer_;
  delete autoTimer_;
  appearance_->OnChange = nullptr;
  settings_->OnChange = nullptr;
}

std::uint32_t TQvWatch::GetVersionNr() const { return PackVersion(1, 3, 2, 2); }

std::string TQvWatch::Version() const { return VersionText(GetVersionNr()); }

void TQvWatch::SetShowAMPM(bool V) {
  if (showAMPM_ == V) return;
  showAMPM_ = V;
  Invalidate();
}

void TQvWatch::SetShowNumbers(bool V) {
  if (showNumbers_ == V) return;
  showNumbers_ = V;
  Invalidate();
}

double TQvWatch::DisplayedTime() const {
  // TimeOffset counts minutes and a day is 1.0, so an offset of 90 adds 0.0625. In automatic mode
  // time_ is not what the watch shows.
  if (settings_->Auto()) return NowValue() + settings_->TimeOffset() / 1440.0;
  return time_;
}

bool TQvWatch::Animating() const { return animationTimer_->Enabled(); }

// Raises no OnChange; a caller that has to report the new time does so itself, as KeyDown does.
void TQvWatch::SetTime(double Value) {
  if (Value == time_) return;
  ChangeTimeInternal(Value);
}

// Stores the time, lets the AM flag follow it and redraws the hands.
void TQvWatch::ChangeTimeInternal(double Value) {
  time_ = Value;
  FollowAM(Split(Value).h);
  RedrawHands();
}

// Sets the flag from the hour, 11 giving AM and 12 giving PM. While following_ is set, SetAM does
// not start the roll.
void TQvWatch::FollowAM(int Hour) {
  following_ = true;
  SetAM(Hour < 12);
  following_ = false;
}

void TQvWatch::RedrawHands() { Invalidate(); }

void TQvWatch::Resize() {
  TCustomControl::Resize();
  Invalidate();
}

// --- setting hour and minute

void TQvWatch::SetHour(int Hour) {
  if (Hour == Split(DisplayedTime()).h) return;
  const bool animate =
      animation_ && !HasState(csDesigning) && !HasState(csLoading) && !directSet_;
  // An animated change only notes the target and starts the timer; the time is still the old one
  // on return. AnimationTick then comes back through SetHourDirect, whose flag leads past this
  // branch to the code that stores the hour.
  if (animate) {
    hourTarget_ = static_cast<std::uint8_t>(Hour);
    animatingHour_ = true;
    animationTimer_->SetEnabled(true);
    return;
  }
  const Hms t = Split(DisplayedTime());
  ChangeTimeInternal(Join(Hour, t.m, t.s, t.ms));
  // A step of a running animation reports only on reaching its target.
  if ((Hour == hourTarget_ || !Animating()) && OnChange) OnChange(this);
}

void TQvWatch::SetMinute(int Minute) {
  // Checked here because the animated path only notes the target and would not reach the check in
  // Join until a later tick.
  if (Minute >= 60) throw EConvertError("Invalid time");
  const Hms t = Split(DisplayedTime());
  if (Minute == t.m) return;
  const bool animate =
      animation_ && !HasState(csDesigning) && !HasState(csLoading) && !directSet_;
  if (animate) {
    minuteTarget_ = static_cast<std::uint8_t>(Minute);
    animatingHour_ = false;
    // Remembers where the animation began. By the time its last step sets minute 0, the displayed
    // minute no longer tells that.
    minuteBefore_ = static_cast<std::uint8_t>(t.m);
    animationTimer_->SetEnabled(true);
    return;
  }
  if (!animation_) minuteBefore_ = static_cast<std::uint8_t>(t.m);
  int hour = t.h;
  // Reaching 0 from the second half of the hour counts as going forward, so the hour is carried:
  // 10:58 becomes 11:00 and 23:58 becomes 0:00, while 10:20 goes back to 10:00. Clearing
  // minuteBefore_ keeps the same move from carrying twice.
  if (Minute == 0 && minuteBefore_ > 30) {
    hour = hour == 23 ? 0 : hour + 1;
    minuteBefore_ = 0;
  }
  ChangeTimeInternal(Join(hour, Minute, t.s, t.ms));
  if ((Minute == minuteTarget_ || !Animating()) && OnChange) OnChange(this);
}

// Sets the hour at once, without animation. The flag is cleared on an exception too; left set, it
// would switch off the animation of later changes.
void TQvWatch::SetHourDirect(int Hour) {
  directSet_ = true;
  try {
    SetHour(Hour);
  } catch (...) {
    directSet_ = false;
    throw;
  }
  directSet_ = false;
}

void TQvWatch::SetMinuteDirect(int Minute) {
  directSet_ = true;
  try {
    SetMinute(Minute);
  } catch (...) {
    directSet_ = false;
    throw;
  }
  directSet_ = false;
}

// --- animation

void TQvWatch::AnimationTick() {
  if (!animation_ || HasState(csLoading) || HasState(csDesigning)) return;
  if (animatingHour_)
    AnimateHour();
  else
    AnimateMinute();
}

// A factor of 0 (or below) counts as 1: the step divides by it.
static int Factor(int F) { return F < 1 ? 1 : F; }

void TQvWatch::AnimateHour() {
  const int hour = Split(DisplayedTime()).h;
  if (hour == hourTarget_) {
    animationTimer_->SetEnabled(false);
    SetHourDirect(hourTarget_);
    return;
  }
  // The step is a share of the distance left, so the hand slows down near its target, and at least
  // 1, so it does arrive. From 3 to 21 with a factor of 10, 1.8 rounds to 2 and the next hour is
  // 5.
  const int step = std::max(1, RoundEven(std::abs(hourTarget_ - hour) / double(Factor(animationFactor_))));
  const int next = hour < hourTarget_ ? std::min<int>(hour + step, hourTarget_) : std::max<int>(hour - step, hourTarget_);
  SetHourDirect(next);
  if (next == hourTarget_) animationTimer_->SetEnabled(false);
}

void TQvWatch::AnimateMinute() {
  const int minute = Split(DisplayedTime()).m;
  if (minute == minuteTarget_) {
    animationTimer_->SetEnabled(false);
    SetMinuteDirect(minuteTarget_);
    return;
  }
  // A target of 0 from above 30 is reached forward through 59, not back through the whole hour.
  // From 50 with a factor of 4, 2.5 rounds to 2 and the hand runs 52, 54, 56, 57, 58, 59, 0.
  const bool wrapping = minuteTarget_ == 0 && minute > 30;
  const int f = Factor(animationFactor_);
  const int step = wrapping ? std::max(1, RoundEven((60 - minute) / double(f)))
                            : std::max(1, RoundEven(std::abs(minuteTarget_ - minute) / double(f)));
  int next = 0;
  if (minute < minuteTarget_ || wrapping) {
    next = minute + step;
    if (!wrapping && next > minuteTarget_) next = minuteTarget_;
    if (next > 59) next = 0;
  } else {
    next = std::max<int>(minute - step, minuteTarget_);
  }
  // Stopped before the last step is stored, so that an OnChange handler finds Animating false and
  // an animation it starts keeps running.
  if (next == minuteTarget_) animationTimer_->SetEnabled(false);
  SetMinuteDirect(next);
}

// --- AM and PM

void TQvWatch::SetAM(bool Value) {
  if (am_ == Value) return;
  // Changes the flag alone and leaves time_ as it is. HourAtPoint reads the flag to choose the
  // half of the day for a click.
  am_ = Value;
  if (animation_ && showAMPM_ && appearance_->AMPMColor() != clNone && !following_) StartAMPMRoll(Value);
  Invalidate();
}

// The box rolls its strip one pixel per 10 ms step; nothing waits on the GUI thread.
void TQvWatch::StartAMPMRoll(bool ToAM) {
  const TRect box = AMPMRect();
  rollToAM_ = ToAM;
  // A box 18 pixels high rolls in 16 steps; one of 2 pixels or less gives 0 steps and leaves the
  // timer off.
  rollStep_ = std::max(0, box.Height() - 2);
  rollTimer_->SetEnabled(rollStep_ > 0);
}

void TQvWatch::AMPMRollStep() {
  if (rollStep_ > 0) --rollStep_;
  if (rollStep_ == 0) rollTimer_->SetEnabled(false);
  // The last step is painted too, so that the box ends up at rest.
  Invalidate();
}

// --- automatic mode

void TQvWatch::SettingsChanged() {
  autoTimer_->SetEnabled(settings_->Auto());
  if (settings_->Auto()) {
    SetTime(NowValue());
    // SetTime has set the flag from the clock without the offset, so it is set again from the
    // displayed time: at 11:30 with an offset of 60 the watch shows 12:30, which is PM.
    FollowAM(Split(DisplayedTime()).h);
  }
  Invalidate();
}

void TQvWatch::AutoTick() {
  // time_ is not advanced here, since DisplayedTime reads the clock afresh; the flag has to be
  // renewed so that it turns over at noon and midnight.
  FollowAM(Split(DisplayedTime()).h);
  RedrawHands();
}

// --- geometry

TPoint TQvWatch::FaceCenter() const {
  const int W = ClientWidth(), H = ClientHeight();
  // A positive Size is limited to the client area; otherwise the face is the shorter side less 20.
  // A client area of 180 by 180 gives a face of 160 with its centre at 90, 90.
  int S = appearance_->Size() > 0 ? std::min({appearance_->Size(), W, H}) : std::min(W, H) - 20;
  if (S < 0) S = 0;
  return {(W - S) / 2 + S / 2, (H - S) / 2 + S / 2};
}

int TQvWatch::FaceRadius() const {
  const int W = ClientWidth(), H = ClientHeight();
  // The size rule has to stay the same as in FaceCenter, because ClickAt measures from that centre
  // against this radius.
  int S = appearance_->Size() > 0 ? std::min({appearance_->Size(), W, H}) : std::min(W, H) - 20;
  return std::max(0, S) / 2;
}

int TQvWatch::MinuteAtPoint(int X, int Y) const {
  const TPoint c = FaceCenter();
  int dy = std::abs(c.Y - Y), dx = std::abs(c.X - X);
  // A zero distance becomes 1, which avoids dividing by zero on the vertical line through the
  // centre.
  if (dy == 0) dy = 1;
  if (dx == 0) dx = 1;
  // The angle from the horizontal, in minutes of 6 degrees, runs from 0 to 15; the quadrant then
  // turns it into a minute counted from the top. A point 80 pixels straight above the centre gives
  // 15, then 15 + 45 = 60, which becomes 0 below.
  const int m = RoundEven(std::atan(double(dy) / dx) * 180.0 / std::numbers::pi / 6.0);
  int r = 0;
  if (X >= c.X && Y >= c.Y)
    r = m + 15;
  else if (X <= c.X && Y >= c.Y)
    r = 45 - m;
  else if (X <= c.X && Y <= c.Y)
    r = m + 45;
  else
    r = 15 - m;
  if (r < 0 || r > 59) r = 0;
  if (resolution_ >= 2) {
    // Snaps to the nearest multiple of the resolution: with 15, minute 52 becomes 45, while 53
    // becomes 60 and so 0.
    r = RoundEven(r / double(resolution_)) * resolution_;
    if (r >= 60) r = 0;
  }
  return r;
}

int TQvWatch::HourAtPoint(int X, int Y) const {
  // The minute snapping is switched off for this call, since a coarse resolution would otherwise
  // pull the click to a wrong hour.
  const int saved = resolution_;
  const_cast<TQvWatch*>(this)->resolution_ = 1;
  const int minute = MinuteAtPoint(X, Y);
  const_cast<TQvWatch*>(this)->resolution_ = saved;
  // Minute 17 gives 3, so 3 or 15 by the AM flag; minute 58 gives 12, which stands for 0 in the
  // morning and 12 in the afternoon.
  const int q = RoundEven(minute / 5.0);
  if (q == 0 || q == 12) return am_ ? 0 : 12;
  return am_ ? q : q + 12;
}

// --- mouse and keys

void TQvWatch::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (readOnly_ || settings_->Auto()) return;
  ClickAt(X, Y);
}

// A click beyond the face's edge sets the minute and one within it the hour, except on the visible
// AM/PM box, which moves the time by twelve hours: 9 becomes 21, and 12 becomes 0.
void TQvWatch::ClickAt(int X, int Y) {
  const TPoint c = FaceCenter();
  const double dist = std::hypot(double(X - c.X), double(Y - c.Y));
  if (dist > FaceRadius()) {
    SetMinute(MinuteAtPoint(X, Y));
    return;
  }
  const TRect box = AMPMRect();
  if (showAMPM_ && X >= box.Left && X < box.Right && Y >= box.Top && Y < box.Bottom) {
    const int hour = Split(time_).h;
    const int target = hour < 12 ? hour + 12 : hour - 12;
    // The roll is started here because the hour set below changes the flag through FollowAM, which
    // does not roll the box.
    if (animation_) StartAMPMRoll(!am_);
    // SetHour reports during a running animation only when the hour equals the target, so the
    // target is set first.
    hourTarget_ = static_cast<std::uint8_t>(target);
    SetHourDirect(target);
    return;
  }
  SetHour(HourAtPoint(X, Y));
}

void TQvWatch::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (readOnly_) return;
  const int step = resolution_ < 1 ? 1 : resolution_;
  const double before = time_;
  const double hour = 1.0 / 24, minutes = step / 1440.0;
  const Hms t = Split(time_);
  switch (Key) {
    // Left and Down go back, Right and Up go on: an arrow moves the time the way it points.
    case VK_LEFT:
    case VK_DOWN: SetTime(time_ - ((Shift & ssCtrl) ? hour : minutes)); break;
    case VK_RIGHT:
    case VK_UP: SetTime(time_ + ((Shift & ssCtrl) ? hour : minutes)); break;
    case VK_HOME: SetTime(0); break;
    case VK_END: SetTime(6.0 / 24); break;
    default:
      // A numeric pad digit becomes the hour; the whole days in time_ and the minutes stay. At
      // 15:20 the 7 gives 7:20.
      if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9) SetTime(std::floor(time_) + Join(Key - VK_NUMPAD0, t.m, t.s, t.ms));
      break;
  }
  if (time_ != before && OnChange) OnChange(this);
}

void TQvWatch::PopupKey(std::uint16_t Key) {
  if (settings_->Auto()) return;
  const Hms t = Split(DisplayedTime());
  if (Key == 'A' && t.h > 11) SetHour(t.h - 12);
  if (Key == 'P' && t.h < 12) SetHour(t.h + 12);
  switch (Key) {
    case VK_PRIOR:
      // The wrap between 23 and 0 is set directly, as an animation would run the hand back through
      // the whole day.
      if (t.h == 23) SetHourDirect(0); else SetHour(t.h + 1);
      break;
    case VK_NEXT:
      if (t.h == 0) SetHourDirect(23); else SetHour(t.h - 1);
      break;
    case VK_HOME: SetHourDirect(12); break;
    case VK_LEFT:
      // Left at minute 0 goes to minute 59 of the hour before: 10:00 becomes 9:59 and 0:00 becomes
      // 23:59.
      if (t.m == 0)
        SetTime(Join(t.h == 0 ? 23 : t.h - 1, 59, t.s, 0));
      else
        SetMinute(t.m - 1);
      break;
    // From 59 this passes 0 to SetMinute, which carries the hour, so 10:59 becomes 11:00.
    case VK_RIGHT: SetMinute(t.m == 59 ? 0 : t.m + 1); break;
    // The same carry applies here: 10:40 goes on to 11:00, but 10:20 goes back to 10:00.
    case VK_END: SetMinute(0); break;
    default: break;
  }
}

void TQvWatch::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asks the dialog handling to leave the arrows and other keys to the watch; otherwise they
    // could move the focus before KeyDown sees them.
    Message.Result = TabStop() ? (DLGC_WANTARROWS | DLGC_WANTALLKEYS) : 0;
    return;
  }
  TCustomControl::WndProc(Message);
}

// The hand-point cursor over the AM/PM box.
void TQvWatch::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (HasState(csDesigning)) return;
  const TRect box = AMPMRect();
  // The same bounds as in ClickAt, right and bottom edges excluded, so that the hand cursor shows
  // just where a click switches AM and PM.
  const bool over = showAMPM_ && X >= box.Left && X < box.Right && Y >= box.Top && Y < box.Bottom;
  SetCursor(over ? crHandPoint : crDefault);
}
