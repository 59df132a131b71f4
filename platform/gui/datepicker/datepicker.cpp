/*
 * Turns a Qt date-time edit into a windowed picker whose value is a day number with the time of
 * day as its fraction. Values and settings from the program raise settingValue_ while they touch
 * the edit, so that its change signal stays silent. A change by the user reaches Notify, which
 * sends a notice to the parent and then back to the picker, where WndProc runs the event handlers.
 * The calendar and the free-text line are created on first use and end in the same kind of notice.
 * Two converters at the end translate format strings into Qt's notation.
 */
#include "platform/gui/datepicker/datepicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/kernel/application.h"
#include "platform/kernel/qtext.h"

namespace {

// The range of the window system's picker.
const QDate kFirstDate(1601, 1, 1);
const QDate kLastDate(9999, 12, 31);

// UTC has no hour that daylight saving skips or repeats, so the time of day is not shifted on the
// way.
QDateTime ToQDateTime(double Value) {
  int y, m, d, h, n, s, ms;
  DecodeDate(Value, y, m, d);
  DecodeTime(Value, h, n, s, ms);
  return QDateTime(QDate(y, m, d), QTime(h, n, s, ms), Qt::UTC);
}

double FromQDate(const QDate& D) { return EncodeDate(D.year(), D.month(), D.day()); }

// Before day 0 the fraction counts away from zero: day -2 at 06:00 is -2 - 0.25 = -2.25, not
// -1.75. The setters below rebuild values by the same rule.
double FromQDateTime(const QDateTime& V) {
  const double date = FromQDate(V.date());
  const QTime t = V.time();
  const double time = EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
  return date >= 0 ? date + time : date - time;
}

// Truncates toward zero instead of flooring, so -2.25 gives day -2, which fits the rule in
// FromQDateTime.
double DatePart(double Value) { return std::trunc(Value); }

}  // namespace

// The date-time edit of the picker, with the check box in front and the calendar button taken
// over by the picker's own calendar.
class PickerWidget : public QvWidget<QDateTimeEdit> {
public:
  // The box takes no focus, so a click on it leaves the keyboard with the date fields.
  PickerWidget() {
    check_ = new QCheckBox(this);
    check_->setFocusPolicy(Qt::NoFocus);
    check_->hide();
  }
  QLineEdit* Line() const { return lineEdit(); }
  QCheckBox* Check() const { return check_; }
  // Centres the box vertically and moves the text clear of it: a visible box 16 pixels wide gives
  // a left text margin of 18, a hidden one gives 0. It reads the box's visibility, so it has to
  // run after that changes.
  void PlaceCheck() {
    const QSize s = check_->sizeHint();
    check_->setGeometry(3, (height() - s.height()) / 2, s.width(), s.height());
    lineEdit()->setTextMargins(check_->isVisible() ? s.width() + 2 : 0, 0, 0, 0);
  }
  // Asks the style where an editable combo box of this size has its arrow, so that a mouse press
  // can be matched against it.
  QRect ArrowRect() const {
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
  }

protected:
  void keyPressEvent(QKeyEvent* e) override {
    // The edit moves to the next field when a typed number fills one; the platform's picker
    // stays in the field (its users move on themselves).
    const int before = currentSectionIndex();
    const bool digit = e->text().size() == 1 && e->text().at(0).isDigit();
    QDateTimeEdit::keyPressEvent(e);
    // The index was taken before the base class saw the key. Going back selects the field as a
    // whole again.
    if (digit && currentSectionIndex() != before) {
      setCurrentSectionIndex(before);
      setSelectedSection(currentSection());
    }
  }
  void resizeEvent(QResizeEvent* e) override {
    QDateTimeEdit::resizeEvent(e);
    PlaceCheck();
  }
  // A left press on the arrow toggles the picker's own calendar and does not reach QDateTimeEdit,
  // which would open its built-in one. Other presses take the normal path.
  void mousePressEvent(QMouseEvent* e) override {
    auto* picker = dynamic_cast<TDateTimePicker*>(Control());
    if (picker != nullptr && calendarPopup() && e->button() == Qt::LeftButton &&
        ArrowRect().contains(e->position().toPoint())) {
      e->accept();
      SafeCall([picker] {
        if (picker->DroppedDown()) picker->CloseUp();
        else picker->DropDown();
      });
      return;
    }
    QDateTimeEdit::mousePressEvent(e);
  }

private:
  QCheckBox* check_;
};

namespace {

// Tells the picker when its calendar window closed (by a choice, Escape or a click elsewhere).
class PopupWatch : public QObject {
public:
  // Holds the liveness token itself, because the filter belongs to the popup and must not call
  // into a picker whose destruction has begun.
  PopupWatch(TDateTimePicker* Picker, std::function<void()> Hidden)
      : alive_(Picker->LivenessToken()), hidden_(std::move(Hidden)) {}

protected:
  // The filter sits on the popup, the calendar and its child widgets, since Escape goes to
  // whichever has the focus. Hide counts for the top-level window alone, not for a child hidden
  // inside the calendar. Escape merely hides the window; the Hide event that follows does the
  // reporting.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
        *alive_)
      SafeCall(hidden_);
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      if (QWidget* w = qobject_cast<QWidget*>(watched)) w->window()->hide();
      return true;
    }
    return false;
  }

private:
  std::shared_ptr<const bool> alive_;
  std::function<void()> hidden_;
};

// The text line's own keys: Enter reports the text, Esc drops it, and the focus leaving it
// reports it as well.
class TextLineWatch : public QObject {
public:
  TextLineWatch(QObject* Parent, std::function<void(bool Accept)> End) : QObject(Parent), end_(std::move(End)) {}

protected:
  // Losing the focus accepts the text, and the event still goes on to the line edit. Enter and
  // Escape are swallowed, so nothing else acts on them as well.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      SafeCall([this] { end_(true); });
      return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    SafeCall([this, key] { end_(key != Qt::Key_Escape); });
    return true;
  }

private:
  std::function<void(bool)> end_;
};

}  // namespace

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner, new PickerWidget()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 186, 21);
  SetColor(clWindow);
  PickerWidget* e = Picker();
  e->setTimeSpec(Qt::UTC);
  e->setWrapping(true);  // a field steps round within its range, as the platform's picker does
  ++settingValue_;
  // Starts at today's date with the time cut off. The fields of the local clock are taken as they
  // are and stored as UTC, without conversion.
  e->setDateTime(ToQDateTime(std::trunc(FromQDateTime(QDateTime::currentDateTime()))));
  --settingValue_;
  const auto alive = LivenessToken();
  // The signal fires for typing and stepping as well as for setDateTime; settingValue_ tells them
  // apart. The token comes first, because the widget may still signal when the control is already
  // going away.
  QObject::connect(e, &QDateTimeEdit::dateTimeChanged, [this, alive](const QDateTime&) {
    if (*alive && settingValue_ == 0) SafeCall([this] { UserChanged(); });
  });
  // Qt emits clicked for a click but not for setChecked, so ApplyChecked can set the box without
  // coming back here.
  QObject::connect(e->Check(), &QCheckBox::clicked, [this, alive](bool on) {
    if (!*alive) return;
    SafeCall([this, on] {
      SetChecked(on);
      Notify(DTN_DATETIMECHANGE);
    });
  });
  ApplyKind();
  ApplyRange();
}

TDateTimePicker::~TDateTimePicker() {
  droppedDown_ = false;  // closing the calendar now reports nothing
  // The popup has no Qt parent, so the picker owns it and deletes it here.
  if (popup_ != nullptr) {
    popup_->removeEventFilter(popup_->findChild<PopupWatch*>());
    delete popup_;
  }
}

PickerWidget* TDateTimePicker::Picker() const { return static_cast<PickerWidget*>(Widget()); }

QWidget* TDateTimePicker::CalendarWindow() const { return popup_; }

void TDateTimePicker::SetKind(TDateTimeKind Value) {
  if (Value == kind_) return;
  // Closed while the old kind still holds, so the close-up notice goes out before the picker
  // changes.
  if (droppedDown_) CloseUp();
  kind_ = Value;
  ApplyKind();
}

void TDateTimePicker::SetDateMode(TDTDateMode Value) {
  if (Value == dateMode_) return;
  if (droppedDown_) CloseUp();
  dateMode_ = Value;
  ApplyKind();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  dateFormat_ = Value;
  ApplyFormat();
}

void TDateTimePicker::SetFormat(const std::string& Value) {
  format_ = Value;
  ApplyFormat();
}

// The calendar arrow and the up-down buttons exclude each other: a date in combo-box mode has the
// arrow, a time or another date mode has the buttons. The format follows, because its default
// depends on the kind.
void TDateTimePicker::ApplyKind() {
  PickerWidget* e = Picker();
  const bool calendar = kind_ == dtkDate && dateMode_ == dmComboBox;
  e->setCalendarPopup(calendar);
  e->setButtonSymbols(calendar ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
  ApplyFormat();
}

// A format set by the program wins over the kind. With an empty one, a time uses the long time
// format and a date the short or long date format of FormatSettings. The value is read before and
// put back after, since a new display format can alter what the edit holds.
void TDateTimePicker::ApplyFormat() {
  const std::string qt = !format_.empty() ? PickerFormatToQt(format_)
                         : kind_ == dtkTime ? SettingsFormatToQt(FormatSettings.LongTimeFormat)
                         : SettingsFormatToQt(dateFormat_ == dfShort ? FormatSettings.ShortDateFormat
                                                                     : FormatSettings.LongDateFormat);
  const QDateTime keep = Picker()->dateTime();
  ++settingValue_;
  Picker()->setDisplayFormat(ToQString(qt));
  Picker()->setDateTime(keep);
  --settingValue_;
}

// A limit of 0 means none and falls back to the full range. The value is moved before the range is
// set, so the clamping here decides the result: with a minimum of 100, a value of 90.25 becomes
// 100.25, and no notice is sent.
void TDateTimePicker::ApplyRange() {
  const QDate lo = minDate_ != 0 ? ToQDateTime(minDate_).date() : kFirstDate;
  const QDate hi = maxDate_ != 0 ? ToQDateTime(maxDate_).date() : kLastDate;
  // A value outside moves to the nearer bound, its time of day kept.
  QDateTime value = Picker()->dateTime();
  if (value.date() < lo || value.date() > hi) {
    value.setDate(value.date() < lo ? lo : hi);
    ShowValue(FromQDateTime(value));
  }
  ++settingValue_;
  Picker()->setDateRange(lo, hi);
  --settingValue_;
  // The calendar exists after the first drop-down; DropDown calls this method again once it has
  // made one.
  if (popup_ != nullptr)
    if (auto* cal = popup_->findChild<QCalendarWidget*>()) cal->setDateRange(lo, hi);
}

double TDateTimePicker::DateTime() const { return FromQDateTime(Picker()->dateTime()); }

// Throws and changes nothing itself, so callers run it before they touch the value. Limits are
// compared by whole days: a maximum of 45000.5 still admits 45000.9. The last test bounds the
// value even when no limits are set.
void TDateTimePicker::CheckRange(double Value) const {
  if (minDate_ != 0 && DatePart(Value) < DatePart(minDate_))
    throw EDateTimeError(::Format("Date is below the minimum of %s", {FromQString(ToQDateTime(minDate_).date().toString("dd.MM.yyyy"))}));
  if (maxDate_ != 0 && DatePart(Value) > DatePart(maxDate_))
    throw EDateTimeError(::Format("Date exceeds the maximum of %s", {FromQString(ToQDateTime(maxDate_).date().toString("dd.MM.yyyy"))}));
  const QDate d = ToQDateTime(Value).date();
  if (!d.isValid() || d < kFirstDate || d > kLastDate) throw EDateTimeError("Date out of range");
}

void TDateTimePicker::ShowValue(double Value) {
  ++settingValue_;
  Picker()->setDateTime(ToQDateTime(Value));
  --settingValue_;
}

// Shows the value unchecked; SetDateTime and TakeUserString call CheckRange first.
bool TDateTimePicker::MsgSetDateTime(double Value) {
  ShowValue(Value);
  return true;
}

void TDateTimePicker::SetDateTime(double Value) {
  CheckRange(Value);
  MsgSetDateTime(Value);
}

double TDateTimePicker::Date() const { return DatePart(DateTime()); }

// Keeps the time shown now: from 100.25, setting 200.9 gives 200.25 and setting -3 gives -3.25.
// The result still passes the range check and can throw.
void TDateTimePicker::SetDate(double Value) {
  const double time = std::fabs(DateTime() - DatePart(DateTime()));
  const double date = DatePart(Value);
  SetDateTime(date >= 0 ? date + time : date - time);
}

double TDateTimePicker::Time() const { return std::fabs(DateTime() - DatePart(DateTime())); }

// The counterpart of SetDate: the fraction of Value alone counts, so 45000.75 sets 18:00 on the
// day shown.
void TDateTimePicker::SetTime(double Value) {
  const double date = Date();
  const double time = std::fabs(Value - std::trunc(Value));
  SetDateTime(date >= 0 ? date + time : date - time);
}

void TDateTimePicker::SetMinDate(double Value) {
  // Tested before the member changes, so a refused limit leaves the old one in force. Equal days
  // are allowed, and 0 removes the limit.
  if (Value != 0 && maxDate_ != 0 && DatePart(Value) > DatePart(maxDate_))
    throw EDateTimeError("The minimum date lies after the maximum date");
  minDate_ = Value;
  ApplyRange();  // the edit moves a value below the bound up to it
}

void TDateTimePicker::SetMaxDate(double Value) {
  if (Value != 0 && minDate_ != 0 && DatePart(Value) < DatePart(minDate_))
    throw EDateTimeError("The maximum date lies before the minimum date");
  maxDate_ = Value;
  ApplyRange();
}

void TDateTimePicker::SetShowCheckbox(bool Value) {
  showCheckbox_ = Value;
  Picker()->Check()->setVisible(Value);
  Picker()->PlaceCheck();
  // Without the box the picker counts as having a value whatever checked_ says, so the read-only
  // state is worked out again.
  ApplyChecked();
}

// Sends no notice; the code that acts for the user calls Notify afterwards.
void TDateTimePicker::SetChecked(bool Value) {
  checked_ = Value;
  ApplyChecked();
}

// A box that is shown and unchecked makes the edit read-only and gives its text the disabled
// colour. The palette is built from Color and Font, which is why a change of either comes through
// here too.
void TDateTimePicker::ApplyChecked() {
  PickerWidget* e = Picker();
  const bool on = checked_ || !showCheckbox_;
  e->Check()->setChecked(checked_);
  e->setReadOnly(!on);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, ToQColor(Color()));
  pal.setColor(QPalette::Text, on ? ToQColor(Font().Color()) : pal.color(QPalette::Disabled, QPalette::Text));
  e->setPalette(pal);
}

void TDateTimePicker::FontChanged() {
  ApplyChecked();
  TWinControl::FontChanged();
}

void TDateTimePicker::ColorChanged() {
  ApplyChecked();
  TWinControl::ColorChanged();
}

std::string TDateTimePicker::Text() const { return FromQString(Picker()->text()); }

void TDateTimePicker::SelectFirstField() {
  PickerWidget* e = Picker();
  // A format of plain text alone has no field to select.
  if (e->sectionCount() == 0) return;
  e->setCurrentSectionIndex(0);
  e->setSelectedSection(e->currentSection());
}

int TDateTimePicker::SelectedField() const { return Picker()->currentSectionIndex(); }

// ---- free text

void TDateTimePicker::SetParseInput(bool Value) {
  // Switching off drops a text being typed without reporting it.
  if (!Value && EditingText()) EndTextInput(false);
  parseInput_ = Value;
}

bool TDateTimePicker::EditingText() const { return textLine_ != nullptr && textLine_->isVisible(); }

// Returns whether the text line is open, which tells PickerKeyDown if F2 was used. A disabled or
// unchecked picker refuses. The line covers the edit's own one and starts with its text, all
// selected so that typing replaces it.
bool TDateTimePicker::BeginTextInput() {
  if (!parseInput_ || (showCheckbox_ && !checked_) || !Enabled()) return false;
  if (EditingText()) return true;
  PickerWidget* e = Picker();
  if (textLine_ == nullptr) {
    textLine_ = new QLineEdit(e);
    textLine_->setFrame(false);
    const auto alive = LivenessToken();
    // The filter is a child of the text line and is deleted with it.
    textLine_->installEventFilter(new TextLineWatch(textLine_, [this, alive](bool Accept) {
      if (*alive) EndTextInput(Accept);
    }));
  }
  textLine_->setFont(e->font());
  textLine_->setGeometry(e->Line()->geometry());
  textLine_->setText(e->text());
  textLine_->selectAll();
  textLine_->show();
  textLine_->setFocus(Qt::OtherFocusReason);
  return true;
}

// Closes the line first and reports afterwards. Hiding it can raise FocusOut, which calls back
// here with Accept true; endingText_ stops that, or Escape would report the very text it drops.
// Text and focus state are read before the line is hidden.
void TDateTimePicker::EndTextInput(bool Accept) {
  if (!EditingText() || endingText_) return;
  endingText_ = true;
  TNMDateTimeString n;
  n.hdr.hwndFrom = Handle();
  n.hdr.code = DTN_USERSTRING;
  n.UserString = FromQString(textLine_->text());
  n.DateTime = DateTime();
  const bool focused = textLine_->hasFocus();
  textLine_->hide();
  if (focused) Picker()->setFocus(Qt::OtherFocusReason);
  endingText_ = false;
  if (!Accept) return;
  const auto alive = LivenessToken();
  // One structure goes through three steps: the parent gets it, the picker's WndProc writes the
  // answer of OnUserInput into it, and TakeUserString acts on the outcome. A handler may destroy
  // the picker, so the token is asked before each later step.
  if (TWinControl* parent = Parent()) parent->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n.hdr));
  if (*alive) Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&n.hdr));
  if (*alive) TakeUserString(n);
}

// The value the notice's handlers settled on: taken when valid and inside the limits, reported
// as the user's change.
void TDateTimePicker::TakeUserString(const TNMDateTimeString& Notice) {
  // GDT_NONE stands for no value: it clears the box and reports that, or does nothing if the box
  // was clear already.
  if (Notice.Flags == GDT_NONE && showCheckbox_) {
    if (!checked_) return;
    SetChecked(false);
    Notify(DTN_DATETIMECHANGE);
    return;
  }
  // NaN and infinity are dropped before CheckRange would have to turn them into a date.
  if (Notice.Flags != GDT_VALID || !std::isfinite(Notice.DateTime)) return;
  try {
    CheckRange(Notice.DateTime);
  } catch (const EDateTimeError&) {
    return;  // a typed value outside the limits is not taken; the shown value stays
  }
  if (Notice.DateTime == DateTime()) return;
  // Setting the value is silent, so the change is reported by hand, once.
  MsgSetDateTime(Notice.DateTime);
  UserChanged();
}

// Flags says whether the value counts: GDT_NONE when the box is shown and unchecked, although
// DateTime still carries the value on display. The structure lives on the stack, so a receiver
// must not keep its address after the call.
void TDateTimePicker::Notify(int Code) {
  TNMDateTimeChange n;
  n.hdr.hwndFrom = Handle();
  n.hdr.code = Code;
  n.Flags = checked_ || !showCheckbox_ ? GDT_VALID : GDT_NONE;
  n.DateTime = DateTime();
  const auto alive = LivenessToken();
  if (TWinControl* parent = Parent()) parent->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n.hdr));
  if (*alive) Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&n.hdr));
}

void TDateTimePicker::WndProc(TMessage& Message) {
  // The base class runs the key handlers first, and a key they set to 0 ends here. Otherwise
  // PickerKeyDown gets it: an F4 that toggles the calendar comes back as WParam 0 with Result 1,
  // while a key it leaves alone keeps its code with Result 0.
  if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) {
    TWinControl::WndProc(Message);
    auto key = static_cast<std::uint16_t>(Message.WParam);
    if (key == 0) return;
    PickerKeyDown(key, KeyDataToShiftState(Message.LParam));
    Message.WParam = key;
    Message.Result = key == 0 ? 1 : 0;
    return;
  }
  if (Message.Msg != CN_NOTIFY) {
    TWinControl::WndProc(Message);
    return;
  }
  // The picker's own notices end here and are not passed to the base class.
  Message.Result = 0;
  const auto* hdr = reinterpret_cast<const TNMHdr*>(Message.LParam);
  if (hdr == nullptr) return;
  switch (hdr->code) {
    case DTN_DATETIMECHANGE:
      if (OnChange) OnChange(this);
      break;
    case DTN_DROPDOWN:
      if (OnDropDown) OnDropDown(this);
      break;
    case DTN_CLOSEUP:
      if (OnCloseUp) OnCloseUp(this);
      break;
    case DTN_USERSTRING: {
      // Only a handler reads the text; without one the value stays.
      auto* n = reinterpret_cast<TNMDateTimeString*>(Message.LParam);
      if (!OnUserInput) break;
      // The handler starts from the current value and may change or refuse it. Both answers go
      // back into the sender's structure, where EndTextInput finds them.
      double value = n->DateTime;
      bool allow = true;
      OnUserInput(this, n->UserString, value, allow);
      n->DateTime = value;
      n->Flags = allow ? GDT_VALID : GDT_ERROR;
      break;
    }
    default:
      break;
  }
}

void TDateTimePicker::UserChanged() { Notify(DTN_DATETIMECHANGE); }

void TDateTimePicker::DropDown() {
  // An open calendar is left as it is, so a second call sends no second notice.
  if (droppedDown_ || kind_ != dtkDate || dateMode_ != dmComboBox || !Enabled()) return;
  if (popup_ == nullptr) {
    // A window of type Popup is closed by Qt on a click elsewhere. It is merely hidden then and
    // serves again at the next opening.
    popup_ = new QWidget(nullptr, Qt::Popup);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* cal = new QCalendarWidget(popup_);
    layout->addWidget(cal);
    auto* watch = new PopupWatch(this, [this] { PopupHidden(); });
    watch->setParent(popup_);
    popup_->installEventFilter(watch);
    cal->installEventFilter(watch);
    for (QWidget* child : cal->findChildren<QWidget*>()) child->installEventFilter(watch);
    const auto alive = LivenessToken();
    auto choose = [this, alive](QDate d) {
      if (*alive) SafeCall([this, d] { ChooseCalendarDate(d.year(), d.month(), d.day()); });
    };
    // One choice may raise both signals. The second normally finds the same value and a closed
    // calendar, so it changes and reports nothing.
    QObject::connect(cal, &QCalendarWidget::clicked, choose);
    QObject::connect(cal, &QCalendarWidget::activated, choose);
    ApplyRange();
  }
  auto* cal = popup_->findChild<QCalendarWidget*>();
  // Set at each opening, as the value may have changed since the last one.
  cal->setSelectedDate(Picker()->date());
  popup_->adjustSize();
  popup_->move(Widget()->mapToGlobal(QPoint(0, Height())));
  popup_->show();
  cal->setFocus(Qt::PopupFocusReason);
  // Set before the notice, so a handler that asks finds the calendar open and can close it.
  droppedDown_ = true;
  Notify(DTN_DROPDOWN);
}

void TDateTimePicker::CloseUp() {
  if (droppedDown_ && popup_ != nullptr) popup_->hide();  // PopupHidden reports it
}

// The flag is cleared before the notice, so one opening gives one close-up notice, and a handler
// can open the calendar again.
void TDateTimePicker::PopupHidden() {
  if (!droppedDown_) return;
  droppedDown_ = false;
  Notify(DTN_CLOSEUP);
}

// Joins the chosen day with the time shown: 100.25 and day 107 give 107.25. A change is reported
// before the calendar closes, so its notice comes ahead of the close-up notice.
void TDateTimePicker::ChooseCalendarDate(int Year, int Month, int Day) {
  double date = 0;
  if (TryEncodeDate(Year, Month, Day, date)) {
    const bool wasChecked = checked_ || !showCheckbox_;
    const double old = DateTime();
    const double time = std::fabs(old - DatePart(old));
    const double value = date >= 0 ? date + time : date - time;
    bool inRange = true;
    try {
      CheckRange(value);
    } catch (const EDateTimeError&) {
      inRange = false;
    }
    // Choosing the day already shown reports nothing if the picker had a value; on an unchecked
    // one it sets the box and is reported. A day outside the limits changes nothing.
    if (inRange && (value != old || !wasChecked)) {
      ShowValue(value);
      if (showCheckbox_) SetChecked(true);
      Notify(DTN_DATETIMECHANGE);
    }
  }
  CloseUp();
}

// The picker's own keys act after every key handler had the key, as the window system's picker
// does: a handler that calls another picker's KeyDown (a relay) does not move that picker's
// fields.
void TDateTimePicker::PickerKeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Setting Key to 0 marks it as used. While the text line is open, the picker takes no keys for
  // itself.
  if (Key == 0 || EditingText()) return;
  // F2 is used up if the text line opens; otherwise it passes on unchanged.
  if (Key == VK_F2 && !(Shift & (ssAlt | ssCtrl | ssShift)) && BeginTextInput()) {
    Key = 0;
    return;
  }
  const bool alt = (Shift & ssAlt) != 0;
  // F4 works with or without Shift, but Alt+F4 is left alone, since by convention it closes the
  // window.
  if ((Key == VK_F4 && !(Shift & (ssAlt | ssCtrl))) || (alt && (Key == VK_DOWN || Key == VK_UP))) {
    if (droppedDown_) CloseUp();
    else DropDown();
    Key = 0;
    return;
  }
  if (Shift & (ssAlt | ssCtrl)) return;
  PickerWidget* e = Picker();
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT: {
      if (Shift & ssShift) return;
      const int count = e->sectionCount();
      // With three fields, Right in the last one gives 3, clamped back to 2. Without fields the
      // upper bound is held at 0, since clamp needs a range that is not reversed.
      const int index = std::clamp(e->currentSectionIndex() + (Key == VK_RIGHT ? 1 : -1), 0, std::max(0, count - 1));
      Key = 0;
      // At the first or last field the move does nothing (what is typed there so far stays).
      if (index == e->currentSectionIndex()) return;
      e->setCurrentSectionIndex(index);
      e->setSelectedSection(e->currentSection());
      return;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      // Without a value the fields take no keys.
      if (showCheckbox_ && !checked_) Key = 0;
      return;
    default:
      return;
  }
}

// Key handlers get the character first and can consume it. With the box shown, a space toggles it
// and counts as a change by the user.
void TDateTimePicker::KeyPress(char& Key) {
  TWinControl::KeyPress(Key);
  if (Key == '\0' || !showCheckbox_ || EditingText()) return;
  if (Key == ' ') {
    SetChecked(!checked_);
    Notify(DTN_DATETIMECHANGE);
    Key = '\0';
    return;
  }
  // The cast keeps characters from 0x80 up from comparing as negative. Control characters below
  // 0x20 still pass on an unchecked picker.
  if (!checked_ && static_cast<unsigned char>(Key) >= 0x20) Key = '\0';
}

// ---- formats

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Text that the edit must show as it stands, quoted for it.
void AppendLiteral(std::string& out, const std::string& text) {
  // Qt reads certain letters as field codes, so text with a letter or a quote is put in quotes
  // with inner quotes doubled: o'clock becomes 'o''clock', while a point or a space is copied as
  // it is.
  if (text.empty()) return;
  bool needsQuotes = false;
  for (char c : text)
    if (IsAsciiLetter(c) || c == '\'') needsQuotes = true;
  if (!needsQuotes) {
    out += text;
    return;
  }
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += "''";
    else out += c;
  }
  out += '\'';
}

// Gives at least 1 for an index inside the string, so a caller that advances by it makes progress.
std::size_t RunLength(const std::string& s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && s[j] == s[i]) ++j;
  return j - i;
}

}  // namespace

// Plain text gathers in literal and is flushed in front of the next field, so adjoining pieces are
// quoted as one. Traced: dd'.'MM'.'yyy gives dd, a point, MM, a point, and three y widened to
// yyyy, together dd.MM.yyyy.
std::string PickerFormatToQt(const std::string& Format) {
  std::string out;
  std::string literal;
  const bool twelveHours = Format.find('t') != std::string::npos;
  for (std::size_t i = 0; i < Format.size();) {
    const char c = Format[i];
    if (c == '\'') {
      // Quoted text; a doubled quote is a quote, inside the text or on its own.
      std::size_t j = i + 1;
      if (j < Format.size() && Format[j] == '\'') {
        literal += '\'';
        i += 2;
        continue;
      }
      while (j < Format.size()) {
        if (Format[j] != '\'') {
          literal += Format[j++];
          continue;
        }
        if (j + 1 < Format.size() && Format[j + 1] == '\'') {
          literal += '\'';
          j += 2;
          continue;
        }
        break;
      }
      // Steps past the closing quote. Without one, j is the length, i goes one beyond it and the
      // loop ends, with the rest taken as text.
      i = j + 1;
      continue;
    }
    const std::size_t n = RunLength(Format, i);
    std::string field;
    switch (c) {
      // A longer run is cut to the longest form Qt has: ddddd counts as dddd.
      case 'd': field = std::string(std::min<std::size_t>(n, 4), 'd'); break;
      case 'M': field = std::string(std::min<std::size_t>(n, 4), 'M'); break;
      case 'y': field = n <= 2 ? "yy" : "yyyy"; break;
      case 'h': field = twelveHours ? std::string(std::min<std::size_t>(n, 2), 'h') : (n >= 2 ? "hh" : "h"); break;
      case 'H': field = n >= 2 ? "HH" : "H"; break;
      case 'm': field = n >= 2 ? "mm" : "m"; break;
      case 's': field = n >= 2 ? "ss" : "s"; break;
      case 't': field = "AP"; break;
      default:
        literal += Format.substr(i, n);
        i += n;
        continue;
    }
    AppendLiteral(out, literal);
    literal.clear();
    out += field;
    i += n;
  }
  AppendLiteral(out, literal);
  return out;
}

// Works like PickerFormatToQt, but case does not matter: tests use the upper-case copy, indexed in
// step with Format, and text is copied from the original. With a point as date separator
// dd/mm/yyyy becomes dd.MM.yyyy; with a colon for times h:nn AM/PM becomes h:mm AP.
std::string SettingsFormatToQt(const std::string& Format) {
  std::string out;
  std::string literal;
  const std::string upper = AnsiUpperCase(Format);
  const bool twelveHours = upper.find("AMPM") != std::string::npos || upper.find("AM/PM") != std::string::npos ||
                           upper.find("A/P") != std::string::npos;
  bool afterHour = false;
  for (std::size_t i = 0; i < Format.size();) {
    const char c = Format[i];
    const char u = upper[i];
    if (c == '"' || c == '\'') {
      // The text runs to the same kind of quote that opened it, so the other kind can stand
      // inside. An unclosed quote takes the rest of the string.
      const std::size_t close = Format.find(c, i + 1);
      literal += Format.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? Format.size() : close + 1;
      continue;
    }
    // Tested before the letter runs, which would take the A as text and the M as a month.
    if (upper.compare(i, 4, "AMPM") == 0 || upper.compare(i, 5, "AM/PM") == 0 || upper.compare(i, 3, "A/P") == 0) {
      AppendLiteral(out, literal);
      literal.clear();
      out += "AP";
      i += upper.compare(i, 4, "AMPM") == 0 ? 4 : upper.compare(i, 5, "AM/PM") == 0 ? 5 : 3;
      continue;
    }
    if (c == '/' || c == ':') {
      // A separator is text and leaves afterHour as it is, so in h:mm the mm still counts as
      // minutes.
      literal += c == '/' ? FormatSettings.DateSeparator : FormatSettings.TimeSeparator;
      ++i;
      continue;
    }
    std::size_t n = 1;
    while (i + n < Format.size() && upper[i + n] == u) ++n;
    std::string field;
    switch (u) {
      case 'D': field = std::string(std::min<std::size_t>(n, 4), 'd'); break;
      case 'M':
        // Right after an hour, m is the minute.
        field = afterHour && n <= 2 ? std::string(n, 'm') : std::string(std::min<std::size_t>(n, 4), 'M');
        break;
      case 'N': field = n >= 2 ? "mm" : "m"; break;
      case 'Y': field = n <= 2 ? "yy" : "yyyy"; break;
      case 'H': field = twelveHours ? (n >= 2 ? "hh" : "h") : (n >= 2 ? "HH" : "H"); break;
      case 'S': field = n >= 2 ? "ss" : "s"; break;
      default:
        literal += Format.substr(i, n);
        i += n;
        continue;
    }
    // Each field sets this anew: in hh:mm mm the first mm is the minutes and clears it, so the
    // second is the month.
    afterHour = u == 'H';
    AppendLiteral(out, literal);
    literal.clear();
    out += field;
    i += n;
  }
  // Text behind the last field is still waiting here.
  AppendLiteral(out, literal);
  return out;
}
