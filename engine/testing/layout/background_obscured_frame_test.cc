// Whether what a laid-out box holds hides its background: opaque children covering it, four
// levels deep at most, and the styles that keep a background or a child from counting.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Asks the box of the element `b` whether its children hide its background. Every div is 100x50
// unless its own style says otherwise, so a plain child covers its parent exactly.
class BackgroundObscuredFrameTest : public RenderedFrameTest {
 protected:
  // The frame is made on the first call and reused, so each row of a table replaces the page
  // before it. The page stays loaded after the call, which lets a test go on to examine the same
  // box.
  bool Obscured(const std::string& markup) {
    if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0 } div { width: 100px; height: 50px }"
        " .c { background: rgb(0, 128, 0) }</style>" +
        markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    Element* element = frame_->document()->GetElementById(InternedString("b"));
    EXPECT_NE(element, nullptr);
    auto* box = static_cast<BoxLayoutNode*>(element->GetLayoutBox());
    // An element without a box also gives false.
    return box != nullptr && box->ComputeBackgroundObscured();
  }
};

TEST_F(BackgroundObscuredFrameTest, TableOfPages) {
  struct Case {
    const char* name;
    const char* markup;
    bool obscured;
  };
  // The first row is the plain covered case. The false rows down to the scrolling box each change
  // one thing in it, so a wrong answer points at that one condition. For example, the 50px wide
  // child leaves the right half of the 100px box uncovered.
  const Case cases[] = {
      {"an opaque child covering it", "<div id=b style='background:red'><div class=c></div></div>",
       true},
      {"no background of its own", "<div id=b><div class=c></div></div>", false},
      {"a child that covers half",
       "<div id=b style='background:red'><div class=c "
       "style='width:50px'></div></div>",
       false},
      {"a translucent child",
       "<div id=b style='background:red'><div class=c "
       "style='opacity:0.5'></div></div>",
       false},
      {"a child with a translucent colour",
       "<div id=b style='background:red'><div "
       "style='background:rgba(0,0,0,0.5)'></div></div>",
       false},
      {"a rounded child",
       "<div id=b style='background:red'><div class=c "
       "style='border-radius:4px'></div></div>",
       false},
      {"a box shadow of its own",
       "<div id=b style='background:red; box-shadow:0 0 3px'>"
       "<div class=c></div></div>",
       false},
      {"a box that scrolls",
       "<div id=b style='background:red; overflow:scroll'>"
       "<div class=c></div></div>",
       false},
      {"an opaque grandchild through a transparent child",
       "<div id=b style='background:red'><div><div class=c></div></div></div>", true},
      // The covering box four levels down counts; five levels down it is not looked at.
      {"four levels down",
       "<div id=b style='background:red'><div><div><div><div class=c>"
       "</div></div></div></div></div>",
       true},
      {"five levels down",
       "<div id=b style='background:red'><div><div><div><div><div class=c>"
       "</div></div></div></div></div></div>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Obscured(c.markup), c.obscured);
  }
}

// With 100x50 of content, 3px of padding and a 5px border, the border box is 116x66 and the
// content box starts 8px in from its left and top edges.
TEST_F(BackgroundObscuredFrameTest, BackgroundRectanglesByClip) {
  // Called only to load and lay out the page; the answer is not used.
  Obscured(
      "<div id=b style='border:5px solid; padding:3px; background:red; "
      "background-clip:content-box'></div>");
  // Looked up after the layout run, since the box belongs to the page just loaded.
  auto* box = static_cast<BoxLayoutNode*>(
      frame_->document()->GetElementById(InternedString("b"))->GetLayoutBox());
  const SubpixelRect content = box->BackgroundRect(BoxLayoutNode::kBackgroundClipRect);
  EXPECT_EQ(content, box->ContentBoxRect());
  // Red is opaque, but the clip keeps it off the padding and border, so only the 100x50 content
  // area may be relied on as opaque.
  EXPECT_EQ(box->BackgroundRect(BoxLayoutNode::kBackgroundKnownOpaqueRect), content);
  // A colour paints the whole border box as far as what it covers is concerned.
  SubpixelRect painted;
  ASSERT_TRUE(box->PaintedBackgroundRect(&painted));
  // The expected rectangle starts at 0,0, in the box's own space, so only the size, 116x66, is
  // taken from the frame rectangle and not its position.
  EXPECT_EQ(painted, (SubpixelRect{{}, box->FrameRect().size}));
}

}  // namespace
}  // namespace engine
