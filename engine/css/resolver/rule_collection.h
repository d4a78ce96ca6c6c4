// Rule collection: which rule sets are offered to the DeclarationCollector for one element, in
// which order, and where the origins and author scopes of the MatchedDeclarationList fall: the
// default sheet first (the default origin), then the presentational hints of an HTML or
// vector-graphics element (its presentation-attribute style, its class's further style, and for
// dir=auto the direction of its content), then the host rules of its shadow trees and the
// slotted rules of the slots it is shown through (one author scope each), then the author rules
// of the element's tree scope with the element's inline style, closing the last author scope. The
// hints count as author entries, before every author rule, so any author rule overrides them.
//
//   MatchedDeclarationList list;
//   DeclarationCollector collector(*element, &filter, &list);
//   CollectAllDeclarations(*state, inline_style, &collector);
//
// Main thread; the collector lives on the stack of the resolution.

#ifndef ENGINE_CSS_RESOLVER_RULE_COLLECTION_H_
#define ENGINE_CSS_RESOLVER_RULE_COLLECTION_H_

#include <string>
#include <vector>

#include "engine/css/resolver/declaration_collector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class DeclarationCollector;
class DocumentResolutionState;
class Element;
class MatchedRuleRecorder;
class NodeScope;
class PropertySet;
class RuleIndex;
class ScopedRuleData;
class StyleRule;

// Every set that applies to the collector's element: the default declarations, the author
// declarations of its scope (`state` may be null: none), the inline style (may be null; a mutable
// one makes the list uncacheable; only HTML and vector-graphics elements take it), then the author
// scope is closed.
void CollectAllDeclarations(DocumentResolutionState* state, const PropertySet* inline_style,
                            DeclarationCollector* collector);
// The presentational hints of a styled element (see above); sets the collector's
// auto_direction for dir=auto.
void CollectPresentationalDeclarations(DeclarationCollector* collector);
// The element's presentation-attribute style, rebuilt first when stale; null without an
// attribute store or when the store is shared.
const PropertySet* PresentationalHintStyle(Element& element);
// The thread's two direction sets of content-directed elements: ltr for direction 1, else rtl.
const PropertySet* AutoDirectionPropertySet(int32_t direction);
// The default sheet's rules; the author start index follows them.
void CollectDefaultDeclarations(DeclarationCollector* collector);
// One rule set as its own batch (cascade order 0).
void CollectFromRuleSet(DeclarationCollector* collector, const RuleIndex& rules);
// The author declarations of the collector's element. In a document with standard shadow trees,
// one author scope each: the host rules of each of its shadow trees, the ::slotted() rules of
// each slot it is shown through (outermost first), then the rules of its own scope with the
// inline style (may be null). Otherwise the legacy order below, one scope with the inline style
// last. An empty scope leaves no boundary. `state` may be null (no author rules).
void CollectAuthorDeclarations(DocumentResolutionState* state, const PropertySet* inline_style,
                               DeclarationCollector* collector);
void CollectHostDeclarations(DocumentResolutionState* state, const Element& element,
                             DeclarationCollector* collector);
void CollectSlotDeclarations(DocumentResolutionState* state, const Element& element,
                             DeclarationCollector* collector);
// Whether `ancestor` is `scope` or a scope `scope` is nested in.
bool IsInclusiveAncestorScope(const NodeScope* ancestor, const NodeScope* scope);
// The rule data of the element's scope, or null (also for a null `state`).
const ScopedRuleData* ScopedDataForElement(DocumentResolutionState* state, const Element& element);
// Whether the crossing rules of `scoping` reach `element`. `inner`: `scoping` lies within the
// element's scope; its rules then reach only the light children of the host of that tree. A
// tree of the same host reaches the element; otherwise a scope around the element reaches it
// when it has crossing rules at all.
bool ScopeRuleAppliesTo(DocumentResolutionState* state, const Element& element, NodeScope* scoping,
                        bool inner);
// The rule data of the element's own shadow trees: from the youngest legacy tree to the oldest
// (a tree of another kind ends the list).
std::vector<const ScopedRuleData*> CollectHostScopedData(DocumentResolutionState* state,
                                                         const Element& element);
// Documents without standard shadow trees cascade host, own and crossing rules in one author
// scope, by cascade order: host rules 1..n (oldest tree first), own rules n+1, then crossing
// rules of the trees within the element's scope from k (the number of crossing scopes) upward
// and of the trees around it from 2k downward, in tree order. Sorted once, no scope closed.
void CollectAuthorDeclarationsLegacy(DocumentResolutionState* state,
                                     DeclarationCollector* collector);
void CollectBoundaryCrossingDeclarationsLegacy(DocumentResolutionState* state,
                                               const Element& element,
                                               DeclarationCollector* collector);
// After the host rules: the slot rules and own scope, or, once the document has had legacy
// trees, the crossing rules of each scope that reaches the element as its own author scope,
// innermost first, with the element's own scope (and inline style) where the walk leaves it.
void CollectScopedDeclarations(DocumentResolutionState* state, const PropertySet* inline_style,
                               DeclarationCollector* collector);
// The rules of one scope (its crossing rules among them), then the inline style (may be null),
// closing the scope.
void CollectElementScopeDeclarations(const ScopedRuleData* data, const PropertySet* inline_style,
                                     DeclarationCollector* collector);
// The selector-list texts of the watched-selector rules of `state` that match `element`, in
// cascade order, each rule once; none without watched selectors.
std::vector<std::string> MatchWatchedSelectors(DocumentResolutionState* state,
                                               const Element& element);
// The keyframes rule of that name in the element's shadow trees, else in its own scope; a miss
// marks every searched scope's data so that a rule added later restyles it.
StyleRule* LookupKeyframesRule(DocumentResolutionState* state, const Element& element,
                               const InternedString& name);

// Which rules MatchedRulesForElement and MatchedRuleObjectsForPseudo list.
inline constexpr uint32_t kMatchedRulesDefaultOrigin = 2;  // the default sheet's rules
inline constexpr uint32_t kMatchedRulesAuthorOrigin = 4;   // the author sheets' rules
inline constexpr uint32_t kMatchedRulesIncludeEmpty = 8;   // rules without declarations too
// Rules of sheets read from another origin too. Every sheet the documents hold here is readable
// by the page, so the flag changes nothing yet.
inline constexpr uint32_t kMatchedRulesIncludeCrossOrigin = 16;

// The style rules that match `element` (null: none) from the origins `origins` names, in cascade
// order, each with the sheet object it came from; the inline style is no rule and is not listed.
std::vector<MatchedRuleRecord> MatchedRulesForElement(DocumentResolutionState* state,
                                                      Element* element, uint32_t origins);
// The same for the element's pseudo-element of `pseudo_kind` (the rules whose selectors target
// it); each listed rule is also reported to `recorder` when one is given. Empty for a kind no
// selector names.
std::vector<MatchedRuleRecord> MatchedRuleObjectsForPseudo(DocumentResolutionState* state,
                                                           Element* element, int32_t pseudo_kind,
                                                           uint32_t origins,
                                                           MatchedRuleRecorder* recorder);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_RULE_COLLECTION_H_
