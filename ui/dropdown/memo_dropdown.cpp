/*
 * Edits a multi-line text in a pop-up memo and shows its first line in the edit. Text travels both
 * ways through lines_: a memo change passes MemoChanged into lines_, whose OnChange rewrites the
 * edit, and typing in the edit passes Change into lines_ and the memo. The updating_ flag and
 * briefly detached handlers keep one direction from setting off the other. BeforeDropDown keeps a
 * copy of the text that a cancelled DoDropUp puts back.
 */
#include "ui/dropdown/memo_dropdown.h"

#include "platform/graphics/bitmap.h"
#include "platform/gui/key_state.h"
#include "platform/gui/memo.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/dropdown/dropdown_form.h"

TQvMemoDropDown::TQvMemoDropDown(TComponent* AOwner) : TQvCustomDropDown(AOwner) {
  lines_.OnChange = [this](TObject*) { UpdateEditText(); };
}

TQvMemoDropDown::~TQvMemoDropDown() {
  // Both handlers capture this, so they are detached before the members they use are destroyed.
  lines_.OnChange = nullptr;
  if (memo_ != nullptr) memo_->OnChange = nullptr;
}

namespace {

// The lines without a line break after the last one, as the memo itself gives its text.
std::string LinesText(const TStringList& Lines) {
  std::string text = Lines.Text();
  // Drops one break only: "a\r\n\r\n" becomes "a\r\n", so an empty last line survives.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

}  // namespace

std::string TQvMemoDropDown::GetMemoText() const { return memo_ != nullptr ? memo_->Text() : LinesText(lines_); }

void TQvMemoDropDown::SetMemoText(const std::string& Value) {
  lines_.SetText(Value);
  if (memo_ != nullptr) memo_->SetText(LinesText(lines_));
}

void TQvMemoDropDown::SetMemoReadOnly(bool Value) {
  memoReadOnly_ = Value;
  // While closed, the value just waits in memoReadOnly_ until BeforeDropDown hands it to the memo.
  if (DroppedDown() && memo_ != nullptr) memo_->SetReadOnly(Value);
}

void TQvMemoDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  if (memo_ != nullptr) return;
  memo_ = new TMemo(this);
  memo_->SetParent(DropDownForm());
  memo_->SetBounds(0, 0, memo_->Width(), 100);
  memo_->SetBorderStyle(bsNone);
  memo_->SetWantTabs(true);
  memo_->SetTabStop(true);
  // Filled before OnChange is attached, so this first fill does not reach OnMemoChange.
  memo_->SetText(LinesText(lines_));
  memo_->OnChange = [this](TObject*) { MemoChanged(); };
  SetControl(memo_);
}

void TQvMemoDropDown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  DropDownForm()->CancelOnDeactivate = false;
  memo_->SetPopupMenu(memoPopup_);
  memo_->SetMaxLength(MaxLength());
  memo_->SetScrollBars(memoScrollBars_);
  memo_->SetReadOnly(memoReadOnly_);
  memo_->Font().Assign(Font());
  openedLines_ = LinesText(lines_);
  if (memo_->Text() != openedLines_) memo_->SetText(openedLines_);
}

void TQvMemoDropDown::MemoChanged() {
  lines_.SetText(memo_->Text());
  if (OnMemoChange) OnMemoChange(this);
}

// Esc restores the lines from the opening; the value written back by the base is not typed text.
void TQvMemoDropDown::DoDropUp(bool Cancel) {
  // AutoDrop is off while closing, so that a DoEnter caused by the focus coming back does not open
  // the pop-up again.
  const bool autoDrop = AutoDrop;
  AutoDrop = false;
  if (Cancel && memo_ != nullptr && DroppedDown()) {
    lines_.SetText(openedLines_);
    memo_->SetText(LinesText(lines_));
  }
  // With updating_ set, Change ignores the text the base writes; otherwise the edit's single line
  // would replace all the lines.
  const bool updating = updating_;
  updating_ = true;
  TQvCustomDropDown::DoDropUp(Cancel);
  updating_ = updating;
  AutoDrop = autoDrop;
  if (Cancel) UpdateEditText();
}

void TQvMemoDropDown::DropDownHidden() {
  TQvCustomDropDown::DropDownHidden();
  if (memo_ != nullptr) {
    // The handler is set aside so that taking over the memo's text does not rewrite the edit
    // before the call below does.
    TNotifyEvent change = std::move(lines_.OnChange);
    lines_.OnChange = nullptr;
    lines_.SetText(memo_->Text());
    lines_.OnChange = std::move(change);
  }
  UpdateEditText();
  SetSel(0, 0);
}

std::string TQvMemoDropDown::FirstLineForEdit() const {
  if (lines_.Count() == 0) return {};
  std::string line = lines_.Strings(0);
  // An editable edit gets the bare line, because Change turns the edit's text into the memo's text
  // and added dots would become part of it.
  if (EditorEnabled()) return line;
  TBitmap scratch(1, 1);
  TCanvas& canvas = scratch.Canvas();
  canvas.Font().Assign(Font());
  const int room = GetEditRect().Width();
  if (canvas.TextWidth(line) <= room) {
    if (lines_.Count() > 1) line += "...";
    return line;
  }
  return FitText(canvas, line, room, true);
}

void TQvMemoDropDown::UpdateEditText() {
  const std::string text = FirstLineForEdit();
  const bool updating = updating_;
  updating_ = true;
  SetPlainText(text);
  Change();
  updating_ = updating;
}

void TQvMemoDropDown::TextChanged() {
  TQvCustomDropDown::TextChanged();
  Change();
}

// Typing in the edit makes its one line the whole memo text.
void TQvMemoDropDown::Change() {
  if (updating_) return;
  // With both handlers detached, the new text sets off neither UpdateEditText nor MemoChanged, so
  // the edit is not rewritten while the user types in it.
  TNotifyEvent change = std::move(lines_.OnChange);
  lines_.OnChange = nullptr;
  lines_.SetText(GetText());
  if (memo_ != nullptr) {
    TNotifyEvent memoChange = std::move(memo_->OnChange);
    memo_->OnChange = nullptr;
    memo_->SetText(LinesText(lines_));
    memo_->OnChange = std::move(memoChange);
  }
  lines_.OnChange = std::move(change);
}

void TQvMemoDropDown::DoEnter() {
  TQvCustomDropDown::DoEnter();
  if (AutoDrop) DoDropDown();
}

void TQvMemoDropDown::LeaveMemo() {
  CloseDropDown(false);
  SelectValue();
}

void TQvMemoDropDown::ControlKeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_TAB) {
    Key = 0;
    LeaveMemo();
    return;
  }
  // These keys go to this control as if pressed in the edit, although the memo has the focus.
  if (Key == VK_ESCAPE || Key == VK_F4 || (Shift & ssAlt)) {
    Perform(WM_KEYDOWN, Key, 0);
    return;
  }
  if (Key == 'A' && (Shift & ssCtrl) && memo_ != nullptr) {
    memo_->SelectAll();
    Key = 0;
  }
}

void TQvMemoDropDown::ControlKeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE || Key == VK_F4 || (Shift & ssAlt)) Perform(WM_KEYUP, Key, 0);
}

void TQvMemoDropDown::ControlKeyPress(char& Key) {
  // The memo wants tabs, so the character of the Tab key is dropped here to keep it out of the
  // text.
  if (Key == '\t') {
    Key = 0;
    SelectValue();
    return;
  }
  if (Key == 27 || GetKeyState(VK_MENU) < 0) Perform(WM_CHAR, static_cast<unsigned char>(Key), 0);
}
