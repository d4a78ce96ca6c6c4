/*
 * Runs selector queries: FindOrParse turns a selector text into a CompiledSelectorQuery and keeps
 * it in a bounded cache on the document, and the query is then matched against one element, its
 * ancestors or a subtree. Execute chooses the path. Selector lists, quirks or detached trees and
 * selectors with special flags take a plain walk, while a single ordinary selector can start from
 * an id lookup, a class or tag test, or a smaller subtree. Every path appends through Take, which
 * also ends the search for QueryFirst, and the fast paths must give the same elements in the same
 * order as the plain walk.
 */
#include "engine/css/compiled_selector_cache.h"

#include <algorithm>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/parser/selector_parser.h"
#include "engine/css/selector_matcher.h"
#include "engine/css/style_namespace_map.h"
#include "engine/css/style_parser_context.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/heap/string_concatenation.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

// The records of the compound that starts at `first` (the subject compound of a complex
// selector): calls `visit` for each until it returns true; answers whether one did.
template <typename Visit>
const Selector* FindInCompound(const Selector* first, Visit&& visit) {
  // A record's relation links it to the next record, and kRelationSubSelector means that both
  // belong to one compound. For "a > .b" the scan begins at .b, finds a child relation there and
  // stops without looking at a.
  for (const Selector* record = first;; ++record) {
    if (visit(*record)) return record;
    if (record->relation() != kRelationSubSelector || record->IsLastInComplexSelector()) {
      return nullptr;
    }
  }
}

bool IsIdAttribute(const QualifiedName* name) {
  return name != nullptr && name->namespace_uri().string().IsNull() &&
         name->local_name().string().EqualsCString("id");
}

// The id record of the subject compound: an id selector, or an exact, case-sensitive [id=...].
const Selector* FindIdSelectorInRightmostCompound(const Selector* first) {
  return FindInCompound(first, [](const Selector& record) {
    if (record.match() == kMatchId) return true;
    if (record.match() != kMatchAttributeExact) return false;
    const SelectorExtraData* extra = record.extra_data();
    // An [id=x] of this form selects the same elements as #x, so it can use the id lookup too. One
    // with a namespace or a flag cannot, and is left to the matcher.
    return extra != nullptr && extra->attribute_flag() == 0 && IsIdAttribute(extra->attribute());
  });
}

bool HasClass(const Element& element, const InternedString& name) {
  ElementAttributeStore* store = element.attribute_store();
  SharedTokenSet* classes = store != nullptr ? store->class_tokens() : nullptr;
  if (classes == nullptr) return false;
  for (uint32_t i = 0; i < classes->size(); ++i) {
    // Names are compared exactly. Quirks mode ignores the case of class names, so Execute sends
    // quirks documents to the matcher before this test is reached.
    if ((*classes)[i] == name) return true;
  }
  return false;
}

bool RootOrAncestorHasClass(const Node& root, const InternedString& name) {
  // Starts at the root itself and ends at the first parent that is not an element, such as the
  // document or a shadow root.
  for (const Node* node = &root; node != nullptr && node->IsElementNode();
       node = node->parentNode()) {
    if (HasClass(static_cast<const Element&>(*node), name)) return true;
  }
  return false;
}

// The tag test of the tag fast path, the same as the matcher's type selector test for a selector
// of any namespace: HTML elements compare with the (in an HTML document lower-cased) name, the
// elements of other namespaces with the name as written.
bool TagNameMatchesForQuery(const Selector& selector, const Element& element) {
  // The namespace is not looked at here, so callers must pass only a tag selector that accepts any
  // namespace.
  QualifiedName& tag = *selector.TagName();
  if (&tag == QualifiedName::AnyName()) return true;
  if (tag.local_name().string().EqualsCString("*")) return true;
  if (element.IsHtmlElement()) return element.localName() == tag.local_name();
  return element.localName() == selector.WrittenTagName()->local_name();
}

Element* FirstElementBelow(const Node& root) {
  // The root itself is never a result, and a root that cannot have children gives null, which ends
  // the callers' loops at once.
  return root.IsContainerNode() ? TreeTraversal::FirstElementWithin(&root) : nullptr;
}

// Appends `element`; answers whether the walk should stop (the first form has its match).
bool Take(Element* element, BufferVector<Element*>* output, bool first_only) {
  output->Append(element);
  return first_only;
}

// Every element below `root` whose class set holds `name` and, when `selector` is given,
// matches it.
void GatherByClassName(Node& root, const InternedString& name, const Selector* selector,
                       BufferVector<Element*>* output, bool first_only) {
  for (Element* e = FirstElementBelow(root); e != nullptr;
       e = TreeTraversal::NextElementWithin(e, &root)) {
    if (!HasClass(*e, name)) continue;
    // Without a selector the class alone decides; with one, the cheap class test spares the
    // matcher most of its work only when few elements have the class, yet the result is the same
    // either way.
    if (selector != nullptr && !MatchComplexSelector(selector, *e, &root)) continue;
    if (Take(e, output, first_only)) return;
  }
}

void GatherByTagName(Node& root, const Selector& selector, BufferVector<Element*>* output,
                     bool first_only) {
  for (Element* e = FirstElementBelow(root); e != nullptr;
       e = TreeTraversal::NextElementWithin(e, &root)) {
    if (TagNameMatchesForQuery(selector, *e) && Take(e, output, first_only)) return;
  }
}

// The oldest shadow root of `element` that queries may enter (open and legacy ones), or null.
ShadowRoot* EnterableShadowRoot(const Node& node) {
  if (!node.IsElementNode()) return nullptr;
  ElementShadow* shadow = static_cast<const Element&>(node).Shadow();
  ShadowRoot* oldest = shadow != nullptr ? shadow->OldestShadowRoot() : nullptr;
  if (oldest == nullptr) return nullptr;
  int32_t kind = oldest->kind();
  return kind == kShadowRootLegacy || kind == kShadowRootOpen ? oldest : nullptr;
}

// Pre-order over the tree below `root` and the open and legacy shadow trees of its hosts.
Node* NextNodeIncludingShadowTrees(const Node* node, const Node* root) {
  // A host's shadow tree is entered before the host's own children. The value returned can be a
  // shadow root, which is not an element, so the caller has to skip it.
  if (ShadowRoot* shadow = EnterableShadowRoot(*node)) return shadow;
  for (;;) {
    if (Element* next = TreeTraversal::NextElementWithin(node, root)) return next;
    if (!node->IsInShadowTree()) return nullptr;
    ShadowRoot* scope_root = node->ContainingShadowRoot();
    if (scope_root == nullptr || scope_root == root) return nullptr;
    // A host can have several legacy roots. They are visited from the oldest to the youngest, and
    // only after the last one does the walk go back to the host.
    if (scope_root->kind() == kShadowRootLegacy && scope_root->younger_shadow_root() != nullptr) {
      return scope_root->younger_shadow_root();
    }
    // Continuing from the host leads to its children and then to what follows it, since its shadow
    // trees are finished.
    node = scope_root->host();
    if (node == nullptr) return nullptr;
  }
}

Element* NextElementSkippingChildren(const Node* node, const Node* root) {
  // The first step leaves the whole subtree of the node; the steps after it may go downwards,
  // because the next node can be a text node or another non-element.
  Node* next = TreeTraversal::NextSkippingChildren(node, root);
  while (next != nullptr && !next->IsElementNode()) next = TreeTraversal::NextWithin(next, root);
  return static_cast<Element*>(next);
}

bool IsTreeScopeRoot(const Node& node) {
  return node.scope() != nullptr && node.scope()->root_node() == &node;
}

}  // namespace

bool MatchComplexSelector(const Selector* first, const Element& element, const Node* scope) {
  // The scope is passed to the matcher and also limits the result below: a selector can match in
  // itself and still be refused because of where the element lies.
  if (SelectorMatcher::MatchForQuery(first, element, scope) != kSelectorMatches) return false;
  if (scope == nullptr) return true;
  ShadowRoot* scope_shadow = scope->IsInShadowTree() ? scope->ContainingShadowRoot() : nullptr;
  bool single_compound = first->IsSingleCompound();
  if (!single_compound) {
    // A combinator never leaves the scope's shadow tree for its host.
    return scope_shadow == nullptr || scope_shadow->host() != &element;
  }
  // A single compound matches only in the scope's own tree, with one exception: the host of the
  // shadow tree that the scope lies in.
  if (element.scope() == scope->scope()) return true;
  return scope_shadow != nullptr && scope_shadow->host() == &element;
}

CompiledSelectorQuery::CompiledSelectorQuery(SelectorList list) : list_(std::move(list)) {
  // Read from the member, since the parameter has been moved from. An empty list leaves no
  // candidates, and such a query matches nothing.
  const Selector* first = list_.First();
  if (first == nullptr) return;
  candidates_.ReserveCapacity(SelectorArray::Length(first));
  for (const Selector* complex = first; complex != nullptr;
       complex = SelectorArray::NextComplex(complex)) {
    bool pseudo_element = FindInCompound(complex, [](const Selector& record) {
                            return record.match() == kMatchPseudoElement;
                          }) != nullptr;
    // A selector whose subject is a pseudo-element can never give an element, so it is dropped
    // before the flags are gathered. In "p::before, .a" only .a stays, and the query can still use
    // the fast path for a class.
    if (pseudo_element) continue;
    candidates_.Append(complex);
    if (complex->UsesDeepRelation()) flags_ |= kCrossesShadowTrees;
    if (complex->UsesPseudoType86()) flags_ |= kNeedsFreshSlotAssignment;
  }
}

bool CompiledSelectorQuery::MatchesElement(const Node* scope, const Element& element) const {
  for (const Selector* candidate : candidates_) {
    if (MatchComplexSelector(candidate, element, scope)) return true;
  }
  return false;
}

Element* CompiledSelectorQuery::Closest(Element& element) const {
  if (candidates_.empty()) return nullptr;
  // Matching reads the distribution, so it has to be brought up to date before the first test.
  if ((flags_ & kNeedsFreshSlotAssignment) != 0) element.UpdateDistribution();
  for (Node* node = &element; node != nullptr && node->IsElementNode(); node = node->parentNode()) {
    Element& candidate = static_cast<Element&>(*node);
    // The scope stays the element the search began at, while the candidate moves up from that
    // element through its parents.
    if (MatchesElement(&element, candidate)) return &candidate;
  }
  return nullptr;
}

void CompiledSelectorQuery::QueryAll(Node& root, BufferVector<Element*>* output) const {
  Execute(root, output, false);
}

Element* CompiledSelectorQuery::QueryFirst(Node& root) const {
  BufferVector<Element*> found;
  Execute(root, &found, true);
  // Execute stops after the first match, so the list holds one element at most.
  return found.empty() ? nullptr : found[0];
}

void CompiledSelectorQuery::QuerySlow(Node& root, BufferVector<Element*>* output,
                                      bool first_only) const {
  for (Element* e = FirstElementBelow(root); e != nullptr;
       e = TreeTraversal::NextElementWithin(e, &root)) {
    // One walk tests all the candidates on each element, so an element matching both parts of "p,
    // .a" is added once, and the results of a list come in tree order.
    if (MatchesElement(&root, *e) && Take(e, output, first_only)) return;
  }
}

void CompiledSelectorQuery::QuerySlowIncludingShadowTrees(Node& root,
                                                          BufferVector<Element*>* output,
                                                          bool first_only) const {
  for (Node* node = NextNodeIncludingShadowTrees(&root, &root); node != nullptr;
       node = NextNodeIncludingShadowTrees(node, &root)) {
    if (!node->IsElementNode()) continue;
    Element* element = static_cast<Element*>(node);
    if (MatchesElement(&root, *element) && Take(element, output, first_only)) return;
  }
}

void CompiledSelectorQuery::Execute(Node& root, BufferVector<Element*>* output,
                                    bool first_only) const {
  if (candidates_.empty()) return;
  Document* document = root.document();
  // Quirks mode compares ids and classes without regard to case, which the exact comparisons of
  // the fast paths would miss. A root without a document is treated the same way.
  bool quirks = document == nullptr || document->InQuirksMode();
  if ((flags_ & (kCrossesShadowTrees | kNeedsFreshSlotAssignment)) != 0 || quirks ||
      !root.IsConnected() || candidates_.size() > 1) {
    if ((flags_ & kNeedsFreshSlotAssignment) != 0) root.UpdateDistribution();
    if ((flags_ & kCrossesShadowTrees) != 0) {
      QuerySlowIncludingShadowTrees(root, output, first_only);
    } else {
      QuerySlow(root, output, first_only);
    }
    return;
  }
  const Selector* subject = candidates_[0];
  NodeScope* scope = root.scope();
  if (const Selector* id_record = FindIdSelectorInRightmostCompound(subject)) {
    InternedString id(id_record->MatchingValue());
    BufferVector<Element*> with_id;
    // A null scope or an empty id leaves the list empty, and the query then ends without a result.
    if (scope != nullptr && !id.string().IsEmpty()) with_id = scope->GetAllElementsById(id);
    // Note: the scope keeps elements sharing an id in the order they got it; results are put in
    // tree order, as every other path gives them.
    std::vector<Element*> matches;
    for (Element* element : with_id) {
      // The lookup covers the whole tree scope, so elements outside the root are filtered out
      // here. The full selector is matched as well, since the id is only one part of it.
      if (element->IsDescendantOf(&root) && MatchComplexSelector(subject, *element, &root)) {
        matches.push_back(element);
      }
    }
    // Sorting has to be finished before the first match is taken; otherwise, with a duplicated id,
    // QueryFirst could return an element that is not the first in the tree.
    std::sort(matches.begin(), matches.end(),
              [](Element* a, Element* b) { return (a->CompareDocumentPosition(b) & 4) != 0; });
    for (Element* element : matches) {
      if (Take(element, output, first_only)) return;
    }
    return;
  }
  // The selector is one single record, so testing that record is the whole match and the matcher
  // is not needed.
  if (subject->IsLastInComplexSelector()) {
    if (subject->match() == kMatchClass) {
      GatherByClassName(root, InternedString(subject->MatchingValue()), nullptr, output,
                        first_only);
      return;
    }
    QualifiedName* tag = subject->match() == kMatchTag ? subject->TagName() : nullptr;
    if (tag != nullptr && tag->namespace_uri() == StyleNamespaceMap::Universal()) {
      GatherByTagName(root, *subject, output, first_only);
      return;
    }
  }
  QueryFromTraversalRoots(root, output, first_only);
}

void CompiledSelectorQuery::QueryFromTraversalRoots(Node& root, BufferVector<Element*>* output,
                                                    bool first_only) const {
  const Selector* subject = candidates_[0];
  NodeScope* scope = root.scope();
  bool rightmost = true;
  bool sibling = false;
  // Goes through the records from the subject leftwards, looking for an id or a class that narrows
  // the search. An id in the subject compound was dealt with by Execute, so one met here stands to
  // the left of a combinator.
  for (const Selector* record = subject;; ++record) {
    if (record->match() == kMatchId) {
      InternedString id(record->MatchingValue());
      BufferVector<Element*> with_id;
      if (scope != nullptr && !id.string().IsEmpty()) with_id = scope->GetAllElementsById(id);
      // With several elements sharing the id there is no single place to start from, so the scan
      // goes on to the next record.
      if (with_id.size() <= 1) {
        // The id names at most one element: only what lies below it (or below its parent, when
        // a sibling combinator stands between) can match.
        if (with_id.empty()) return;
        Node* start = with_id[0]->IsDescendantOf(&root) ? with_id[0] : &root;
        if (sibling) {
          if (IsTreeScopeRoot(*start)) return;
          start = start->parentNode();
          if (start == nullptr) return;
        }
        QueryWithinTraversalRoot(*start, root, output, first_only);
        return;
      }
    } else if (record->match() == kMatchClass && !sibling && !first_only) {
      InternedString name(record->MatchingValue());
      if (rightmost) {
        GatherByClassName(root, name, subject, output, false);
        return;
      }
      // Selectors may be satisfied by elements above the root. For ".a b" asked of a root inside
      // an .a, any b below the root can match, so nothing can be narrowed.
      if (RootOrAncestorHasClass(root, name)) {
        QueryWithinTraversalRoot(root, root, output, false);
        return;
      }
      // Only the subtrees of elements with the class can hold a match.
      Element* e = FirstElementBelow(root);
      while (e != nullptr) {
        if (!HasClass(*e, name)) {
          e = TreeTraversal::NextElementWithin(e, &root);
          continue;
        }
        QueryWithinTraversalRoot(*e, root, output, false);
        // The subtree just searched is skipped; entering it again for a nested element with the
        // same class would add its matches twice.
        e = NextElementSkippingChildren(e, &root);
      }
      return;
    }
    if (record->relation() != kRelationSubSelector) {
      rightmost = false;
      // Only the latest combinator counts. In "#x > b + c" the step from c to b sets this and the
      // step from b to #x clears it, so the search can start below #x.
      sibling = record->relation() == kRelationDirectAdjacent ||
                record->relation() == kRelationIndirectAdjacent;
    }
    if (record->IsLastInComplexSelector()) break;
  }
  QueryWithinTraversalRoot(root, root, output, first_only);
}

void CompiledSelectorQuery::QueryWithinTraversalRoot(Node& traversal_root, Node& root,
                                                     BufferVector<Element*>* output,
                                                     bool first_only) const {
  const Selector* subject = candidates_[0];
  for (Element* e = FirstElementBelow(traversal_root); e != nullptr;
       e = TreeTraversal::NextElementWithin(e, &traversal_root)) {
    // The traversal root limits which elements are tried, but matching still uses the query's own
    // root as the scope, so narrowing the walk does not change what a selector means.
    if (MatchComplexSelector(subject, *e, &root) && Take(e, output, first_only)) return;
  }
}

CompiledSelectorCache::~CompiledSelectorCache() = default;

CompiledSelectorCache& CompiledSelectorCache::EnsureFor(Document& document) {
  if (document.compiled_selector_cache() == nullptr) {
    document.set_compiled_selector_cache(std::make_unique<CompiledSelectorCache>());
  }
  // The cast relies on the document's slot holding nothing but a cache of this type.
  return static_cast<CompiledSelectorCache&>(*document.compiled_selector_cache());
}

CompiledSelectorQuery* CompiledSelectorCache::Find(const InternedString& text) const {
  if (text.IsNull()) return nullptr;
  // Interned strings with the same text share a record, so the record itself serves as the key.
  auto* bucket = table_.Find(text.record());
  return bucket != nullptr ? bucket->value.query : nullptr;
}

void CompiledSelectorCache::EvictOne() {
  for (uint32_t i = 0; i < table_.table_size(); ++i) {
    auto& bucket = table_.buckets()[i];
    if (!table_.IsLive(bucket)) continue;
    // The victim is the first live bucket in table order, whatever its age or use. The loop must
    // end here, as the removal changes the table it walks.
    table_.Remove(&bucket);
    return;
  }
}

CompiledSelectorQuery* CompiledSelectorCache::FindOrParse(CompiledSelectorCache& cache,
                                                          const InternedString& text,
                                                          Document& document,
                                                          BindingErrorState* errors) {
  // Refused before the lookup, so an empty text is never counted as a parse or stored. The error
  // state is optional: without one the caller just gets null.
  if (text.IsNull() || text.string().IsEmpty()) {
    if (errors != nullptr) errors->ThrowDomException(kSyntaxErrorCode, "The selector is empty.");
    return nullptr;
  }
  if (CompiledSelectorQuery* cached = cache.Find(text)) return cached;

  const StyleParserContext* context = StyleParserContext::ForDocument(document);
  ++cache.parse_count_;
  SelectorList list = SelectorParser::ParseSelector(text.string(), *context, nullptr);
  // A failed parse is not remembered, so the same bad text is parsed again at each call. For "a,,"
  // the message reads: The selector 'a,,' could not be parsed.
  if (!list.IsValid()) {
    if (errors != nullptr) {
      RefString message;
      MakeConcatenatedString(
          CStringPart{"The selector '"} + text.string() + "' could not be parsed.", &message);
      errors->ThrowDomException(kSyntaxErrorCode, message);
    }
    return nullptr;
  }
  // Makes room before adding, so the table never grows beyond kMaximumEntries through this
  // function. Doing it only after a successful parse means that a bad selector pushes nothing out.
  if (cache.table_.size() >= kMaximumEntries) cache.EvictOne();
  auto [bucket, added] = cache.table_.Add(text.record());
  KILN_CHECK(added, "a cached selector text is found before parsing");
  bucket->value.query = new CompiledSelectorQuery(std::move(list));
  return bucket->value.query;
}

}  // namespace engine
