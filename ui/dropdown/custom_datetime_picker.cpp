#include "ui/dropdown/custom_datetime_picker.h"

#include "platform/base/date_values.h"
#include "platform/gui/combobox.h"
#include "platform/gui/forms.h"
#include "platform/gui/key_state.h"
#include "platform/gui/mouse_tracking.h"
#include "platform/gui/paint_overlay.h"
#include "platform/gui/qt/visual_styles.h"
#include "platform/kernel/messages.h"

UINT DatePickerShiftFocusMessage() {
  static const UINT message = RegisterWindowMessage("DTPShiftFocus");
  return message;
}

namespace {
// Posted on getting the focus with AutoTab: the first field is selected once the focus settled.
UINT FirstFieldMessage() {
  static const UINT message = RegisterWindowMessage("DTPFirstField");
  return message;
}
}  // namespace

TCustomDateTimePicker::TCustomDateTimePicker(TComponent* AOwner) : TDateTimePicker(AOwner) {
  SetDoubleBuffered(true);
  SetCtl3D(false);
  buttonWidth_ = VerticalScrollBarWidth() + 2;
  TrackMouseMoves(this);
}

TCustomDateTimePicker::~TCustomDateTimePicker() = default;

void TCustomDateTimePicker::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  Invalidate();
  if (frame_ != nullptr) frame_->Invalidate();
}

void TCustomDateTimePicker::SetCtl3D(bool Value) {
  if (ctl3D_ == Value) return;
  ctl3D_ = Value;
  if (Value) frame_.reset();
  else frame_ = std::make_unique<TPaintOverlay>(this, [this](TCanvas& C) { PaintFlatFrame(C); });
  Invalidate();
}

// The outer lines in the frame colour; a single border with a parent gets its inner top and left
// lines in the parent's colour; without themes the inner lines of the sunken edge are covered too.
void TCustomDateTimePicker::PaintFlatFrame(TCanvas& C) {
  const int W = Width(), H = Height();
  TWinControl* parent = Parent();
  TColor pen = borderColor_;
  if (borderStyle_ == bsNone && parent != nullptr) pen = parent->Color();
  else if (IsThemeActive()) pen = RGB(127, 157, 185);
  if (pen == clNone) return;
  C.Pen().SetColor(pen);
  C.Pen().SetWidth(1);
  C.Polyline({{0, H}, {0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}});
  if (parent != nullptr && borderStyle_ == bsSingle) {
    C.Pen().SetColor(parent->Color());
    C.Polyline({{1, H - 2}, {1, 1}, {W - 1, 1}});
    C.Pen().SetColor(pen);
  }
  // The client paint comes after the frame: without themes its inner lines cover the parent's.
  if (!IsThemeActive()) C.Polyline({{1, H}, {1, 1}, {W - 2, 1}, {W - 2, H - 2}, {0, H - 2}});
}

void TCustomDateTimePicker::SetBorderColor(TColor Value) {
  if (borderColor_ == Value) return;
  borderColor_ = Value;
  Invalidate();
  if (frame_ != nullptr) frame_->Invalidate();
}

// --- auto-tab

void TCustomDateTimePicker::SaveBeforeDigit() {
  if (Kind() != dtkTime) return;
  int ms = 0;
  DecodeTime(DateTime(), savedHour_, savedMinute_, savedSecond_, ms);
}

void TCustomDateTimePicker::KeyPress(char& Key) {
  // A digit typed as free text is no field's digit.
  const bool digit = autoTab_ && Key >= '0' && Key <= '9' && !EditingText();
  if (digit) SaveBeforeDigit();
  TDateTimePicker::KeyPress(Key);
  if (!digit || Key == '\0') return;
  // The digit goes on to the platform picker; the posted message comes after it.
  twoDigits_ += Key;
  fourDigits_ += Key;
  PostMessage(Handle(), DatePickerShiftFocusMessage());
}

void TCustomDateTimePicker::PostRight() { PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT, 0); }

// The time half leaves the whole date-time picker it sits in, not only itself.
void TCustomDateTimePicker::SelectNextField() {
  if (!Visible() || GetParentForm() == nullptr) return;
  TWinControl* from = IsTimeHalf && Parent() != nullptr ? Parent() : this;
  from->SelectNextControl(true);
}

void TCustomDateTimePicker::ShiftFocus() {
  if (Kind() != dtkTime) return;
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(DateTime(), h, m, s, ms);
  if (h == savedHour_ && m == savedMinute_ && s == savedSecond_) return;
  if (h == savedHour_ && m == savedMinute_ && autoTabToNext_) {
    SelectNextField();
    return;
  }
  PostRight();
}

// --- messages

void TCustomDateTimePicker::WndProc(TMessage& Message) {
  if (Message.Msg == DatePickerShiftFocusMessage()) {
    ShiftFocus();
    return;
  }
  if (Message.Msg == FirstFieldMessage()) {
    SelectFirstField();
    return;
  }
  switch (Message.Msg) {
    case WM_GETDLGCODE: {
      TDateTimePicker::WndProc(Message);
      if (!CaptureEndTabs) return;
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      if ((IsTimeHalf && !shift) || (!IsTimeHalf && shift)) Message.Result |= DLGC_WANTTAB;
      return;
    }
    case WM_SETFOCUS:
      twoDigits_.clear();
      fourDigits_.clear();
      TDateTimePicker::WndProc(Message);
      if (autoTab_ && !DroppedDown()) PostMessage(Handle(), FirstFieldMessage());
      return;
    case CM_MOUSEENTER:
      TDateTimePicker::WndProc(Message);
      Invalidate();
      return;
    case CM_MOUSELEAVE:
      TDateTimePicker::WndProc(Message);
      SetButtonHot(false);
      Invalidate();
      return;
    default: TDateTimePicker::WndProc(Message); return;
  }
}

void TCustomDateTimePicker::SetButtonHot(bool Value) {
  if (buttonHot_ == Value) return;
  buttonHot_ = Value;
  Invalidate();
}

void TCustomDateTimePicker::MouseMove(TShiftState Shift, int X, int Y) {
  TDateTimePicker::MouseMove(Shift, X, Y);
  SetButtonHot(Width() - buttonWidth_ < X && X < Width());
}
