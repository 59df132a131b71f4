/*
 * Supplies the pass-through checker and keeps its grid link current, clearing it when the grid is
 * destroyed.
 */
#include "ui/core/cell_checker.h"

#include "ui/core/component_link.h"

TQvStringGridCheck::TQvStringGridCheck(TComponent* AOwner) : TComponent(AOwner) {}

TQvStringGridCheck::~TQvStringGridCheck() { SetGrid(nullptr); }

std::string TQvStringGridCheck::MarkError(int /*ACol*/, int /*ARow*/, const std::string& Value) {
  // Resets the result as Correct does, so a false left by an earlier SetLastResult does not
  // outlast this call.
  lastResult_ = true;
  return Value;
}

std::string TQvStringGridCheck::Correct(int /*ACol*/, int /*ARow*/, const std::string& Value) {
  lastResult_ = true;
  return Value;
}

void TQvStringGridCheck::SetGrid(TComponent* Value) { LinkComponent(this, grid_, Value); }

void TQvStringGridCheck::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  Unlinked(grid_, AComponent, Operation);
}
