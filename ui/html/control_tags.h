// In-cell controls of a markup text: the CONTROL tag (<CONTROL TYPE="EDIT" ID="e1" VALUE="..."
// WIDTH="80" ...>) holds the state of its control in its VALUE attribute, entity-encoded. These
// functions find, read and rewrite the tags; StripHTML gives the plain text of a markup text.
#pragma once

#include <string>
#include <string_view>

struct TControlAttributes {
  std::string Type;    // upper-cased: EDIT, PASSWORD, MASK, COMBO, CHECK, RADIO, BUTTON
  std::string Id;
  std::string MaxLen;
  std::string Prop;    // decoded
  std::string Height;
  std::string Width;
  std::string Value;   // decoded
};

// The text holds "<CONTROL" in any case.
bool HasControlTag(std::string_view Text);
// The attributes of one tag's text (from after its "<" to its ">"); missing ones read as empty.
void ReadControlAttributes(std::string_view TagText, std::string& Type, std::string& Id, std::string& MaxLen,
                           std::string& Prop, std::string& Height, std::string& Width, std::string& Value);
TControlAttributes ReadControlAttributes(std::string_view TagText);
// The ID of the first edit-type control (not BUTTON, CHECK or RADIO) after the control CurrentId
// (from the start when CurrentId is empty); empty when there is none.
std::string NextEditControlID(std::string_view Text, std::string_view CurrentId);
std::string GetControlProp(std::string_view Text, std::string_view Id);
// MAXLEN's leading digits, 0 when missing.
int GetControlMaxLen(std::string_view Text, std::string_view Id);
// Rewrites the first control with that ID with the new value; false (text unchanged) when no
// control has the ID.
bool SetControlValue(std::string& Text, std::string_view Id, std::string_view Value);
// Every RADIO control gets VALUE "FALSE".
std::string UncheckRadioControls(std::string_view Text);
// "<BR>" and "<HR>" become CR LF, every other tag goes; a "<" without ">" keeps the rest.
std::string StripHTML(std::string_view Text);
