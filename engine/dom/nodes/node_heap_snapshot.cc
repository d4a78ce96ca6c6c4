#include "engine/dom/nodes/node_heap_snapshot.h"

#include <v8-profiler.h>

#include "engine/bindings/core/retainer_infos.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/heap_snapshot_wrapper_visitor.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

void BuildNodeGroups(v8::Isolate* isolate, v8::EmbedderGraph* graph, void*) {
  RetainerInfos infos = BuildRetainerInfos(isolate);
  AddRetainerInfosToGraph(isolate, &infos, graph);
}

}  // namespace

Node* OpaqueRootForCollection(Node* node) {
  if (node->IsConnected() && node->document() != nullptr) return node->document();
  // An attribute belongs with its element; one without an element is a tree of its own.
  if (node->IsAttributeNode()) {
    Element* owner = static_cast<Attr*>(node)->owner_element();
    if (owner == nullptr) return node;
    node = owner;
  }
  // Climb through parents, and from a shadow root to its host, to the topmost node.
  while (Node* up = node->ParentOrShadowHostNode()) node = up;
  return node;
}

void InstallNodeHeapSnapshotGroups(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->AddBuildEmbedderGraphCallback(&BuildNodeGroups, nullptr);
}

void RemoveNodeHeapSnapshotGroups(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->RemoveBuildEmbedderGraphCallback(&BuildNodeGroups, nullptr);
}

}  // namespace engine
