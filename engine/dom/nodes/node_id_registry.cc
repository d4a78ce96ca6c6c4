#include "engine/dom/nodes/node_id_registry.h"

#include "base/check/check.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"

namespace engine {
namespace {

// The last id handed out (0: none yet); only ever counts up.
uint32_t& NodeIdCounter() {
  static uint32_t counter = 0;
  return counter;
}

// The weak processing of the id map, whose values are the weak side: every entry whose node did
// not survive the marking becomes a deleted bucket (the table never shrinks here: no allocation
// during weak processing).
void DropEntriesOfDeadNodes(void*, void* table_address) {
  auto* table = static_cast<NodeIdRegistry::NodesById*>(table_address);
  if (table->buckets() == nullptr || CurrentGcThreadDataIfAny() == nullptr) return;
  NodeIdRegistry::NodesById::Bucket* buckets = table->buckets();
  for (uint32_t i = table->table_size(); i-- > 0;) {
    if (!NodeIdRegistry::NodesById::IsLive(buckets[i])) continue;
    if (!IsGcObjectAlive(buckets[i].value)) table->RemoveWithoutShrinking(&buckets[i]);
  }
}

}  // namespace

NodeIdRegistry& NodeIdRegistry::Get() {
  static GcRootHandle<NodeIdRegistry>* const root =
      new GcRootHandle<NodeIdRegistry>(MakeGarbageCollected<NodeIdRegistry>());
  return *root->Get();
}

uint32_t NodeIdRegistry::IdForNode(Node* node) {
  if (const IdsByNode::Bucket* found = ids_.Find(node)) return found->value;
  // Note: ids above 0x7FFFFFFF would turn negative in signed id keys (and 0xFFFFFFFF is the
  // deleted key), so the counter stops there.
  KILN_CHECK(NodeIdCounter() < kMaxNodeId, "node ids are used up");
  uint32_t id = ++NodeIdCounter();
  Bind(node, id);
  return id;
}

void NodeIdRegistry::Bind(Node* node, uint32_t id) {
  // An id from outside (a tool's message) that no node could have is not recorded.
  if (id == 0 || id > kMaxNodeId) return;
  ids_.Add(node, id).first->value = id;
  nodes_.Add(static_cast<int32_t>(id), node).first->value = node;
}

Node* NodeIdRegistry::NodeForId(uint32_t id) const {
  if (id == 0 || id > kMaxNodeId) return nullptr;
  const NodesById::Bucket* found = nodes_.Find(static_cast<int32_t>(id));
  return found != nullptr ? found->value : nullptr;
}

void NodeIdRegistry::Trace(GcTracer* tracer) const {
  TraceWeakTable(ids_, tracer);
  // The id map's keys are plain numbers, so it is held weakly by hand, its values being the
  // weak side.
  auto& nodes = const_cast<NodesById&>(nodes_);
  NodesById::Bucket* backing = nodes.buckets();
  if (backing == nullptr || CurrentGcThreadDataIfAny() == nullptr) return;
  if (GcObjectHeader::FromPayload(backing)->IsMarked()) return;
  using Backing = GcHashTableBacking<IntegerKeyTraits<int32_t>, NodesById::Bucket>;
  runtime_base::GcMarkingHeap* heap = tracer->heap();
  heap->HoldBackingWeakly(backing, &GcTypeTraits<Backing>::kInfo);
  if (tracer->mode != runtime_base::kGcSkipWeakRegistrations) {
    heap->RegisterWeakSlot(&nodes, &DropEntriesOfDeadNodes);
  }
  if (tracer->mode == runtime_base::kGcRegisterBackingSlots) {
    heap->RegisterBackingSlot(const_cast<NodesById::Bucket**>(nodes.backing_slot()));
  }
}

uint32_t NodeIdRegistry::CounterForTesting() { return NodeIdCounter(); }
void NodeIdRegistry::SetCounterForTesting(uint32_t value) { NodeIdCounter() = value; }

}  // namespace engine
