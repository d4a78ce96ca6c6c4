/*
 * Checks the subtree counts and the group nodes that end up in a real V8 heap snapshot. The
 * snapshot test installs the groups, wraps chosen nodes, takes a snapshot, and finds the group
 * entries by their label prefix. Everything it needs from the snapshot is read before the
 * snapshots are deleted, and the assertions run on the collected records afterwards.
 */
#include "engine/dom/node_heap_snapshot.h"

#include <v8-profiler.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/test/binding_test_fixture.h"
#include "engine/dom/document.h"
#include "engine/dom/node.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class NodeHeapSnapshotTest : public BindingTest {
 protected:
  void TearDown() override {
    BindingTest::TearDown();
    CollectGarbageNow();  // the wrappers are gone with the instance: the nodes are finalized
  }
};

// Appends in list order and returns the root, so that calls can be nested to spell out a tree.
Node* Tree(Node* root, std::vector<Node*> children) {
  for (Node* child : children) root->AppendChild(child);
  return root;
}
Node* Element() { return MakeGarbageCollected<Node>(Node::kContainer); }
Node* Text() { return MakeGarbageCollected<Node>(Node::kText); }

TEST_F(NodeHeapSnapshotTest, ElementCountsCoverTheSubtreeOnly) {
  Node* inner = Tree(Element(), {Text()});
  Node* element = Tree(Element(), {inner, Text()});
  Node* parent = Tree(Element(), {element, Tree(Element(), {Text(), Text()})});
  EXPECT_EQ(NodeElementCount(Text()), 1u);
  EXPECT_EQ(NodeElementCount(Element()), 1u);
  // The element, `inner`, the text in `inner` and the element's own text.
  EXPECT_EQ(NodeElementCount(element), 4u);
  EXPECT_EQ(NodeElementCount(inner), 2u);  // its parent's other child is not counted
  // The parent itself, the 4 nodes of `element`, and 3 for the second child with its two texts.
  EXPECT_EQ(NodeElementCount(parent), 8u);
}

// The members point into the snapshot and must not be dereferenced once it is deleted; their
// number stays usable.
struct GroupRecord {
  std::string name;
  std::vector<const v8::HeapGraphNode*> members;
};

TEST_F(NodeHeapSnapshotTest, SnapshotsGroupWrappedNodesByTreeRoot) {
  InstallNodeHeapSnapshotGroups(isolate());
  auto* document = MakeGarbageCollected<Document>(
      "https://a.example/", runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  Node* first_detached = Tree(Element(), {Text()});
  Node* second_detached = Tree(Element(), {Text(), Text()});
  Node* connected_child = Text();
  // Three nodes, of which two get wrapped below: the group must say "3 nodes" yet have two
  // members.
  Node* connected = Tree(Element(), {connected_child, Element()});
  connected->SetTreeDocument(document);
  Node* unwrapped = Element();  // never wrapped: it forms no group
  // The globals keep the wrappers reachable while the snapshot is taken. Names built from the node
  // addresses are distinct, so no wrapper overwrites another.
  for (Node* node : {first_detached, second_detached, connected, connected_child}) {
    SetGlobal(("n" + std::to_string(reinterpret_cast<uintptr_t>(node))).c_str(),
              WrapNative(node, {}, isolate()));
  }
  (void)unwrapped;

  const v8::HeapSnapshot* snapshot = isolate()->GetHeapProfiler()->TakeHeapSnapshot();
  std::vector<GroupRecord> groups;
  int self_edges = 0;
  for (int i = 0; i < snapshot->GetNodesCount(); ++i) {
    const v8::HeapGraphNode* node = snapshot->GetNode(i);
    v8::String::Utf8Value name(isolate(), node->GetName());
    std::string text(*name);
    // A match at position 0 is a prefix test; the label is followed by a count that varies from
    // group to group.
    if (text.rfind(kDetachedNodeGroupLabel, 0) != 0 &&
        text.rfind(kConnectedNodeGroupLabel, 0) != 0) {
      continue;
    }
    GroupRecord group{text, {}};
    for (int c = 0; c < node->GetChildrenCount(); ++c) {
      group.members.push_back(node->GetChild(c)->GetToNode());
    }
    groups.push_back(group);
  }
  // The engine's own graph may hold self edges; the wrappers of grouped nodes have none.
  for (const GroupRecord& group : groups) {
    for (const v8::HeapGraphNode* member : group.members) {
      for (int c = 0; c < member->GetChildrenCount(); ++c) {
        if (member->GetChild(c)->GetToNode() == member) ++self_edges;
      }
    }
  }
  // Comes after the edge walk above, which still follows pointers into the snapshot.
  isolate()->GetHeapProfiler()->DeleteAllHeapSnapshots();
  RemoveNodeHeapSnapshotGroups(isolate());

  // Two detached trees and one connected tree.
  ASSERT_EQ(groups.size(), 3u);
  int detached = 0;
  for (const GroupRecord& group : groups) {
    if (group.name.rfind(kDetachedNodeGroupLabel, 0) == 0) {
      ++detached;
      // Only the root of each detached tree was wrapped, so there is one edge although the trees
      // hold 2 and 3 nodes.
      EXPECT_EQ(group.members.size(), 1u) << group.name;
    } else {
      EXPECT_EQ(group.name, std::string(kConnectedNodeGroupLabel) + " (3 nodes)");
      EXPECT_EQ(group.members.size(), 2u);
    }
  }
  EXPECT_EQ(detached, 2);
  EXPECT_EQ(self_edges, 0);
}

}  // namespace
}  // namespace engine
