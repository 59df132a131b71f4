// Markup on arbitrary bytes: entities round-trip, references, highlighting, tag removal and the
// CONTROL tag functions never crash, and a rewritten control value reads back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/html/control_tags.h"
#include "ui/html/markup.h"

// Three properties are checked and abort when broken: the entity round trip under each flag value,
// and the control value read back. The other calls drop their results, so they only show up by
// crashing or hanging.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (DecodeEntities(EncodeEntities(text, true), true) != text) std::abort();
  if (DecodeEntities(EncodeEntities(text, false), false) != text) std::abort();
  DecodeEntitiesForDraw(text, true);
  DecodeNumericReferences(text);
  RemoveHashMarks(text);
  LineBreaksToMarkup(text);
  RemoveHTMLTags(text);
  StripHTML(text);
  for (std::size_t i = 0; i < text.size() && i < 64; ++i)
    if (text[i] == '<') IdentifyMarkupTag(std::string_view(text).substr(i, 8));
  ColorFromValue(text);
  // The second half supplies the search text: with 10 bytes, the first 5 are searched for bytes 5
  // to 8. Empty input gives two empty strings.
  const std::size_t split = size / 2;
  std::string result;
  HighlightTextInHTML(text.substr(0, split), text.substr(split, 4), "HI", result, false, false);
  HighlightTextInHTML(text.substr(0, split), text.substr(split, 4), "HI", result, true, true);
  HasControlTag(text);
  NextEditControlID(text, "");
  GetControlProp(text, "a");
  GetControlMaxLen(text, "a");
  // The fixed tag comes first, so a control with ID "a" exists whatever the input holds.
  std::string edited = "<CONTROL TYPE=\"EDIT\" ID=\"a\" WIDTH=\"5\">" + text;
  const std::string value = text.substr(0, 16);
  if (!SetControlValue(edited, "a", value)) std::abort();
  // The first '>' must close the tag, so one inside the value has to be written escaped, or the
  // attributes are cut short and the comparison fails.
  const std::size_t gt = edited.find('>');
  if (ReadControlAttributes(std::string_view(edited).substr(1, gt - 1)).Value != value) std::abort();
  UncheckRadioControls(text);
  return 0;
}
