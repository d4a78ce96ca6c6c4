// One-unit steps between positions on laid-out pages: code units, backspace units and grapheme
// clusters in text, node edges around atomic nodes and elements, and the flat-tree step.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class PositionSteppingTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  // A text node whose data is set by script (so that escapes give any code units).
  Node* TextWithData(const std::string& id, const std::string& data) {
    Run(id + ".firstChild.data = '" + data + "'");
    Relayout();
    return ById(id)->firstChild();
  }
};

// Backward steps in text by each move type: a flag is four code units, a lone trail surrogate at
// the start one, a combining sequence one cluster.
TEST_F(PositionSteppingTest, BackwardStepsInText) {
  ShowTextPage("<div id=d contenteditable>x</div>");
  struct Case {
    const char* data;
    int32_t from;
    PositionMoveType move;
    int32_t expected;
  } cases[] = {
      {"a\\u{1F1FA}\\u{1F1F8}", 5, PositionMoveType::kGraphemeCluster, 1},
      {"a\\u{1F1FA}\\u{1F1F8}", 5, PositionMoveType::kBackspace, 1},
      {"a\\u{1F1FA}\\u{1F1F8}", 5, PositionMoveType::kCodeUnit, 4},
      {"\\uDC00b", 1, PositionMoveType::kBackspace, 0},
      {"ae\\u0301", 3, PositionMoveType::kGraphemeCluster, 1},
      {"a\\r\\nb", 3, PositionMoveType::kBackspace, 1},
      {"abc", 2, PositionMoveType::kGraphemeCluster, 1},
  };
  for (const Case& c : cases) {
    Node* text = TextWithData("d", c.data);
    Position before = PositionBefore(Position::Make(text, c.from), c.move);
    EXPECT_EQ(before.AnchorNode(), text) << c.data;
    EXPECT_EQ(before.StoredOffset(), c.expected) << c.data << " from " << c.from;
  }
}

// At a node's start the step goes to its parent; around an image it goes to its edges; from
// after an element into it, to its end.
TEST_F(PositionSteppingTest, BackwardStepsAcrossNodes) {
  ShowTextPage("<div id=d contenteditable><b id=b>ab</b><img id=i style='width:5px'>c</div>");
  Element* div = ById("d");
  Node* text = ById("b")->firstChild();
  Node* image = ById("i");
  EXPECT_EQ(PositionBefore(Position::Make(text, 0), PositionMoveType::kGraphemeCluster),
            Position::Make(ById("b"), 0));
  EXPECT_EQ(PositionBefore(Position(image, AnchorKind::After), PositionMoveType::kCodeUnit),
            Position(image, AnchorKind::Before));
  EXPECT_EQ(PositionBefore(Position::Make(div, 1), PositionMoveType::kCodeUnit),
            Position(ById("b"), AnchorKind::AfterChildren));
  EXPECT_EQ(PositionBefore(Position::Make(div, 2), PositionMoveType::kCodeUnit),
            Position(image, AnchorKind::After));
  // The document has no parent: the step stays.
  Position top = Position::Make(frame_->document(), 0);
  EXPECT_EQ(PositionBefore(top, PositionMoveType::kCodeUnit), top);
  EXPECT_TRUE(PositionBefore(Position(), PositionMoveType::kCodeUnit).IsNull());
}

// Forward steps: a cluster at a time, the last code unit without the machine, into children and
// out to the parent.
TEST_F(PositionSteppingTest, ForwardSteps) {
  ShowTextPage("<div id=d contenteditable><b id=b>x</b><img id=i style='width:5px'></div>");
  Node* text = TextWithData("b", "a\\u{1F600}b");
  EXPECT_EQ(PositionAfter(Position::Make(text, 1)), Position::Make(text, 3));
  EXPECT_EQ(PositionAfter(Position::Make(text, 3)), Position::Make(text, 4));
  EXPECT_EQ(PositionAfter(Position::Make(text, 4)), Position::Make(ById("b"), 1));
  EXPECT_EQ(PositionAfter(Position::Make(ById("d"), 0)),
            Position(ById("b"), AnchorKind::BeforeChildren));
  EXPECT_EQ(PositionAfter(Position(ById("b"), AnchorKind::BeforeChildren)),
            Position::Make(text, 0));
  EXPECT_EQ(PositionAfter(Position::Make(ById("d"), 1)), Position(ById("i"), AnchorKind::Before));
  EXPECT_EQ(PositionAfter(Position(ById("i"), AnchorKind::Before)),
            Position(ById("i"), AnchorKind::After));
  EXPECT_EQ(DistanceToLeftGraphemeBoundary(Position::Make(text, 2)), 1);
  EXPECT_EQ(DistanceToRightGraphemeBoundary(Position::Make(text, 2)), 1);
  EXPECT_EQ(DistanceToLeftGraphemeBoundary(Position::Make(text, 3)), 0);
}

// The flat-tree step climbs from a shadow tree's first place to the host.
TEST_F(PositionSteppingTest, FlatStepLeavesAShadowTree) {
  ShowTextPage("<div id=host>light</div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<i>s</i>'");
  Relayout();
  Element* host = ById("host");
  Node* italic = host->OpenOrClosedShadowRoot()->firstChild();
  FlatPosition step = FlatPositionBefore(FlatPosition::Make(italic, 0));
  EXPECT_EQ(step.AnchorNode(), host);
  EXPECT_EQ(step.StoredOffset(), 0);
  EXPECT_EQ(FlatPositionBefore(FlatPosition::Make(host, 1)), FlatPosition::LastInNode(italic));
  EXPECT_EQ(PositionBefore(Position::Make(italic, 0), PositionMoveType::kCodeUnit),
            Position::Make(host->OpenOrClosedShadowRoot(), 0));
}

}  // namespace
}  // namespace engine
