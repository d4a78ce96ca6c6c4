/*
 * Keeps one process-wide function pointer that turns a document into its rules state, and answers
 * the state and property registry lookups through it.
 */
#include "engine/css/rules/document_rules_state.h"

#include <atomic>

#include "engine/css/parser/property_registry.h"

namespace engine {

namespace {

std::atomic<DocumentRulesState::Lookup> g_lookup{nullptr};

}  // namespace

DocumentRulesState* DocumentRulesState::Of(const Document& document) {
  // A null pointer means no lookup has been installed yet, and then a document answers null as if
  // it had no state.
  Lookup lookup = g_lookup.load(std::memory_order_relaxed);
  return lookup != nullptr ? lookup(document) : nullptr;
}

void DocumentRulesState::InstallLookup(Lookup lookup) {
  g_lookup.store(lookup, std::memory_order_relaxed);
}

// Declared with the registry (parser/property_registry.h); the document's state holds the
// registry.
const PropertyRegistry* PropertyRegistry::OfDocument(const Document* document) {
  const DocumentRulesState* state =
      document != nullptr ? DocumentRulesState::Of(*document) : nullptr;
  return state != nullptr ? state->property_registry() : nullptr;
}

}  // namespace engine
