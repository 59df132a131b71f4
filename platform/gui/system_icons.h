// Icons of files and folders as the desktop shows them: stands in for the shell's system image
// list (SHGetFileInfo with SHGFI_SYSICONINDEX), through the icon provider of the widget toolkit.
#pragma once

#include <string>

#include "platform/graphics/canvas.h"

// The side of the small (16) or large (32) system icons.
int SystemIconSize(bool Large);
// Draws the icon of a file or folder (an existing path gives its own icon, any other name the
// icon of its file type; a number the generic icon of that position: 0 file, 1 folder) at (X, Y),
// transparent, Size pixels square (SystemIconSize when Size is 0 or less).
void DrawSystemIcon(TCanvas& Canvas, int X, int Y, const std::string& Path, bool Large, int Size = 0);
