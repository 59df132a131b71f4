// Realistic JSON messages for the benchmarks: a table message of 20 lines of 12 cells and an
// athlete-panel message, as the timing software sends them.
#pragma once

#include <string>

// With uniqueKeys every line has a key of its own ("Line1".."Line20"): libraries that keep only
// one member of a name then still hold the whole message, as a fair writing comparison needs.
inline std::string TableMessage(bool uniqueKeys = false) {
  const std::string id = "TBQ22B65460";
  std::string text = "{\"JIDS\":\"" + id + "\",\"TL\":{\"Header\":[\"100m H\\u00fcrden Frauen - Finale\",\"\"],\"Lines\":{";
  for (int row = 0; row < 20; ++row) {
    if (row) text += ',';
    text += uniqueKeys ? "\"Line" + std::to_string(row + 1) + "\":[" : std::string("\"Line\":[");
    for (int column = 0; column < 12; ++column) {
      if (column) text += ',';
      switch (column) {
        case 0: text += "\"" + std::to_string(row + 1) + "\""; break;
        case 1: text += "\"" + std::to_string(100 + row * 7) + "\""; break;
        case 2: text += "\"M\\u00fcller-L\\u00fcdenscheidt, Anna-Lena\""; break;
        case 3: text += "\"TV Bonn-R\\u00f6ttgen 1888 e.V.\""; break;
        case 4: text += "\"GER\""; break;
        case 5: text += "\"12," + std::to_string(10 + row) + "\""; break;
        case 6: text += "\"+0,4\""; break;
        case 7: text += "\"SB\""; break;
        default: text += "\"\""; break;
      }
    }
    text += ']';
  }
  text += "}},\"SCR\":\"4\",\"SDIJ\":\"" + id + "\"}";
  return text;
}

inline std::string PanelMessage() {
  const std::string id = "TBQ22B65461";
  return "{\"JIDS\":\"" + id +
         "\",\"QPANEL\":[{\"HEADLINE\":\"Weitsprung M\\u00e4nner\",\"PANELNUMBER\":\"2\",\"WBNAME\":\"Finale\"}],"
         "\"NEXTATHLETE\":[{\"NAME\":\"Schr\\u00f6der\",\"VNAME\":\"J\\u00f6rg\",\"NATION\":\"GER\",\"CLUB\":\"LG "
         "Stadtwerke M\\u00fcnchen\",\"BIB\":\"217\",\"ATTEMPT\":\"2\",\"RANK\":\"3\",\"DIST\":\"7,84\",\"WIND\":\"+1,2\","
         "\"COUNTDOWN\":\"60\",\"AK\":\"M\",\"RESULT\":\"\",\"V1V6\":\"7,61 x 7,84 - - -\"}],"
         "\"MEASURED\":[{\"NAME\":\"Huber\",\"VNAME\":\"Lukas\",\"NATION\":\"AUT\",\"ATTEMPT\":\"2\",\"RANK\":\"1\","
         "\"DIST\":\"8,02\",\"WIND\":\"-0,3\",\"NUMVAL\":8.02,\"VALID\":true}],\"SDIJ\":\"" + id + "\"}";
}
