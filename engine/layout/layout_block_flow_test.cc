// Block boxes and their child lists, on hand-made trees: the anonymous blocks that keep inline
// and block children apart, splitting and dissolving them, and what a fresh box holds.

#include "engine/layout/layout_block_flow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/inline_layout_box.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/layout/text_layout_node.h"

namespace engine {
namespace {

class BlockFlowBoxTest : public testing::Test {
 protected:
  void SetUp() override { root_ = Block(kDisplayBlock); }
  void TearDown() override { LayoutNode::Destroy(root_); }

  template <typename Box>
  static Box* Styled(Box* box, uint32_t display, uint32_t float_kind = 0) {
    ComputedStyle* style = CreateInitialStyle();
    SetDisplayKind(style, display);
    style->SetBits(2, 15, 2, float_kind);
    box->SetStyle(style);
    ComputedStyle::Release(style);
    return box;
  }
  static BlockFlowBox* Block(uint32_t display = kDisplayBlock) {
    return Styled(new BlockFlowBox(nullptr), display);
  }
  static TextLayoutNode* Text(const char16_t* text) {
    return Styled(new TextLayoutNode(nullptr, text), kDisplayInline);
  }
  static BlockFlowBox* Float() { return Styled(new BlockFlowBox(nullptr), kDisplayBlock, 1); }
  std::string Dump() const { return DumpLayoutTree(*root_); }

  BlockFlowBox* root_ = nullptr;
};

TEST_F(BlockFlowBoxTest, AFreshBlockLaysOutLinesAndHoldsNoComputedSizes) {
  const runtime_base::LayoutBoxGeometry& geometry = root_->geometry();
  EXPECT_TRUE(root_->ChildrenInline());
  EXPECT_TRUE(root_->IsBox());
  EXPECT_EQ(root_->extra_data(), nullptr);
  EXPECT_EQ(root_->rare_data(), nullptr);
  for (SubpixelLength size :
       {geometry.intrinsic_content_logical_height, geometry.min_preferred_logical_width,
        geometry.max_preferred_logical_width}) {
    EXPECT_EQ(size.Raw(), -64);
  }
  // Setters store extra data only for a value other than the default.
  root_->SetChildPaginationStrut(SubpixelLength::FromInt(-5));
  root_->SetBeforeMarginValues(SubpixelLength(), SubpixelLength());
  EXPECT_EQ(root_->extra_data(), nullptr);
  root_->SetBeforeMarginValues(SubpixelLength::FromInt(30), SubpixelLength::FromInt(10));
  ASSERT_NE(root_->extra_data(), nullptr);
  EXPECT_EQ(root_->CollapsedMarginBefore(), SubpixelLength::FromInt(20));
  // A self-collapsing answer waits for layout.
  root_->SetSelfCollapsing(true);
  EXPECT_FALSE(root_->IsSelfCollapsing());
  root_->ClearNeedsLayout();
  EXPECT_TRUE(root_->IsSelfCollapsing());
}

// The defaults come from the box's margins with saturating arithmetic: the most negative margin
// is the largest negative part, and the collapsed margin saturates instead of wrapping.
TEST_F(BlockFlowBoxTest, MarginDefaultsSaturateAtTheExtremes) {
  struct Case {
    SubpixelLength before;
    SubpixelLength positive;
    SubpixelLength negative;
    SubpixelLength collapsed;
  } cases[] = {
      {SubpixelLength::Min(), SubpixelLength(), SubpixelLength::Max(), -SubpixelLength::Max()},
      {SubpixelLength::Max(), SubpixelLength::Max(), SubpixelLength(), SubpixelLength::Max()},
      {SubpixelLength::FromInt(-7), SubpixelLength(), SubpixelLength::FromInt(7),
       SubpixelLength::FromInt(-7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.Raw());
    root_->geometry().margins.top = c.before;
    EXPECT_EQ(root_->PositiveBeforeMargin(), c.positive);
    EXPECT_EQ(root_->NegativeBeforeMargin(), c.negative);
    EXPECT_EQ(root_->CollapsedMarginBefore(), c.collapsed);
    // The defaults stored again make no record.
    root_->SetBeforeMarginValues(c.positive, c.negative);
    EXPECT_EQ(root_->extra_data(), nullptr);
  }
}

TEST_F(BlockFlowBoxTest, InlinesBesideBlocksGoIntoAnonymousBlocks) {
  root_->AddChild(Text(u"a"));
  EXPECT_TRUE(root_->ChildrenInline());
  root_->AddChild(Block());  // the first block child wraps the inline before it
  EXPECT_FALSE(root_->ChildrenInline());
  root_->AddChild(Text(u"b"));
  root_->AddChild(Text(u"c"));  // reuses the anonymous block just made
  root_->AddChild(Float());     // so does a float after it
  EXPECT_EQ(Dump(),
            "BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox anonymous rect=0,0 0x0\n"
            "    TextLayoutNode \"a\"\n"
            "  BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox anonymous rect=0,0 0x0\n"
            "    TextLayoutNode \"b\"\n"
            "    TextLayoutNode \"c\"\n"
            "    BlockFlowBox rect=0,0 0x0\n");
  // A float after a block that is not anonymous stays a direct child.
  BlockFlowBox* second = Block();
  root_->AddChild(second);
  root_->AddChild(Float());
  EXPECT_EQ(root_->LastChild()->PreviousSibling(), second);
  EXPECT_TRUE(root_->LastChild()->IsFloating());
  EXPECT_TRUE(root_->FirstChild()->IsAnonymousBlock());
  EXPECT_EQ(root_->FirstChild()->style()->Bits(0, 26, 5), kDisplayBlock);
}

// When the first block child comes, each run of inline content goes into an anonymous block with
// the floats among it; floats with no inline content in their run stay children of the block.
TEST_F(BlockFlowBoxTest, FloatsWithoutInlineContentStayBesideTheFirstBlockChild) {
  struct Case {
    const char* children;  // 'F' a float, a letter a text; '|' where the block child goes
    const char* dump;      // the root's children, one letter each: 'B' the block, '[...]' a wrapper
  } cases[] = {
      {"F|", "FB"},
      {"FF|", "FFB"},
      {"|F", "BF"},
      {"Fa|", "[Fa]B"},
      {"aF|", "[aF]B"},
      {"FaF|", "[FaF]B"},
      // The insertion point ends a run: the floats before it are a run of their own.
      {"F|a", "FB[a]"},
      {"a|F", "[a]BF"},
      {"aF|F", "[aF]BF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    BlockFlowBox* root = Block();
    LayoutNode* before = nullptr;
    bool insert_here = false;
    for (const char* p = c.children; *p != 0; ++p) {
      if (*p == '|') {
        insert_here = true;
        continue;
      }
      LayoutNode* child = *p == 'F' ? static_cast<LayoutNode*>(Float())
                                    : static_cast<LayoutNode*>(Text(std::u16string(1, *p).c_str()));
      root->AddChild(child);
      if (insert_here && before == nullptr) before = child;
    }
    root->AddChild(Block(), before);
    std::string dump;
    auto letter = [](const LayoutNode* n) {
      if (n->IsTextNode()) return 'a';
      return n->IsFloating() ? 'F' : 'B';
    };
    for (const LayoutNode* n = root->FirstChild(); n != nullptr; n = n->NextSibling()) {
      if (!n->IsAnonymousBlock()) {
        dump += letter(n);
        continue;
      }
      dump += '[';
      for (const LayoutNode* m = n->FirstChild(); m != nullptr; m = m->NextSibling()) {
        dump += letter(m);
      }
      dump += ']';
    }
    EXPECT_EQ(dump, c.dump);
    EXPECT_FALSE(root->ChildrenInline());
    LayoutNode::Destroy(root);
  }
}

TEST_F(BlockFlowBoxTest, BlocksInsertedInsideAnAnonymousBlockSplitIt) {
  root_->AddChild(Block());
  TextLayoutNode* a = Text(u"a");
  TextLayoutNode* b = Text(u"b");
  root_->AddChild(a);
  root_->AddChild(b);
  LayoutNode* wrapper = a->Parent();
  // Before the first child of the wrapper: the block goes before the wrapper.
  BlockFlowBox* first = Block();
  root_->AddChild(first, a);
  EXPECT_EQ(first->NextSibling(), wrapper);
  // Before a later child: the wrapper splits and the block goes between the halves.
  BlockFlowBox* middle = Block();
  root_->AddChild(middle, b);
  EXPECT_EQ(Dump(),
            "BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox anonymous rect=0,0 0x0\n"
            "    TextLayoutNode \"a\"\n"
            "  BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox anonymous rect=0,0 0x0\n"
            "    TextLayoutNode \"b\"\n");
  EXPECT_TRUE(b->Parent()->ChildrenInline());
  // An inline inserted before a nested node joins that node's wrapper.
  TextLayoutNode* c = Text(u"c");
  root_->AddChild(c, b);
  EXPECT_EQ(c->Parent(), b->Parent());
  EXPECT_EQ(c->NextSibling(), b);
}

// The boxes moved into the second half of a split wrapper no longer sit in the wrapper their
// percentage heights were resolved against: they leave its set (and their record of it) until
// the next layout registers them again, however deep they sit; a box left before the split
// point keeps its registration.
TEST_F(BlockFlowBoxTest, SplittingAWrapperTakesTheMovedBoxesOutOfItsPercentHeightSet) {
  root_->AddChild(Block());
  BlockFlowBox* kept = Block(kDisplayInlineBlock);
  BlockFlowBox* moved = Block(kDisplayInlineBlock);
  BlockFlowBox* inner = Block();
  moved->AddChild(inner);
  TextLayoutNode* b = Text(u"b");
  root_->AddChild(kept);
  root_->AddChild(moved);
  root_->AddChild(b);
  auto* wrapper = static_cast<BlockContainerBox*>(kept->Parent());
  ASSERT_EQ(moved->Parent(), wrapper);
  wrapper->RegisterPercentHeightBox(kept);
  wrapper->RegisterPercentHeightBox(moved);
  wrapper->RegisterPercentHeightBox(inner);
  LayoutNode* before = root_->SplitAnonymousWrappersAt(moved);
  ASSERT_EQ(before->Parent(), root_);
  EXPECT_EQ(moved->Parent(), before);
  EXPECT_EQ(b->Parent(), before);
  EXPECT_EQ(kept->Parent(), wrapper);
  ASSERT_NE(wrapper->PercentHeightDescendants(), nullptr);
  EXPECT_EQ(wrapper->PercentHeightDescendants()->size(), 1u);
  EXPECT_EQ(kept->rare_data()->percent_height_container, wrapper);
  EXPECT_EQ(moved->rare_data()->percent_height_container, nullptr);
  EXPECT_EQ(inner->rare_data()->percent_height_container, nullptr);
  EXPECT_TRUE(root_->NeedsLayout());
}

TEST_F(BlockFlowBoxTest, DissolvingAWrapperMovesItsChildrenUp) {
  root_->AddChild(Block());
  TextLayoutNode* a = Text(u"a");
  root_->AddChild(a);
  BlockFlowBox* last = Block();
  root_->AddChild(last);
  LayoutNode* wrapper = a->Parent();
  root_->AddChild(Text(u"b"), nullptr);
  root_->DissolveAnonymousChild(wrapper);
  EXPECT_EQ(a->Parent(), root_);
  EXPECT_EQ(a->NextSibling(), last);
  EXPECT_TRUE(root_->NeedsLayout());
}

// Removing block children: the anonymous blocks on both sides of the gap merge, the last
// wrapper left alone gives its content back, and blocks with no wrapper beside them stay.
TEST_F(BlockFlowBoxTest, RemovingABlockMergesTheWrappersBesideIt) {
  TextLayoutNode* a = Text(u"a");
  TextLayoutNode* b = Text(u"b");
  BlockFlowBox* first = Block();
  BlockFlowBox* second = Block();
  BlockFlowBox* third = Block();
  root_->AddChild(a);
  root_->AddChild(first);
  root_->AddChild(b);
  root_->AddChild(second);
  root_->AddChild(Text(u"c"));
  root_->AddChild(third);
  root_->ClearNeedsLayout();
  LayoutNode::Destroy(root_->RemoveChild(first));
  EXPECT_EQ(a->Parent(), b->Parent());
  EXPECT_TRUE(a->Parent()->IsAnonymousBlock());
  EXPECT_TRUE(root_->NeedsLayout());
  // Between a wrapper and a block nothing merges.
  LayoutNode::Destroy(root_->RemoveChild(third));
  EXPECT_EQ(Dump(),
            "BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox anonymous rect=0,0 0x0\n"
            "    TextLayoutNode \"a\"\n"
            "    TextLayoutNode \"b\"\n"
            "  BlockFlowBox rect=0,0 0x0\n"
            "  BlockFlowBox anonymous rect=0,0 0x0\n"
            "    TextLayoutNode \"c\"\n");
  LayoutNode::Destroy(root_->RemoveChild(second));
  EXPECT_TRUE(root_->ChildrenInline());
  EXPECT_EQ(Dump(),
            "BlockFlowBox rect=0,0 0x0\n"
            "  TextLayoutNode \"a\"\n"
            "  TextLayoutNode \"b\"\n"
            "  TextLayoutNode \"c\"\n");
}

// Wrappers merged after a block between them goes take the floats the later one listed, moved
// into the earlier one's space; a float listed already is not listed twice.
TEST_F(BlockFlowBoxTest, MergedWrappersKeepTheFloatsTheyListed) {
  TextLayoutNode* a = Text(u"a");
  BlockFlowBox* first = Block();
  BlockFlowBox* floating = Float();
  root_->AddChild(a);
  root_->AddChild(first);
  root_->AddChild(Text(u"b"));
  root_->AddChild(floating);
  root_->AddChild(Block());  // keeps the merged wrapper from dissolving into the root
  auto* before = static_cast<BlockFlowBox*>(a->Parent());
  auto* after = static_cast<BlockFlowBox*>(floating->Parent());
  ASSERT_NE(before, after);
  ASSERT_TRUE(after->IsAnonymousBlock());
  after->geometry().frame_rect.location = {SubpixelLength(), SubpixelLength::FromInt(40)};
  FloatEntry entry;
  entry.box = floating;
  entry.rect = {{SubpixelLength::FromInt(5), SubpixelLength::FromInt(2)},
                {SubpixelLength::FromInt(10), SubpixelLength::FromInt(10)}};
  entry.descendant = true;
  entry.should_paint = true;
  after->CreateFloatSet().Add(entry);
  LayoutNode::Destroy(root_->RemoveChild(first));
  ASSERT_EQ(floating->Parent(), before);
  ASSERT_TRUE(before->ContainsFloat(floating));
  const FloatEntry& moved = before->floating_boxes().records().front();
  EXPECT_EQ(moved.rect.y(), SubpixelLength::FromInt(42));
  EXPECT_EQ(moved.rect.x(), SubpixelLength::FromInt(5));
  EXPECT_FALSE(moved.should_paint);
  EXPECT_EQ(before->floating_boxes().size(), 1u);
}

// Lines are laid out whole, so a change among the inline content marks the block (and, when
// asked, the containers above it); a block of block children has no lines to mark.
TEST_F(BlockFlowBoxTest, InvalidatingLinesAroundAChildMarksTheBlock) {
  BlockFlowBox* inner = Block();
  root_->AddChild(inner);
  TextLayoutNode* text = Text(u"a");
  inner->AddChild(text);
  struct Case {
    bool chain;
    bool inner_marked;
    bool root_marked;
  } cases[] = {{false, true, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chain);
    root_->ClearNeedsLayout();
    inner->ClearNeedsLayout();
    inner->InvalidateLinesAroundChild(*text, c.chain);
    EXPECT_EQ(inner->NeedsLayout(), c.inner_marked);
    EXPECT_EQ(root_->NeedsLayout(), c.root_marked);
  }
  root_->ClearNeedsLayout();
  inner->ClearNeedsLayout();
  root_->InvalidateLinesAroundChild(*inner, true);
  EXPECT_FALSE(root_->NeedsLayout());
}

TEST_F(BlockFlowBoxTest, RemovingTheLastInlineChildDropsTheLines) {
  TextLayoutNode* a = Text(u"a");
  TextLayoutNode* b = Text(u"b");
  root_->AddChild(a);
  root_->AddChild(b);
  root_->line_boxes()->mutable_lines().resize(1);
  root_->line_boxes()->mutable_lines()[0].text_boxes.resize(2);
  root_->line_boxes()->mutable_lines()[0].text_boxes[0].node = a;
  root_->line_boxes()->mutable_lines()[0].text_boxes[1].node = b;
  // One child left: its lines stay until the next layout replaces them.
  LayoutNode::Destroy(root_->RemoveChild(a));
  EXPECT_FALSE(root_->line_boxes()->empty());
  LayoutNode::Destroy(root_->RemoveChild(b));
  EXPECT_TRUE(root_->line_boxes()->empty());
  EXPECT_TRUE(root_->ChildrenInline());
}

TEST_F(BlockFlowBoxTest, MovingInlineChildrenDropsTheLinesThatShowedThem) {
  TextLayoutNode* a = Text(u"a");
  TextLayoutNode* b = Text(u"b");
  TextLayoutNode* c = Text(u"c");
  for (LayoutNode* text : {a, b, c}) root_->AddChild(text);
  // The lines of the last layout point at the children.
  root_->line_boxes()->mutable_lines().resize(1);
  root_->line_boxes()->mutable_lines()[0].text_boxes.resize(1);
  root_->line_boxes()->mutable_lines()[0].text_boxes[0].node = b;
  BlockFlowBox* target = Block();
  root_->AddChild(target);
  // Adding a block moved the texts into an anonymous block: move them from there, up to c.
  auto* wrapper = static_cast<BlockFlowBox*>(a->Parent());
  wrapper->line_boxes()->mutable_lines().resize(1);
  wrapper->MoveChildrenTo(target, a, c, nullptr);
  EXPECT_TRUE(wrapper->line_boxes()->empty());
  EXPECT_EQ(target->FirstChild(), a);
  EXPECT_EQ(target->LastChild(), b);
  EXPECT_EQ(wrapper->FirstChild(), c);
  EXPECT_TRUE(wrapper->NeedsLayout());
  EXPECT_TRUE(a->NeedsLayout());
}

TEST_F(BlockFlowBoxTest, SelectionGapsSpanTheRootBlocksContent) {
  ComputedStyle* style = CreateInitialStyle();
  style->MutableBox()->paddings[runtime_base::kLeftSide] = Length::Fixed(4);
  root_->SetStyle(style);
  ComputedStyle::Release(style);
  root_->geometry().frame_rect = runtime_base::SubpixelRect::FromInt(0, 0, 100, 50);
  BlockFlowBox* child = Block();
  root_->AddChild(child);
  child->geometry().frame_rect = runtime_base::SubpixelRect::FromInt(4, 20, 50, 10);
  // Without floats every line runs from the root's content start to its content end.
  for (const BlockFlowBox* block : {root_, child}) {
    EXPECT_EQ(block->SelectionGapLeftEdge(*root_, SubpixelLength::FromInt(3)),
              SubpixelLength::FromInt(4));
    EXPECT_EQ(block->SelectionGapRightEdge(*root_, SubpixelLength::FromInt(3)),
              SubpixelLength::FromInt(100));
  }
  // The child's own block is its own root.
  EXPECT_EQ(child->SelectionGapRightEdge(*child, SubpixelLength()), SubpixelLength::FromInt(50));
}

TEST_F(BlockFlowBoxTest, InlineBoxesHoldTheirChildrenAsTheyCome) {
  auto* span = Styled(new InlineLayoutBox(nullptr), kDisplayInline);
  root_->AddChild(span);
  span->AddChild(Text(u"x"));
  EXPECT_TRUE(root_->ChildrenInline());
  EXPECT_TRUE(span->IsInlineLevel());
  EXPECT_FALSE(span->IsBox());
  EXPECT_EQ(span->FirstChild()->Parent(), span);
}

TEST_F(BlockFlowBoxTest, KindTestsForWidthsTellInlineBlocksFromInlinesAndFlexItems) {
  auto* span = Styled(new InlineLayoutBox(nullptr), kDisplayInline);
  BlockFlowBox* inline_block = Block(kDisplayInlineBlock);
  BlockFlowBox* inline_table = Block(kDisplayInlineTable);
  BlockFlowBox* block = Block(kDisplayBlock);
  BlockFlowBox* floating = Float();
  root_->AddChild(span);
  root_->AddChild(inline_block);
  root_->AddChild(inline_table);
  root_->AddChild(block);
  root_->AddChild(floating);
  EXPECT_FALSE(span->IsInlineBlockOrTable());
  EXPECT_TRUE(inline_block->IsInlineBlockOrTable());
  EXPECT_TRUE(inline_table->IsInlineBlockOrTable());
  EXPECT_FALSE(block->IsInlineBlockOrTable());  // block-level
  EXPECT_FALSE(inline_block->IsAtomicInlineButNotBlock());
  EXPECT_FALSE(block->IsAtomicInlineButNotBlock());
  // Children of a block are never flex items, whatever their display.
  for (BoxLayoutNode* box :
       {static_cast<BoxLayoutNode*>(inline_block), static_cast<BoxLayoutNode*>(block),
        static_cast<BoxLayoutNode*>(floating)}) {
    EXPECT_FALSE(box->IsFlexItem());
    EXPECT_FALSE(box->IsAnyFlexItem());
  }
}

TEST_F(BlockFlowBoxTest, InsertingInsideAChildThatIsNotAnonymousTraps) {
  BlockFlowBox* child = Block();
  root_->AddChild(child);
  TextLayoutNode* inner = Text(u"inner");
  child->AddChild(inner);
  EXPECT_DEATH(root_->AddChild(Text(u"x"), inner), "not an anonymous box");
}

}  // namespace
}  // namespace engine
