// Camera URLs taken apart, values encoded for URLs and headers, and values picked out of the
// three kinds of camera answer: name=value; lists, XML elements and "Name: value" lines.
// All texts are Windows-1252 bytes. Name searches ignore case and match a name only at the
// start of the text or right after a separator (";", "&", "?", ",", blank, tab, CR, LF), so
// "id" is not found inside "ssid".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Scheme (with its "://"), host, port text, user name, password and path (with its leading "/"
// or "\"). A port text that is not a number comes back empty; "0080" comes back as "80".
void SplitUrl(std::string_view Url, std::string& Scheme, std::string& Host, std::string& Port,
              std::string& UserName, std::string& Password, std::string& Path);
// Host, path and the port as a number: DefaultPort when the URL names none or no number.
void SplitUrlPort(std::string_view Url, int DefaultPort, std::string& Host, std::string& Path,
                  int& Port);
// User name and password from the part between "://" and the first "@".
void GetUrlCredentials(std::string_view Url, std::string& UserName, std::string& Password);
// The URL without its user information; unchanged without "@".
std::string RemoveUrlCredentials(std::string_view Url);
// The host alone for port 0 or 80, else "host:port".
std::string HostWithPort(std::string_view Host, std::uint16_t Port);
// Percent-encoded UTF-8: controls up to CR, blank, '"', '%', '\'', '+' and all bytes from 0x80.
std::string UrlEncode(std::string_view Text);
// A user name or password for the user information of a URL: percent-encoded UTF-8 of every byte
// but letters, digits and "-._~", so "@", ":" and "/" cannot end it early.
std::string UrlEncodeUserInfo(std::string_view Text);
// %XX sequences back to bytes (UTF-8 back to the program's text); other text unchanged.
std::string UrlDecodeUserInfo(std::string_view Text);
std::string AnsiToUtf8Text(std::string_view Text);
std::string Utf8ToAnsiText(std::string_view Text);

// Standard alphabet with "=" padding.
std::string Base64Encode(std::string_view Text);
// "0".."9", "A".."F"; "?" for any other value.
char HexDigit(int Value);

// True when a text holds a CR or LF (it must not become part of a request line or header).
bool HasLineBreak(std::string_view Text);

// name=value; lists. The value runs to the next ";", else to the next line feed, else to the
// end; one pair of single or double quotes around it is removed.
bool HasKeyValue(std::string_view Text, std::string_view Name);
std::string GetKeyValue(std::string_view Text, std::string_view Name);
std::string GetKeyValueDef(std::string_view Text, std::string_view Name, std::string_view Default);
int GetKeyInt(std::string_view Text, std::string_view Name, int Default);
// "yes" true, "no" false, otherwise a number (non-zero true); absent or not a number: false.
bool GetKeyBool(std::string_view Text, std::string_view Name);

// <name>value</name> elements.
bool HasXmlTag(std::string_view Text, std::string_view Name);
std::string GetXmlTag(std::string_view Text, std::string_view Name);
std::string GetXmlTagDef(std::string_view Text, std::string_view Name, std::string_view Default);
int GetXmlTagInt(std::string_view Text, std::string_view Name, int Default);
bool GetXmlTagBool(std::string_view Text, std::string_view Name);

// "Name: value" lines; the value keeps a blank after the colon.
bool HasHeaderField(std::string_view Text, std::string_view Name);
std::string GetHeaderField(std::string_view Text, std::string_view Name);
int GetHeaderFieldInt(std::string_view Text, std::string_view Name, int Default);

// Response-header values: the character right after the name (":" or "=") is skipped.
// Line value: up to the next CR LF, trimmed; empty when absent or no CR LF follows.
std::string GetHeaderValue(std::string_view Text, std::string_view Name);
// List value: up to the next comma outside double quotes (else to the next CR LF, else to the
// end), trimmed.
std::string GetListValue(std::string_view Text, std::string_view Name);
// Without its surrounding double quotes when it has both.
std::string Unquote(std::string_view Text);

// Case-blind search for Name at the start of Text or after a separator, from From on;
// npos when absent.
std::size_t FindNameAt(std::string_view Text, std::string_view Name, std::size_t From = 0);
