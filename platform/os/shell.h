// Opening documents and addresses with the desktop's programs: stands in for shell execution of
// files and URLs (the browser for web addresses). Replaceable, so tests record the requests.
#pragma once

#include <functional>
#include <string>

// Opens a file, folder or address (Windows-1252 text); true when the desktop accepted it.
bool ShellOpen(const std::string& Target);

using TShellOpenHandler = std::function<bool(const std::string& Target)>;
// Replaces the handler (an empty one restores the default) and returns the previous one.
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler);

// Percent-encodes a text (Windows-1252) for a URL query value: UTF-8 bytes, everything but
// letters, digits and "-._~" encoded.
std::string UrlEncode(const std::string& Text);
