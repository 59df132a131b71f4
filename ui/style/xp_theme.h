// Binding to the visual-styles library: loaded once when the program starts and released when
// it ends, with one pointer per theme function looked up by name. Painters test
// ThemeLibraryLoaded (or the pointer) before calling through it; a function the library does not
// have stays null.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gui/qt/theme_parts.h"

extern bool ThemeLibraryLoaded;

// The functions in the order they are looked up ("OpenThemeDataForDpi" may be missing).
extern const char* const ThemeFunctionNames[];
extern const int ThemeFunctionCount;

// Loads the library and binds every pointer (nothing when it is loaded already).
void InitThemeLibrary();
// Releases it; every pointer becomes null.
void FreeThemeLibrary();
// The bound address of a theme function, null when not bound.
void* ThemeFunction(std::string_view Name);

// Typed pointers of the functions the painters call.
extern HTHEME (*OpenThemeDataPtr)(HWND, const char16_t*);
extern HRESULT (*CloseThemeDataPtr)(HTHEME);
extern HRESULT (*DrawThemeBackgroundPtr)(HTHEME, TCanvas*, int, int, const TRect*, const TRect*);
extern bool (*IsThemeActivePtr)();
