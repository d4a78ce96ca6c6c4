// LiveListBase: the part every live node list and element collection shares with its document:
// its root and its LiveListFlags word, by which the document registers it and tells it when an
// attribute change may have made what it found stale.
//
//   class NamedList : public engine::LiveListBase { ... };     // a list kind of its own
//   auto* list = engine::MakeGarbageCollected<NamedList>(root, kind, type, /*all_lists=*/true);
//   document->InvalidateNodeListCaches(id_name);               // lists of the all-lists set
//
// LiveListFlags: bit 0 the list is also in the document's all-lists set (invalidated by attribute
// changes anywhere in the document); bits 1-4 the invalidation type (0 to 7 name the attribute
// changes that matter: 0 none, 1 class, 2 id or name, 3 name, 4 and 5 further attribute sets, 6
// href, 7 any); bits 5-9 the collection kind (23 and above are node lists, below 23 element
// collections). The attributes of types 4 and 5 are those of the label and form-control lists:
// type 4 follows `for`; type 5 follows name, id, `for`, `form` and `type`. The document holds its
// lists weakly; a list stays registered until it dies or moves to another document. Lists live on
// the collected heap of their thread.

#ifndef ENGINE_DOM_COLLECTIONS_LIVE_NODE_LIST_H_
#define ENGINE_DOM_COLLECTIONS_LIVE_NODE_LIST_H_

#include <stdint.h>

#include "engine/dom/names/node_sequence.h"

namespace engine {

class Document;
class Node;
class QualifiedName;

inline constexpr uint32_t kLiveListInAllListsSet = 0x1;
inline constexpr uint32_t kLiveListInvalidationShift = 1;
inline constexpr uint32_t kLiveListInvalidationMask = 0x1E;
inline constexpr uint32_t kLiveListKindShift = 5;
inline constexpr uint32_t kLiveListKindMask = 0x3E0;
inline constexpr uint32_t kFirstNodeListKind = 23;
inline constexpr uint32_t kLiveListInvalidationTypes = 8;

class LiveListBase : public NodeSequence {
 public:
  // Registers the list with the root's document.
  LiveListBase(Node* root, uint32_t kind, uint32_t invalidation_type, bool in_all_lists_set);
  void Trace(GcTracer* tracer) const override;

  Node* root() const { return root_; }
  uint32_t flags() const { return flags_; }
  uint32_t invalidation_type() const {
    return (flags_ & kLiveListInvalidationMask) >> kLiveListInvalidationShift;
  }
  uint32_t kind() const { return (flags_ & kLiveListKindMask) >> kLiveListKindShift; }
  bool IsNodeList() const { return kind() >= kFirstNodeListKind; }
  bool InAllListsSet() const { return (flags_ & kLiveListInAllListsSet) != 0; }

  // Whether a change of attribute `name` matters to the list's invalidation type.
  bool AttributeMatters(const QualifiedName* name) const {
    return TypeFollowsAttribute(invalidation_type(), name);
  }
  // Whether lists of invalidation type `type` follow changes of attribute `name`.
  static bool TypeFollowsAttribute(uint32_t type, const QualifiedName* name);
  // Drops what the list found when the change of `name` (null: any) matters to it.
  void InvalidateCacheForAttribute(const QualifiedName* name);
  // Moves the list's registration from `old_document` to `new_document`.
  void DidMoveToDocument(Document* old_document, Document* new_document);

 protected:
  // Drops the cached items and count.
  virtual void InvalidateCache() = 0;

 private:
  Node* root_;
  uint32_t flags_;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_LIVE_NODE_LIST_H_
