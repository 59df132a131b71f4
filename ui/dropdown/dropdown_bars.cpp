/*
 * Carries the look and button items of a drop-down's header and footer bars and runs the controls
 * that show them. SetDropDown has to come first: it takes the drop-down's image list and copies
 * its look into the bar, after which CreateButtons can build one button per item and
 * ArrangeButtons can place them. The look is the bar's own copy, while the button items are read
 * live from the drop-down. An edited item reports through its collection to OnButtonsChanged, and
 * a look reports through OnChange, which the bar answers with AppearanceChanged. A click finds its
 * item by the button's tag and ends in the drop-down's header or footer event.
 */
#include "ui/dropdown/dropdown_bars.h"

#include <algorithm>
#include <cmath>

#include "platform/base/sysutils.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/popup_window.h"
#include "platform/gui/qt/input_codes.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/dropdown/dropdown_form.h"

// ---- button items

void THeaderButton::SetCaption(const std::string& Value) {
  // Equal values return early, so no notice goes out when nothing changed; Assign relies on this
  // as well.
  if (caption_ == Value) return;
  caption_ = Value;
  // False reports this one item rather than the whole collection, and TBarButtons::Update raises
  // OnItemChange only when it is given an item.
  Changed(false);
}

void THeaderButton::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Changed(false);
}

void THeaderButton::SetWidth(int Value) {
  if (width_ == Value) return;
  width_ = Value;
  Changed(false);
}

void THeaderButton::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const THeaderButton*>(Source);
  if (src == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetCaption(src->caption_);
  // The image index and the height have no notice of their own, so copying only these two fires
  // nothing.
  imageIndex_ = src->imageIndex_;
  SetEnabled(src->enabled_);
  SetWidth(src->width_);
  SetHeight(src->height_);
}

void TFooterButton::Assign(const TPersistent* Source) {
  THeaderButton::Assign(Source);
  // A plain header button as source still fills the shared fields and leaves modalResult_ as it
  // was.
  if (const auto* src = dynamic_cast<const TFooterButton*>(Source)) modalResult_ = src->modalResult_;
}

// ---- looks

TDropDownBandAppearance::TDropDownBandAppearance(TComponent* AOwner) : owner_(AOwner) { font_.SetHeight(-11); }

void TDropDownBandAppearance::SetVisible(bool Value) {
  if (Visible == Value) return;
  Visible = Value;
  Changed();
}

// SetVisible is the one step here that can fire OnChange, and only if the visibility differs. It
// comes after Height because AppearanceChanged reads both and would otherwise apply the old
// height.
void TDropDownBandAppearance::CopyLook(const TDropDownBandAppearance& Source) {
  Color = Source.Color;
  ColorTo = Source.ColorTo;
  BorderColor = Source.BorderColor;
  Caption = Source.Caption;
  font_.Assign(Source.font_);
  ImageIndex = Source.ImageIndex;
  BorderWidth = Source.BorderWidth;
  GradientDirection = Source.GradientDirection;
  Height = Source.Height;
  SetVisible(Source.Visible);
  ButtonAlignment = Source.ButtonAlignment;
}

THeaderAppearance::THeaderAppearance(TComponent* AOwner) : TDropDownBandAppearance(AOwner), buttons_(this) {
  Font().SetName("MS Sans Serif");
  // The collection's notice is passed on with the look as sender. The handler holds this, so the
  // look must stay at its address as long as buttons_ lives.
  buttons_.OnItemChange = [this](TObject*) {
    if (OnButtonsChanged) OnButtonsChanged(this);
  };
}

// A header takes only a header's look, a footer only a footer's.
void THeaderAppearance::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const THeaderAppearance*>(Source);
  // The cast also yields null for a null source, so that is ignored too.
  if (src == nullptr) return;
  CopyLook(*src);
  buttons_.Assign(&src->buttons_);
}

TFooterAppearance::TFooterAppearance(TComponent* AOwner) : TDropDownBandAppearance(AOwner), buttons_(this) {
  buttons_.OnItemChange = [this](TObject*) {
    if (OnButtonsChanged) OnButtonsChanged(this);
  };
}

void TFooterAppearance::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFooterAppearance*>(Source);
  if (src == nullptr) return;
  CopyLook(*src);
  SizeGrip = src->SizeGrip;
  buttons_.Assign(&src->buttons_);
}

void TFooterAppearance::SetCaption(const std::string& Value) {
  Caption = Value;
  Changed();
}

// ---- bar base

TQvDropDownBar::TQvDropDownBar(TComponent* AOwner) : TCustomControl(AOwner) { SetDoubleBuffered(true); }

// A virtual call in a destructor stops at this class, so an override of ClearButtons in a subclass
// does not run here.
TQvDropDownBar::~TQvDropDownBar() { ClearButtons(); }

void TQvDropDownBar::AppearanceChanged() {
  SetVisible(Look().Visible);
  SetHeight(Look().Height);
}

// The free notification is moved from the old list to the new one, so that Notification can clear
// images_ if the list is destroyed before the bar.
void TQvDropDownBar::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
  Invalidate();
}

// Drops the bar's pointers to a component that is going away, be it the image list or one of the
// buttons, so that later painting or arranging does not touch it.
void TQvDropDownBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == images_) images_ = nullptr;
  for (int i = 0; i < buttons_.Count(); ++i)
    if (static_cast<TComponent*>(static_cast<TQvButton*>(buttons_.Get(i))) == AComponent) {
      buttons_.Delete(i);
      break;
    }
}

void TQvDropDownBar::SetDropDown(TQvCustomDropDown* ADropDown) {
  dropDown_ = ADropDown;
  // Detaching with null also lets go of the image list.
  SetImages(ADropDown != nullptr ? ADropDown->ImageList() : nullptr);
}

void* TDbgList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception("Index out of bounds in list read access");
  return Get(Index);
}

TQvButton* TQvDropDownBar::Button(int Index) const { return static_cast<TQvButton*>(buttons_.Items(Index)); }

void TQvDropDownBar::ClearButtons() {
  // From the last to the first; each leaves the list as it goes (Notification).
  while (buttons_.Count() > 0) {
    auto* b = static_cast<TQvButton*>(buttons_.Items(buttons_.Count() - 1));
    // The entry goes before the object, so the list holds no pointer to a button under destruction
    // and Notification finds nothing left to remove.
    buttons_.Delete(buttons_.Count() - 1);
    delete b;
  }
}

// Uses dropDown_ unchecked; CreateButtons has tested it before calling.
void TQvDropDownBar::PrepareButton(TQvButton& B, int Index) {
  const THeaderButton* item = Item(Index);
  B.SetAppearance(&dropDown_->ButtonAppearance());
  B.SetCaption(item->Caption());
  B.SetImages(dropDown_->ImageList());
  B.SetImageIndex(item->ImageIndex());
  B.SetEnabled(item->Enabled());
}

void TQvDropDownBar::CreateButtons() {
  if (dropDown_ == nullptr || Items() == nullptr) return;
  ClearButtons();
  // Measured once, as the area does not depend on the buttons.
  const int areaHeight = GetButtonArea().Height();
  for (int i = 0; i < Items()->Count(); ++i) {
    auto* b = new TQvButton(this);
    b->SetParent(this);
    PrepareButton(*b, i);
    // Must follow PrepareButton, since the size comes from the caption and image set there. The
    // item's own width or height then replaces it where above 0.
    b->AutoSizeToContent();
    const THeaderButton* item = Item(i);
    int w = b->Width(), h = b->Height();
    if (item->Width() > 0) w = item->Width();
    if (item->Height() > 0) h = item->Height();
    // The cap applies to an item's own height too: in a 22 pixel header the area is 17 high, so a
    // height of 30 becomes 17.
    h = std::min(h, areaHeight);
    b->SetBounds(b->Left(), b->Top(), w, h);
    // The tag is the item's index, which ButtonClicked hands to FireButtonClick.
    b->SetTag(i);
    b->OnClick = [this](TObject* Sender) { ButtonClicked(Sender); };
    buttons_.Add(b);
  }
  ArrangeButtons();
}

void TQvDropDownBar::ArrangeButtons() {
  if (buttons_.Count() == 0) return;
  const TRect a = GetButtonArea();
  // x is the running edge. With baRight, an area ending at 198 and widths 40 and 50, the first
  // button spans 158 to 198 and the second 108 to 158, so the first item ends up outermost; with
  // baLeft they run rightwards from the area's left edge.
  int x = Look().ButtonAlignment == baRight ? a.Right : a.Left;
  for (int i = 0; i < ButtonCount(); ++i) {
    TQvButton* b = Button(i);
    // The maximum keeps a tall button from rising above the area: in a 22 pixel footer an 18 pixel
    // button gives (20 - 18) / 2 = 1 and is moved to 2.
    const int top = std::max(a.Top, (a.Bottom - b->Height()) / 2);
    if (Look().ButtonAlignment == baRight) {
      x -= b->Width();
      b->SetBounds(x, top, b->Width(), b->Height());
    } else {
      b->SetBounds(x, top, b->Width(), b->Height());
      x += b->Width();
    }
  }
}

void TQvDropDownBar::RefreshButtons() {
  for (int i = 0; i < ButtonCount(); ++i) {
    TQvButton* b = Button(i);
    if (dropDown_ != nullptr) {
      b->SetAppearance(&dropDown_->ButtonAppearance());
      b->SetImages(dropDown_->ImageList());
    }
    // The items are live and may have become fewer than the buttons since CreateButtons, hence the
    // check on the index.
    if (Items() != nullptr && i < Items()->Count()) {
      b->SetCaption(Item(i)->Caption());
      b->SetImageIndex(Item(i)->ImageIndex());
      b->SetEnabled(Item(i)->Enabled());
    }
    b->AutoSizeToContent();
  }
  ArrangeButtons();
}

TRect TQvDropDownBar::GetCaptionRect() const {
  TRect r = GetButtonArea();
  // With right alignment the last button is the leftmost one, so the caption ends 2 pixels before
  // the whole row.
  if (ButtonCount() > 0) r.Right = Button(ButtonCount() - 1)->Left() - 2;
  return r;
}

void TQvDropDownBar::Resize() {
  TCustomControl::Resize();
  ArrangeButtons();
}

void TQvDropDownBar::ButtonClicked(TObject* Sender) {
  auto* b = dynamic_cast<TQvButton*>(Sender);
  if (b == nullptr || dropDown_ == nullptr) return;
  FireButtonClick(b->Tag());
}

// The scale is found through the bar's owner, not through dropDown_, so it works only for a bar
// created with the pop-up form as owner.
double TQvDropDownBar::OwnerScale() const {
  if (auto* form = dynamic_cast<TDropDownForm*>(Owner()); form != nullptr && form->DropDown() != nullptr)
    return form->DropDown()->ScaleFactor();
  return 1.0;
}

// True when the pop-up has a visible border of its own; DrawBorder then draws only the line that
// faces the pop-up's content.
bool TQvDropDownBar::FramedByPopup() const {
  return dropDown_ != nullptr && dropDown_->DropDownBorderWidth > 0 && dropDown_->DropDownBorderColor != clNone;
}

void TQvDropDownBar::Paint() {
  TCanvas& C = Canvas();
  const TRect R = ClientRect();
  // A handler takes over the whole painting, so image, caption and size grip are left out as well.
  if (OnDrawBackGround) {
    OnDrawBackGround(this, C, R);
    return;
  }
  PaintBackground(C, R);
  PaintImageAndCaption(C, R);
  PaintExtras(C, R);
}

void TQvDropDownBar::PaintBackground(TCanvas& C, const TRect& R) {
  const TDropDownBandAppearance& look = Look();
  // ColorTo set to clNone means a plain fill with Color, and with both at clNone the bar is not
  // filled at all.
  if (look.ColorTo == clNone) {
    if (look.Color != clNone) {
      C.Brush().SetStyle(TBrushStyle::bsSolid);
      C.Brush().SetColor(look.Color);
      C.FillRect(R);
    }
  } else {
    DrawStepGradient(C, look.Color, look.ColorTo, look.GradientDirection == gdHorizontal, R, 80);
  }
  if (look.BorderColor == clNone || look.BorderWidth <= 0) return;
  C.Pen().SetWidth(look.BorderWidth);
  C.Pen().SetColor(look.BorderColor);
  DrawBorder(C, R);
  C.Pen().SetWidth(1);
  // A second, blended outline follows inside the separator line: it ends above the header's bottom
  // line or starts below the footer's top line. The clear brush keeps it from covering the
  // background just painted.
  C.Pen().SetColor(BlendColors(look.BorderColor, clWhite, 20));
  C.Brush().SetStyle(TBrushStyle::bsClear);
  if (dynamic_cast<TQvHeader*>(this) != nullptr) C.Rectangle(R.Left, R.Top, R.Right, R.Bottom - look.BorderWidth);
  else C.Rectangle(R.Left, R.Top + look.BorderWidth, R.Right, R.Bottom);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TQvDropDownBar::PaintImageAndCaption(TCanvas& C, const TRect& R) {
  TDropDownBandAppearance& look = Look();
  TRect rc = Rect(R.Left + look.BorderWidth, R.Top + look.BorderWidth, R.Right - look.BorderWidth,
                  R.Bottom - look.BorderWidth);
  if (look.ImageIndex >= 0 && images_ != nullptr) {
    images_->Draw(C, rc.Left + 4, rc.Top + (rc.Height() - images_->Height()) / 2, look.ImageIndex);
    // 4 pixels on either side of the image: with a border of 1 and a 16 pixel image, the image
    // starts at 5 and the text at 25.
    rc.Left += images_->Width() + 8;
  }
  // The handler edits a local copy, so the look's caption stays unchanged, and a handler can also
  // supply text for an empty caption.
  std::string text = look.Caption;
  if (OnGetText) OnGetText(this, text);
  if (text.empty()) return;
  if (ButtonCount() > 0) rc.Right = GetCaptionRect().Right;
  C.Font().Assign(look.Font());
  const double fontScale = CaptionFontScale();
  // Only the canvas font is scaled, not the look's. Halves round away from zero: a height of -11
  // at 1.5 gives -16.5 and becomes -17.
  if (fontScale != 1.0) C.Font().SetHeight(static_cast<int>(std::lround(C.Font().Height() * fontScale)));
  // The first call only measures, the second draws. The right edge has to be narrowed for the
  // buttons before this, so that both work with the same width. Text higher than the bar keeps the
  // top edge instead of being centred.
  const TSize size = GetHTMLTextSize(C, text, rc, false, images_, OwnerScale());
  if (size.cy < rc.Height()) rc.Top += (rc.Height() - size.cy) / 2;
  C.Brush().SetStyle(TBrushStyle::bsClear);
  GetHTMLTextSize(C, text, rc, true, images_, OwnerScale());
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

// ---- header

TQvHeader::TQvHeader(TComponent* AOwner) : TQvDropDownBar(AOwner), appearance_(this) {
  appearance_.OnChange = [this](TObject*) { AppearanceChanged(); };
}

void TQvHeader::SetDropDown(TQvCustomDropDown* ADropDown) {
  TQvDropDownBar::SetDropDown(ADropDown);
  // Runs after the base call; the copied look can trigger AppearanceChanged, which shows or hides
  // the bar and sets its height.
  if (ADropDown != nullptr) appearance_.Assign(&ADropDown->DropDownHeader());
}

THeaderButtons* TQvHeader::Buttons() const { return dropDown_ != nullptr ? &dropDown_->DropDownHeader().Buttons() : nullptr; }

TRect TQvHeader::GetButtonArea() const {
  const TRect R = ClientRect();
  return Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 3);
}

void TQvHeader::DrawBorder(TCanvas& C, const TRect& R) {
  C.MoveTo(R.Left, R.Bottom - 1);
  C.LineTo(R.Right, R.Bottom - 1);
  if (FramedByPopup()) return;
  C.MoveTo(R.Left, R.Bottom - 1);
  C.LineTo(R.Left, R.Top);
  C.LineTo(R.Right, R.Top);
  C.LineTo(R.Right, R.Bottom - 1);
}

void TQvHeader::FireButtonClick(int Index) {
  // ButtonClicked has already ruled out a null dropDown_.
  if (dropDown_->OnDropDownHeaderButtonClick) dropDown_->OnDropDownHeaderButtonClick(dropDown_, Index);
}

// ---- footer

TQvFooter::TQvFooter(TComponent* AOwner) : TQvDropDownBar(AOwner), appearance_(this) {
  appearance_.OnChange = [this](TObject*) { AppearanceChanged(); };
}

void TQvFooter::SetDropDown(TQvCustomDropDown* ADropDown) {
  TQvDropDownBar::SetDropDown(ADropDown);
  if (ADropDown != nullptr) appearance_.Assign(&ADropDown->DropDownFooter());
}

TFooterButtons* TQvFooter::Buttons() const { return dropDown_ != nullptr ? &dropDown_->DropDownFooter().Buttons() : nullptr; }

bool TQvFooter::HasSizeGrip() const { return appearance_.SizeGrip && dropDown_ != nullptr && dropDown_->DropDownSizeable; }

TRect TQvFooter::GetButtonArea() const {
  const TRect R = ClientRect();
  // The 12 pixels held back for the grip keep right-aligned buttons clear of the zone tested by
  // InGripZone.
  return Rect(R.Left + 2, R.Top + 2, R.Right - 2 - (HasSizeGrip() ? 12 : 0), R.Bottom - 2);
}

void TQvFooter::PrepareButton(TQvButton& B, int Index) {
  TQvDropDownBar::PrepareButton(B, Index);
  // The button gets the drop-down and a modal result on top of the shared setup; Buttons() cannot
  // be null here because CreateButtons has checked.
  B.SetDropDown(dropDown_);
  B.SetModalResult(Buttons()->Items(Index)->ModalResult());
}

void TQvFooter::DrawBorder(TCanvas& C, const TRect& R) {
  C.MoveTo(R.Left, R.Top);
  C.LineTo(R.Right, R.Top);
  if (FramedByPopup()) return;
  C.MoveTo(R.Left, R.Top);
  C.LineTo(R.Left, R.Bottom);
  C.LineTo(R.Right, R.Bottom);
  C.LineTo(R.Right, R.Top);
}

double TQvFooter::CaptionFontScale() const { return dropDown_ != nullptr ? dropDown_->ScaleFactor() : 1.0; }

void TQvFooter::PaintExtras(TCanvas& C, const TRect& R) {
  if (!HasSizeGrip()) return;
  const int d = R.Right - appearance_.BorderWidth;
  DrawSizeGrip(C, Rect(d - 16, 1, d - 1, R.Bottom));
}

void TQvFooter::DrawSizeGrip(TCanvas& C, const TRect& R) {
  const int L = R.Left, B = R.Bottom;
  // Six squares form a right-aligned triangle of three, two and one, counted from the bottom. For
  // a footer 200 wide with a border of 1, L is 183 and the columns start at 188, 192 and 196.
  const TPoint dots[6] = {{L + 5, B - 4}, {L + 9, B - 4}, {L + 13, B - 4}, {L + 13, B - 8}, {L + 9, B - 8}, {L + 13, B - 12}};
  auto layer = [&](TColor Color, int Shift) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(Color);
    C.Pen().SetColor(Color);
    for (const TPoint& p : dots) C.FillRect(Rect(p.X - Shift, p.Y - Shift, p.X - Shift + 2, p.Y - Shift + 2));
  };
  layer(BlendColors(clWhite, clWhite, 50), 0);
  // Drawn second and one pixel up and left, so it covers one corner pixel of each lighter 2 by 2
  // square beneath.
  layer(BlendColors(appearance_.BorderColor, clWhite, 100), 1);
}

void TQvFooter::FireButtonClick(int Index) {
  if (dropDown_->OnDropDownFooterButtonClick) dropDown_->OnDropDownFooterButtonClick(dropDown_, Index);
}

// In a 200 by 22 footer this is X from 189 and Y from 8.
bool TQvFooter::InGripZone(int X, int Y) const { return X > Width() - 12 && Y > Height() - 15; }

void TQvFooter::RestoreCursor() {
  if (Screen->Cursor() != savedCursor_) Screen->SetCursor(savedCursor_);
}

void TQvFooter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQvDropDownBar::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || !HasSizeGrip() || Parent() == nullptr || !InGripZone(X, Y)) return;
  // Capture is released before the resize begins, so the footer does not hold on to the mouse
  // while the form is being sized.
  SetMouseCapture(false);
  if (auto* form = dynamic_cast<TCustomForm*>(Parent())) StartWindowResize(form);
}

void TQvFooter::MouseMove(TShiftState Shift, int X, int Y) {
  TQvDropDownBar::MouseMove(Shift, X, Y);
  if (!HasSizeGrip() || Parent() == nullptr) return;
  if (InGripZone(X, Y)) {
    // This is the screen-wide cursor, so each way out of the zone has to put it back: moving off
    // it, releasing the button or leaving the footer.
    if (Screen->Cursor() != crSizeNWSE) Screen->SetCursor(crSizeNWSE);
  } else {
    RestoreCursor();
  }
}

void TQvFooter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQvDropDownBar::MouseUp(Button, Shift, X, Y);
  if (HasSizeGrip() && Parent() != nullptr) RestoreCursor();
}

void TQvFooter::WndProc(TMessage& Message) {
  // The cursor is noted on entry, before MouseMove can change it. The resize cursor itself is not
  // saved, or RestoreCursor would keep it on screen for good.
  if (Message.Msg == CM_MOUSEENTER && HasSizeGrip() && Parent() != nullptr && Screen->Cursor() != crSizeNWSE)
    savedCursor_ = Screen->Cursor();
  TQvDropDownBar::WndProc(Message);
  if (Message.Msg == CM_MOUSELEAVE && HasSizeGrip() && Parent() != nullptr) RestoreCursor();
}
