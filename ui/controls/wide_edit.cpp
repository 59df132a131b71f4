/*
 * Wide text is read from and written to the widget itself, so no second copy has to be kept in
 * step. The edit with a button makes the button its child, keeps the text clear of it through the
 * format rectangle, and redoes that layout on resize once the minimum height holds. A button click
 * and F4 both end in ClickButton, which fires OnClickBtn if it is set.
 */
#include "ui/controls/wide_edit.h"

#include <algorithm>

#include "platform/base/textconv.h"

namespace {

int TextHeightOf(const TFont& Font) {
  TBitmap b(1, 1);
  b.Canvas().Font().Assign(Font);
  return b.Canvas().TextHeight("0");
}

}  // namespace

// ---- TCustomUNIEdit

TCustomUNIEdit::TCustomUNIEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

std::u16string TCustomUNIEdit::Text() const { return WidgetText(); }

void TCustomUNIEdit::SetText(const std::u16string& Value) {
  if (WidgetText() == Value) return;
  SetWidgetText(Value);
}

// ---- TQsgUniEditBtn

TQsgUniEditBtn::TQsgUniEditBtn(TComponent* AOwner) : TCustomUNIEdit(AOwner) {
  button_ = new TQsgEditButton(this);
  button_->SetBounds(0, 0, 18, 18);
  button_->SetParent(this);
  button_->SetFocusControl(this);
  button_->OnClick = [this](TObject* Sender) { ClickButton(Sender); };
  LayoutButton();
}

// The click handler captures this edit, so it is cut, with the focus link, before the button can
// outlive the derived part. A button removed earlier is already null through Notification.
TQsgUniEditBtn::~TQsgUniEditBtn() {
  if (button_ != nullptr) {
    button_->OnClick = nullptr;
    button_->SetFocusControl(nullptr);
  }
  button_ = nullptr;
}

void TQsgUniEditBtn::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomUNIEdit::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == button_) button_ = nullptr;
}

void TQsgUniEditBtn::SetIsWinXP(bool Value) {
  isWinXP_ = Value;
  button_->SpeedButton()->SetIsWinXP(Value);
}

void TQsgUniEditBtn::SetRightAlign(bool Value) {
  rightAlign_ = Value;
  SetAlignment(Value ? taRightJustify : taLeftJustify);
}

void TQsgUniEditBtn::ClickButton(TObject* Sender) {
  if (OnClickBtn) OnClickBtn(Sender);
}

int TQsgUniEditBtn::MinHeight() const {
  TFont system;
  const int m = TextHeightOf(Font());
  return m + std::min(m, TextHeightOf(system)) / 4;
}

void TQsgUniEditBtn::LayoutButton() {
  if (button_ == nullptr) return;
  const bool border = BorderStyle() == bsSingle;
  const int frame = border ? 2 : 0;
  const int d = border ? 5 : 1;
  const int w = button_->Width();
  button_->SetBounds(Width() - w - d + frame, frame, w, Height() - d);
  const int e = border ? 1 : 2;
  const int clientWidth = Width() - 2 * frame, clientHeight = Height() - 2 * frame;
  // With a border, width 100 and a button 18 wide, the button starts at 100 - 18 - 5 + 2 = 79 and
  // the text ends at 2 + 96 - 18 - 3 = 77.
  SetFormatRect(Rect(e + frame, e + frame, frame + clientWidth - w - unitWidth_ - 3, frame + clientHeight + 1));
}

void TQsgUniEditBtn::Resize() {
  if (Height() < MinHeight()) {
    SetHeight(MinHeight());
    return;
  }
  LayoutButton();
  TCustomUNIEdit::Resize();
}

void TQsgUniEditBtn::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomUNIEdit::KeyDown(Key, Shift);
  // The inherited handler runs first and may change Key, which then suppresses the click.
  if (Key == VK_F4) ClickButton(this);
}

void TQsgUniEditBtn::WndProc(TMessage& Message) {
  if (EditorOffTakesMessage(Message, editorEnabled_, ReadOnly())) return;
  TCustomUNIEdit::WndProc(Message);
}

// ---- TQsgUniCustomMemo

TQsgUniCustomMemo::TQsgUniCustomMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
  SetWantReturns(false);
  SetWantTabs(false);
  SetBounds(0, 0, 200, 100);
}

void TQsgUniCustomMemo::SetText(const std::u16string& Value) {
  if (WidgetText() == Value) return;
  SetWidgetText(Value);
}
