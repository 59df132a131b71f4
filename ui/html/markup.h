// The mini-HTML markup language of cells, hints and labels: recognition of its tags, attribute
// values, colour values and names, character entities, the text preparation before layout, and
// the markup utilities (tag removal and search-hit highlighting). Texts are Windows-1252.
#pragma once

#include "platform/graphics/graphics.h"

#include <string>
#include <string_view>

enum class TMarkupTag {
  None,  // not a tag of the language: skipped without effect
  Anchor, Bold, LineBreak, Blink, Body, Control, Error, Font, Highlight, Rule, Italic, Indent,
  Image, ListItem, OrderedList, Paragraph, Rotate, StrikeOut, Span, Shadow, Subscript,
  Superscript, Underline, UnorderedList, Hidden,
  EndAnchor, EndBold, EndColor /* the blink and body ends */, EndError, EndFont, EndHighlight,
  EndItalic, EndListItem, EndOrderedList, EndParagraph, EndRotate, EndStrikeOut,
  EndSubSup, EndSpan, EndShadow, EndUnderline, EndUnorderedList, EndHidden,
};

// The kind of a tag, given from its "<" through its ">" (letters compared in any case).
TMarkupTag IdentifyMarkupTag(std::string_view Tag);
// The value of an attribute: the text between the first double quote after the name (searched
// in the upper-cased attribute text) and the next double quote; empty when the attribute or
// its quotes are missing. With AsWritten the value keeps its case, else it is upper-cased.
std::string GetMarkupAttribute(std::string_view AttributeText, std::string_view Name, bool AsWritten);

// "#RRGGBB" (upper- or lower-case hexadecimal digits) as a colour.
TColor HexColor(std::string_view Text);
// A CSS colour keyword or a system colour name, in any case, with an optional "cl" prefix; black
// when the name is unknown.
TColor ColorFromName(std::string_view Name);
// A COLOR or BGCOLOR value: "#RRGGBB" or a name.
TColor ColorFromValue(std::string_view Value);
// The number of names in the colour table.
int ColorNameCount();

// "&", double quote, "<" and ">" as entities; with Full every character of the entity table too.
std::string EncodeEntities(std::string_view Text, bool Full);
// "&quot;", "&amp;", "&gt;", "&lt;" and with Full every name of the entity table back to
// characters (names in exact case), each entity once, left to right: the reverse of
// EncodeEntities.
std::string DecodeEntities(std::string_view Text, bool Full);
// As DecodeEntities, but "&amp;" becomes "&&" and "&lt;" and "&gt;" stay for the layout.
std::string DecodeEntitiesForDraw(std::string_view Text, bool Full);
// "&#n;" and "&#xh;" (up to six digits; the ";" may be left out) become the Windows-1252
// character of that code point, "?" when there is none. A "&#" that forms no reference stays;
// "&&#" ends the decoding (the rest stays as it is).
std::string DecodeNumericReferences(std::string_view Text);
// The number of rows of the entity table.
int EntityCount();

// "<#name>" shows as "#name".
std::string RemoveHashMarks(std::string_view Text);
// Each CR becomes "<BR>", each LF is dropped.
std::string LineBreaksToMarkup(std::string_view Text);

// Drops "<...>" stretches from the start on while a "<" comes before the next ">".
std::string RemoveHTMLTags(std::string_view Text);
// Marks the occurrences of Search with <TagName>...</TagName> (earlier marks of that tag are
// removed first); with WholeText only a text whose plain text equals Search is marked, as a
// whole. Returns the number of marks made.
int HighlightTextInHTML(std::string_view Text, std::string_view Search, std::string_view TagName,
                        std::string& Result, bool WholeText, bool CaseSensitive);
