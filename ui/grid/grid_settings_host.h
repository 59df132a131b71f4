// What the grid's settings objects ask of the grid that owns them beyond repainting: the string
// grid answers these; a grid that does not gets the neutral answers of the defaults.
#pragma once

#include "platform/graphics/graphics.h"

struct TFixedCellColors {
  TColor From = clNone;
  TColor To = clNone;
  TColor MirrorFrom = clNone;
  TColor MirrorTo = clNone;
  TColor Border = clNone;
};

class IGridSettingsHost {
public:
  virtual ~IGridSettingsHost() = default;
  // The grid sits in a form designer.
  virtual bool SettingsDesigning() const { return false; }
  // The grid is being loaded from a stored form.
  virtual bool SettingsLoading() const { return false; }
  // The colours of fixed cells: normal, hovered and pressed.
  virtual void SetFixedGradientColors(const TFixedCellColors&) {}
  virtual void SetFixedHoverColors(const TFixedCellColors&) {}
  virtual void SetFixedDownColors(const TFixedCellColors&) {}
  // The filter row was switched on or off: filtering ends, its conditions and texts are cleared
  // and, when switched off, the column headers come back.
  virtual void FilterEditSwitched(bool) {}
  // Stretches the columns now (the column size settings changed).
  virtual void StretchColumns() {}
  // Registers (or revokes) the grid as an OLE drop target; answers whether it succeeded.
  virtual bool RegisterDropTarget() { return false; }
  virtual void RevokeDropTarget() {}
  // Sets the process-wide flag that lets rich text be dropped.
  virtual void SetRichTextDrop(bool) {}
};
