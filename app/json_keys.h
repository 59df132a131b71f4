// The keys of an accepted JSON message, applied to the wall display and the control monitor.
// Each key of TJsonKeyHandler has its entry point here; the entry points this class does not
// override leave their key alone.
#pragma once

#include <string>

#include "app/json_link.h"

class TJsonKeys : public TJsonKeyHandler {
public:
  // "SCR": the page of both displays. The value must be a string holding an integer (otherwise
  // the message breaks off); it is held to 0..14. While the page block after a text page runs,
  // only the text pages (4 and 11) are shown; showing one of them (re)starts the block.
  void KeySCR(TQJSONbase& value, TJsonMessage& message) override;
};

// The text as an integer: optional blanks before it, an optional sign, decimal digits. Anything
// else raises EConvertError.
int JsonStrToInt(const std::string& text);
