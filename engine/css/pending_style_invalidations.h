// PendingStyleInvalidations: the invalidation sets scheduled for nodes since the last style
// update, and their application just before style is recalculated. Scheduling records a node's
// sets and marks the node (kNodeNeedsStyleInvalidation) and its ancestors up to the document
// (kNodeChildNeedsStyleInvalidation); Invalidate walks the marked paths and turns the sets into
// style-change marks on exactly the elements they describe:
//
//   PendingStyleInvalidations pending;                      // one per document's style state
//   pending.ScheduleInvalidationSetsForNode(lists, *element);  // after a class change
//   pending.ScheduleSiblingInvalidationsAsDescendants(lists, *parent);  // after an insertion
//   pending.Invalidate(*document);                          // before the recalculation walk
//
// A descendant set scheduled for a node restyles the node itself when it invalidates self, and
// every descendant in the node's tree scope that has one of its names; a sibling set restyles the
// later element siblings it reaches that have one of its names, and its sibling-descendants set
// reaches the descendants of those siblings. Sets that would cross into shadow trees, slots or
// pseudo-element trees restyle the node's whole subtree instead, as do whole-subtree sets.
// The record holds one reference to each set it keeps and keeps the nodes alive (Trace) until
// Invalidate or Clear drops them. Main thread.

#ifndef ENGINE_CSS_PENDING_STYLE_INVALIDATIONS_H_
#define ENGINE_CSS_PENDING_STYLE_INVALIDATIONS_H_

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class Element;
class InvalidationSet;
class Node;
struct InvalidationBundle;

class PendingStyleInvalidations {
 public:
  PendingStyleInvalidations() = default;
  PendingStyleInvalidations(const PendingStyleInvalidations&) = delete;
  PendingStyleInvalidations& operator=(const PendingStyleInvalidations&) = delete;
  ~PendingStyleInvalidations();

  // Keeps `lists`' descendant sets for `node`'s subtree (and the node itself) and its sibling
  // sets for `node`'s later siblings. `node` is an element, a shadow root or the document.
  void ScheduleInvalidationSetsForNode(const InvalidationBundle& lists, Node& node);
  // A child of `parent` came or went: the sibling sets act on the whole of `parent`'s subtree
  // as descendant sets (with their sibling-descendants sets), since the positions moved.
  void ScheduleSiblingInvalidationsAsDescendants(const InvalidationBundle& lists, Node& parent);
  // Applies every pending set to `document`'s tree, clears the invalidation marks and forgets the
  // sets.
  void Invalidate(Document& document);
  // Forgets the sets and clears the marks of the nodes they were kept for.
  void Clear();

  bool IsEmpty() const { return entries_.empty(); }
  // Tests: the number of nodes with kept sets, and how many elements the last Invalidate marked.
  uint32_t node_count() const { return static_cast<uint32_t>(entries_.size()); }
  uint32_t last_marked_count() const { return last_marked_; }

  void Trace(GcTracer* tracer) const;

 private:
  struct Entry {
    std::vector<InvalidationSet*> descendants;
    std::vector<InvalidationSet*> siblings;
  };
  // A sibling set with the number of element siblings it still reaches.
  struct ReachingSibling {
    const InvalidationSet* set;
    uint32_t remaining;
  };
  using SetList = std::vector<const InvalidationSet*>;

  Entry& EnsureEntry(Node& node);
  void KeepDescendantSet(Node& node, InvalidationSet* set);
  void MarkPath(Node& node);
  void MarkElement(Element& element, uint32_t change);
  void InvalidateNode(Node& node, const SetList& inherited, std::vector<ReachingSibling>* run);
  void ApplySiblingSets(Element& element, std::vector<ReachingSibling>* run, SetList* own);
  void ApplyOwnSets(Node& node, const Entry& entry, SetList* own);
  void InvalidateChildren(Node& node, const SetList& sets);
  static void ReleaseEntry(Entry* entry);

  std::unordered_map<Node*, Entry> entries_;
  uint32_t marked_ = 0;
  uint32_t last_marked_ = 0;
};

}  // namespace engine

#endif  // ENGINE_CSS_PENDING_STYLE_INVALIDATIONS_H_
