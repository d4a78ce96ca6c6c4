// Borders, padding, client sizes and box-sizing of boxes read from hand-made styles, and which
// blocks are formatting-context roots.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {
namespace {

using runtime_base::kBottomSide;
using runtime_base::kLeftSide;
using runtime_base::kRightSide;
using runtime_base::kTopSide;

constexpr SubpixelLength Px(int32_t pixels) { return SubpixelLength::FromInt(pixels); }

class BoxEdgesTest : public testing::Test {
 protected:
  void SetUp() override {
    container_ = new BlockFlowBox(nullptr);
    ComputedStyle* style = CreateInitialStyle();
    SetDisplayKind(style, kDisplayBlock);
    container_->SetStyle(style);
    ComputedStyle::Release(style);
    container_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 200, 100);
    box_ = new BlockFlowBox(nullptr);
    container_->AddChild(box_);
  }
  void TearDown() override { LayoutNode::Destroy(container_); }

  // A copy of the initial style that `edit` changes, given to the box.
  template <typename Edit>
  void Style(Edit edit) {
    ComputedStyle* style = CreateInitialStyle();
    SetDisplayKind(style, kDisplayBlock);
    edit(style);
    box_->SetStyle(style);
    ComputedStyle::Release(style);
  }
  static void Border(ComputedStyle* style, int side, int pixels, uint32_t line_style) {
    runtime_base::EdgeRecord& edge = style->MutableBox()->edges.edges[side];
    edge.SetWidthUnits(pixels * 64);
    edge.SetLineStyle(line_style);
  }

  BlockFlowBox* container_ = nullptr;
  BlockFlowBox* box_ = nullptr;
};

TEST_F(BoxEdgesTest, AHiddenBorderIsPresentButHasNoWidth) {
  Style([](ComputedStyle* s) { Border(s, kLeftSide, 3, runtime_base::kEdgeStyleHidden); });
  EXPECT_EQ(box_->BorderLeft(), SubpixelLength());
  EXPECT_TRUE(box_->HasBorder());
  Style([](ComputedStyle* s) { Border(s, kLeftSide, 3, runtime_base::kEdgeStyleSolid); });
  EXPECT_EQ(box_->BorderLeft(), Px(3));
  EXPECT_EQ(box_->BorderStart(), Px(3));
}

// The one-look border read and the overflow a box gives its parent (read without working out
// the client area when the borders fit) answer as the side getters and the client area do, also
// for borders wider than the box and a width too large for a float to hold exactly.
TEST_F(BoxEdgesTest, BordersReadAtOnceAndTheOverflowForTheParentMatchTheSideGetters) {
  struct Case {
    const char* name;
    int32_t left_units, right_units, top_units;
    uint32_t left_style;
    int32_t width, height;
  };
  const Case kCases[] = {
      {"thin solid borders", 3 * 64, 64, 2 * 64 + 17, runtime_base::kEdgeStyleSolid, 100, 40},
      {"a hidden left border", 5 * 64, 64, 64, runtime_base::kEdgeStyleHidden, 100, 40},
      {"borders filling the width exactly", 60 * 64, 40 * 64, 0, runtime_base::kEdgeStyleSolid, 100,
       40},
      {"a left border wider than the box", 120 * 64, 64, 64, runtime_base::kEdgeStyleSolid, 100,
       40},
      {"a top border taller than the box", 64, 64, 50 * 64, runtime_base::kEdgeStyleSolid, 100, 40},
      {"a width past a float's exact range", (1 << 24) + 3, 64, 64, runtime_base::kEdgeStyleSolid,
       100, 40},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Style([&](ComputedStyle* s) {
      runtime_base::EdgeRecord(&edges)[4] = s->MutableBox()->edges.edges;
      edges[kLeftSide].SetWidthUnits(c.left_units);
      edges[kLeftSide].SetLineStyle(c.left_style);
      edges[kRightSide].SetWidthUnits(c.right_units);
      edges[kRightSide].SetLineStyle(runtime_base::kEdgeStyleSolid);
      edges[kTopSide].SetWidthUnits(c.top_units);
      edges[kTopSide].SetLineStyle(runtime_base::kEdgeStyleDashed);
    });
    box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, c.width, c.height);
    const runtime_base::BoxOutsets borders = box_->BorderWidths();
    EXPECT_EQ(borders.top, box_->BorderTop());
    EXPECT_EQ(borders.right, box_->BorderRight());
    EXPECT_EQ(borders.bottom, box_->BorderBottom());
    EXPECT_EQ(borders.left, box_->BorderLeft());
    EXPECT_EQ(box_->BorderLeft(),
              SubpixelLength::FromFloat(box_->style()->box().edges.edges[kLeftSide].UsedWidth()));
    const SubpixelRect client = box_->OverflowClientRect();
    EXPECT_EQ(client.x(), box_->BorderLeft());
    EXPECT_EQ(client.y(), box_->BorderTop());
    EXPECT_EQ(client.width(), box_->ClientWidth());
    EXPECT_EQ(client.height(), box_->ClientHeight());
    // The border box grown by the client area, which lies outside it only where a border is
    // wider than the box.
    const SubpixelLength right = std::max(Px(c.width), client.MaxX());
    const SubpixelLength bottom = std::max(Px(c.height), client.MaxY());
    EXPECT_EQ(box_->ScrollableOverflowForParent(),
              (SubpixelRect{{SubpixelLength(), SubpixelLength()}, {right, bottom}}));
  }
}

TEST_F(BoxEdgesTest, PaddingPercentagesUseTheContainingBlocksWidthOnEverySide) {
  Style([](ComputedStyle* s) {
    for (Length& padding : s->MutableBox()->paddings) padding = Length::Percent(10);
  });
  EXPECT_EQ(box_->PaddingBefore(), Px(20));
  EXPECT_EQ(box_->PaddingStart(), Px(20));
  EXPECT_EQ(box_->BorderAndPaddingLogicalHeight(), Px(40));
  EXPECT_EQ(box_->BorderAndPaddingLogicalWidth(), Px(40));
}

TEST_F(BoxEdgesTest, ClientAndContentSizesNeverGoBelowZero) {
  Style([](ComputedStyle* s) {
    Border(s, kLeftSide, 60, runtime_base::kEdgeStyleSolid);
    Border(s, kRightSide, 60, runtime_base::kEdgeStyleSolid);
    s->MutableBox()->paddings[kTopSide] = Length::Fixed(30);
    s->MutableBox()->paddings[kBottomSide] = Length::Fixed(30);
  });
  box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 100, 40);
  EXPECT_EQ(box_->ClientWidth(), SubpixelLength());
  EXPECT_EQ(box_->ContentLogicalWidth(), SubpixelLength());
  EXPECT_EQ(box_->ClientHeight(), Px(40));
  EXPECT_EQ(box_->ContentLogicalHeight(), SubpixelLength());
}

TEST_F(BoxEdgesTest, LayerKinds) {
  struct Case {
    const char* name;
    uint32_t position;  // word 2 bits 0-2
    uint32_t overflow;  // overflow-x and -y
    bool transform;
    int32_t kind;
  } cases[] = {
      {"plain", 0, 0, false, 0},      {"clipping alone", 0, 1, false, 2},
      {"a transform", 0, 0, true, 1}, {"a transform that clips", 0, 1, true, 1},
      {"relative", 1, 0, false, 1},   {"absolute and clipping", 2, 3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Style([&c](ComputedStyle* s) {
      SetPositionKind(s, c.position);
      s->SetBits(1, 25, 3, c.overflow);
      s->SetBits(1, 28, 3, c.overflow);
    });
    box_->SetFlagA(LayoutNode::kHasTransformRelated, c.transform);
    EXPECT_EQ(box_->NeededLayerKind(), c.kind);
  }
}

TEST_F(BoxEdgesTest, OverflowValuesThatScrollEachAxis) {
  // overflow values: visible 0, hidden 1, scroll 2, auto 3, overlay 4, paged-x 5, paged-y 6.
  struct Case {
    uint32_t x, y;
    bool horizontally, vertically;
  };
  for (const Case& c : {Case{0, 0, false, false}, Case{1, 1, false, false}, Case{2, 3, true, true},
                        Case{4, 4, true, true}, Case{5, 6, false, true}, Case{3, 5, true, false}}) {
    SCOPED_TRACE(testing::Message() << "overflow " << c.x << "/" << c.y);
    Style([&c](ComputedStyle* s) {
      s->SetBits(1, 25, 3, c.x);
      s->SetBits(1, 28, 3, c.y);
    });
    EXPECT_EQ(box_->ScrollsHorizontally(), c.horizontally);
    EXPECT_EQ(box_->ScrollsVertically(), c.vertically);
  }
}

TEST_F(BoxEdgesTest, ARightToLeftBoxScrollsOverWhatReachesPastItsLeftSide) {
  BlockFlowBox* child = new BlockFlowBox(nullptr);
  box_->AddChild(child);
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "rtl" : "ltr");
    Style([rtl](ComputedStyle* s) {
      Border(s, kLeftSide, 5, runtime_base::kEdgeStyleSolid);
      s->SetBits(3, 5, 1, rtl ? 1 : 0);
    });
    EXPECT_EQ(box_->VerticalScrollbarOnLeft(), rtl);
    box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 100, 40);
    // 30 px past the left border, and as far past the right side.
    child->geometry().frame_rect = SubpixelRect::FromInt(-25, 0, 160, 10);
    box_->RebuildOverflow();
    EXPECT_EQ(box_->ScrollWidth(), rtl ? Px(95 + 30) : Px(135 - 5));
    // A box that clips cannot scroll to the side its overflow does not reach: what lies past
    // it is cut off.
    Style([rtl](ComputedStyle* s) {
      Border(s, kLeftSide, 5, runtime_base::kEdgeStyleSolid);
      s->SetBits(3, 5, 1, rtl ? 1 : 0);
      s->SetBits(1, 25, 3, 1);
      s->SetBits(1, 28, 3, 1);
    });
    box_->RebuildOverflow();
    EXPECT_EQ(box_->ScrollWidth(), rtl ? Px(95 + 30) : Px(135 - 5));
    EXPECT_EQ(box_->ScrollableOverflowRect(),
              rtl ? SubpixelRect::FromInt(-25, 0, 125, 40) : SubpixelRect::FromInt(5, 0, 130, 40));
  }
}

// The scroll origin of a box that clips: a right-to-left box's overflow reaches past its left
// side, so its offsets run negative, while the position scripts read runs from 0 (all the way
// left) to the largest (where it starts).
TEST_F(BoxEdgesTest, ScrollPositionsCountFromTheScrollOrigin) {
  BlockFlowBox* child = new BlockFlowBox(nullptr);
  box_->AddChild(child);
  struct Case {
    bool rtl;
    int32_t set_left;  // scrollLeft set, pixels
    int32_t offset;    // the scroll offset it gives
    int32_t left;      // scrollLeft read back
  } cases[] = {
      // 30px reach past the left border, 35px past the right; the client area is 95px wide.
      {false, 10, 10, 10}, {false, 100, 35, 35}, {false, -5, 0, 0},  {true, 0, -30, 0},
      {true, 10, -20, 10}, {true, 100, 0, 30},   {true, -5, -30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rtl ? "rtl " : "ltr ") << c.set_left);
    Style([&c](ComputedStyle* s) {
      Border(s, kLeftSide, 5, runtime_base::kEdgeStyleSolid);
      s->SetBits(3, 5, 1, c.rtl ? 1 : 0);
      s->SetBits(1, 25, 3, 3);
      s->SetBits(1, 28, 3, 3);
    });
    box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 100, 40);
    child->geometry().frame_rect = SubpixelRect::FromInt(-25, 0, 160, 10);
    box_->RebuildOverflow();
    EXPECT_EQ(box_->ScrollOrigin(), (IntPoint{c.rtl ? 30 : 0, 0}));
    // Before any scrolling, a right-to-left box shows its right end.
    box_->ScrollTo({});
    EXPECT_EQ(box_->ScrollLeft(), Px(c.rtl ? 30 : 0));
    box_->SetScrollLeft(Px(c.set_left));
    EXPECT_EQ(box_->ScrollOffset().x(), Px(c.offset));
    EXPECT_EQ(box_->ScrollLeft(), Px(c.left));
    EXPECT_EQ(box_->ScrollTop(), Px(0));
  }
  // The painted offset is floored, below 0 too.
  box_->ScrollTo({SubpixelLength::FromRaw(-29 * 64 - 32), SubpixelLength()});
  EXPECT_EQ(box_->ScrolledContentOffset(), (IntPoint{-30, 0}));
  // A box that does not clip has nothing to scroll.
  Style([](ComputedStyle* s) { s->SetBits(3, 5, 1, 1); });
  box_->SetScrollLeft(Px(10));
  EXPECT_EQ(box_->ScrollLeft(), Px(0));
  EXPECT_EQ(box_->ScrollOrigin(), IntPoint{});
}

TEST_F(BoxEdgesTest, WhatScriptsMayScrollAndResize) {
  BlockFlowBox* child = new BlockFlowBox(nullptr);
  box_->AddChild(child);
  struct Case {
    const char* what;
    uint32_t overflow;
    uint32_t resize;       // extra word B bits 25-26
    uint32_t user_modify;  // inherited word A bits 12-13
    int32_t child_height;
    bool resizes, accepts, scrollable;
  } cases[] = {
      {"visible", 0, 1, 0, 80, false, false, false},
      {"auto, taller content", 3, 0, 0, 80, false, true, true},
      {"auto, content that fits", 3, 0, 0, 20, false, false, false},
      // Hidden does not scroll for the user; a box of an editable element still would (frame
      // tests show it), but an anonymous box has no element.
      {"hidden, taller content", 1, 1, 0, 80, true, false, false},
      {"hidden and editable, anonymous", 1, 0, 1, 80, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Style([&c](ComputedStyle* s) {
      s->SetBits(1, 25, 3, c.overflow);
      s->SetBits(1, 28, 3, c.overflow);
      s->MutableExtra()->bits_b |= c.resize << 25;
      s->MutableInheritedExtra()->bits_a |= c.user_modify << 12;
    });
    box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 100, 40);
    child->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 100, c.child_height);
    box_->RebuildOverflow();
    EXPECT_EQ(box_->CanResize(), c.resizes);
    EXPECT_EQ(box_->AcceptsScriptScrolling(), c.accepts);
    EXPECT_EQ(box_->HasScrollableOverflowArea(), c.scrollable);
  }
}

TEST_F(BoxEdgesTest, PixelSnappedSizesCoverTheirSnappedEdges) {
  Style([](ComputedStyle*) {});
  // From 10.5 to 31: the edges snap to 11 and 31, 20 pixels, where rounding 20.5 alone gives 21.
  box_->geometry().frame_rect.location = {SubpixelLength::FromRaw(10 * 64 + 32), Px(0)};
  box_->geometry().frame_rect.size = {SubpixelLength::FromRaw(20 * 64 + 32), Px(10)};
  EXPECT_EQ(box_->PixelSnappedClientWidth(), 20);
  EXPECT_EQ(box_->PixelSnappedClientHeight(), 10);
}

// A box whose paddings are given directly, as a box kind with its own padding rules may give
// them (negative ones included).
class FixedPaddingBox final : public BlockFlowBox {
 public:
  FixedPaddingBox() : BlockFlowBox(nullptr) {}
  SubpixelLength PaddingTop() const override { return top; }
  SubpixelLength PaddingBottom() const override { return bottom; }
  SubpixelLength PaddingLeft() const override { return left; }
  SubpixelLength PaddingRight() const override { return right; }
  SubpixelLength top, bottom, left, right;
};

TEST_F(BoxEdgesTest, ContentSizesSubtractBothPaddingsAndSaturate) {
  constexpr int32_t kMax = SubpixelLength::kMax;
  struct Case {
    const char* what;
    int32_t width, height;             // of the border box, in 1/64 px
    int32_t top, bottom, left, right;  // paddings, in 1/64 px
    int32_t content_width, content_height;
  } cases[] = {
      {"plain paddings", 6400, 3200, 64, 128, 320, 640, 5440, 3008},
      {"paddings wider than the box", 640, 640, 0, 0, 400, 400, 0, 640},
      {"a negative padding near the largest width", kMax - 10, 640, 0, 0, -6400, 0, kMax, 640},
      {"two negative paddings saturate once", kMax, kMax, -1, -kMax, -kMax, -1, kMax, kMax},
  };
  auto* box = new FixedPaddingBox();
  container_->AddChild(box);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box->geometry().frame_rect =
        SubpixelRect{{SubpixelLength(), SubpixelLength()},
                     {SubpixelLength::FromRaw(c.width), SubpixelLength::FromRaw(c.height)}};
    box->top = SubpixelLength::FromRaw(c.top);
    box->bottom = SubpixelLength::FromRaw(c.bottom);
    box->left = SubpixelLength::FromRaw(c.left);
    box->right = SubpixelLength::FromRaw(c.right);
    EXPECT_EQ(box->ContentWidth().Raw(), c.content_width);
    EXPECT_EQ(box->ContentHeight().Raw(), c.content_height);
    runtime_base::SubpixelSize size = box->ContentSize();
    EXPECT_EQ(size.width().Raw(), c.content_width);
    EXPECT_EQ(size.height().Raw(), c.content_height);
  }
}

TEST_F(BoxEdgesTest, BorderBoxSizingConvertsStyleSizes) {
  Style([](ComputedStyle* s) {
    Border(s, kLeftSide, 2, runtime_base::kEdgeStyleSolid);
    s->MutableBox()->paddings[kRightSide] = Length::Fixed(10);
    s->MutableSize()->flags |= 2;  // border-box
  });
  // 12 px of border and padding: a 5 px border box leaves no content, not -7 px.
  EXPECT_EQ(box_->ContentLogicalWidthForBoxSizing(5), SubpixelLength());
  EXPECT_EQ(box_->BorderBoxLogicalWidthForBoxSizing(5), Px(12));
  EXPECT_EQ(box_->BorderBoxLogicalWidthForBoxSizing(50), Px(50));
  Style([](ComputedStyle* s) { Border(s, kLeftSide, 2, runtime_base::kEdgeStyleSolid); });
  EXPECT_EQ(box_->BorderBoxLogicalWidthForBoxSizing(50), Px(52));
}

TEST_F(BoxEdgesTest, LinesGetTheContentWidthLessTheIndentAndNeverLessThanZero) {
  Style([](ComputedStyle* s) {
    s->MutableBox()->paddings[kLeftSide] = Length::Fixed(10);
    s->MutableInheritedExtra()->text_indent = Length::Percent(50);
  });
  box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 200, 10);
  EXPECT_EQ(box_->LineLeftEdge(SubpixelLength(), false, SubpixelLength()), Px(10));
  EXPECT_EQ(box_->LineWidthAvailable(SubpixelLength(), false, SubpixelLength()), Px(190));
  // 50% of the containing block's 200 px.
  EXPECT_EQ(box_->LineLeftEdge(SubpixelLength(), true, SubpixelLength()), Px(110));
  EXPECT_EQ(box_->LineWidthAvailable(SubpixelLength(), true, SubpixelLength()), Px(90));
  // From the start side: the indent moves the start, never the end.
  EXPECT_EQ(box_->LineStartBesideFloats(SubpixelLength(), true, SubpixelLength()), Px(110));
  EXPECT_EQ(box_->LineEndBesideFloats(SubpixelLength(), SubpixelLength()), SubpixelLength());
  Style([](ComputedStyle* s) { s->MutableInheritedExtra()->text_indent = Length::Fixed(300); });
  EXPECT_EQ(box_->LineWidthAvailable(SubpixelLength(), true, SubpixelLength()), SubpixelLength());
}

TEST_F(BoxEdgesTest, FormattingContextRoots) {
  struct Case {
    const char* what;
    void (*edit)(ComputedStyle*);
    bool root;
  } cases[] = {
      {"a plain block", [](ComputedStyle*) {}, false},
      {"flow-root", [](ComputedStyle* s) { SetDisplayKind(s, kDisplayFlowRoot); }, true},
      {"overflow hidden", [](ComputedStyle* s) { s->SetBits(1, 25, 3, 1); }, true},
      {"a float", [](ComputedStyle* s) { SetFloatKind(s, 1); }, true},
      {"absolute", [](ComputedStyle* s) { SetPositionKind(s, kPositionAbsolute); }, true},
      {"columns",
       [](ComputedStyle* s) {
         runtime_base::ColumnData::MutableAccess(&s->MutableExtra()->columns)->flags &= ~2u;
       },
       true},
  };
  for (const Case& c : cases) {
    Style(c.edit);
    EXPECT_EQ(box_->EstablishesFormattingContext(), c.root) << c.what;
  }
  // Only the boxes that clip or make a root of their own keep clear of floats.
  Style([](ComputedStyle* s) { s->SetBits(1, 25, 3, 1); });
  EXPECT_TRUE(box_->KeepsClearOfFloats());
  EXPECT_TRUE(box_->NarrowsBesideFloats());
  Style([](ComputedStyle* s) {
    s->SetBits(1, 25, 3, 1);
    s->MutableSize()->width = Length::Percent(50);
  });
  EXPECT_FALSE(box_->NarrowsBesideFloats());
  Style([](ComputedStyle*) {});
  EXPECT_FALSE(box_->KeepsClearOfFloats());
}

// The edges a block keeps for a content pass answer as the getters do, in either direction and
// writing mode and with percentage padding; once the block's logical width is no longer the one
// they were read at, or the pass ends, the getters answer again.
TEST_F(BoxEdgesTest, ContentEdgesKeptForAPassAnswerAsTheGettersDo) {
  struct Case {
    const char* what;
    bool rtl;
    uint32_t writing_mode;  // 0: horizontal-tb
    bool percent_padding;
  } cases[] = {
      {"left to right", false, 0, false},
      {"right to left", true, 0, false},
      {"percentage padding", false, 0, true},
      {"vertical, right to left", true, 1, true},
  };
  auto expect_getters = [this](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(box_->PassContentLogicalWidth(), box_->ContentLogicalWidth());
    EXPECT_EQ(box_->PassContentLeft(), box_->BorderAndPaddingLogicalLeft());
    EXPECT_EQ(box_->PassContentRightEdge(), box_->ContentRightEdge());
    EXPECT_EQ(box_->PassContentStart(), box_->BorderStart() + box_->PaddingStart());
    EXPECT_EQ(box_->PassBorderBoxLogicalWidth(),
              box_->ContentLogicalWidth() + box_->BorderAndPaddingLogicalWidth());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Style([&c](ComputedStyle* s) {
      Border(s, kLeftSide, 3, runtime_base::kEdgeStyleSolid);
      Border(s, kTopSide, 4, runtime_base::kEdgeStyleSolid);
      Border(s, kRightSide, 7, runtime_base::kEdgeStyleSolid);
      s->MutableBox()->paddings[kLeftSide] =
          c.percent_padding ? Length::Percent(5) : Length::Fixed(11);
      s->MutableBox()->paddings[kTopSide] = Length::Fixed(2);
      s->MutableBox()->paddings[kRightSide] = Length::Fixed(13);
      s->SetBits(3, 5, 1, c.rtl ? 1 : 0);
      s->SetBits(2, 27, 2, c.writing_mode);
    });
    ASSERT_EQ(box_->IsHorizontal(), c.writing_mode == 0);
    box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 150, 90);
    box_->KeepContentEdgesForPass();
    expect_getters("kept");
    // Another logical width (a width change within the pass): the getters' answers at it.
    const SubpixelLength wider = box_->LogicalWidth() + Px(30);
    box_->SetLogicalWidth(wider);
    ASSERT_EQ(box_->LogicalWidth(), wider);
    expect_getters("after the width changed");
    box_->KeepContentEdgesForPass();
    expect_getters("kept again");
    box_->ForgetContentEdges();
    box_->geometry().frame_rect = SubpixelRect::FromInt(0, 0, 40, 40);
    expect_getters("forgotten");
  }
}

}  // namespace
}  // namespace engine
