// Stands in for the framework's component base: ownership (an owner frees what it owns), a name
// and a tag, free notification for components that refer to each other, and the loading state.
//
// Destruction order: ~TComponent tells every component registered through FreeNotification, then
// frees the owned components (last inserted first), then leaves its owner. A derived class whose
// owned components depend on the derived part (widgets, handles) calls DestroyComponents() at the
// start of its own destructor, because C++ has already torn the derived part down by the time
// ~TComponent runs.
#pragma once

#include "platform/base/exception.h"
#include "platform/base/object.h"

#include <cstdint>
#include <string>
#include <vector>

class EComponentError : public Exception {
public:
  using Exception::Exception;
};

enum class TOperation { opInsert, opRemove };

// ComponentState flags.
enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csDestroying = 1u << 1,
  csDesigning = 1u << 2,
};
using TComponentState = unsigned;

class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

  const std::string& Name() const { return name_; }
  // Raises EComponentError when another component of the same owner already has the name
  // (compared without regard to ASCII case); an empty name is always allowed.
  virtual void SetName(const std::string& NewName);

  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t Value) { tag_ = Value; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int Index) const;
  const std::vector<TComponent*>& ComponentList() const { return components_; }
  // The owned component with this name (ASCII case-insensitive), or nullptr.
  TComponent* FindComponent(const std::string& AName) const;

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, last inserted first.
  void DestroyComponents();

  // AComponent will call this component's Notification(AComponent, opRemove) when it is freed
  // (and vice versa: the link is mutual, so either side may go first).
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateFlag Flag) const { return (state_ & Flag) != 0; }
  // Marks the component as being set up (csLoading); Loaded() ends it.
  void BeginLoading() { state_ |= csLoading; }
  void SetDesigning(bool Value);
  // Sets csDestroying on this component and on every owned one.
  void Destroying();

  // Called when the set-up of the component is complete; clears csLoading.
  virtual void Loaded();

protected:
  // Insert/remove notification for owned components and for free-notification partners.
  // The default forwards to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
  void Remove(TComponent* AComponent);
  void Insert(TComponent* AComponent);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::intptr_t tag_ = 0;
  TComponentState state_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
};
