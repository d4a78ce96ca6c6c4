#include "win/module_resources.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace win {
namespace {

struct Resource {
  const void* data;
  DWORD size;
};

using Key = std::tuple<HINSTANCE, uint16_t, std::u16string>;

struct Table {
  std::mutex lock;
  // Node-based: the addresses of the entries serve as resource handles.
  std::map<Key, Resource> resources;
};

Table* GetTable() {
  static Table* const table = new Table();
  return table;
}

bool IsIntegerName(const char16_t* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

}  // namespace

HRSRC FindResourceW(HINSTANCE module, const char16_t* name, const char16_t* type) {
  if (module == nullptr || name == nullptr || type == nullptr || !IsIntegerName(name)) {
    return nullptr;
  }
  Table* table = GetTable();
  std::lock_guard<std::mutex> held(table->lock);
  auto found = table->resources.find(
      Key(module, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)), std::u16string(type)));
  if (found == table->resources.end()) return nullptr;
  return reinterpret_cast<HRSRC>(&found->second);
}

DWORD SizeofResource(HINSTANCE module, HRSRC resource) {
  if (module == nullptr || resource == nullptr) return 0;
  return reinterpret_cast<const Resource*>(resource)->size;
}

HGLOBAL LoadResource(HINSTANCE module, HRSRC resource) {
  if (module == nullptr || resource == nullptr) return nullptr;
  return reinterpret_cast<const Resource*>(resource)->data;
}

const void* LockResource(HGLOBAL loaded) { return loaded; }

void RegisterModuleResource(HINSTANCE module, uint16_t id, const char16_t* type, const void* data,
                            DWORD size) {
  Table* table = GetTable();
  std::lock_guard<std::mutex> held(table->lock);
  table->resources[Key(module, id, std::u16string(type))] = Resource{data, size};
}

}  // namespace win
