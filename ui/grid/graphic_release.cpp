#include "ui/grid/graphic_release.h"

#include "ui/grid/cell_graphic.h"

bool FreeCellGraphic(TObject* Graphic) {
  auto* g = dynamic_cast<TCellGraphic*>(Graphic);
  if (!g) return false;
  delete g;
  return true;
}
