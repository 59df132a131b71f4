/*
 * Each function builds one message as a tree of JSON values and returns its text. Nested lists and
 * objects are filled first and then moved into their parent, so their pointers are empty
 * afterwards. The id goes in under both names because TJsonLink refuses a message whose "SDIJ"
 * differs from its "JIDS".
 */
#include "app/json_messages.h"

#include <memory>

#include "app/json/qjson.h"

std::string JsonTableMessage(const std::string& id, const std::string& header1, const std::string& header2,
                             const std::vector<TJsonTableLine>& lines) {
  TQJSONobject message;
  message.AddTextMember("JIDS", id);
  auto table = std::make_unique<TQJSONobject>();
  auto head = std::make_unique<TQJSONlist>();
  head->AddText(header1);
  head->AddText(header2);
  table->AddMember("Header", std::move(head));
  auto body = std::make_unique<TQJSONobject>();
  // Runs to the fixed count, not to the size of lines: with three lines given, i = 3 to 7 add rows
  // of five empty cells.
  for (int i = 0; i < JsonTableLines; ++i) {
    auto line = std::make_unique<TQJSONlist>();
    for (int c = 0; c < 5; ++c)
      line->AddText(i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)][c] : std::string());
    body->AddMember("Line", std::move(line));
  }
  table->AddMember("Lines", std::move(body));
  message.AddMember("TL", std::move(table));
  message.AddTextMember("SCR", "4");
  message.AddTextMember("SDIJ", id);
  return TQJSON::ToText(&message);
}

std::string JsonPageMessage(const std::string& id, const std::string& page) {
  TQJSONobject message;
  message.AddTextMember("JIDS", id);
  message.AddTextMember("SCR", page);
  message.AddTextMember("SDIJ", id);
  return TQJSON::ToText(&message);
}

std::string JsonFileMessage(const std::string& id, const char* key, const char* member, const std::string& file,
                            const std::string& page) {
  TQJSONobject message;
  message.AddTextMember("JIDS", id);
  auto list = std::make_unique<TQJSONlist>();
  auto element = std::make_unique<TQJSONobject>();
  element->AddTextMember(member, file);
  list->AddElement(std::move(element));
  message.AddMember(key, std::move(list));
  // An empty "SCR" would still count as a carried key and reach KeySCR at the receiver.
  if (!page.empty()) message.AddTextMember("SCR", page);
  message.AddTextMember("SDIJ", id);
  return TQJSON::ToText(&message);
}
