// Frees a cell's graphic object when it is a cell graphic record (the only kind the grid owns).
#pragma once

class TObject;

// Deletes the object when it is a TCellGraphic and answers true; leaves any other object alone.
bool FreeCellGraphic(TObject* Graphic);

// Graphics the grid made for a cell itself (NewCellGraphic, also while a cell stream loads) are
// the cell's whatever their kind. A virtual or row check box graphic put into a cell from outside
// is shared and stays its maker's: taking it out of a cell does not free it.
void NoteGridMadeGraphic(const TObject* Graphic);
void ForgetGridMadeGraphic(const TObject* Graphic);
// Whether a graphic taken out of a cell goes with it: every kind but a shared check box.
bool CellOwnsGraphic(const TObject* Graphic);
