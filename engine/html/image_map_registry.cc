/*
 * Finds map elements by name within a scope, through a table that goes from scope to name to a
 * list of weak handles in the order of adding. Being listed does not keep a map alive, so lookups
 * skip dead handles, and adding or removing sweeps them out of the list it touches. The table
 * belongs to the current thread: a map has to be added, found and removed on the same one.
 */
#include "engine/html/image_map_registry.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/heap/gc_root_handle.h"
#include "engine/html/map_element.h"

namespace engine {
namespace {

using MapList = std::vector<std::unique_ptr<GcWeakRootHandle<MapElement>>>;

std::unordered_map<NodeScope*, std::map<std::string, MapList>>& Registries() {
  // The table is allocated on a thread's first use and not deleted, so its handles are not
  // destroyed when the thread ends.
  static thread_local auto* registries =
      new std::unordered_map<NodeScope*, std::map<std::string, MapList>>();
  return *registries;
}

// Drops the entries of collected maps.
void Prune(MapList& list) {
  std::erase_if(list, [](const auto& handle) { return handle->Get() == nullptr; });
}

}  // namespace

void ImageMapRegistry::Add(NodeScope* scope, MapElement* map) {
  if (map->name().empty()) return;
  MapList& list = Registries()[scope][map->name()];
  Prune(list);
  // Nothing looks for duplicates: several maps may share a name, and a map added twice has two
  // entries, each needing its own Remove.
  list.push_back(std::make_unique<GcWeakRootHandle<MapElement>>(map));
}

// The name is passed in rather than read from the map, so an entry can still be reached under its
// old name after the map's name has changed.
void ImageMapRegistry::Remove(NodeScope* scope, const std::string& name, MapElement* map) {
  auto registry = Registries().find(scope);
  if (registry == Registries().end()) return;
  auto found = registry->second.find(name);
  if (found == registry->second.end()) return;
  MapList& list = found->second;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->Get() != map) continue;
    list.erase(it);
    // The erase invalidates the iterator, so the loop must end here.
    break;
  }
  Prune(list);
  // The name goes before the scope is tested, as the scope counts as empty only once its last name
  // is gone. After this erase, `list` refers to nothing.
  if (list.empty()) registry->second.erase(found);
  if (registry->second.empty()) Registries().erase(registry);
}

MapElement* ImageMapRegistry::Find(NodeScope* scope, const std::string& name) {
  auto registry = Registries().find(scope);
  if (registry == Registries().end()) return nullptr;
  auto found = registry->second.find(name);
  if (found == registry->second.end()) return nullptr;
  // Among live maps of the same name, the one added first wins.
  for (const auto& handle : found->second) {
    if (handle->Get() != nullptr) return handle->Get();
  }
  return nullptr;
}

}  // namespace engine
