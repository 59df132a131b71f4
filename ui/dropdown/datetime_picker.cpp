/*
 * Edits a date in the platform control and, for the date-and-time kind, the time in a child picker
 * laid over its right part. Values go in through ApplyValue, which limits the day, writes both
 * pickers and ends in NullDateCheck to choose between the normal and the null formats; GetDateTime
 * joins the two parts again. User edits come back as notices through WndProc and as change events
 * of the child, and changingHalf_ keeps the program's own writes to the child from being taken for
 * edits. The caption label is a sibling on the same parent, so UpdateLabel has to run when font,
 * focus, bounds or parent change.
 */
#include "ui/dropdown/datetime_picker.h"

#include <cmath>

#include "platform/base/date_parse.h"
#include "platform/base/date_values.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/gui/key_state.h"
#include "platform/gui/qt/visual_styles.h"
#include "ui/controls/date_texts.h"
#include "ui/dropdown/tooltip.h"

namespace {
// Cuts toward zero, not down: -1.25 gives -1 here and -0.25 in Frac.
double Int(double V) { return std::trunc(V); }
double Frac(double V) { return V - std::trunc(V); }

// The hour, minute and second of a value as a fraction of a day (milliseconds dropped).
double TimeOf(double V) {
  // 45000.75 gives 0.75, which is 18:00. Dropping the milliseconds lets a time read from one
  // picker and written to the other stay the same to the second.
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(V, h, m, s, ms);
  return EncodeTime(h, m, s, 0);
}
}  // namespace

TQvDateTimePicker::TQvDateTimePicker(TComponent* AOwner) : TCustomDateTimePicker(AOwner) {
  // The qualified call goes past this class's override, which would lay out a time half that does
  // not exist yet.
  TCustomDateTimePicker::SetBorderStyle(bsSingle);
  // The base constructor has switched Ctl3D off and so made the flat frame overlay; switching it
  // on here drops that overlay again.
  SetCtl3D(true);
  labelFont_.SetSize(Font().Size());
  labelFont_.OnChange = [this](TFont&) { UpdateLabel(); };
  // Taken now so that the first notice is compared with the real state of the box and does not
  // count as a click on it.
  lastChecked_ = Checked();
}

TQvDateTimePicker::~TQvDateTimePicker() {
  // Cut first, so that a font change during the teardown cannot reach UpdateLabel.
  labelFont_.OnChange = nullptr;
  // Withdraws the free notification; the tool tip itself belongs to someone else and is not
  // deleted.
  SetToolTip(nullptr);
  // The label and the time half are created with no owner, so they are deleted here by hand.
  if (label_ != nullptr) {
    label_->SetParent(nullptr);
    delete label_;
    label_ = nullptr;
  }
  delete timePicker_;
  timePicker_ = nullptr;
}

// --- value

void TQvDateTimePicker::ApplyValue(double Value) {
  // Taken from the value as passed, before the limits apply: MinDate and MaxDate move the day and
  // leave the time of day alone. With a MaxDate of 45000, the value 45010.75 becomes 45000.75.
  const double time = TimeOf(Value);
  // Has to be noted before MakeTimeHalf fills timePicker_. A half made in this call is laid out
  // further down, once it has its time, because the layout keeps the time it finds in the half and
  // sizes the half by its text.
  const bool made = kind_ == dkDateTime && timePicker_ == nullptr;
  if (kind_ == dkDateTime) MakeTimeHalf();
  double x = Value;
  if (MinDate() != 0 && x < MinDate()) x = MinDate();
  if (MaxDate() != 0 && x > MaxDate()) x = MaxDate();
  TDateTimePicker::SetDateTime(Int(x) + time);
  if (timePicker_ != nullptr) {
    // While the flag is set TimeHalfChanged returns at once, so this write raises no change event
    // and no limit check.
    changingHalf_ = true;
    // The half carries today's date as a mere placeholder; GetDateTime reads the time of day from
    // it and nothing else.
    timePicker_->TDateTimePicker::SetDateTime(Int(NowValue()) + time);
    changingHalf_ = false;
    if (made) LayoutTimeHalf();
  }
  NullDateCheck();
}

// A value set from outside replaces today's date that DoEnter put in for a null date, so the
// pending return to the null date is called off. Internal callers that must keep that state use
// ApplyValue.
void TQvDateTimePicker::SetDateTime(double Value) {
  ApplyValue(Value);
  pendingNull_ = false;
}

// The date of the control with the time of the time half. Computed rather than written into the
// control: a read from a change handler must not reset the field the user is typing in.
double TQvDateTimePicker::GetDateTime() {
  const double value = TDateTimePicker::DateTime();
  if (timePicker_ == nullptr) return value;
  const double date = Int(value), time = TimeOf(timePicker_->DateTime());
  // Before day 0 the fraction counts away from zero: -1.25 is day -1 at 06:00, so the time is
  // subtracted.
  return date >= 0 ? date + time : date - time;
}

// Reads the time through GetDateTime, so with a time half it is the half's time that survives the
// new date.
void TQvDateTimePicker::SetDate(double Value) { SetDateTime(Int(Value) + TimeOf(GetDateTime())); }

double TQvDateTimePicker::GetTime() const {
  if (kind_ == dkDateTime && timePicker_ != nullptr) return timePicker_->Time();
  return TDateTimePicker::Time();
}

// The time half shows the time too: laying it out keeps the half's own time, which would undo
// the new one.
void TQvDateTimePicker::SetTime(double Value) {
  if (Int(TDateTimePicker::Date()) != 0) {
    TDateTimePicker::SetTime(Value);
    if (timePicker_ != nullptr) {
      changingHalf_ = true;
      timePicker_->TDateTimePicker::SetDateTime(Int(NowValue()) + TimeOf(Value));
      changingHalf_ = false;
    }
  }
  LayoutTimeHalf();
}

// --- kind and the time half

void TQvDateTimePicker::SetKind(TQvDateTimeKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  // The platform control knows one kind at a time: for dkDateTime it edits the date and the time
  // half does the rest.
  TDateTimePicker::SetKind(Value == dkTime ? dtkTime : dtkDate);
  if (Value == dkDateTime) {
    // Read before the half is made. Once timePicker_ is set, GetDateTime takes the time from it,
    // and a new half does not hold the old value's time yet.
    const double v = GetDateTime();
    MakeTimeHalf();
    ApplyValue(v);
  }
  // Also the way out of dkDateTime: the layout deletes the half when the kind no longer needs it.
  LayoutTimeHalf();
}

// Does nothing outside dkDateTime or when the half exists, so callers need not check. The half
// starts hidden and at provisional bounds; LayoutTimeHalf gives it its place, format and font and
// shows it. Its events are led to this control, so handlers set on the control also see clicks,
// keys and changes made in the time part.
void TQvDateTimePicker::MakeTimeHalf() {
  if (kind_ != dkDateTime || timePicker_ != nullptr) return;
  auto* half = new TCustomDateTimePicker(nullptr);
  timePicker_ = half;
  half->SetParent(this);
  half->SetName("TimePicker1");
  half->SetBounds(0, 0, 90, 17);
  half->IsTimeHalf = true;
  half->SetCtl3D(false);
  half->SetBorderStyle(bsNone);
  half->SetVisible(false);
  half->SetEnabled(Enabled());
  half->SetKind(dtkTime);
  half->OnChange = [this](TObject*) { TimeHalfChanged(); };
  half->OnClick = [this](TObject*) { DoClick(); };
  half->OnKeyPress = [this](TObject*, char& Key) { TimePickerKeyPress(Key); };
  half->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); };
  half->OnExit = [this](TObject*) { Invalidate(); };
  half->SetAutoTab(AutoTab());
  half->SetAutoTabToNext(AutoTabToNext());
  half->CaptureEndTabs = CaptureEndTabs;
}

// Brings the half in line with the control's colour, font, format, enabled state and size, or
// deletes it when the kind is not dkDateTime. Afterwards timePicker_ may be null, so a caller must
// test it again before using it.
void TQvDateTimePicker::LayoutTimeHalf() {
  TCustomDateTimePicker* half = timePicker_;
  if (half == nullptr) return;
  half->SetParent(this);
  half->SetColor(Color());
  half->SetEnabled(Enabled() && (Checked() || !ShowCheckbox()));
  half->SetVisible(kind_ == dkDateTime);
  changingHalf_ = true;
  // Moves the half to today and keeps its own time, which is why a new time must be in the half
  // before this runs.
  half->TDateTimePicker::SetDateTime(Int(NowValue()) + TimeOf(half->DateTime()));
  changingHalf_ = false;
  half->SetFormat(timeFormat_);
  half->Font().Assign(Font());
  if (!half->Visible()) {
    // The focus goes to the control before the focused half disappears, and the member is cleared
    // before the delete so that code running meanwhile finds no half.
    if (timePicker_->Focused()) SetFocus();
    timePicker_ = nullptr;
    delete half;
    return;
  }
  // 21 pixels at scale 1, 26 at 1.25. It is used twice: as part of the half's own width and as the
  // space left free to its right for the control's drop-down button.
  const int f = static_cast<int>(std::lround(21 * layoutScale_));
  TBitmap scratch(1, 1);
  scratch.Canvas().Font().Assign(Font());
  // Measured on a scratch bitmap with the control's font. At scale 1 a text 50 wide gives w = 50 +
  // 21 + 10 = 81; in a control 200 wide the half starts at 200 - 81 - 21 - 13 = 85 with themes and
  // at 98 without.
  const int t = scratch.Canvas().TextWidth(half->Text());
  const int w = t + f + 10;
  const int W = Width(), H = Height();
  if (IsThemeActive()) half->SetBounds(W - w - f - 13, 1, w, H - 2);
  else half->SetBounds(W - w - f, 2, w, H - 4);
  half->CaptureEndTabs = CaptureEndTabs;
}

// A new resolution (M the new pixels per inch, D the old): the time half's layout scale, the
// label font and the time half's place follow.
void TQvDateTimePicker::ChangeScale(int M, int D) {
  // Going from 96 to 144 sets the scale to 1.5 and turns a label font height of -12 into -18. The
  // scale is absolute, taken from M alone, while the font height is changed relative to D.
  if (M > 1) layoutScale_ = M / 96.0;
  if (D != 0) labelFont_.SetHeight(MulDiv(labelFont_.Height(), M, D));
  UpdateLabel();
  LayoutTimeHalf();
}

void TQvDateTimePicker::Resize() {
  TCustomDateTimePicker::Resize();
  LayoutTimeHalf();
}

// The time half and the label follow the control's enabled state.
void TQvDateTimePicker::EnabledChanged() {
  TCustomDateTimePicker::EnabledChanged();
  if (timePicker_ != nullptr) timePicker_->SetEnabled(Enabled() && (Checked() || !ShowCheckbox()));
  if (label_ != nullptr && !labelAlwaysEnabled_) label_->SetEnabled(Enabled());
}

void TQvDateTimePicker::ParentChanged() {
  TCustomDateTimePicker::ParentChanged();
  // During loading the properties are still incomplete; Loaded does this work at the end.
  if (Parent() == nullptr || HasState(csLoading)) return;
  lastChecked_ = Checked();
  if (kind_ == dkDateTime) ApplyValue(GetDateTime());
  UpdateLabel();
}

void TQvDateTimePicker::Loaded() {
  TCustomDateTimePicker::Loaded();
  // The formats just loaded become the normal ones, to which NullDateCheck returns when the value
  // is not the null date.
  normalDateFormat_ = Format();
  normalTimeFormat_ = timeFormat_;
  if (kind_ == dkDateTime) MakeTimeHalf();
  LayoutTimeHalf();
  if (ShowCheckbox() && !Checked()) SetChecked(false);
  UpdateLabel();
}

// The label follows the control's visibility and, with ParentFont, its font.
void TQvDateTimePicker::VisibleChanged() {
  TCustomDateTimePicker::VisibleChanged();
  if (label_ != nullptr) label_->SetVisible(Visible());
}

void TQvDateTimePicker::FontChanged() {
  TCustomDateTimePicker::FontChanged();
  if (ParentFont()) UpdateLabel();
}

void TQvDateTimePicker::ColorChanged() {
  TCustomDateTimePicker::ColorChanged();
  if (timePicker_ != nullptr) timePicker_->SetColor(Color());
}

// Runs when the user edits the time half. OnChange comes first, then the time is brought inside
// the limits, then OnTimePickerChange sees the limited time. With limits of 0.25 and 0.75 (06:00
// and 18:00), an entry of 0.8 becomes 0.75.
void TQvDateTimePicker::TimeHalfChanged() {
  if (changingHalf_) return;
  DoChange();
  if (timePicker_ != nullptr && minTime_ != maxTime_) {
    const double t = Frac(timePicker_->DateTime());
    // The corrections below would otherwise be able to enter this method again through the half's
    // change event.
    changingHalf_ = true;
    if (t < Frac(minTime_)) timePicker_->SetTime(Frac(minTime_));
    if (Frac(timePicker_->DateTime()) > Frac(maxTime_)) timePicker_->SetTime(Frac(maxTime_));
    changingHalf_ = false;
  }
  if (OnTimePickerChange) OnTimePickerChange(this);
}

void TQvDateTimePicker::ControlChanged() {
  // The user has edited the value, so DoExit must keep it instead of going back to the null date.
  pendingNull_ = false;
  if (kind_ == dkTime && minTime_ != maxTime_) {
    const double t = Frac(TDateTimePicker::DateTime());
    if (t < Frac(minTime_)) SetDateTime(Frac(minTime_));
    if (Frac(TDateTimePicker::DateTime()) > Frac(maxTime_)) SetDateTime(Frac(maxTime_));
  }
}

void TQvDateTimePicker::DoCheckClick() {
  if (OnCheckClick) OnCheckClick(this);
}

void TQvDateTimePicker::DoChange() {
  if (OnChange) OnChange(this);
}

void TQvDateTimePicker::DoClick() {
  if (OnClick) OnClick(this);
}

void TQvDateTimePicker::TimePickerKeyPress(char&) {}

// --- formats and the null date

void TQvDateTimePicker::SetFormat(const std::string& Value) {
  // NullDateCheck sets the null format through this same method; without the test it would
  // overwrite the normal format and there would be nothing to return to.
  if (Value != nullDateFormat_) normalDateFormat_ = Value;
  TDateTimePicker::SetFormat(Value);
}

void TQvDateTimePicker::SetTimeFormat(const std::string& Value) {
  if (Value != nullDateFormat_) normalTimeFormat_ = Value;
  if (timePicker_ != nullptr) timePicker_->SetFormat(Value);
  if (kind_ == dkTime) TDateTimePicker::SetFormat(Value);
  // Stored before the layout, which applies timeFormat_ to the half and measures the text it then
  // shows.
  timeFormat_ = Value;
  LayoutTimeHalf();
}

void TQvDateTimePicker::ApplyFormats(const std::string& DateFormat, const std::string& TimeFormat) {
  // Unchanged formats are skipped, which saves a new layout of the half on each value set.
  if (TDateTimePicker::Format() != DateFormat) SetFormat(DateFormat);
  if (timeFormat_ != TimeFormat) SetTimeFormat(TimeFormat);
}

void TQvDateTimePicker::NullDateCheck() {
  // The whole value is compared, time included: with a null date of 0, the value 0.5 is shown in
  // the normal formats.
  if (!nullDateFormat_.empty() && TDateTimePicker::DateTime() == nullDateDate_)
    ApplyFormats(nullDateFormat_, nullDateFormat_);
  else
    ApplyFormats(normalDateFormat_, normalTimeFormat_);
}

void TQvDateTimePicker::SetNullDateFormat(const std::string& Value) {
  nullDateFormat_ = Value;
  NullDateCheck();
}

void TQvDateTimePicker::SetNullDateDate(double Value) {
  nullDateDate_ = Value;
  NullDateCheck();
}

void TQvDateTimePicker::DoEnter() {
  pendingNull_ = false;
  if (!nullDateFormat_.empty() && GetDateTime() == nullDateDate_) {
    // Today at midnight stands in for the null date while the user edits. ApplyValue is used and
    // the flag set after it, because SetDateTime would clear the flag.
    ApplyValue(Int(NowValue()));
    pendingNull_ = true;
  }
  ApplyFormats(normalDateFormat_, normalTimeFormat_);
  TCustomDateTimePicker::DoEnter();
}

void TQvDateTimePicker::DoExit() {
  // Still set means that no change notice and no SetDateTime came since DoEnter, so the null date
  // is put back before the format is chosen.
  if (pendingNull_) {
    pendingNull_ = false;
    ApplyValue(nullDateDate_);
  }
  NullDateCheck();
  TCustomDateTimePicker::DoExit();
}

void TQvDateTimePicker::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  TCustomDateTimePicker::KeyUp(Key, Shift);
  // Ctrl+Delete sets the value 0, the initial null date, and works only with a null format. Going
  // through SetDateTime clears pendingNull_, so leaving the control does not change the value
  // again.
  if (Key == VK_DELETE && (Shift & ssCtrl) && !nullDateFormat_.empty()) SetDateTime(0);
}

// --- settings passed on to the time half

void TQvDateTimePicker::SetBorderStyle(TBorderStyle Value) {
  TCustomDateTimePicker::SetBorderStyle(Value);
  LayoutTimeHalf();
}

// Passed to an existing half here; one made later copies the setting in MakeTimeHalf.
void TQvDateTimePicker::SetAutoTab(bool Value) {
  TCustomDateTimePicker::SetAutoTab(Value);
  if (timePicker_ != nullptr) timePicker_->SetAutoTab(Value);
}

void TQvDateTimePicker::SetAutoTabToNext(bool Value) {
  TCustomDateTimePicker::SetAutoTabToNext(Value);
  if (timePicker_ != nullptr) timePicker_->SetAutoTabToNext(Value);
}

void TQvDateTimePicker::SetTabStop(bool Value) {
  TCustomDateTimePicker::SetTabStop(Value);
  if (timePicker_ != nullptr) timePicker_->SetTabStop(Value);
}

void TQvDateTimePicker::SetToolTip(TQvToolTip* Value) {
  if (toolTip_ == Value) return;
  // The pointer is not owned. Registering for the free notification lets Notification clear it
  // when the tool tip is destroyed first, and the old registration is withdrawn before the pointer
  // changes.
  if (toolTip_ != nullptr) toolTip_->RemoveFreeNotification(this);
  toolTip_ = Value;
  if (toolTip_ != nullptr) toolTip_->FreeNotification(this);
}

void TQvDateTimePicker::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDateTimePicker::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == toolTip_) toolTip_ = nullptr;
}

// --- auto-tab

void TQvDateTimePicker::SaveBeforeDigit() {
  if (kind_ == dkTime) {
    TCustomDateTimePicker::SaveBeforeDigit();
    return;
  }
  // ShiftFocus compares these parts with the date after the digit to find out which field was
  // typed.
  DecodeDate(GetDateTime(), savedYear_, savedMonth_, savedDay_);
}

namespace {
std::string TwoDigits(int V) { return (V < 10 ? "0" : "") + std::to_string(V); }
}  // namespace

// Runs from the posted message, after the platform picker has taken the digit. A changed day,
// month or year tells which field was edited; the method then goes to the next field, to the time
// half or to the next control.
void TQvDateTimePicker::ShiftFocus() {
  if (kind_ == dkTime) {
    TCustomDateTimePicker::ShiftFocus();
    return;
  }
  int y = 0, m = 0, d = 0;
  DecodeDate(GetDateTime(), y, m, d);
  const bool dayChanged = d != savedDay_, monthChanged = m != savedMonth_, yearChanged = y != savedYear_;
  const std::string format = Format();
  if (!format.empty()) {
    // The last letter of the format names the last field. In dd.MM.yyyy a changed year leads to
    // the time half, while a changed day or month moves one field to the right.
    const char last = format.back();
    const bool lastTyped = (dayChanged && (last == 'D' || last == 'd')) ||
                           (monthChanged && (last == 'M' || last == 'm')) ||
                           (yearChanged && (last == 'Y' || last == 'y'));
    if (lastTyped) {
      if (timePicker_ != nullptr) timePicker_->SetFocus();
    } else if (dayChanged || monthChanged || yearChanged) {
      PostRight();
    }
    return;
  }
  if (dayChanged || monthChanged) {
    PostRight();
  } else if (!yearChanged) {
    // The same digits as the field held: the field is typed in full all the same.
    if (twoDigits_.size() == 2 && (twoDigits_ == TwoDigits(savedDay_) || twoDigits_ == TwoDigits(savedMonth_))) {
      fourDigits_.clear();
      PostRight();
    } else if (fourDigits_.size() == 4 && fourDigits_ == std::to_string(savedYear_) && kind_ == dkDateTime) {
      SelectNextField();
    }
  } else if (kind_ == dkDateTime) {
    if (timePicker_ != nullptr) timePicker_->SetFocus();
  } else {
    SelectNextField();
  }
  // A full buffer is emptied even without a match, so the next digit starts a new group.
  if (twoDigits_.size() >= 2) twoDigits_.clear();
  if (fourDigits_.size() >= 4) fourDigits_.clear();
}

// --- messages

void TQvDateTimePicker::CheckBoxNotice(const TNMDateTimeChange* Change) {
  // GDT_NONE means that the notice carries no date because the box is off. Without a notice the
  // box alone decides.
  if (timePicker_ != nullptr)
    timePicker_->SetEnabled(Enabled() && Checked() && (Change == nullptr || Change->Flags != GDT_NONE));
}

// A value set by the program: with the check box, the time half is usable only while the box is
// checked. (The platform picker sends no change notice for such a value, so no notice is to be
// skipped afterwards.)
// Switching the value off or on by the program: the time half follows the box.
void TQvDateTimePicker::SetChecked(bool Value) {
  TCustomDateTimePicker::SetChecked(Value);
  if (ShowCheckbox() && timePicker_ != nullptr) timePicker_->SetEnabled(Enabled() && Checked());
}

bool TQvDateTimePicker::MsgSetDateTime(double Value) {
  const bool result = TCustomDateTimePicker::MsgSetDateTime(Value);
  // The box is read after the base call, so the half follows the state which that call left
  // behind.
  if (ShowCheckbox() && timePicker_ != nullptr) timePicker_->SetEnabled(Enabled() && Checked());
  return result;
}

void TQvDateTimePicker::WndProc(TMessage& Message) {
  if (Message.Msg != CN_NOTIFY) {
    const bool focusChange = Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS;
    TCustomDateTimePicker::WndProc(Message);
    // After the base has handled the message, so that Focused() is current when UpdateLabel
    // decides on bold.
    if (focusChange) UpdateLabel();
    return;
  }
  const auto* hdr = reinterpret_cast<const TNMHdr*>(Message.LParam);
  // The text notice is answered in its own fields and does not go to the base class.
  if (hdr != nullptr && hdr->code == DTN_USERSTRING) UserStringNotice(*reinterpret_cast<TNMDateTimeString*>(Message.LParam));
  else TCustomDateTimePicker::WndProc(Message);
  if (hdr != nullptr && hdr->code == DTN_DATETIMECHANGE) {
    if (ShowCheckbox()) CheckBoxNotice(reinterpret_cast<const TNMDateTimeChange*>(hdr));
    ControlChanged();
  }
  if (Checked() != lastChecked_) {
    // Stored before the event, so that a notice raised from inside the handler does not report the
    // same change again.
    lastChecked_ = Checked();
    DoCheckClick();
  }
}

// Free text typed with ParseInput: read by the regional settings' parser, then handed to
// OnUserInput, which decides. A text that does not parse is taken by no one unless the handler
// allows it (the parser's 0 would otherwise become the date 30.12.1899).
void TQvDateTimePicker::UserStringNotice(TNMDateTimeString& Notice) {
  double value = 0;
  bool allow = TryStrToDateTime(Notice.UserString, value);
  if (OnUserInput) OnUserInput(this, Notice.UserString, value, allow);
  Notice.Flags = allow ? GDT_VALID : GDT_ERROR;
  Notice.DateTime = value;
}

// --- label

const std::string& TQvDateTimePicker::LabelCaption() const {
  // The method returns a reference, so the empty caption must outlive the call.
  static const std::string empty;
  return label_ != nullptr ? label_->Caption() : empty;
}

// The label comes into being with the first caption; until then the label settings are just
// stored. The click handlers look up the events at the time of the click, so those may be assigned
// later.
void TQvDateTimePicker::MakeLabel() {
  if (label_ != nullptr) return;
  label_ = new TLabel(nullptr);
  label_->SetParent(Parent());
  label_->Font().Assign(labelFont_);
  label_->SetParentFont(ParentFont());
  label_->OnClick = [this](TObject*) {
    if (OnLabelClick) OnLabelClick(this);
  };
  label_->OnDblClick = [this](TObject*) {
    if (OnLabelDblClick) OnLabelDblClick(this);
  };
}

void TQvDateTimePicker::SetLabelCaption(const std::string& Value) {
  MakeLabel();
  label_->SetCaption(Value);
  UpdateLabel();
}

void TQvDateTimePicker::SetLabelFont(const TFont& Value) {
  // With ParentFont the label uses the control's font, and the passed font is ignored.
  if (!ParentFont()) labelFont_.Assign(Value);
  UpdateLabel();
}

void TQvDateTimePicker::SetLabelPosition(TLabelPosition Value) {
  labelPosition_ = Value;
  UpdateLabel();
}

void TQvDateTimePicker::SetLabelMargin(int Value) {
  labelMargin_ = Value;
  UpdateLabel();
}

void TQvDateTimePicker::SetLabelTransparent(bool Value) {
  labelTransparent_ = Value;
  UpdateLabel();
}

void TQvDateTimePicker::SetFocusLabel(bool Value) {
  focusLabel_ = Value;
  UpdateLabel();
}

void TQvDateTimePicker::SetLabelAlwaysEnabled(bool Value) {
  labelAlwaysEnabled_ = Value;
  if (label_ != nullptr && Value) label_->SetEnabled(true);
  Invalidate();
}

// The label's margin and font scale with the screen's resolution, which is 96 pixels per inch
// here: the factor is 1.
double TQvDateTimePicker::LabelScale() const { return 1.0; }

// Applies all label settings anew and can be called at any time; without a label or a parent it
// stops early. The font has to be set before PlaceLabel, which works with the size of the text.
void TQvDateTimePicker::UpdateLabel() {
  if (label_ == nullptr) return;
  if (label_->Parent() != Parent()) label_->SetParent(Parent());
  if (label_->Parent() == nullptr) return;
  label_->SetTransparent(labelTransparent_);
  label_->Font().Assign(ParentFont() ? Font() : labelFont_);
  if (focusLabel_) {
    const TFontStyles s = label_->Font().Style();
    // With FocusLabel the focus alone decides on bold: a bold label font is shown without bold
    // while the control is not focused.
    label_->Font().SetStyle(Focused() ? (s | fsBold) : (s & ~unsigned(fsBold)));
  }
  if (!labelAlwaysEnabled_) label_->SetEnabled(Enabled());
  PlaceLabel();
  label_->Invalidate();
}

// The fifteen places around the control.
void TQvDateTimePicker::PlaceLabel() {
  const int M = static_cast<int>(std::lround(LabelScale() * labelMargin_));
  const int tw = label_->TextSize().cx;
  const int L = Left(), T = Top(), W = Width(), H = Height();
  const int lh = label_->Height(), lw = label_->Width();
  const int c = BorderStyle() == bsSingle ? 2 : 0;
  // Centred places, for a control at 100, 50 sized 120 by 25 with a single border and a label of
  // 40 by 15: Vc = 50 + (25 - 2 - 15) / 2 = 54 and Hc = 100 + (120 - 40) / 2 = 140.
  const int Vc = T + (H - c - lh) / 2, Hc = L + (W - lw) / 2;
  int top = T, left = L - tw - M;
  switch (labelPosition_) {
    case lpLeftTop: top = T; left = L - tw - M; break;
    case lpLeftCenter: top = Vc; left = L - tw - M; break;
    case lpLeftBottom: top = T + H - lh; left = L - tw - M; break;
    case lpTopLeft: top = T - lh - M; left = L; break;
    case lpBottomLeft: top = T + H + M; left = L; break;
    // In these three places the label starts at the margin left of the control's edge and runs to
    // the right from there, rather than ending before the control.
    case lpLeftTopLeft: top = T; left = L - M; break;
    case lpLeftCenterLeft: top = Vc; left = L - M; break;
    case lpLeftBottomLeft: top = T + H - lh; left = L - M; break;
    case lpTopCenter: top = T - lh - M; left = Hc; break;
    case lpBottomCenter: top = T + H + M; left = Hc; break;
    case lpRightTop: top = T; left = L + W + M; break;
    case lpRightCenter: top = Vc; left = L + W + M; break;
    case lpRighBottom: top = T + H - lh; left = L + W + M; break;
    case lpTopRight: top = T - lh - M; left = L + W - lw; break;
    case lpBottomRight: top = T + H + M; left = L + W - lw; break;
  }
  label_->SetBounds(left, top, lw, lh);
  label_->SetVisible(Visible());
}

// An aligned control makes room for its label on the side the label stands.
void TQvDateTimePicker::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (label_ != nullptr) {
    const int M = static_cast<int>(std::lround(LabelScale() * labelMargin_));
    const TAlign a = Align();
    const bool horizontalFill = a == alTop || a == alBottom || a == alClient;
    switch (labelPosition_) {
      case lpLeftTop:
      case lpLeftCenter:
      case lpLeftBottom:
        if (horizontalFill) {
          // With alTop, a margin of 4 and a label 40 wide, left 0 and width 300 become 44 and 256;
          // PlaceLabel then puts a left label at 44 - 40 - 4 = 0, inside the aligned strip.
          ALeft += M + label_->Width();
          AWidth -= M + label_->Width();
        }
        break;
      case lpTopLeft:
      case lpTopCenter:
      case lpTopRight:
        if (a == alTop || a == alLeft || a == alRight || a == alClient) ATop += label_->Height();
        break;
      case lpRightTop:
      case lpRightCenter:
      case lpRighBottom:
        if (horizontalFill) AWidth -= M + label_->Width();
        break;
      default: break;
    }
  }
  TCustomDateTimePicker::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The label is no child of this control and does not move along with it, so it is placed again
  // from the new bounds.
  if (label_ != nullptr && label_->Parent() != nullptr) UpdateLabel();
}
