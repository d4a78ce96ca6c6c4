// The position steppers over laid-out pages: the places they visit in order, through grapheme
// clusters, past atomic nodes, never inside form controls, and out of shadow trees only in the
// flat tree; the last caret offsets and user-select-all roots; and the selection ends moved
// into a tree scope.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/position_stepper.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/selection/selection_scope_adjustment.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class PositionStepperTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static std::string Utf8(const RefString& text) {
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) {
      char16_t c = text[i];
      out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
  }
  static std::string NameOf(Node* node) {
    if (node->IsTextNode()) return "'" + Utf8(node->nodeValue()) + "'";
    if (node->IsElementNode()) {
      Element* element = static_cast<Element*>(node);
      RefString name;
      MakeRefString(&name, "id");
      RefString id = element->GetAttributeByName(name);
      if (!id.IsEmpty()) return Utf8(id);
    }
    return Utf8(node->nodeName());
  }
  template <typename P>
  static std::string Describe(const P& p) {
    if (p.IsNull()) return "null";
    std::ostringstream out;
    out << NameOf(p.AnchorNode());
    switch (p.Kind()) {
      case AnchorKind::Offset:
        out << "@" << p.StoredOffset();
        break;
      case AnchorKind::Before:
        out << ":before";
        break;
      case AnchorKind::After:
        out << ":after";
        break;
      case AnchorKind::BeforeChildren:
        out << ":start";
        break;
      case AnchorKind::AfterChildren:
        out << ":end";
        break;
    }
    return out.str();
  }
  // The distinct places a stepper visits from its start until it leaves `limit` or the tree.
  template <typename Stepper>
  static std::string Walk(Stepper stepper, bool forward, const Node* limit, int32_t max = 40) {
    std::string out = Describe(stepper.ComputePosition());
    for (int32_t i = 0; i < max; ++i) {
      forward ? stepper.Increment() : stepper.Decrement();
      if (stepper.anchor_node() == nullptr) return out + " |end";
      if (limit != nullptr && stepper.anchor_node() == limit->parentNode()) return out;
      std::string next = Describe(stepper.ComputePosition());
      if (out.size() < next.size() || out.substr(out.size() - next.size()) != next) {
        out += " " + next;
      }
    }
    return out;
  }
};

// Forward over "a<img>b" in editable content: after a, before and after the image, through b.
TEST_F(PositionStepperTest, StepsOverTextAndAnAtomicImage) {
  ShowTextPage("<div id=d contenteditable>a<img id=i style='width:5px;height:5px'>b</div>");
  Element* div = ById("d");
  EXPECT_EQ(Walk(PositionCursor::Construct(div, 0), true, div),
            "d@0 'a'@0 'a'@1 d@1 i:before i:after d@2 'b'@0 'b'@1 d:end");
  EXPECT_EQ(Walk(PositionCursor::Construct(div, 3), false, div),
            "d:end 'b'@1 'b'@0 d@2 i:after i:before d@1 'a'@1 'a'@0 d@0");
}

// A text steps by grapheme clusters both ways: a surrogate pair and a flag are one step each.
TEST_F(PositionStepperTest, StepsWholeGraphemeClusters) {
  ShowTextPage("<div id=d>x</div>");
  Run("d.firstChild.data = 'a\\u{1F600}\\u{1F1FA}\\u{1F1F8}b'");
  Relayout();
  Node* text = ById("d")->firstChild();
  std::vector<int32_t> forward;
  PositionCursor stepper = PositionCursor::Construct(text, 0);
  for (stepper.Increment(); stepper.anchor_node() == text; stepper.Increment()) {
    forward.push_back(stepper.offset_in_anchor());
  }
  EXPECT_EQ(forward, (std::vector<int32_t>{1, 3, 7, 8}));
  std::vector<int32_t> backward;
  stepper = PositionCursor::Construct(text, 8);
  for (stepper.Decrement(); stepper.anchor_node() == text; stepper.Decrement()) {
    backward.push_back(stepper.offset_in_anchor());
  }
  EXPECT_EQ(backward, (std::vector<int32_t>{7, 3, 1, 0}));
  // Offsets outside the text (stale positions) step by code units without reading past it.
  stepper = PositionCursor::Construct(text, -2);
  stepper.Increment();
  EXPECT_EQ(stepper.offset_in_anchor(), -1);
  stepper = PositionCursor::Construct(text, 20);
  stepper.Decrement();
  EXPECT_EQ(stepper.offset_in_anchor(), 19);
}

// The contents of a textarea, input or select are never visited; the control is a leaf.
TEST_F(PositionStepperTest, NeverEntersFormControls) {
  ShowTextPage("<div id=d>a<textarea id=t>inside</textarea><select id=s><option>o</select>b</div>");
  Element* div = ById("d");
  for (bool forward : {true, false}) {
    PositionCursor stepper = PositionCursor::Construct(div, forward ? 0 : 4);
    for (int32_t i = 0; i < 40 && stepper.anchor_node() != nullptr; ++i) {
      Node* anchor = stepper.anchor_node();
      EXPECT_FALSE(ById("t")->Contains(anchor) && anchor != ById("t")) << i;
      EXPECT_FALSE(ById("s")->Contains(anchor) && anchor != ById("s")) << i;
      forward ? stepper.Increment() : stepper.Decrement();
    }
  }
  EXPECT_EQ(Walk(PositionCursor::Construct(div, 1), true, div),
            "d@1 t:before t:after d@2 s:before s:after d@3 'b'@0 'b'@1 d:end");
  // Built inside a control, the walk stops at its edge.
  PositionCursor inside = PositionCursor::Construct(ById("t")->firstChild(), 6);
  inside.Increment();
  EXPECT_EQ(inside.anchor_node(), nullptr);
}

// From inside a shadow tree the node-tree walk ends at the shadow root; the flat one goes on to
// the host and beyond, and it walks slotted children where the slot shows them.
TEST_F(PositionStepperTest, OnlyTheFlatWalkLeavesAShadowTree) {
  ShowTextPage("<div id=host><b id=light>L</b></div><p id=after>y</p>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<i id=in>s</i><slot></slot>'");
  Relayout();
  Element* host = ById("host");
  Node* inner = host->OpenOrClosedShadowRoot()->firstChild();
  Node* inner_text = inner->firstChild();
  PositionCursor node_tree = PositionCursor::Construct(inner_text, 1);
  bool left_tree = false;
  for (int32_t i = 0; i < 20 && node_tree.anchor_node() != nullptr; ++i) {
    node_tree.Increment();
    if (node_tree.anchor_node() != nullptr && !node_tree.anchor_node()->IsInShadowTree()) {
      left_tree = true;
    }
  }
  EXPECT_FALSE(left_tree);
  EXPECT_EQ(Walk(FlatTreePositionCursor::Construct(inner_text, 1), true, nullptr, 12),
            "'s'@1 in:end host@1 light@0 'L'@0 'L'@1 light:end host:end BODY@1 after@0 'y'@0 "
            "'y'@1 after:end");
  EXPECT_EQ(CaretMaxOffset(host), 2);
  EXPECT_EQ(LastOffsetForEditing(host), 1);
}

// The outermost of nested user-select-all elements; an undisplayed ancestor is passed over.
TEST_F(PositionStepperTest, UserSelectAllRoots) {
  ShowTextPage(
      "<div id=outer style='user-select:all'><span id=none style='display:contents'>"
      "<span id=inner style='user-select:all'>x</span></span></div><p id=p>y</p>");
  Node* text = ById("inner")->firstChild();
  EXPECT_EQ(UserSelectAllRootInNodeTree(text), ById("outer"));
  EXPECT_EQ(UserSelectAllRoot(text), ById("outer"));
  EXPECT_EQ(UserSelectAllRoot(ById("p")->firstChild()), nullptr);
  EXPECT_EQ(UserSelectAllRoot(nullptr), nullptr);
}

// Selection ends moved into another node's scope: through the host holding them, or to the
// scope root's edge when no host is in that scope.
TEST_F(PositionStepperTest, PositionsMovedIntoAScope) {
  ShowTextPage("<div id=host>light</div><p id=p>y</p>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<i>s</i>'");
  Element* host = ById("host");
  Node* inner_text = host->OpenOrClosedShadowRoot()->firstChild()->firstChild();
  Position inside = Position::Make(inner_text, 1);
  EXPECT_EQ(Describe(PositionAfterShadowHostInScope(inside, ById("p"))), "host:before");
  EXPECT_EQ(Describe(PositionAfterShadowHostInScope(inside, host->firstChild())), "host:after");
  EXPECT_EQ(Describe(PositionBeforeShadowHostInScope(inside, ById("p"))), "host:after");
  EXPECT_EQ(Describe(PositionBeforeShadowHostInScope(inside, host)), "host:before");
  Position outside = Position::Make(ById("p")->firstChild(), 0);
  EXPECT_EQ(Describe(PositionAfterShadowHostInScope(outside, inner_text)), "I:after");
  EXPECT_EQ(Describe(PositionBeforeShadowHostInScope(outside, inner_text)), "I:before");
}

// A selection from inside a text field to text after it is cut at the end of the field's contents;
// one from outside into it keeps its start out of the control; the node-tree step moves an end
// in a shadow tree to its host.
TEST_F(PositionStepperTest, SelectionEndsKeptOutOfControlsAndScopes) {
  ShowTextPage("<p id=before>x</p><input id=t value=inside><p id=after>y</p>");
  Element* control = ById("t");
  Node* inner = FlatTreeFirstChild(control);
  ASSERT_NE(inner, nullptr);
  Node* inner_text = inner;
  while (FlatTreeFirstChild(inner_text) != nullptr) inner_text = FlatTreeFirstChild(inner_text);
  ASSERT_TRUE(inner_text->IsTextNode());
  FlatPosition outside = FlatPosition::Make(ById("after")->firstChild(), 1);

  FlatDisplaySelectionEnds forward{FlatPosition::Make(inner_text, 2), outside, outside, true};
  KeepExtentOutOfOpaqueHosts(&forward);
  EXPECT_EQ(forward.end, FlatPosition(FlatTreeLastChild(control), AnchorKind::After));
  EXPECT_EQ(forward.extent, forward.end);
  EXPECT_EQ(forward.start, FlatPosition::Make(inner_text, 2));

  FlatPosition start = FlatPosition::Make(ById("before")->firstChild(), 0);
  FlatDisplaySelectionEnds backward{start, FlatPosition::Make(inner_text, 3), start, false};
  KeepExtentOutOfOpaqueHosts(&backward);
  EXPECT_EQ(backward.start, FlatPosition(FlatTreeFirstChild(control), AnchorKind::Before));

  FlatDisplaySelectionEnds same{FlatPosition::Make(inner_text, 1),
                                FlatPosition::Make(inner_text, 4), FlatPosition(), true};
  KeepExtentOutOfOpaqueHosts(&same);
  EXPECT_EQ(same.end, FlatPosition::Make(inner_text, 4));

  Run("after.attachShadow({mode: 'open'}).innerHTML = '<i>s</i>'");
  Node* shadow_text = ById("after")->OpenOrClosedShadowRoot()->firstChild()->firstChild();
  Position base = Position::Make(ById("before")->firstChild(), 0);
  DisplaySelectionEnds ends{base, Position::Make(shadow_text, 1), Position(), true};
  KeepExtentInBaseScope(&ends);
  EXPECT_EQ(ends.end, Position(ById("after"), AnchorKind::Before));
  EXPECT_EQ(ends.extent, ends.end);
}

}  // namespace
}  // namespace engine
