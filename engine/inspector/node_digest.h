// Content digests of node subtrees and the matching of two child lists by them: what replacing
// markup uses to find the old nodes whose content reappears in the new markup.
//
//   engine::NodeDigest* old_digest = engine::ComputeNodeDigest(old_element, nullptr);
//   engine::DigestMatchList old_matches, new_matches;
//   if (engine::DiffDigestLists(old_list, new_list, &old_matches, &new_matches)) ...
//
// A node's digest is the Base64 text of the first 10 bytes of the SHA-256 of its DOM node type
// (4 bytes, little-endian), its node name and node value (UTF-8), the digests of its children in
// order (elements only) and, for an element with attributes, the digest of its attributes (each
// qualified name, then its value). Equal texts stand for equal subtrees. Main thread.

#ifndef ENGINE_INSPECTOR_NODE_DIGEST_H_
#define ENGINE_INSPECTOR_NODE_DIGEST_H_

#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Node;

class NodeDigest {
 public:
  explicit NodeDigest(Node* node) : node(node) {}
  void Trace(runtime_base::GcTracer* tracer) const;

  RefString digest;
  // Null for a node that is not an element or has no attributes.
  RefString attribute_digest;
  Node* node;
  // The children's digests, in child order (elements only).
  GcHeapVector<NodeDigest*> children;
};

// Digest texts to the first digest made for each (the patcher's unclaimed digests).
using NodeDigestTable = std::unordered_map<std::string, NodeDigest*>;

// Appends the text's UTF-8 bytes to `bytes`; a null text adds nothing.
void AddTextToDigest(const RefString& text, std::string* bytes);
// The digest of `node` and its subtree; each digest made is added to `table` (when given) unless
// its text is there already. The caller keeps the result reachable (a collected record).
NodeDigest* ComputeNodeDigest(Node* node, NodeDigestTable* table);

// One entry per digest of a list: the matched digest of this list (null: unmatched) and the index
// of its match in the other list (0 when unmatched).
struct DigestMatch {
  NodeDigest* digest = nullptr;
  uint64_t index = 0;
};
using DigestMatchList = std::vector<DigestMatch>;

// The longest lists DiffDigestLists takes.
inline constexpr size_t kMaxDigestListSize = 0x800000;

// Matches the old and the new list: the common head and tail (the tail never reaching into the
// head), then digests that occur exactly once in each list, then runs extended forwards and
// backwards from those. Matches are mutual: old entry i names j exactly when new entry j names i.
// False, leaving the outputs alone, when a list is longer than kMaxDigestListSize.
bool DiffDigestLists(const std::vector<NodeDigest*>& old_list,
                     const std::vector<NodeDigest*>& new_list, DigestMatchList* old_matches,
                     DigestMatchList* new_matches);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_NODE_DIGEST_H_
