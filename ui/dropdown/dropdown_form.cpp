/*
 * Implements the pop-up window around a drop-down's content. Nearly everything is read from the
 * attached drop-down at the moment of use, so AttachDropDown has to come before PrepareWindow and
 * UpdateBars; without it there is no owner form, no bars, no background and a border width of 0.
 * Losing the activation reaches Deactivated through the watch, which passes the closing on to the
 * drop-down. Mouse handling and the cursor share HitTest to find the sizing corner.
 */
#include "ui/dropdown/dropdown_form.h"

#include <cmath>

#include "platform/gui/key_state.h"
#include "platform/gui/popup_window.h"
#include "platform/kernel/tickcount.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_bars.h"

TDropDownForm::TDropDownForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  SetDoubleBuffered(true);
  SetKeyPreview(true);
  watch_ = std::make_unique<TPopupActivationWatch>(this, [this](TCustomForm* Activated) { Deactivated(Activated); });
  // The handler is picked at each wheel turn, so it may be assigned or replaced after
  // construction.
  RelayMouseWheel(this, [this](bool Down) {
    TNotifyEvent& e = Down ? OnMouseWheelDown : OnMouseWheelUp;
    if (e) e(this);
  });
}

TDropDownForm::~TDropDownForm() {
  // The watch's callback captures this form, so it is ended before the window is taken apart.
  watch_.reset();
  SetWindowOwner(this, nullptr);
}

void TDropDownForm::AttachDropDown(TQvCustomDropDown* ADropDown) { dropDown_ = ADropDown; }

void TDropDownForm::PrepareWindow() {
  TCustomForm* owner = dropDown_ != nullptr ? dropDown_->GetParentForm() : nullptr;
  MakePopupWindow(this, owner, Shadow);
}

void TDropDownForm::AdjustClientRect(TRect& R) {
  TForm::AdjustClientRect(R);
  const int w = dropDown_ != nullptr ? dropDown_->DropDownBorderWidth : 0;
  // Insets by the same width that PaintBackground uses for the border, so aligned bars do not
  // cover it.
  R = Rect(R.Left + w, R.Top + w, R.Right - w, R.Bottom - w);
}

void TDropDownForm::Paint() {
  TForm::Paint();
  PaintBackground(Canvas());
}

// Every new size is reported once (OnSized); a size the user drags with the left button held is
// announced first (OnSizing), as the window system's sizing step comes before its size step.
void TDropDownForm::Resize() {
  TForm::Resize();
  Invalidate();
  if (OnSizing && GetKeyState(VK_LBUTTON) < 0) OnSizing(this);
  if (OnSized) OnSized(this);
}

// The sizing corner of the form itself (while the grip is on) resizes it like the footer's grip.
void TDropDownForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TForm::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || HitTest({X, Y}) != kSizingCorner) return;
  // Capture from the press is released first so that the window sizing can take over the drag.
  SetMouseCapture(false);
  StartWindowResize(this);
}

void TDropDownForm::MouseMove(TShiftState Shift, int X, int Y) {
  TForm::MouseMove(Shift, X, Y);
  const TCursor wanted = HitTest({X, Y}) == kSizingCorner ? crSizeNWSE : crDefault;
  if (Cursor() != wanted) SetCursor(wanted);
}

void TDropDownForm::PaintBackground(TCanvas& C) {
  if (dropDown_ == nullptr) return;
  const TQvCustomDropDown& d = *dropDown_;
  const int w = d.DropDownBorderWidth;
  const TRect client = ClientRect();
  const TRect R = Rect(client.Left + w, client.Top + w, client.Right - w, client.Bottom - w);
  // A gradient needs both colours; with only DropDownColor set the fill is plain, and without it
  // just the border is drawn.
  if (d.DropDownColor != clNone && d.DropDownColorTo != clNone) {
    DrawStepGradient(C, d.DropDownColor, d.DropDownColorTo, d.DropDownGradient == gdHorizontal, R, 80);
  } else if (d.DropDownColor != clNone) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(d.DropDownColor);
    C.FillRect(R);
  }
  if (w <= 0) return;
  C.Brush().SetStyle(TBrushStyle::bsClear);
  C.Pen().SetWidth(w);
  C.Pen().SetColor(d.DropDownBorderColor);
  // The pen is centred on its path, so the top left is moved in by half the width: with w = 3 the
  // offset is 1 and the line covers pixels 0 to 2.
  C.Rectangle(client.Left + w / 2, client.Top + w / 2, client.Right, client.Bottom);
  C.Pen().SetWidth(1);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

template <class Bar, class Look>
void TDropDownForm::UpdateBar(Bar*& Field, Look& Appearance, TAlign Alignment) {
  const double s = dropDown_->ScaleFactor();
  // Rounds to the nearest pixel: a height of 25 at scale 1.5 gives 37.5, hence 38.
  const int height = static_cast<int>(std::lround(Appearance.Height * s));
  if (Field == nullptr) {
    if (!Appearance.Visible) return;
    Field = new Bar(this);
    Field->SetParent(this);
    Field->SetHeight(height);
    Field->SetDropDown(dropDown_);
    Field->CreateButtons();
    Field->SetAlign(Alignment);
  } else {
    Field->SetDropDown(dropDown_);
    Field->SetHeight(height);
    Field->CreateButtons();
    Field->SetVisible(Appearance.Visible);
  }
}

void TDropDownForm::UpdateBars() {
  if (dropDown_ == nullptr) return;
  UpdateBar(header_, dropDown_->DropDownHeader(), alTop);
  if (header_ != nullptr) {
    // Assigned again on every call, so handlers changed on the drop-down reach an existing bar.
    header_->OnDrawBackGround = dropDown_->OnDrawHeader;
    header_->OnGetText = dropDown_->OnGetHeaderText;
  }
  UpdateBar(footer_, dropDown_->DropDownFooter(), alBottom);
  if (footer_ != nullptr) {
    footer_->OnDrawBackGround = dropDown_->OnDrawFooter;
    footer_->OnGetText = dropDown_->OnGetFooterText;
  }
}

void TDropDownForm::Activated() {
  if (KeepOpen) return;
  // The edit's form keeps its active look on every window system that draws one from the focus
  // window's owner chain; nothing is sent here.
}

void TDropDownForm::Deactivated(TCustomForm* Activated) {
  if (KeepOpen || !Visible()) return;
  Deactivating = true;
  DeactivationTime = GetTickCount();
  if (Activated != nullptr && IsOwnedBy(Activated, this)) return;
  if (dropDown_ != nullptr) dropDown_->DoDropUp(CancelOnDeactivate);
  else Hide();
  Deactivating = false;
}

int TDropDownForm::HitTest(TPoint P) const {
  // Strict comparison: in a form 200 wide, X must be at least 191.
  if (Grip && P.X > Width() - 10 && P.Y > Height() - 10) return kSizingCorner;
  return 0;
}

void TDropDownForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = 5;
    return;
  }
  TForm::WndProc(Message);
}
