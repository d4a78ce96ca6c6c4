#include "engine/dom/nodes/node_heap_snapshot.h"

#include <v8-profiler.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

// A group of wrappers in the snapshot.
class NodeGroupNode final : public v8::EmbedderGraph::Node {
 public:
  NodeGroupNode(const char* label, uint64_t count, const char* unit)
      : name_(std::string(label) + " (" + std::to_string(count) + " " + unit + ")") {}
  const char* Name() override { return name_.c_str(); }
  size_t SizeInBytes() override { return 0; }

 private:
  std::string name_;
};

// A wrapper of a node in one world.
struct NodeWrapper {
  engine::Node* node;
  ScriptWorld* world;
  v8::Local<v8::Object> wrapper;
};

// The wrappers, in one world, of what an object reaches in one step through its record's
// tracing; an object with no wrapper there is passed through to what it reaches in turn.
class OneStepWrappers final : public WrapperEdgeVisitor {
 public:
  OneStepWrappers(v8::Isolate* isolate, ScriptWorld* world, const WrappableObject* start)
      : isolate_(isolate), world_(world), start_(start) {
    passed_.insert(start);
    TraceWrappersOfRecord(start, this);
  }

  void TraceWrappers(const WrappableObject* object) override {
    if (object == nullptr) return;
    v8::Local<v8::Object> wrapper = WrapperOfNativeInWorld(isolate_, *world_, object);
    if (!wrapper.IsEmpty()) {
      // A wrapper never retains itself; one reached twice is two edges.
      if (object != start_) reached_.push_back(wrapper);
      return;
    }
    if (passed_.insert(object).second) TraceWrappersOfRecord(object, this);
  }

  const std::vector<v8::Local<v8::Object>>& reached() const { return reached_; }

 private:
  v8::Isolate* isolate_;
  ScriptWorld* world_;
  const WrappableObject* start_;
  std::unordered_set<const WrappableObject*> passed_;
  std::vector<v8::Local<v8::Object>> reached_;
};

// The last group: the wrappers, in every world, of the instance's objects with pending activity
// (possibly none).
void AddPendingActivityGroup(v8::Isolate* isolate,
                             const std::vector<PlainCountedPtr<ScriptWorld>>& worlds,
                             v8::EmbedderGraph* graph) {
  std::vector<v8::Local<v8::Object>> wrappers;
  EngineInstanceData::From(isolate)->tracked_objects()->ForEach([&](TrackedObjectMixin* object) {
    if (!object->HasPendingActivity()) return;
    for (const PlainCountedPtr<ScriptWorld>& world : worlds) {
      v8::Local<v8::Object> wrapper =
          WrapperOfNativeInWorld(isolate, *world, object->TrackedWrappable());
      if (!wrapper.IsEmpty()) wrappers.push_back(wrapper);
    }
  });
  v8::EmbedderGraph::Node* group = graph->AddNode(
      std::make_unique<NodeGroupNode>(kPendingActivityGroupLabel, wrappers.size(), "wrappers"));
  for (v8::Local<v8::Object> wrapper : wrappers) {
    graph->AddEdge(group, graph->V8Node(wrapper.As<v8::Value>()));
  }
}

bool IsNodeNative(const WrappableObject* object) {
  return object->GetWrapperTypeRecord()->WrapperClassId() == kWrapperClassIdNode;
}

// Every node of the instance that has a wrapper in some world, each once, in the order met: the
// main world's wrapped natives first, then each other world's map.
std::vector<engine::Node*> WrappedNodes(v8::Isolate* isolate,
                                        const std::vector<PlainCountedPtr<ScriptWorld>>& worlds) {
  std::vector<engine::Node*> nodes;
  std::unordered_set<const WrappableObject*> seen;
  auto add = [&](const WrappableObject* object) {
    if (object == nullptr || !IsNodeNative(object) || !seen.insert(object).second) return;
    nodes.push_back(static_cast<engine::Node*>(const_cast<WrappableObject*>(object)));
  };
  for (WrappableObject* object : *EngineInstanceData::From(isolate)->wrapped_natives()) add(object);
  for (const PlainCountedPtr<ScriptWorld>& world : worlds) {
    if (WorldWrapperMap* map = world->wrapper_store()->map()) {
      map->ForEachEntry([&](const WrappableObject* object, const auto&) { add(object); });
    }
  }
  return nodes;
}

void BuildNodeGroups(v8::Isolate* isolate, v8::EmbedderGraph* graph, void*) {
  v8::HandleScope handle_scope(isolate);
  std::vector<PlainCountedPtr<ScriptWorld>> worlds;
  AllWorldsInCurrentThread(&worlds);
  // Groups by root, in the order roots were first met among the wrapped nodes; a node wrapped in
  // several worlds is in its group once per wrapper.
  std::map<engine::Node*, std::vector<NodeWrapper>> groups;
  std::vector<engine::Node*> order;
  for (engine::Node* node : WrappedNodes(isolate, worlds)) {
    for (const PlainCountedPtr<ScriptWorld>& world : worlds) {
      v8::Local<v8::Object> wrapper = WrapperOfNativeInWorld(isolate, *world, node);
      if (wrapper.IsEmpty()) continue;
      engine::Node* root = OpaqueRootForCollection(node);
      auto [it, inserted] = groups.try_emplace(root);
      if (inserted) order.push_back(root);
      it->second.push_back({node, world.get(), wrapper});
    }
  }
  for (engine::Node* root : order) {
    std::vector<NodeWrapper>& members = groups[root];
    // The group counts its root's tree, whichever member was met first (a member inside a shadow
    // tree or an attribute counts the same tree as the others).
    uint32_t count = NodeElementCount(root);
    v8::EmbedderGraph::Node* group = graph->AddNode(std::make_unique<NodeGroupNode>(
        root->IsConnected() ? kConnectedNodeGroupLabel : kDetachedNodeGroupLabel, count, "nodes"));
    for (const NodeWrapper& member : members) {
      v8::EmbedderGraph::Node* wrapper = graph->V8Node(member.wrapper.As<v8::Value>());
      graph->AddEdge(group, wrapper);
      OneStepWrappers reached(isolate, member.world, member.node);
      for (v8::Local<v8::Object> next : reached.reached()) {
        graph->AddEdge(wrapper, graph->V8Node(next.As<v8::Value>()));
      }
    }
  }
  AddPendingActivityGroup(isolate, worlds, graph);
}

}  // namespace

uint32_t NodeElementCount(engine::Node* start) {
  if (!start->IsContainerNode()) return 1;
  // Pre-order walk of the subtree, the start node included.
  uint32_t count = 0;
  engine::Node* node = start;
  while (node != nullptr) {
    ++count;
    if (node->firstChild() != nullptr) {
      node = node->firstChild();
      continue;
    }
    while (node != start && node->nextSibling() == nullptr) node = node->parentNode();
    node = node == start ? nullptr : node->nextSibling();
  }
  return count;
}

engine::Node* OpaqueRootForCollection(engine::Node* node) {
  if (node->IsConnected() && node->document() != nullptr) return node->document();
  // An attribute belongs with its element; one without an element is a tree of its own.
  if (node->IsAttributeNode()) {
    engine::Element* owner = static_cast<engine::Attr*>(node)->owner_element();
    if (owner == nullptr) return node;
    node = owner;
  }
  // Climb through parents, and from a shadow root to its host, to the topmost node.
  while (engine::Node* up = node->ParentOrShadowHostNode()) node = up;
  return node;
}

void InstallNodeHeapSnapshotGroups(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->AddBuildEmbedderGraphCallback(&BuildNodeGroups, nullptr);
}

void RemoveNodeHeapSnapshotGroups(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->RemoveBuildEmbedderGraphCallback(&BuildNodeGroups, nullptr);
}

}  // namespace engine
