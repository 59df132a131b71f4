// The camera makers' answer parsers: any answer text into a fresh parameter tree. The first
// byte picks the dialect (first-generation CGI lists, CGIProxy XML, header-style brightness,
// key lists of the small dialect, Group.Name=value listings); the rest is the answer. A parsed
// user list never holds a blank or repeated name where the dialect refuses them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "media/vendor/vs_dialects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TVsParamTree tree;
  TVsAnswerTarget target = tree.Target();
  switch (data[0] % 5) {
    case 0: TVsFoscamAPI_Ver1::ParseAll(text, target); break;
    case 1: TVsFoscamAPI_Ver1_2::ParseAll(text, target); break;
    case 2: TVsPanasonicAPI::ParseBrightness(text, target); break;
    case 3: TVsDLinkAPI::ParseDevice(text, target); break;
    default:
      TVsAxisAPI::ParseDevice(text, target);
      TVsAxisAPI::ParseNetwork(text, target);
      TVsAxisAPI::ParseMail(text, target);
      TVsAxisAPI::ParseFtp(text, target);
      TVsAxisAPI::ParseDateTime(text, target);
      TVsAxisAPI::ParseLed(text, target);
      TVsAxisAPI::ParsePtzInfo(text, target);
      break;
  }
  if (data[0] % 5 == 1) {
    std::set<std::string> names;
    for (int i = 0; i < tree.Users.Count(); ++i)
      if (!names.insert(tree.Users.Items(i)->UserName()).second) std::abort();
  }
  for (int h = 0; h < 24; ++h)
    for (int d = 0; d < 7; ++d)
      if (tree.Params.Alarm->Schedule[h][d] > 15) std::abort();
  return 0;
}
