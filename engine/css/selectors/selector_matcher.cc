#include "engine/css/selectors/selector_matcher.h"

#include <iterator>

#include "engine/css/selectors/selector.h"
#include "engine/css/selectors/style_namespace_map.h"
#include "engine/dom/collections/sibling_position_cache.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/dom/nodes/user_action_state_map.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

bool EqualIgnoringCase(const RefString& a, const RefString& b) {
  return runtime_base::StringSpansEqualIgnoringAsciiCase(RefStringSpan::FromRefString(a),
                                                         RefStringSpan::FromRefString(b));
}

// Whether names of `element` compare without regard to ASCII case (HTML in an HTML document).
bool FoldsCase(const Element& element) {
  Document* document = element.document();
  return element.IsHtmlElement() && document != nullptr && document->IsHtmlDocument();
}

bool NamespaceMatches(const InternedString& selector_uri, const InternedString& uri) {
  return selector_uri == StyleNamespaceMap::Universal() || selector_uri == uri;
}

// In an HTML document the parser lower-cases type selectors for the HTML elements; elements of
// other namespaces (an SVG foreignObject) match the name as the sheet wrote it, case-sensitively.
bool TagMatches(const Selector& selector, const Element& element) {
  const QualifiedName& name = *selector.TagName();
  if (!NamespaceMatches(name.namespace_uri(), element.namespaceURI())) return false;
  if (name.local_name().string().EqualsCString("*")) return true;
  if (element.IsHtmlElement()) return name.local_name() == element.localName();
  return selector.WrittenTagName()->local_name() == element.localName();
}

// The text of an attribute value matched by the operator of `selector`.
bool AttributeValueMatches(const Selector& selector, const RefString& value, bool fold) {
  const RefString& wanted = selector.MatchingValue();
  auto equal_at = [&](uint32_t start) {
    for (uint32_t i = 0; i < wanted.Length(); ++i) {
      char16_t a = value[start + i];
      char16_t b = wanted[i];
      if (fold) {
        if (a >= 'A' && a <= 'Z') a = static_cast<char16_t>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char16_t>(b + 32);
      }
      if (a != b) return false;
    }
    return true;
  };
  uint32_t length = value.Length();
  uint32_t size = wanted.Length();
  switch (selector.match()) {
    case kMatchAttributeExact:
      return length == size && equal_at(0);
    case kMatchAttributeHyphen:
      if (length < size || !equal_at(0)) return false;
      return length == size || value[size] == '-';
    case kMatchAttributeList: {
      // A whitespace-separated list holding the value as one item; an empty or spaced value
      // never matches.
      if (size == 0) return false;
      for (uint32_t i = 0; i < size; ++i) {
        char16_t c = wanted[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') return false;
      }
      auto is_space = [&](uint32_t i) {
        char16_t c = value[i];
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
      };
      for (uint32_t start = 0; start + size <= length; ++start) {
        if (start > 0 && !is_space(start - 1)) continue;
        if (start + size < length && !is_space(start + size)) continue;
        if (equal_at(start)) return true;
      }
      return false;
    }
    case kMatchAttributeContain:
      if (size == 0) return false;
      for (uint32_t start = 0; start + size <= length; ++start) {
        if (equal_at(start)) return true;
      }
      return false;
    case kMatchAttributeBegin:
      return size != 0 && length >= size && equal_at(0);
    case kMatchAttributeEnd:
      return size != 0 && length >= size && equal_at(length - size);
    default:
      return false;
  }
}

bool AttributeMatches(const Selector& selector, const Element& element) {
  const SelectorExtraData* extra = selector.extra_data();
  if (extra == nullptr || extra->attribute() == nullptr) return false;
  const QualifiedName& name = *extra->attribute();
  bool fold_name = FoldsCase(element);
  bool fold_value = extra->attribute_flag() == 1;
  for (const AttributeEntry& entry : element.StoredAttributeEntries()) {
    const QualifiedName& candidate = *entry.name.get();
    if (!NamespaceMatches(name.namespace_uri(), candidate.namespace_uri())) continue;
    bool same = candidate.local_name() == name.local_name() ||
                (fold_name &&
                 EqualIgnoringCase(candidate.local_name().string(), name.local_name().string()));
    if (!same) continue;
    if (selector.match() == kMatchAttributeSet) return true;
    if (AttributeValueMatches(selector, entry.value, fold_value)) return true;
  }
  return false;
}

const Element* PreviousElementSibling(const Element& element) {
  for (Node* node = element.previousSibling(); node != nullptr; node = node->previousSibling()) {
    if (node->IsElementNode()) return static_cast<const Element*>(node);
  }
  return nullptr;
}

const Element* NextElementSibling(const Element& element) {
  for (Node* node = element.nextSibling(); node != nullptr; node = node->nextSibling()) {
    if (node->IsElementNode()) return static_cast<const Element*>(node);
  }
  return nullptr;
}

// The 1-based position of the element among its element siblings (of its type when `of_type`),
// counted from the start or, with `from_end`, from the end.
int32_t ChildPosition(const Element& element, bool of_type, bool from_end) {
  uint32_t position;
  if (of_type) {
    position = from_end ? SiblingPositionCache::PositionFromEndAmongSameType(element)
                        : SiblingPositionCache::PositionAmongSameType(element);
  } else {
    position = from_end ? SiblingPositionCache::PositionFromEnd(element)
                        : SiblingPositionCache::PositionAmongSiblings(element);
  }
  return static_cast<int32_t>(position);
}

// The scoping root of the selector query being matched (a query sets it; null otherwise).
thread_local const Node* g_query_scope = nullptr;
thread_local bool g_in_query = false;
// While a ScopedPseudoElementMatching lives: the pseudo type every match's subject compound must
// name (0 otherwise).
thread_local uint32_t g_scoped_pseudo_type = 0;
// While a ScopedShadowRuleMatching lives: the host of the shadow tree whose rules are matched
// (null for a document's rules), and the slot the element is assigned to while the tree's
// slotted rules are matched.
thread_local const Element* g_scope_host = nullptr;
thread_local const Element* g_slotted_to = nullptr;
// While a ScopedPseudoRuleRecording lives: the mask it collects pseudo kinds into.
thread_local uint32_t* g_pseudo_rule_kinds = nullptr;
// Style resolution's link matching (ScopedLinkStateMatching) and how deep inside :not() the
// matcher is.
thread_local bool g_link_state_matching = false;
thread_local uint32_t g_negation_depth = 0;

bool MatchesScope(const Element& element) {
  const Node* scope = g_in_query ? g_query_scope : nullptr;
  if (scope != nullptr && scope->IsElementNode()) return scope == &element;
  if (scope != nullptr && !scope->IsDocumentNode()) return false;
  Document* document = element.document();
  return document != nullptr && document->documentElement() == &element;
}

bool HasElementParent(const Element& element) { return element.parentElement() != nullptr; }

// While style resolution matches, a check that depends on an element's place among its siblings
// (or on its children) leaves a mark: `parent_flags` on the element's parent, `own_flags` on the
// element. A later insertion or removal of a child reads the marks to restyle only the siblings
// whose rules could change (Node::CheckForSiblingStyleChanges). Marks are only ever added: one
// left by a rule that no longer applies costs a restyle, never a wrong style. Queries leave none.
void MarkRestyleFlags(const Element& element, uint32_t parent_flags, uint32_t own_flags) {
  if (!g_link_state_matching || g_in_query) return;
  if (parent_flags != 0) {
    if (Node* parent = element.parentNode()) parent->EnsureExtraData()->SetFlag(parent_flags);
  }
  if (own_flags != 0) const_cast<Element&>(element).EnsureExtraData()->SetFlag(own_flags);
}

// The marks each positional pseudo-class leaves (parent's, element's own).
void MarkPositionalRestyleFlags(const Element& element, uint32_t pseudo_type) {
  switch (pseudo_type) {
    case kPseudoEmpty:
      MarkRestyleFlags(element, 0, kExtraStyleAffectedByEmpty);
      break;
    case kPseudoFirstChild:
      MarkRestyleFlags(element, kExtraChildrenAffectedByFirstChildRules,
                       kExtraAffectedByFirstChildRules);
      break;
    case kPseudoLastChild:
      MarkRestyleFlags(element, kExtraChildrenAffectedByLastChildRules,
                       kExtraAffectedByLastChildRules);
      break;
    case kPseudoOnlyChild:
      MarkRestyleFlags(
          element, kExtraChildrenAffectedByFirstChildRules | kExtraChildrenAffectedByLastChildRules,
          kExtraAffectedByFirstChildRules | kExtraAffectedByLastChildRules);
      break;
    case kPseudoFirstOfType:
    case kPseudoNthChild:
    case kPseudoNthOfType:
      MarkRestyleFlags(element, kExtraChildrenAffectedByForwardPositionalRules, 0);
      break;
    case kPseudoLastOfType:
    case kPseudoNthLastChild:
    case kPseudoNthLastOfType:
      MarkRestyleFlags(element, kExtraChildrenAffectedByBackwardPositionalRules, 0);
      break;
    case kPseudoOnlyOfType:
      MarkRestyleFlags(element,
                       kExtraChildrenAffectedByForwardPositionalRules |
                           kExtraChildrenAffectedByBackwardPositionalRules,
                       0);
      break;
    default:
      break;
  }
}

bool IsEmptyElement(const Element& element) {
  for (Node* child = element.firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) return false;
    if (child->IsTextNode() && static_cast<CharacterData*>(child)->length() != 0) return false;
  }
  return true;
}

uint32_t StateFlags(const Element& element) {
  if (!UserActionStateMap::MayHaveFlags(&element)) return 0;
  Document* document = element.document();
  return document == nullptr ? 0 : document->user_action_state_map().Flags(&element);
}

// Whether an inspection client forces the user-action or link pseudo-class `kind` on the element.
bool IsForcedByInspection(const Element& element, uint32_t kind) {
  return DomServices::Current().probes->IsPseudoClassForced(&element, kind);
}

thread_local uint32_t g_context_dependent_checks = 0;

// Whether the nested list of a functional pseudo-class or pseudo-element matches `element` on
// its own terms: outside the shadow-tree context of the outer match.
bool NestedListMatches(const Selector& selector, const Element& element) {
  const SelectorList* list = selector.NestedList();
  if (list == nullptr) return true;
  const Element* saved_host = g_scope_host;
  const Element* saved_slot = g_slotted_to;
  g_scope_host = nullptr;
  g_slotted_to = nullptr;
  bool any = SelectorMatcher::MatchesAny(list->First(), element);
  g_scope_host = saved_host;
  g_slotted_to = saved_slot;
  return any;
}

// :host and :host(list) match the host of the shadow tree whose rules are matched;
// :host-context(list) the host when it or an ancestor across shadow boundaries matches the list.
bool HostMatches(const Selector& selector, const Element& element) {
  if (g_scope_host == nullptr || &element != g_scope_host) return false;
  if (selector.pseudo_type() == kPseudoHost) return NestedListMatches(selector, element);
  for (const Element* up = &element; up != nullptr; up = up->ParentElementOrShadowHost()) {
    if (NestedListMatches(selector, *up)) return true;
  }
  return false;
}

bool PseudoClassMatches(const Selector& selector, const Element& element) {
  switch (selector.pseudo_type()) {
    case kPseudoNot:
    case kPseudoAny:
    case kPseudoLink:
    case kPseudoAnyLink:
    case kPseudoVisited:
      break;
    default:
      // Siblings, children, the document position or an element state decide this one.
      ++g_context_dependent_checks;
      break;
  }
  MarkPositionalRestyleFlags(element, selector.pseudo_type());
  switch (selector.pseudo_type()) {
    case kPseudoNot: {
      const SelectorList* list = selector.NestedList();
      if (list == nullptr) return true;
      ++g_negation_depth;
      bool any = SelectorMatcher::MatchesAny(list->First(), element);
      --g_negation_depth;
      return !any;
    }
    case kPseudoAny: {
      const SelectorList* list = selector.NestedList();
      return list != nullptr && SelectorMatcher::MatchesAny(list->First(), element);
    }
    case kPseudoHost:
    case kPseudoHostContext:
      return HostMatches(selector, element);
    case kPseudoRoot: {
      Document* document = element.document();
      return document != nullptr && document->documentElement() == &element;
    }
    case kPseudoEmpty:
      return IsEmptyElement(element);
    case kPseudoFirstChild:
      return HasElementParent(element) && PreviousElementSibling(element) == nullptr;
    case kPseudoLastChild:
      return HasElementParent(element) && NextElementSibling(element) == nullptr;
    case kPseudoOnlyChild:
      return HasElementParent(element) && PreviousElementSibling(element) == nullptr &&
             NextElementSibling(element) == nullptr;
    case kPseudoFirstOfType:
      return HasElementParent(element) && ChildPosition(element, true, false) == 1;
    case kPseudoLastOfType:
      return HasElementParent(element) && ChildPosition(element, true, true) == 1;
    case kPseudoOnlyOfType:
      return HasElementParent(element) && ChildPosition(element, true, false) == 1 &&
             ChildPosition(element, true, true) == 1;
    case kPseudoNthChild:
    case kPseudoNthOfType:
    case kPseudoNthLastChild:
    case kPseudoNthLastOfType: {
      const SelectorExtraData* extra = selector.extra_data();
      if (extra == nullptr || !HasElementParent(element)) return false;
      uint32_t type = selector.pseudo_type();
      bool of_type = type == kPseudoNthOfType || type == kPseudoNthLastOfType;
      bool from_end = type == kPseudoNthLastChild || type == kPseudoNthLastOfType;
      return extra->MatchesAnPlusB(ChildPosition(element, of_type, from_end));
    }
    case kPseudoScope:
      return MatchesScope(element);
    case kPseudoLink:
      // Style resolution: inside :not() neither link state matches, so that :not(:link) stays
      // a rule for visited links (and :not(:visited) for unvisited ones) on every link.
      if (g_link_state_matching && g_negation_depth != 0) return false;
      return SelectorMatcher::IsLink(element);
    case kPseudoAnyLink:
      return SelectorMatcher::IsLink(element);
    case kPseudoVisited:
      // Note: the matcher never reads the visit history. A query (matches, querySelector)
      // finds no visited link; style resolution takes :visited rules for every link, and
      // the cascade keeps their colours apart for the painter of a visited link alone.
      if (!g_link_state_matching || g_negation_depth != 0) return false;
      return SelectorMatcher::IsLink(element) || IsForcedByInspection(element, kPseudoVisited);
    case kPseudoHover:
      return (StateFlags(element) & kElementStateHovered) != 0 ||
             IsForcedByInspection(element, kPseudoHover);
    case kPseudoActive:
      return (StateFlags(element) & kElementStateActive) != 0 ||
             IsForcedByInspection(element, kPseudoActive);
    case kPseudoFocus:
      return (StateFlags(element) & kElementStateFocused) != 0 ||
             IsForcedByInspection(element, kPseudoFocus);
    case kPseudoFocusWithin:
      return (StateFlags(element) & kElementStateFocusWithin) != 0 ||
             IsForcedByInspection(element, kPseudoFocusWithin);
    case kPseudoFullScreen:
      return element.IsFullScreenElement();
    case kPseudoFullScreenAncestor:
      return element.ContainsFullScreenElement();
    case kPseudoModal:
      return IsModalInTopLayer(element);
    case kPseudoTarget:
      return element.document() != nullptr && element.document()->target_element() == &element;
    case kPseudoReadWrite:
      return element.IsHtmlElement() &&
             static_cast<const HtmlElement&>(element).MatchesReadWritePseudoClass();
    case kPseudoReadOnly:
      return element.IsHtmlElement() &&
             static_cast<const HtmlElement&>(element).MatchesReadOnlyPseudoClass();
    case kPseudoDisabled:
      return element.IsDisabledFormControl();
    case kPseudoEnabled:
      return element.IsHtmlElement() &&
             static_cast<const HtmlElement&>(element).MatchesEnabledPseudoClass();
    case kPseudoChecked:
      return element.IsHtmlElement() &&
             static_cast<const HtmlElement&>(element).MatchesCheckedPseudoClass();
    case kPseudoDefault:
      return element.IsHtmlElement() &&
             static_cast<const HtmlElement&>(element).MatchesDefaultPseudoClass();
    case kPseudoIndeterminate:
      return element.IsHtmlElement() &&
             static_cast<const HtmlElement&>(element).MatchesIndeterminatePseudoClass();
    case kPseudoValid:
    case kPseudoInvalid: {
      if (!element.IsHtmlElement()) return false;
      int32_t validity = static_cast<const HtmlElement&>(element).ValidityPseudoClassState();
      if (validity == kNoValidityPseudoClass) return false;
      return (validity == kValidPseudoClass) == (selector.pseudo_type() == kPseudoValid);
    }
    case kPseudoRequired:
    case kPseudoOptional: {
      if (!element.IsHtmlElement()) return false;
      int32_t required = static_cast<const HtmlElement&>(element).RequiredPseudoClassState();
      if (required == kNoRequiredPseudoClass) return false;
      return (required == kRequiredPseudoClass) == (selector.pseudo_type() == kPseudoRequired);
    }
    default:
      // FIXME: the form-control, language, direction and shadow-tree
      // pseudo-classes match once the element states they read exist.
      return false;
  }
}

// The element a descendant or child combinator moves to: the parent element, or, from the top
// of the shadow tree whose rules are matched, its host; nothing beyond that host.
const Element* ParentForMatching(const Element& element) {
  if (&element == g_scope_host) return nullptr;
  if (Element* parent = element.parentElement()) return parent;
  Node* parent = element.parentNode();
  if (g_scope_host != nullptr && parent != nullptr && parent->IsShadowRoot() &&
      static_cast<ShadowRoot*>(parent)->host() == g_scope_host) {
    return g_scope_host;
  }
  return nullptr;
}

// The element a shadow-crossing combinator moves to: the parent element, or, from the top of a
// shadow tree, that tree's host; nothing beyond the host of the tree whose rules are matched.
const Element* ParentOrHostForCrossing(const Element& element) {
  if (&element == g_scope_host) return nullptr;
  if (Element* parent = element.parentElement()) return parent;
  Node* parent = element.parentNode();
  if (parent != nullptr && parent->IsShadowRoot()) return static_cast<ShadowRoot*>(parent)->host();
  return nullptr;
}

bool IsHostPseudoClass(const Selector& selector) {
  return selector.match() == kMatchPseudoClass &&
         (selector.pseudo_type() == kPseudoHost || selector.pseudo_type() == kPseudoHostContext);
}

// The vendor and internal pseudo-elements name parts of built-in shadow trees.
bool IsPartPseudoElement(const Selector& selector) {
  return selector.pseudo_type() == kPseudoVendorElement ||
         selector.pseudo_type() == kPseudoInternalElement;
}

// The compound that starts at `first`, against `element`, then the rest of the selector through
// the compound's combinator. `pseudo_type` (0: none) is the pseudo-element the compound must name
// when it is the subject compound of a match for that pseudo-element.
SelectorMatchStatus MatchFrom(const Selector* first, const Element& element,
                              uint32_t pseudo_type = 0) {
  const Selector* current = first;
  bool named_pseudo = false;
  bool names_host = false;
  for (;;) {
    if (current->match() == kMatchPseudoElement && IsPartPseudoElement(*current)) {
      // A part of a built-in shadow tree: the element is the part the selector names.
      RefString part = element.ShadowPartName();
      if (pseudo_type != 0 || part.IsNull() || !(part == current->MatchingValue())) {
        return kSelectorFailsCompletely;
      }
    } else if (current->match() == kMatchPseudoElement) {
      if (pseudo_type == 0 || current->pseudo_type() != pseudo_type) {
        return kSelectorFailsCompletely;
      }
      // ::slotted(list) names the assigned element itself.
      if (pseudo_type == kPseudoSlotted && !NestedListMatches(*current, element)) {
        return kSelectorFailsCompletely;
      }
      named_pseudo = true;
    } else if (!SelectorMatcher::MatchesSimple(*current, element)) {
      return kSelectorFailsLocally;
    }
    names_host = names_host || IsHostPseudoClass(*current);
    if (current->IsLastInComplexSelector() || current->relation() != kRelationSubSelector) break;
    ++current;
  }
  // Matching for a pseudo-element: its subject compound must name it.
  if (pseudo_type != 0 && !named_pseudo) return kSelectorFailsCompletely;
  // Seen from inside its shadow tree the host has no features but :host.
  if (&element == g_scope_host && !names_host) return kSelectorFailsLocally;
  if (current->IsLastInComplexSelector()) return kSelectorMatches;
  const Selector* next = current + 1;
  switch (current->relation()) {
    case kRelationDescendant:
      for (const Element* up = ParentForMatching(element); up != nullptr;
           up = ParentForMatching(*up)) {
        SelectorMatchStatus status = MatchFrom(next, *up);
        if (status == kSelectorMatches || status == kSelectorFailsCompletely) return status;
      }
      return kSelectorFailsCompletely;
    case kRelationChild: {
      const Element* parent = ParentForMatching(element);
      if (parent == nullptr) return kSelectorFailsCompletely;
      return MatchFrom(next, *parent);
    }
    case kRelationImplicitSlotted:
      // The compound in front of ::slotted() is the slot's.
      if (g_slotted_to == nullptr) return kSelectorFailsCompletely;
      return MatchFrom(next, *g_slotted_to);
    case kRelationDirectAdjacent: {
      ++g_context_dependent_checks;
      MarkRestyleFlags(element, kExtraChildrenAffectedByDirectAdjacentRules, 0);
      const Element* previous = PreviousElementSibling(element);
      if (previous == nullptr) return kSelectorFailsAllSiblings;
      return MatchFrom(next, *previous);
    }
    case kRelationIndirectAdjacent:
      ++g_context_dependent_checks;
      MarkRestyleFlags(element, kExtraChildrenAffectedByIndirectAdjacentRules, 0);
      for (const Element* previous = PreviousElementSibling(element); previous != nullptr;
           previous = PreviousElementSibling(*previous)) {
        SelectorMatchStatus status = MatchFrom(next, *previous);
        if (status != kSelectorFailsLocally) return status;
      }
      return kSelectorFailsAllSiblings;
    case kRelationShadowPiercing:
    case kRelationDeep:
      // Like the descendant combinator, but an ancestor may be in any tree further out.
      for (const Element* up = ParentOrHostForCrossing(element); up != nullptr;
           up = ParentOrHostForCrossing(*up)) {
        SelectorMatchStatus status = MatchFrom(next, *up);
        if (status == kSelectorMatches) return status;
      }
      return kSelectorFailsCompletely;
    case kRelationImplicitPseudo: {
      // The compound in front of a part names the part's shadow host.
      const Element* host = element.OwnerShadowHost();
      if (host == nullptr) return kSelectorFailsCompletely;
      return MatchFrom(next, *host);
    }
    default:
      return kSelectorFailsCompletely;
  }
}

}  // namespace

uint32_t SelectorMatcher::ContextDependentChecks() { return g_context_dependent_checks; }

namespace {

// The pseudo type the subject compound starting at `first` names, 0 for none.
uint32_t SubjectPseudoElementType(const Selector* first) {
  for (const Selector* current = first;; ++current) {
    if (current->match() == kMatchPseudoElement) return current->pseudo_type();
    if (current->IsLastInComplexSelector() || current->relation() != kRelationSubSelector) {
      return 0;
    }
  }
}

constexpr uint32_t kPseudoTypesByKind[] = {0,
                                           kPseudoFirstLine,
                                           kPseudoFirstLetter,
                                           kPseudoBefore,
                                           kPseudoAfter,
                                           kPseudoBackdrop,
                                           kPseudoSelection};

}  // namespace

int32_t PseudoKindForSelectorType(uint32_t pseudo_type) {
  if (pseudo_type == 0) return 0;
  for (int32_t kind = 1; kind < static_cast<int32_t>(std::size(kPseudoTypesByKind)); ++kind) {
    if (kPseudoTypesByKind[kind] == pseudo_type) return kind;
  }
  return 0;
}

uint32_t SelectorTypeForPseudoKind(int32_t kind) {
  if (kind <= 0 || kind >= static_cast<int32_t>(std::size(kPseudoTypesByKind))) return 0;
  return kPseudoTypesByKind[kind];
}

ScopedShadowRuleMatching::ScopedShadowRuleMatching(const Element* host, const Element* slot)
    : saved_host_(g_scope_host), saved_slot_(g_slotted_to) {
  g_scope_host = host;
  g_slotted_to = slot;
}

ScopedShadowRuleMatching::~ScopedShadowRuleMatching() {
  g_scope_host = saved_host_;
  g_slotted_to = saved_slot_;
}

ScopedPseudoRuleRecording::ScopedPseudoRuleRecording() : saved_(g_pseudo_rule_kinds) {
  g_pseudo_rule_kinds = &kinds_;
}

ScopedPseudoRuleRecording::~ScopedPseudoRuleRecording() { g_pseudo_rule_kinds = saved_; }

SelectorMatchStatus SelectorMatcher::Match(const Selector* first, const Element& element) {
  // Slotted rules style only through ::slotted().
  if (g_slotted_to != nullptr) return MatchFrom(first, element, kPseudoSlotted);
  if (g_scoped_pseudo_type == 0 && g_pseudo_rule_kinds != nullptr) {
    // A pseudo-element rule never styles the element itself; it only tells that the element
    // has a pseudo style of that kind.
    uint32_t type = SubjectPseudoElementType(first);
    // Part rules style the part elements themselves.
    if (type != 0 && type != kPseudoVendorElement && type != kPseudoInternalElement) {
      int32_t kind = PseudoKindForSelectorType(type);
      if (kind != 0 && MatchFrom(first, element, type) == kSelectorMatches) {
        *g_pseudo_rule_kinds |= 1u << kind;
      }
      return kSelectorFailsCompletely;
    }
  }
  return MatchFrom(first, element, g_scoped_pseudo_type);
}

SelectorMatchStatus SelectorMatcher::MatchForQuery(const Selector* first, const Element& element,
                                                   const Node* scope) {
  const Node* saved_scope = g_query_scope;
  bool saved_in_query = g_in_query;
  g_query_scope = scope;
  g_in_query = true;
  SelectorMatchStatus status = MatchFrom(first, element);
  g_query_scope = saved_scope;
  g_in_query = saved_in_query;
  return status;
}

SelectorMatchStatus SelectorMatcher::MatchForPseudoElement(const Selector* first,
                                                           const Element& element,
                                                           uint32_t pseudo_type) {
  if (pseudo_type == 0) return kSelectorFailsCompletely;
  return MatchFrom(first, element, pseudo_type);
}

ScopedPseudoElementMatching::ScopedPseudoElementMatching(uint32_t pseudo_type)
    : saved_(g_scoped_pseudo_type) {
  g_scoped_pseudo_type = pseudo_type;
}

ScopedPseudoElementMatching::~ScopedPseudoElementMatching() { g_scoped_pseudo_type = saved_; }

ScopedLinkStateMatching::ScopedLinkStateMatching() : saved_(g_link_state_matching) {
  g_link_state_matching = true;
}

ScopedLinkStateMatching::~ScopedLinkStateMatching() { g_link_state_matching = saved_; }

bool SelectorMatcher::MatchesAny(const Selector* first, const Element& element) {
  for (const Selector* complex = first; complex != nullptr;
       complex = SelectorArray::NextComplex(complex)) {
    if (MatchFrom(complex, element) == kSelectorMatches) return true;
  }
  return false;
}

bool SelectorMatcher::MatchesSimple(const Selector& selector, const Element& element) {
  switch (selector.match()) {
    case kMatchTag:
      return selector.TagName() != nullptr && TagMatches(selector, element);
    case kMatchId: {
      ElementAttributeStore* store = element.attribute_store();
      return store != nullptr && !store->style_id().IsEmpty() &&
             store->style_id() == selector.MatchingValue();
    }
    case kMatchClass: {
      ElementAttributeStore* store = element.attribute_store();
      SharedTokenSet* classes = store != nullptr ? store->class_tokens() : nullptr;
      return classes != nullptr && classes->Contains(InternedString(selector.MatchingValue()));
    }
    case kMatchPseudoClass:
      return PseudoClassMatches(selector, element);
    case kMatchAttributeExact:
    case kMatchAttributeSet:
    case kMatchAttributeHyphen:
    case kMatchAttributeList:
    case kMatchAttributeContain:
    case kMatchAttributeBegin:
    case kMatchAttributeEnd:
      return AttributeMatches(selector, element);
    default:
      // Unknown records, pseudo-elements and page pseudo-classes never match an element.
      return false;
  }
}

bool SelectorMatcher::IsLink(const Element& element) {
  if (!element.IsHtmlElement()) return false;
  const RefString& local = element.localName().string();
  if (!(local.EqualsCString("a") || local.EqualsCString("area") || local.EqualsCString("link"))) {
    return false;
  }
  for (const AttributeEntry& entry : element.StoredAttributeEntries()) {
    if (entry.name->namespace_uri().string().IsNull() &&
        entry.name->local_name().string().EqualsCString("href")) {
      return true;
    }
  }
  return false;
}

}  // namespace engine
