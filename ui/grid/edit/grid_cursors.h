// The string grid's own cursors (its cursor resources): over a column border, over a row border
// and over the selection resizer. Drawn once and registered under their numbers.
#pragma once

#include "platform/gui/controls.h"

constexpr TCursor crGridRowBorder = 8010;
constexpr TCursor crGridColBorder = 8011;
constexpr TCursor crGridSelectionResize = 8012;

void LoadGridCursors();
