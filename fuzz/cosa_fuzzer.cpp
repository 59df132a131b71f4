// The COSA framer and translator: datagrams in; every JSON message the adapter sends must be
// one the JSON library reads back as an object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/cosa_adapter.h"
#include "app/json/qjson.h"
#include "chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCosaAdapter cosa;
  cosa.GetPrefix = [] { return std::string("TBQ"); };
  cosa.FileExists = [](const std::string& name) { return name.size() % 2 == 0; };
  cosa.OnLog = [](const std::string&) {};
  cosa.OnRunningTime = [](const std::string&) {};
  cosa.OnSendJson = [](const std::string& text, std::uint8_t) {
    std::unique_ptr<TQJSONbase> message = TQJSON::FromText(text);
    if (!message || message->KindCode() != jsObject) __builtin_trap();
    return static_cast<int>(text.size());
  };
  for (std::string_view datagram : SplitDatagrams(data, size)) {
    cosa.Receive(datagram);
    if (cosa.Accumulation().size() > TCosaAdapter::MaxFrame) __builtin_trap();
  }
  return 0;
}
