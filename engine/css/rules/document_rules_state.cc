#include "engine/css/rules/document_rules_state.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<DocumentRulesState::Lookup> g_lookup{nullptr};

}  // namespace

DocumentRulesState* DocumentRulesState::Of(const Document& document) {
  Lookup lookup = g_lookup.load(std::memory_order_relaxed);
  return lookup != nullptr ? lookup(document) : nullptr;
}

void DocumentRulesState::InstallLookup(Lookup lookup) {
  g_lookup.store(lookup, std::memory_order_relaxed);
}

}  // namespace engine
