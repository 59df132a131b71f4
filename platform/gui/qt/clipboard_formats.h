// Named clipboard formats over the window system's clipboard: a name registered once gives a
// process-wide format id (the same id space as registered window messages), and each format
// travels on the clipboard as a private MIME type made from its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/messages.h"

// The same name (ASCII case-insensitive) gives the same id, in 0xC000..0xFFFF; 0 for an empty
// name.
UINT RegisterClipboardFormat(const std::string& Name);
// The name a format was registered with; empty for an id never registered here.
std::string ClipboardFormatName(UINT Format);
// "application/x-qv-" and the name in lower case, every character other than a letter or a
// digit as '-'; empty for an unknown format.
std::string ClipboardFormatMimeType(UINT Format);
// The registered format whose private mime type this is; 0 when none.
UINT ClipboardFormatOfMimeType(const std::string& MimeType);
// Puts the bytes on the clipboard under the format (alone); false for an unknown format.
bool SetClipboardFormatData(UINT Format, const std::vector<std::uint8_t>& Data);
// The clipboard's bytes of the format; empty when it holds none.
std::vector<std::uint8_t> GetClipboardFormatData(UINT Format);
bool ClipboardHasFormat(UINT Format);
