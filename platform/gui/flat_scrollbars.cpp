/*
 * Gives null for whatever name is asked; the argument stays unread.
 */
#include "platform/gui/flat_scrollbars.h"

void* FindFlatScrollBarFunction(const char*) { return nullptr; }
