// Pop-up windows: a borderless, topmost form owned by another form (it stays above its owner and
// counts as belonging to it), with a drop shadow where the window system draws one; the watch
// that tells a pop-up which window took the activation from it; and the user's resizing of a
// window from its bottom-right corner.
#pragma once

#include <functional>

class TCustomForm;

// The form's window owner (null: none). An owned window belongs to its owner: activating it does
// not count as leaving the owner.
void SetWindowOwner(TCustomForm* Form, TCustomForm* Owner);
TCustomForm* WindowOwner(const TCustomForm* Form);
// Whether one of Window's owners (its owner, that one's owner, ...) is Owner; Window itself is not
// compared.
bool IsOwnedBy(const TCustomForm* Window, const TCustomForm* Owner);

// Makes the form a pop-up: no frame, above the other windows, owned by Owner (may be null), with a
// shadow when Shadow is set. Call before the form is shown.
void MakePopupWindow(TCustomForm* Popup, TCustomForm* Owner, bool Shadow);

// Reports to the pop-up every activation it loses while it is shown: the form that became active
// (null for a window that is not one of the program's forms, or for none). Tests may report
// activations of their own through Deactivated.
class TPopupActivationWatch {
public:
  using THandler = std::function<void(TCustomForm* Activated)>;
  TPopupActivationWatch(TCustomForm* Popup, THandler Handler);
  ~TPopupActivationWatch();
  TPopupActivationWatch(const TPopupActivationWatch&) = delete;
  TPopupActivationWatch& operator=(const TPopupActivationWatch&) = delete;
  void Deactivated(TCustomForm* Activated);

private:
  struct Impl;
  Impl* impl_;
};

// Reports the wheel turns over the control (and those its children leave) to Handler: Down for a turn towards
// the user. The relay ends with the control.
class TControl;
void RelayMouseWheel(TControl* Control, std::function<void(bool Down)> Handler);

// Starts resizing the form from its bottom-right corner with the left button held: the window
// system's own resize when it offers one, else the form follows the mouse until the button is
// released.
void StartWindowResize(TCustomForm* Form);
