// A TAB-separated text with line ends, as the clipboard and a drop hand it to the grid, taken
// apart into lines of fields. Shared by the paste and the drop's measuring of the dropped text.
#pragma once

#include <string>
#include <vector>

using TPastedLines = std::vector<std::vector<std::string>>;

// Fields end at a TAB, lines at CR LF, LF or CR. A quote at a field's start opens a quoted field
// that ends at a quote before a TAB, a line end or the text's end, with doubled quotes inside; it
// may hold TABs and line breaks. A quoted field that never closes is taken as it stands. A field
// with a line feed has each character 11 turned into CR LF. A text that ends with a line end has
// one last line of one empty field.
TPastedLines SplitPastedText(const std::string& Text);
// The line holds one empty field.
bool IsEmptyPastedLine(const std::vector<std::string>& Fields);
