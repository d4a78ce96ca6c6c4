/*
 * Keeps one process-wide table of resources, keyed by module, integer name and type. FindResourceW
 * turns a key into a handle, the address of the table entry, from which SizeofResource and
 * LoadResource then read. The table stores data pointers without copying the bytes, so registered
 * data must outlive its use.
 */
#include "win/desktop/module_resources.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "win/executable_version.h"
#include "win/desktop/modules.h"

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

bool IsIntegerName(const char16_t* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// A type as the table keys it: an integer type (16, the version type) as its "#16" text, as the
// system names integer types in text form.
std::u16string TypeKey(const char16_t* type) {
  // Text is kept as given, so u"#16" and the integer 16 give the same key.
  if (!IsIntegerName(type)) return std::u16string(type);
  std::u16string key = u"#";
  for (const char digit : std::to_string(reinterpret_cast<uintptr_t>(type))) key.push_back(digit);
  return key;
}

Table* GetTable() {
  // Built once by the first caller, even when threads race, and never deleted, so handles stay
  // valid until the process ends.
  static Table* const table = [] {
    auto* made = new Table();
    // The executable carries its version information.
    const std::vector<std::uint8_t>& version = ExecutableVersionBlock();
    made->resources[Key(GetModuleHandleW(nullptr), kVersionResourceId,
                        TypeKey(MakeIntResource(kVersionResourceType)))] =
        Resource{version.data(), static_cast<DWORD>(version.size())};
    return made;
  }();
  return table;
}

}  // namespace

HRSRC FindResourceW(HINSTANCE module, const char16_t* name, const char16_t* type) {
  if (module == nullptr || name == nullptr || type == nullptr || !IsIntegerName(name)) {
    return nullptr;
  }
  Table* table = GetTable();
  std::lock_guard<std::mutex> held(table->lock);
  // The cast to 16 bits loses nothing: names of 0x10000 and above were refused earlier.
  auto found = table->resources.find(
      Key(module, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)), TypeKey(type)));
  if (found == table->resources.end()) return nullptr;
  // The handle outlives the lock because later insertions do not move map entries and none is
  // erased.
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
  // Registering a key again overwrites its entry in place, so handles found earlier then give the
  // new data and size.
  table->resources[Key(module, id, TypeKey(type))] = Resource{data, size};
}

}  // namespace win
