// The window procedure's own branches, the right and middle buttons, panning and the wheel.
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/string_grid.h"

bool TGridInteraction::WindowBranches(TMessage&) { return false; }

void TGridInteraction::WMRButtonDown(TMessage& Message) { InheritedWndProc(Message); }

void TGridInteraction::WMMButtonDown(TMessage& Message) { InheritedWndProc(Message); }

void TGridInteraction::WMMButtonUp(TMessage& Message) { InheritedWndProc(Message); }

void TGridInteraction::WMMouseWheel(TMessage& Message) { InheritedWndProc(Message); }
