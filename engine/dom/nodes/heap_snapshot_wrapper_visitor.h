// HeapSnapshotWrapperVisitor and BuildRetainerInfos: what a heap snapshot learns of the engine's
// wrappers. The wrappers of nodes are grouped by the root of their node tree (one group per
// root, a NodeRetainedInfo of the root with the wrappers of the tree's nodes in every world);
// each node wrapper gets an edge to the wrappers, in its own world, of what its node reaches in
// one step of its record's wrapper tracing (passing through objects that have no wrapper there),
// never to itself; a last group (a GroupRetainedInfo) holds the wrappers reachable from the
// objects whose pending activity keeps their wrappers alive.
//
//   RetainerInfos infos = engine::BuildRetainerInfos(isolate);
//   AddRetainerInfosToGraph(isolate, &infos, graph);
//
// The visitor lives for one BuildRetainerInfos call on the instance's thread, inside a snapshot,
// when nothing runs script or collects: the handle locations it records stay valid until then.

#ifndef ENGINE_DOM_NODES_HEAP_SNAPSHOT_WRAPPER_VISITOR_H_
#define ENGINE_DOM_NODES_HEAP_SNAPSHOT_WRAPPER_VISITOR_H_

#include <stdint.h>
#include <v8.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/bindings/core/retainer_infos.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/bindings/support/plain_ref_pointer.h"

namespace engine {

class Node;
class ScriptWorld;
class WrappableObject;

class HeapSnapshotWrapperVisitor final : public WrapperEdgeVisitor,
                                         public v8::EmbedderHeapTracer::TracedGlobalHandleVisitor {
 public:
  explicit HeapSnapshotWrapperVisitor(v8::Isolate* isolate);
  ~HeapSnapshotWrapperVisitor() override;
  HeapSnapshotWrapperVisitor(const HeapSnapshotWrapperVisitor&) = delete;
  HeapSnapshotWrapperVisitor& operator=(const HeapSnapshotWrapperVisitor&) = delete;

  // The script engine's walk over the traced handles: each is passed on with its class id.
  void VisitTracedReference(const v8::TracedReference<v8::Value>& handle) override;
  // Only node wrappers (class id 1) count: the handle's node joins the list of its root, once per
  // wrapper it has. Handles the engine does not keep itself are skipped.
  void VisitPersistentHandle(const v8::TracedReference<v8::Value>& handle, uint16_t class_id);

  // One group per root list (in map order): each member's wrapper, with the edges of its
  // one-step trace. Ends the process when a trace starts with wrappers already found.
  void TraceNodeRoots();
  // The group of the wrappers, in every world, reachable from the objects whose pending activity
  // keeps their wrappers alive (possibly none); no edges.
  void TracePendingActivities();

  // A wrapper reached: an edge from the current parent unless there is none or it is the
  // wrapper itself; it joins the found wrappers. A null location records nothing.
  void RecordWrapper(WrapperHandleLocation location);
  // An object reached by the trace. In single-level mode, after the first object, one with a
  // wrapper in the world traced has only its wrapper recorded; any other is traced once: its
  // wrapper is recorded and what its record reaches is visited in turn.
  void VisitTraceable(const WrappableObject* object);
  // WrapperEdgeVisitor: what a record's tracing reaches is visited.
  void TraceWrappers(const WrappableObject* object) override { VisitTraceable(object); }

  // The groups and edges so far; the visitor's lists are empty afterwards.
  RetainerInfos TakeRetainerInfos();

 private:
  struct RootMember {
    Node* node;
    ScriptWorld* world;
    WrapperHandleLocation wrapper;
  };

  // A new trace in `world`: nothing is traced yet and no wrapper found.
  void TracePrologue(ScriptWorld* world);
  // Traces the queued objects until none is left.
  void AdvanceTracing();
  void TraceEpilogue();
  // Finds the world in which `handle` is `node`'s wrapper, with the engine's own location of
  // that handle; false when no world keeps it.
  bool FindMember(const v8::TracedReference<v8::Value>& handle, Node* node, RootMember* out);

  v8::Isolate* isolate_;
  std::vector<PlainRefPointer<ScriptWorld>> worlds_;
  std::unordered_map<Node*, std::vector<RootMember>> root_lists_;
  ScriptWorld* world_ = nullptr;
  WrapperHandleLocation current_parent_ = nullptr;
  uint8_t single_level_ = 0;
  uint8_t first_wrappable_traced_ = 0;
  std::unordered_set<WrapperHandleLocation> found_;
  std::unordered_set<const WrappableObject*> traced_;
  std::vector<const WrappableObject*> queue_;
  RetainerInfos infos_;
};

// Groups and edges of every wrapper of `isolate`'s instance, for a snapshot being built.
RetainerInfos BuildRetainerInfos(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_HEAP_SNAPSHOT_WRAPPER_VISITOR_H_
