// Preferred widths of hand-made blocks: a table cell's become whole pixels, rounded up, and a
// cell's own fixed width is at most how wide it wants to be rather than what it is.

#include <gtest/gtest.h>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {
namespace {

using runtime_base::Length;

// A block that answers as a table cell. Tables are laid out elsewhere; the preferred widths of
// their cells are the block's own.
class CellBox final : public BlockFlowBox {
 public:
  CellBox() : BlockFlowBox(nullptr) {}
  bool IsOfKind(int32_t kind) const override {
    return kind == kLayoutKindTableCell || BlockFlowBox::IsOfKind(kind);
  }
};

template <typename Box>
Box* Styled(Box* box, Length width) {
  ComputedStyle* style = CreateInitialStyle();
  SetDisplayKind(style, kDisplayBlock);
  style->MutableSize()->width = width;
  box->SetStyle(style);
  ComputedStyle::Release(style);
  return box;
}

TEST(PreferredWidthsTest, TableCellWidthsRoundUpToWholePixels) {
  struct Case {
    float width;
    float max;
  } cases[] = {{10.3f, 11}, {10.0f, 10}, {0.02f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CellBox* cell = Styled(new CellBox(), Length::Fixed(c.width));
    // The cell's width is what it wants at most; with nothing in it its narrowest is 0.
    EXPECT_EQ(cell->MaxPreferredLogicalWidth().ToFloat(), c.max);
    EXPECT_EQ(cell->MinPreferredLogicalWidth().ToFloat(), 0);
    LayoutNode::Destroy(cell);
  }
  // A block that is not a cell keeps its fraction and takes its fixed width as both.
  BlockFlowBox* block = Styled(new BlockFlowBox(nullptr), Length::Fixed(10.3f));
  EXPECT_EQ(block->MaxPreferredLogicalWidth(), SubpixelLength::FromFloat(10.3f));
  EXPECT_EQ(block->MinPreferredLogicalWidth(), SubpixelLength::FromFloat(10.3f));
  LayoutNode::Destroy(block);
}

}  // namespace
}  // namespace engine
