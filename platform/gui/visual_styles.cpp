/*
 * Answers true unconditionally; no desktop or widget state is consulted.
 */
#include "platform/gui/visual_styles.h"

bool IsThemeActive() { return true; }
