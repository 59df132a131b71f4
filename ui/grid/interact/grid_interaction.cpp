// The interaction's life with its grid, its registration and the routing of the mouse messages.
#include "ui/grid/interact/grid_interaction.h"

#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/gui/key_state.h"
#include "platform/gui/paint_overlay.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/string_grid.h"

void RegisterGridInteractionWithGrid() {
  RegisterGridEditing([](TQvStringGrid& Grid) -> std::unique_ptr<TGridEditing> {
    return std::make_unique<TGridInteraction>(Grid);
  });
}

TShiftState PressShiftState() {
  if (GetKeyState(VK_MENU) < 0) return ssAlt;
  if (GetKeyState(VK_SHIFT) < 0) return ssShift;
  if (GetKeyState(VK_CONTROL) < 0) return ssCtrl;
  return 0;
}

TShiftState KeyboardShiftState() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

bool IsLeftButtonDown() { return GetKeyState(VK_LBUTTON) < 0; }

TGridInteraction::TGridInteraction(TQvStringGrid& Grid) : TGridEditCycle(Grid) {}

TGridInteraction::~TGridInteraction() { FreeDragImage(); }

void TGridInteraction::UpdateProportionalThumbs() {
  if (!grid_.ScrollProportional || grid_.ScrollType == ssMetro || grid_.HasState(csDesigning)) return;
  grid_.UpdateProportionalVScroll();
  grid_.UpdateProportionalHScroll();
}

bool TGridInteraction::WndProc(TMessage& Message) {
  // A release (after dragging a thumb or sizing a line) and the focus arriving bring the
  // proportional thumbs up to date before anything else happens.
  if (Message.Msg == WM_LBUTTONUP || Message.Msg == CM_ENTER) UpdateProportionalThumbs();
  if (WindowBranches(Message)) return true;
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return true;
    case WM_LBUTTONUP: WMLButtonUp(Message); return true;
    case WM_LBUTTONDBLCLK:
      // The release after a double click does not sort.
      dblClickLatch_ = true;
      return TGridEditCycle::WndProc(Message);
    case WM_RBUTTONDOWN: WMRButtonDown(Message); return true;
    case WM_RBUTTONUP: WMRButtonUp(Message); return true;
    case WM_MBUTTONDOWN: WMMButtonDown(Message); return true;
    case WM_MBUTTONUP: WMMButtonUp(Message); return true;
    case WM_MOUSEMOVE: WMMouseMove(Message); return true;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); return true;
    case CM_MOUSEENTER: CMMouseEnter(Message); return true;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return true;
    default: return TGridEditCycle::WndProc(Message);
  }
}
