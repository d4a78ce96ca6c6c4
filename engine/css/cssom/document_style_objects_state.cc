/*
 * Keeps one process-wide lookup function in an atomic pointer; finding a document's style state
 * goes through it and answers null until a lookup has been installed.
 */
#include "engine/css/cssom/document_style_objects_state.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<DocumentStyleObjectsState::Lookup> g_lookup{nullptr};

}  // namespace

DocumentStyleObjectsState* DocumentStyleObjectsState::Of(const Document& document) {
  Lookup lookup = g_lookup.load(std::memory_order_relaxed);
  return lookup != nullptr ? lookup(document) : nullptr;
}

void DocumentStyleObjectsState::InstallLookup(Lookup lookup) {
  g_lookup.store(lookup, std::memory_order_relaxed);
}

}  // namespace engine
