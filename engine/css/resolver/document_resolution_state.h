// DocumentResolutionState: what rule collection and style resolution ask of their document's
// style engine state, which lies above them (StyleEngineState, engine/css/style_engine_state.h,
// implements it). Every state installs the lookup as it is made, so a document that has a state
// finds it here; code above the resolver hands its StyleEngineState where one is asked for.
//
//   if (DocumentResolutionState* state = DocumentResolutionState::Of(document)) {
//     const ScopedRuleData* rules = state->RuleDataForScope(element.scope());
//   }
//
// Main thread.

#ifndef ENGINE_CSS_RESOLVER_DOCUMENT_RESOLUTION_STATE_H_
#define ENGINE_CSS_RESOLVER_DOCUMENT_RESOLUTION_STATE_H_

#include <vector>

namespace engine {

class Document;
class NodeScope;
class RuleIndex;
class ScopedRuleData;
class StyleResolutionEngine;

class DocumentResolutionState {
 public:
  using Lookup = DocumentResolutionState* (*)(const Document& document);

  // The state of `document`; null while it has none.
  static DocumentResolutionState* Of(const Document& document);
  // Called by every state as it is made, always with the same lookup.
  static void InstallLookup(Lookup lookup);

  // The rule data of a scope (null without active sheets).
  virtual ScopedRuleData* RuleDataForScope(NodeScope* scope) const = 0;
  // The scopes whose active sheets have rules that cross into the shadow trees below them, in
  // tree order: a scope before the scopes of the trees inside it, trees of one level in the
  // order of their hosts.
  virtual std::vector<NodeScope*> BoundaryCrossingScopeList() const = 0;
  // The rules of the selectors the embedder watches (null when it watches none).
  virtual RuleIndex* watched_selector_rules() const = 0;
  // Updates the active style, then makes the resolution engine when there is none (null when
  // no resolution engine is installed).
  virtual StyleResolutionEngine* EnsureStyleResolutionEngine() = 0;

 protected:
  ~DocumentResolutionState() = default;
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_DOCUMENT_RESOLUTION_STATE_H_
