/*
 * Keeps two process-wide maps, from upper-cased name to bytes and to painter function, behind one
 * mutex; registering under a name again replaces the entry, and lookups copy it out while the lock
 * is held.
 */
#include "platform/graphics/resources.h"

#include <map>
#include <mutex>

#include "platform/base/sysutils.h"
#include "platform/graphics/bitmap.h"

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, std::vector<std::uint8_t>> data;
  std::map<std::string, std::function<void(TBitmap&)>> bitmaps;
};

Registry& Resources() {
  static Registry* registry = new Registry;  // lives until the end, past static destruction
  return *registry;
}

std::string Key(std::string_view name) { return AnsiUpperCase(name); }

}  // namespace

void RegisterResourceData(const std::string& Name, std::vector<std::uint8_t> Bytes) {
  Registry& r = Resources();
  std::lock_guard<std::mutex> guard(r.lock);
  r.data[Key(Name)] = std::move(Bytes);
}

bool FindResourceData(std::string_view Name, std::vector<std::uint8_t>& Bytes) {
  Registry& r = Resources();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto it = r.data.find(Key(Name));
  if (it == r.data.end()) return false;
  Bytes = it->second;
  return true;
}

void RegisterResourceBitmap(const std::string& Name, std::function<void(TBitmap&)> Painter) {
  Registry& r = Resources();
  std::lock_guard<std::mutex> guard(r.lock);
  r.bitmaps[Key(Name)] = std::move(Painter);
}

bool LoadResourceBitmap(std::string_view Name, TBitmap& Bitmap) {
  std::function<void(TBitmap&)> painter;
  {
    Registry& r = Resources();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.bitmaps.find(Key(Name));
    // An empty painter registered under the name counts as not found, since calling it would
    // throw.
    if (it == r.bitmaps.end() || !it->second) return false;
    painter = it->second;
  }
  // Runs on a copy after the lock is released: the mutex is not recursive, so a painter that
  // itself loads or registers a resource would otherwise deadlock.
  painter(Bitmap);
  return true;
}
