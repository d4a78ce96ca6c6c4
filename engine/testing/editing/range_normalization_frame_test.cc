// Ranges made from caret places on laid-out pages: a range between two display positions, and
// ranges whose ends move to the places editing acts on, kept in order when the moves cross.

#include <gtest/gtest.h>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class RangeNormalizationTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static DisplayPosition Shown(const Position& position) {
    return MakeDisplayPosition(PositionWithAffinity{position, Affinity::kDownstream});
  }
};

TEST_F(RangeNormalizationTest, RangeFromDisplayPositionsIsParentAnchored) {
  ShowTextPage("<div id=d contenteditable>ab<img id=i style='width:5px;height:5px'>cd</div>");
  Element* div = ById("d");
  Element* image = ById("i");
  Node* ab = div->firstChild();
  PositionRange range =
      MakeRangeFromDisplayPositions(Shown(Position::Make(ab, 1)), Shown(Position::EndOfNode(div)));
  EXPECT_TRUE(Position::Equals(range.start, Position::Make(ab, 1)));
  // The end of the block is shown at the end of its last text, kept as an offset in it.
  EXPECT_EQ(range.end.AnchorNode(), div->lastChild());
  EXPECT_EQ(range.end.Kind(), AnchorKind::Offset);
  EXPECT_EQ(range.end.StoredOffset(), 2);
  (void)image;
  EXPECT_TRUE(MakeRangeFromDisplayPositions(DisplayPosition(), Shown(Position::Make(div, 0)))
                  .start.IsNull());
  EXPECT_TRUE(MakeRangeFromDisplayPositions(Shown(Position::Make(div, 0)), DisplayPosition())
                  .IsCollapsed());
}

// From the end of one paragraph's text to the start of the next, the ends may move past each
// other; the result always starts first. Ends inside text stay where they are.
TEST_F(RangeNormalizationTest, EndsComeOutInOrder) {
  ShowTextPage("<div contenteditable><p id=p>ab</p><p id=q>cd</p></div>");
  Node* ab = ById("p")->firstChild();
  Node* cd = ById("q")->firstChild();
  PositionRange range = NormalizeRange(PositionRange::Make(Position::Make(ab, 2), Position::Make(cd, 0)));
  EXPECT_LE(ComparePositions(range.start, range.end), 0);
  PositionRange inner = NormalizeRange(PositionRange::Make(Position::Make(ab, 1), Position::Make(cd, 1)));
  EXPECT_TRUE(inner.Equals(PositionRange::Make(Position::Make(ab, 1), Position::Make(cd, 1))));
}

TEST_F(RangeNormalizationTest, FlatRangeIsOrdered) {
  ShowTextPage("<div contenteditable><p id=p>ab</p><p id=q>cd</p></div>");
  Node* ab = ById("p")->firstChild();
  Node* cd = ById("q")->firstChild();
  FlatPositionRange range;
  range.start = FlatPosition::Make(ab, 2);
  range.end = FlatPosition::Make(cd, 0);
  FlatPositionRange result = NormalizeRange(range);
  EXPECT_LE(ComparePositionsInFlatTreeForm(result.start, result.end), 0);
  range.start = FlatPosition::Make(ab, 1);
  range.end = FlatPosition::Make(cd, 1);
  result = NormalizeRange(range);
  EXPECT_TRUE(FlatPosition::Equals(result.start, range.start));
  EXPECT_TRUE(FlatPosition::Equals(result.end, range.end));
}

}  // namespace
}  // namespace engine
