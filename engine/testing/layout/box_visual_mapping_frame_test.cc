// Rectangles and points of laid-out boxes carried up the tree: offsets from ancestors, and where
// what a box paints shows after the scroll offsets, clips, transforms and filters above it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rect_text.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

using engine::RectText;

std::string RectText(SubpixelPoint point) {
  std::ostringstream out;
  out << point.x().ToFloat() << "," << point.y().ToFloat();
  return out.str();
}

class BoxVisualMappingFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html><style>body { margin: 0 } div { box-sizing: border-box }</style>" +
             markup);
    Relayout();
  }
  void Relayout() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  BoxLayoutNode* Box(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
  }
  // The box's border box mapped to `ancestor` (null: the root), with whether it stays visible.
  std::string Visual(const char* id, const LayoutNode* ancestor = nullptr, uint32_t flags = 0) {
    BoxLayoutNode* box = Box(id);
    SubpixelRect rect{{}, box->FrameRect().size};
    const bool visible = box->VisualRectInAncestor(ancestor, &rect, flags);
    return (visible ? "" : "hidden ") + RectText(rect);
  }
};

TEST_F(BoxVisualMappingFrameTest, ScrollingAndClipsOfTheBoxesAbove) {
  Load(
      "<div id=s style='margin:10px; width:100px; height:50px; overflow:hidden; "
      "border:5px solid'>"
      "<div id=a style='height:30px'></div><div id=b style='height:30px'></div>"
      "<div id=c style='height:200px'></div></div>");
  BoxLayoutNode* scroller = Box("s");
  struct Case {
    const char* id;
    int scroll;
    const char* to_root;
    const char* to_scroller;
  };
  const Case cases[] = {
      // b is cut at the scroller's inner border edge (40 px of content shows).
      {"b", 0, "15,45 90x10", "5,35 90x30"},
      {"a", 0, "15,15 90x30", "5,5 90x30"},
      // Scrolled by 30: a has gone above the clip (the mapping stops at the scroller), b shows
      // at the top.
      {"a", 30, "hidden 5,5 0x0", "5,5 90x30"},
      {"b", 30, "15,15 90x30", "5,35 90x30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " scrolled " + std::to_string(c.scroll));
    scroller->ScrollTo({SubpixelLength(), SubpixelLength::FromInt(c.scroll)});
    EXPECT_EQ(Visual(c.id), c.to_root);
    // The scroller's space is taken before it scrolls and clips.
    EXPECT_EQ(Visual(c.id, scroller), c.to_scroller);
  }
}

TEST_F(BoxVisualMappingFrameTest, EdgeInclusiveMappingKeepsARectangleThatOnlyTouchesTheClip) {
  Load(
      "<div id=s style='width:100px; height:40px; overflow:hidden'>"
      "<div style='height:40px'></div><div id=below style='height:10px'></div></div>");
  EXPECT_EQ(Visual("below"), "hidden 0,40 0x0");
  EXPECT_EQ(Visual("below", nullptr, LayoutNode::kEdgeInclusiveVisualRect), "0,40 100x0");
}

TEST_F(BoxVisualMappingFrameTest, AnOutOfFlowBoxSkipsTheClipsOfBoxesBelowItsContainer) {
  Load(
      "<div id=rel style='position:relative; width:200px; height:200px'>"
      "<div id=clip style='width:20px; height:20px; overflow:hidden'>"
      "<div id=abs style='position:absolute; left:50px; top:60px; width:30px; height:40px'>"
      "</div><div id=flow style='width:30px; height:40px'></div></div></div>");
  EXPECT_EQ(Visual("abs"), "50,60 30x40");
  EXPECT_EQ(Visual("flow"), "0,0 20x20");
  // Mapped to a box between it and its container, the box stops there unclipped.
  EXPECT_EQ(Visual("abs", Box("clip")), "50,60 30x40");
  EXPECT_EQ(RectText(Box("abs")->OffsetFromAncestor(Box("rel"))), "50,60");
  EXPECT_EQ(RectText(Box("abs")->OffsetFromContainer(*Box("rel"))), "50,60");
}

TEST_F(BoxVisualMappingFrameTest, TransformsAndFiltersOnTheWay) {
  Load(
      "<div id=t style='margin-left:100px; width:40px; height:20px; "
      "transform:translate(10px, 5px)'><div id=in style='height:10px'></div></div>"
      "<div id=f style='filter:blur(2px); width:50px; height:50px'>"
      "<div id=pos style='position:relative'>"
      "<div id=abs style='position:absolute; top:0; left:0; width:10px; height:10px'></div>"
      "</div></div>");
  EXPECT_EQ(Visual("t"), "110,5 40x20");
  EXPECT_EQ(Visual("in"), "110,5 40x10");
  // A box placed in a container inside the blurred box does not pass the filter on its way...
  BoxLayoutNode* abs = Box("abs");
  SubpixelRect rect{{}, abs->FrameRect().size};
  ASSERT_TRUE(abs->VisualRectInAncestor(Box("pos"), &rect, 0));
  EXPECT_EQ(RectText(rect), "0,0 10x10");
  // ...but the filter itself spreads what it covers.
  SubpixelRect own{{}, Box("f")->FrameRect().size};
  Box("f")->InflateForFilter(&own);
  EXPECT_LT(own.x(), SubpixelLength());
  EXPECT_GT(own.width(), SubpixelLength::FromInt(50));
}

TEST_F(BoxVisualMappingFrameTest, MappingToAndFromAnAncestorAreInverse) {
  Load(
      "<div id=outer style='margin:7px; padding:3px; width:200px; height:100px; "
      "overflow:scroll'><div id=inner style='margin-left:11px; height:300px'></div></div>");
  BoxLayoutNode* outer = Box("outer");
  outer->ScrollTo({SubpixelLength(), SubpixelLength::FromInt(20)});
  BoxLayoutNode* inner = Box("inner");
  runtime_base::GeometryMappingState up;
  inner->MapToAncestor(outer, &up, 0);
  // Before the outer box scrolls: its padding, the inner margin.
  EXPECT_EQ(RectText(up.offset()), "14,3");
  runtime_base::GeometryMappingState down;
  inner->MapFromAncestor(outer, &down, 0);
  EXPECT_EQ(RectText(down.offset()), "-14,-3");
  runtime_base::GeometryMappingState to_document;
  inner->MapToAncestor(nullptr, &to_document, 0);
  EXPECT_EQ(RectText(to_document.offset()), "21,-10");
  runtime_base::GeometryMappingState self;
  inner->MapFromAncestor(inner, &self, 0);
  EXPECT_EQ(RectText(self.offset()), "0,0");
}

TEST_F(BoxVisualMappingFrameTest, FlippedBlocksMirrorPointsAndChildren) {
  Load(
      "<div id=rl style='writing-mode:vertical-rl; width:100px; height:60px; padding-right:4px'>"
      "<div id=c style='width:30px'></div></div>"
      "<div id=tb style='width:100px; height:10px'><div id=d style='width:30px'></div></div>");
  BoxLayoutNode* rl = Box("rl");
  // 100 px wide (border-box sizing). The child's location is kept as flipped blocks lay it
  // out, its block offset (the 4 px of padding on the right) as x; physically it lies at
  // 100 - 30 - 4 from the left.
  EXPECT_EQ(RectText(rl->FlipPointForWritingMode(SubpixelPoint::FromInt(10, 7))), "90,7");
  EXPECT_EQ(RectText(Box("c")->FrameRect().location), "4,0");
  EXPECT_EQ(RectText(rl->FlipChildPointForWritingMode(*Box("c"))), "66,0");
  BoxLayoutNode* tb = Box("tb");
  EXPECT_EQ(RectText(tb->FlipPointForWritingMode(SubpixelPoint::FromInt(10, 7))), "10,7");
  EXPECT_EQ(RectText(tb->FlipChildPointForWritingMode(*Box("d"))), "0,0");
  EXPECT_EQ(Box("c")->LocationBox(), rl);
}

TEST_F(BoxVisualMappingFrameTest, ContentQuadsFollowTransforms) {
  Load(
      "<div style='margin:5px; transform:translateX(20px)'>"
      "<div id=q style='width:40px; height:10px; padding:2px; border:1px solid'></div></div>");
  const runtime_base::LayoutQuad quad = Box("q")->ContentQuadInDocument();
  const gfx2d::FloatRect box = quad.BoundingBox();
  EXPECT_FLOAT_EQ(box.x, 5 + 20 + 3);
  EXPECT_FLOAT_EQ(box.y, 5 + 3);
  EXPECT_FLOAT_EQ(box.width, 34);
  EXPECT_FLOAT_EQ(box.height, 4);
}

TEST_F(BoxVisualMappingFrameTest, BoxesThatPaintNothingWhateverTheirSize) {
  Load(
      "<div id=plain></div><div id=bordered style='border:1px solid'></div>"
      "<div id=outlined style='outline:2px solid'></div>"
      "<div id=clipping style='overflow:hidden'></div>");
  EXPECT_TRUE(Box("plain")->PaintsNothingRegardlessOfSize());
  EXPECT_FALSE(Box("bordered")->PaintsNothingRegardlessOfSize());
  EXPECT_FALSE(Box("outlined")->PaintsNothingRegardlessOfSize());
  EXPECT_FALSE(Box("clipping")->PaintsNothingRegardlessOfSize());
}

}  // namespace
}  // namespace engine
