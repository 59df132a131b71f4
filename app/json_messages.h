// The JSON messages the program builds for its own JSON input (the COSA adapter's translations
// and the main window's test senders): an id as the first member "JIDS" and the last "SDIJ",
// every scalar a JSON string, written as compact text.
#pragma once

#include <array>
#include <string>
#include <vector>

// The text table: "TL" with "Header" (the two texts) and "Lines", eight members named "Line" of
// five cells each (missing lines are empty, lines beyond eight are left out), then "SCR" "4".
using TJsonTableLine = std::array<std::string, 5>;
inline constexpr int JsonTableLines = 8;
std::string JsonTableMessage(const std::string& id, const std::string& header1, const std::string& header2,
                             const std::vector<TJsonTableLine>& lines);

// "SCR" with the page as text.
std::string JsonPageMessage(const std::string& id, const std::string& page);

// A key ("JPICT", "VIDEO", or a background key) with a list of one object holding the file
// under the member name; then "SCR" with the page unless the page is empty.
std::string JsonFileMessage(const std::string& id, const char* key, const char* member, const std::string& file,
                            const std::string& page);
