// CompiledSelectorCache and CompiledSelectorQuery: the selector texts a document's scripts query
// with (querySelector, querySelectorAll, matches, closest), each parsed once into a query kept
// per document, and the running of such a query over a tree.
//
//   CompiledSelectorQuery* query =
//       CompiledSelectorCache::FindOrParse(CompiledSelectorCache::EnsureFor(*document), text,
//                                          *document, &errors);
//   if (query == nullptr) return;                       // SyntaxError recorded in `errors`
//   BufferVector<Element*> found;
//   query->QueryAll(*root, &found);
//
// The cache maps the interned text, exactly as passed (no trimming or case folding), to its
// query; it holds at most 256 texts, and a new valid text beyond that evicts the entry that sits
// first in the bucket array. Texts that fail to parse are never cached. A query is valid only
// within the call that obtained it: a later lookup may evict it. The document owns the cache.
//
// A query keeps the complex selectors of its list whose subject compound has no pseudo-element
// (the candidates): a list of nothing but pseudo-element selectors matches no element. Queries
// pick fast paths where the tree's indexes answer (the scope's id map, class token sets, tag
// names, or a smaller subtree to walk); every fast path gives the same elements, in tree order,
// as the plain walk (QuerySlow). Main thread only; no script runs and the tree does not change.

#ifndef ENGINE_CSS_RULES_COMPILED_SELECTOR_CACHE_H_
#define ENGINE_CSS_RULES_COMPILED_SELECTOR_CACHE_H_

#include <stdint.h>

#include "engine/css/selectors/selector.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Element;
class Node;

class CompiledSelectorQuery {
 public:
  // Takes the list over and picks its candidates.
  explicit CompiledSelectorQuery(SelectorList list);
  CompiledSelectorQuery(const CompiledSelectorQuery&) = delete;
  CompiledSelectorQuery& operator=(const CompiledSelectorQuery&) = delete;

  static constexpr uint8_t kCrossesShadowTrees = 1;
  static constexpr uint8_t kNeedsFreshSlotAssignment = 2;

  // Every matching element strictly below `root`, appended in tree order.
  void QueryAll(Node& root, BufferVector<Element*>* output) const;
  // The first matching element strictly below `root`, or null.
  Element* QueryFirst(Node& root) const;
  // Whether any candidate matches `element` with `scope` as the scoping root (tried in order).
  bool MatchesElement(const Node* scope, const Element& element) const;
  // The element or its nearest ancestor element that matches (scoped at `element`), or null.
  Element* Closest(Element& element) const;

  // The plain walks, without fast paths (also the reference the fast paths are tested against).
  void QuerySlow(Node& root, BufferVector<Element*>* output, bool first_only) const;
  void QuerySlowIncludingShadowTrees(Node& root, BufferVector<Element*>* output,
                                     bool first_only) const;

  const SelectorList& selectors() const { return list_; }
  const BufferVector<const Selector*>& candidates() const { return candidates_; }
  uint8_t flags() const { return flags_; }

 private:
  void Execute(Node& root, BufferVector<Element*>* output, bool first_only) const;
  void QueryFromTraversalRoots(Node& root, BufferVector<Element*>* output, bool first_only) const;
  void QueryWithinTraversalRoot(Node& traversal_root, Node& root, BufferVector<Element*>* output,
                                bool first_only) const;

  SelectorList list_;
  BufferVector<const Selector*> candidates_;
  uint8_t flags_ = 0;
};

// Whether the complex selector starting at `first` matches `element`, with `scope` (may be null)
// as the scoping root of :scope and of the tree-scope rule: a subject outside the scope's tree
// scope matches only when it is the host of the scope's shadow root.
bool MatchComplexSelector(const Selector* first, const Element& element, const Node* scope);

class CompiledSelectorCache final : public DocumentSelectorCache {
 public:
  static constexpr uint32_t kMaximumEntries = 256;

  CompiledSelectorCache() = default;
  ~CompiledSelectorCache() override;

  // The document's cache, made on first use.
  static CompiledSelectorCache& EnsureFor(Document& document);

  // The query for `text`: the cached one, or a new one parsed in `document`'s context and
  // cached. Null after recording a SyntaxError (code 10) in `errors` for an empty or null text
  // (nothing parsed) or one that does not parse as a whole selector list.
  static CompiledSelectorQuery* FindOrParse(CompiledSelectorCache& cache,
                                            const InternedString& text, Document& document,
                                            BindingErrorState* errors);

  uint32_t size() const { return table_.size(); }
  uint32_t capacity() const { return table_.table_size(); }
  // The cached query of `text`, or null (no parsing).
  CompiledSelectorQuery* Find(const InternedString& text) const;
  // How many texts were parsed into this cache so far.
  uint32_t parse_count() const { return parse_count_; }

 private:
  void EvictOne();

  struct QueryOwner {
    CompiledSelectorQuery* query = nullptr;
    ~QueryOwner() { delete query; }
  };
  InternedStringHashMap<QueryOwner> table_;
  uint32_t parse_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_COMPILED_SELECTOR_CACHE_H_
