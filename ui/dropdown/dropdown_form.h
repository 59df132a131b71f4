// The pop-up form of a drop-down: a borderless topmost window owned by the edit's form that paints
// the pop-up background and border from its drop-down's settings, creates and refreshes the header
// and footer bars, answers the sizing corner while its grip is on, and closes the drop-down when a
// window outside the pop-up takes the activation.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gui/forms.h"

class TQvCustomDropDown;
class TQvHeader;
class TQvFooter;
class TPopupActivationWatch;

class TDropDownForm : public TForm {
public:
  explicit TDropDownForm(TComponent* AOwner);
  ~TDropDownForm() override;

  void AttachDropDown(TQvCustomDropDown* ADropDown);
  TQvCustomDropDown* DropDown() const { return dropDown_; }
  // Creates the bars a visible look asks for and refreshes the existing ones.
  void UpdateBars();
  TQvHeader* HeaderBar() const { return header_; }
  TQvFooter* FooterBar() const { return footer_; }

  // The window that became active when the shown pop-up lost the activation (null: a window that
  // is not one of the program's forms). A window the pop-up owns keeps it open; any other closes
  // the drop-down with CancelOnDeactivate.
  void Deactivated(TCustomForm* Activated);
  // The pop-up became active: the edit's form keeps its active look.
  void Activated();
  // Non-client hit test of a client point: the sizing corner (17) inside the bottom-right
  // 10 x 10 pixels while the grip is on, else nowhere (0).
  int HitTest(TPoint ClientPoint) const;
  static constexpr int kSizingCorner = 17;

  // GetTickCount when the shown pop-up last lost the activation; 0 until then.
  std::uint32_t DeactivationTime = 0;
  bool Shadow = true;
  bool Grip = false;
  // What a deactivation hands to the drop-down's DoDropUp: true restores the value.
  bool CancelOnDeactivate = true;
  // While set, losing the activation is ignored.
  bool KeepOpen = false;
  // Set while a deactivation is being handled; the drop-down does not open while it is set.
  bool Deactivating = false;
  TNotifyEvent OnSizing;
  TNotifyEvent OnSized;
  // Wheel turns over the pop-up.
  TNotifyEvent OnMouseWheelDown;
  TNotifyEvent OnMouseWheelUp;

  // Paints the background and the border onto the canvas (the form's own paint does the same).
  void PaintBackground(TCanvas& ACanvas);
  // Keeps the window above the edit's form and owned by it (called before it is shown).
  void PrepareWindow();

protected:
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void AdjustClientRect(TRect& R) override;
  void WndProc(TMessage& Message) override;

private:
  template <class Bar, class Look>
  void UpdateBar(Bar*& Field, Look& Appearance, TAlign Alignment);
  TQvCustomDropDown* dropDown_ = nullptr;
  TQvHeader* header_ = nullptr;
  TQvFooter* footer_ = nullptr;
  std::unique_ptr<TPopupActivationWatch> watch_;
};
