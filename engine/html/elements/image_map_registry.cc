/*
 * Stores and finds a scope's image maps by turning std::string names into the strings its table
 * takes: an interned plain name to add or remove, a "#name" reference to look up.
 */
#include "engine/html/elements/image_map_registry.h"

#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/map_element.h"

namespace engine {
namespace {

InternedString MapName(const std::string& name) {
  RefString text;
  MakeRefStringFromUtf8(&text, name.data(), name.size());
  return InternedString(text);
}

}  // namespace

void ImageMapRegistry::Add(NodeScope* scope, MapElement* map) {
  if (scope == nullptr || map->name().empty()) return;
  scope->AddImageMap(MapName(map->name()), map);
}

void ImageMapRegistry::Remove(NodeScope* scope, const std::string& name, MapElement* map) {
  if (scope == nullptr || name.empty()) return;
  scope->RemoveImageMap(MapName(name), map);
}

MapElement* ImageMapRegistry::Find(NodeScope* scope, const std::string& name) {
  if (scope == nullptr || name.empty()) return nullptr;
  // Only map elements are registered; the name is looked up as it stands.
  RefString reference;
  // Find("nav") passes "#nav", 3 + 1 = 4 bytes; the joined temporary lives until the call ends, so
  // its data pointer holds.
  MakeRefStringFromUtf8(&reference, ("#" + name).data(), name.size() + 1);
  return static_cast<MapElement*>(scope->GetImageMap(reference));
}

}  // namespace engine
