#include "ui/core/cell_checker.h"

TQvStringGridCheck::TQvStringGridCheck(TComponent* AOwner) : TComponent(AOwner) {}

TQvStringGridCheck::~TQvStringGridCheck() { SetGrid(nullptr); }

std::string TQvStringGridCheck::MarkError(int /*ACol*/, int /*ARow*/, const std::string& Value) {
  lastResult_ = true;
  return Value;
}

std::string TQvStringGridCheck::Correct(int /*ACol*/, int /*ARow*/, const std::string& Value) {
  lastResult_ = true;
  return Value;
}

void TQvStringGridCheck::SetGrid(TComponent* Value) {
  if (Value == grid_) return;
  if (grid_) grid_->RemoveFreeNotification(this);
  grid_ = Value;
  if (grid_) grid_->FreeNotification(this);
}

void TQvStringGridCheck::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == grid_) grid_ = nullptr;
}
