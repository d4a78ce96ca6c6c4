/*
 * Keeps icons in one process-wide table that maps handle numbers to pixel records, guarded by its
 * mutex. Creating and copying both end in Insert, which gives out the number. Lookup and removal
 * go by that number, so an unknown or destroyed handle is simply not found and is never
 * dereferenced.
 */
#include "win/icons.h"

#include <map>
#include <mutex>

namespace win {

namespace {

struct IconTable {
  std::mutex lock;
  // Handles start high so that they never look like small integers or descriptors.
  uint64_t next = 0x1c0000001;
  std::map<uint64_t, IconPixels> icons;
};

IconTable& Table() {
  // Never freed, so calls made during process exit still find the table.
  static IconTable* table = new IconTable;
  return *table;
}

HICON Insert(IconPixels pixels) {
  IconTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  uint64_t id = table.next++;
  table.icons.emplace(id, std::move(pixels));
  return reinterpret_cast<HICON>(static_cast<uintptr_t>(id));
}

uint64_t IdOf(HICON icon) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(icon)); }

}  // namespace

HICON CreateIconFromPixels(int32_t width, int32_t height, const uint32_t* pixels) {
  if (pixels == nullptr || width < 1 || height < 1 || width > kMaxIconDimension ||
      height > kMaxIconDimension) {
    return nullptr;
  }
  // The checks above keep both sides at 1 or more, so neither cast turns a negative into a huge
  // count.
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  IconPixels icon{width, height,
                  std::make_shared<const std::vector<uint32_t>>(pixels, pixels + count)};
  return Insert(std::move(icon));
}

HICON CopyIcon(HICON icon) {
  IconPixels pixels;
  // GetIconPixels releases the lock before Insert takes it; the mutex is not recursive, so holding
  // it across both would deadlock. Both handles then share one constant pixel buffer.
  if (!GetIconPixels(icon, &pixels)) return nullptr;
  return Insert(std::move(pixels));
}

bool GetIconPixels(HICON icon, IconPixels* out) {
  IconTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.icons.find(IdOf(icon));
  if (found == table.icons.end()) return false;
  *out = found->second;
  return true;
}

bool DestroyIcon(HICON icon) {
  IconTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.icons.erase(IdOf(icon)) == 1;
}

int64_t LiveIconCountForTesting() {
  IconTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return static_cast<int64_t>(table.icons.size());
}

}  // namespace win
