// Editing positions over laid-out pages: the anchor kinds and their container-and-offset forms,
// the order of positions across trees and shadow trees, and the flat-tree forms.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/positions/position_range.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class EditingPositionsTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Document* doc() { return frame_->document(); }
  Node* FirstChildOf(const std::string& id) { return ById(id)->firstChild(); }
  // "container@offset" of a position's container form ("null" for none).
  std::string Form(const Position& p) {
    Node* container = p.ContainerNode();
    if (container == nullptr) return "null";
    std::ostringstream out;
    out << NodeName(container) << "@" << p.OffsetInContainer();
    return out.str();
  }
  std::string NodeName(Node* node) {
    if (node->IsElementNode()) {
      RefString id = static_cast<Element*>(node)->GetAttributeByName(Str("id"));
      if (!id.IsEmpty()) return Utf8(id);
    }
    return Utf8(node->nodeName());
  }
  static RefString Str(const char* text) {
    RefString made;
    MakeRefString(&made, text);
    return made;
  }
  static std::string Utf8(const RefString& text) {
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
  }
};

// The constructor editing uses anchors atomic nodes before or after them; text keeps any offset
// and clamps it when read; an editable image is no longer atomic and keeps its offset.
TEST_F(EditingPositionsTest, FromNodeAndOffsetAnchorsAtomicNodesBesideThem) {
  ShowTextPage("<p id=p>ab<img id=img><br id=br></p><div id=e contenteditable><img id=ei></div>");
  Node* img = ById("img");
  struct Case {
    Node* node;
    int32_t offset;
    AnchorKind kind;
    int32_t stored;
    const char* form;
  } cases[] = {
      {img, 5, AnchorKind::After, 0, "p@2"},
      {img, 0, AnchorKind::Before, 0, "p@1"},
      {FirstChildOf("p"), 99, AnchorKind::Offset, 99, "#text@2"},
      {ById("p"), 2, AnchorKind::Offset, 2, "p@2"},
      {ById("p"), 7, AnchorKind::Offset, 7, "p@3"},
      {ById("ei"), 1, AnchorKind::After, 0, "e@1"},
      {nullptr, 4, AnchorKind::Offset, 4, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    Position p = Position::FromNodeAndOffset(c.node, c.offset);
    EXPECT_EQ(p.Kind(), c.kind);
    EXPECT_EQ(p.StoredOffset(), c.stored);
    EXPECT_EQ(Form(p), c.form);
  }
  // A line break is atomic: its last editing offset is 1.
  EXPECT_TRUE(Position::Make(ById("br"), 1).AtLastEditingPosition());
  EXPECT_FALSE(Position::Make(ById("br"), 0).AtLastEditingPosition());
  EXPECT_TRUE(Position(ById("br"), AnchorKind::After).AtLastEditingPosition());
  EXPECT_EQ(ById("br")->MaxEditingOffset(), 1);
  EXPECT_EQ(ById("p")->MaxEditingOffset(), 3);
}

// Equality reads the offset only for kind 0; a kind above 4 is treated as null.
TEST_F(EditingPositionsTest, EqualityAndInvalidKinds) {
  ShowTextPage("<p id=p>ab</p>");
  Node* p = ById("p");
  Node* text = p->firstChild();
  EXPECT_TRUE(Position::Equals(MakePositionWithKind(p, 0, AnchorKind::Before),
                               MakePositionWithKind(p, 7, AnchorKind::Before)));
  EXPECT_FALSE(Position::Equals(Position::Make(text, 1), Position::Make(text, 2)));
  EXPECT_TRUE(Position::Equals(Position(nullptr, AnchorKind::After), Position()));
  Position invalid = MakePositionWithKind(p, 3, static_cast<AnchorKind>(7));
  EXPECT_EQ(invalid.ContainerNode(), nullptr);
  EXPECT_EQ(invalid.OffsetInContainer(), 0);
  EXPECT_TRUE(invalid.ToParentAnchored().IsNull());
  EXPECT_EQ(invalid.NodeAfter(), nullptr);
  EXPECT_FALSE(invalid.AtLastEditingPosition());
}

// The place after a shadow root has no container: the host is not the root's parent.
TEST_F(EditingPositionsTest, AfterAShadowRootHasNoContainer) {
  ShowTextPage("<div id=host></div>");
  BindingErrorState errors;
  ShadowRoot* root =
      static_cast<Element*>(ById("host"))->AttachShadow(Str("open"), false, false, &errors);
  ASSERT_NE(root, nullptr);
  Position after(root, AnchorKind::After);
  EXPECT_EQ(after.ContainerNode(), nullptr);
  EXPECT_TRUE(after.ToParentAnchored().IsNull());
  EXPECT_EQ(Position::BeforeNodeInParent(root).ContainerNode(), nullptr);
}

// The form handed to ranges: a place before an ordinary element goes inside it, one before or
// after a table or an atomic node goes into the parent.
TEST_F(EditingPositionsTest, ParentAnchoredForms) {
  ShowTextPage(
      "<div id=d>x</div><table id=t><tr><td>c</td></tr></table>"
      "<div id=e contenteditable><span id=s contenteditable=false></span></div>");
  Node* body = doc()->Body();
  int32_t table_index = IndexOfNode(ById("t"));
  struct Case {
    Position position;
    Node* container;
    int32_t offset;
  } cases[] = {
      {MakePositionWithKind(ById("d"), 0, AnchorKind::Before), ById("d"), 0},
      {MakePositionWithKind(ById("t"), 0, AnchorKind::Before), body, table_index},
      {Position(ById("t"), AnchorKind::AfterChildren), body, table_index + 1},
      {Position::Make(ById("s"), 0), ById("e"), 0},
      {Position(ById("s"), AnchorKind::After), ById("e"), 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    Position anchored = cases[i].position.ToParentAnchored();
    EXPECT_EQ(anchored.AnchorNode(), cases[i].container);
    EXPECT_EQ(anchored.StoredOffset(), cases[i].offset);
    EXPECT_EQ(anchored.Kind(), AnchorKind::Offset);
  }
}

// Removing a node moves positions after it back by one, and positions inside it before it.
TEST_F(EditingPositionsTest, PositionsFollowNodeRemoval) {
  ShowTextPage("<div id=c><i>a</i><b id=b>b</b><i>c</i><i>d</i></div>");
  Node* c = ById("c");
  Node* b = ById("b");
  EXPECT_EQ(Form(UpdatePositionForNodeRemoval(Position::Make(c, 3), b)), "c@2");
  EXPECT_EQ(Form(UpdatePositionForNodeRemoval(Position::Make(c, 1), b)), "c@1");
  EXPECT_EQ(Form(UpdatePositionForNodeRemoval(Position::Make(b->firstChild(), 1), b)), "c@1");
  EXPECT_EQ(Form(UpdatePositionForNodeRemoval(Position(b->firstChild(), AnchorKind::After), b)),
            "c@2");
  EXPECT_TRUE(UpdatePositionForNodeRemoval(Position(), b).IsNull());
}

// Boundary points in order, within a tree and across trees that have none.
TEST_F(EditingPositionsTest, BoundaryPointOrder) {
  ShowTextPage("<p id=p><i>a</i><i>b</i>cdefg<i>h</i></p>");
  Node* p = ById("p");
  Node* text = p->ChildAt(2);
  struct Case {
    Node* a;
    int32_t offset_a;
    Node* b;
    int32_t offset_b;
    int32_t order;
  } cases[] = {
      {p, 2, text, 0, -1},
      {p, 3, text, 5, 1},
      {text, 5, p, 3, -1},
      {p, 1, p, 1, 0},
      {nullptr, 0, nullptr, 0, -1},
      {p, 0, nullptr, 0, 1},
      {p->ChildAt(0), 0, p->ChildAt(3), 0, -1},
      {p->ChildAt(3), 1, p->ChildAt(1)->firstChild(), 0, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    bool disconnected = true;
    EXPECT_EQ(ComparePositionsInDomTree(cases[i].a, cases[i].offset_a, cases[i].b,
                                        cases[i].offset_b, &disconnected),
              cases[i].order);
    EXPECT_FALSE(disconnected);
  }
  // A node of another tree: no order, and the flag says so.
  BindingErrorState errors;
  Element* loose = doc()->CreateElement(Str("div"), &errors);
  ASSERT_NE(loose, nullptr);
  bool disconnected = false;
  EXPECT_EQ(ComparePositionsInDomTree(p, 0, loose, 0, &disconnected), 0);
  EXPECT_TRUE(disconnected);
  EXPECT_EQ(ComparePositionsInDomTree(loose, 0, p, 0), 0);
  // A place before a node and the same place as an offset compare equal, yet are not Equals.
  Position before(text, AnchorKind::Before);
  Position offset = Position::Make(p, 2);
  EXPECT_EQ(ComparePositions(before, offset), 0);
  EXPECT_FALSE(Position::Equals(before, offset));
  EXPECT_EQ(ComparePositions(Position(text, AnchorKind::After), Position::Make(p, 3)), 0);
}

// Positions in a shadow tree order through its host; one in the tree and (host, 0) differ only
// by the bias, which puts the one whose container was lifted first.
TEST_F(EditingPositionsTest, ShadowTreePositionsOrderThroughTheirHost) {
  ShowTextPage("<div id=before>x</div><div id=host>light</div><div id=after>y</div>");
  Element* host = ById("host");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<span>in</span>'");
  ShadowRoot* root = host->OpenOrClosedShadowRoot();
  ASSERT_NE(root, nullptr);
  Position inside = Position::Make(root->firstChild()->firstChild(), 1);
  EXPECT_EQ(ComparePositions(Position::Make(ById("before"), 0), inside), -1);
  EXPECT_EQ(ComparePositions(inside, Position::Make(ById("after"), 0)), -1);
  EXPECT_EQ(ComparePositions(inside, Position::Make(host, 0)), -1);
  EXPECT_EQ(ComparePositions(Position::Make(host, 0), inside), 1);
  EXPECT_EQ(ComparePositions(inside, Position::Make(host, 1)), -1);
  EXPECT_EQ(inside.CompareTo(inside), 0);
  EXPECT_EQ(CommonAncestorScopeOfPositions(inside, Position::Make(host, 0)), doc()->scope());
  EXPECT_EQ(CommonAncestorScopeOfPositions(inside, Position()), nullptr);
}

// A node lies wholly inside a range when the places before and after it do.
TEST_F(EditingPositionsTest, RangeContainsNode) {
  ShowTextPage("<p id=p>a<b id=b>b</b>c</p>");
  Node* p = ById("p");
  Node* b = ById("b");
  EXPECT_TRUE(RangeContainsNode(PositionRange::Make(Position::Make(p, 1), Position::Make(p, 2)), b));
  EXPECT_FALSE(RangeContainsNode(PositionRange::Make(Position::Make(p, 1), Position::Make(p, 1)), b));
  EXPECT_TRUE(RangeContainsNode(PositionRange::Make(Position::Make(p, 0), Position::Make(p, 3)), b));
  EXPECT_FALSE(RangeContainsNode(
      PositionRange::Make(Position::Make(b->firstChild(), 0), Position::Make(p, 3)), b));
  EXPECT_FALSE(RangeContainsNode(PositionRange(), b));
}

// Position ranges and their live ranges.
TEST_F(EditingPositionsTest, PositionRanges) {
  ShowTextPage("<p id=p>ab<img id=img>cd</p>");
  Node* p = ById("p");
  EXPECT_TRUE(PositionRange().IsCollapsed());
  PositionRange range = PositionRange::Make(Position(ById("img"), AnchorKind::Before),
                                            Position::Make(p->lastChild(), 1));
  EXPECT_FALSE(range.IsCollapsed());
  EXPECT_EQ(range.CommonAncestorContainer(), p);
  EXPECT_EQ(range.GetDocument(), doc());
  auto [first, past_last] = range.NodeBounds();
  EXPECT_EQ(first, ById("img"));
  EXPECT_EQ(past_last, nullptr);
  Range* live = range.ToRange();
  ASSERT_NE(live, nullptr);
  PositionRange back = PositionRange::FromRange(live);
  EXPECT_EQ(Form(back.start), "p@1");
  EXPECT_EQ(Form(back.end), "#text@1");
  EXPECT_TRUE(PositionRange::FromRange(nullptr).IsCollapsed());
}

// Flat-tree forms: a slotted child is found where its slot shows it; a child no slot takes has
// no flat place; a shadow root anchor becomes its host.
TEST_F(EditingPositionsTest, FlatTreeConversions) {
  ShowTextPage(
      "<div id=host><b id=slotted slot=s>b</b><i id=unslotted>i</i></div><p id=empty></p>");
  Element* host = ById("host");
  Run("host.attachShadow({mode: 'open'}).innerHTML = 'x<span id=wrap><slot name=s></slot></span>'");
  ShadowRoot* root = host->OpenOrClosedShadowRoot();
  ASSERT_NE(root, nullptr);
  Relayout();
  Node* wrap = root->lastChild();
  FlatPosition at_slotted = ToFlatPosition(Position::Make(host, 0));
  EXPECT_EQ(at_slotted.AnchorNode(), wrap);
  EXPECT_EQ(at_slotted.StoredOffset(), 0);
  EXPECT_EQ(at_slotted.Kind(), AnchorKind::Offset);
  FlatPosition at_unslotted = ToFlatPosition(Position::Make(host, 1));
  EXPECT_EQ(at_unslotted.AnchorNode(), host);
  EXPECT_EQ(at_unslotted.Kind(), AnchorKind::AfterChildren);
  FlatPosition from_root = ToFlatPosition(Position(root, AnchorKind::BeforeChildren));
  EXPECT_EQ(from_root.AnchorNode(), host);
  EXPECT_EQ(from_root.Kind(), AnchorKind::BeforeChildren);
  // Back: the host's flat children are the shadow root's children.
  Position second = DomTreePositionOf(FlatPosition::Make(host, 1));
  EXPECT_EQ(second.AnchorNode(), root);
  EXPECT_EQ(second.StoredOffset(), 1);
  EXPECT_EQ(DomTreePositionOf(FlatPosition::Make(host, 5)).Kind(), AnchorKind::AfterChildren);
  EXPECT_EQ(DomTreePositionOf(FlatPosition::Make(ById("empty"), 0)).Kind(),
            AnchorKind::BeforeChildren);
  EXPECT_EQ(DomTreePositionOf(FlatPosition::Make(ById("slotted"), 0)).AnchorNode(),
            ById("slotted"));
  EXPECT_EQ(FlatPosition::Make(host, 9).OffsetInContainer(), 2);
  EXPECT_EQ(FlatPosition(ById("slotted"), AnchorKind::Before).ContainerNode(), wrap);
  // The flat order puts the slotted child inside the wrapper after the shadow text.
  EXPECT_EQ(ComparePositionsInFlatTreeForm(FlatPosition::Make(root->firstChild(), 1),
                                           FlatPosition::Make(ById("slotted"), 0)),
            -1);
  EXPECT_EQ(FlatPosition::Make(host, 2).RangeLastNode(), ById("slotted")->firstChild());
}

}  // namespace
}  // namespace engine
