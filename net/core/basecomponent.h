// Component bases of the internet library: every component of the library (connections,
// I/O handlers, servers, schedulers, intercepts, user managers) derives from TNetBaseComponent.
//
// Set-up that the original put into a PrepareComponent hook is done by the constructors of the
// classes here; C++ runs them in base-to-derived order, which gives every component the same
// initial state however it is made.
#pragma once

#include "platform/base/component.h"

class TNetInitializerComponent : public TComponent {
public:
  explicit TNetInitializerComponent(TComponent* owner = nullptr) : TComponent(owner) {}

  // True while the component is being set up from a definition (between BeginLoading and
  // Loaded).
  bool IsLoadingState() const { return HasState(csLoading); }
  bool IsDesigning() const { return HasState(csDesigning); }
};

class TNetBaseComponent : public TNetInitializerComponent {
public:
  explicit TNetBaseComponent(TComponent* owner = nullptr) : TNetInitializerComponent(owner) {}
};
