/*
 * Checks what a node records about itself, through nodes built with the helpers of the shared DOM
 * fixture: construction flags, shadow links and scopes, layout data, extra data, block size and
 * the live node count. Several tests are tables of cases run in one loop, where a scoped trace
 * names the failing row. The tests that force a collection depend on what the document's tree
 * still reaches at that moment, so whether a node was appended is part of their setup.
 */
#include "engine/dom/nodes/node.h"

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/svg_root_element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

using NodeRecordTest = DomTest;

// The whole flag word is compared, so a flag added to or dropped from one of these constructors
// fails here. Related rows differ by one bit: the HTML element's 0xE101C is the other element's
// 0xE100C plus 0x10, the vector-graphics element adds 0x20 instead, and a shadow root is a
// fragment plus 0x800. Comment, document type and attribute share 0xC1000, so it is nodeType()
// that tells them apart.
TEST_F(NodeRecordTest, EachKindStartsWithItsConstructionFlags) {
  QualifiedNameRef svg = QualifiedNameRef::Adopt(
      QualifiedName::Create(InternedString(), InternedString("g"), GetDomNames().svg_namespace));
  QualifiedNameRef plain = QualifiedNameRef::Adopt(QualifiedName::Create(nullptr, "item", nullptr));
  QualifiedNameRef attr = QualifiedNameRef::Adopt(AttributeName("title"));
  Element* host = NewElement("span");
  struct Case {
    const char* kind;
    Node* node;
    uint32_t flags;
    Node::NodeType type;
  } cases[] = {
      {"HTML element", NewElement("div"), 0xE101C, Node::kElementNode},
      {"other element", Element::Create(plain.get(), document()), 0xE100C, Node::kElementNode},
      {"vector-graphics element", document()->CreateElement(svg.get()), 0xE102C,
       Node::kElementNode},
      {"fragment", document()->CreateDocumentFragment(), 0xE1044, Node::kDocumentFragmentNode},
      {"shadow root", ShadowRoot::Create(host, kShadowRootOpen), 0xE1844,
       Node::kDocumentFragmentNode},
      {"document", Document::Create(DocumentInit::Create("", nullptr)), 0xE1404,
       Node::kDocumentNode},
      {"text", NewText("t"), 0xC1002, Node::kTextNode},
      {"text made by editing", Text::CreateEditingText(document(), Str("t")), 0x4C1002,
       Node::kTextNode},
      {"comment", NewComment("c"), 0xC1000, Node::kCommentNode},
      {"document type", document()->CreateDocumentType(Str("html"), Str(""), Str("")), 0xC1000,
       Node::kDocumentTypeNode},
      {"attribute", Attr::Create(document(), attr.get(), Str("v")), 0xC1000, Node::kAttributeNode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.node->node_flags(), c.flags);
    EXPECT_EQ(c.node->nodeType(), c.type);
    // Layout data starts as the shared empty record while extra data starts as null, so the two
    // need different tests for "nothing here yet".
    EXPECT_EQ(c.node->LayoutData(), EmptyNodeData());
    EXPECT_EQ(c.node->GetLayoutNode(), nullptr);
    EXPECT_EQ(c.node->ExtraData(), nullptr);
  }
}

// The host is reached through ParentOrShadowHostNode() and not through parentNode(), so a climb
// with parentNode() ends at the shadow root. The host's child list stays empty, so a walk over
// children does not enter the shadow tree either.
TEST_F(NodeRecordTest, AShadowRootHangsOffItsHostWithoutBeingItsChild) {
  Element* host = NewElement("div");
  ShadowRoot* root = ShadowRoot::Create(host, kShadowRootOpen);
  EXPECT_TRUE(root->IsShadowRoot());
  EXPECT_EQ(root->ParentOrShadowHostNode(), host);
  EXPECT_EQ(root->parentNode(), nullptr);
  EXPECT_EQ(host->firstChild(), nullptr);
  // A shadow root is its own scope, nested in the scope its host belongs to. The cast is needed
  // because the address of the NodeScope base may differ from that of the root object.
  EXPECT_EQ(root->scope(), static_cast<NodeScope*>(root));
  EXPECT_EQ(root->parent_scope(), host->scope());
}

// The root tag test asks for both the vector-graphics kind and the local name "svg".
TEST_F(NodeRecordTest, OnlyAnSvgTagOfTheVectorGraphicsKindIsItsRoot) {
  auto name = [](const char* local, const InternedString& namespace_uri) {
    return QualifiedNameRef::Adopt(
        QualifiedName::Create(InternedString(), InternedString(local), namespace_uri));
  };
  QualifiedNameRef svg_root = name("svg", GetDomNames().svg_namespace);
  QualifiedNameRef svg_group = name("g", GetDomNames().svg_namespace);
  QualifiedNameRef plain_svg = name("svg", InternedString());
  // Every row but the second breaks one part of the test: no node, another local name, the HTML
  // kind, no namespace, or not an element at all. The first row also fixes that a null node is
  // accepted and answers false.
  struct Case {
    const char* kind;
    Node* node;
    bool expected;
  } cases[] = {
      {"no node", nullptr, false},
      {"vector-graphics svg", document()->CreateElement(svg_root.get()), true},
      {"vector-graphics g", document()->CreateElement(svg_group.get()), false},
      {"HTML svg", NewElement("svg"), false},
      {"svg of no namespace", Element::Create(plain_svg.get(), document()), false},
      {"text", NewText("svg"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(IsSvgRootElement(c.node), c.expected);
  }
}

// The canvas lookup: the node itself counts, only HTML canvases match, and the walk stops at
// the shadow root of the node's tree.
TEST_F(NodeRecordTest, TheNearestCanvasIsFoundInTheNodesOwnTree) {
  QualifiedNameRef svg_canvas = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString("canvas"), GetDomNames().svg_namespace));
  // The outer canvas gets two branches: div, span and text for the plain climb, and a host whose
  // shadow root holds the last element. The canvas of the other namespace heads a separate tree,
  // so no HTML canvas lies above its child.
  Element* outer = NewElement("canvas");
  Element* inner = NewElement("div");
  Element* deep = NewElement("span");
  Text* text = NewText("t");
  outer->AppendChild(inner, &errors_);
  inner->AppendChild(deep, &errors_);
  deep->AppendChild(text, &errors_);
  Element* foreign = document()->CreateElement(svg_canvas.get());
  Element* under_foreign = NewElement("b");
  foreign->AppendChild(under_foreign, &errors_);
  Element* host = NewElement("div");
  outer->AppendChild(host, &errors_);
  ShadowRoot* root = ShadowRoot::Create(host, kShadowRootOpen);
  Element* shadowed = NewElement("i");
  root->AppendChild(shadowed, &errors_);
  Element* lone = NewElement("p");
  struct Case {
    const char* what;
    const Node* node;
    const Element* expected;
  } cases[] = {
      {"the canvas itself", outer, outer},
      {"a child", inner, outer},
      {"a text two levels down", text, outer},
      {"under a canvas of another namespace", under_foreign, nullptr},
      {"the foreign canvas itself", foreign, nullptr},
      {"inside a shadow tree of a descendant", shadowed, nullptr},
      {"the shadow root", root, nullptr},
      {"the host", host, outer},
      {"a detached element", lone, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.node->NearestAncestorWithTag(), c.expected);
  }
  // Had an append failed, its node would sit in a tree of its own, and a row expecting null could
  // pass for the wrong reason.
  EXPECT_FALSE(errors_.HadError());
}

// Stands in for a node class in the allocation test, with the class name and Trace() of one.
// Trace() reads nothing because the test never constructs an object in the block it is given.
struct SizedProbe {
  static constexpr const char* kNodeClassName = "SizedProbe";
  void Trace(GcTracer*) const {}
};

// A block is the payload plus an 8-byte header, rounded up to a multiple of 8: 72 + 8 is 80
// already, 73 + 8 = 81 goes up to 88, and 8 + 8 gives 16.
TEST_F(NodeRecordTest, NodeObjectsRoundUpWithTheirHeader) {
  for (auto [size, block] : {std::pair{72u, 80u}, std::pair{73u, 88u}, std::pair{8u, 16u}}) {
    SCOPED_TRACE(size);
    void* object = AllocateNodeObject<SizedProbe>(size);
    EXPECT_EQ(runtime_base::GcObjectHeader::FromPayload(object)->Size(), block);
  }
}

TEST_F(NodeRecordTest, LayoutDataIsPrivateFromTheFirstLayoutNodeOnAndSurvivesExtraData) {
  Text* text = NewText("a");
  text->SetLayoutNode(nullptr);
  EXPECT_EQ(text->LayoutData(), EmptyNodeData());  // nothing stored, nothing allocated
  FakeLayoutNode box;
  text->SetLayoutNode(box.handle());
  NodeLayoutData* own = text->LayoutData();
  EXPECT_NE(own, EmptyNodeData());
  // Making the extra data must leave the private layout record at its address, or a pointer taken
  // before, such as `own`, would go stale.
  text->EnsureExtraData();
  EXPECT_EQ(text->LayoutData(), own);
  EXPECT_EQ(text->GetLayoutNode(), box.handle());
  // The box lives on this test's stack, so the text has to let go of it before the test ends. A
  // node collected with its layout node still set traps, as the death test below shows.
  text->SetLayoutNode(nullptr);
  EXPECT_EQ(text->LayoutData(), own);  // the private record stays, with no layout node
  EXPECT_EQ(text->GetLayoutNode(), nullptr);
}

// A reattach request detaches and marks the ancestors only for a connected node of an active
// document.
TEST_F(NodeRecordTest, AReattachRequestNeedsAConnectedNodeOfAnActiveDocument) {
  Element* root = document()->documentElement();
  // A document holds at most one element child, so an existing root is reused and a new one is
  // appended only when there is none.
  if (root == nullptr) {
    root = NewElement("html");
    document()->AppendChild(root, &errors_);
  }
  struct Case {
    const char* what;
    bool connected;
    int32_t lifecycle_state;
    bool reattach_pending;
    bool marks;
  };
  const Case cases[] = {
      {"connected, active", true, kLifecycleStyleClean, false, true},
      {"detached", false, kLifecycleStyleClean, false, false},
      {"connected, document only constructed", true, kLifecycleConstructed, false, false},
      {"reattach already pending", true, kLifecycleStyleClean, true, false},
  };
  // Each row puts this state back after its request, so that the appends of the next row run under
  // the document's own state.
  const int32_t state_before = document()->lifecycle_state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element* parent = NewElement("div");
    if (c.connected) root->AppendChild(parent, &errors_);
    Element* child = NewElement("span");
    parent->AppendChild(child, &errors_);
    // A node just inserted waits for its first attach; a style recalculation leaves it with no
    // change of its own pending.
    ASSERT_EQ(child->StyleChangeType(), kNodeReattachStyleChange);
    // In the pending row the child keeps the reattach mark from its insertion, and the request
    // then leaves the ancestors alone.
    if (!c.reattach_pending) child->ClearFlag(kNodeStyleChangeMask);
    // Appending the child has set this flag on the parent already. It is cleared so that the check
    // at the end sees just what the reattach request does.
    parent->ClearFlag(kNodeChildNeedsStyleRecalc);
    document()->SetLifecycleState(c.lifecycle_state);
    child->DetachAndMarkForReattach();
    document()->SetLifecycleState(state_before);
    EXPECT_EQ(parent->HasFlag(kNodeChildNeedsStyleRecalc), c.marks);
  }
}

// EnsureExtraData() chooses the record's class by the kind of node: an element gets
// ElementExtraData, a text the plain record. Code may downcast the record only after
// IsElementExtraData() has said yes.
TEST_F(NodeRecordTest, ElementsGetElementExtraDataOnce) {
  Element* element = NewElement("p");
  NodeExtraData* extra = element->EnsureExtraData();
  EXPECT_TRUE(extra->IsElementExtraData());
  EXPECT_EQ(static_cast<ElementExtraData*>(extra)->first_value(), 0x7FFFFFFF);
  EXPECT_EQ(element->EnsureExtraData(), extra);
  EXPECT_TRUE(element->HasFlag(kNodeHasExtraData));
  EXPECT_FALSE(NewText("t")->EnsureExtraData()->IsElementExtraData());
}

TEST_F(NodeRecordTest, TheLiveNodeCountFollowsConstructionAndCollection) {
  // Garbage left from earlier is collected first. Otherwise `before` would include it, and the
  // count after the second collection would come out lower.
  CollectGarbageNow();
  uint32_t before = LiveNodeCount();
  // The texts are neither kept nor put into a tree, so nothing reaches them when the collection
  // runs.
  for (int i = 0; i < 3; ++i) Text::Create(document(), Str("x"));
  EXPECT_EQ(LiveNodeCount(), before + 3);
  CollectGarbageNow();
  EXPECT_EQ(LiveNodeCount(), before);
}

// A node's list record is kept while it holds a list; a record left without one goes at the next
// collection, and asking again makes a fresh one.
TEST_F(NodeRecordTest, AnEmptyListRecordIsDroppedAtCollection) {
  Element* empty = NewElement("div");
  Element* listed = NewElement("div");
  document()->AppendChild(NewElement("html"), &errors_);
  document()->documentElement()->AppendChild(empty, &errors_);
  document()->documentElement()->AppendChild(listed, &errors_);
  // Both elements end up with a list record, but this one holds no list, while ChildNodes() puts
  // one into the other's. Both elements stay in the document, so it is the record that the
  // collection drops and not its owner.
  empty->EnsureExtraData()->EnsureNodeLists();
  NodeSequence* children = listed->ChildNodes();
  NodeListsRecord* kept = listed->ExtraData()->node_lists();
  ASSERT_NE(kept, nullptr);
  CollectGarbageNow();
  EXPECT_EQ(empty->ExtraData()->node_lists(), nullptr);
  EXPECT_EQ(listed->ExtraData()->node_lists(), kept);
  EXPECT_EQ(listed->ChildNodes(), children);
  EXPECT_NE(empty->EnsureExtraData()->EnsureNodeLists(), nullptr);
}

// A document type counts as a connected node while it is in the document, and is the document's
// doctype only then.
TEST_F(NodeRecordTest, ADoctypeInsertedIntoTheDocumentIsCountedAndRecorded) {
  DocumentType* doctype = document()->CreateDocumentType(Str("html"), Str(""), Str(""));
  const uint32_t before = document()->connected_node_count();
  document()->AppendChild(doctype, &errors_);
  EXPECT_TRUE(doctype->IsConnected());
  EXPECT_EQ(document()->connected_node_count(), before + 1);
  EXPECT_EQ(document()->doctype(), doctype);
  document()->RemoveChild(doctype, &errors_);
  EXPECT_FALSE(doctype->IsConnected());
  EXPECT_EQ(document()->connected_node_count(), before);
  EXPECT_EQ(document()->doctype(), nullptr);
  // A clone keeps the three texts and the document.
  auto* clone = static_cast<DocumentType*>(doctype->Clone(false));
  EXPECT_EQ(clone->document(), document());
  EXPECT_FALSE(clone->IsConnected());
}

using NodeRecordDeathTest = DomTest;

// The statement runs in the death test's child process, so the trap does not end this one. The
// text is in no tree, so the collection finds it dead with its layout node still set. The box is
// static, which keeps its handle valid until then.
TEST_F(NodeRecordDeathTest, ANodeDyingWithItsLayoutNodeTraps) {
  EXPECT_DEATH(
      {
        static FakeLayoutNode box;
        Text::Create(document(), Str("boxed"))->SetLayoutNode(box.handle());
        CollectGarbageNow();
      },
      "still has a layout node");
}

}  // namespace
}  // namespace engine
