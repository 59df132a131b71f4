// Stands in for the system clipboard's bitmap format (CF_DIB) and its text format (CF_TEXT) over
// the window system's clipboard: a frame goes in as a packed 24-bit DIB and comes out as one; a
// text goes in and out as Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Puts a packed DIB (header, colour table, pixels) on the clipboard as a picture; false when the
// block is not a DIB the picture reader takes.
bool SetClipboardDib(const std::vector<std::uint8_t>& PackedDib);
// The clipboard's picture as a packed 24-bit bottom-up DIB; empty when it holds none.
std::vector<std::uint8_t> GetClipboardDib();
// The clipboard's text in Windows-1252 (characters outside it as "?"); empty when it holds none.
std::string GetClipboardText();
bool ClipboardHasText();
void SetClipboardText(const std::string& Text);
