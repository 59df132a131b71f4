/*
 * Loads the visual-styles library during static initialisation and fills a table of function
 * addresses, from which the four typed pointers are then bound by name. ThemeLibraryLoaded governs
 * all lookups: while it is false, ThemeFunction returns null. Release resets the flag, the table
 * and the typed pointers together, so loading can run again afterwards.
 */
#include "ui/style/xp_theme.h"

#include <array>

bool ThemeLibraryLoaded = false;

const char* const ThemeFunctionNames[] = {
    "OpenThemeData", "OpenThemeDataForDpi", "CloseThemeData", "DrawThemeBackground", "DrawThemeText",
    "GetThemeBackgroundContentRect", "GetThemeBackgroundExtent", "GetThemeTextExtent", "GetThemeTextMetrics",
    "GetThemeBackgroundRegion", "HitTestThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent", "GetThemeColor", "GetThemeMetric", "GetThemeString", "GetThemeBool",
    "GetThemeInt", "GetThemeEnumValue", "GetThemePosition", "GetThemeFont", "GetThemeRect", "GetThemeMargins",
    "GetThemeIntList", "SetWindowTheme", "GetThemeFilename", "GetThemeSysColor", "GetThemeSysColorBrush",
    "GetThemeSysBool", "GetThemeSysSize", "GetThemeSysFont", "GetThemeSysString", "GetThemeSysInt",
    "IsThemeActive", "IsAppThemed", "GetWindowTheme", "GetThemePartSize", "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled", "GetThemeAppProperties", "SetThemeAppProperties", "GetCurrentThemeName",
    "GetThemeDocumentationProperty", "DrawThemeParentBackground", "EnableTheming"};
const int ThemeFunctionCount = sizeof(ThemeFunctionNames) / sizeof(ThemeFunctionNames[0]);

HTHEME (*OpenThemeDataPtr)(HWND, const char16_t*) = nullptr;
HRESULT (*CloseThemeDataPtr)(HTHEME) = nullptr;
HRESULT (*DrawThemeBackgroundPtr)(HTHEME, TCanvas*, int, int, const TRect*, const TRect*) = nullptr;
bool (*IsThemeActivePtr)() = nullptr;

namespace {

std::uintptr_t library = 0;
// Runs parallel to ThemeFunctionNames: the address at index i belongs to the name at index i.
std::array<void*, sizeof(ThemeFunctionNames) / sizeof(ThemeFunctionNames[0])> pointers{};

template <class F>
void Bind(F& target, const char* name) {
  target = reinterpret_cast<F>(ThemeFunction(name));
}

// Loaded with the program, released at its end.
struct Lifetime {
  Lifetime() { InitThemeLibrary(); }
  ~Lifetime() { FreeThemeLibrary(); }
} lifetime;

}  // namespace

void InitThemeLibrary() {
  if (ThemeLibraryLoaded) return;
  library = LoadThemeLibrary();
  // A handle value below 32 counts as a failed load. The flag stays false and the pointers null,
  // so a later call tries again.
  if (library < 32) return;
  // Must be set before the Bind calls, which go through ThemeFunction and would get null for every
  // name otherwise. The table has to be filled before them for the same reason.
  ThemeLibraryLoaded = true;
  for (int i = 0; i < ThemeFunctionCount; ++i) pointers[std::size_t(i)] = GetThemeProcAddress(ThemeFunctionNames[i]);
  Bind(OpenThemeDataPtr, "OpenThemeData");
  Bind(CloseThemeDataPtr, "CloseThemeData");
  Bind(DrawThemeBackgroundPtr, "DrawThemeBackground");
  Bind(IsThemeActivePtr, "IsThemeActive");
}

void FreeThemeLibrary() {
  if (!ThemeLibraryLoaded) return;
  ThemeLibraryLoaded = false;
  library = 0;
  pointers.fill(nullptr);
  OpenThemeDataPtr = nullptr;
  CloseThemeDataPtr = nullptr;
  DrawThemeBackgroundPtr = nullptr;
  IsThemeActivePtr = nullptr;
}

void* ThemeFunction(std::string_view Name) {
  if (!ThemeLibraryLoaded) return nullptr;
  for (int i = 0; i < ThemeFunctionCount; ++i)
    if (Name == ThemeFunctionNames[i]) return pointers[std::size_t(i)];
  return nullptr;
}
