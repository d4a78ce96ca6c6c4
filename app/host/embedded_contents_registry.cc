#include "app/host/embedded_contents_registry.h"

namespace app {

void EmbeddedContentsRegistry::Add(int32_t id, int32_t element_id, Contents* embedding,
                                   Contents* embedded) {
  by_id_[id] = {embedded, embedding};
  by_element_[{embedding->GetEmbedderKey(), element_id}] = id;
}

void EmbeddedContentsRegistry::Remove(int32_t id) {
  if (by_id_.erase(id) == 0) return;
  for (auto entry = by_element_.begin(); entry != by_element_.end(); ++entry) {
    if (entry->second == id) {
      by_element_.erase(entry);
      return;
    }
  }
}

void EmbeddedContentsRegistry::RemoveContents(const Contents* contents) {
  std::vector<int32_t> ids;
  for (const auto& [id, pair] : by_id_) {
    if (pair.embedded == contents || pair.embedding == contents) ids.push_back(id);
  }
  for (int32_t id : ids) Remove(id);
}

EmbeddedContentsRegistry::Contents* EmbeddedContentsRegistry::GetEmbedder(int32_t id) const {
  auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : found->second.embedding;
}

EmbeddedContentsRegistry::Contents* EmbeddedContentsRegistry::FindByElement(
    int32_t embedder_key, int32_t element_id) const {
  auto element = by_element_.find({embedder_key, element_id});
  if (element == by_element_.end()) return nullptr;
  auto found = by_id_.find(element->second);
  return found == by_id_.end() ? nullptr : found->second.embedded;
}

bool EmbeddedContentsRegistry::ForEachEmbedded(
    const Contents* embedding, const std::function<bool(Contents*)>& callback) const {
  for (const auto& [id, pair] : by_id_) {
    if (pair.embedding == embedding && callback(pair.embedded)) return true;
  }
  return false;
}

}  // namespace app
