/*
 * Builds a tree of components in which an owner deletes what it owns, and links components that
 * must hear of each other's end. InsertComponent and RemoveComponent keep components_ and owner_
 * in step and send a Notification that travels down the owner's tree. Destruction marks the
 * subtree, tells the linked partners, deletes the children from the last to the first and finally
 * leaves the owner.
 */
#include "platform/base/component.h"

#include "platform/base/textconv.h"

#include <algorithm>

namespace {


// Does nothing when c is not in the list, which RemoveFreeNotification relies on.
void Erase(std::vector<TComponent*>& list, TComponent* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  while (!freeNotifies_.empty()) {
    TComponent* partner = freeNotifies_.back();
    freeNotifies_.pop_back();
    // Both halves of the link are gone before the partner is called, so neither side keeps a
    // pointer to the other. The loop reads the list afresh each round because a handler may change
    // it.
    Erase(partner->freeNotifies_, this);
    partner->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == name_) return;
  if (!NewName.empty() && owner_) {
    TComponent* other = owner_->FindComponent(NewName);
    // The lookup may return this very component when SameTextAscii takes the old and new names as
    // equal; that is no clash.
    if (other && other != this)
      throw EComponentError("A component named " + NewName + " already exists");
  }
  name_ = NewName;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EComponentError("List index out of bounds (" + std::to_string(Index) + ")");
  return components_[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // An empty name matches nothing, so an owner can hold many unnamed components.
  if (AName.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameTextAscii(c->name_, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ == this) return;
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  if (!AComponent->name_.empty()) {
    TComponent* other = FindComponent(AComponent->name_);
    if (other) throw EComponentError("A component named " + AComponent->name_ + " already exists");
  }
  Insert(AComponent);
  if (HasState(csDesigning)) AComponent->SetDesigning(true);
  // Sent after the insertion, so the new component is part of the walk and hears of itself too.
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ != this) return;
  // Sent while the component is still in the list, so it also receives the news of its own
  // removal.
  Notification(AComponent, TOperation::opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  components_.push_back(AComponent);
  AComponent->owner_ = this;
}

void TComponent::Remove(TComponent* AComponent) {
  Erase(components_, AComponent);
  AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    // Clears owner_ before the delete, so the child's destructor does not call back into
    // RemoveComponent.
    Remove(c);
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // The link is stored on both sides, without duplicates, so whichever component dies first can
  // tell the other, and one Erase per side undoes it.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
    freeNotifies_.push_back(AComponent);
  if (std::find(AComponent->freeNotifies_.begin(), AComponent->freeNotifies_.end(), this) ==
      AComponent->freeNotifies_.end())
    AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  Erase(freeNotifies_, AComponent);
  Erase(AComponent->freeNotifies_, this);
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    state_ |= csDesigning;
  else
    state_ &= ~static_cast<unsigned>(csDesigning);
  for (TComponent* c : components_) c->SetDesigning(Value);
}

void TComponent::Destroying() {
  // A component already marked ends the walk here, so children marked along with their owner do
  // not repeat it in their own destructors.
  if (HasState(csDestroying)) return;
  state_ |= csDestroying;
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::Loaded() { state_ &= ~static_cast<unsigned>(csLoading); }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // The link to a component being removed is dropped first, before the children hear of it.
  if (Operation == TOperation::opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Owned components may be removed while we walk, so index from the end and re-check bounds.
  for (size_t i = components_.size(); i-- > 0;) {
    // If the handler of child 4 out of five leaves only two, indexes 3 and 2 are skipped and the
    // walk goes on at 1.
    if (i >= components_.size()) continue;
    components_[i]->Notification(AComponent, Operation);
  }
}
