// SelectorMatcher: matches a parsed complex selector against an element, right to left: the
// subject compound against the element, then each combinator moves to the parent, an ancestor or
// a previous sibling and the next compound is tried there.
//
//   const Selector* first = rule.selector().First();
//   if (SelectorMatcher::Match(first, *element) == kSelectorMatches) ...
//
// What matches: type, universal, id, class and attribute selectors (with the case-insensitive
// flag), the four combinators, :not() and :-webkit-any() over their nested lists, :root, :empty,
// the child-indexed pseudo-classes (first/last/only child and of-type, the nth forms, positions
// from the document's sibling position cache while one is installed), :scope, :link and
// :any-link (:visited matches only for style resolution, see ScopedLinkStateMatching), and :hover, :active, :focus and :focus-within from the
// document's element state map; :host, :host-context() and ::slotted() inside the shadow-tree
// context of a ScopedShadowRuleMatching. Every other pseudo-class never matches yet, and neither
// do the shadow-piercing combinators. A compound with a pseudo-element matches only when matching for that
// pseudo-element (MatchForPseudoElement, or inside a ScopedPseudoElementMatching), and then only
// as the subject compound. Main thread; reads the tree.

#ifndef ENGINE_CSS_SELECTORS_SELECTOR_MATCHER_H_
#define ENGINE_CSS_SELECTORS_SELECTOR_MATCHER_H_

#include <stdint.h>

namespace engine {

class Element;
class Node;
class Selector;

// The result of a match (0 is a match). The failures say how far the failure reaches, so that a
// combinator loop can stop early: only this element, every earlier sibling too, or every element
// further up as well.
enum SelectorMatchStatus : int32_t {
  kSelectorMatches = 0,
  kSelectorFailsLocally = 1,
  kSelectorFailsAllSiblings = 2,
  kSelectorFailsCompletely = 3,
};

class SelectorMatcher {
 public:
  // Matches the complex selector that starts at `first` with `element` as its subject.
  static SelectorMatchStatus Match(const Selector* first, const Element& element);
  // The same for a selector query: :scope stands for `scope` (the document element when the
  // scope is a document or null; nothing when it is a fragment).
  static SelectorMatchStatus MatchForQuery(const Selector* first, const Element& element,
                                           const Node* scope);
  // Whether the selector styles that pseudo-element of `element`: its subject compound names the
  // pseudo-element of selector pseudo type `pseudo_type` and its other parts match the element.
  static SelectorMatchStatus MatchForPseudoElement(const Selector* first, const Element& element,
                                                   uint32_t pseudo_type);
  // Whether any complex selector of the list starting at `first` matches `element`.
  static bool MatchesAny(const Selector* first, const Element& element);
  // One simple selector against one element.
  static bool MatchesSimple(const Selector& selector, const Element& element);
  // Whether the element is a link (an HTML a, area or link element with an href attribute).
  static bool IsLink(const Element& element);
  // A running count of the checks that looked past the element's tag, attributes and ancestors
  // (sibling combinators, and pseudo-classes other than :not, :-webkit-any and the link ones):
  // a resolution whose matching did not move it matched only by those, which style sharing
  // relies on. The calling thread's count.
  static uint32_t ContextDependentChecks();
};

// While one lives on the stack, every Match on this thread matches as MatchForPseudoElement for
// `pseudo_type`: the style engine's rule collection then gathers the rules of that pseudo-element
// of an element (its media, order and buckets as for the element itself). Scopes nest.
class ScopedPseudoElementMatching {
 public:
  explicit ScopedPseudoElementMatching(uint32_t pseudo_type);
  ~ScopedPseudoElementMatching();
  ScopedPseudoElementMatching(const ScopedPseudoElementMatching&) = delete;
  ScopedPseudoElementMatching& operator=(const ScopedPseudoElementMatching&) = delete;

 private:
  uint32_t saved_;
};

// While one lives on the stack, matching on this thread is for the rules of one shadow tree:
// `host` is its host (null for a document's rules), which :host and :host-context() match and
// which combinators reach from the top of the tree (and stop at); every other compound fails on
// it. With a `slot`, only ::slotted() rules match: their ::slotted() list against the element,
// the rest of the selector from `slot`, the element's assigned slot in that tree. Scopes nest;
// functional lists (:host(), ::slotted(), :not()) match outside the context.
class ScopedShadowRuleMatching {
 public:
  ScopedShadowRuleMatching(const Element* host, const Element* slot);
  ~ScopedShadowRuleMatching();
  ScopedShadowRuleMatching(const ScopedShadowRuleMatching&) = delete;
  ScopedShadowRuleMatching& operator=(const ScopedShadowRuleMatching&) = delete;

 private:
  const Element* saved_host_;
  const Element* saved_slot_;
};

// The pseudo-element kind (1 first line, 2 first letter, 3 before, 4 after, 5 backdrop, 6
// selection) of a selector pseudo type, 0 for other types; and back (0 for other kinds).
int32_t PseudoKindForSelectorType(uint32_t pseudo_type);
uint32_t SelectorTypeForPseudoKind(int32_t kind);

// While one lives on the stack, element matching on this thread (outside a
// ScopedPseudoElementMatching) also notes the pseudo-elements the element has rules for: a rule
// whose subject compound names a pseudo-element of kinds 1-8 still does not match the element,
// but when the rest of it does, bit `kind` of the mask is set. Scopes nest; each starts empty.
class ScopedPseudoRuleRecording {
 public:
  ScopedPseudoRuleRecording();
  ~ScopedPseudoRuleRecording();
  ScopedPseudoRuleRecording(const ScopedPseudoRuleRecording&) = delete;
  ScopedPseudoRuleRecording& operator=(const ScopedPseudoRuleRecording&) = delete;
  uint32_t kinds() const { return kinds_; }

 private:
  uint32_t kinds_ = 0;
  uint32_t* saved_;
};

// While one lives on the stack, every Match on this thread matches for style resolution's links:
// :visited matches every link as :link does, and inside :not() neither of them matches a link.
// The matcher still never reads the visit history: the rules of both link states are gathered,
// each keeps the link state its selector allows, and the cascade applies a visited-only rule to
// the visited colours alone, which only a visited link paints. Without a scope (selector
// queries, matches()) :visited matches nothing, so script cannot tell visited links apart.
class ScopedLinkStateMatching {
 public:
  ScopedLinkStateMatching();
  ~ScopedLinkStateMatching();
  ScopedLinkStateMatching(const ScopedLinkStateMatching&) = delete;
  ScopedLinkStateMatching& operator=(const ScopedLinkStateMatching&) = delete;

 private:
  bool saved_;
};

}  // namespace engine

#endif  // ENGINE_CSS_SELECTORS_SELECTOR_MATCHER_H_
