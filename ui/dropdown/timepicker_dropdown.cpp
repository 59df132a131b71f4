/*
 * Holds a time of day that can be typed into a masked edit, stepped with the arrow keys or set in
 * the pop-up on a watch and an optional time picker. time_ is the value they share: SetTime writes
 * it out to the text and, while the pop-up is open, to the watch and picker, whereas Change
 * derives it from typed text. internalText_ marks text written by the code itself, which Change
 * must ignore. BeforeDropDown loads the watch from the text with its handler detached, and closing
 * without cancel takes the watch's time back.
 */
#include "ui/dropdown/timepicker_dropdown.h"

#include <cctype>
#include <cmath>

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/gui/datepicker/datepicker.h"
#include "platform/gui/extctrls.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/style_rows.h"
#include "platform/gui/key_state.h"
#include "ui/controls/date_texts.h"

namespace {
char Sep() { return FormatSettings.TimeSeparator; }

std::string Two(int V) { return (V < 10 ? "0" : "") + std::to_string(V); }

// A part of the typed time: empty counts as 0; else its first (and second) character are digits.
bool ReadPart(const std::string& Part, int& Value) {
  if (Part.empty()) {
    Value = 0;
    return true;
  }
  if (!std::isdigit(static_cast<unsigned char>(Part[0]))) return false;
  if (Part.size() > 1 && !std::isdigit(static_cast<unsigned char>(Part[1]))) return false;
  return TryStrToInt(Part, Value);
}
}  // namespace

TQvTimePickerDropDown::TQvTimePickerDropDown(TComponent* AOwner)
    : TQvCustomDropDown(AOwner),
      watchAppearance_(std::make_unique<TWatchAppearance>()),
      watchSettings_(std::make_unique<TWatchSettings>()) {
  SetEditorEnabled(false);
  SetDropDownEnabled(true);
  internalText_ = true;
  SetMask(true);
  SetPlainText(ValueText(0, 0, 0));
  internalText_ = false;
  DropDownHeader().Visible = false;
  DropDownFooter().Visible = false;
  SetComponentStyle(tsCustom);
}

TQvTimePickerDropDown::~TQvTimePickerDropDown() = default;

std::string TQvTimePickerDropDown::ValueText(int Hour, int Minute, int Second) const {
  std::string s = Two(Hour) + Sep() + Two(Minute);
  if (showSeconds_) s += Sep() + Two(Second);
  return s;
}

void TQvTimePickerDropDown::SetMask(bool On) {
  // With ':' as separator the mask is "!90:00:00;1; " or, without seconds, "!90:00;1; ". The 1
  // keeps the separators in the text, where Change and StepPart search for them, and the last
  // field makes a space the blank, which Change reads as 0.
  SetEditMask(!On ? std::string() : showSeconds_ ? std::string("!90") + Sep() + "00" + Sep() + "00;1; "
                                                 : std::string("!90") + Sep() + "00;1; ");
}

void TQvTimePickerDropDown::WriteInternal(const std::string& Text) {
  internalText_ = true;
  SetText(Text);
  internalText_ = false;
}

// --- the value

void TQvTimePickerDropDown::SetTime(double Value) {
  // Also ends the round trip with the watch: time_ is stored before the watch is set, so a change
  // it reports back with the same value stops here.
  if (Value == time_) return;
  // An empty text has had its mask removed by SetText, so the mask must return before a time is
  // written in its shape.
  if (EditorEnabled() && Value != 0 && EditMask().empty()) {
    internalText_ = true;
    SetMask(true);
    internalText_ = false;
  }
  time_ = Value;
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(Value, h, m, s, ms);
  internalText_ = true;
  SetPlainText(ValueText(h, m, s));
  internalText_ = false;
  if (!DroppedDown()) return;
  if (watch_ != nullptr) watch_->SetTime(Value);
  if (showTimePicker_ && popupTimePicker_ != nullptr) popupTimePicker_->SetTime(Value - std::trunc(Value));
}

void TQvTimePickerDropDown::SetText(const std::string& Value) {
  if (internalText_) SetMask(!Value.empty());
  TQvCustomDropDown::SetText(Value);
}

// Rewrites the text in the new shape; the time stays.
void TQvTimePickerDropDown::SetShowSeconds(bool Value) {
  if (showSeconds_ == Value) return;
  showSeconds_ = Value;
  internalText_ = true;
  // The old text is emptied with the mask off, so that it is not held against a mask of the other
  // shape.
  SetMask(false);
  SetPlainText("");
  SetMask(true);
  internalText_ = false;
  const double old = time_;
  // SetTime ignores an equal value, so time_ is moved a day away first: 0.5 becomes 1.5, and
  // setting 0.5 then rewrites the text.
  time_ = old + 1;
  SetTime(old);
}

double TQvTimePickerDropDown::ParsedText(double Fallback) const {
  const std::string text = Trim(Text());
  if (text.empty()) return 0;
  double v = 0;
  return TryTextToTime(text, v) ? v : Fallback;
}

// A text that does not convert keeps the previous time.
void TQvTimePickerDropDown::DoExit() {
  SetTime(ParsedText(time_));
  TQvCustomDropDown::DoExit();
}

void TQvTimePickerDropDown::TextChanged() {
  TQvCustomDropDown::TextChanged();
  Change();
}

// Typed text: hours, minutes and seconds in the current shape, blanks counting as "0".
void TQvTimePickerDropDown::Change() {
  const std::string text = Text();
  if (text.empty() || internalText_) return;
  const std::size_t p1 = text.find(Sep());
  if (p1 == std::string::npos) return;
  const std::string rest = Trim(text.substr(p1 + 1));
  const std::size_t p2 = rest.find(Sep());
  // The number of separators must fit the shape: with seconds shown "12:30" is ignored, and
  // without them "12:30:15" is. The value then stays as it was.
  if ((p2 != std::string::npos) != showSeconds_) return;
  if (showSeconds_ && rest.find(Sep(), p2 + 1) != std::string::npos) return;
  // Blanks become zeros in place, so a half-typed "1 :3 " reads as 10:30 and " 9:05" as 09:05.
  std::string t = text;
  for (char& c : t)
    if (c == ' ') c = '0';
  const std::string after = Trim(t.substr(p1 + 1));
  const std::size_t q = after.find(Sep());
  int h = 0, m = 0, s = 0;
  if (!ReadPart(Trim(t.substr(0, p1)), h) || !ReadPart(Trim(after.substr(0, q)), m)) return;
  if (showSeconds_ && !ReadPart(Trim(after.substr(q + 1)), s)) return;
  double v = 0;
  if (TryEncodeTime(h, m, s, 0, v)) {
    // Stored directly and not through SetTime, which would rewrite the text under the user's
    // typing. The new value has no day part.
    time_ = v;
    const std::string shown = ValueText(h, m, s);
    // " 9:00" is rewritten as "09:00", but " 9:05" is left as typed; the value is taken in both
    // cases.
    if (shown != text && m == 0 && s == 0) WriteInternal(shown);
    return;
  }
  // Out of range: the current time is shown; the value stays.
  int nh = 0, nm = 0, ns = 0, nms = 0;
  DecodeTime(NowValue(), nh, nm, ns, nms);
  WriteInternal(ValueText(nh, nm, ns));
}

// --- stepping

void TQvTimePickerDropDown::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TQvCustomDropDown::KeyDown(Key, Shift);
  if ((Shift & ssAlt) || GetKeyState(VK_MENU) < 0 || (Shift & ssCtrl)) return;
  if (Key == VK_UP || Key == VK_DOWN) StepPart(Key == VK_UP);
}

void TQvTimePickerDropDown::StepPart(bool Up) {
  const std::string text = Text();
  const int c = SelStart();
  const std::size_t first = text.find(Sep());
  if (first == std::string::npos) return;
  const int p1 = static_cast<int>(first) + 1;
  int part = 0;
  if (c >= p1) {
    const std::string rest = text.substr(first + 1);
    const std::size_t second = rest.find(Sep());
    // In "12:30:45" p1 is 3 and the second separator is at 2 in "30:45". A caret at 0 to 2 means
    // hours, at 3 to 5 minutes, and from 6 on seconds, since 6 - 3 reaches 2 + 1.
    part = showSeconds_ && second != std::string::npos && c - p1 >= static_cast<int>(second) + 1 ? 2 : 1;
  }
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(time_, h, m, s, ms);
  const int limit = part == 0 ? 23 : 59;
  int v = part == 0 ? h : part == 1 ? m : s;
  // Up raises the part, Down lowers it; each part wraps round without carrying.
  v = Up ? (v == limit ? 0 : v + 1) : (v == 0 ? limit : v - 1);
  SetPart(part, v);
  SetSel(c, c);
}

void TQvTimePickerDropDown::SetPart(int Part, int Value) {
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(time_, h, m, s, ms);
  const int current = Part == 0 ? h : Part == 1 ? m : s;
  // A part that would not change or is out of range, such as hour 24 or minute 60, is refused
  // without an event.
  if (Value == current || Value < 0 || (Part == 0 && Value > 23) || (Part > 0 && Value >= 60)) return;
  (Part == 0 ? h : Part == 1 ? m : s) = Value;
  // The day part and the milliseconds survive: noon on day 2 is 2.5, and setting the hour to 13
  // gives 2 + 13/24. OnTimeChange follows, so its handler reads the new time.
  SetTime(std::trunc(time_) + EncodeTime(h, m, s, ms));
  if (OnTimeChange) OnTimeChange(this);
}

// --- the pop-up

void TQvTimePickerDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  if (panel_ == nullptr) {
    panel_ = new TPanel(this);
    panel_->SetParent(DropDownForm());
    // The raised outer bevel stays; no inner bevel, no border.
    panel_->SetBevelInner(bvNone);
    panel_->SetBorderWidth(0);
    panel_->SetBounds(0, 0, 180, 180);
  }
  if (watch_ == nullptr) {
    watch_ = new TQvWatch(this);
    watch_->SetParent(panel_);
    watch_->SetTabStop(true);
    watch_->SetAlign(alClient);
  }
  SetControl(panel_);
}

void TQvTimePickerDropDown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  panel_->SetBounds(0, 0, 170, 170);
  DropDownForm()->CancelOnDeactivate = false;
  panel_->SetColor(DropDownColor);
  watch_->SetAppearance(*watchAppearance_);
  watch_->SetSettings(*watchSettings_);
  watch_->SetShowAMPM(showWatchAMPM_);
  watch_->SetShowNumbers(showWatchNumbers_);
  watch_->SetAnimation(animation_);
  watch_->SetAnimationFactor(animationFactor_);
  watch_->SetResolution(resolution_);
  // Detached while the watch is loaded; otherwise WatchChanged would take the loading for a user's
  // choice and write it to time_. This method needs the panel and watch from CreateDropDownForm.
  watch_->OnChange = nullptr;
  if (!watchSettings_->Auto()) watch_->SetTime(time_);
  // A text that does not convert leaves the watch at the value.
  watch_->SetTime(ParsedText(time_));
  watch_->OnChange = [this](TObject*) { WatchChanged(); };
  if (!showTimePicker_) {
    if (popupTimePicker_ != nullptr) popupTimePicker_->SetVisible(false);
    return;
  }
  if (popupTimePicker_ == nullptr) {
    popupTimePicker_ = new TDateTimePicker(this);
    popupTimePicker_->SetParent(panel_);
    popupTimePicker_->SetKind(dtkTime);
  }
  popupTimePicker_->OnChange = nullptr;
  popupTimePicker_->SetAlign(alBottom);
  popupTimePicker_->SetVisible(true);
  const double t = watch_->Time();
  popupTimePicker_->SetTime(t - std::trunc(t));
  popupTimePicker_->BringToFront();
  popupTimePicker_->OnChange = [this](TObject*) { PopupPickerChanged(); };
  // These handlers name the base class on purpose: the overrides here hold back Up, Down, PageUp
  // and PageDown for the watch, and keys typed in the picker must not pass through that filter.
  popupTimePicker_->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) { TQvCustomDropDown::ControlKeyDown(Key, Shift); };
  popupTimePicker_->OnKeyUp = [this](TObject*, std::uint16_t& Key, TShiftState Shift) { TQvCustomDropDown::ControlKeyUp(Key, Shift); };
  popupTimePicker_->OnKeyPress = [this](TObject*, char& Key) { TQvCustomDropDown::ControlKeyPress(Key); };
  popupTimePicker_->SetFormat(showSeconds_ ? "HH:mm:ss" : "HH:mm");
  // The picker sits below the watch, which keeps its 170: a picker 24 high gives a panel of 194
  // and a drop-down height of 195.
  panel_->SetBounds(0, 0, 170, popupTimePicker_->Height() + 170);
  SetDropDownHeight(popupTimePicker_->Height() + 171);
}

void TQvTimePickerDropDown::DoDropDown() {
  TQvCustomDropDown::DoDropDown();
  if (watch_ != nullptr && DroppedDown() && watch_->CanFocus()) watch_->SetFocus();
}

// Esc brings back the text from the opening (and with it the time); any other close keeps the
// watch's time.
void TQvTimePickerDropDown::DoDropUp(bool Cancel) {
  TQvCustomDropDown::DoDropUp(Cancel);
  if (watch_ == nullptr) return;
  if (Cancel)
    watch_->SetTime(time_);
  else
    SetTime(watch_->Time());
}

void TQvTimePickerDropDown::DropDownHidden() {
  TQvCustomDropDown::DropDownHidden();
  if (watch_ != nullptr) SetTime(watch_->Time());
}

void TQvTimePickerDropDown::WatchChanged() {
  if (popupTimePicker_ != nullptr && showTimePicker_) {
    const double t = watch_->Time() - std::trunc(watch_->Time());
    // Times are compared with a tolerance of 1e-9 day, under a tenth of a millisecond. It absorbs
    // the rounding left by cutting off the day part and keeps watch and picker from setting each
    // other in turn.
    if (std::fabs(popupTimePicker_->Time() - t) > 1e-9) {
      popupTimePicker_->SetTime(t);
      if (OnTimeChange) OnTimeChange(this);
    }
  }
  SetTime(watch_->Time());
}

void TQvTimePickerDropDown::PopupPickerChanged() {
  if (watch_ == nullptr || watchSettings_->Auto()) return;
  watch_->SetTime(popupTimePicker_->Time());
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(popupTimePicker_->Time(), h, m, s, ms);
  const std::string shown = ValueText(h, m, s);
  if (shown != Text()) WriteInternal(shown);
}

namespace {
// PageUp, PageDown, Up and Down stay with the watch unless Alt is held.
bool WatchKey(std::uint16_t Key, TShiftState Shift) {
  return (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) && !(Shift & ssAlt);
}
}  // namespace

void TQvTimePickerDropDown::PopupKeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Other keys go to the drop-down first, which may close the pop-up or clear the key; the tests
  // below then keep such a key from the watch.
  if (!WatchKey(Key, Shift)) TQvCustomDropDown::PopupKeyDown(Key, Shift);
  if (DroppedDown() && watch_ != nullptr && Key != 0) watch_->PopupKey(Key);
}

void TQvTimePickerDropDown::PopupKeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (!WatchKey(Key, Shift)) TQvCustomDropDown::PopupKeyUp(Key, Shift);
}

void TQvTimePickerDropDown::PopupKeyPress(char& Key) { TQvCustomDropDown::PopupKeyPress(Key); }

void TQvTimePickerDropDown::ControlKeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!WatchKey(Key, Shift)) TQvCustomDropDown::ControlKeyDown(Key, Shift);
}

void TQvTimePickerDropDown::ControlKeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (!WatchKey(Key, Shift)) TQvCustomDropDown::ControlKeyUp(Key, Shift);
}

void TQvTimePickerDropDown::ControlKeyPress(char& Key) { TQvCustomDropDown::ControlKeyPress(Key); }

void TQvTimePickerDropDown::ValidateEdit() {
  double v = 0;
  // A text that converts is left exactly as typed. Otherwise the current time is shown, and as an
  // internal write it does not reach time_ through Change.
  if (TryTextToTime(Trim(Text()), v)) return;
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(NowValue(), h, m, s, ms);
  WriteInternal(ValueText(h, m, s));
}

// --- looks

namespace {
struct TimeStyleRow {
  DERIRerur style;
  TColor back, ampm, border, center, hourMarks, minuteMarks, hourHand, minuteHand, second, text, control;
};
constexpr TimeStyleRow kTimeStyles[] = {
    {tsOffice2019White, 0xFFFFFF, 0xFFFFFF, 0xC4C6C8, 0xE3BDA3, 0xB0784A, 0x444648, 0xE3BDA3, 0xF2E1D5, 0xFAECE3,
     0x444648, clNone},
    {tsOffice2019Gray, 0xB8BBBE, 0xB8BBBE, 0x666666, 0x666666, 0x86888A, 0x232425, 0x666666, 0x969696, 0x939597,
     0x232425, 0xD4D4D4},
    {tsOffice2019Black, 0x303132, 0x303132, 0xADB0B3, 0x828282, 0xFFFFFF, 0xFFFFFF, 0x828282, 0x686868, 0x444648,
     0xFFFFFF, 0x444444},
};
}  // namespace

void TQvTimePickerDropDown::SetComponentStyle(DERIRerur Style) {
  TQvCustomDropDown::SetComponentStyle(Style);
  if (Style == tsCustom) return;
  SetColor(clWindow);
  Font().SetColor(clWindowText);
  TWatchAppearance& a = *watchAppearance_;
  ApplyWatchComponentStyle(a, Style);
  // The row goes on top of what ApplyWatchComponentStyle has set, so it must come after it. A
  // style without a row keeps that look and the window colours set above.
  if (const TimeStyleRow* r = StyleRowOf(kTimeStyles, Style)) {
    a.SetBackgroundColor(r->back);
    a.SetBackgroundColorTo(r->back);
    a.SetAMPMColor(r->ampm);
    a.SetAMPMBorderColor(r->ampm);
    a.SetBorderColor(r->border);
    a.SetCenterPointColor(r->center);
    a.SetCenterPointBorderColor(r->center);
    a.SetHourColor(r->hourMarks);
    a.SetMinuteColor(r->minuteMarks);
    a.SetHourPointer(r->hourHand);
    a.SetMinutePointer(r->minuteHand);
    a.SetSecondPointer(r->second);
    a.SetHourPointerShadow(clNone);
    a.SetMinutePointerShadow(clNone);
    a.HourFont().SetColor(r->text);
    a.AMPMFont().SetColor(r->text);
    Font().SetColor(r->text);
    // clNone in a row means that the edit keeps clWindow, as with tsOffice2019White.
    if (r->control != clNone) SetColor(r->control);
  }
}
