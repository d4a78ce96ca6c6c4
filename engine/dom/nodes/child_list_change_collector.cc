#include "engine/dom/nodes/child_list_change_collector.h"

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// The installed mutation hooks find the observers unless another finder was set.
ChildListRecordSink* FindObserversThroughHooks(Node* target) {
  return DomServices::Current().mutations->FindChildListObservers(target);
}

ChildListObserverFinder g_finder = &FindObserversThroughHooks;

// The collectors of open scopes, by target; a root of the main thread's heap.
struct CollectorRegistry {
  void Trace(GcTracer* tracer) const { TraceHashTableBacking(table, tracer); }
  GcOpenHashTable<PointerKeyTraits<Node>, ChildListChangeCollector*> table;
};

CollectorRegistry* Registry() {
  static GcRootHandle<CollectorRegistry>* root =
      new GcRootHandle<CollectorRegistry>(MakeGarbageCollected<CollectorRegistry>());
  return root->Get();
}

}  // namespace

ChildListObserverFinder SetChildListObserverFinder(ChildListObserverFinder finder) {
  ChildListObserverFinder previous = g_finder;
  g_finder = finder;
  return previous;
}

ChildListChangeCollector* ChildListChangeCollector::ForTarget(Node* target) {
  CollectorRegistry* registry = Registry();
  if (auto* found = registry->table.Find(target)) return found->value;
  auto* collector = MakeGarbageCollected<ChildListChangeCollector>(target);
  registry->table.Add(target, collector);
  return collector;
}

ChildListChangeCollector::ChildListChangeCollector(Node* target) : target_(target) {
  Document* document = target->document();
  if (document != nullptr && (document->mutation_observer_types() & kChildListObservers) != 0 &&
      g_finder != nullptr) {
    sink_ = g_finder(target);
  }
}

void ChildListChangeCollector::Trace(GcTracer* tracer) const {
  tracer->TraceMember(target_);
  TraceVectorMember(removed_, tracer);
  TraceVectorMember(added_, tracer);
  tracer->TraceMember(previous_sibling_);
  tracer->TraceMember(next_sibling_);
  tracer->TraceMember(last_added_);
  if (sink_ != nullptr) sink_->TraceAsMember(tracer);
}

void ChildListChangeCollector::Flush() {
  if (IsEmpty()) return;
  Node* previous = previous_sibling_;
  Node* next = next_sibling_;
  previous_sibling_ = next_sibling_ = nullptr;
  if (sink_ != nullptr) sink_->EnqueueChildListRecord(target_, added_, removed_, previous, next);
  added_.Clear();
  removed_.Clear();
  last_added_ = nullptr;
}

void ChildListChangeCollector::ChildAdded(Node* child) {
  if (!IsEmpty() &&
      (child->previousSibling() != last_added_ || child->nextSibling() != next_sibling_)) {
    Flush();
  }
  if (IsEmpty()) {
    previous_sibling_ = child->previousSibling();
    next_sibling_ = child->nextSibling();
  }
  last_added_ = child;
  added_.Append(child);
}

void ChildListChangeCollector::WillRemoveChild(Node* child) {
  if (added_.size() != 0 || (removed_.size() != 0 && child != next_sibling_)) Flush();
  if (!IsEmpty()) {
    next_sibling_ = child->nextSibling();
  } else {
    previous_sibling_ = child->previousSibling();
    next_sibling_ = child->nextSibling();
    last_added_ = child->previousSibling();
  }
  removed_.Append(child);
}

void ChildListChangeCollector::LeaveScope() {
  if (depth_-- != 1) return;
  Flush();
  CollectorRegistry* registry = Registry();
  if (auto* found = registry->table.Find(target_)) registry->table.Remove(found);
}

ChildListScope::ChildListScope(Node* parent) {
  Document* document = parent->document();
  if (document == nullptr || (document->mutation_observer_types() & kChildListObservers) == 0) {
    return;
  }
  collector_ = ChildListChangeCollector::ForTarget(parent);
  collector_->EnterScope();
}

ChildListScope::~ChildListScope() {
  if (collector_ != nullptr) collector_->LeaveScope();
}

}  // namespace engine
