// The window procedure's own branches: the editors' notices, panning's start, steps and end, and
// the right and middle buttons.
#include "platform/gui/combobox.h"
#include "platform/gui/forms.h"
#include "platform/gui/set_cursor.h"
#include "platform/kernel/messages.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/string_grid.h"

bool TGridInteraction::WindowBranches(TMessage& Message) {
  switch (Message.Msg) {
    case WM_COMMAND:
      ComboNotice(Message);
      return true;
    case WM_TIMER:
      if (Message.WParam != kPanTimer) return false;
      if (panning_ && grid_.IntelliPan != ipNone) PanStep();
      return true;
    case WM_SETCURSOR:
      // The pan cursor stays while panning.
      if (!panning_) return false;
      SetControlCursorShape(grid_, panCursor_);
      Message.Result = 1;
      return true;
    case WM_CANCELMODE:
      if (grid_.EnhRowColMove && (grid_.GridState() == gsRowMoving || grid_.GridState() == gsColMoving))
        CancelHeaderMove();
      return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
      // A press or key ends panning and then does what it does.
      StopPanning();
      return false;
    default: return false;
  }
}

// A column or row move broken off from outside: the header picture goes, the scroll timer stops.
void TGridInteraction::CancelHeaderMove() {
  Screen->SetCursor(crDefault);
  if (THeaderDragButton* button = grid_.HeaderDragButton()) button->Hide();
  KillTimer(grid_.Handle(), 1);
  grid_.SetGridState(gsNormal);
}

void TGridInteraction::WMRButtonDown(TMessage& Message) { InheritedWndProc(Message); }

void TGridInteraction::WMMButtonDown(TMessage& Message) {
  if (panning_) StopPanning();
  else StartPanning(Message);
  InheritedWndProc(Message);
}

void TGridInteraction::WMMButtonUp(TMessage& Message) { InheritedWndProc(Message); }
