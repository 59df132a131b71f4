/*
 * Decides whether a graphic leaving a cell belongs to that cell, and deletes cell graphics. A
 * shared set of addresses marks those the grid made; an address must be forgotten when its graphic
 * dies, or a later shared check box at the same address would count as owned.
 */
#include "ui/grid/graphic_release.h"

#include <unordered_set>

#include "ui/grid/cell_graphic.h"

namespace {
std::unordered_set<const TObject*>& GridMadeGraphics() {
  static std::unordered_set<const TObject*> made;
  return made;
}
}  // namespace

void NoteGridMadeGraphic(const TObject* Graphic) {
  if (Graphic) GridMadeGraphics().insert(Graphic);
}

void ForgetGridMadeGraphic(const TObject* Graphic) {
  std::unordered_set<const TObject*>& made = GridMadeGraphics();
  if (!made.empty()) made.erase(Graphic);
}

bool CellOwnsGraphic(const TObject* Graphic) {
  const auto* g = dynamic_cast<const TBaseCellGraphic*>(Graphic);
  // The set matters only for the two check box kinds; null and other objects answer true without
  // it.
  if (!g || (g->CellType() != ctVirtCheckBox && g->CellType() != ctRowCheckBox)) return true;
  return GridMadeGraphics().count(Graphic) > 0;
}

bool FreeCellGraphic(TObject* Graphic) {
  auto* g = dynamic_cast<TCellGraphic*>(Graphic);
  if (!g) return false;
  delete g;
  return true;
}
