/*
 * Labels groups of DOM wrappers in V8 heap snapshots, so that a tree shows up as one named node
 * with edges to its wrappers. The install function registers BuildNodeGroups with the isolate's
 * heap profiler, which calls it while a snapshot is built. The callback sorts the wrapped live
 * nodes by collection root, adds one group per root, links wrapped parents to their wrapped
 * children, and ends with the pending-activity group. Removal has to match the registration.
 */
#include "engine/dom/node_heap_snapshot.h"

#include <v8-profiler.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/engine_instance_data.h"
#include "engine/dom/document.h"
#include "engine/dom/node.h"

namespace engine {
namespace {

// A group of wrappers in the snapshot.
class NodeGroupNode final : public v8::EmbedderGraph::Node {
 public:
  NodeGroupNode(const char* label, uint64_t count, const char* unit)
      : name_(std::string(label) + " (" + std::to_string(count) + " " + unit + ")") {}
  const char* Name() override { return name_.c_str(); }
  // The group is synthetic, so it adds nothing to the sizes in the snapshot.
  size_t SizeInBytes() override { return 0; }

 private:
  std::string name_;
};

// Gives an empty handle for a node without a wrapper; callers must test for that before they hand
// the result to V8Node.
v8::Local<v8::Value> MainWorldWrapperOf(v8::Isolate* isolate, engine::Node* node) {
  if (node->main_world_wrapper().IsEmpty()) return {};
  return node->main_world_wrapper().Get(isolate);
}

// The last group: the wrappers of the instance's objects with pending activity (possibly none).
void AddPendingActivityGroup(v8::Isolate* isolate, v8::EmbedderGraph* graph) {
  // Collected before the group is made, because the label fixed in its constructor already
  // contains the number of wrappers.
  std::vector<v8::Local<v8::Value>> wrappers;
  for (WrappableObject* object : EngineInstanceData::From(isolate)->tracked_objects()->objects()) {
    if (!object->HasPendingActivity() || object->main_world_wrapper().IsEmpty()) continue;
    wrappers.push_back(object->main_world_wrapper().Get(isolate));
  }
  v8::EmbedderGraph::Node* group = graph->AddNode(
      std::make_unique<NodeGroupNode>(kPendingActivityGroupLabel, wrappers.size(), "wrappers"));
  for (v8::Local<v8::Value> wrapper : wrappers) graph->AddEdge(group, graph->V8Node(wrapper));
}

void BuildNodeGroups(v8::Isolate* isolate, v8::EmbedderGraph* graph, void*) {
  v8::HandleScope handle_scope(isolate);
  // Groups by root, in the order roots were first met among the wrapped nodes.
  std::map<const void*, std::vector<engine::Node*>> groups;
  // The map iterates by address, which differs between runs; this list keeps the order of first
  // meeting instead.
  std::vector<const void*> order;
  ForEachLiveNode([&](engine::Node* node) {
    if (node->main_world_wrapper().IsEmpty()) return;
    const void* root = OpaqueRootForCollection(node);
    auto [it, inserted] = groups.try_emplace(root);
    if (inserted) order.push_back(root);
    it->second.push_back(node);
  });
  for (const void* root : order) {
    std::vector<engine::Node*>& nodes = groups[root];
    // Never empty: a root enters `order` in the same step that stores its first node.
    engine::Node* first = nodes.front();
    // Counts the whole tree under Root(), unwrapped nodes included, so the label can show more
    // nodes than the group has edges.
    uint32_t count = NodeElementCount(first->Root());
    v8::EmbedderGraph::Node* group = graph->AddNode(std::make_unique<NodeGroupNode>(
        first->IsConnected() ? kConnectedNodeGroupLabel : kDetachedNodeGroupLabel, count, "nodes"));
    for (engine::Node* node : nodes) {
      v8::EmbedderGraph::Node* wrapper = graph->V8Node(MainWorldWrapperOf(isolate, node));
      graph->AddEdge(group, wrapper);
      // One step of the tree: the wrappers of the node's children.
      for (engine::Node* child = node->first_child(); child != nullptr;
           child = child->next_sibling()) {
        v8::Local<v8::Value> child_wrapper = MainWorldWrapperOf(isolate, child);
        if (child_wrapper.IsEmpty() || child == node) continue;
        graph->AddEdge(wrapper, graph->V8Node(child_wrapper));
      }
    }
  }
  AddPendingActivityGroup(isolate, graph);
}

}  // namespace

// Needs no stack: from a leaf it climbs until a next sibling exists, and the climb stops at
// `start`, so siblings of `start` are never entered. For a root with children a and b, where a
// holds t, it visits root, a, t, b and returns 4.
uint32_t NodeElementCount(engine::Node* start) {
  if (!start->IsContainer()) return 1;
  // Pre-order walk of the subtree, the start node included.
  uint32_t count = 0;
  engine::Node* node = start;
  while (node != nullptr) {
    ++count;
    if (node->first_child() != nullptr) {
      node = node->first_child();
      continue;
    }
    while (node != start && node->next_sibling() == nullptr) node = node->parent();
    node = node == start ? nullptr : node->next_sibling();
  }
  return count;
}

// Nodes that have a tree document share it as their key; the others are keyed by the top of their
// own tree.
const void* OpaqueRootForCollection(engine::Node* node) {
  if (Document* document = node->TreeDocument()) return document;
  return node->Root();
}

void InstallNodeHeapSnapshotGroups(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->AddBuildEmbedderGraphCallback(&BuildNodeGroups, nullptr);
}

// V8 finds the registration by callback and data pointer, so both must equal those passed on
// installation.
void RemoveNodeHeapSnapshotGroups(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->RemoveBuildEmbedderGraphCallback(&BuildNodeGroups, nullptr);
}

}  // namespace engine
