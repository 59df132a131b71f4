// The scroll bars the drawn grid shows at its right and bottom edge.
#pragma once

// The thickness of a scroll bar in pixels, as the widget style draws it.
int ScrollBarExtent();
