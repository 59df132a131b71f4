// The user list of the Group.Name=value dialect (admin, operator, ptz, viewer and anonymous
// keys, each a comma list of names): every user added is a trimmed, non-empty name listed once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "media/vendor/vs_dialects.h"
#include "platform/base/sysutils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TVsParamTree tree;
  tree.Users.AddUser("kept", "", uaAdmin);
  TVsAnswerTarget target = tree.Target();
  TVsAxisAPI::ParseUsers(text, target);
  std::set<std::string> names;
  for (int i = 0; i < tree.Users.Count(); ++i) {
    const std::string& name = tree.Users.Items(i)->UserName();
    if (name.empty() || name != Trim(name) || !names.insert(name).second) std::abort();
  }
  if (target.UserSlots && *target.UserSlots != tree.Users.Count()) std::abort();
  return 0;
}
