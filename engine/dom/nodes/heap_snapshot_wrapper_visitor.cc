/*
 * Builds the groups and edges of a snapshot in two stages. The walk over the traced handles sorts
 * each node wrapper into a list under its tree's root; then the traces run over those lists and
 * over the objects with pending activity. Both kinds of trace share one worklist, one current
 * world and one set of found wrappers, so they run strictly one after another, and each has to
 * leave the found set empty for the next. The result is moved out at the end.
 */
#include "engine/dom/nodes/heap_snapshot_wrapper_visitor.h"

#include <utility>

#include "base/check/check.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_gc_hooks.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/tracked_object_set.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_heap_snapshot.h"
#include "engine/dom/nodes/node_retained_info.h"

namespace engine {

HeapSnapshotWrapperVisitor::HeapSnapshotWrapperVisitor(v8::Isolate* isolate)
    : isolate_(isolate), root_lists_(16) {
  AllWorldsInCurrentThread(&worlds_);
}

HeapSnapshotWrapperVisitor::~HeapSnapshotWrapperVisitor() = default;

void HeapSnapshotWrapperVisitor::VisitTracedReference(
    const v8::TracedReference<v8::Value>& handle) {
  VisitPersistentHandle(handle, handle.WrapperClassId());
}

void HeapSnapshotWrapperVisitor::VisitPersistentHandle(const v8::TracedReference<v8::Value>& handle,
                                                       uint16_t class_id) {
  // The empty test has to come before the handle is opened below, since the node is read from the
  // wrapper it refers to.
  if (class_id != kWrapperClassIdNode || handle.IsEmpty()) return;
  v8::HandleScope scope(isolate_);
  Node* node = NodeOfWrapperValue(handle.Get(isolate_));
  if (node == nullptr) return;
  RootMember member;
  if (!FindMember(handle, node, &member)) return;
  // Indexing makes an empty list the first time a root is met, so a root gets an entry only when
  // at least one of its nodes has a wrapper.
  root_lists_[OpaqueRootForCollection(node)].push_back(member);
}

bool HeapSnapshotWrapperVisitor::FindMember(const v8::TracedReference<v8::Value>& handle,
                                            Node* node, RootMember* out) {
  for (const PlainRefPointer<ScriptWorld>& world : worlds_) {
    WrapperHandleLocation location = WrapperHandleOfNativeInWorld(*world, node);
    // The comparison is of the objects referred to, not of the handles' addresses. The location
    // stored is therefore the engine's own, which stays the key for groups and edges whichever
    // handle the walk passed in.
    if (location == nullptr || !(*location == handle)) continue;
    *out = {node, world.get(), location};
    return true;
  }
  return false;
}

void HeapSnapshotWrapperVisitor::TraceNodeRoots() {
  for (auto& [root, members] : root_lists_) {
    RetainerInfos::Group group{RetainedInfoPtr(new NodeRetainedInfo(root)), {}};
    std::unordered_set<WrapperHandleLocation> in_group;
    for (const RootMember& member : members) {
      KILN_CHECK(found_.empty(), "a node's wrapper trace starts with wrappers already found");
      uint8_t saved_single_level = single_level_;
      single_level_ = 1;
      // Lets the member itself through: it has a wrapper, and with the flag already set
      // VisitTraceable would record that wrapper and stop without tracing anything.
      first_wrappable_traced_ = 0;
      current_parent_ = member.wrapper;
      // Must come before VisitTraceable, which looks wrappers up in the world set here and adds to
      // the queue cleared here.
      TracePrologue(member.world);
      VisitTraceable(member.node);
      AdvanceTracing();
      TraceEpilogue();
      // The edges were recorded while tracing; what was found is not kept.
      std::unordered_set<WrapperHandleLocation> found = std::move(found_);
      // A moved-from set is valid but its content is unspecified; clearing it makes the check at
      // the next member hold.
      found_.clear();
      single_level_ = saved_single_level;
      // A wrapper met twice is listed once in the group. Edges have no such filter, so the same
      // pair can be recorded several times.
      if (in_group.insert(member.wrapper).second) group.wrappers.push_back(member.wrapper);
    }
    infos_.groups.push_back(std::move(group));
  }
  root_lists_.clear();
}

void HeapSnapshotWrapperVisitor::TracePendingActivities() {
  KILN_CHECK(found_.empty(), "the pending-activity trace starts with wrappers already found");
  // The node traces leave the last member here; with a null parent RecordWrapper collects wrappers
  // without making edges.
  current_parent_ = nullptr;
  std::vector<WrapperHandleLocation> wrappers;
  // Each world's wrappers of what the active objects reach, traced in that world.
  for (const PlainRefPointer<ScriptWorld>& world : worlds_) {
    // Clears the traced objects but not the found wrappers, so an object is traced afresh in each
    // world while the found set grows over all of them.
    TracePrologue(world.get());
    EngineInstanceData::From(isolate_)->tracked_objects()->ForEach([&](TrackedObjectMixin* object) {
      if (KeepsWrapperAlive(object)) VisitTraceable(object->TrackedWrappable());
    });
    AdvanceTracing();
    TraceEpilogue();
  }
  // The count is read while the set is still full; the clear comes only after the wrappers are
  // copied.
  RetainerInfos::Group group{RetainedInfoPtr(new GroupRetainedInfo(found_.size())), {}};
  group.wrappers.assign(found_.begin(), found_.end());
  found_.clear();
  infos_.groups.push_back(std::move(group));
}

void HeapSnapshotWrapperVisitor::RecordWrapper(WrapperHandleLocation location) {
  if (location == nullptr) return;
  if (current_parent_ != nullptr && current_parent_ != location) {
    infos_.edges.emplace_back(current_parent_, location);
  }
  found_.insert(location);
}

void HeapSnapshotWrapperVisitor::VisitTraceable(const WrappableObject* object) {
  if (object == nullptr) return;
  WrapperHandleLocation wrapper = WrapperHandleOfNativeInWorld(*world_, object);
  if (single_level_ && first_wrappable_traced_ && wrapper != nullptr) {
    // One step only: a wrapped object stands for what lies behind it.
    RecordWrapper(wrapper);
    return;
  }
  first_wrappable_traced_ = 1;
  // Note: the queue keeps deep trees (long sibling chains) off the stack.
  if (traced_.insert(object).second) queue_.push_back(object);
}

void HeapSnapshotWrapperVisitor::TracePrologue(ScriptWorld* world) {
  world_ = world;
  traced_.clear();
  queue_.clear();
}

void HeapSnapshotWrapperVisitor::AdvanceTracing() {
  while (!queue_.empty()) {
    const WrappableObject* object = queue_.back();
    queue_.pop_back();
    // For the member a trace starts from, this location equals the current parent, so it makes no
    // edge.
    RecordWrapper(WrapperHandleOfNativeInWorld(*world_, object));
    // Calls back into TraceWrappers, which may push more objects while this loop runs; that is why
    // the object is popped first.
    TraceWrappersOfRecord(object, this);
  }
}

void HeapSnapshotWrapperVisitor::TraceEpilogue() {
  traced_.clear();
  world_ = nullptr;
}

RetainerInfos HeapSnapshotWrapperVisitor::TakeRetainerInfos() {
  RetainerInfos infos = std::move(infos_);
  infos_.groups.clear();
  infos_.edges.clear();
  return infos;
}

RetainerInfos BuildRetainerInfos(v8::Isolate* isolate) {
  HeapSnapshotWrapperVisitor visitor(isolate);
  // Note: the visitor reads the wrapper tracing of each node's record directly, so it never has
  // to stand in for the instance's heap tracer; the tracer only walks the traced handles.
  if (v8::EmbedderHeapTracer* tracer = isolate->GetEmbedderHeapTracer()) {
    tracer->IterateTracedGlobalHandles(&visitor);
  }
  // The handle walk must be finished by now, as this empties the root lists. The pending-activity
  // group is added after it and so stays last, also when there is no tracer and no node group.
  visitor.TraceNodeRoots();
  visitor.TracePendingActivities();
  return visitor.TakeRetainerInfos();
}

}  // namespace engine
