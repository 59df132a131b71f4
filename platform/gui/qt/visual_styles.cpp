/*
 * IsAppThemed in theme_parts.cpp passes this constant answer on.
 */
#include "platform/gui/qt/visual_styles.h"

bool IsThemeActive() { return true; }
