// NodeRetainedInfo: the heap snapshot's record of a node tree, made for the root that groups the
// wrappers of the tree's nodes (OpaqueRootForCollection): labelled by whether a document holds
// the tree, counting the nodes of the root's subtree, equivalent to any record of the same root
// with the same label. CreateNodeRetainedInfo makes one for the node behind a wrapper.
//
//   RetainedInfoPtr info(new NodeRetainedInfo(root));
//   info->GetLabel();          // kConnectedNodeGroupLabel or kDetachedNodeGroupLabel
//   info->GetElementCount();   // NodeElementCount(root)
//
// The record does not keep its node alive: it lives only while one snapshot is built, on the
// node's thread, when nothing collects.

#ifndef ENGINE_DOM_NODES_NODE_RETAINED_INFO_H_
#define ENGINE_DOM_NODES_NODE_RETAINED_INFO_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/core/retained_info.h"

namespace engine {

class Node;

// The labels of node groups, and of the families they are listed under.
inline constexpr char kConnectedNodeGroupLabel[] = "Document node tree";
inline constexpr char kDetachedNodeGroupLabel[] = "Detached node tree";
inline constexpr char kConnectedNodeFamilyLabel[] = "Node trees in documents";
inline constexpr char kDetachedNodeFamilyLabel[] = "Node trees outside documents";

// The number of nodes in `node`'s subtree, the node included; shadow trees are not counted into
// their hosts' subtrees.
uint32_t NodeElementCount(Node* node);

class NodeRetainedInfo final : public RetainedInfo {
 public:
  explicit NodeRetainedInfo(Node* node) : node_(node) {}

  Node* node() const { return node_; }

  void Dispose() override { delete this; }
  // The record itself, or one with the same label whose equivalence object is this node.
  bool IsEquivalent(RetainedInfo* other) override;
  // The integer mix of the node's address.
  uint32_t GetHash() override;
  const char* GetLabel() override;
  const char* GetGroupLabel() override;
  uint64_t GetElementCount() override;
  const char* GetElementUnit() override { return "nodes"; }
  const void* GetEquivalenceObject() override { return node_; }
  bool IsDetached() override;

 private:
  ~NodeRetainedInfo() override = default;
  Node* node_;
};

// The node behind `wrapper`, or null when the value is not one of the engine's node wrappers.
Node* NodeOfWrapperValue(v8::Local<v8::Value> wrapper);

// A record for the node behind `wrapper`, or null when the value is not an object, is not one of
// the engine's node wrappers or holds no native object in its second internal field.
NodeRetainedInfo* CreateNodeRetainedInfo(v8::Local<v8::Value> wrapper);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_RETAINED_INFO_H_
