/*
 * Keeps a process-wide table from numeric icon handles to shared pixel buffers. Creating, copying
 * and loading end in Insert, which issues the next number; lookup and destruction go through the
 * same locked table. Copies share one read-only buffer, which is freed when its last holder lets
 * go.
 */
#include "win/desktop/icons.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "win/desktop/module_resources.h"

namespace win {

namespace {

struct IconTable {
  std::mutex lock;
  // Handles start high so that they never look like small integers or descriptors.
  uint64_t next = 0x1c0000001;
  std::map<uint64_t, IconPixels> icons;
};

// Allocated once and never deleted, so the table still works for calls made while the process
// shuts down.
IconTable& Table() {
  static IconTable* table = new IconTable;
  return *table;
}

HICON Insert(IconPixels pixels) {
  IconTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  // The counter only goes up, so a destroyed handle never comes to name a newer icon.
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
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  IconPixels icon{width, height,
                  std::make_shared<const std::vector<uint32_t>>(pixels, pixels + count)};
  return Insert(std::move(icon));
}

// The lock is taken twice, once in each call, since the mutex can't be locked again while held. If
// the icon is destroyed in between, the local copy keeps its pixels alive.
HICON CopyIcon(HICON icon) {
  IconPixels pixels;
  if (!GetIconPixels(icon, &pixels)) return nullptr;
  return Insert(std::move(pixels));
}

// Copies the shared pointer and not the pixels, so the lock is held briefly; `out` is unchanged on
// failure.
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

// Icons loaded by LoadIconW count too, and stay counted unless destroyed.
int64_t LiveIconCountForTesting() {
  IconTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return static_cast<int64_t>(table.icons.size());
}

HICON LoadIconW(HINSTANCE module, const char16_t* name) {
  // Loaded icons are shared, one handle per module and name, as long as the process lives.
  static std::mutex* lock = new std::mutex;
  static auto* loaded = new std::map<std::pair<HINSTANCE, const char16_t*>, HICON>;
  // Held through the whole load, so two threads asking for the same icon can't create two handles.
  // Insert takes the table lock inside this one.
  std::lock_guard<std::mutex> hold(*lock);
  auto found = loaded->find({module, name});
  if (found != loaded->end()) return found->second;
  HRSRC resource = FindResourceW(module, name, kRtGroupIcon);
  if (resource == nullptr) return nullptr;
  const DWORD size = SizeofResource(module, resource);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
  // The two sizes at the front take 8 bytes and must be there before they are read.
  if (bytes == nullptr || size < 8) return nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  std::memcpy(&width, bytes, 4);
  std::memcpy(&height, bytes + 4, 4);
  // The sides are bounded first, then the size must match exactly: a 16 x 16 icon takes 8 + 1024 =
  // 1032 bytes.
  if (width < 1 || height < 1 || width > kMaxIconDimension || height > kMaxIconDimension ||
      size != 8 + uint64_t{width} * height * 4) {
    return nullptr;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // Copied into a vector so that the pixels are aligned words whatever the alignment of the
  // resource bytes.
  std::memcpy(pixels.data(), bytes + 8, pixels.size() * 4);
  HICON icon = CreateIconFromPixels(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                    pixels.data());
  // Only successes are remembered; a failed load is tried afresh on the next call.
  if (icon != nullptr) loaded->emplace(std::make_pair(module, name), icon);
  return icon;
}

}  // namespace win
