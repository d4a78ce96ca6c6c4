/*
 * Keeps each container's children as a doubly linked list with parent pointers, and lists the live
 * nodes of a thread. Appending and removing update both neighbours and the container's end
 * pointers together. A tree's document is read from its root, so connection is found by walking
 * up. The tree links are reported twice, to the collector by Trace and to the wrapper visitor
 * through the type record.
 */
#include "engine/dom/node.h"

#include <unordered_set>

#include "base/check/check.h"
#include "engine/bindings/interface_template.h"
#include "engine/bindings/wrapper_edge_visitor.h"
#include "engine/dom/document.h"

namespace engine {
namespace {

// Holds plain pointers that the constructor adds and the destructor removes. The set is per
// thread, so a node must be destroyed on the thread that made it.
std::unordered_set<Node*>& LiveNodes() {
  thread_local std::unordered_set<Node*> nodes;
  return nodes;
}

void InstallNode(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Node", {}, 2);
}

v8::Local<v8::FunctionTemplate> NodeTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Node::kWrapperTypeRecord, &InstallNode);
}

// One step of the tree in every direction, as script can walk it.
void TraceNodeWrappers(void* visitor, const WrappableObject* object) {
  auto* edges = static_cast<WrapperEdgeVisitor*>(visitor);
  auto* node = static_cast<const Node*>(object);
  for (const Node* next : {node->parent(), node->previous_sibling(), node->next_sibling(),
                           node->first_child(), node->last_child()}) {
    edges->TraceWrappers(next);
  }
}

}  // namespace

const WrapperTypeRecord Node::kWrapperTypeRecord = {kEngineOwnedWrapperTag,  &NodeTemplate, nullptr,
                                                    &TraceNodeWrappers,      nullptr,       "Node",
                                                    kWrapperClassIdNode << 1};

Node::Node(Kind kind) : kind_(kind) { LiveNodes().insert(this); }

Node::~Node() { LiveNodes().erase(this); }

void Node::Trace(GcTracer* tracer) const {
  tracer->TraceMember(parent_);
  tracer->TraceMember(first_child_);
  tracer->TraceMember(last_child_);
  tracer->TraceMember(next_sibling_);
  tracer->TraceMember(previous_sibling_);
  tracer->TraceMember(tree_document_);
}

void Node::AppendChild(Node* child) {
  KILN_CHECK(IsContainer(), "a child appended to a node that holds none");
  KILN_CHECK(child->parent_ == nullptr, "a child appended while it has a parent");
  child->parent_ = this;
  // The old last child is read here before the end pointer moves: appending c to a, b links b and
  // c both ways.
  child->previous_sibling_ = last_child_;
  if (last_child_ != nullptr) {
    last_child_->next_sibling_ = child;
  } else {
    first_child_ = child;
  }
  last_child_ = child;
}

// Removing b from a, b, c joins a and c; removing an only child leaves both end pointers null.
void Node::RemoveChild(Node* child) {
  KILN_CHECK(child->parent_ == this, "a child removed from a node that is not its parent");
  if (child->previous_sibling_ != nullptr) {
    child->previous_sibling_->next_sibling_ = child->next_sibling_;
  } else {
    first_child_ = child->next_sibling_;
  }
  if (child->next_sibling_ != nullptr) {
    child->next_sibling_->previous_sibling_ = child->previous_sibling_;
  } else {
    last_child_ = child->previous_sibling_;
  }
  // Cleared last because the steps above read these links. The null parent lets the child be
  // appended again.
  child->parent_ = child->next_sibling_ = child->previous_sibling_ = nullptr;
}

Node* Node::Root() {
  Node* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  return node;
}

// A pointer set on a node below the root has no effect here.
Document* Node::TreeDocument() { return Root()->tree_document_; }

void ForEachLiveNode(const std::function<void(Node*)>& visit) {
  // The order is unspecified, and the callback must not create or destroy nodes, as that changes
  // the set during the loop.
  for (Node* node : LiveNodes()) visit(node);
}

}  // namespace engine
