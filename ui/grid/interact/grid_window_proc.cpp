// The window procedure's own branches: the editors' notices, panning's start, steps and end, and
// the right and middle buttons.
#include "platform/gui/combobox.h"
#include "platform/gui/set_cursor.h"
#include "platform/kernel/messages.h"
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
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
      // A press or key ends panning and then does what it does.
      StopPanning();
      return false;
    default: return false;
  }
}

void TGridInteraction::WMRButtonDown(TMessage& Message) { InheritedWndProc(Message); }

void TGridInteraction::WMMButtonDown(TMessage& Message) {
  if (panning_) StopPanning();
  else StartPanning(Message);
  InheritedWndProc(Message);
}

void TGridInteraction::WMMButtonUp(TMessage& Message) { InheritedWndProc(Message); }
