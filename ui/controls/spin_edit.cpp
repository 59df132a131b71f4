/*
 * Implements an edit field with a pair of arrow buttons that steps an integer, a float, a date or
 * a time. A held arrow repeats by timer; each click passes through the pair to the edit, where
 * Step reads the text, adds an increment and writes it back through the setter for the spin type.
 * The text is the working value: getters parse it on each call, and setters apply the limits
 * before writing. For dates and times the caret decides which part is stepped. While loading,
 * dates and times are only recorded until Loaded writes them.
 */
#include "ui/controls/spin_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/message_beep.h"
#include "platform/gui/qt/theme_parts.h"
#include "platform/kernel/timer.h"
#include "ui/controls/date_texts.h"

namespace {

// The first pause is longer, so a short click does not repeat: with a button held for one second
// the timer clicks at 400 ms and then every 100 ms, seven times in all.
constexpr std::uint32_t kFirstRepeatMs = 400;
constexpr std::uint32_t kRepeatMs = 100;

// The default arrows: 9 x 6, a black triangle on a background whose colour (that of the bottom
// left pixel) is transparent.
TBitmap DefaultArrow(bool Up) {
  TBitmap b(9, 6);
  TCanvas& c = b.Canvas();
  c.Brush().SetColor(clOlive);
  c.FillRect(Rect(0, 0, 9, 6));
  for (int row = 0; row < 4; ++row) {
    // The upward tip is at row 1 and its base at row 4, the downward one reversed. Column 0 and
    // row 5 stay background, which keeps the bottom left pixel free.
    const int y = Up ? 1 + row : 4 - row;
    for (int x = 4 - row; x <= 4 + row; ++x) c.SetPixel(x, y, clBlack);
  }
  b.SetTransparent(true);
  return b;
}

int TextHeightOf(const TFont& Font) {
  TBitmap b(1, 1);
  b.Canvas().Font().Assign(Font);
  return b.Canvas().TextHeight("0");
}

int SystemFontHeight() {
  TFont f;
  return TextHeightOf(f);
}

// 1-based position of the n-th (1 or 2) occurrence of C in Text, 0 when missing.
int NthPos(const std::string& Text, char C, int N) {
  int seen = 0;
  for (std::size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == C && ++seen == N) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

// ---- TQvTimerSpeedButton

TQvTimerSpeedButton::TQvTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

// The timer has no owner, so it is deleted here; it stays null until the first repeating press.
TQvTimerSpeedButton::~TQvTimerSpeedButton() { delete repeatTimer_; }

void TQvTimerSpeedButton::SetButtonDirection(TTimeBtnDirection Value) {
  direction_ = Value;
  Invalidate();
}

void TQvTimerSpeedButton::SetFocusMark(bool Value) {
  if (Value == focusMark_) return;
  focusMark_ = Value;
  Invalidate();
}

void TQvTimerSpeedButton::SetIsWinXP(bool Value) {
  isWinXP_ = Value;
  Invalidate();
}

void TQvTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    if (auto* pair = dynamic_cast<TQsgSpinButton*>(Parent())) pair->ButtonPressed(this);
    if (repeatAllowed_) {
      if (repeatTimer_ == nullptr) {
        repeatTimer_ = new TTimer(nullptr);
        repeatTimer_->SetEnabled(false);
        repeatTimer_->OnTimer = [this](TObject* Sender) { TimerExpired(Sender); };
      }
      repeatTimer_->SetInterval(kFirstRepeatMs);
      repeatTimer_->SetEnabled(true);
    }
  }
  if (Parent() != nullptr) Parent()->Invalidate();
}

void TQvTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (repeatTimer_ != nullptr) repeatTimer_->SetEnabled(false);
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (Parent() != nullptr) Parent()->Invalidate();
}

void TQvTimerSpeedButton::TimerExpired(TObject*) {
  repeatTimer_->SetInterval(kRepeatMs);
  // Without the pressed state a tick does nothing but leaves the timer running, so clicks go on if
  // the button becomes pressed again.
  if (!Pressed()) return;
  try {
    Click();
  } catch (...) {
    // A handler that throws would otherwise be called again at each tick.
    repeatTimer_->SetEnabled(false);
    throw;
  }
}

void TQvTimerSpeedButton::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
    mouseIn_ = Message.Msg == CM_MOUSEENTER;
    Invalidate();
  }
  TSpeedButton::WndProc(Message);
}

void TQvTimerSpeedButton::Paint() {
  auto* pair = dynamic_cast<TQsgSpinButton*>(Parent());
  TCanvas& c = Canvas();
  const TRect r = Rect(0, 0, Width(), Height());
  const bool pressed = Pressed() || Down();
  // Four ways to draw are tried in order: the pair's own colours, the visual theme, a classic
  // scroll arrow for left and right, and last the inherited glyph button. A failed OpenThemeData
  // falls through to the next.
  if (pair != nullptr && pair->ButtonColor != clNone) {
    const TColor fill = pressed ? pair->ButtonColorDown : mouseIn_ ? pair->ButtonColorHot : pair->ButtonColor;
    c.Brush().SetColor(fill == clNone ? pair->ButtonColor : fill);
    c.Pen().SetColor(fill == clNone ? pair->ButtonColor : fill);
    c.Rectangle(r);
    c.Brush().SetColor(clBlack);
    c.Pen().SetColor(clBlack);
    const int L = r.Left, T = r.Top;
    switch (direction_) {
      case tbLeft: c.Polygon({{L + 5, T + 5}, {L + 3, T + 7}, {L + 5, T + 9}}); break;
      case tbRight: c.Polygon({{L + 3, T + 5}, {L + 5, T + 7}, {L + 3, T + 9}}); break;
      case tbUp: c.Polygon({{L + 4, T + 4}, {L + 8, T + 4}, {L + 6, T + 2}}); break;
      case tbDown: c.Polygon({{L + 4, T + 2}, {L + 8, T + 2}, {L + 6, T + 4}}); break;
    }
    return;
  }
  if (isWinXP_ && pair != nullptr) {
    if (HTHEME theme = OpenThemeData(pair->Handle(), u"spin")) {
      const int part = direction_ == tbUp ? 1 : direction_ == tbDown ? 2 : direction_ == tbRight ? 3 : 4;
      const int state = pressed ? 3 : mouseIn_ ? 2 : 1;
      DrawThemeBackground(theme, &c, part, state, &r, nullptr);
      CloseThemeData(theme);
      return;
    }
  }
  if (direction_ == tbLeft || direction_ == tbRight) {
    DrawFrameControl(c, r, DFC_SCROLL,
                     (direction_ == tbLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) | (pressed ? DFCS_PUSHED : 0) |
                         (Flat() ? DFCS_FLAT : 0));
    return;
  }
  TSpeedButton::Paint();
}

// ---- TQsgSpinButton

TQsgSpinButton::TQsgSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
  upButton_ = new TQvTimerSpeedButton(this);
  upButton_->SetParent(this);
  upButton_->SetButtonDirection(tbUp);
  upButton_->SetGlyph(DefaultArrow(true));
  upButton_->OnClick = [this](TObject*) {
    if (OnUpClick) OnUpClick(this);
  };
  downButton_ = new TQvTimerSpeedButton(this);
  downButton_->SetParent(this);
  downButton_->SetButtonDirection(tbDown);
  downButton_->SetGlyph(DefaultArrow(false));
  downButton_->OnClick = [this](TObject*) {
    if (OnDownClick) OnDownClick(this);
  };
  focusedButton_ = upButton_;
  // Comes last because the resize lays out both buttons, which must exist by then.
  SetBounds(0, 0, 15, 25);
}

TQsgSpinButton::~TQsgSpinButton() { SetFocusControl(nullptr); }

TBitmap& TQsgSpinButton::UpGlyph() { return upButton_->Glyph(); }
TBitmap& TQsgSpinButton::DownGlyph() { return downButton_->Glyph(); }

void TQsgSpinButton::SetUpGlyph(const TBitmap* Value) {
  if (Value != nullptr) {
    upButton_->SetGlyph(*Value);
    return;
  }
  upButton_->SetGlyph(DefaultArrow(true));
  upNumGlyphs_ = 1;
  upButton_->Invalidate();
}

void TQsgSpinButton::SetDownGlyph(const TBitmap* Value) {
  if (Value != nullptr) {
    downButton_->SetGlyph(*Value);
    return;
  }
  downButton_->SetGlyph(DefaultArrow(false));
  downNumGlyphs_ = 1;
  downButton_->Invalidate();
}

void TQsgSpinButton::SetFocusControl(TWinControl* Value) {
  if (Value == focusControl_) return;
  // The pair does not own the focus control. Registration follows the pointer, and Notification
  // clears it when the control is destroyed first.
  if (focusControl_ != nullptr) focusControl_->RemoveFreeNotification(this);
  focusControl_ = Value;
  if (focusControl_ != nullptr) focusControl_->FreeNotification(this);
}

void TQsgSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TQsgSpinButton::SetDirection(TSpinDirection Value) {
  if (Value == direction_) return;
  direction_ = Value;
  if (Value == spHorizontal) {
    upButton_->SetButtonDirection(tbRight);
    downButton_->SetButtonDirection(tbLeft);
    SetWidth(20);
  } else {
    upButton_->SetButtonDirection(tbUp);
    downButton_->SetButtonDirection(tbDown);
    SetWidth(15);
  }
  // Needed even after SetWidth, which may bring no resize when the width already fits.
  AdjustButtons();
}

void TQsgSpinButton::SetIsWinXP(bool Value) {
  isWinXP_ = Value;
  upButton_->SetIsWinXP(Value);
  downButton_->SetIsWinXP(Value);
}

void TQsgSpinButton::SetFlat(bool Value) {
  upButton_->SetFlat(Value);
  downButton_->SetFlat(Value);
}

void TQsgSpinButton::SetTransparent(bool Value) {
  transparent_ = Value;
  upButton_->Invalidate();
  downButton_->Invalidate();
}

void TQsgSpinButton::AdjustButtons() {
  // SetWidth below comes back through Resize, and the flag cuts that inner call.
  if (adjusting_ || HasState(csLoading)) return;
  adjusting_ = true;
  const int minWidth = direction_ == spVertical ? 15 : 20;
  if (Width() < minWidth) SetWidth(minWidth);
  const int w = Width(), h = Height();
  if (direction_ == spVertical) {
    const int upHeight = h / 2;
    upButton_->SetBounds(0, 0, w, upHeight);
    // The buttons share one pixel row: at 15 x 25 the up button takes rows 0 to 11 and the down
    // button rows 11 to 24.
    downButton_->SetBounds(0, upHeight - 1, w, h - upHeight + 1);
  } else {
    downButton_->SetBounds(0, 0, w / 2, h);
    upButton_->SetBounds(w / 2 + 1, 0, w / 2, h);
  }
  adjusting_ = false;
}

void TQsgSpinButton::Resize() {
  AdjustButtons();
  TWinControl::Resize();
}

// The mark shows only while the pair has the focus; otherwise the new button is remembered and
// WM_SETFOCUS marks it later. The current button starts as the up button and must not become null,
// as it is used without a test.
void TQsgSpinButton::SetFocusedButton(TQvTimerSpeedButton* Button) {
  if (Button == focusedButton_) return;
  focusedButton_->SetFocusMark(false);
  focusedButton_ = Button;
  if (Focused()) focusedButton_->SetFocusMark(true);
}

void TQsgSpinButton::ButtonPressed(TQvTimerSpeedButton* Button) {
  if (TabStop() && CanFocus()) SetFocusedButton(Button);
  // The focus control comes first, so pressing an arrow beside an edit puts the caret there; the
  // pair takes the focus itself only with its own TabStop set.
  if (focusControl_ != nullptr && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused())
    focusControl_->SetFocus();
  else if (TabStop() && CanFocus() && !Focused())
    SetFocus();
}

void TQsgSpinButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Asks for the arrow keys, which dialog navigation would otherwise take before KeyDown.
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focusedButton_->SetFocusMark(Message.Msg == WM_SETFOCUS);
      break;
    default: break;
  }
  TWinControl::WndProc(Message);
}

void TQsgSpinButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  switch (Key) {
    case VK_SPACE: focusedButton_->Click(); break;
    case VK_UP:
      SetFocusedButton(upButton_);
      upButton_->Click();
      break;
    case VK_DOWN:
      SetFocusedButton(downButton_);
      downButton_->Click();
      break;
    default: break;
  }
}

// ---- TQsgSpinEdit

TQsgSpinEdit::TQsgSpinEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  button_ = new TQsgSpinButton(this);
  button_->SetBounds(0, 0, 15, 17);
  button_->SetParent(this);
  // A press on an arrow thus focuses the edit, which holds the caret that Step reads.
  button_->SetFocusControl(this);
  button_->OnUpClick = [this](TObject* Sender) { UpClick(Sender); };
  button_->OnDownClick = [this](TObject* Sender) { DownClick(Sender); };
  SetText("0");
  LayoutButton();
}

TQsgSpinEdit::~TQsgSpinEdit() {
  // The pair goes with the edit's components; nothing of it may be reached from here on.
  if (button_ != nullptr) {
    button_->OnUpClick = nullptr;
    button_->OnDownClick = nullptr;
    button_->SetFocusControl(nullptr);
  }
  button_ = nullptr;
}

void TQsgSpinEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == button_) button_ = nullptr;
}

int TQsgSpinEdit::LimitInt(int Value) const {
  // Equal limits, such as 0 and 0, mean no limit.
  if (minValue_ == maxValue_) return Value;
  if (Value < minValue_) return minValue_;
  if (Value > maxValue_) return maxValue_;
  return Value;
}

double TQsgSpinEdit::LimitFloat(double Value) const {
  if (minFloatValue_ == maxFloatValue_) return Value;
  if (Value <= minFloatValue_) return minFloatValue_;
  if (Value >= maxFloatValue_) return maxFloatValue_;
  return Value;
}

double TQsgSpinEdit::LimitDate(double Value) const {
  if (minDateValue_ == maxDateValue_) return Value;
  if (Value < minDateValue_) return minDateValue_;
  if (Value > maxDateValue_) return maxDateValue_;
  return Value;
}

int TQsgSpinEdit::Value() const {
  const std::string text = Trim(Text());
  if (text.empty()) return 0;
  int v = 0;
  // Text that is no integer gives the minimum, while empty text gives 0 even when that lies below
  // the minimum.
  return TryStrToInt(text, v) ? v : minValue_;
}

void TQsgSpinEdit::SetValue(int Value) {
  SetText(IntToStr(LimitInt(Value)));
  if (!editorEnabled_) SelectAll();
}

double TQsgSpinEdit::FloatValue() const {
  double v = 0;
  // Text that is no number reads as the float minimum.
  return TryStrToFloat(Trim(Text()), v) ? v : minFloatValue_;
}

void TQsgSpinEdit::SetFloatValue(double Value) {
  const double v = LimitFloat(Value);
  std::string text;
  if (precision_ > 0) {
    // Decimals are capped at 15, and 400 bytes hold even the largest double, about 327 characters
    // with sign and terminator. With precision 2 and a comma as separator, 12.5 becomes 12,50.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", std::min(precision_, 15), v);
    text = buf;
    // At most 15 significant digits: longer numbers go to the general format.
    int digits = 0;
    for (char ch : text)
      if (ch >= '0' && ch <= '9') ++digits;
    // Both tests must hold: 123.4 with 15 decimals has 18 digits but stays fixed, while 1e15 with
    // 2 decimals has 18 and goes general.
    if (digits > 15 + 1 && std::fabs(v) >= 1e15) text = FloatToStr(v);
    else
      for (char& ch : text)
        if (ch == '.') ch = FormatSettings.DecimalSeparator;
  } else {
    text = FloatToStr(v);
  }
  SetText(text);
}

double TQsgSpinEdit::DateValue() const {
  const std::string text = Trim(Text());
  // The constructor's text 0 counts as not yet set, so a fresh date edit starts from the current
  // moment.
  if (text.empty() || text == "0") return NowValue();
  double d = 0;
  return TryTextToDate(text, d) ? d : minDateValue_;
}

void TQsgSpinEdit::SetTextKeepingCaret(const std::string& Text) {
  // Step picks the date or time part by the caret, so repeated clicks stay on one part only if the
  // rewritten text keeps it.
  const int caret = SelStart();
  SetText(Text);
  SetSelStart(caret);
}

void TQsgSpinEdit::SetDateValue(double Value) {
  // While loading the value is only recorded, unlimited, because the limits and the spin type may
  // still follow.
  storedDate_ = Value;
  if (HasState(csLoading)) return;
  storedDate_ = LimitDate(Value);
  SetTextKeepingCaret(FormatDateValue(FormatSettings.ShortDateFormat, storedDate_));
}

double TQsgSpinEdit::TimeValue() const {
  double t = 0;
  return TryTextToTime(Trim(Text()), t) ? t : 0.0;
}

std::string TQsgSpinEdit::TimeText(double Value) const {
  // Keeps the fraction of a day, so 1.25 and -0.75 both show 6 o'clock.
  const double timeOfDay = Value - std::floor(Value);
  return FormatDateValue(showSeconds_ ? FormatSettings.LongTimeFormat : std::string("h:nn"), timeOfDay);
}

void TQsgSpinEdit::SetTimeValue(double Value) {
  storedTime_ = Value;
  if (HasState(csLoading)) return;
  storedTime_ = LimitDate(Value);
  SetTextKeepingCaret(TimeText(storedTime_));
}

void TQsgSpinEdit::SetSpinType(TQsgSpinType Value) {
  // Reads the present text by the new type's rules and writes it back in its format and limits.
  // Text the new type cannot read gives the getter's fallback: letters switched to normal become
  // the minimum value. The this-> below is needed because the parameter hides the Value method.
  spinType_ = Value;
  switch (Value) {
    case sptNormal: SetValue(this->Value()); break;
    case sptFloat: SetFloatValue(FloatValue()); break;
    case sptDate: SetDateValue(DateValue()); break;
    case sptTime: SetTimeValue(TimeValue()); break;
  }
}

void TQsgSpinEdit::SetPrecision(int Value) {
  precision_ = Value;
  if (spinType_ == sptFloat) SetFloatValue(FloatValue());
}

void TQsgSpinEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  // The stored value becomes text first because SetSpinType takes its value from the text;
  // otherwise the constructor's 0 would turn into the current moment.
  if (spinType_ == sptDate) SetText(FormatDateValue(FormatSettings.ShortDateFormat, storedDate_));
  if (spinType_ == sptTime) SetText(TimeText(storedTime_));
  SetSpinType(spinType_);
}

void TQsgSpinEdit::SetDirection(TSpinDirection Value) {
  button_->SetDirection(Value);
  LayoutButton();
}

void TQsgSpinEdit::SetEditAlign(TEditAlign Value) {
  editAlign_ = Value;
  SetAlignment(Value == eaRight ? taRightJustify : Value == eaCenter ? taCenter : taLeftJustify);
}

void TQsgSpinEdit::SetSpinFlat(bool Value) {
  spinFlat_ = Value;
  button_->SetFlat(Value);
}

void TQsgSpinEdit::SetSpinTransparent(bool Value) {
  spinTransparent_ = Value;
  button_->SetTransparent(Value);
  LayoutButton();
}

void TQsgSpinEdit::SetIsWinXP(bool Value) {
  isWinXP_ = Value;
  button_->SetIsWinXP(Value);
}

void TQsgSpinEdit::Step(int Sign, bool Page) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  switch (spinType_) {
    case sptNormal: SetValue(Value() + Sign * increment_); break;
    case sptFloat: SetFloatValue(FloatValue() + Sign * (Page ? incrementFloatPage_ : incrementFloat_)); break;
    case sptDate: {
      const std::string format = AnsiUpperCase(FormatSettings.ShortDateFormat);
      const std::size_t m = format.find('M'), d = format.find('D');
      // The short date format tells whether month or day comes first; the third part is taken as
      // the year.
      monthFirst_ = m != std::string::npos && (d == std::string::npos || m < d);
      const std::string text = Text();
      const int c = SelStart();
      const int p1 = NthPos(text, FormatSettings.DateSeparator, 1);
      const int p2 = NthPos(text, FormatSettings.DateSeparator, 2);
      // Separator positions count from 1 and the caret from 0, so a caret just before a separator
      // still belongs to the part on its left. In 3/15/2024 the separators are at 2 and 5: caret 1
      // is part 0 and caret 3 is part 1.
      const int part = c < p1 ? 0 : c < p2 ? 1 : 2;
      const double date = DateValue();
      enum { Day, Month, Year } what = Year;
      if (part == 0) what = monthFirst_ ? Month : Day;
      if (part == 1) what = monthFirst_ ? Day : Month;
      if (what == Day) {
        SetDateValue(date + Sign);
      } else if (what == Month) {
        SetDateValue(IncMonthValue(date, Sign));
      } else {
        int year = 0, month = 0, day = 0;
        DecodeDate(date, year, month, day);
        year += Sign;
        // 29 February stepped into a year without it becomes 28 February.
        day = std::min(day, DaysInMonth(year, month));
        double moved = 0;
        // A year that cannot be encoded leaves the text alone; the added fraction keeps the time
        // of day.
        if (TryEncodeDate(year, month, day, moved)) SetDateValue(moved + (date - std::floor(date)));
      }
      break;
    }
    case sptTime: {
      const std::string text = Text();
      const int c = SelStart();
      const int p1 = NthPos(text, FormatSettings.TimeSeparator, 1);
      const int p2 = NthPos(text, FormatSettings.TimeSeparator, 2);
      long long seconds = 0;
      if (c < p1) seconds = 3600LL * incrementHours_;
      else if (showSeconds_ && c >= p2) seconds = incrementSeconds_;
      else seconds = 60LL * incrementMinutes_;
      // Steps of a day or more count by their time of day (25 hours step one hour).
      seconds %= 86400;
      // The remainder keeps its sign in C++, so -3600 becomes 82800: stepping up 23 hours shows
      // one hour earlier.
      if (seconds < 0) seconds += 86400;
      const double step = static_cast<double>(seconds) / 86400.0;
      const double now = TimeValue();
      if (Sign > 0) {
        SetTimeValue(now + step);
      } else {
        // Adding a day first keeps the result from going below 0: 0:30 less one hour gives 23:30.
        // Upwards no wrap is done here, as TimeText drops whole days.
        double t = now + 1.0 - step;
        if (t >= 1.0) t -= 1.0;
        SetTimeValue(t);
      }
      break;
    }
  }
}

void TQsgSpinEdit::StepUp(bool Page) { Step(+1, Page); }
void TQsgSpinEdit::StepDown(bool Page) { Step(-1, Page); }
void TQsgSpinEdit::UpClick(TObject*) { StepUp(false); }
void TQsgSpinEdit::DownClick(TObject*) { StepDown(false); }

bool TQsgSpinEdit::IsValidChar(char& Key) {
  if (Key == 8) return editorEnabled_;
  const TFormatSettings& fs = FormatSettings;
  const char ds = fs.DecimalSeparator, ts = fs.ThousandSeparator, dateSep = fs.DateSeparator,
             timeSep = fs.TimeSeparator;
  const auto uk = static_cast<unsigned char>(Key);
  const bool digit = Key >= '0' && Key <= '9';
  bool result = Key == ds || Key == ts || Key == dateSep || Key == timeSep || digit || Key == '-';
  // Control characters except Enter pass this first test; the type rules below can still refuse
  // them.
  if (!result) result = uk < 32 && Key != 13;
  if (Key == timeSep && spinType_ != sptTime) {
    const bool shared = timeSep == ds || timeSep == ts || timeSep == '-' || timeSep == '+';
    if (!shared || spinType_ == sptDate) result = false;
  }
  if (Key == dateSep && spinType_ != sptDate) {
    // A separator foreign to the type may still be needed in another role: with - as the date
    // separator it must stay available as the minus sign of a number.
    const bool shared = dateSep == ds || dateSep == ts || dateSep == '-' || dateSep == '+';
    if (!shared || spinType_ == sptTime) result = false;
  }
  const std::string text = Text();
  const int selStart = SelStart(), selEnd = SelStart() + SelLength();
  // Selected characters are about to be replaced by the typed one, so only those outside the
  // selection count as already present.
  auto outsideSelection = [&](char C) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == C && (static_cast<int>(i) < selStart || static_cast<int>(i) >= selEnd)) return true;
    return false;
  };
  if (Key == '-') {
    if (outsideSelection('-')) result = false;
    if (selStart != 0) result = false;
  }
  if (spinType_ == sptNormal && !(digit || Key == '-')) result = false;
  if (spinType_ == sptFloat && Key != 27 && Key != 13 && Key != 8) {
    if (Key == ts) result = false;
    if (Key == ds && outsideSelection(ds)) result = false;
    const int p = NthPos(text, ds, 1);
    // Refuses further digits once the decimals are full: with precision 2, 1.25 has p = 2 and
    // length 4, so typing behind the separator stops. Before it, or over a selection, typing goes
    // on.
    if (precision_ > 0 && p > 0 && selStart >= p && SelLength() == 0 &&
        static_cast<int>(text.size()) >= p + precision_)
      result = false;
  }
  if (spinType_ == sptTime && Key == timeSep && NthPos(text, timeSep, 2) > 0) result = false;
  if (!editorEnabled_ && result && uk >= 32) result = false;
  return result;
}

void TQsgSpinEdit::KeyPress(char& Key) {
  if (!IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TQsgSpinEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (Key == VK_RETURN && returnIsTab_) {
    Key = 0;
    SelectNextControl(!(Shift & ssShift));
    return;
  }
  // Delete produces no WM_CHAR, so IsValidChar does not see it and it is blocked here.
  if (Key == VK_DELETE && !editorEnabled_) Key = 0;
}

void TQsgSpinEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN: {
      const auto key = static_cast<std::uint16_t>(Message.WParam);
      // Taken before the edit sees them, so these keys step the value instead of moving the caret,
      // and KeyDown is not reached for them.
      if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) {
        if (key == VK_PRIOR) StepUp(true);
        if (key == VK_NEXT) StepDown(true);
        if (key == VK_UP) UpClick(this);
        if (key == VK_DOWN) DownClick(this);
        Message.WParam = 0;
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_CHAR:
      if (Message.WParam == '.' && excelStyle_ && (Message.LParam & KF_KEYPAD_DECIMAL) != 0)
        Message.WParam = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
      break;
    case WM_PASTE:
    case WM_CUT:
      // Clipboard messages bypass KeyPress, so switched-off typing has to be enforced here too.
      if (!editorEnabled_ || ReadOnly()) return;
      break;
    case CM_ENTER:
      // Entering by a mouse click keeps the caret where the click puts it, unless typing is off.
      if (AutoSelect() && (!LeftButtonDown() || !editorEnabled_)) SelectAll();
      break;
    case CM_EXIT:
      TCustomMaskEdit::WndProc(Message);
      RangeCheck();
      return;
    default: break;
  }
  TCustomMaskEdit::WndProc(Message);
}

void TQsgSpinEdit::RangeCheck() {
  switch (spinType_) {
    case sptNormal: {
      const int v = Value();
      // Only a value outside the limits is rewritten, and the setter does the limiting: 250 with
      // limits 0 and 100 becomes 100. In-range text keeps its typed form.
      if (v != LimitInt(v)) SetValue(v);
      break;
    }
    case sptFloat: {
      const double v = FloatValue();
      if (v != LimitFloat(v)) SetFloatValue(v);
      break;
    }
    case sptDate: {
      const double v = DateValue();
      if (v != LimitDate(v)) SetDateValue(v);
      break;
    }
    case sptTime: {
      const double v = TimeValue();
      if (v != LimitDate(v)) SetTimeValue(v);
      break;
    }
  }
}

int TQsgSpinEdit::MinHeight() const {
  const int m = TextHeightOf(Font());
  const int n = SystemFontHeight();
  // Font heights of 16 and 13 with a border give 16 + 3 + 2 + 4 = 25.
  return m + std::min(m, n) / 4 + 2 + (BorderStyle() == bsSingle ? 4 : 0);
}

void TQsgSpinEdit::LayoutButton() {
  if (button_ == nullptr) return;
  const bool border = BorderStyle() == bsSingle;
  const int frame = border ? 2 : 0;  // the edit's frame: the client area starts inside it
  const int d = border ? 5 : 1;
  const int bw = button_->Width();
  // For a 100 x 21 edit with a border and a 15 wide button, the button starts at 82 with height
  // 16, and the format rectangle ends at 81, so text stops short of the arrows.
  button_->SetBounds(Width() - bw - d + frame, frame, bw, Height() - d);
  const int e = border ? 0 : 3;
  const int clientWidth = Width() - 2 * frame;
  SetFormatRect(Rect(e + frame, e + frame, frame + clientWidth - bw - 2 - e, Height() - frame + 1));
}

void TQsgSpinEdit::Resize() {
  if (Height() < MinHeight()) {
    // Raising the height brings another Resize, which does the layout, so this one stops.
    SetHeight(MinHeight());
    return;
  }
  LayoutButton();
  TCustomMaskEdit::Resize();
}
