// The grid's own resource bitmaps (check boxes, radio buttons, node and filter glyphs), put
// into the program's resource registry on first use.
#pragma once

void RegisterGridResourceBitmaps();
// The nine filter-type glyph names, in the order of the filter types.
const char* const* GridFilterTypeResourceNames();
