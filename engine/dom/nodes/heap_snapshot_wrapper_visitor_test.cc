/*
 * Checks the visitor from both ends: most tests build small trees, wrap chosen nodes and read the
 * groups and edges straight from BuildRetainerInfos, while one feeds hand-made groups into a real
 * heap snapshot and counts the resulting graph nodes. The remaining tests cover the records that
 * name the groups. Wrappers are identified throughout by the address of the handle inside the
 * object, the same identity the visitor records, so expected and actual values compare as plain
 * pointers.
 */
#include "engine/dom/nodes/heap_snapshot_wrapper_visitor.h"

#include <v8-profiler.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/retained_info.h"
#include "engine/bindings/core/retainer_infos.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/test/gc_test_wrappables.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_heap_snapshot.h"
#include "engine/dom/nodes/node_retained_info.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class HeapSnapshotWrapperVisitorTest : public BindingTest {
 protected:
  void TearDown() override {
    // The fixture's own teardown runs first, so the collection comes after whatever it lets go of.
    BindingTest::TearDown();
    CollectGarbageNow();
  }
  // Appends the children in the order given and hands the root back, so calls can be nested to
  // build deeper trees in one expression.
  Node* Tree(Node* root, std::vector<Node*> children) {
    BindingErrorState errors;
    for (Node* child : children) root->AppendChild(child, &errors);
    EXPECT_FALSE(errors.HadError());
    return root;
  }
  Node* NewElement() {
    return Element::Create(QualifiedNameRef::Adopt(HtmlTagName("p")).get(), nullptr);
  }
  Node* NewText() { return Text::Create(nullptr, RefString()); }
  // Wraps `node` in the main world and keeps the wrapper in a global.
  void Wrap(Node* node) {
    v8::Local<v8::Value> wrapper = WrapNative(node, {}, isolate());
    ASSERT_FALSE(wrapper.IsEmpty());
    // The node's address makes the name unique, so wrapping several nodes never overwrites an
    // earlier global and each wrapper stays reachable from script.
    SetGlobal(("n" + std::to_string(reinterpret_cast<uintptr_t>(node))).c_str(), wrapper);
  }
  // The address of the handle in the object, not a copy of it: groups and edges hold such
  // locations, and a copy would have another address.
  WrapperHandleLocation HandleOf(Node* node) {
    return &static_cast<WrappableObject*>(node)->main_world_wrapper();
  }
};

// The group of `infos` whose record is for `root`, or null.
const RetainerInfos::Group* GroupOf(const RetainerInfos& infos, Node* root) {
  // The pending-activity record has a null equivalence object, so a search for a real node never
  // returns that group.
  for (const RetainerInfos::Group& group : infos.groups) {
    if (group.info->GetEquivalenceObject() == root) return &group;
  }
  return nullptr;
}

TEST_F(HeapSnapshotWrapperVisitorTest, GroupsComeOnePerRootThenThePendingActivityGroup) {
  Document* document = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
  Node* first = NewElement();
  Node* second = NewText();
  // The element between the document and the two nodes is left unwrapped on purpose: the traces
  // have to pass through it, and it must not show up among the wrappers.
  Tree(document, {Tree(NewElement(), {first, second})});
  Node* detached_child = NewText();
  Node* detached = Tree(NewElement(), {detached_child});
  BindingErrorState errors;
  RefString name;
  MakeRefString(&name, "lone");
  Attr* lone = document->CreateAttribute(name, &errors);
  ASSERT_NE(lone, nullptr);
  for (Node* node : {first, second, detached, detached_child, static_cast<Node*>(lone)}) {
    Wrap(node);
  }

  RetainerInfos infos = BuildRetainerInfos(isolate());
  // Three roots (the document, the detached element and the lone attribute) plus the
  // pending-activity group.
  ASSERT_EQ(infos.groups.size(), 4u);
  // The connected nodes group under their document, one handle per wrapped node.
  const RetainerInfos::Group* in_document = GroupOf(infos, document);
  ASSERT_NE(in_document, nullptr);
  EXPECT_STREQ(in_document->info->GetLabel(), kConnectedNodeGroupLabel);
  // The order counts here as well: a list holds its members in the order in which the handle walk
  // reached them.
  EXPECT_EQ(in_document->wrappers,
            (std::vector<WrapperHandleLocation>{HandleOf(first), HandleOf(second)}));
  const RetainerInfos::Group* outside = GroupOf(infos, detached);
  ASSERT_NE(outside, nullptr);
  EXPECT_STREQ(outside->info->GetLabel(), kDetachedNodeGroupLabel);
  EXPECT_TRUE(outside->info->IsDetached());
  // The record counts the nodes of the tree, here the element and its text; the next check counts
  // wrappers, and the two agree only because both nodes are wrapped.
  EXPECT_EQ(outside->info->GetElementCount(), 2u);
  EXPECT_EQ(outside->wrappers.size(), 2u);
  // An attribute without an element is its own root.
  const RetainerInfos::Group* attribute = GroupOf(infos, lone);
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->wrappers, std::vector<WrapperHandleLocation>{HandleOf(lone)});
  // Nothing has pending activity: the last group is empty.
  const RetainerInfos::Group& pending = infos.groups.back();
  EXPECT_STREQ(pending.info->GetLabel(), kPendingActivityGroupLabel);
  EXPECT_EQ(pending.info->GetElementCount(), 0u);
  EXPECT_TRUE(pending.wrappers.empty());

  // Siblings reach each other directly and through their unwrapped parent (two edges each); a
  // parent reaches its only child as first and as last child; never a wrapper itself.
  using Edge = std::pair<WrapperHandleLocation, WrapperHandleLocation>;
  // The edge list keeps duplicates, so each pair is expected with a number of occurrences: one for
  // every path on which the trace arrives at the target.
  struct Expected {
    Edge edge;
    int count;
  } expected[] = {{{HandleOf(first), HandleOf(second)}, 2},
                  {{HandleOf(second), HandleOf(first)}, 2},
                  {{HandleOf(detached), HandleOf(detached_child)}, 2},
                  {{HandleOf(detached_child), HandleOf(detached)}, 1}};
  size_t total = 0;
  for (const Expected& e : expected) {
    EXPECT_EQ(std::count(infos.edges.begin(), infos.edges.end(), e.edge), e.count);
    total += e.count;
  }
  // The expected counts add up to 2 + 2 + 2 + 1 = 7. An equal total rules out any edge not in the
  // table, such as one from the attribute.
  EXPECT_EQ(infos.edges.size(), total);
  for (const Edge& edge : infos.edges) EXPECT_NE(edge.first, edge.second);
}

// Two objects both claim pending activity, but only one still keeps its wrapper alive, so the
// group has to follow KeepsWrapperAlive and not the flag alone.
TEST_F(HeapSnapshotWrapperVisitorTest, PendingActivityGroupsWhatActiveObjectsReach) {
  auto* active = MakeGarbageCollected<GcTestActiveNode>();
  auto* finished = MakeGarbageCollected<GcTestActiveNode>();
  active->pending = true;
  finished->pending = true;
  finished->finished = true;  // its wrapper is no longer kept: it is not in the group
  SetGlobal("active", WrapNative(active, {}, isolate()));
  SetGlobal("finished", WrapNative(finished, {}, isolate()));
  RetainerInfos infos = BuildRetainerInfos(isolate());
  ASSERT_FALSE(infos.groups.empty());
  const RetainerInfos::Group& pending = infos.groups.back();
  // The count comes from the number of wrappers found, so it is 1 although two objects were
  // wrapped.
  EXPECT_EQ(pending.info->GetElementCount(), 1u);
  EXPECT_EQ(pending.wrappers, std::vector<WrapperHandleLocation>{&active->main_world_wrapper()});
  // No node is wrapped, so there are no one-step traces, and the pending-activity trace runs
  // without a parent and adds no edge.
  EXPECT_TRUE(infos.edges.empty());
  for (GcTestActiveNode* object : {active, finished}) {
    // Takes both objects out of the set that TracePendingActivities walks, so that nothing later
    // in this instance meets them there.
    EngineInstanceData::From(isolate())->tracked_objects()->Remove(object);
  }
}

// A long run of unwrapped siblings is passed through without growing the stack with it.
TEST_F(HeapSnapshotWrapperVisitorTest, TracesPassThroughLongRunsOfUnwrappedNodes) {
  // Large enough that following the siblings by recursion, one or more stack frames for each node,
  // would be likely to exhaust the stack; the visitor's queue takes them on the heap.
  constexpr int kChildren = 200000;
  Node* parent = NewElement();
  BindingErrorState errors;
  Node* middle = nullptr;
  for (int i = 0; i < kChildren; ++i) {
    Node* child = NewText();
    parent->AppendChild(child, &errors);
    // With 200000 children this picks the one at index 100000, so the trace has a long run of
    // siblings to follow in both directions.
    if (i == kChildren / 2) middle = child;
  }
  ASSERT_FALSE(errors.HadError());
  Wrap(middle);
  RetainerInfos infos = BuildRetainerInfos(isolate());
  // The middle child reaches nothing wrapped: its neighbours lead only to each other.
  EXPECT_TRUE(infos.edges.empty());
  // The tree's group and the pending-activity group; since the latter is added last, index 0 below
  // is the tree.
  ASSERT_EQ(infos.groups.size(), 2u);
  // The whole tree is counted, 200000 children and their parent, although only one node has a
  // wrapper.
  EXPECT_EQ(infos.groups[0].info->GetElementCount(), uint64_t{kChildren} + 1);
}

// The member counts of the embedder's snapshot nodes named `name`.
std::vector<int> MembersOfGroupsNamed(v8::Isolate* isolate, const std::string& name) {
  // Taking the snapshot runs the registered embedder graph callbacks, so each call of this helper
  // builds the groups anew.
  const v8::HeapSnapshot* snapshot = isolate->GetHeapProfiler()->TakeHeapSnapshot();
  std::vector<int> members;
  for (int i = 0; i < snapshot->GetNodesCount(); ++i) {
    const v8::HeapGraphNode* node = snapshot->GetNode(i);
    v8::String::Utf8Value node_name(isolate, node->GetName());
    // Strings of the same text are nodes too: only the embedder's nodes count.
    if (node->GetType() == v8::HeapGraphNode::kNative && name == *node_name) {
      members.push_back(node->GetChildrenCount());
    }
  }
  // Frees the snapshot together with its graph nodes; only the plain counts copied out above
  // outlive it.
  isolate->GetHeapProfiler()->DeleteAllHeapSnapshots();
  return members;
}

// Records for the same root are merged into one group with every wrapper of both.
struct SplitGroups {
  // What the callback gets through its untyped data pointer: the root both records are made for,
  // and a second node whose wrapper goes into the second group.
  Node* root;
  Node* other;
};
void BuildSplitGroups(v8::Isolate* isolate, v8::EmbedderGraph* graph, void* data) {
  // The pointer must be the SplitGroups registered with the callback, as nothing checks the cast.
  auto* split = static_cast<SplitGroups*>(data);
  RetainerInfos infos;
  for (Node* member : {split->root, split->other}) {
    // Both rounds make a new record for the same root but list a different wrapper, so the input
    // is two groups of one wrapper each.
    RetainerInfos::Group group{RetainedInfoPtr(new NodeRetainedInfo(split->root)),
                               {&static_cast<WrappableObject*>(member)->main_world_wrapper()}};
    infos.groups.push_back(std::move(group));
  }
  AddRetainerInfosToGraph(isolate, &infos, graph);
}

TEST_F(HeapSnapshotWrapperVisitorTest, EquivalentRecordsBecomeOneSnapshotGroup) {
  Node* child = NewText();
  // Lives on the test's stack and is handed over by address, so the callback has to be removed
  // before the test returns.
  SplitGroups split{Tree(NewElement(), {child}), child};
  Wrap(split.root);
  Wrap(child);
  isolate()->GetHeapProfiler()->AddBuildEmbedderGraphCallback(&BuildSplitGroups, &split);
  // The name carries the size of the tree, root and child, which gives 2 nodes; it does not come
  // from the number of wrappers in either group.
  std::vector<int> groups =
      MembersOfGroupsNamed(isolate(), std::string(kDetachedNodeGroupLabel) + " (2 nodes)");
  std::vector<int> families = MembersOfGroupsNamed(isolate(), kDetachedNodeFamilyLabel);
  // The same function and data pointer as at registration are needed to find the entry to remove.
  isolate()->GetHeapProfiler()->RemoveBuildEmbedderGraphCallback(&BuildSplitGroups, &split);
  // One graph node with two children, the two wrappers. Without merging there would be two nodes
  // of that name with one child each, giving {1, 1}.
  EXPECT_EQ(groups, std::vector<int>{2});
  // The family node above has a single child, the merged group.
  EXPECT_EQ(families, std::vector<int>{1});
}

// Adds nothing to the fixture; it only gives the record tests a suite name of their own while they
// share the helpers for making and wrapping nodes.
class NodeRetainedInfoTest : public HeapSnapshotWrapperVisitorTest {};

TEST_F(NodeRetainedInfoTest, RecordsOfOneRootAndLabelAreEquivalent) {
  Document* first_document = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
  Document* second_document = Document::Create(DocumentInit::Create("https://b.example/", nullptr));
  Node* detached = NewElement();
  // The smart pointers own the records; the table below only borrows them, so they have to be
  // declared before it and outlive the loop.
  RetainedInfoPtr first(new NodeRetainedInfo(first_document));
  RetainedInfoPtr same_root(new NodeRetainedInfo(first_document));
  RetainedInfoPtr second(new NodeRetainedInfo(second_document));
  RetainedInfoPtr outside(new NodeRetainedInfo(detached));
  RetainedInfoPtr group(new GroupRetainedInfo(3));
  struct Case {
    const char* what;
    RetainedInfo* a;
    RetainedInfo* b;
    bool equivalent;
  } cases[] = {
      {"a record and itself", first.get(), first.get(), true},
      {"two records of one root", first.get(), same_root.get(), true},
      {"the roots of two documents, one label", first.get(), second.get(), false},
      {"a document and a detached tree", first.get(), outside.get(), false},
      {"a node record and a plain group", first.get(), group.get(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->IsEquivalent(c.b), c.equivalent);
    // Equal hashes are required only of equivalent records. Different records may share a hash, so
    // the other cases leave it unchecked.
    if (c.equivalent) {
      EXPECT_EQ(c.a->GetHash(), c.b->GetHash());
    }
  }
  // These two records were found not equivalent above, so an equal label alone does not merge two
  // documents; the root has to be the same too.
  EXPECT_STREQ(first->GetLabel(), second->GetLabel());
  EXPECT_STREQ(first->GetGroupLabel(), kConnectedNodeFamilyLabel);
  EXPECT_STREQ(outside->GetGroupLabel(), kDetachedNodeFamilyLabel);
  EXPECT_EQ(outside->GetEquivalenceObject(), detached);
  EXPECT_EQ(group->GetElementCount(), 3u);
  // A plain group stands for no single node, which is why it has no object to be compared by.
  EXPECT_EQ(group->GetEquivalenceObject(), nullptr);
}

TEST_F(NodeRetainedInfoTest, RecordsAreMadeOnlyForNodeWrappers) {
  Node* node = NewElement();
  v8::Local<v8::Value> node_wrapper = WrapNative(node, {}, isolate());
  auto* other = MakeGarbageCollected<GcTestActiveNode>();
  v8::Local<v8::Value> other_wrapper = WrapNative(other, {}, isolate());
  // Values that must be turned down at different points: one is no object at all, one is an object
  // without a native behind it, and one wraps a native that is not a node.
  struct Case {
    const char* what;
    v8::Local<v8::Value> value;
  } refused[] = {
      {"a number", v8::Number::New(isolate(), 1)},
      {"a plain object", v8::Object::New(isolate())},
      {"another interface's wrapper", other_wrapper},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CreateNodeRetainedInfo(c.value), nullptr);
  }
  // Takes ownership of the raw pointer the factory returns, so the record is freed at the end of
  // the test.
  RetainedInfoPtr info(CreateNodeRetainedInfo(node_wrapper));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetEquivalenceObject(), node);
  // An element without parent or children is its own root, and its tree has just the one node.
  EXPECT_EQ(info->GetElementCount(), 1u);
  EngineInstanceData::From(isolate())->tracked_objects()->Remove(other);
}

}  // namespace
}  // namespace engine
