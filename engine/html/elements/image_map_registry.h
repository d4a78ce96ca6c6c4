// ImageMapRegistry: the image maps of one node scope (a document or a shadow root) by name: a
// map is in its scope's registry exactly while it is connected and has a name, and an image's
// usemap finds the first one registered under its name.
//
//   engine::ImageMapRegistry::Add(scope, map);        // a named map was connected
//   engine::MapElement* map = engine::ImageMapRegistry::Find(scope, "nav");
//
// The names live in the scope's own image-map table (NodeScope::AddImageMap), which holds the
// maps while they are registered. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_IMAGE_MAP_REGISTRY_H_
#define ENGINE_HTML_ELEMENTS_IMAGE_MAP_REGISTRY_H_

#include <string>

namespace engine {

class MapElement;
class NodeScope;

class ImageMapRegistry {
 public:
  // Adds `map` under its name (nothing for an empty name).
  static void Add(NodeScope* scope, MapElement* map);
  // Removes `map` from under `name`.
  static void Remove(NodeScope* scope, const std::string& name, MapElement* map);
  // The first map added under `name` that is still registered, or null.
  static MapElement* Find(NodeScope* scope, const std::string& name);
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_IMAGE_MAP_REGISTRY_H_
