// Frees a cell's graphic object when it is a cell graphic record (the only kind the grid owns).
#pragma once

class TObject;

// Deletes the object when it is a TCellGraphic and answers true; leaves any other object alone.
bool FreeCellGraphic(TObject* Graphic);
