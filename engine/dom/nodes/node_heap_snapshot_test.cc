/*
 * Checks how wrappers are grouped in V8 heap snapshots: the element counts of trees, the root
 * chosen for a node, the names and sizes of the groups, and the edges between wrappers. The
 * snapshot tests wrap some objects, store the wrappers through SetGlobal and take a real snapshot
 * while the group callback is installed. TakeGroups and TakeGroupEdges walk that snapshot, pick
 * out groups by how their names begin, and copy the findings into plain strings and counts before
 * the snapshot is deleted. The callback must be installed before the snapshot is taken.
 */
#include "engine/dom/nodes/node_heap_snapshot.h"

#include <v8-profiler.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/test/gc_test_wrappables.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/test/dom_test_support.h"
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

// Appends the children in order and returns the root, so calls can nest and a whole tree reads as
// one expression. One error state collects the failures of all the appends; a failure marks the
// test as failed but still returns the root.
Node* Tree(Node* root, std::vector<Node*> children) {
  BindingErrorState errors;
  for (Node* child : children) root->AppendChild(child, &errors);
  EXPECT_FALSE(errors.HadError());
  return root;
}
Node* NewElement() {
  // The temporary name reference lives until the end of the full expression, so the raw pointer
  // from get() stays valid during Create.
  return engine::Element::Create(QualifiedNameRef::Adopt(HtmlTagName("p")).get(), nullptr);
}
Node* NewText() { return engine::Text::Create(nullptr, RefString()); }

TEST_F(NodeHeapSnapshotTest, ElementCountsCoverTheSubtreeOnly) {
  Node* inner = Tree(NewElement(), {NewText()});
  Node* element = Tree(NewElement(), {inner, NewText()});
  // The count of 8 for this tree is the parent itself, the 4 nodes under and including `element`,
  // and the 3 of the second child with its two texts.
  Node* parent = Tree(NewElement(), {element, Tree(NewElement(), {NewText(), NewText()})});
  EXPECT_EQ(NodeElementCount(NewText()), 1u);
  EXPECT_EQ(NodeElementCount(NewElement()), 1u);
  EXPECT_EQ(NodeElementCount(element), 4u);
  EXPECT_EQ(NodeElementCount(inner), 2u);  // its parent's other child is not counted
  EXPECT_EQ(NodeElementCount(parent), 8u);
}

// Within this fixture NewElement("div") finds the inherited member, which hides the helper of the
// same name above that takes no argument.
class OpaqueRootTest : public DomTest {};

// Attributes go by their element and shadow trees by their host, so one group holds a whole
// detached tree whatever its member nodes are.
TEST_F(OpaqueRootTest, RootsCrossAttributesAndShadowRoots) {
  Element* top = NewElement("div");
  Element* host = NewElement("span");
  top->AppendChild(host, &errors_);
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  // This node groups under the div, yet the count checked last is 2, the div and the span: neither
  // the shadow root nor this element adds to it.
  Element* inside = NewElement("b");
  shadow->AppendChild(inside, &errors_);
  host->SetAttributeByName(Str("title"), Str("x"), &errors_);
  Attr* owned = host->GetAttributeNodeByName(Str("title"));
  ASSERT_NE(owned, nullptr);
  // Never set on an element, so it has no owner and must come out as its own root.
  Attr* lone = document()->CreateAttribute(Str("lone"), &errors_);
  ASSERT_NE(lone, nullptr);
  Element* connected = NewElement("p");
  document()->AppendChild(connected, &errors_);
  // One check covers every call above that reports into errors_. It is fatal because the table
  // below relies on the finished trees.
  ASSERT_FALSE(errors_.HadError());

  struct Case {
    const char* what;
    Node* node;
    Node* root;
  } cases[] = {
      {"the top itself", top, top},
      {"a child", host, top},
      {"a shadow root", shadow, top},
      {"a node in a shadow tree", inside, top},
      {"an owned attribute", owned, top},
      {"an attribute without an element", lone, lone},
      {"a connected node", connected, document()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpaqueRootForCollection(c.node), c.root);
  }
  // The tree of the group is counted from its root: shadow trees are left out.
  EXPECT_EQ(NodeElementCount(OpaqueRootForCollection(inside)), 2u);
}

struct GroupRecord {
  std::string name;
  size_t members = 0;
};

// Compares only the start of the name, since a group's label is followed by its size, as in " (3
// nodes)".
bool IsGroupName(const std::string& name) {
  for (const char* label :
       {kDetachedNodeGroupLabel, kConnectedNodeGroupLabel, kPendingActivityGroupLabel}) {
    if (name.rfind(label, 0) == 0) return true;
  }
  return false;
}

// The groups of a new snapshot, counting the self edges of their members (the engine's own graph
// may hold some elsewhere).
std::vector<GroupRecord> TakeGroups(v8::Isolate* isolate, int* self_edges) {
  // V8 collects garbage before it records a snapshot, so a wrapper that nothing holds would be
  // missing from its group.
  const v8::HeapSnapshot* snapshot = isolate->GetHeapProfiler()->TakeHeapSnapshot();
  std::vector<GroupRecord> groups;
  for (int i = 0; i < snapshot->GetNodesCount(); ++i) {
    const v8::HeapGraphNode* node = snapshot->GetNode(i);
    v8::String::Utf8Value name(isolate, node->GetName());
    if (!IsGroupName(*name)) continue;
    groups.push_back({*name, static_cast<size_t>(node->GetChildrenCount())});
    for (int c = 0; c < node->GetChildrenCount(); ++c) {
      const v8::HeapGraphNode* member = node->GetChild(c)->GetToNode();
      for (int m = 0; m < member->GetChildrenCount(); ++m) {
        // Adds to the caller's count without resetting it, so the caller has to start it at zero.
        if (member->GetChild(m)->GetToNode() == member) ++*self_edges;
      }
    }
  }
  // Frees the snapshot and every node pointer taken from it; the records hold copies of the names
  // and so outlive it.
  isolate->GetHeapProfiler()->DeleteAllHeapSnapshots();
  return groups;
}

TEST_F(NodeHeapSnapshotTest, SnapshotsGroupWrappedNodesByTreeRoot) {
  InstallNodeHeapSnapshotGroups(isolate());
  Document* document = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
  Node* first_detached = Tree(NewElement(), {NewText()});
  Node* second_detached = Tree(NewElement(), {NewText(), NewText()});
  Node* connected_child = NewText();
  Node* connected = Tree(NewElement(), {connected_child, NewElement()});
  Tree(document, {connected});
  Node* unwrapped = NewElement();  // never wrapped: it forms no group
  // The address in the global's name keeps the four wrappers from overwriting each other. The
  // document and the second child of `connected` are left unwrapped.
  for (Node* node : {first_detached, second_detached, connected, connected_child}) {
    SetGlobal(("n" + std::to_string(reinterpret_cast<uintptr_t>(node))).c_str(),
              WrapNative(node, {}, isolate()));
  }
  (void)unwrapped;

  int self_edges = 0;
  std::vector<GroupRecord> groups = TakeGroups(isolate(), &self_edges);
  // Removed ahead of the assertions, because a failing ASSERT leaves the test at once and would
  // skip the removal.
  RemoveNodeHeapSnapshotGroups(isolate());

  // Two detached trees, one connected tree and the pending-activity group make four; a group for
  // the unwrapped element would make five.
  ASSERT_EQ(groups.size(), 4u);
  int detached = 0;
  for (const GroupRecord& group : groups) {
    if (group.name.rfind(kPendingActivityGroupLabel, 0) == 0) {
      // Nothing has pending activity here: the group is empty.
      EXPECT_EQ(group.name, std::string(kPendingActivityGroupLabel) + " (0 wrappers)");
      EXPECT_EQ(group.members, 0u);
    } else if (group.name.rfind(kDetachedNodeGroupLabel, 0) == 0) {
      ++detached;
      // The trees have two and three nodes, but only the root of each is wrapped, and members are
      // wrappers, not nodes.
      EXPECT_EQ(group.members, 1u) << group.name;
    } else {
      // The document and its three nodes.
      EXPECT_EQ(group.name, std::string(kConnectedNodeGroupLabel) + " (4 nodes)");
      // Only `connected` and its text child have wrappers, although the name counts all four
      // nodes.
      EXPECT_EQ(group.members, 2u);
    }
  }
  EXPECT_EQ(detached, 2);
  EXPECT_EQ(self_edges, 0);
}

TEST_F(NodeHeapSnapshotTest, TheLastGroupHoldsTheWrappersOfObjectsWithPendingActivity) {
  InstallNodeHeapSnapshotGroups(isolate());
  auto* active = MakeGarbageCollected<GcTestActiveNode>();
  auto* idle = MakeGarbageCollected<GcTestActiveNode>();
  // Both objects get a wrapper, so this flag alone decides that the group has one member and not
  // two.
  active->pending = true;
  for (GcTestActiveNode* object : {active, idle}) {
    SetGlobal(object == active ? "active" : "idle", WrapNative(object, {}, isolate()));
  }
  int self_edges = 0;
  std::vector<GroupRecord> groups = TakeGroups(isolate(), &self_edges);
  RemoveNodeHeapSnapshotGroups(isolate());
  ASSERT_FALSE(groups.empty());
  // back() relies on the pending-activity group coming last in the snapshot's node order.
  EXPECT_EQ(groups.back().name, std::string(kPendingActivityGroupLabel) + " (1 wrappers)");
  EXPECT_EQ(groups.back().members, 1u);
  for (GcTestActiveNode* object : {active, idle}) {
    EngineInstanceData::From(isolate())->tracked_objects()->Remove(object);
  }
}

// The text a snapshot node's "label" property holds, or empty.
std::string LabelOf(v8::Isolate* isolate, const v8::HeapGraphNode* node) {
  for (int c = 0; c < node->GetChildrenCount(); ++c) {
    const v8::HeapGraphEdge* edge = node->GetChild(c);
    // A script property shows up as a property edge named after it, and a string value as a node
    // whose name is its text.
    if (edge->GetType() != v8::HeapGraphEdge::kProperty) continue;
    v8::String::Utf8Value name(isolate, edge->GetName());
    if (std::string(*name) != "label") continue;
    v8::String::Utf8Value value(isolate, edge->GetToNode()->GetName());
    return *value;
  }
  return {};
}

// For every labelled wrapper in a group of a new snapshot, the labels of the labelled wrappers
// it has edges to (sorted, repeats kept), and the number of members of each group by label.
struct GroupEdges {
  // Keyed by label alone, so two wrappers with the same label would share one list; labels must be
  // unique within a test.
  std::map<std::string, std::vector<std::string>> edges;
  // Keyed by the full name, size included: groups with equal names are added together.
  std::map<std::string, size_t> members;
};

GroupEdges TakeGroupEdges(v8::Isolate* isolate) {
  const v8::HeapSnapshot* snapshot = isolate->GetHeapProfiler()->TakeHeapSnapshot();
  GroupEdges result;
  for (int i = 0; i < snapshot->GetNodesCount(); ++i) {
    const v8::HeapGraphNode* group = snapshot->GetNode(i);
    v8::String::Utf8Value group_name(isolate, group->GetName());
    if (!IsGroupName(*group_name)) continue;
    // Counts every member, labelled or not, before unlabelled ones are skipped for the edges.
    result.members[*group_name] += static_cast<size_t>(group->GetChildrenCount());
    for (int c = 0; c < group->GetChildrenCount(); ++c) {
      const v8::HeapGraphNode* member = group->GetChild(c)->GetToNode();
      std::string label = LabelOf(isolate, member);
      if (label.empty()) continue;
      std::vector<std::string>& to = result.edges[label];
      for (int m = 0; m < member->GetChildrenCount(); ++m) {
        const v8::HeapGraphEdge* edge = member->GetChild(m);
        // Leaves out script properties, the label itself among them, so that they are not taken
        // for edges between nodes.
        if (edge->GetType() == v8::HeapGraphEdge::kProperty) continue;
        std::string target = LabelOf(isolate, edge->GetToNode());
        if (!target.empty()) to.push_back(target);
      }
      // Sorting frees the expectations from the order in which the snapshot lists edges; repeats
      // stay, so double edges can be checked.
      std::sort(to.begin(), to.end());
    }
  }
  isolate->GetHeapProfiler()->DeleteAllHeapSnapshots();
  return result;
}

TEST_F(NodeHeapSnapshotTest, WrappersReachWhatTheirNodeReachesInOneStepInTheirOwnWorld) {
  InstallNodeHeapSnapshotGroups(isolate());
  Node* t1 = NewText();
  Node* t2 = NewText();
  Node* e = Tree(NewElement(), {t1, t2});
  Node* c = NewText();
  // Neither the middle element nor its last child is ever wrapped.
  Node* e2 = Tree(NewElement(), {Tree(NewElement(), {c, NewText()})});
  // Entering the context and passing its global picks the world the wrapper belongs to. The fatal
  // assertion inside leaves only this lambda, not the test.
  auto label = [&](v8::Local<v8::Context> context, Node* node, const char* text) {
    v8::Context::Scope scope(context);
    v8::Local<v8::Value> wrapper = WrapNative(node, context->Global(), isolate());
    ASSERT_FALSE(wrapper.IsEmpty());
    wrapper.As<v8::Object>()
        ->Set(context, EngineStringFromText(isolate(), "label"),
              EngineStringFromText(isolate(), text))
        .Check();
    SetGlobal(text, wrapper);
  };
  for (auto [node, text] : {std::pair{e, "E"}, {t1, "T1"}, {t2, "T2"}, {e2, "E2"}, {c, "C"}}) {
    label(context(), node, text);
  }
  // An isolated world wraps two of the first tree's nodes.
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 21);
  v8::Local<v8::Context> isolated = NewContext(world.get());
  // The "i" prefix keeps these entries apart from those of the main-world wrappers of the same two
  // nodes.
  label(isolated, e, "iE");
  label(isolated, t1, "iT1");

  GroupEdges groups = TakeGroupEdges(isolate());
  RemoveNodeHeapSnapshotGroups(isolate());
  using Labels = std::vector<std::string>;
  // An edge to each of its two children, the first and the last.
  EXPECT_EQ(groups.edges["E"], (Labels{"T1", "T2"}));
  EXPECT_EQ(groups.edges["T1"], (Labels{"E", "T2"}));
  EXPECT_EQ(groups.edges["T2"], (Labels{"E", "T1"}));
  // Through the unwrapped middle element: its first and its last child are two edges.
  EXPECT_EQ(groups.edges["E2"], (Labels{"C", "C"}));
  EXPECT_EQ(groups.edges["C"], (Labels{"E2"}));
  // Isolated-world wrappers reach only wrappers of their own world.
  EXPECT_EQ(groups.edges["iE"], (Labels{"iT1", "iT1"}));
  EXPECT_EQ(groups.edges["iT1"], (Labels{"iE", "iE"}));
  // Three main-world wrappers and two isolated-world ones stand for the same three nodes, which
  // gives 5.
  EXPECT_EQ(groups.members[std::string(kDetachedNodeGroupLabel) + " (3 nodes)"], 5u);
  // Of the four nodes in this tree only e2 and c were wrapped.
  EXPECT_EQ(groups.members[std::string(kDetachedNodeGroupLabel) + " (4 nodes)"], 2u);
}

}  // namespace
}  // namespace engine
