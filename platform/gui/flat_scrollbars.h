// The common-controls library's flat scroll bars ("InitializeFlatSB", "UninitializeFlatSB",
// "FlatSB_SetScrollProp", "FlatSB_SetScrollInfo", "FlatSB_ShowScrollBar"), looked up by name at
// each call as the functions of a library loaded at run time are. This system has no such
// library: every lookup answers null and the callers keep the normal bars.
#pragma once

void* FindFlatScrollBarFunction(const char* Name);
