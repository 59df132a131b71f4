// Stands in for the system clipboard's bitmap format (CF_DIB) and its text format (CF_TEXT) over
// the window system's clipboard: a frame goes in as a packed 24-bit DIB and comes out as one; a
// text goes in and out as Windows-1252 here and as UTF-8 (text/plain;charset=utf-8) for the other
// programs, which may hand it over as UTF-8 or UTF-16, with or without a byte-order mark.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/messages.h"

// Puts a packed DIB (header, colour table, pixels) on the clipboard as a picture; false when the
// block is not a DIB the picture reader takes.
bool SetClipboardDib(const std::vector<std::uint8_t>& PackedDib);
// The clipboard's picture as a packed 24-bit bottom-up DIB; empty when it holds none.
std::vector<std::uint8_t> GetClipboardDib();
// The clipboard's text in Windows-1252 (characters outside it as "?", a leading byte-order mark
// dropped); empty when it holds none.
std::string GetClipboardText();
// The clipboard's text in UTF-8 as other programs put it there, a leading byte-order mark
// dropped; empty when it holds none.
std::string GetClipboardTextUtf8();
bool ClipboardHasText();
void SetClipboardText(const std::string& Text);

// One clipboard transaction: the formats gathered here go on the clipboard together, in one
// step, replacing what it held. Plain text is given in Windows-1252 or UTF-8 and goes out as UTF-8
// (text/plain, text/plain;charset=utf-8), rich text travels as
// text/rtf and as the "Rich Text Format" type (there with a terminating NUL), registered formats
// as their private mime types (clipboard_formats.h).
class TClipboardTransaction {
public:
  void SetText(const std::string& Text);
  void SetTextUtf8(const std::string& Text);
  void SetRichText(const std::string& Rtf);
  void SetFormatData(UINT Format, const std::vector<std::uint8_t>& Data);
  bool Empty() const { return formats_.empty() && !hasText_; }
  // Puts everything on the clipboard; false when there is no clipboard.
  bool Commit();

private:
  bool hasText_ = false, utf8_ = false;
  std::string text_;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> formats_;
};

// The clipboard's rich text (text/rtf, else the "Rich Text Format" type), without a final NUL;
// empty when it holds none.
std::string GetClipboardRichText();
bool ClipboardHasRichText();
