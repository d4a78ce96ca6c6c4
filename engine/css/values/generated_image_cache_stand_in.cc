// Stand-in for the client registry and image cache of generated image values, kept in a side
// table keyed by the value until GeneratedImageValue (the shared part of the generated image
// classes, with its own tables and the keep-alive root) replaces it; the functions of
// generated_image_cache.h then read that part of the value. It implements the same rules: one
// image per size shared by the clients at that size, a moved client frees its old size, and a
// client registered twice needs two removals. It does not root the value.

#include <map>
#include <unordered_map>
#include <utility>

#include "base/check/check.h"
#include "engine/css/values/generated_image_cache.h"

namespace engine {

namespace {

using SizeKey = std::pair<int32_t, int32_t>;

struct ClientEntry {
  GeneratedImageSize size;
  int32_t count = 0;
};

struct Registry {
  std::unordered_map<const runtime_base::LayoutNodeBase*, ClientEntry> clients;
  std::map<SizeKey, int32_t> size_uses;
  std::map<SizeKey, base::RefPtr<GeneratedImage>> images;
};

std::unordered_map<const StyleValue*, Registry>& Registries() {
  static auto* registries = new std::unordered_map<const StyleValue*, Registry>();
  return *registries;
}

SizeKey KeyOf(GeneratedImageSize size) { return {size.width, size.height}; }

}  // namespace

void GeneratedImageAddClient(const StyleValue& value, const runtime_base::LayoutNodeBase* client,
                             GeneratedImageSize size) {
  Registry& registry = Registries()[&value];
  if (!size.IsEmpty()) ++registry.size_uses[KeyOf(size)];
  auto [it, inserted] = registry.clients.try_emplace(client, ClientEntry{size, 0});
  ++it->second.count;
}

void GeneratedImageRemoveClient(const StyleValue& value,
                                const runtime_base::LayoutNodeBase* client) {
  auto registry_it = Registries().find(&value);
  KILN_CHECK(registry_it != Registries().end(), "removing a client that was never added");
  Registry& registry = registry_it->second;
  auto it = registry.clients.find(client);
  KILN_CHECK(it != registry.clients.end(), "removing a client that was never added");
  GeneratedImageSize size = it->second.size;
  if (!size.IsEmpty()) {
    auto uses = registry.size_uses.find(KeyOf(size));
    if (uses != registry.size_uses.end() && --uses->second == 0) {
      registry.size_uses.erase(uses);
      registry.images.erase(KeyOf(size));
    }
  }
  if (--it->second.count == 0) registry.clients.erase(it);
  if (registry.clients.empty() && registry.images.empty()) Registries().erase(registry_it);
}

bool GeneratedImageHasClient(const StyleValue& value, const runtime_base::LayoutNodeBase* client) {
  auto it = Registries().find(&value);
  return it != Registries().end() && it->second.clients.count(client) != 0;
}

GeneratedImage* GeneratedImageCachedImage(const StyleValue& value,
                                          const runtime_base::LayoutNodeBase* client,
                                          GeneratedImageSize size) {
  auto it = Registries().find(&value);
  if (it == Registries().end()) return nullptr;
  auto client_it = it->second.clients.find(client);
  if (client_it != it->second.clients.end() && !(client_it->second.size == size)) {
    // The client moved to another size: its registration moves with it.
    GeneratedImageRemoveClient(value, client);
    GeneratedImageAddClient(value, client, size);
    it = Registries().find(&value);
  }
  if (size.IsEmpty()) return nullptr;
  auto image = it->second.images.find(KeyOf(size));
  return image != it->second.images.end() ? image->second.get() : nullptr;
}

void GeneratedImagePutImage(const StyleValue& value, GeneratedImageSize size,
                            base::RefPtr<GeneratedImage> image) {
  if (size.IsEmpty()) return;
  Registries()[&value].images.try_emplace(KeyOf(size), std::move(image));
}

void GeneratedImageDispose(const StyleValue& value) { Registries().erase(&value); }

}  // namespace engine
