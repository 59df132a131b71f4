/*
 * Holds the settings of a tool tip and copies them between instances; the image list is only
 * referred to, and free notifications keep that reference from dangling.
 */
#include "ui/dropdown/tooltip.h"

#include "platform/graphics/image_list.h"
#include "ui/dropdown/version_text.h"

TQvToolTip::TQvToolTip(TComponent* AOwner) : TComponent(AOwner) { font_.SetColor(clWhite); }

// Withdraws the notification request, so that the list does not later notify a destroyed tool tip.
TQvToolTip::~TQvToolTip() { SetImages(nullptr); }

void TQvToolTip::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
}

void TQvToolTip::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == images_) images_ = nullptr;
}

void TQvToolTip::Assign(const TObject* Source) {
  const auto* s = dynamic_cast<const TQvToolTip*>(Source);
  if (s == nullptr) return;
  ControlBorderColor = s->ControlBorderColor;
  BorderColor = s->BorderColor;
  Color = s->Color;
  font_.Assign(s->font_);
  ImageIndex = s->ImageIndex;
  // Goes through the setter, so that the free notification moves from the old list to the new one.
  SetImages(s->images_);
  Margin = s->Margin;
  MaxWidth = s->MaxWidth;
  Position = s->Position;
  Rounding = s->Rounding;
  Shape = s->Shape;
  X = s->X;
  Y = s->Y;
}

std::string TQvToolTip::Version() const {
  return VersionText(PackVersion(1, 0, 0, 3));
}
