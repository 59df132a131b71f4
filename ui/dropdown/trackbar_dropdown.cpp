/*
 * Keeps one whole number in step between the edit's text, the pop-up's track bar, the keys and the
 * mouse. Typed text is parsed in Change, while key steps and drags work out a new number; these
 * paths end in SetPosition, which passes the number to the bar and reads back what the bar
 * accepted. A move of the bar itself goes the other way, through TrackChanged into the text and
 * the event. The bar is built once with the form, and BeforeDropDown loads the stored settings
 * into it.
 */
#include "ui/dropdown/trackbar_dropdown.h"

#include <charconv>

#include "platform/gui/comctrls.h"
#include "platform/gui/key_state.h"
#include "ui/dropdown/dropdown_form.h"

namespace {

// The whole number the text holds (blanks around it allowed); false for anything else.
bool WholeNumber(const std::string& Text, int& Value) {
  std::size_t from = Text.find_first_not_of(' ');
  std::size_t to = Text.find_last_not_of(' ');
  // A text of blanks only has no first character; leaving here keeps npos out of the pointer
  // arithmetic.
  if (from == std::string::npos) return false;
  const char* first = Text.data() + from;
  const char* last = Text.data() + to + 1;
  auto [end, ec] = std::from_chars(first, last, Value);
  // Both conditions are needed: "12a" parses as 12 but stops before the a, and a number too big
  // for int sets ec.
  return ec == std::errc() && end == last;
}

}  // namespace

TQvTrackBarDropDown::TQvTrackBarDropDown(TComponent* AOwner) : TQvCustomDropDown(AOwner) {
  SetEditorEnabled(false);
  SetDropDownEnabled(true);
  SetEditKind(ekInteger);
  DropDownHeader().SetVisible(false);
  DropDownFooter().SetVisible(false);
  ShadowRestart = true;
  CreateDropDownForm();
}

void TQvTrackBarDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  // The constructor makes the first call; a later one must not build a second bar.
  if (trackBar_ != nullptr) return;
  trackBar_ = new TTrackBar(this);
  trackBar_->SetParent(DropDownForm());
  trackBar_->SetBounds(0, 0, trackBar_->Width(), 40);
  trackBar_->OnChange = [this](TObject*) { TrackChanged(); };
}

void TQvTrackBarDropDown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  DropDownForm()->CancelOnDeactivate = false;
  trackBar_->SetMin(min_);
  trackBar_->SetMax(max_);
  trackBar_->SetPosition(position_);
  trackBar_->SetPageSize(pageSize_);
  trackBar_->SetFrequency(frequency_);
  trackBar_->SetWidth(Width());
  SetControl(trackBar_);
}

void TQvTrackBarDropDown::TrackChanged() {
  position_ = trackBar_->Position();
  SetPlainText(std::to_string(position_));
  if (OnTrackChange) OnTrackChange(this);
}

void TQvTrackBarDropDown::SetPosition(int Value) {
  position_ = Value;
  if (trackBar_ == nullptr) return;
  trackBar_->SetPosition(Value);
  position_ = trackBar_->Position();
}

void TQvTrackBarDropDown::SetMin(int Value) {
  min_ = Value;
  if (trackBar_ == nullptr) return;
  trackBar_->SetMin(Value);
  min_ = trackBar_->Min();
}

void TQvTrackBarDropDown::SetMax(int Value) {
  max_ = Value;
  if (trackBar_ == nullptr) return;
  trackBar_->SetMax(Value);
  max_ = trackBar_->Max();
}

void TQvTrackBarDropDown::SetFrequency(int Value) {
  frequency_ = Value;
  if (trackBar_ != nullptr) trackBar_->SetFrequency(Value);
}

void TQvTrackBarDropDown::SetPageSize(int Value) {
  pageSize_ = Value;
  if (trackBar_ != nullptr) trackBar_->SetPageSize(Value);
}

void TQvTrackBarDropDown::TextChanged() {
  TQvCustomDropDown::TextChanged();
  Change();
}

// The value typed or shown becomes the position; an empty value is Min. A text that is not a
// whole number (a lone minus in an editable edit) keeps the position it had.
void TQvTrackBarDropDown::Change() {
  const std::string value = GetText();
  if (value.empty()) {
    SetPosition(min_);
    return;
  }
  int number = 0;
  if (WholeNumber(value, number)) SetPosition(number);
}

void TQvTrackBarDropDown::StepKey(std::uint16_t Key) {
  // A step that would leave the range is dropped, not shortened: at position 9 with Max 10 and
  // Frequency 3, Down changes nothing.
  if (Key == VK_UP && position_ - frequency_ >= min_) SetPosition(position_ - frequency_);
  else if (Key == VK_DOWN && position_ + frequency_ <= max_) SetPosition(position_ + frequency_);
}

void TQvTrackBarDropDown::WndProc(TMessage& Message) {
  if (Message.Msg != WM_KEYDOWN) {
    TQvCustomDropDown::WndProc(Message);
    return;
  }
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  TQvCustomDropDown::WndProc(Message);
  // GetKeyState is negative while a key is held, so Alt with Up or Down does not step the value.
  if (!EditorEnabled() && GetKeyState(VK_MENU) >= 0) StepKey(key);
}

void TQvTrackBarDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQvCustomDropDown::MouseDown(Button, Shift, X, Y);
  if (EditorEnabled() || !DropDownEnabled()) return;
  lastX_ = X;
  dragging_ = true;
}

// Each pixel run of PageSize moves the position by one; with PageSize 0 a drag does nothing.
void TQvTrackBarDropDown::MouseMove(TShiftState Shift, int X, int Y) {
  TQvCustomDropDown::MouseMove(Shift, X, Y);
  if (!dragging_ || EditorEnabled() || !DropDownEnabled() || pageSize_ == 0) return;
  // The division cuts toward zero: with PageSize 2 a move from X 10 to 15 adds 2, and one back to
  // 10 takes 2 off.
  SetPosition(position_ + (X - lastX_) / pageSize_);
  lastX_ = X;
}

void TQvTrackBarDropDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQvCustomDropDown::MouseUp(Button, Shift, X, Y);
  dragging_ = false;
}
