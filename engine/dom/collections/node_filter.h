// NodeFilter and Traverser: what tree walkers and node iterators share: a root, a node-type mask
// (whatToShow: bit n stands for node type n + 1, modulo 32) and an optional filter whose AcceptNode
// answers 1 accept, 2 reject or 3 skip for a node.
//
//   class OnlyElements final : public NodeFilter { ... AcceptNode ... };
//   uint32_t result = traverser->FilterNode(node, &errors);   // 3 when the mask leaves it out
//   if (errors.HadError()) return nullptr;                    // the filter threw
//
// A filter that fails records its error in the caller's error state; every move checks it after
// each filter call and ends at once. Filters may call back into the walker or iterator that asked
// them (no guard). Collected heap; main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_NODE_FILTER_H_
#define ENGINE_DOM_COLLECTIONS_NODE_FILTER_H_

#include <stdint.h>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class BindingErrorState;
class Node;

inline constexpr uint32_t kFilterAccept = 1;
inline constexpr uint32_t kFilterReject = 2;
inline constexpr uint32_t kFilterSkip = 3;
inline constexpr uint32_t kShowAll = 0xFFFFFFFFu;

// The callback object of a walker's or iterator's filter (the script's filter, or a native one).
class NodeFilter {
 public:
  virtual ~NodeFilter() = default;
  // The filter's answer for `node`; a failure is recorded in `errors` (the answer then counts
  // for nothing).
  virtual uint32_t AcceptNode(Node* node, BindingErrorState* errors) = 0;
  virtual void Trace(runtime_base::GcTracer* tracer) const {}
};

class Traverser {
 public:
  Traverser(Node* root, uint32_t what_to_show, NodeFilter* filter)
      : root_(root), what_to_show_(what_to_show), filter_(filter) {}

  Node* root() const { return root_; }
  uint32_t what_to_show() const { return what_to_show_; }
  NodeFilter* filter() const { return filter_; }
  // Gives the traverser its filter once its wrapper exists (a script filter is kept by it).
  void set_filter(NodeFilter* filter) { filter_ = filter; }

  // 3 (skip) when the mask leaves the node's type out; else the filter's answer, or 1 without a
  // filter.
  uint32_t FilterNode(Node* node, BindingErrorState* errors) const;
  void TraceTraverser(runtime_base::GcTracer* tracer) const;

 private:
  Node* root_;
  uint32_t what_to_show_;
  NodeFilter* filter_;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_NODE_FILTER_H_
