/*
 * Keeps one function pointer for all documents, so code here can reach a document's state without
 * knowing its class; before any install, Of gives null.
 */
#include "engine/css/resolver/document_resolution_state.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<DocumentResolutionState::Lookup> g_lookup{nullptr};

}  // namespace

DocumentResolutionState* DocumentResolutionState::Of(const Document& document) {
  Lookup lookup = g_lookup.load(std::memory_order_relaxed);
  return lookup != nullptr ? lookup(document) : nullptr;
}

void DocumentResolutionState::InstallLookup(Lookup lookup) {
  g_lookup.store(lookup, std::memory_order_relaxed);
}

}  // namespace engine
