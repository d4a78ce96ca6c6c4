// ChildListChangeCollector: while a child-list mutation of a parent runs, collects the children it
// adds and removes and merges them into as few DOM Standard childList mutation records as the order
// of the changes allows; each record goes to the observers interested in the parent.
//
//   engine::ChildListChangeCollector* collector = engine::ChildListChangeCollector::ForTarget(p);
//   collector->EnterScope();
//   if (collector->HasObservers()) collector->ChildAdded(child);
//   collector->LeaveScope();          // the outermost scope emits the pending record
//
// A collector lives from the first ForTarget of a mutation until the LeaveScope that brings its
// depth back to 0; nested mutations of the same parent reuse it. It asks for the interested
// observers once, when it is made: only when the document has child-list observers
// (kChildListObservers) does it get a record sink, which it keeps for its whole life. The sink
// comes from the installed finder: by default the one that asks the installed mutation hooks
// (DomMutationHooks::FindChildListObservers), or a test's. Collectors live on the collected heap,
// rooted by the registry of the main thread.

#ifndef ENGINE_DOM_NODES_CHILD_LIST_CHANGE_COLLECTOR_H_
#define ENGINE_DOM_NODES_CHILD_LIST_CHANGE_COLLECTOR_H_

#include <stdint.h>

#include "engine/heap/gc_heap_vector.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Node;

// The interested observers of one target's child-list changes.
class ChildListRecordSink {
 public:
  virtual ~ChildListRecordSink() = default;
  // One childList record: the target, the added and removed nodes in order, and the siblings.
  virtual void EnqueueChildListRecord(Node* target, const GcHeapVector<Node*>& added,
                                      const GcHeapVector<Node*>& removed, Node* previous_sibling,
                                      Node* next_sibling) = 0;
  // A sink on the collected heap marks itself here: the collector that keeps it traces it.
  virtual void TraceAsMember(runtime_base::GcTracer* tracer) const {}
};

// Finds the observers interested in child-list changes of `target` (null: none).
using ChildListObserverFinder = ChildListRecordSink* (*)(Node* target);
ChildListObserverFinder SetChildListObserverFinder(ChildListObserverFinder finder);

class ChildListChangeCollector {
 public:
  // The target's collector, made on first use.
  static ChildListChangeCollector* ForTarget(Node* target);
  explicit ChildListChangeCollector(Node* target);
  void Trace(runtime_base::GcTracer* tracer) const;

  bool HasObservers() const { return sink_ != nullptr; }
  void EnterScope() { ++depth_; }
  // After `child` was inserted.
  void ChildAdded(Node* child);
  // Before `child` is removed.
  void WillRemoveChild(Node* child);
  // Closes a scope; the outermost emits the pending record and drops the collector.
  void LeaveScope();
  int32_t depth() const { return depth_; }

 private:
  bool IsEmpty() const { return added_.size() == 0 && removed_.size() == 0; }
  void Flush();

  Node* target_;
  GcHeapVector<Node*> removed_;
  GcHeapVector<Node*> added_;
  Node* previous_sibling_ = nullptr;
  Node* next_sibling_ = nullptr;
  Node* last_added_ = nullptr;
  ChildListRecordSink* sink_ = nullptr;
  int32_t depth_ = 0;
};

// Opens a child-list scope on `parent` for its lifetime when the parent's document has
// child-list observers (nothing otherwise).
class ChildListScope {
 public:
  explicit ChildListScope(Node* parent);
  ~ChildListScope();
  ChildListScope(const ChildListScope&) = delete;
  ChildListScope& operator=(const ChildListScope&) = delete;
  // The collector when it has observers, else null.
  ChildListChangeCollector* observed() const {
    return collector_ != nullptr && collector_->HasObservers() ? collector_ : nullptr;
  }

 private:
  ChildListChangeCollector* collector_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CHILD_LIST_CHANGE_COLLECTOR_H_
